#include "media/audioMP3Unit.h"

#include "core/base/trace.h"

#include <mpg123.h>

namespace {

// Before release 1.27 the library wants one mpg123_init per process before any handle is made.
bool InitDecoderLibrary()
{
    static bool const ready = mpg123_init() == MPG123_OK;
    return ready;
}

// A handle that keeps the library's own complaints about damaged frames off stderr.
ClsAudioMP3Unit::Decoder NewDecoder()
{
    if (!InitDecoderLibrary())
        return nullptr;
    ClsAudioMP3Unit::Decoder decoder(mpg123_new(nullptr, nullptr));
    if (decoder)
        mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    return decoder;
}

bool MeasureFile(char const* path, unsigned long long& samples, long& sampleRate)
{
    ClsAudioMP3Unit::Decoder decoder = NewDecoder();
    if (!decoder || mpg123_open(decoder.get(), path) != MPG123_OK)
        return false;
    // Opening and scanning succeed on any file: only a format and a length tell that it is MP3. The scan
    // counts every frame, so files without a length header are measured exactly too.
    mpg123_scan(decoder.get());
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    off_t const length = mpg123_length(decoder.get());
    if (mpg123_getformat(decoder.get(), &rate, &channels, &encoding) != MPG123_OK || length < 0)
        return false;
    samples = static_cast<unsigned long long>(length);
    sampleRate = rate;
    return true;
}

// The chain's own format, converted by the library: without the forced rate it refuses files at other rates.
ClsAudioMP3Unit::Decoder OpenForPlaying(char const* path)
{
    ClsAudioMP3Unit::Decoder decoder = NewDecoder();
    if (!decoder)
        return nullptr;
    mpg123_handle* handle = decoder.get();
    mpg123_format_none(handle);
    if (mpg123_format(handle, kAudioSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK
        || mpg123_param(handle, MPG123_FORCE_RATE, kAudioSampleRate, 0) != MPG123_OK
        || mpg123_open(handle, path) != MPG123_OK)
        return nullptr;
    // Opening accepts any file; only the first frame's format tells that it is MP3.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK)
        return nullptr;
    return decoder;
}

// Where a seek left the decoder, in frames: exact, since a seek leaves nothing decoded ahead.
unsigned long long SeekTo(mpg123_handle* handle, unsigned long long frame)
{
    mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET);
    off_t const at = mpg123_tell(handle);
    return at < 0 ? 0 : static_cast<unsigned long long>(at);
}

}

void ClsAudioMP3Unit::DecoderDeleter::operator()(mpg123_handle_struct* handle) const
{
    mpg123_close(handle);
    mpg123_delete(handle);
}

ClsAudioMP3Unit::ClsAudioMP3Unit() = default;

ClsAudioMP3Unit::~ClsAudioMP3Unit() = default;

bool ClsAudioMP3Unit::GetSamples(ClsString const& path, unsigned long long& samples)
{
    long sampleRate = 0;
    return GetSamples(path, samples, sampleRate);
}

bool ClsAudioMP3Unit::GetSamples(ClsString const& path, unsigned long long& samples, long& sampleRate)
{
    if (MeasureFile(path, samples, sampleRate))
        return true;
    Trace("Failed to open file: %s\n", static_cast<char const*>(path));
    return false;
}

bool ClsAudioMP3Unit::PlayFile(ClsString const& path, unsigned long long start)
{
    Stop();
    m_decoder = OpenForPlaying(path);
    if (!m_decoder) {
        Trace("Failed to open file: %s\n", static_cast<char const*>(path));
        return false;
    }
    m_nFrame = start != 0 ? SeekTo(m_decoder.get(), start / kAudioChannels) : 0;
    m_nPosition = m_nFrame * kAudioChannels;
    m_bFinished = false;
    return true;
}

unsigned long long ClsAudioMP3Unit::GetCurrentSample() const
{
    return m_nPosition;
}

bool ClsAudioMP3Unit::SetCurrentSample(unsigned long long s)
{
    if (!m_decoder)
        return true;
    m_nPosition = s;
    m_nPendingSeek = s;
    return true;
}

bool ClsAudioMP3Unit::OnFillBuffer(unsigned long long, ClsAudioBuffer& buffer)
{
    if (m_bFinished || !m_decoder)
        return false;
    if (buffer.channels != kAudioChannels) {
        Assert("buffer.channels == kAudioChannels", __FILE__, __LINE__);
        buffer.ZeroFrom(0);
        return false;
    }
    mpg123_handle* handle = m_decoder.get();
    unsigned long long const seek = m_nPendingSeek.exchange(kNoSeek);
    if (seek != kNoSeek)
        m_nFrame = SeekTo(handle, seek / kAudioChannels);
    size_t const wanted = buffer.SampleCount() * sizeof(float);
    auto* out = reinterpret_cast<unsigned char*>(buffer.data);
    size_t got = 0;
    while (got < wanted) {
        size_t done = 0;
        int const result = mpg123_read(handle, out + got, wanted - got, &done);
        got += done;
        // A format change is announced once, with no data; everything else without data is the end.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
        if (done == 0 && result == MPG123_OK)
            break;
    }
    unsigned long long const frames = got / (kAudioChannels * sizeof(float));
    if (frames < buffer.frames) {
        buffer.ZeroFrom(frames);
        // The decoder stays open until Stop, on the engine's thread: nothing is freed while pulling.
        m_bFinished = true;
    }
    m_nFrame += frames;
    m_nPosition = m_nFrame * kAudioChannels;
    return true;
}

bool ClsAudioMP3Unit::isFinished()
{
    return m_bFinished;
}

void ClsAudioMP3Unit::Stop()
{
    m_bFinished = true;
    m_decoder.reset();
    m_nFrame = 0;
    m_nPosition = 0;
    m_nPendingSeek = kNoSeek;
}
