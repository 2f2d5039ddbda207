/*
 * Forwards pulls and finish checks to its input and keeps a sample clock of what has been
 * rendered. Play and Stop start and stop the output once each, and Render fills a caller's stream
 * block by block.
 */
#include "media/audioPlayerUnit.h"

#include "media/audioPlayerUnitOffline.h"

namespace {

// Left null, CreatePlayer makes an offline player.
std::atomic<ClsAudioPlayerUnit::Factory> s_factory { nullptr };

}

bool ClsAudioPlayerUnit::OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer)
{
    ClsAudioUnit* input = m_pInput;
    return input ? input->OnFillBuffer(sample, buffer) : false;
}

bool ClsAudioPlayerUnit::isFinished()
{
    ClsAudioUnit* input = m_pInput;
    return input ? input->isFinished() : true;
}

void ClsAudioPlayerUnit::Stop()
{
    // Output and clock are reset only when playing, but the input is stopped either way.
    if (m_bPlaying) {
        StopOutput();
        m_bPlaying = false;
        m_nSample = 0;
    }
    if (ClsAudioUnit* input = m_pInput)
        input->Stop();
}

void ClsAudioPlayerUnit::SetInput(ClsAudioUnit* input)
{
    m_pInput = input;
}

bool ClsAudioPlayerUnit::isPlaying()
{
    return m_bPlaying;
}

bool ClsAudioPlayerUnit::Play()
{
    if (!m_bPlaying) {
        StartOutput();
        m_bPlaying = true;
    }
    return true;
}

unsigned long long ClsAudioPlayerUnit::GetCurrentSample()
{
    return m_nSample;
}

bool ClsAudioPlayerUnit::Lock()
{
    m_mutex.Lock();
    return true;
}

bool ClsAudioPlayerUnit::Unlock()
{
    m_mutex.Unlock();
    return true;
}

ClsAudioPlayerUnit* ClsAudioPlayerUnit::CreatePlayer()
{
    Factory factory = s_factory;
    return factory ? factory() : new ClsAudioPlayerUnitOffline();
}

void ClsAudioPlayerUnit::SetFactory(Factory factory)
{
    s_factory = factory;
}

void ClsAudioPlayerUnit::Render(float* stream, unsigned long long frames)
{
    ClsAudioBuffer block;
    block.Set(stream, frames, kAudioChannels);
    // Zeroed first, so an input that writes nothing leaves silence. The clock advances by frames
    // whatever the pull gives, so two 512-frame blocks leave it at 1,024.
    block.ZeroFrom(0);
    OnFillBuffer(m_nSample, block);
    m_nSample += frames;
}
