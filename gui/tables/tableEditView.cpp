/*
 * Keeps a sectioned list whose rows are dragged by a handle at their right edge and dropped at a
 * new place, while the other rows glide apart to open a gap. A press in the handle goes to
 * IsDraggable, which finds the row under the pointer and lifts it (or a copy) from the scroll view
 * onto the table itself. OnDrag moves the row, asks FindTarget and CanDropRow where it would land,
 * and lays out again through RepositionAll. OnRelease moves the row in m_sections and reports
 * where it went. CancelDrag resets the shared drag state, and a timer scrolls the list while the
 * pointer is near an edge.
 */
#include "gui/tables/tableEditView.h"

#include "core/base/utilities.h"
#include "gui/graphics/draw.h"
#include "gui/tables/tableView.h"
#include "gui/views/application.h"

#include <algorithm>
#include <climits>

int ClsTableEditView::s_handle_width = 45;
int ClsTableEditView::s_auto_scroll_zone = 40;
int ClsTableEditView::s_auto_scroll_interval = 100;
int ClsTableEditView::s_auto_scroll_step = 100;

namespace {

// Rows glide to their new places over this many milliseconds with an ease-out of this base, so the
// gap under a drag opens smoothly instead of jumping.
int const glideMs = 300;
double const glideBase = 1.7;
int const editLayoutPasses = 3; // as in ClsTableView: a width that kept changing must not hang the loop thread

// The screen hears of -1 as the largest unsigned long.
unsigned long Told(int position)
{
    // Any negative position maps to ULONG_MAX, not only -1; other values keep their value.
    return position < 0 ? ULONG_MAX : static_cast<unsigned long>(position);
}

} // namespace

ClsTableEditView::ClsTableEditView() = default;

ClsTableEditView::~ClsTableEditView()
{
    // Free reaches CancelDrag through RemoveAllRows, which stops any auto-scroll of a running drag
    // before the timer is stopped here.
    Free();
    m_timer.Stop();
}

bool ClsTableEditView::Init()
{
    return m_frame.Init(*this);
}

bool ClsTableEditView::Free()
{
    m_frame.Title().Free();
    RemoveAllRows();
    return FinishedRows();
}

bool ClsTableEditView::RemoveAllRows()
{
    // The hold opened here is closed by ReleaseChanges in FinishedRows, so rows added in between
    // are laid out once, at the end.
    HoldChanges();
    // The rows are about to go: a drop now would move a row that is no longer there, so the drag ends.
    CancelDrag();
    m_frame.List().Clear();
    m_sections.RemoveAll();
    SetChanged(true);
    return true;
}

bool ClsTableEditView::FinishedRows()
{
    // The scroll view is resized first so its width is current; a width of 0 means the table is
    // not sized yet, and layout waits for a later pass.
    Scroll().Resize();
    int const cx = Scroll().GetCX();
    if (cx == 0)
        return ReleaseChanges();
    // Every row takes its own height at the width, so a long name wraps into a row tall enough for it; the
    // rows below then move down at once, as a rebuild shows its rows where they belong without a glide.
    int y = 0;
    auto stack = [&](ClsView& view) {
        PlaceAtOnce(view, 0, y);
        y += FinalHeight(view);
    };
    for (ClsTableSection& section : m_sections) {
        if (section.header) {
            // Headers and footers get a new width only when it differs, because SetWidth measures
            // and wraps their text.
            if (FinalWidth(*section.header) != cx)
                section.header->SetWidth(cx);
            stack(*section.header);
        }
        for (ClsPointer<ClsTableRowView>& row : section.rows) {
            row->SetWidth(cx);
            stack(*row);
        }
        if (section.footer) {
            if (FinalWidth(*section.footer) != cx)
                section.footer->SetWidth(cx);
            stack(*section.footer);
        }
    }
    // Content height and scroll range change only when the stack's height changed; for example, a
    // 30-pixel header over three 50-pixel rows gives 180.
    if (y != m_frame.List().GetContentHeight()) {
        m_frame.List().SetContentHeight(y);
        Scroll().Resize();
    }
    return ReleaseChanges();
}

