/*
 * Opens an SDL audio device whose thread pulls the chain through Callback into the base class's
 * Render, falling back to the dummy driver when no real device opens. Lock and Unlock use the
 * device's lock when a device exists, else the base unit's mutex; StartOutput and StopOutput
 * unpause and pause the device.
 */
#include "platform/audioPlayerUnitSdl.h"

#include "core/base/trace.h"

#include <SDL2/SDL.h>

ClsAudioPlayerUnitSdl::ClsAudioPlayerUnitSdl()
{
    m_bAudioInitialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_bAudioInitialised)
        Trace("%s failed with error: %s\n", "SDL_InitSubSystem(SDL_INIT_AUDIO)", SDL_GetError());
    if (m_bAudioInitialised && OpenDevice())
        return;
    // Without a sound card (or with a driver that cannot open one) the dummy driver keeps time instead.
    if (SDL_AudioInit("dummy") != 0) {
        Trace("%s failed with error: %s\n", "SDL_AudioInit(\"dummy\")", SDL_GetError());
        return;
    }
    OpenDevice();
}

ClsAudioPlayerUnitSdl::~ClsAudioPlayerUnitSdl()
{
    // Stop runs under the lock like every other engine operation; the lock is released before the
    // device is closed.
    Lock();
    Stop();
    Unlock();
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    // The subsystem is quit only when its init succeeded; otherwise the audio layer started for
    // the dummy driver is shut down directly.
    if (m_bAudioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
}

ClsAudioPlayerUnit* ClsAudioPlayerUnitSdl::Create()
{
    return new ClsAudioPlayerUnitSdl();
}

bool ClsAudioPlayerUnitSdl::OpenDevice()
{
    SDL_AudioSpec want {};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    // Frames asked for per callback; SDL may hand over a different count.
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have {};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
        Trace("%s failed with error: %s\n", "SDL_OpenAudioDevice(NULL, 0, &want, &have, 0)", SDL_GetError());
    return m_device != 0;
}

bool ClsAudioPlayerUnitSdl::Lock()
{
    // Without a device the base class's own recursive mutex stands in.
    if (m_device == 0)
        return ClsAudioPlayerUnit::Lock();
    SDL_LockAudioDevice(m_device);
    return true;
}

bool ClsAudioPlayerUnitSdl::Unlock()
{
    if (m_device == 0)
        return ClsAudioPlayerUnit::Unlock();
    SDL_UnlockAudioDevice(m_device);
    return true;
}

void ClsAudioPlayerUnitSdl::StartOutput()
{
    if (m_device == 0)
        Trace("%s failed with error: %s\n", "SDL_PauseAudioDevice(m_device, 0)", "no audio device");
    else
        SDL_PauseAudioDevice(m_device, 0);
}

void ClsAudioPlayerUnitSdl::StopOutput()
{
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 1);
}

void ClsAudioPlayerUnitSdl::Callback(void* context, uint8_t* stream, int bytes)
{
    // SDL converts whatever the device wants into the format asked for, so the stream is always ours;
    // only the frame count may differ from the 1,024 asked for.
    auto* unit = static_cast<ClsAudioPlayerUnitSdl*>(context);
    // Bytes to frames: 8,192 bytes of two float channels make 1,024 frames.
    unsigned long long const frames = static_cast<unsigned long long>(bytes) / (kAudioChannels * sizeof(float));
    unit->Render(reinterpret_cast<float*>(stream), frames);
}
