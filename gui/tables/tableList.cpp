/*
 * Keeps the scroll view's content height in step with the views stacked in it: Append places each
 * view at the current bottom and grows the height, Clear resets it to 0, and ReplaceEdge passes a
 * section's new header or footer through Append.
 */
#include "gui/tables/tableList.h"

#include "gui/tables/tableViewBase.h"

void ClsTableList::SetContentHeight(int height)
{
    m_nContentHeight = height;
    m_scroll.SetMaxY(height);
}

void ClsTableList::Fit(int top, int width, int height)
{
    PlaceAtOnce(m_scroll, 0, top);
    SizeAtOnce(m_scroll, width, height - top);
}

void ClsTableList::Clear()
{
    m_scroll.RemoveAllChilds();
    SetContentHeight(0);
}

void ClsTableList::Append(ClsPointer<ClsView> const& view)
{
    PlaceAtOnce(*view, 0, m_nContentHeight);
    m_scroll.AddChild(view);
    SetContentHeight(m_nContentHeight + FinalHeight(*view));
}

bool ClsTableList::ReplaceEdge(
    ClsPointer<ClsTableHeaderFooterView>& slot, ClsPointer<ClsTableHeaderFooterView> const& edge, int width)
{
    if (!edge)
        return false;
    if (slot)
        m_scroll.RemoveChild(slot);
    // The new edge goes to the content's end, not to where the old one stood.
    slot = edge;
    edge->SetWidth(width);
    Append(edge);
    return true;
}