bool ClsTableEditView::SetTitle(ClsString const& title)
{
    m_frame.SetTitle(*this, title);
    return true;
}

bool ClsTableEditView::SetTitleColours(ClsColour const& background, ClsColour const& text)
{
    m_frame.Title().SetColours(background, text);
    SetChanged(true);
    return true;
}

bool ClsTableEditView::AddSection()
{
    m_sections.Add();
    SetChanged(true);
    return true;
}

bool ClsTableEditView::AddHeader(ClsPointer<ClsTableHeaderFooterView> header)
{
    if (!m_frame.List().ReplaceEdge(m_sections.Last().header, header, FinalWidth(*this)))
        return false;
    SetChanged(true);
    return true;
}

bool ClsTableEditView::AddFooter(ClsPointer<ClsTableHeaderFooterView> footer)
{
    if (!m_frame.List().ReplaceEdge(m_sections.Last().footer, footer, FinalWidth(*this)))
        return false;
    SetChanged(true);
    return true;
}

bool ClsTableEditView::AddRow(ClsPointer<ClsTableRowView> row)
{
    // A null row is refused and changes nothing.
    if (!row)
        return false;
    // The row takes the table's width and at least the default row height, so a row that has not
    // measured itself still takes room.
    SizeAtOnce(*row, FinalWidth(*this), std::max(ClsTableRowView::s_default_row_height, FinalHeight(*row)));
    m_frame.List().Append(row);
    m_sections.AppendRow(row);
    SetChanged(true);
    return true;
}

bool ClsTableEditView::RepositionAll()
{
    // There is nothing to lay out before the table has a width; OnResize calls this again.
    if (Scroll().GetCX() == 0) {
        SetChanged(true);
        return true;
    }
    // The dragged row stays in its section's rows but is off the scroll view, and its height
    // becomes the gap left open at the drop place.
    ClsTableRowView const* dragged = m_pDragged.Get();
    int const gap = dragged ? FinalHeight(*dragged) : 0;
    // Each pass lays out at the current width and then resizes the scroll view for the new content
    // height. When that changes the width, the layout runs again, up to editLayoutPasses times.
    for (int pass = 0; pass < editLayoutPasses; pass++) {
        int const cx = Scroll().GetCX();
        int y = 0;
        auto edge = [&](ClsTableHeaderFooterView* view) {
            if (!view)
                return;
            PlaceAtOnce(*view, 0, y);
            view->SetWidth(cx);
            y += FinalHeight(*view);
        };
        for (unsigned long s = 0; s < m_sections.GetCount(); s++) {
            ClsTableSection& section = *m_sections.Find(s);
            edge(section.header.Get());
            bool const dropHere = dragged && m_nDropSection == static_cast<int>(s);
            // In the picked section the old slot is still in section.rows, but m_nDropRow counts
            // the rows without it. The gap therefore goes before row i for a drop above the old
            // slot and after it for a drop at or below. Example: rows A, B, C with B picked and a
            // drop row of 1; at i = 1 (B itself) the gap goes after B, which is above C.
            bool const samePlace = m_nDropSection == m_nPickedSection;
            unsigned long const count = section.rows.GetCount();
            for (unsigned long i = 0; i < count; i++) {
                bool const atDrop = dropHere && m_nDropRow == static_cast<int>(i);
                if (atDrop && (!samePlace || m_nDropRow < m_nPickedRow))
                    y += gap;
                ClsTableRowView& row = *section.rows[i];
                // Clicks report the indices a row holds, so they follow every move.
                row.SetIndices(s, i, 0);
                // The dragged row is not placed here; OnDrag moves it with the pointer.
                if (&row != dragged) {
                    row.SetPosition(0, y, glideMs, animationEaseOut, glideBase);
                    // The width is applied at once while the position glides, so the row's height
                    // at that width is known before y moves past it.
                    SizeAtOnce(row, cx, FinalHeight(row));
                    row.SetWidth(cx);
                    // Only the section's last row has no divider, and count includes the dragged
                    // row.
                    row.SetDivider(i + 1 < count);
                    y += FinalHeight(row);
                }
                if (atDrop && samePlace && m_nDropRow >= m_nPickedRow)
                    y += gap;
            }
            // A drop at the end of another section opens the gap after its last row; in the picked
            // section the after-row case already covers the end.
            if (dropHere && m_nDropRow == static_cast<int>(count))
                y += gap;
            edge(section.footer.Get());
        }
        m_frame.List().SetContentHeight(y);
        Scroll().Resize();
        if (Scroll().GetCX() == cx)
            break;
    }
    SetChanged(true);
    return true;
}

