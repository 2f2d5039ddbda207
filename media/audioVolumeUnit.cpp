/*
 * Scales an input's blocks by an atomic volume and steps any running fade once per block before
 * pulling the input. A fade is either multiplicative per millisecond or additive per block, and it
 * ends by snapping to its target.
 */
#include "media/audioVolumeUnit.h"

#include <cmath>

namespace {

constexpr float kEndDistance = 0.0005f;

bool InRange(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

}

bool ClsAudioVolumeUnit::OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer)
{
    // The fade advances even when the input gives nothing, so it keeps pace with the blocks asked
    // for.
    AdvanceFade(buffer.frames);
    ClsAudioUnit* input = m_pInput;
    if (!input || !input->OnFillBuffer(sample, buffer))
        return false;
    float const volume = m_volume;
    if (volume == 1.0f)
        return true;
    if (volume == 0.0f) {
        buffer.ZeroFrom(0);
        return true;
    }
    for (unsigned long long i = 0; i < buffer.SampleCount(); i++)
        buffer.data[i] *= volume;
    return true;
}

void ClsAudioVolumeUnit::AdvanceFade(unsigned long long frames)
{
    float const factor = m_factor;
    float const step = m_step;
    // Factor 1 with no step means no fade is running.
    if (factor == 1.0f && step == 0.0f)
        return;
    float const volume = m_volume;
    float const target = m_target;
    // Block length in milliseconds: 1,024 frames at 44,100 Hz gives about 23.2 ms.
    float const ms = static_cast<float>(frames) * 1000.0f / static_cast<float>(kAudioSampleRate);
    // With factor 1.01 and volume 0.5, a 23.2 ms block gives 0.5 × 1.01^23.2 ≈ 0.63.
    float const next = volume * std::pow(factor, ms) + step;
    // The direction of this block's change picks which side of the target counts as reached, so
    // overshooting it either way also ends the fade.
    bool const ended = next > volume ? next >= target - kEndDistance : next <= target + kEndDistance;
    if (ended) {
        m_volume = target;
        m_step = 0.0f;
        m_factor = 1.0f;
    } else {
        m_volume = next;
    }
}

bool ClsAudioVolumeUnit::isFinished()
{
    ClsAudioUnit* input = m_pInput;
    return input ? input->isFinished() : true;
}

void ClsAudioVolumeUnit::Stop()
{
    if (ClsAudioUnit* input = m_pInput)
        input->Stop();
}

void ClsAudioVolumeUnit::SetVolume(float v)
{
    if (!InRange(v))
        return;
    m_volume = v;
    m_target = v;
    m_step = 1.0f / 128.0f;
}

void ClsAudioVolumeUnit::SetVolumeMultiply(float target, float rate)
{
    if (!InRange(target))
        return;
    m_factor = target > m_target ? rate : 1.0f / rate;
    // A step left over from SetVolume would hold the fade short of its target for ever.
    m_step = 0.0f;
    m_target = target;
}

void ClsAudioVolumeUnit::SetVolumeAddition(float target, float step)
{
    if (!InRange(target))
        return;
    m_step = target > m_target ? step : -step;
    m_factor = 1.0f;
    m_target = target;
}
