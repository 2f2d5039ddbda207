/*
 * Builds the two-deck chain once in the constructor, then moves tracks on and off the deck mixers.
 * Every change takes the output's lock, and a change to one deck then also takes that deck's input
 * mutex, in that order. PlaySong switches the present deck, PlayFile adds tracks to it, and Stop
 * deletes all tracks and may report an underrun through the target.
 */
#include "media/multiPlayer.h"

#include "core/system/scopedLock.h"
#include "media/audioMP3Unit.h"

#include <algorithm>

namespace {

ClsMultiPlayerTarget* s_pTarget = nullptr; // not owned

// Multipliers per millisecond of the three fade steps, slowest first.
constexpr float kFadeRates[] = { 1.0004f, 1.002f, 1.01f };
// Fade levels run from -kFadeSteps to kFadeSteps, and their magnitude indexes kFadeRates.
constexpr int kFadeSteps = 3;
// A deck whose reads came up short this often in a run of 100 could not keep up.
constexpr double kUnderrunLimit = 0.1;

}

// A track is one song file at its own level: the volume unit owns the decoder it scales, which goes first.
class ClsMultiPlayer::ClsAudioTrack final : public ClsAudioVolumeUnit {
public:
    // The volume unit's input is the decoder member, so each track is wired to its own file from
    // construction.
    ClsAudioTrack() { SetInput(&m_file); }
    ClsAudioMP3Unit& File() { return m_file; }

private:
    ClsAudioMP3Unit m_file;
};

// The engine's lock for one scope.
class ClsMultiPlayer::EngineLock {
public:
    explicit EngineLock(ClsAudioPlayerUnit& output)
        : m_output(output)
    {
        m_output.Lock();
    }
    ~EngineLock() { m_output.Unlock(); }
    EngineLock(EngineLock const&) = delete;
    EngineLock& operator=(EngineLock const&) = delete;

private:
    ClsAudioPlayerUnit& m_output; // not owned
};

// A deck's input mutex for one scope, taken after the engine's lock.
class ClsMultiPlayer::DeckLock : public ClsScopedLock {
public:
    explicit DeckLock(Deck& deck)
        : ClsScopedLock(deck.buffer.GetInputMutex())
    {
    }
};

ClsMultiPlayer* ClsMultiPlayer::GetSingleton()
{
    return ClsSingleton<ClsMultiPlayer>::Get();
}

void ClsMultiPlayer::Free()
{
    ClsSingleton<ClsMultiPlayer>::Free();
}

void ClsMultiPlayer::SetTarget(ClsMultiPlayerTarget* target)
{
    s_pTarget = target;
}

ClsMultiPlayer::ClsMultiPlayer()
    : m_output(ClsAudioPlayerUnit::CreatePlayer())
{
    // With this setting at 0 the master mixer pulls each pitch unit directly; the double buffer is
    // still wired to its pitch unit but is no input of the master mixer.
    bool const doubleBuffer = ReadSetting("useDoubleBuffer", 1) != 0;
    m_output->SetInput(&m_masterVolume);
    m_masterVolume.SetInput(&m_masterMixer);
    for (Deck& deck : m_decks) {
        m_masterMixer.AddInput(doubleBuffer ? static_cast<ClsAudioUnit*>(&deck.buffer) : &deck.pitch);
        deck.buffer.SetInput(&deck.pitch);
        deck.buffer.SetThreadPriority(ClsThread::ePriorityInteractive);
        deck.pitch.SetInput(&deck.mixer);
    }
}

ClsMultiPlayer::~ClsMultiPlayer()
{
    Stop();
    // The output goes first: its thread pulls the units below.
    m_output.reset();
}

long ClsMultiPlayer::ReadSetting(char const* key, long missing) const
{
    long value = missing;
    // A false from the target leaves missing; with no target, ReadSetting("useDoubleBuffer", 1)
    // yields 1.
    if (s_pTarget && s_pTarget->GetSetting(key, value))
        return value;
    return missing;
}

