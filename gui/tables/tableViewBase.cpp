/*
 * Gives the table base's default row handlers and the helpers the table kinds share.
 * ClsTableViewBase leaves every row report unhandled, and ClsSectionedTableBase drops the cell
 * number and forwards each report to its section-and-row handler. Of those handlers, only a change
 * has an effect by default: it marks the table changed and reports itself handled. FindTable
 * climbs two parents from a row to reach its table, and the size and rectangle helpers serve the
 * tables' drawing code.
 */
#include "gui/tables/tableViewBase.h"

#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/widgets/scrollView.h"

bool ClsTableViewBase::OnRowCellClicked(unsigned long, unsigned long, unsigned long)
{
    return false;
}

bool ClsTableViewBase::OnRowCellSelected(unsigned long, unsigned long, unsigned long)
{
    return false;
}

bool ClsTableViewBase::OnRowCellChanged(unsigned long, unsigned long, unsigned long)
{
    return false;
}

bool ClsSectionedTableBase::OnRowCellClicked(unsigned long section, unsigned long row, unsigned long)
{
    return OnRowClicked(section, row);
}

bool ClsSectionedTableBase::OnRowCellSelected(unsigned long section, unsigned long row, unsigned long)
{
    return OnRowSelected(section, row);
}

bool ClsSectionedTableBase::OnRowCellChanged(unsigned long section, unsigned long row, unsigned long)
{
    return OnRowChanged(section, row);
}

bool ClsSectionedTableBase::OnRowClicked(unsigned long, unsigned long)
{
    return false;
}

bool ClsSectionedTableBase::OnRowSelected(unsigned long, unsigned long)
{
    return false;
}

bool ClsSectionedTableBase::OnRowChanged(unsigned long, unsigned long)
{
    // Answering true reports the change as handled; a screen overriding OnRowChanged keeps the
    // table marked changed only by calling this or setting it itself.
    SetChanged(true);
    return true;
}

ClsTableViewBase* ClsTableViewBase::FindTable(ClsView const& row)
{
    // A row without a parent, or whose grandparents are not a scroll view and then a table, gives
    // null.
    ClsView* content = row.GetParent().Get();
    if (!content)
        return nullptr;
    auto* scroll = dynamic_cast<ClsScrollView*>(content->GetParent().Get());
    if (!scroll)
        return nullptr;
    return dynamic_cast<ClsTableViewBase*>(scroll->GetParent().Get());
}

int FinalWidth(ClsView const& view)
{
    return static_cast<int>(view.GetWidth().FinalValue());
}

int FinalHeight(ClsView const& view)
{
    return static_cast<int>(view.GetHeight().FinalValue());
}

void AddFilledRect(
    ClsViewDraw& node, int x1, int y1, int x2, int y2, ClsColour const& colour, ClsAnimatedValue const& alpha)
{
    node.Add(new ClsRectDraw(AtOnce(x1), y1, AtOnce(x2), y2, colour, alpha));
}
