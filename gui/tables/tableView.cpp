/*
 * A sectioned table: an optional title band, and under it m_list's scroll view holding the
 * headers, rows and footers kept in m_sections. A screen rebuilds it with RemoveAllRows, which
 * holds changes, then the Add calls, then FinishedRows, which runs RepositionRows and releases the
 * held changes. The Add calls only append at the current end. RepositionRows stacks every shown
 * view from 0 again and sets the content height.
 */
#include "gui/tables/tableView.h"

#include "gui/graphics/draw.h"

int ClsTableView::s_title_height = 40;
int ClsTableView::s_title_font_size = 18;
int ClsTableView::s_title_button_room = 100;

namespace {

// How far from the edge a row scrolled into view ends up, and how far below the top a row scrolled there.
int const scrollMargin = 30;
int const topMargin = 60;
// The usable width shrinks when the scroll view makes room for its bar, and the layout is done again at the
// new width; a width that kept changing must not hang the loop thread.
int const layoutPasses = 3;

} // namespace

// SetTitle and ClearTitle move the content bottom by s_title_height, and RepositionRows sets it
// from the laid-out height.
ClsTableView::ClsTableView()
    : m_nContentBottom(s_title_height)
{
}

ClsTableView::~ClsTableView()
{
    Free();
}

bool ClsTableView::Init()
{
    if (!m_title.Init())
        return false;
    if (m_bTitleShown)
        PlaceScrollView();
    else
        PlaceAtOnce(Scroll(), 0, 0);
    // The scroll view is a member of m_list, so it is added without the table owning it.
    return ClsView::AddChild(ClsPointer<ClsView>::NotOwning(&Scroll()));
}

bool ClsTableView::Free()
{
    m_title.Free();
    RemoveAllRows();
    RepositionRows();
    return ReleaseChanges();
}

void ClsTableView::PlaceScrollView()
{
    m_list.Fit(TitleRoom(), FinalWidth(*this), FinalHeight(*this));
}

bool ClsTableView::RemoveAllRows()
{
    HoldChanges();
    m_list.Clear();
    m_sections.RemoveAll();
    SetChanged(true);
    return true;
}

bool ClsTableView::FinishedRows()
{
    RepositionRows();
    return ReleaseChanges();
}

bool ClsTableView::SetTitle(ClsString const& title)
{
    // Only the first SetTitle moves the list down; later calls change the text alone.
    if (!m_bTitleShown) {
        m_bTitleShown = true;
        m_nContentBottom += s_title_height;
        PlaceScrollView();
    }
    m_title.SetText(title);
    SetChanged(true);
    return true;
}

bool ClsTableView::ClearTitle()
{
    if (m_bTitleShown) {
        m_bTitleShown = false;
        m_nContentBottom -= s_title_height;
        PlaceScrollView();
    }
    m_title.SetText("");
    SetChanged(true);
    return true;
}

bool ClsTableView::SetTitleColours(ClsColour const& background, ClsColour const& text)
{
    m_title.SetColours(background, text);
    SetChanged(true);
    return true;
}

bool ClsTableView::AddSection()
{
    m_sections.Add();
    SetChanged(true);
    return true;
}

bool ClsTableView::AddHeader(ClsPointer<ClsTableHeaderFooterView> header)
{
    // The header is sized to the scroll view's current width; RepositionRows sizes it again along
    // with the rest.
    if (!m_list.ReplaceEdge(m_sections.Last().header, header, Scroll().GetCX()))
        return false;
    SetChanged(true);
    return true;
}

bool ClsTableView::AddFooter(ClsPointer<ClsTableHeaderFooterView> footer)
{
    if (!m_list.ReplaceEdge(m_sections.Last().footer, footer, Scroll().GetCX()))
        return false;
    SetChanged(true);
    return true;
}

bool ClsTableView::AddRow(ClsPointer<ClsTableRowView> row, bool show)
{
    if (!row)
        return false;
    // A row added hidden is still placed at the current end and numbered in its section, but it
    // adds no content height.
    PlaceAtOnce(*row, 0, m_list.GetContentHeight());
    row->SetWidth(Scroll().GetCX());
    if (show)
        m_list.Append(row);
    m_sections.AppendRow(row);
    SetChanged(true);
    return true;
}

