// ClsAudioMixerUnit sums several audio units into one: the engine's master mixer adds up the two decks, and
// each deck's mixer the tracks playing on it.
#pragma once

#include "core/base/list.h"
#include "media/audioUnit.h"

// The input list is changed by the engine under the locks of the threads that pull the mixer; a pull walks it
// without a lock of its own.
class ClsAudioMixerUnit : public ClsAudioUnit {
public:
    // The scratch block for the second and later inputs is made here, so that a pull allocates nothing.
    ClsAudioMixerUnit();

    // The first input renders straight into the buffer and alone passes unclamped; each later one is added
    // with every sum held within -0.99 to 0.99. Finished inputs are skipped. Without an input that gave
    // something, the buffer is silent and the result false.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // True when every input is finished, or there is none.
    bool isFinished() override;
    // Stops every input in order.
    void Stop() override;

    // The mixer holds its inputs, not owns them. AddInput appends; RemoveInput drops the first entry equal to
    // the unit and tells whether there was one.
    bool AddInput(ClsAudioUnit* input);
    bool RemoveInput(ClsAudioUnit* input);
    bool RemoveAllInputs();
    ClsList<ClsAudioUnit*> const& GetInputs() const { return m_inputs; }

private:
    bool AddInto(ClsAudioUnit& input, unsigned long long sample, ClsAudioBuffer& buffer);

    ClsList<ClsAudioUnit*> m_inputs; // the units are not owned
    ClsAudioBuffer m_scratch;
};
