/*
 * Holds and draws the playing list's rows. A progress row stores its bar as an animated width in
 * pixels. It rescales that width whenever the row is resized, and draws it as a faint rectangle
 * over the row's text. A playing-list row takes its text from the first line of a page, adds a
 * thumbnail for a slide without a song, and draws an optional label in its own bold font at the
 * right. The header only chooses its icon font.
 */
#include "view/operator/live/playingListRowView.h"

#include "core/base/directories.h"
#include "data/utilities.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "view/operator/slideDisplayView.h"

#include <algorithm>

namespace {

// The bar is faint over the row's text.
constexpr double kBarAlpha = 32;
// A bar that grows over a whole song needs no more than ten frames a second.
constexpr int kBarFrameMs = 100;
constexpr int kLabelSize = 18;
constexpr int kLabelTop = 15;
constexpr int kThumbnailWidth = 50;
constexpr int kThumbnailHeight = 32;
ClsColour const kLabelColour((unsigned char)192, (unsigned char)192, (unsigned char)192);

} // namespace

bool ClsProgressRowView::SetColour(ClsColour const& colour)
{
    m_colour = colour;
    SetChanged(true);
    return true;
}

bool ClsProgressRowView::SetProgress(double fraction, int ms, double target)
{
    // The fraction becomes pixels against the last known width: 0.5 on a 400-pixel row jumps the
    // bar to 200, and a target of 1.0 with ms 3000 then grows it to 400 over three seconds.
    m_progress.SetCurrentValue(fraction * m_width);
    if (ms != 0)
        m_progress.AddAnimation(target * m_width, ms, animationLinear, kEaseBase);
    SetChanged(true);
    return true;
}

bool ClsProgressRowView::OnDraw(ClsViewDraw& node)
{
    bool const drawn = ClsTableTextRowView::OnDraw(node);
    // The bar's width is the animated value itself, so it keeps growing between draws; its height
    // is the row's final height.
    auto* bar = new ClsRectDraw(AtOnce(0), 0, m_progress, int(GetHeight().FinalValue()), m_colour, AtOnce(kBarAlpha));
    bar->SetFrameDelay(kBarFrameMs);
    node.Add(bar);
    return drawn;
}

bool ClsProgressRowView::OnResize(int width, int height)
{
    // Scaling the animated value keeps the bar's share: a bar at 200 on a 400-pixel row becomes
    // 300 when the row widens to 600. A stored width of 0 skips the division.
    if (m_width != 0)
        m_progress *= double(width) / double(m_width);
    m_width = width;
    return ClsTableTextRowView::OnResize(width, height);
}

ClsPlayingListRowView::ClsPlayingListRowView()
{
    SetText("");
    LoadLabelFont();
}

ClsPlayingListRowView::ClsPlayingListRowView(ClsPointer<ClsSong> song, ClsPointer<ClsSlide> slide, int page)
    : m_song(song)
    , m_slide(slide)
    , m_page(page)
{
    // With a song the text comes from the song's lyric slide; an empty first line leaves the row's
    // text unset.
    ClsPointer<ClsSlide> shown = m_song ? m_song->slide : m_slide;
    if (shown) {
        ClsString const line = FirstLine(shown->GetPage(page));
        if (line.HasContent())
            SetText(line);
    }
    if (!m_song && m_slide) {
        ClsPointer<ClsSlideDisplayView> thumbnail(new ClsSlideDisplayView);
        thumbnail->Init(m_slide);
        thumbnail->SetPage(page);
        SizeAtOnce(*thumbnail, kThumbnailWidth, kThumbnailHeight);
        SetEndView(thumbnail);
    }
    LoadLabelFont();
}

ClsPlayingListRowView::ClsPlayingListRowView(ClsPointer<ClsSlide> slide, int page)
    : ClsPlayingListRowView(ClsPointer<ClsSong>(), slide, page)
{
}

ClsString ClsPlayingListRowView::FirstLine(ClsString const& page)
{
    ClsString line = stripChords(page);
    size_t end = line.Length();
    // Taking the smaller position keeps the earliest break, so a newline or a carriage return,
    // whichever comes first, ends the line.
    for (char const* lineBreak : { "\n", "\r" })
        end = std::min(end, line.Find(lineBreak));
    line = line.Left((unsigned long)end);
    line.Trim(false);
    return line;
}

void ClsPlayingListRowView::LoadLabelFont()
{
    // Each row loads the bold font at the label size and binds the label string to it, so the
    // label's Width is measured in that font.
    m_font.Init(g_directoryResource + s_bold_font_name, kLabelSize);
    m_extraText.setFont(m_font);
}

bool ClsPlayingListRowView::SetExtraText(ClsString const& text)
{
    m_extraText = text;
    SetChanged(true);
    return true;
}

int ClsPlayingListRowView::RightInset() const
{
    int const inset = ClsProgressRowView::RightInset();
    // Only a song's first page can show the label, so only that row reserves the wider of the base
    // inset and the label's width plus its right gap and the standard gap.
    if (!m_song || m_page != 0)
        return inset;
    return std::max(inset, m_font.Width(ClsString(kNextLabel)) + kLabelRightGap + s_gap);
}

bool ClsPlayingListRowView::OnDraw(ClsViewDraw& node)
{
    ClsProgressRowView::OnDraw(node);
    if (m_extraText.GetText().HasContent()) {
        // The label is right-aligned and ends kLabelRightGap short of the edge: a 40-pixel label
        // on a 500-pixel row starts at 430.
        int const x = int(GetWidth().FinalValue()) - m_extraText.Width() - kLabelRightGap;
        node.Add(new ClsFontDraw(m_font, m_extraText.GetText(), AtOnce(x), kLabelTop, kLabelColour, AtOnce(255), 0, 0));
    }
    return true;
}

ClsPlayingListHeaderView::ClsPlayingListHeaderView()
    : ClsTableHeaderButtonView(true, "material_icons.ttf")
{
}
