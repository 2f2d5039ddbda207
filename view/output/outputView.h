// ClsOutputView: what the audience sees. A background (gradient, picture or video), the lyric or slide text
// with optional chords, a line for the next text, and a small block with the song's title, artists and CCLI
// number. It keeps only the last values it was told, makes a child view for each, and replaces a child by
// cross-fading from the old one to a new one; a 100 ms timer removes the children whose fade has ended.
//
// Three instances exist: the output window's (the external one, which takes its fade time from the setting
// "smoothChanges" and hides the pointer) and the operator window's two previews, which cut. Each registers
// with the slide preview broadcaster and receives every notification of the song and slide player. Loop
// thread only.
#pragma once

#include "app/corePlayerDisplayTarget.h"
#include "app/displayManager.h"
#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "core/system/messageloop.h"
#include "core/system/timer.h"
#include "gui/graphics/colour.h"
#include "gui/views/view.h"
#include "view/output/backgroundView.h"
#include "view/output/textView.h"

// The children of the output view: each is marked leaving once told to fade out, and goes when its fade ends.
class ClsTextViewEx : public ClsTextView {
public:
    bool m_bLeaving = false;
};
class ClsNextTextViewEx : public ClsNextTextView {
public:
    bool m_bLeaving = false;
};
class ClsBackgroundViewEx : public ClsBackgroundView {
public:
    bool m_bLeaving = false;
};

