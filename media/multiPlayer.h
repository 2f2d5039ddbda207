// ClsMultiPlayer, the program's one audio engine: a fixed chain of audio units with two decks, so that a new
// song can start on one deck while the last one fades out on the other. The song and slide player, the slide
// editor's preview and the audio settings drive it.
//
// The chain, from the sound card back to the song files:
//   output <- master volume <- master mixer <- per deck: [double buffer <-] pitch unit <- deck mixer <- tracks
// and each track is a volume unit fed by an MP3 unit.
//
// Locks. The engine's lock is the output's (for the sound card, SDL's device lock: recursive, and held by SDL
// around each callback). Every operation takes it for its work, except SetFadeTime and getFadeRate, which
// touch one field, and PlayFile, which opens the file without it. Each deck has one more mutex, its double
// buffer's input mutex: the deck's fill thread holds it for each fill step, and the engine takes it after the
// engine's lock around any change to that deck, never while stopping the output (which waits for the fill
// threads). Rubber Band and libmpg123 run only on the threads that pull them; the engine's changes are values
// the next pull applies. Everything is called on the message-loop thread.
#pragma once

#include "core/base/singleton.h"
#include "core/base/string2.h"
#include "media/audioDoubleBufferUnit.h"
#include "media/audioMixerUnit.h"
#include "media/audioPitchUnit.h"
#include "media/audioPlayerUnit.h"
#include "media/audioVolumeUnit.h"

#include <memory>

// What the engine needs of the layers above it, which it may not include: three settings, and somebody to
// ask the operator the "Audio Problem" question. The application sets it before the engine's first use.
class ClsMultiPlayerTarget {
public:
    virtual ~ClsMultiPlayerTarget() = default;
    // The integer setting key ("pitchChoice", "useDoubleBuffer" or "changeAudioIgnore"); false, value
    // untouched, when it is not set.
    virtual bool GetSetting(char const* key, long& value) = 0;
    // Shows the question without waiting for it, its buttons in order "Yes" (the default: the setting
    // "pitchChoice" becomes -1), "No" (nothing) and "Don't ask again" ("changeAudioIgnore" becomes 1). Called
    // from Stop on the message-loop thread, without the engine's lock.
    virtual void OnAudioProblem(ClsString const& title, ClsString const& message) = 0;
};

class ClsMultiPlayer {
public:
    static constexpr char const* kAudioProblemTitle = "Audio Problem";
    static constexpr char const* kAudioProblemMessage
        = "PsalmLantern detected problems whilst trying to play the audio. This can normally be fixed by changing "
          "the audio engine to 'Fast' (in the Advanced Audio Settings view). However it will mean that vocals "
          "will only play up to one semitone either side of the original key.\n\nDo you want to make this change "
          "and hence fix this problem?";

    // Made on first use; "useDoubleBuffer" is read then, once. The application core makes it at its start and
    // frees it at its exit, after which this answers null.
    static ClsMultiPlayer* GetSingleton();
    // Deletes it, which stops it (and may ask the question).
    static void Free();
    // Held, not owned: it must outlive the engine. Null: every setting missing, no question asked.
    static void SetTarget(ClsMultiPlayerTarget* target);

    ~ClsMultiPlayer();
    ClsMultiPlayer(ClsMultiPlayer const&) = delete;
    ClsMultiPlayer& operator=(ClsMultiPlayer const&) = delete;

    // Moves new tracks to the other deck, whose clock takes over from the present one's, at the song's own
    // pitch (semitones) and stretch (percent). Tracks on the old deck play on there. True.
    bool PlaySong(int pitch, int stretch);
    // Adds a track playing the file from startSample (interleaved samples) to the present deck and starts the
    // output, reusing a finished track when there is one. False when the file cannot be opened.
    bool PlayFile(ClsString const& path, unsigned long long startSample);
    // Every unfinished track of the present deck moves to that position. True.
    bool SetCurrentSample(unsigned long long sample);
    // The audio clock: the present deck's pitch unit's counter, in input frames.
    unsigned long long GetCurrentSample() const;
    // The position of the last unfinished track of the present deck in its file; 0 when there is none.
    unsigned long long GetCurrentInputSample() const;
    // 1 / (1 + stretch / 100) for the present deck.
    double GetTimeRatio();
    // True when nothing is sounding on either deck.
    bool isFinished();

    // The level a fade up returns to; the master volume takes it at once when it lies within 0 to 1. True.
    bool SetVolume(float v);
    float getVolume();
    // Fills the pointers given with the master volume's present level and the fade level; the main volume.
    float GetVolume(float* current, int* level);
    // Kept for the settings; the fade rates are fixed. True.
    bool SetFadeTime(float seconds);
    float GetFadeTime() const { return m_fadeTime; }
    // Each request in the same direction fades faster, three steps at most; a request the other way turns the
    // fade at the slowest rate. False when the fade level is already at its end that way.
    bool Fade(bool up);
    // Fades every track of the present deck to silence at the slowest rate. True.
    bool FadeOutCurrentlyPlayingRegions();
    // -3 to 3: negative fading down, positive up, 0 after Stop.
    int getFadeRate();
    // Stops the output and deletes every track. When the output was playing on the finer engine and a deck's
    // double buffer ran short in 10 % or more of a run of reads, asks the "Audio Problem" question, unless
    // "changeAudioIgnore" is set. True.
    bool Stop();
    // While stopped, first takes "pitchChoice" into both pitch units. Negative for the fast engine.
    int GetPitchEngine();
    // The present deck's pitch and stretch. True.
    bool SetPitch(int semitones);
    bool SetStretch(int percent);

private:
    struct Deck {
        ClsAudioDoubleBufferUnit buffer;
        ClsAudioPitchUnit pitch;
        ClsAudioMixerUnit mixer;
    };
    class ClsAudioTrack;
    class EngineLock;
    class DeckLock;

    friend class ClsSingleton<ClsMultiPlayer>;
    ClsMultiPlayer();
    long ReadSetting(char const* key, long missing) const;
    void TakePitchChoice();
    ClsAudioTrack* TakeFinishedTrack();
    bool DeleteTracks(Deck& deck);

    std::unique_ptr<ClsAudioPlayerUnit> m_output;
    ClsAudioVolumeUnit m_masterVolume;
    ClsAudioMixerUnit m_masterMixer;
    Deck m_decks[2];
    int m_nCurrentDeck = 0;
    int m_nFadeLevel = 0;
    float m_fadeTime = 0.0f;
    float m_mainVolume = 0.0f;
};
