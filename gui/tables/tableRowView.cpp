/*
 * Base row behaviour. The background colour fades through m_background, and the hover overlay
 * fades through m_highlight. OnDraw paints the background, and OnDraw2 adds the overlay and the
 * divider. OnHot and OnCool drive the overlay only while the row is selectable. Clicks and value
 * changes go to the table that FindTable returns, with the indices SetIndices stored.
 */
#include "gui/tables/tableRowView.h"

#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/tables/tableViewBase.h"
#include "gui/views/widgetCallback.h"

#include <algorithm>

int ClsTableRowView::s_line_gap = 15;
int ClsTableRowView::s_default_row_height = 50;
int ClsTableRowView::s_text_size = 18;
float ClsTableRowView::s_text_contrast = 0.2f;
float ClsTableRowView::s_background_brighter = 0.05f;
float ClsTableRowView::s_line_contrast = 0.05f;

namespace {

int const fadeMs = 200;
double const hotHighlight = 32;

} // namespace

ClsTableRowView::ClsTableRowView()
    : m_background(DefaultColour())
{
}

ClsColour ClsTableRowView::DefaultColour()
{
    return ClsView::s_background_colour.lighter(s_background_brighter, 0);
}

ClsColour ClsTableRowView::LabelColour()
{
    return ClsView::s_text_colour.contrast(s_text_contrast, 0);
}

void ClsTableRowView::SetWidth(int width)
{
    // A fresh row's FinalHeight is 0, so a row kind that never sets its own height comes out
    // s_default_row_height (50) high; a taller row keeps its height.
    SizeAtOnce(*this, width, std::max(s_default_row_height, FinalHeight(*this)));
}

void ClsTableRowView::SetBackground(ClsColour const& colour)
{
    m_background.setColour(colour, fadeMs);
    SetChanged(true);
}

void ClsTableRowView::ClearBackground()
{
    SetBackground(DefaultColour());
}

void ClsTableRowView::SetSelectable(bool selectable)
{
    m_bSelectable = selectable;
    // SetSelectable(true) on a hot row does not fade the overlay in; that waits for the next
    // OnHot.
    if (!selectable && m_bHot) {
        FadeTo(m_highlight, 0);
        SetChanged(true);
    }
}

void ClsTableRowView::SetDivider(bool divider)
{
    if (divider == m_bDivider)
        return;
    m_bDivider = divider;
    SetChanged(true);
}

void ClsTableRowView::SetIndices(unsigned long section, unsigned long row, unsigned long cell)
{
    m_nSection = section;
    m_nRow = row;
    m_nCell = cell;
}

bool ClsTableRowView::OnDraw(ClsViewDraw& node)
{
    m_background.DoAnimation();
    AddFilledRect(node, 0, 0, FinalWidth(*this), FinalHeight(*this), m_background);
    return true;
}

bool ClsTableRowView::OnDraw2(ClsViewDraw& node)
{
    int const width = FinalWidth(*this);
    int const height = FinalHeight(*this);
    m_highlight.DoAnimation();
    // The overlay is the theme text colour at the animated alpha, so a cool row at alpha 0 shows
    // nothing over its background.
    AddFilledRect(node, 0, 0, width, height, ClsView::s_text_colour, m_highlight);
    // The divider lies on the bottom pixel row, s_line_gap in from each end: x 15 to width − 15 at
    // y height − 1.
    if (m_bDivider)
        node.Add(new ClsHLineDraw(
            height - 1, s_line_gap, width - s_line_gap, DefaultColour().contrast(s_line_contrast, 0), 255));
    return true;
}

bool ClsTableRowView::OnHot()
{
    // m_bHot is tracked even for an unselectable row, so SetSelectable knows whether an overlay is
    // showing.
    m_bHot = true;
    if (m_bSelectable) {
        FadeTo(m_highlight, hotHighlight);
        SetChanged(true);
    }
    return true;
}

bool ClsTableRowView::OnCool()
{
    m_bHot = false;
    if (m_bSelectable) {
        FadeTo(m_highlight, 0);
        SetChanged(true);
    }
    return true;
}

bool ClsTableRowView::IsClickable(int, int)
{
    return true;
}

bool ClsTableRowView::OnClick(int, int)
{
    ClsTableViewBase* table = ClsTableViewBase::FindTable(*this);
    if (!table)
        return false;
    if (table->OnRowCellClicked(m_nSection, m_nRow, m_nCell))
        return true;
    // Every row reports its click, selectable or not; the result of OnRowCellSelected becomes the
    // click's result.
    return m_bSelectable && table->OnRowCellSelected(m_nSection, m_nRow, m_nCell);
}

bool ClsTableRowView::ReportChange()
{
    ClsTableViewBase* table = ClsTableViewBase::FindTable(*this);
    if (!table)
        return false;
    table->OnRowCellChanged(m_nSection, m_nRow, m_nCell);
    return true;
}