bool ClsMultiPlayer::PlaySong(int pitch, int stretch)
{
    EngineLock locked(*m_output);
    // The old deck's clock is read before the switch so the new deck carries on from it.
    unsigned long long const clock = m_decks[m_nCurrentDeck].pitch.GetCurrentSample();
    m_nCurrentDeck = 1 - m_nCurrentDeck;
    Deck& deck = m_decks[m_nCurrentDeck];
    // The new deck's fill thread must not pull while its clock, pitch and stretch change.
    DeckLock changing(deck);
    deck.pitch.SetCurrentSample(clock);
    deck.pitch.SetPitch(pitch);
    deck.pitch.SetStretch(stretch);
    return true;
}

void ClsMultiPlayer::TakePitchChoice()
{
    int const choice = static_cast<int>(ReadSetting("pitchChoice", 0));
    for (Deck& deck : m_decks)
        deck.pitch.SetEngine(choice);
}

ClsMultiPlayer::ClsAudioTrack* ClsMultiPlayer::TakeFinishedTrack()
{
    // Scans deck 0, then deck 1, and returns only the first finished track; the deck mutex is
    // taken just for its removal.
    for (Deck& deck : m_decks) {
        for (ClsAudioUnit* unit : deck.mixer.GetInputs()) {
            if (!unit->isFinished())
                continue;
            DeckLock changing(deck);
            deck.mixer.RemoveInput(unit);
            // Every mixer input is a ClsAudioTrack, as only PlayFile adds inputs to a deck mixer.
            return static_cast<ClsAudioTrack*>(unit);
        }
    }
    return nullptr;
}

bool ClsMultiPlayer::PlayFile(ClsString const& path, unsigned long long startSample)
{
    // Locked by hand rather than by EngineLock, so the lock can be dropped while the file opens.
    m_output->Lock();
    // While stopped, both pitch units are reset and "pitchChoice" is read again, so a changed
    // setting takes effect with the next playback.
    if (!m_output->isPlaying()) {
        for (Deck& deck : m_decks)
            deck.pitch.Stop();
        TakePitchChoice();
    }
    ClsAudioTrack* track = TakeFinishedTrack();
    m_output->Unlock();

    // Out of every deck now, so nothing pulls it while the file opens.
    if (track)
        track->Stop();
    else
        track = new ClsAudioTrack();
    // A reused track may have faded to 0, so its level goes back to full.
    track->SetVolume(1.0f);
    if (!track->File().PlayFile(path, startSample)) {
        // The track is in no deck here, so deleting it cannot disturb a pull.
        delete track;
        return false;
    }

    m_output->Lock();
    {
        Deck& deck = m_decks[m_nCurrentDeck];
        DeckLock changing(deck);
        deck.mixer.AddInput(track);
    }
    m_output->Unlock();
    // Play is true even when the platform fails, so a file that opened counts as success.
    return m_output->Play();
}

bool ClsMultiPlayer::SetCurrentSample(unsigned long long sample)
{
    EngineLock locked(*m_output);
    Deck& deck = m_decks[m_nCurrentDeck];
    DeckLock changing(deck);
    for (ClsAudioUnit* unit : deck.mixer.GetInputs()) {
        ClsAudioMP3Unit& file = static_cast<ClsAudioTrack*>(unit)->File();
        if (!file.isFinished())
            file.SetCurrentSample(sample);
    }
    return true;
}

unsigned long long ClsMultiPlayer::GetCurrentSample() const
{
    EngineLock locked(*m_output);
    return m_decks[m_nCurrentDeck].pitch.GetCurrentSample();
}

unsigned long long ClsMultiPlayer::GetCurrentInputSample() const
{
    EngineLock locked(*m_output);
    unsigned long long position = 0;
    for (ClsAudioUnit* unit : m_decks[m_nCurrentDeck].mixer.GetInputs()) {
        ClsAudioMP3Unit& file = static_cast<ClsAudioTrack*>(unit)->File();
        if (!file.isFinished())
            position = file.GetCurrentSample();
    }
    return position;
}

double ClsMultiPlayer::GetTimeRatio()
{
    EngineLock locked(*m_output);
    int const stretch = m_decks[m_nCurrentDeck].pitch.GetStretch();
    // Stretch 25 gives 1 / 1.25 = 0.8; stretch -20 gives 1 / 0.8 = 1.25.
    return stretch == 0 ? 1.0 : 1.0 / (1.0 + stretch / 100.0);
}

bool ClsMultiPlayer::isFinished()
{
    EngineLock locked(*m_output);
    return m_output->isFinished();
}

