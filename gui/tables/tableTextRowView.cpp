/*
 * A text row measures its wrapped text in the room left between its begin view on the left and its
 * icon and end views on the right, and sizes itself from that in SetWidth. OnDraw uses the same
 * insets, so the text wraps where it was measured. The main font opens at the larger size and
 * shrinks when a detail text is set. The detail font opens lazily. The end views are placed from
 * the right edge both when they are set and on every resize.
 */
#include "gui/tables/tableTextRowView.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/fittedText.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableViewBase.h"

#include <algorithm>

int ClsTableTextRowView::s_text_size = 17;
int ClsTableTextRowView::s_text_size_2 = 18;
int ClsTableTextRowView::s_detail_text_size = 12;
int ClsTableTextRowView::s_icon_size = 18;
int ClsTableTextRowView::s_icon_size_2 = 28;
int ClsTableTextRowView::s_left_gap = 14;
int ClsTableTextRowView::s_right_gap = 18;
int ClsTableTextRowView::s_gap = 8;
int ClsTableTextRowView::s_line_gap = 14;
int ClsTableTextRowView::s_min_height = 50;
int ClsTableTextRowView::s_empty_height = 40;

namespace {

int const rowAlignLeft = 3; // any alignment but centred, right and justified
int const textTop = 15;
int const textTopWithDetail = 10;

// The interface font's file, joined again only when the folder or the name changed: a list makes a row for
// every record it loads.
ClsString const& InterfaceFontFile()
{
    static ClsString s_folder;
    static ClsString s_name;
    static ClsString s_file;
    // The file name is joined again when the resource folder or the font name has changed, or on
    // first use while s_file is empty.
    if (!(s_folder == g_directoryResource) || !(s_name == ClsView::s_font_name) || s_file.IsEmpty()) {
        s_folder = g_directoryResource;
        s_name = ClsView::s_font_name;
        s_file = s_folder + s_name;
    }
    return s_file;
}

} // namespace

ClsTableTextRowView::ClsTableTextRowView()
    : m_textColour(LabelColour())
    , m_detailColour(ClsView::s_main_colour)
    , m_icon(s_icon_size, s_icon_size_2)
{
    (void)m_textFont.Init(InterfaceFontFile(), s_text_size_2);
    m_text.setFont(m_textFont);
    // The detail font is opened with the first detail text: most rows have none.
    m_detailText.setFont(m_detailFont);
}

ClsTableTextRowView::~ClsTableTextRowView()
{
    // Detaches the child views that Replace added.
    for (ClsPointer<ClsView>* slot : { &m_pBeginView, &m_pEndView, &m_pEndView2 }) {
        if (*slot)
            RemoveChild(*slot);
    }
}

void ClsTableTextRowView::SetText(ClsString const& text)
{
    m_text = text;
    SetChanged(true);
}

void ClsTableTextRowView::SetTextColour(ClsColour const& colour)
{
    m_textColour.setColour(colour, 0);
    SetChanged(true);
}

void ClsTableTextRowView::SetDetailText(ClsString const& text)
{
    (void)m_textFont.SetSize(text.IsEmpty() ? s_text_size_2 : s_text_size);
    // The text was measured in the old size.
    m_text.setFont(ClsPointer<ClsDisplayFont>());
    m_text.setFont(m_textFont);
    // The detail font opens once, for the first text with content, and stays open after the detail
    // is cleared.
    if (text.HasContent() && m_detailFont.GetName().IsEmpty())
        (void)m_detailFont.Init(InterfaceFontFile(), s_detail_text_size);
    m_detailText = text;
    SetChanged(true);
}

void ClsTableTextRowView::SetDetailTextColour(ClsColour const& colour)
{
    m_detailColour.setColour(colour, 0);
    SetChanged(true);
}

bool ClsTableTextRowView::Replace(ClsPointer<ClsView>& slot, ClsPointer<ClsView> const& view)
{
    // The old view leaves the row even when the new one is empty, so an empty pointer removes it.
    // The row is flagged changed either way.
    if (slot)
        RemoveChild(slot);
    slot = view;
    SetChanged(true);
    if (!view)
        return false;
    AddChild(view);
    return true;
}

bool ClsTableTextRowView::SetBeginView(ClsPointer<ClsView> view)
{
    // The view is centred on the row's current height, and OnResize places it again for a new
    // height. The result is true whether or not a view was given.
    if (Replace(m_pBeginView, view))
        PlaceAtOnce(*view, s_left_gap, (FinalHeight(*this) - FinalHeight(*view)) / 2);
    return true;
}

bool ClsTableTextRowView::SetEndView(ClsPointer<ClsView> view)
{
    if (!Replace(m_pEndView, view))
        return true;
    int const width = FinalWidth(*this);
    int const height = FinalHeight(*this);
    // For example, a 40-wide view in a 300-wide row lands at x 300 − (40 + 18) = 242.
    PlaceAtOnce(*view, width - (FinalWidth(*view) + s_right_gap), (height - FinalHeight(*view)) / 2);
    if (m_pEndView2)
        PlaceAtOnce(*m_pEndView2, width - (FinalWidth(*m_pEndView2) + FinalWidth(*view) + s_right_gap + s_gap),
            (height - FinalHeight(*m_pEndView2)) / 2);
    return true;
}