bool ClsTableEditView::InHandle(int x)
{
    int const cx = Scroll().GetCX();
    // Both ends are strict: with a width of 400 and a 45-pixel handle, x from 356 to 399 is in the
    // handle.
    return x > cx - s_handle_width && x < cx;
}

int ClsTableEditView::ContentTop()
{
    // This is the scroll view's animated top minus how far it is scrolled; for example, a top of
    // 40 scrolled by 100 gives -60.
    return Round(Scroll().GetY().CurrentValue()) - Scroll().GetScrollY();
}

unsigned long ClsTableEditView::RowsBesidesDragged(ClsTableSection const& section) const
{
    unsigned long count = 0;
    for (ClsPointer<ClsTableRowView> const& row : section.rows)
        count += row.Get() != m_pDragged.Get();
    return count;
}

bool ClsTableEditView::IsDraggable(int x, int y)
{
    if (!InHandle(x))
        return false;
    // A drag left from an earlier press ends first, so at most one row is lifted at a time.
    CancelDrag();
    // The press is the handle's: it must not become a scroll of the list.
    Scroll().AllowScroll(false);
    int top = ContentTop();
    int section = -1, row = -1;
    // A header or footer under y stops the walk, and a press there picks up nothing. Example:
    // content top 40, a 30-pixel header and 50-pixel rows. At y = 100 the header passes (top
    // becomes 70), then row 0 is hit because 70 + 50 > 100, leaving a grab offset of 30.
    for (unsigned long s = 0; s < m_sections.GetCount() && section < 0; s++) {
        ClsTableSection& entry = *m_sections.Find(s);
        auto passes = [&](ClsView* view) {
            if (!view)
                return true;
            if (top + FinalHeight(*view) > y)
                return false;
            top += FinalHeight(*view);
            return true;
        };
        if (!passes(entry.header.Get()))
            break;
        for (unsigned long r = 0; r < entry.rows.GetCount(); r++) {
            if (top + FinalHeight(*entry.rows[r]) > y) {
                section = static_cast<int>(s);
                row = static_cast<int>(r);
                break;
            }
            top += FinalHeight(*entry.rows[r]);
        }
        if (section < 0 && !passes(entry.footer.Get()))
            break;
    }
    // This also covers a y below every row.
    if (section < 0)
        return false;
    bool copy = false;
    if (!CanPickupRow(section, row, copy))
        return false;
    // A copy leaves the original in place, so its picked place is -1 and the release removes
    // nothing. The copy is sized like a row from AddRow.
    if (copy) {
        m_pDragged = CopyRow(section, row);
        if (!m_pDragged)
            return false;
        SizeAtOnce(
            *m_pDragged, Scroll().GetCX(), std::max(ClsTableRowView::s_default_row_height, FinalHeight(*m_pDragged)));
        m_nPickedSection = m_nPickedRow = -1;
    } else {
        (void)m_sections.GetRow(section, row, m_pDragged);
        m_nPickedSection = section;
        m_nPickedRow = row;
    }
    m_nGrabOffset = y - top;
    // Until OnDrag finds otherwise, the row would land where it was picked up; for a copy that is
    // nowhere, -1.
    m_nDropSection = m_nPickedSection;
    m_nDropRow = m_nPickedRow;
    PickedRow(Told(m_nPickedSection), Told(m_nPickedRow), copy);
    // The row rises above the list and stays where it was.
    Scroll().RemoveChild(m_pDragged);
    ClsView::AddChild(m_pDragged);
    PlaceAtOnce(*m_pDragged, 0, y - m_nGrabOffset);
    m_pDragged->SetDivider(false);
    SetChanged(true);
    return true;
}

