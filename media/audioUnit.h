// ClsAudioUnit, the interface of every stage of the audio chain. The sound card pulls from the end of the
// chain: each unit, asked for a block, asks its inputs for theirs and works on them.
#pragma once

#include "media/audioBuffer.h"

// OnFillBuffer runs on the thread that pulls the chain (the platform's audio thread or a double buffer's fill
// thread); isFinished is asked by the pulling thread and by the audio engine; Stop is called by the engine
// while nothing pulls the unit. A unit holds its inputs without owning them.
class ClsAudioUnit {
public:
    virtual ~ClsAudioUnit() = default;

    // Fills all buffer.frames x buffer.channels samples. sample is the caller's position in frames. False
    // when the unit had nothing to give; what it then leaves in the buffer is said by each unit.
    virtual bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) = 0;
    // True once the unit will give nothing more.
    virtual bool isFinished() = 0;
    // Stops and resets the unit, and passes the call on to its inputs.
    virtual void Stop() = 0;
};
