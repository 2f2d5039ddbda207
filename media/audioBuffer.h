// ClsAudioBuffer, the block of interleaved 32-bit float samples that audio units fill for each other, and the
// one stream format the whole chain runs at.
#pragma once

// The platform output and every unit of the chain work at this rate and channel count.
constexpr int kAudioSampleRate = 44100;
constexpr int kAudioChannels = 2;

// Either refers to memory of someone else's (Set: a platform buffer, a window of a ring) or owns a malloc'd
// block (Realloc, Alloc). Frame f, channel c is data[f * channels + c].
class ClsAudioBuffer {
public:
    ClsAudioBuffer() = default;
    ~ClsAudioBuffer() { Free(); }
    ClsAudioBuffer(ClsAudioBuffer const&) = delete;
    ClsAudioBuffer& operator=(ClsAudioBuffer const&) = delete;

    // Frees owned data and empties the buffer, which stays marked as owned: a later Realloc allocates
    // afresh. Memory that is not owned is left alone. True.
    bool Free();
    // Frees owned data, then refers to the caller's memory, which must outlive the buffer's use of it. True.
    bool Set(float* samples, unsigned long long frameCount, int channelCount);
    // Makes the buffer own room for frameCount x channelCount samples, keeping owned memory when the shape
    // is unchanged and growing or shrinking it in place otherwise. The samples are not cleared. False, with
    // the buffer unchanged, when memory is short or the size cannot be represented.
    bool Realloc(unsigned long long frameCount, int channelCount);
    // Realloc, then zeros every sample.
    bool Alloc(unsigned long long frameCount, int channelCount);
    // Hands owned data to the caller (who frees it) and empties the buffer; null, changing nothing, for
    // memory that is not owned.
    float* Detach();
    bool IsOwned() const { return m_bOwned; }

    // Every sample of the frames from the given one on set to 0.
    void ZeroFrom(unsigned long long frame);
    unsigned long long SampleCount() const { return frames * static_cast<unsigned long long>(channels); }

    float* data = nullptr;
    unsigned long long frames = 0;
    int channels = 0;

private:
    void Hold(float* samples, unsigned long long frameCount, int channelCount, bool owned);

    bool m_bOwned = false;
};
