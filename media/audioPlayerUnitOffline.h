// ClsAudioPlayerUnitOffline, an output unit without a device: the caller pulls each block itself, as fast as
// it likes. Tests and benchmarks put it in the engine's place through ClsAudioPlayerUnit::SetFactory.
#pragma once

#include "media/audioPlayerUnit.h"

class ClsAudioPlayerUnitOffline : public ClsAudioPlayerUnit {
public:
    // Runs the chain for the next frames under the unit's lock, as a sound card's callback would, and
    // returns them: frames x 2 samples, valid until the next Pull. While the unit is not playing the block
    // is silent and the counter stays, as a paused device calls nothing. Null when memory is short.
    float const* Pull(unsigned long long frames);

protected:
    void StartOutput() override { }
    void StopOutput() override { }

private:
    ClsAudioBuffer m_block;
};
