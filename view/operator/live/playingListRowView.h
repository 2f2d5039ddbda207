// The views the playing list is built from: ClsProgressRowView, a text row that can draw a bar growing across
// it in step with the playing song; ClsPlayingListRowView, one line of a page (a lyric, a slide's or a pause)
// with an optional thumbnail and a label at its right ("Next"); and ClsPlayingListHeaderView, a section's
// header that remembers its section and song and carries the play, stop and information icons. The playing
// list decides their states, colours, labels and progress; these hold and draw them. Loop thread only.
#pragma once

#include "data/slide.h"
#include "data/song.h"
#include "gui/graphics/animatedValue.h"
#include "gui/graphics/displayFont.h"
#include "gui/tables/tableHeaderButtonView.h"
#include "gui/tables/tableTextRowView.h"

class ClsProgressRowView : public ClsTableTextRowView {
public:
    // No bar, in black, measured against a width of 100 until the row is sized.
    ClsProgressRowView() = default;

    bool SetColour(ClsColour const& colour);
    // The bar jumps to fraction of the row's width; with ms other than 0 it then grows linearly to target of
    // the width over ms milliseconds. True.
    bool SetProgress(double fraction, int ms, double target);
    ClsAnimatedValue const& GetProgress() const { return m_progress; }

    // The text row, then the bar over it, faint, redrawn ten times a second while it grows.
    bool OnDraw(ClsViewDraw& node) override;
    // The bar and its growth keep their share of the row.
    bool OnResize(int width, int height) override;

private:
    ClsAnimatedValue m_progress; // the bar's width in pixels
    ClsColour m_colour;
    int m_width = 100; // the row width m_progress is a share of
};

class ClsPlayingListRowView : public ClsProgressRowView {
public:
    // A pause: no text.
    ClsPlayingListRowView();
    // The first line of the page, chords taken out, as the row's text: of the song's lyric slide when there is
    // a song, else of the slide. A slide's page without a song shows its thumbnail at the right end.
    ClsPlayingListRowView(ClsPointer<ClsSong> song, ClsPointer<ClsSlide> slide, int page);
    ClsPlayingListRowView(ClsPointer<ClsSlide> slide, int page);

    // The label drawn at the right. True.
    bool SetExtraText(ClsString const& text);
    // The label of the row that starts a song the player has not queued: Return would start it.
    static constexpr char const* kNextLabel = "Next";
    ClsString const& GetExtraText() const { return m_extraText.GetText(); }
    int GetExtraTextWidth() const { return m_extraText.Width(); }

    // What the row presents, as the playing list hands it to the player.
    ClsPointer<ClsSong>& Song() { return m_song; }
    ClsPointer<ClsSlide>& Slide() { return m_slide; }
    int Page() const { return m_page; }

    // The first line of a page as a row shows it; empty when that line is.
    static ClsString FirstLine(ClsString const& page);

    bool OnDraw(ClsViewDraw& node) override;

    // The label ends this far from the row's right edge.
    static constexpr int kLabelRightGap = 30;

protected:
    // A song's first row may carry the "Next" label: its text always wraps short of it, so the row keeps its
    // height as the label comes and goes.
    int RightInset() const override;

private:
    void LoadLabelFont();

    ClsPointer<ClsSong> m_song;
    ClsPointer<ClsSlide> m_slide;
    int m_page = 0;
    ClsDisplayFont m_font; // the label's
    ClsFontString m_extraText;
};

class ClsPlayingListHeaderView : public ClsTableHeaderButtonView {
public:
    // A bold header whose icons come from "material_icons.ttf".
    ClsPlayingListHeaderView();

    ClsPointer<ClsSong> m_song; // the section's song; empty for the other kinds
    unsigned long m_section = 0;
};
