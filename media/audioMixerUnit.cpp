/*
 * Sums several units into one buffer. The first unfinished input renders straight into it, and
 * each later unfinished one renders into the scratch block slice by slice and is added in.
 * isFinished and Stop walk the same held list, and the Add and Remove calls change only that list.
 */
#include "media/audioMixerUnit.h"

#include <algorithm>

namespace {

// A later input renders into scratch in slices of at most this many frames; the pitch units' feeds are
// 4,096 frames, and the sound card asks for fewer.
constexpr unsigned long long kScratchFrames = 4096;
constexpr float kClamp = 0.99f;

}

ClsAudioMixerUnit::ClsAudioMixerUnit()
{
    m_scratch.Alloc(kScratchFrames, kAudioChannels);
}

bool ClsAudioMixerUnit::OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer)
{
    // walked marks that the first unfinished input has written the buffer; result turns true when
    // that input or any later one gave something.
    bool walked = false;
    bool result = false;
    for (ClsAudioUnit* input : m_inputs) {
        if (input->isFinished())
            continue;
        if (!walked) {
            walked = true;
            result = input->OnFillBuffer(sample, buffer);
        } else if (AddInto(*input, sample, buffer)) {
            result = true;
        }
    }
    // Silence replaces whatever the first input left when no input gave anything.
    if (!walked || !result) {
        buffer.ZeroFrom(0);
        return false;
    }
    return true;
}

bool ClsAudioMixerUnit::AddInto(ClsAudioUnit& input, unsigned long long sample, ClsAudioBuffer& buffer)
{
    if (buffer.channels <= 0 || !m_scratch.data)
        return false;
    // Scratch holds 4,096 stereo frames, so a 10,000-frame stereo buffer is filled in slices of
    // 4,096, 4,096 and 1,808.
    unsigned long long const sliceFrames = m_scratch.SampleCount() / static_cast<unsigned long long>(buffer.channels);
    bool gave = false;
    for (unsigned long long done = 0; done < buffer.frames;) {
        unsigned long long const frames = std::min(sliceFrames, buffer.frames - done);
        ClsAudioBuffer slice;
        slice.Set(m_scratch.data, frames, buffer.channels);
        // Each slice is asked for at its own position, sample plus done; a slice that gives
        // nothing leaves that part of the buffer as it was.
        if (input.OnFillBuffer(sample + done, slice)) {
            gave = true;
            float* out = buffer.data + done * buffer.channels;
            for (unsigned long long i = 0; i < slice.SampleCount(); i++)
                out[i] = std::clamp(out[i] + slice.data[i], -kClamp, kClamp);
        }
        done += frames;
    }
    return gave;
}

bool ClsAudioMixerUnit::isFinished()
{
    for (ClsAudioUnit* input : m_inputs)
        if (!input->isFinished())
            return false;
    return true;
}

void ClsAudioMixerUnit::Stop()
{
    for (ClsAudioUnit* input : m_inputs)
        input->Stop();
}

bool ClsAudioMixerUnit::AddInput(ClsAudioUnit* input)
{
    return m_inputs.AddTail(input);
}

bool ClsAudioMixerUnit::RemoveInput(ClsAudioUnit* input)
{
    for (auto* node = m_inputs.GetHead(); node; node = node->next)
        if (node->data == input)
            return m_inputs.Remove(node);
    return false;
}

bool ClsAudioMixerUnit::RemoveAllInputs()
{
    m_inputs.RemoveAll();
    return true;
}