class ClsOutputView : public ClsView,
                      public ClsCorePlayerDisplayTarget,
                      public ClsDisplayManagerTarget,
                      public ClsMessageTarget {
public:
    // The fade of every change on the output window when smooth changes are on; the previews cut.
    static constexpr int kSmoothTransitionMs = 750;
    static constexpr int kRemovalTickMs = 100;

    // Whether the network runs over a wireless link, which makes "smooth changes when wired" cut. The
    // platform's answer by default; tests put their own.
    static bool (*s_pIsUsingWireless)();
    // The loop the removal ticks are posted to: the application's, set by the application core before the
    // first output view changes anything. Not owned. Without one no tick comes and faded children stay.
    static ClsMessageLoop* s_pMessageLoop;

    ClsOutputView() = default;
    // Free first; then the timer stops and the children go.
    ~ClsOutputView() override;

    // The external instance reads its fade time from the settings. Registers with the player and the slide
    // preview broadcaster, which at once tell it the current text, background, foreground and margins and the
    // slide under preview. True.
    bool Init(bool external);
    // Deletes the player, lets every child drop its content and fonts and leaves the broadcaster. True.
    bool Free();

    // Fades the current text and next-text children in or out; new children follow the flag.
    bool setShowText(bool show);
    // Measures the text again and replaces the current text child by one drawn with or without chords.
    bool setShowChords(bool show);
    // 1: fades when the network is wired; 2: always; anything else cuts.
    bool setSmoothChanges(long value);
    // Passed on to every background child.
    bool setBrightness(double brightness);

    bool OnResize(int width, int height) override;
    bool OnSetCursor(int x, int y, eCursor& cursor) override;

    // The player's notifications. Each text replaces its child by a new one fading in over the old one's
    // fade-out; an unchanged text does nothing, an empty one only fades out. Every background change makes a
    // new background beneath the old one, which fades out to reveal it.
    void setTextSize(ClsList<ClsString> const& pages) override;
    void textChanged(ClsString const& text) override;
    void nextTextChanged(ClsString const& text) override;
    void backgroundChanged(ClsString const& name, colourRGB const& from, colourRGB const& to) override;
    void foregroundChanged(colourRGB const& colour, ClsString const& font, long align, float size) override;
    void marginsChanged(float left, float right, float top, float bottom) override;
    void keyChanged(ClsString const& key, int pitch, int capo) override;
    void ccliChanged(ClsString const& text) override;
    // The broadcaster's preview: the slide's page replaces the text; an empty slide ends it, and the view shows
    // again what the player has every output show. The output window's view ignores it while the running
    // order has something on the outputs (ClsCorePlayer::isLive).
    void slideChanged(ClsPointer<ClsSlide> slide, int page) override;
    // The removal tick: children whose fade ended and that are leaving go; the timer stops once nothing fades.
    bool OnMessage(int id, void* data) override;

    ClsList<ClsPointer<ClsBackgroundViewEx>> const& GetBackgrounds() const { return m_backgrounds; }
    ClsList<ClsPointer<ClsTextViewEx>> const& GetTexts() const { return m_texts; }
    ClsList<ClsPointer<ClsNextTextViewEx>> const& GetNextTexts() const { return m_nextTexts; }
    ClsList<ClsPointer<ClsNextTextViewEx>> const& GetCcliTexts() const { return m_ccliTexts; }
    int GetTransitionTime() const { return m_nTransitionTime; }
    // The text shown now, as the player or a preview last gave it.
    ClsString const& GetText() const { return m_strText; }
    bool GetShowText() const { return m_bShowText; }
    bool GetShowChords() const { return m_bShowChords; }
    // The lyric font size measured for the current pages; 0 when not measured.
    int GetTextSize() const { return m_nTextSize; }
    bool IsRemovalTimerRunning() const { return m_timer.IsRunning(); }

private:
    // The text area of a view of the size, from the margins, inside the frame where the current background
    // shows the output window (a preview's picture or video); the next-line values are OnResize's.
    struct Area {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        bool operator==(Area const&) const = default;
    };
    struct Rect {
        int x, y, width, height;
        bool operator==(Rect const&) const = default;
    };
    Area TextArea(int width, int height) const;
    // Above the next-text line, and above the credit while one shows.
    Rect TextRect(Area const& area) const;
    Rect NextTextRect(Area const& area) const;
    Rect CcliRect(Area const& area) const;
    Area CurrentArea() const;
    // The output window's size, which a preview shows its pictures and videos in the proportions of; 0 x 0 for
    // the output window's own view, and without one.
    void ScreenSize(int& width, int& height) const;
    void FitBackgroundsToScreen();
    // A new background or screen size moved the text area (a preview's picture frame): the children follow.
    void LayOutAgainWhenMoved(Area const& before);
    int Width() const { return int(GetWidth().FinalValue()); }
    int Height() const { return int(GetHeight().FinalValue()); }

    void MeasureTextSize();
    // The text's rectangle moved (a credit came, went or changed its height): the pages are measured again and
    // the text shown now is fitted to the new rectangle.
    void FitTextAgain();
    ClsPointer<ClsTextViewEx> NewTextChild();
    ClsPointer<ClsNextTextViewEx> NewNextTextChild(bool firstLineOnly, ClsString const& text);
    // The pattern every text change follows: fade the list's last child out when the old text showed, and
    // fade a new one in for a text that is not empty.
    template <typename Child, typename Make>
    void Replace(ClsString& field, ClsString const& text, ClsList<ClsPointer<Child>>& children, Make make);
    template <typename Child> void FadeOut(ClsPointer<Child> const& child);
    template <typename Child> void FadeIn(ClsList<ClsPointer<Child>>& children, ClsPointer<Child> const& child);
    template <typename Child> bool RemoveFaded(ClsList<ClsPointer<Child>>& children);
    void StartTimer();

    ClsList<ClsPointer<ClsBackgroundViewEx>> m_backgrounds; // oldest first
    ClsList<ClsPointer<ClsTextViewEx>> m_texts; // oldest first; the last is the current one
    ClsList<ClsPointer<ClsNextTextViewEx>> m_nextTexts;
    ClsList<ClsPointer<ClsNextTextViewEx>> m_ccliTexts;
    bool m_bShowText = true;
    bool m_bShowChords = false;
    int m_nTransitionTime = 0; // of every fade, ms
    double m_dBrightness = 1.0;
    ClsList<ClsString> m_pages; // of the current slide, for sizing the text
    ClsString m_strText;
    ClsString m_strNextText;
    int m_nTextSize = 0;
    ClsColour m_foreground;
    ClsString m_strFont; // relative to the support folder; empty for the interface fonts
    long m_nAlign = 0;
    double m_dTextScale = 1.0;
    int m_nPitch = 0;
    int m_nCapo = 0;
    bool m_bSharp = false;
    float m_fMarginLeft = 0.01f;
    float m_fMarginRight = 0.01f;
    float m_fMarginTop = 0.01f;
    float m_fMarginBottom = 0.01f;
    int m_nNextLineHeight = 0;
    int m_nNextIndent = 0;
    int m_nNextTextSize = 0;
    ClsString m_strCcliText;
    bool m_bExternal = false;
    ClsTimer m_timer;
    // Never shown: sizes the text for the pages. Kept, with its fonts, from one measure to the next.
    ClsTextViewEx m_probe;
    ClsString m_strProbeFont; // the font it loaded
    bool m_bProbeLoaded = false;
};
