// ClsCorePlayer, the song and slide player: the one object that decides what the output displays show and when
// the next song starts. The live screen (its controller) tells it the current and the next item; it starts each
// song on the audio engine, follows the audio clock on a 100 ms timer, moves on when a song's time is up,
// records each play and tells its displays every change. Everything runs on the application's message loop.
#pragma once

#include "app/corePlayerDisplayTarget.h"
#include "core/base/colourPacking.h"
#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/singleton.h"
#include "core/system/datetime.h"
#include "core/system/timer.h"
#include "data/slide.h"
#include "data/song.h"

// The player's one controller, the live screen. Called on the loop thread; every slot does nothing by default.
class ClsCorePlayerControllerTarget {
public:
    // A song was started.
    virtual void started() { }
    // The current slide moved on, or Start found nothing queued.
    virtual void movedToNextSlide() { }
    // A fade-down reached silence (false, after the player stopped), or a fade-up reached the main volume
    // (true, on every tick until the fade ends).
    virtual void fadeFinished(bool up) { (void)up; }
    // The song's time is up and nothing is queued: true lets the run go on, false stops it.
    virtual bool songFinished() { return false; }
    virtual void playerChanged() { }
    virtual void stopped() { }
    virtual void paused() { }
    // Whether the running order has an item current on the outputs (a song's page, a slide, a folder's page or
    // a pause); isLive asks it.
    virtual bool hasCurrentItem() { return false; }

protected:
    ~ClsCorePlayerControllerTarget() = default;
};

// What the player needs of the output window and the platform, which live in layers above it. The shell sets
// it at start-up; without one the player skips these calls.
class ClsCorePlayerHostTarget {
public:
    // Keeps the computer and the screens awake while true.
    virtual void PreventSleep(bool prevent) = 0;
    // The product logo on the output window.
    virtual void ShowLogo(bool show) = 0;
    // Chords on the operator window's output views (internal) and on the output window's (external).
    virtual void SetShowChords(bool internal, bool external) = 0;
    // Whether the output window should be on screen.
    virtual void SetShouldShow(bool show) = 0;
    // Whether the output window is on screen now.
    virtual bool IsOutputShown() = 0;

protected:
    ~ClsCorePlayerHostTarget() = default;
};

class ClsCorePlayer : public ClsMessageTarget {
public:
    // Made on first use; the application core makes it at its start and frees it at its exit, after which this
    // answers null.
    static ClsCorePlayer* GetSingleton();
    static void Free();

    ~ClsCorePlayer() override;
    ClsCorePlayer(ClsCorePlayer const&) = delete;
    ClsCorePlayer& operator=(ClsCorePlayer const&) = delete;

    // Held, not owned: each outlives the player or is reset to null first.
    bool SetController(ClsCorePlayerControllerTarget* controller);
    void SetHost(ClsCorePlayerHostTarget* host) { m_pHost = host; }
    // The loop the 100 ms ticks are posted to.
    void SetMessageLoop(ClsMessageLoop* loop) { m_pLoop = loop; }

    // Appends the display (held, not owned) and tells it at once the text, next text, background, foreground
    // and margins last sent. True.
    bool AddDisplay(ClsCorePlayerDisplayTarget* display);
    // False when it was not registered.
    bool RemoveDisplay(ClsCorePlayerDisplayTarget* display);

    // Forgets the run and every item without telling anybody. True.
    bool Clear();
    // Starts the queued item and the timer; without a queued song only tells the controller. True.
    bool Start();
    // Records the play, ends the run (and the audio when asked) and sends the empty state. True.
    bool Stop(bool stopAudio);
    // A pause item: the text goes and the logo returns; the audio plays out. True.
    bool Pause();
    // The engine's whole-output fade; false when it is already at its fastest that way.
    bool Fade(bool up);
    int getFadeRate();
    bool SetVolume(float volume);
    bool informControllerOfChange();
    // Re-reads the settings and sends what changed. True.
    bool OnChange();