void ClsTableEditView::FindTarget(int y, int& section, int& row)
{
    int top = ContentTop();
    // The default is row 0 of section 0, which is also the answer over the first section's header
    // or when there are no sections.
    section = row = 0;
    for (unsigned long s = 0; s < m_sections.GetCount(); s++) {
        ClsTableSection& entry = *m_sections.Find(s);
        if (entry.header) {
            if (top + FinalHeight(*entry.header) > y) {
                // Over a header: the end of the section above it.
                if (s > 0) {
                    section = static_cast<int>(s - 1);
                    row = static_cast<int>(RowsBesidesDragged(*m_sections.Find(s - 1)));
                }
                return;
            }
            top += FinalHeight(*entry.header);
        }
        int n = 0;
        // The dragged row is still tested against y, but its height and index are skipped, so n
        // counts only the rows that stay, as m_nDropRow does.
        for (ClsPointer<ClsTableRowView>& candidate : entry.rows) {
            if (top + FinalHeight(*candidate) > y) {
                section = static_cast<int>(s);
                row = n;
                return;
            }
            if (candidate.Get() != m_pDragged.Get()) {
                top += FinalHeight(*candidate);
                n++;
            }
        }
        // Over a footer, the row lands at the end of that section.
        if (entry.footer) {
            if (top + FinalHeight(*entry.footer) > y) {
                section = static_cast<int>(s);
                row = n;
                return;
            }
            top += FinalHeight(*entry.footer);
        }
    }
    // Below everything, the row lands at the end of the last section.
    if (m_sections.GetCount() > 0) {
        section = static_cast<int>(m_sections.GetCount() - 1);
        row = static_cast<int>(RowsBesidesDragged(*m_sections.Find(section)));
    }
}

bool ClsTableEditView::OnDrag(int, int y, int, int)
{
    if (!m_pDragged)
        return false;
    PlaceAtOnce(*m_pDragged, 0, y - m_nGrabOffset);
    // The drop place is reset first, so if CanDropRow sets nowhere it stays at -1 and the release
    // takes the row out of the table.
    m_nDropSection = m_nDropRow = -1;
    int section, row;
    FindTarget(y, section, row);
    bool nowhere = false;
    // A refusal falls back to the pick-up place; for a copy that is -1, so a refused copy is
    // dropped nowhere.
    if (!CanDropRow(section, row, nowhere)) {
        m_nDropSection = m_nPickedSection;
        m_nDropRow = m_nPickedRow;
    } else if (!nowhere) {
        m_nDropSection = section;
        m_nDropRow = row;
    }
    RepositionAll();
    // Within 40 pixels of the top the list scrolls up, within 40 of the bottom it scrolls down,
    // and anywhere else it stops.
    if (y < s_auto_scroll_zone)
        StartAutoScroll(true);
    else if (y > FinalHeight(*this) - s_auto_scroll_zone)
        StartAutoScroll(false);
    else
        StopAutoScroll();
    return true;
}

void ClsTableEditView::StartAutoScroll(bool up)
{
    // The timer starts only when neither direction is running, so a change of direction just flips
    // the flags. Without an application no timer starts, but the flags are still set.
    if (!m_bScrollingUp && !m_bScrollingDown) {
        ClsApplication* application = ClsApplication::GetSingleton();
        if (application && !m_timer.Start(&application->GetMessageLoop(), this, 0, nullptr, s_auto_scroll_interval))
            Trace("Warning: the auto-scroll timer did not start\n");
    }
    m_bScrollingUp = up;
    m_bScrollingDown = !up;
}

void ClsTableEditView::StopAutoScroll()
{
    // This returns early when nothing scrolls, so CancelDrag and OnRelease can call it on every
    // drag.
    if (!m_bScrollingUp && !m_bScrollingDown)
        return;
    m_timer.Stop();
    m_bScrollingUp = m_bScrollingDown = false;
}

bool ClsTableEditView::OnMessage(int, void*)
{
    // With the defaults, each tick scrolls 100 pixels every 100 milliseconds.
    if (m_bScrollingUp)
        Scroll().SetScrollY(Scroll().GetScrollY() - s_auto_scroll_step);
    else if (m_bScrollingDown)
        Scroll().SetScrollY(Scroll().GetScrollY() + s_auto_scroll_step);
    return true;
}

