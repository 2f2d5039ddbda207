// ClsAudioPlayerUnitSdl, the program's sound card output: an SDL2 audio device at 44,100 Hz, two channels,
// 32-bit float, pulling the chain from SDL's audio thread. The program's entry installs Create as the audio
// engine's output factory (ClsAudioPlayerUnit::SetFactory).
#pragma once

#include "media/audioPlayerUnit.h"

#include <cstdint>

// SDL holds the device's lock around each callback, so that lock is the engine's: a change made under Lock
// never meets a callback half-way, and pausing the device under it cannot deadlock against a callback
// waiting for a lock of ours. When no device can be opened, the unit falls back to SDL's dummy driver, whose
// thread pulls at the device's pace without a sound card: the clock keeps running and songs still end.
class ClsAudioPlayerUnitSdl : public ClsAudioPlayerUnit {
public:
    ClsAudioPlayerUnitSdl();
    // Stops and closes the device. Called without the lock: closing waits for SDL's audio thread.
    ~ClsAudioPlayerUnitSdl() override;
    // A new one, as a ClsAudioPlayerUnit::Factory.
    static ClsAudioPlayerUnit* Create();

    bool Lock() override;
    bool Unlock() override;

protected:
    void StartOutput() override;
    void StopOutput() override;

private:
    static void Callback(void* context, uint8_t* stream, int bytes);
    bool OpenDevice();

    bool m_bAudioInitialised = false;
    uint32_t m_device = 0; // 0: none could be opened, not even a dummy one
};
