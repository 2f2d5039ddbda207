// ClsSlideDisplayView: the thumbnail of one page of a slide, as the screens put it at the right end of their
// rows (the playing list, the service editor, the slides list and the slide picker, 50 × 32): the slide's
// background, or the output's default one, with the page's text in white over it, the font size fitted so
// that every page of the slide fits the thumbnail. A list of hundreds of slides shows a screenful of them, so a
// resize leaves the fit to the first draw that shows the thumbnail (or the first GetFont): the rows on screen
// are fitted for the frame they appear in, the rows a scroll only brings into view a few per loop turn, and a
// fit already made for the same pages, font and size is taken as it was. Loop thread only.
#pragma once

#include "data/slide.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/view.h"
#include "view/output/backgroundView.h"

#include <vector>

class ClsSlideDisplayView : public ClsView {
public:
    ClsSlideDisplayView() = default;
    // Free first: the background is a member the tree must not keep a link to.
    ~ClsSlideDisplayView() override;

    // Keeps the slide and loads the interface's bold font at size 100. Only when the font loads does the
    // background join as the only child and take the slide's choice; the result says whether it loaded.
    bool Init(ClsPointer<ClsSlide> slide);
    // The slide's own picture, video or gradient; without any of them, the output's default from the settings.
    // True.
    bool SetBackground();
    // Shows that page; the font stays fitted to all pages. True.
    bool SetPage(int page);
    // Fits the font so that the widest and the tallest page fit the view now; never below size 1. True.
    bool SetFontSize();
    // Drops the background's content and takes it out of the children. True.
    bool Free();

    // A word of a justified line and the x it starts at.
    struct PlacedWord {
        ClsString text;
        int x = 0;
        bool operator==(PlacedWord const&) const = default;
    };
    // One line of justified text in a block from x, width wide: the whole line at x, unless it is not the
    // page's last, holds two words or more (runs of characters other than spaces and tabs) and fills less
    // than the width but at least three quarters of it. Then the spare pixels go to its gaps, evenly, the
    // first ones taking one more each until none are left.
    static std::vector<PlacedWord> JustifyLine(
        ClsDisplayFont const& font, ClsString const& line, bool last, int x, int width);

    ClsBackgroundView const& GetBackground() const { return m_background; }
    // The font as drawn: fitted first when a resize left the fit to the next draw.
    ClsDisplayFont const& GetFont();
    int GetPage() const { return m_nPage; }

    // The page's text, above the background.
    bool OnDraw2(ClsViewDraw& node) override;
    // The background takes the size; a size with both sides above 0 refits the font at the next draw. True.
    bool OnResize(int width, int height) override;
    // After the slide was edited: its background and its pages may have changed. True.
    virtual bool OnSlideChange();

private:
    int Width() const { return int(GetWidth().FinalValue()); }
    int Height() const { return int(GetHeight().FinalValue()); }
    void DrawJustified(ClsViewDraw& node, ClsString const& text, int x, int y, int width);
    // Sets the fitted size; false, with the font at the measuring size, when nothing could be fitted (a view
    // without a width or a height). Flags nothing: the callers know whether a frame is due.
    bool Fit();
    void FitIfPending();
    // Whether this tree draws the text: only when it may show the thumbnail, and then a pending fit is made
    // at once for a thumbnail on screen now, while the turn's batch lasts for one a scroll only brings into
    // view.
    bool FitForDraw();

    // Where the page's text went at the last draw, by what placing it reads: a tree is built again for every
    // frame that changes, and measuring the page each time cost more than drawing it.
    struct TextPlace {
        unsigned long long generation = 0; // of the slide's pages
        int page = 0;
        int size = 0;
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        int widest = 0;
    };
    TextPlace const& PlaceText(ClsString const& text);

    ClsBackgroundView m_background;
    TextPlace m_place;
    bool m_bPlaced = false;
    ClsDisplayFont m_font;
    ClsPointer<ClsSlide> m_pSlide;
    int m_nPage = 0;
    bool m_bFitPending = false; // resized since the last fit
};
