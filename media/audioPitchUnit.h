// ClsAudioPitchUnit shifts the pitch and changes the tempo of everything on one deck, through a Rubber Band
// stretcher in real-time mode. Its sample counter is the engine's audio clock.
#pragma once

#include "media/audioUnit.h"

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

// Rubber Band runs only on the thread that pulls the unit: SetPitch, SetStretch and SetCurrentSample, called
// by the engine on the message-loop thread under the locks of the pulling threads, leave values that the next
// pull applies (the counter shows a new position at once). SetEngine replaces the stretcher and may be called
// only while nothing pulls the unit. A pull allocates nothing: the stretcher takes at most 4,096 frames a
// call, and the feed and channel blocks are made with the unit.
class ClsAudioPitchUnit : public ClsAudioUnit {
public:
    // With the finer engine (SetEngine(0)).
    ClsAudioPitchUnit();
    ~ClsAudioPitchUnit() override;

    // Stereo buffers only. Feeds the stretcher 4,096 input frames at a time and hands back what it has,
    // silence for the rest. After the input's end it plays out what the stretcher still holds; false once
    // there is nothing more.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // True once the input is finished and the stretcher has given everything; true without an input.
    bool isFinished() override;
    // Not started again, the clock at 0; then stops the input.
    void Stop() override;

    // Held, not owned.
    void SetInput(ClsAudioUnit* input) { m_pInput = input; }
    // e as the setting "pitchChoice" gives it: negative for the fast engine (Rubber Band's R2), 0 or positive
    // for the finer one (R3). Keeps the stretcher when the choice of engine is unchanged, else makes a new one,
    // which takes the present pitch and stretch at the next pull.
    void SetEngine(int e);
    // The engine choice, 0 read as 1.
    int GetEngine() const;
    void SetPitch(int semitones);
    // Tempo change in percent: the time ratio is 1 / (1 + percent / 100).
    void SetStretch(int percent);
    int GetStretch() const { return m_nStretch; }
    // Input frames handed to the stretcher, from the position the run started at.
    unsigned long long GetCurrentSample() const { return m_nCounter; }
    // Moves the clock to s; the stretcher is cleared at the next pull.
    void SetCurrentSample(unsigned long long s);
    // For tests and diagnostics: the stretcher as it stands after the last pull.
    RubberBand::RubberBandStretcher const* GetStretcher() const { return m_pStretcher.get(); }

private:
    void ApplyPending(unsigned long long sample);
    size_t Available() const;
    void Feed();
    unsigned long long Retrieve(ClsAudioBuffer& buffer, unsigned long long done, unsigned long long frames);

    std::atomic<ClsAudioUnit*> m_pInput { nullptr }; // not owned
    std::unique_ptr<RubberBand::RubberBandStretcher> m_pStretcher;
    std::atomic<bool> m_bStarted { false };
    std::atomic<bool> m_bResetPending { false };
    std::atomic<unsigned long long> m_nCounter { 0 };
    std::atomic<int> m_nPitch { 0 };
    std::atomic<int> m_nStretch { 0 };
    std::atomic<int> m_nEngine { 0 };
    // What the stretcher runs at now; only the pulling thread (or SetEngine) touches these.
    int m_nAppliedPitch = 0;
    int m_nAppliedStretch = 0;
    bool m_bInputEnded = false; // the stretcher has had its final block
    std::atomic<bool> m_bDrained { true }; // and has given all it had since
    ClsAudioBuffer m_feed;
    std::vector<float> m_channels[2];
};
