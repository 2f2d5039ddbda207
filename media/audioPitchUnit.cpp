#include "media/audioPitchUnit.h"

#include "core/base/trace.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>

using RubberBand::RubberBandStretcher;

namespace {

// The stretcher is fed in blocks of this size and is told it will never get more, so it allocates nothing
// while it runs.
constexpr size_t kProcessFrames = 4096;

// The formants move with the pitch, and the faster engine keeps its transients crisp, both as the library does
// by default. Keeping the formants follows the spectral envelope of the original at the new pitch, and the faster
// engine's band-limited transients smear the onsets of notes: for the tonal parts of a song (an organ, a held
// chord, a struck note) each lowered the level by up to a few decibels, so a song transposed down three
// semitones played audibly quieter.
constexpr RubberBandStretcher::Options kFinerEngine = RubberBandStretcher::OptionProcessRealTime
    | RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionChannelsTogether
    | RubberBandStretcher::OptionEngineFiner;
constexpr RubberBandStretcher::Options kFastEngine = RubberBandStretcher::OptionProcessRealTime
    | RubberBandStretcher::OptionChannelsTogether | RubberBandStretcher::OptionEngineFaster;

// The setting stores 0 for "not chosen", which means the finer engine.
int EngineChoice(int e)
{
    return e == 0 ? 1 : e;
}

double TimeRatio(int percent)
{
    return percent == 0 ? 1.0 : 1.0 / (percent / 100.0 + 1.0);
}

}

ClsAudioPitchUnit::ClsAudioPitchUnit()
{
    m_feed.Alloc(kProcessFrames, kAudioChannels);
    for (auto& channel : m_channels)
        channel.resize(kProcessFrames);
    SetEngine(0);
}

ClsAudioPitchUnit::~ClsAudioPitchUnit() = default;

void ClsAudioPitchUnit::SetEngine(int e)
{
    int const old = m_nEngine.exchange(e);
    if (m_pStretcher && EngineChoice(old) == EngineChoice(e))
        return;
    m_pStretcher.reset();
    m_pStretcher = std::make_unique<RubberBandStretcher>(
        kAudioSampleRate, kAudioChannels, EngineChoice(e) >= 0 ? kFinerEngine : kFastEngine, 1.0, 1.0);
    m_pStretcher->setMaxProcessSize(kProcessFrames);
    // A new stretcher runs at 1.0 both ways: the next pull gives it the deck's pitch and stretch.
    m_nAppliedPitch = 0;
    m_nAppliedStretch = 0;
    m_bInputEnded = false;
}

int ClsAudioPitchUnit::GetEngine() const
{
    return EngineChoice(m_nEngine);
}

void ClsAudioPitchUnit::SetPitch(int semitones)
{
    m_nPitch = semitones;
}

void ClsAudioPitchUnit::SetStretch(int percent)
{
    // At -100 % or less the song would never move on: the time ratio would be infinite or negative.
    if (percent <= -100)
        return;
    m_nStretch = percent;
}

void ClsAudioPitchUnit::SetCurrentSample(unsigned long long s)
{
    m_nCounter = s;
    m_bStarted = true;
    m_bResetPending = true;
}

bool ClsAudioPitchUnit::isFinished()
{
    ClsAudioUnit* input = m_pInput;
    return input ? input->isFinished() && m_bDrained : true;
}

void ClsAudioPitchUnit::Stop()
{
    m_bStarted = false;
    m_bDrained = true;
    m_bResetPending = false;
    m_nCounter = 0;
    if (ClsAudioUnit* input = m_pInput)
        input->Stop();
}

void ClsAudioPitchUnit::ApplyPending(unsigned long long sample)
{
    bool const reset = m_bResetPending.exchange(false) || !m_bStarted;
    if (!m_bStarted)
        m_nCounter = sample;
    if (reset) {
        m_pStretcher->reset();
        m_bStarted = true;
        m_bInputEnded = false;
        m_bDrained = true;
    } else if (m_bInputEnded && !m_pInput.load()->isFinished()) {
        // A new track on a deck whose input had ended: a stretcher that has had its final block takes no more.
        m_pStretcher->reset();
        m_bInputEnded = false;
    }
    int const pitch = m_nPitch;
    if (pitch != m_nAppliedPitch) {
        m_pStretcher->setPitchScale(std::pow(2.0f, static_cast<float>(pitch) / 12.0f));
        m_nAppliedPitch = pitch;
    }
    int const stretch = m_nStretch;
    if (stretch != m_nAppliedStretch) {
        m_pStretcher->setTimeRatio(TimeRatio(stretch));
        m_nAppliedStretch = stretch;
    }
}

size_t ClsAudioPitchUnit::Available() const
{
    int const available = m_pStretcher->available();
    return available > 0 ? static_cast<size_t>(available) : 0;
}

bool ClsAudioPitchUnit::OnFillBuffer(unsigned long long sample, ClsAudioBuffer& buffer)
{
    if (!m_pInput)
        return false;
    if (buffer.channels != kAudioChannels) {
        Assert("buffer.channels == kAudioChannels", __FILE__, __LINE__);
        buffer.ZeroFrom(0);
        return false;
    }
    ApplyPending(sample);
    unsigned long long const want = buffer.frames;
    unsigned long long done = 0;
    while (done < want) {
        unsigned long long const missing = want - done;
        if (Available() < missing && !m_bInputEnded)
            Feed();
        unsigned long long const frames = std::min<unsigned long long>({ missing, Available(), kProcessFrames });
        unsigned long long const got = frames > 0 ? Retrieve(buffer, done, frames) : 0;
        if (got == 0)
            break;
        done += got;
    }
    buffer.ZeroFrom(done);
    // The stretcher holds its latency, and with a slower tempo more besides, after the input's last block:
    // the deck is finished only once that has been played too.
    bool const drained = m_bInputEnded && Available() == 0;
    m_bDrained = drained;
    return done > 0 || !drained;
}

void ClsAudioPitchUnit::Feed()
{
    if (m_pStretcher->getSamplesRequired() > kProcessFrames)
        Assert("m_pStretcher->getSamplesRequired() <= kProcessFrames", __FILE__, __LINE__);
    ClsAudioUnit* input = m_pInput;
    bool const gave = input->OnFillBuffer(m_nCounter, m_feed);
    // Nothing from the input still makes a final block, of silence: only a final block with samples in it
    // brings the stretcher's last output out.
    if (!gave)
        m_feed.ZeroFrom(0);
    for (size_t frame = 0; frame < kProcessFrames; frame++) {
        m_channels[0][frame] = m_feed.data[frame * kAudioChannels];
        m_channels[1][frame] = m_feed.data[frame * kAudioChannels + 1];
    }
    bool const last = !gave || input->isFinished();
    float const* const arrays[kAudioChannels] = { m_channels[0].data(), m_channels[1].data() };
    m_pStretcher->process(arrays, kProcessFrames, last);
    m_bInputEnded = last;
    m_bDrained = false;
    m_nCounter += kProcessFrames;
}

unsigned long long ClsAudioPitchUnit::Retrieve(
    ClsAudioBuffer& buffer, unsigned long long done, unsigned long long frames)
{
    float* const arrays[kAudioChannels] = { m_channels[0].data(), m_channels[1].data() };
    size_t const got = m_pStretcher->retrieve(arrays, frames);
    float* out = buffer.data + done * kAudioChannels;
    for (size_t frame = 0; frame < got; frame++) {
        out[frame * kAudioChannels] = m_channels[0][frame];
        out[frame * kAudioChannels + 1] = m_channels[1][frame];
    }
    return got;
}
