/*
 * Keeps a float sample block that is either borrowed (Set) or malloc-owned (Realloc, Alloc). Set,
 * Realloc and Detach all go through Hold, which sets the pointer, shape and ownership flag
 * together.
 */
#include "media/audioBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

bool ClsAudioBuffer::Free()
{
    // Borrowed memory and its shape are left as they are.
    if (!m_bOwned)
        return true;
    free(data);
    data = nullptr;
    frames = 0;
    channels = 0;
    return true;
}

bool ClsAudioBuffer::Set(float* samples, unsigned long long frameCount, int channelCount)
{
    Free();
    Hold(samples, frameCount, channelCount, false);
    return true;
}

void ClsAudioBuffer::Hold(float* samples, unsigned long long frameCount, int channelCount, bool owned)
{
    data = samples;
    frames = frameCount;
    channels = channelCount;
    m_bOwned = owned;
}

bool ClsAudioBuffer::Realloc(unsigned long long frameCount, int channelCount)
{
    // An owned block of the same shape is kept, contents and all.
    if (m_bOwned && frameCount == frames && channelCount == channels)
        return true;
    if (channelCount < 0)
        return false;
    unsigned long long const limit = std::numeric_limits<size_t>::max() / sizeof(float);
    // Rejects shapes whose byte count would overflow size_t.
    if (channelCount > 0 && frameCount > limit / static_cast<unsigned long long>(channelCount))
        return false;
    size_t const bytes = frameCount * static_cast<unsigned long long>(channelCount) * sizeof(float);
    float* block = nullptr;
    if (bytes > 0) {
        // An owned block is resized, keeping its leading samples; borrowed memory is never handed
        // to realloc.
        block = static_cast<float*>(realloc(m_bOwned ? data : nullptr, bytes));
        if (!block)
            return false;
    } else if (m_bOwned) {
        free(data);
    }
    Hold(block, frameCount, channelCount, true);
    return true;
}

bool ClsAudioBuffer::Alloc(unsigned long long frameCount, int channelCount)
{
    if (!Realloc(frameCount, channelCount))
        return false;
    ZeroFrom(0);
    return true;
}

float* ClsAudioBuffer::Detach()
{
    if (!m_bOwned)
        return nullptr;
    float* detached = data;
    Hold(nullptr, 0, 0, false);
    return detached;
}

void ClsAudioBuffer::ZeroFrom(unsigned long long frame)
{
    // A frame at or past the end clears nothing.
    if (data && frame < frames)
        memset(data + frame * channels, 0, (frames - frame) * channels * sizeof(float));
}