bool ClsMultiPlayer::SetVolume(float v)
{
    EngineLock locked(*m_output);
    // The main volume is kept as given; fades up aim at it.
    m_mainVolume = v;
    m_masterVolume.SetVolume(v);
    return true;
}

float ClsMultiPlayer::getVolume()
{
    EngineLock locked(*m_output);
    return m_masterVolume.GetCurrentVolume();
}

float ClsMultiPlayer::GetVolume(float* current, int* level)
{
    EngineLock locked(*m_output);
    if (current)
        *current = m_masterVolume.GetCurrentVolume();
    if (level)
        *level = m_nFadeLevel;
    return m_mainVolume;
}

bool ClsMultiPlayer::SetFadeTime(float seconds)
{
    m_fadeTime = seconds;
    return true;
}

bool ClsMultiPlayer::Fade(bool up)
{
    EngineLock locked(*m_output);
    if (up) {
        if (m_nFadeLevel >= kFadeSteps)
            return false;
        // Fading up from a downward level restarts at the slowest rate: from -2, step 0 and level
        // 1; from 1, step 1, level 2 and rate 1.002.
        int const step = std::max(m_nFadeLevel, 0);
        m_nFadeLevel = step + 1;
        m_masterVolume.SetVolumeMultiply(m_mainVolume, kFadeRates[step]);
    } else {
        if (m_nFadeLevel <= -kFadeSteps)
            return false;
        // The downward mirror: from 2, step 0 and level -1; from -1, step 1 and level -2.
        int const step = -std::min(m_nFadeLevel, 0);
        m_nFadeLevel = -step - 1;
        m_masterVolume.SetVolumeMultiply(0.0f, kFadeRates[step]);
    }
    return true;
}

bool ClsMultiPlayer::FadeOutCurrentlyPlayingRegions()
{
    EngineLock locked(*m_output);
    Deck& deck = m_decks[m_nCurrentDeck];
    DeckLock changing(deck);
    for (ClsAudioUnit* unit : deck.mixer.GetInputs())
        static_cast<ClsAudioTrack*>(unit)->SetVolumeMultiply(0.0f, kFadeRates[0]);
    return true;
}

int ClsMultiPlayer::getFadeRate()
{
    return m_nFadeLevel;
}

bool ClsMultiPlayer::DeleteTracks(Deck& deck)
{
    DeckLock changing(deck);
    // The deck mutex keeps the fill thread away while the tracks are deleted and until the mixer
    // is emptied.
    for (ClsAudioUnit* unit : deck.mixer.GetInputs())
        delete static_cast<ClsAudioTrack*>(unit);
    deck.mixer.RemoveAllInputs();
    return deck.buffer.GetUnderrunRatio() >= kUnderrunLimit;
}

bool ClsMultiPlayer::Stop()
{
    m_output->Lock();
    bool const wasPlaying = m_output->isPlaying();
    // Stops the whole chain, the fill threads first, and sets both clocks back to 0.
    m_output->Stop();
    bool underrun = false;
    for (Deck& deck : m_decks)
        underrun = DeleteTracks(deck) || underrun;
    m_nFadeLevel = 0;
    m_output->Unlock();

    // Checked after unlocking, as the target is called without the lock; GetPitchEngine takes the
    // lock again itself, and a negative engine, the fast one, never triggers the question.
    if (wasPlaying && underrun && GetPitchEngine() >= 0 && ReadSetting("changeAudioIgnore", 0) == 0 && s_pTarget)
        s_pTarget->OnAudioProblem(kAudioProblemTitle, kAudioProblemMessage);
    return true;
}

int ClsMultiPlayer::GetPitchEngine()
{
    EngineLock locked(*m_output);
    if (!m_output->isPlaying())
        TakePitchChoice();
    return m_decks[m_nCurrentDeck].pitch.GetEngine();
}

bool ClsMultiPlayer::SetPitch(int semitones)
{
    EngineLock locked(*m_output);
    Deck& deck = m_decks[m_nCurrentDeck];
    DeckLock changing(deck);
    deck.pitch.SetPitch(semitones);
    return true;
}

bool ClsMultiPlayer::SetStretch(int percent)
{
    EngineLock locked(*m_output);
    Deck& deck = m_decks[m_nCurrentDeck];
    DeckLock changing(deck);
    deck.pitch.SetStretch(percent);
    return true;
}