bool ClsTableView::ShowRow(ClsPointer<ClsTableRowView> row, bool show)
{
    if (!row)
        return false;
    // A row counts as shown while it has a parent. The layout waits for the next RepositionRows.
    bool const shown = row->GetParent().Get() != nullptr;
    if (show && !shown)
        Scroll().AddChild(row);
    else if (!show && shown)
        Scroll().RemoveChild(row);
    return true;
}

bool ClsTableView::SetRowHeight(unsigned long section, unsigned long row, int height)
{
    ClsPointer<ClsTableRowView> found;
    // An unknown index is ignored and still reports true.
    if (!m_sections.GetRow(section, row, found))
        return true;
    SizeAtOnce(*found, FinalWidth(*found), height);
    return RepositionRows();
}

bool ClsTableView::RepositionRows()
{
    // With no width yet there is nothing to lay out; OnResize calls again once a size is set.
    if (Scroll().GetCX() == 0)
        return true;
    // When the content grows past the list's height, the width can shrink to make room for a
    // scroll bar. The next pass lays out again at that width. The loop stops when a pass leaves
    // the width unchanged, or after 3 passes.
    for (int pass = 0; pass < layoutPasses; pass++) {
        int const cx = Scroll().GetCX();
        int y = 0;
        auto place = [&](ClsView& view) {
            PlaceAtOnce(view, 0, y);
            y += FinalHeight(view);
        };
        for (ClsTableSection& section : m_sections) {
            if (section.header) {
                section.header->SetWidth(cx);
                place(*section.header);
            }
            for (ClsPointer<ClsTableRowView>& row : section.rows) {
                // Rows without a parent are hidden and take no space.
                if (!row->GetParent().Get())
                    continue;
                row->SetWidth(cx);
                place(*row);
            }
            if (section.footer) {
                section.footer->SetWidth(cx);
                place(*section.footer);
            }
        }
        m_nContentBottom = y + TitleRoom();
        m_list.SetContentHeight(y);
        Scroll().Resize();
        if (Scroll().GetCX() == cx)
            break;
    }
    return true;
}

bool ClsTableView::ScrollTo(int y)
{
    return Scroll().SetScrollY(y);
}

bool ClsTableView::FindRowTop(ClsTableRowView const* target, int& top, int& height)
{
    int y = 0;
    for (ClsTableSection& section : m_sections) {
        if (section.header)
            y += FinalHeight(*section.header);
        // Every row counts here, shown or not.
        for (ClsPointer<ClsTableRowView>& row : section.rows) {
            if (row.Get() == target) {
                top = y;
                height = FinalHeight(*row);
                return true;
            }
            y += FinalHeight(*row);
        }
        if (section.footer)
            y += FinalHeight(*section.footer);
    }
    return false;
}

bool ClsTableView::ScrollRowIntoView(ClsPointer<ClsTableRowView> row)
{
    int top = 0, height = 0;
    if (!row || !FindRowTop(row.Get(), top, height))
        return false;
    int const scroll = Scroll().GetScrollY();
    int const visible = FinalHeight(Scroll());
    // A row above the view is brought to 30 below the top edge. A row running past the bottom is
    // scrolled until its bottom sits 30 above the bottom edge: top 500, height 50 and visible 400
    // give scroll 180.
    if (top < scroll)
        Scroll().SetScrollY(top - scrollMargin);
    else if (top + height > scroll + visible)
        Scroll().SetScrollY(top + height - visible + scrollMargin);
    return true;
}

bool ClsTableView::ScrollRowToTop(ClsPointer<ClsTableRowView> row)
{
    int top = 0, height = 0;
    if (!row || !FindRowTop(row.Get(), top, height))
        return false;
    Scroll().SetScrollY(top - topMargin);
    return true;
}

bool ClsTableView::OnDraw(ClsViewDraw& node)
{
    int const width = FinalWidth(*this);
    int const height = FinalHeight(*this);
    if (m_bTitleShown)
        m_title.Draw(node, width);
    // Only the area below the content, when the content is shorter than the table, gets the theme
    // background.
    if (m_nContentBottom < height)
        AddFilledRect(node, 0, m_nContentBottom, width, height, ClsView::s_background_colour);
    return true;
}

bool ClsTableView::OnResize(int width, int height)
{
    // The scroll view gets the height below the title room, and its horizontal maximum is the full
    // width.
    SizeAtOnce(Scroll(), width, height - TitleRoom());
    Scroll().SetMaxX(width);
    RepositionRows();
    return true;
}