bool ClsTableTextRowView::SetEndView2(ClsPointer<ClsView> view)
{
    if (!Replace(m_pEndView2, view))
        return true;
    int const width = FinalWidth(*this);
    // Without an end view, this view takes the end view's spot at the right gap; with one, it sits
    // s_gap to the end view's left.
    int x = width - (FinalWidth(*view) + s_right_gap);
    if (m_pEndView)
        x = width - (FinalWidth(*m_pEndView) + s_right_gap + FinalWidth(*view) + s_gap);
    PlaceAtOnce(*view, x, (FinalHeight(*this) - FinalHeight(*view)) / 2);
    return true;
}

bool ClsTableTextRowView::SetIcon(int id)
{
    m_icon.Set(id, false);
    SetChanged(true);
    return true;
}

int ClsTableTextRowView::LeftInset() const
{
    return s_left_gap + (m_pBeginView ? FinalWidth(*m_pBeginView) + s_gap : 0);
}

int ClsTableTextRowView::IconReserve() const
{
    // With an icon the reserve is 18 + 8 + 18 = 44; without one it is just 18.
    return s_right_gap + (m_icon.IsSet() ? s_gap + s_icon_size : 0);
}

int ClsTableTextRowView::RightInset() const
{
    // The text wraps short of the icon, or a long one would run under it.
    int inset = IconReserve();
    // Each end view adds a gap and its width: an icon plus one 40-wide end view gives 44 + 8 + 40
    // = 92.
    for (ClsView const* view : { m_pEndView.Get(), m_pEndView2.Get() }) {
        if (view)
            inset += s_gap + FinalWidth(*view);
    }
    return inset;
}

void ClsTableTextRowView::SetWidth(int width)
{
    // Width 0 leaves the row's size as it was.
    if (width == 0)
        return;
    // An empty text skips measuring and gives the shorter s_empty_height (40).
    int height = s_empty_height;
    if (!m_text.GetText().IsEmpty()) {
        int const wrap = width - LeftInset() - RightInset();
        // For example, one 20-high line gives 20 + 2 × 14 = 48, which is raised to s_min_height
        // (50).
        height = std::max(m_textFont.HeightWrapped(ShownText(wrap), wrap) + 2 * s_line_gap, s_min_height);
    }
    SizeAtOnce(*this, width, height);
}

ClsString ClsTableTextRowView::ShownText(int wrap) const
{
    // The measured width is kept with the text: a list's short names skip the walk over their words.
    if (m_text.Width() <= wrap)
        return m_text.GetText();
    return FittedWords(m_textFont, m_text.GetText(), wrap);
}

void ClsTableTextRowView::PlaceEndViews(int width, int height)
{
    if (m_pBeginView)
        PlaceAtOnce(*m_pBeginView, s_left_gap, (height - FinalHeight(*m_pBeginView)) / 2);
    // Placement starts at the icon's reserve, so the end views stay clear of the glyph. The first
    // end view then adds its width and a gap for the second.
    int reserve = IconReserve();
    if (m_pEndView) {
        PlaceAtOnce(*m_pEndView, width - (FinalWidth(*m_pEndView) + reserve), (height - FinalHeight(*m_pEndView)) / 2);
        reserve += FinalWidth(*m_pEndView) + s_gap;
    }
    if (m_pEndView2)
        PlaceAtOnce(
            *m_pEndView2, width - (reserve + FinalWidth(*m_pEndView2)), (height - FinalHeight(*m_pEndView2)) / 2);
}

bool ClsTableTextRowView::OnResize(int width, int height)
{
    PlaceEndViews(width, height);
    return false;
}

bool ClsTableTextRowView::OnDraw(ClsViewDraw& node)
{
    ClsTableRowView::OnDraw(node);
    int const width = FinalWidth(*this);
    int const wrap = width - LeftInset() - RightInset();
    bool const detail = !m_detailText.GetText().IsEmpty();
    // A detail line moves the main text up from 15 to 10 so that both lines fit.
    int const y = detail ? textTopWithDetail : textTop;
    ClsString const shown = ShownText(wrap);
    node.Add(
        new ClsFontWrappedDraw(m_textFont, shown, LeftInset(), y, m_textColour, AtOnce(255), 0, wrap, rowAlignLeft));
    if (detail)
        node.Add(new ClsFontDraw(m_detailFont, FittedText(m_detailFont, m_detailText.GetText(), wrap),
            AtOnce(LeftInset()), y + m_textFont.HeightWrapped(shown, wrap), m_detailColour, AtOnce(255), 0, 0));
    m_icon.Draw(node, width, FinalHeight(*this), m_textColour);
    return true;
}
