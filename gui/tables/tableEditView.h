// ClsTableEditView: the sectioned table whose rows the operator drags to a new place (a service's running
// order, the list of slides). The rightmost 45 pixels of a row are its handle: a press there picks the row up
// when the screen allows it, the row follows the pointer above the list while the others open a gap where it
// would land, the list scrolls by itself near its top and bottom edges, and the release moves the row in the
// table's own sections and tells the screen where it went (DroppedRow), which moves its records to match.
// Loop thread only; the auto-scroll timer's ticks arrive there too.
#pragma once

#include "core/system/messageloop.h"
#include "core/system/timer.h"
#include "gui/tables/tableFrame.h"
#include "gui/tables/tableSections.h"
#include "gui/tables/tableViewBase.h"

class ClsTableEditView : public ClsSectionedTableBase, public ClsMessageTarget {
public:
    ClsTableEditView();
    ~ClsTableEditView() override;

    // Loads the title font and adds the scroll view; false, adding nothing, when the font cannot be loaded.
    bool Init();
    bool Free();

    // A rebuild, as in ClsTableView: the hold of RemoveAllRows ends with FinishedRows, which gives every row its
    // height at the width and stacks what was added at once. A rebuild during a drag ends the drag: the row
    // leaves and no drop is told.
    bool RemoveAllRows();
    bool FinishedRows();
    // The title bar takes room exactly when the title is not empty.
    bool SetTitle(ClsString const& title);
    ClsString const& GetTitle() const { return m_frame.Title().GetText(); }
    bool SetTitleColours(ClsColour const& background, ClsColour const& text);
    bool AddSection();
    bool AddHeader(ClsPointer<ClsTableHeaderFooterView> header);
    bool AddFooter(ClsPointer<ClsTableHeaderFooterView> footer);
    bool AddRow(ClsPointer<ClsTableRowView> row);
    unsigned long GetSectionCount() const { return m_sections.GetCount(); }
    unsigned long GetRowCount(unsigned long section) const { return m_sections.GetRowCount(section); }
    bool GetRow(unsigned long section, unsigned long row, ClsPointer<ClsTableRowView>& out) const
    {
        return m_sections.GetRow(section, row, out);
    }
    // Lays out every section, opening the gap where a dragged row would land, and numbers the rows again.
    bool RepositionAll();

    ClsScrollView& GetScrollView() { return m_frame.Scroll(); }
    ClsPointer<ClsTableRowView> GetDraggedRow() const { return m_pDragged; }
    // Where a dragged row would land now: -1 for nowhere.
    int GetDropSection() const { return m_nDropSection; }
    int GetDropRow() const { return m_nDropRow; }
    // -1 while the list scrolls up by itself, 1 down, 0 not.
    int GetAutoScroll() const { return m_bScrollingUp ? -1 : m_bScrollingDown ? 1 : 0; }

    bool IsDraggable(int x, int y) override;
    bool OnDraw(ClsViewDraw& node) override;
    bool OnResize(int width, int height) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnDrag(int x, int y, int dx, int dy) override;
    bool OnRelease(int x, int y, float vx, float vy) override;

    // What the screen overrides besides the row reports. Positions of -1 (a copy's pick-up place, a drop
    // nowhere) arrive as the largest unsigned long.
    // May the row be picked up? Setting copy drags a row made by CopyRow and leaves this one in place.
    virtual bool CanPickupRow(unsigned long section, unsigned long row, bool& copy);
    // May the row land here? False keeps it at its pick-up place; true with nowhere set takes it out of the
    // table.
    virtual bool CanDropRow(unsigned long section, unsigned long row, bool& nowhere);
    virtual ClsPointer<ClsTableRowView> CopyRow(unsigned long section, unsigned long row);
    virtual void PickedRow(unsigned long section, unsigned long row, bool copy);
    // After the release, with where the row went; the flag is always false.
    virtual void DroppedRow(unsigned long section, unsigned long row, bool flag);

    // Each auto-scroll tick, on the loop thread.
    bool OnMessage(int id, void* data) override;

    static int s_handle_width;
    static int s_auto_scroll_zone;
    static int s_auto_scroll_interval;
    static int s_auto_scroll_step;

private:
    ClsScrollView& Scroll() { return m_frame.Scroll(); }
    bool InHandle(int x);
    // The top of the content in table coordinates, as it is on screen now.
    int ContentTop();
    // The rows of a section other than the dragged one.
    unsigned long RowsBesidesDragged(ClsTableSection const& section) const;
    // Where a dragged row would land under y, before the screen is asked.
    void FindTarget(int y, int& section, int& row);
    void StartAutoScroll(bool up);
    void StopAutoScroll();
    // Ends a drag without moving anything: the row leaves the table and no drop is told.
    void CancelDrag();

    ClsTableFrame m_frame;
    ClsTableSections m_sections;
    ClsPointer<ClsTableRowView> m_pDragged;
    int m_nGrabOffset = 0; // from the dragged row's top to where it was pressed
    int m_nPickedSection = -1;
    int m_nPickedRow = -1;
    int m_nDropSection = -1;
    int m_nDropRow = -1; // among the section's rows without the dragged one
    ClsTimer m_timer;
    bool m_bScrollingUp = false;
    bool m_bScrollingDown = false;
};
