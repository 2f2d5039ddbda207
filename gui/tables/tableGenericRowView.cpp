/*
 * Hosts one view in a row, centred in the room left of an icon, and makes the row tall enough for
 * it. SetView swaps the view and sizes the row. PlaceView centres the view again whenever the
 * width or the icon changes.
 */
#include "gui/tables/tableGenericRowView.h"

#include "gui/tables/tableViewBase.h"

#include <algorithm>

int ClsTableGenericRowView::s_gap = 10;
int ClsTableGenericRowView::s_icon_size = 18;
int ClsTableGenericRowView::s_icon_size_2 = 28;

ClsTableGenericRowView::ClsTableGenericRowView()
    : m_icon(s_icon_size, s_icon_size_2)
{
}

ClsTableGenericRowView::~ClsTableGenericRowView()
{
    SetView(ClsPointer<ClsView>(), false);
}

void ClsTableGenericRowView::SetView(ClsPointer<ClsView> view, bool fitWidth)
{
    if (m_pView) {
        RemoveChild(m_pView);
        m_pView.Free();
    }
    m_pView = view;
    m_bFitWidth = fitWidth;
    if (!view)
        return;
    AddChild(view);
    PlaceView(FinalWidth(*this));
    SizeAtOnce(
        *this, FinalWidth(*this), std::max(ClsTableRowView::s_default_row_height, FinalHeight(*view) + 2 * s_gap));
}

void ClsTableGenericRowView::PlaceView(int width)
{
    // The icon's width comes off the right. With fitWidth the view gets that room minus a gap on
    // each side, and it is centred in the room one gap below the top.
    int const available = width - m_icon.Width();
    if (m_bFitWidth)
        SizeAtOnce(*m_pView, available - 2 * s_gap, FinalHeight(*m_pView));
    PlaceAtOnce(*m_pView, (available - FinalWidth(*m_pView)) / 2, s_gap);
}

bool ClsTableGenericRowView::SetIcon(int id)
{
    m_icon.Set(id, true);
    if (m_pView)
        PlaceView(FinalWidth(*this));
    SetChanged(true);
    return true;
}

bool ClsTableGenericRowView::OnResize(int width, int)
{
    if (m_pView)
        PlaceView(width);
    return false;
}

bool ClsTableGenericRowView::OnDraw(ClsViewDraw& node)
{
    ClsTableRowView::OnDraw(node);
    m_icon.Draw(node, FinalWidth(*this), FinalHeight(*this), LabelColour());
    return true;
}
