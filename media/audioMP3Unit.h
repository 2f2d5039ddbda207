// ClsAudioMP3Unit: the audio unit that decodes one song file. For now it offers what song import needs: the
// length of an MP3 file in samples per channel, and its sample rate.
#pragma once

#include "core/base/string2.h"

class ClsAudioMP3Unit {
public:
    // Sets samples to the file's length in samples per channel and returns true. When the file cannot be
    // opened or is not MP3 it traces "Failed to open file: <path>" and returns false, samples unchanged.
    static bool GetSamples(ClsString const& path, unsigned long long& samples);
    // The same, also giving the file's own sample rate in Hz, which a song's duration is reckoned by.
    static bool GetSamples(ClsString const& path, unsigned long long& samples, long& sampleRate);
};