    // Whether the song is the very song object held as current (both empty counts as the same).
    bool CanBeCurrentItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page) const;
    bool CanBeNextItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page) const;
    bool SetCurrentItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page);
    bool SetNextItem(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page);
    // Fades the playing song out and starts the item two seconds of audio later. True.
    bool StartItemNow(ClsPointer<ClsSong>& song, ClsPointer<ClsSlide>& slide, int page);

    // A style sample: the text alone, sized by itself. True.
    bool SetText(ClsString text);
    bool ClearText();
    // Tells the display again the pages, the text and the style last sent to every display, so that one that
    // showed something else for a while (the slide editor's draft) shows again what the others show. True.
    bool Resend(ClsCorePlayerDisplayTarget& display);

    bool isPlaying() const { return m_bPlaying; }
    bool isShowing() const { return m_bPaused; }
    bool isPausing() const { return m_bPaused; }
    // Whether the outputs belong to the running order: a song plays, a pause holds, or the controller has an
    // item current. A slide made current from the list sets neither flag above, yet it is just as live.
    bool isLive() const;
    // The audio clock in milliseconds.
    double currentTime() const;
    // The song's start and end as wall-clock milliseconds on the audio clock's scale, through the stretch.
    double songStartTime() const;
    double songEndTime() const;
    // The current song, else the next; an empty pointer that stays valid when neither is held.
    ClsPointer<ClsSong>& currentSong();
    void updateSongTime();
    void moveToNextPage();

    // The timer's tick; the id and data are ignored.
    bool OnMessage(int id, void* data) override;

private:
    friend class ClsSingleton<ClsCorePlayer>;
    ClsCorePlayer();

    void updateKey();
    void updateBackground();
    void updateForeground();
    // The current slide's own, the setting's during a pause or with no slide.
    long currentAlign() const;
    void updateMargins();
    void updateCcli();
    void moveToNextSong();
    void moveToNextSlide();
    void recordPlay();
    void sendText();
    void setTextSize(ClsList<ClsString> const& pages);
    void preventSleep(bool prevent);
    // Under "show the output window while playing", shows it while anything is on the outputs (a song, a
    // slide, a pause) and hides it when nothing is.
    void updateShouldShow();
    void clearItems();
    double songLength() const;

    template <typename Call> void EachDisplay(Call&& call)
    {
        // A display may unregister itself from its own slot: the next entry is taken before the call.
        for (auto* node = m_displays.GetHead(); node;) {
            auto* next = node->next;
            call(*node->data);
            node = next;
        }
    }

    ClsCorePlayerControllerTarget* m_pController = nullptr; // not owned
    ClsCorePlayerHostTarget* m_pHost = nullptr; // not owned
    ClsMessageLoop* m_pLoop = nullptr; // not owned
    ClsList<ClsCorePlayerDisplayTarget*> m_displays; // not owned, in registration order
    ClsPointer<ClsSong> m_pSong;
    ClsPointer<ClsSlide> m_pSlide;
    int m_nPage = 0;
    ClsPointer<ClsSong> m_pNextSong;
    ClsPointer<ClsSlide> m_pNextSlide;
    int m_nNextPage = 0;
    bool m_bPlaying = false;
    float m_volume = 1.0f;
    bool m_bPaused = false;
    double m_songStart = 0; // milliseconds of the audio clock
    double m_songEnd = 0;
    ClsList<ClsString> m_pages; // last sent for sizing the text
    ClsString m_text;
    ClsString m_nextText;
    ClsString m_background;
    colourRGB m_foreground { 0xFF, 0xFF, 0xFF };
    ClsString m_font;
    colourRGB m_colourFrom { 0, 0, 0 };
    colourRGB m_colourTo { 0, 0, 0 };
    ClsString m_key;
    int m_nPitchChange = 0;
    int m_nCapoPosition = 0;
    bool m_bLogoShown = true;
    long m_align = 0;
    double m_textSize = 1.0;
    double m_marginLeft = double(0.01f);
    double m_marginRight = double(0.01f);
    double m_marginTop = double(0.01f);
    double m_marginBottom = double(0.01f);
    ClsTimer m_timer;
    ClsDateTime m_songStartedAt;
    // Sleep prevention is a count on most platforms: holding one reference at most keeps Start and Stop
    // balanced however often Start runs.
    bool m_bPreventingSleep = false;
};
