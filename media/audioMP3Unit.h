// ClsAudioMP3Unit, the audio unit that decodes one song file for the chain (one per track of the engine), and
// the measuring of a file's length that song import needs.
#pragma once

#include "core/base/string2.h"
#include "media/audioUnit.h"

#include <atomic>
#include <memory>

struct mpg123_handle_struct;

// Every file plays as stereo at 44,100 Hz, whatever its own channels and rate: the decoder converts. Positions
// count interleaved samples, two to a frame. The decoder runs only on the thread that pulls the unit:
// PlayFile and Stop are called while nothing pulls it, and SetCurrentSample leaves a seek that the next pull
// makes (GetCurrentSample shows the new position at once).
class ClsAudioMP3Unit : public ClsAudioUnit {
public:
    ClsAudioMP3Unit();
    ~ClsAudioMP3Unit() override;

    // Sets samples to the file's length in samples per channel and returns true. When the file cannot be
    // opened or is not MP3 it traces "Failed to open file: <path>" and returns false, samples unchanged.
    static bool GetSamples(ClsString const& path, unsigned long long& samples);
    // The same, also giving the file's own sample rate in Hz, which a song's duration is reckoned by.
    static bool GetSamples(ClsString const& path, unsigned long long& samples, long& sampleRate);

    // Opens the file, after closing any open one, and moves to start (interleaved samples) when that is not 0.
    // A file that cannot be opened or is not MP3 is traced "Failed to open file: <path>" and gives false; the
    // unit is then finished.
    bool PlayFile(ClsString const& path, unsigned long long start);
    unsigned long long GetCurrentSample() const;
    // Moves an open file to s at the next pull. True.
    bool SetCurrentSample(unsigned long long s);

    // Stereo buffers only: decodes straight into the buffer. The block in which the file ends is filled up
    // with silence, and the unit is finished from then on. False when no file is playing.
    bool OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer) override;
    // True when no file is open or the open one has ended.
    bool isFinished() override;
    // Closes the file.
    void Stop() override;

    struct DecoderDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    using Decoder = std::unique_ptr<mpg123_handle_struct, DecoderDeleter>;

private:
    static constexpr unsigned long long kNoSeek = ~0ULL;

    Decoder m_decoder;
    // The frame the last delivered one ends at: where the last seek left the decoder, plus every frame handed
    // out since. The decoder's own position runs up to an MPEG frame ahead of what it has handed out.
    unsigned long long m_nFrame = 0;
    std::atomic<bool> m_bFinished { true };
    std::atomic<unsigned long long> m_nPosition { 0 };
    std::atomic<unsigned long long> m_nPendingSeek { kNoSeek };
};
