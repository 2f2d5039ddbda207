// ClsAudioPlayerUnit, the end of the audio chain that hands its samples to an output: the sound card (the
// platform's ClsAudioPlayerUnitSdl, which the program installs at launch through SetFactory) or a caller that
// pulls blocks itself (ClsAudioPlayerUnitOffline, for tests and benchmarks). Its lock is the lock of the whole
// audio engine.
#pragma once

#include "core/system/mutex.h"
#include "media/audioUnit.h"

#include <atomic>

// The engine calls every operation on the message-loop thread; the output pulls the chain through Render on
// its own thread while holding the unit's lock, so a change made under Lock never meets a pull half-way.
class ClsAudioPlayerUnit : public ClsAudioUnit {
public:
    using Factory = ClsAudioPlayerUnit* (*)();

    ClsAudioPlayerUnit() = default;
    ClsAudioPlayerUnit(ClsAudioPlayerUnit const&) = delete;
    ClsAudioPlayerUnit& operator=(ClsAudioPlayerUnit const&) = delete;

    // The input's; false without one.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // The input's; true without one.
    bool isFinished() override;
    // When playing: stops the output and sets the sample counter back to 0. Then, playing or not, stops the
    // input chain.
    void Stop() override;

    // Held, not owned: the engine keeps the chain.
    virtual void SetInput(ClsAudioUnit* input);
    virtual bool isPlaying();
    // Starts the output when it is not playing. True: a failure of the platform is traced, and the unit
    // counts as playing all the same.
    virtual bool Play();
    // Frames delivered since the last Stop.
    virtual unsigned long long GetCurrentSample();

    // Recursive; each Lock needs its Unlock on the same thread. True.
    virtual bool Lock();
    virtual bool Unlock();

    // A new output unit: the factory's, or without one an offline unit that plays only when pulled.
    static ClsAudioPlayerUnit* CreatePlayer();
    // Any thread, before the engine is made. Null goes back to the offline unit.
    static void SetFactory(Factory factory);

protected:
    // Runs the chain for one block of the output and advances the counter. The stream is zeroed first: a
    // false from the chain must leave silence, not whatever the memory held. Called with the lock held.
    void Render(float* stream, unsigned long long frames);
    // The platform's start and stop of the stream; called on the engine's thread under the lock.
    virtual void StartOutput() = 0;
    virtual void StopOutput() = 0;

    ClsMutex m_mutex;

private:
    std::atomic<ClsAudioUnit*> m_pInput { nullptr }; // not owned
    std::atomic<bool> m_bPlaying { false };
    std::atomic<unsigned long long> m_nSample { 0 };
};
