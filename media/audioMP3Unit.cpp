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

bool MeasureFile(char const* path, unsigned long long& samples, long& sampleRate)
{
    if (!InitDecoderLibrary())
        return false;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return false;
    bool measured = false;
    // The library's own complaints about damaged frames would go to stderr unasked.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle, path) == MPG123_OK) {
        // Opening and scanning succeed on any file: only a format and a length tell that it is MP3. The scan
        // counts every frame, so files without a length header are measured exactly too.
        mpg123_scan(handle);
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        off_t const length = mpg123_length(handle);
        if (mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && length >= 0) {
            samples = static_cast<unsigned long long>(length);
            sampleRate = rate;
            measured = true;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return measured;
}

} // namespace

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
