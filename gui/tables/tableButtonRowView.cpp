/*
 * Draws a row as a centred line of text over the row background, with text and colour settable and
 * the row selectable from construction.
 */
#include "gui/tables/tableButtonRowView.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableViewBase.h"

ClsTableButtonRowView::ClsTableButtonRowView()
    : m_textColour(LabelColour())
{
    (void)m_font.Init(g_directoryResource + ClsView::s_font_name, s_text_size);
    m_text.setFont(m_font);
    SetSelectable(true);
}

void ClsTableButtonRowView::SetText(ClsString const& text)
{
    m_text = text;
    SetChanged(true);
}

void ClsTableButtonRowView::SetColour(ClsColour const& colour)
{
    m_textColour.setColour(colour, 0);
    SetChanged(true);
}

bool ClsTableButtonRowView::OnDraw(ClsViewDraw& node)
{
    ClsTableRowView::OnDraw(node);
    // Centred by halving the room the text leaves: a 300-wide row with 100-wide text starts it at
    // 100, its top at 15.
    node.Add(new ClsFontDraw(m_font, m_text.GetText(), AtOnce((FinalWidth(*this) - m_text.Width()) / 2), 15,
        m_textColour, AtOnce(255), 0, 0));
    return true;
}