bool ClsTableEditView::OnRelease(int, int y, float, float)
{
    if (!m_pDragged)
        return false;
    // The row is held locally because m_pDragged is freed below.
    ClsPointer<ClsTableRowView> row = m_pDragged;
    ClsView::RemoveChild(row);
    // The row is placed in content coordinates where it was let go, so RepositionAll glides it
    // from there to its slot. The position is the pointer's y plus the scroll offset, minus the
    // scroll view's top and the grab offset.
    PlaceAtOnce(*row, 0, y + Scroll().GetScrollY() - (Round(Scroll().GetY().CurrentValue()) + m_nGrabOffset));
    // The original leaves its section before the insert because m_nDropRow counts the rows without
    // it; a copy has no picked place and removes nothing.
    if (m_nPickedSection >= 0 && m_nPickedRow >= 0) {
        ClsTableSection& picked = m_sections.Ensure(m_nPickedSection);
        if (static_cast<unsigned long>(m_nPickedRow) < picked.rows.GetCount())
            (void)picked.rows.RemoveAt(static_cast<size_t>(m_nPickedRow));
    }
    // A drop nowhere discards the row: the content shrinks by its height, and the scroll moves up
    // by the same amount but not below 0.
    if (m_nDropSection < 0 || m_nDropRow < 0) {
        int const height = FinalHeight(*row);
        Scroll().SetScrollY(std::max(0, Scroll().GetScrollY() - height));
        m_frame.List().SetContentHeight(m_frame.List().GetContentHeight() - height);
    } else {
        ClsTableSection& drop = m_sections.Ensure(m_nDropSection);
        // The row rejoins the scroll view only when the insert succeeds.
        if (drop.rows.InsertAt(static_cast<size_t>(m_nDropRow), row))
            Scroll().AddChild(row);
    }
    m_pDragged.Free();
    RepositionAll();
    StopAutoScroll();
    Scroll().AllowScroll(true);
    DroppedRow(Told(m_nDropSection), Told(m_nDropRow), false);
    return true;
}

void ClsTableEditView::CancelDrag()
{
    if (!m_pDragged)
        return;
    ClsView::RemoveChild(m_pDragged);
    m_pDragged.Free();
    StopAutoScroll();
    Scroll().AllowScroll(true);
    // With every index at -1, a later RepositionAll opens no gap.
    m_nPickedSection = m_nPickedRow = m_nDropSection = m_nDropRow = -1;
}

bool ClsTableEditView::OnMouseDown(int x, int y)
{
    // A press on a handle must not become a scroll of the list.
    Scroll().AllowScroll(!InHandle(x));
    return ClsTableViewBase::OnMouseDown(x, y);
}

bool ClsTableEditView::OnMouseUp(int x, int y)
{
    // The release ends any hold a handle press put on scrolling.
    Scroll().AllowScroll(true);
    return ClsTableViewBase::OnMouseUp(x, y);
}

bool ClsTableEditView::OnDraw(ClsViewDraw& node)
{
    m_frame.Draw(node, FinalWidth(*this), FinalHeight(*this));
    return true;
}

bool ClsTableEditView::OnResize(int width, int height)
{
    // The frame sizes the scroll view first, so RepositionAll reads the new width.
    m_frame.Resize(width, height);
    RepositionAll();
    return true;
}

bool ClsTableEditView::CanPickupRow(unsigned long, unsigned long, bool& copy)
{
    // By default no row may be picked up, so no drag starts unless this is overridden.
    copy = false;
    return false;
}

bool ClsTableEditView::CanDropRow(unsigned long, unsigned long, bool&)
{
    // Refusing every drop keeps a dragged row at its pick-up place.
    return false;
}

ClsPointer<ClsTableRowView> ClsTableEditView::CopyRow(unsigned long, unsigned long)
{
    return ClsPointer<ClsTableRowView>();
}

void ClsTableEditView::PickedRow(unsigned long, unsigned long, bool)
{
}

void ClsTableEditView::DroppedRow(unsigned long, unsigned long, bool)
{
}
