/*
 * Holds a table's title font, colours and text, and draws them. Init must succeed before any text
 * shows. Draw paints only the band while the title is empty or the font is not loaded.
 */
#include "gui/tables/tableTitle.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/fittedText.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableView.h"
#include "gui/tables/tableViewBase.h"
#include "gui/views/view.h"

ClsTableTitle::ClsTableTitle()
    : m_background(ClsView::s_main_colour)
    , m_text(ClsView::s_text_colour)
{
}

bool ClsTableTitle::Init()
{
    if (!m_font.Init(g_directoryResource + ClsView::s_bold_font_name, ClsTableView::s_title_font_size))
        return false;
    m_title.setFont(m_font);
    return true;
}

void ClsTableTitle::Free()
{
    (void)m_font.Free();
}

void ClsTableTitle::SetColours(ClsColour const& background, ClsColour const& text)
{
    m_background = background;
    m_text = text;
}

void ClsTableTitle::Draw(ClsViewDraw& node, int width) const
{
    // The band's height comes from the table's static, not from the font, so the text is centred
    // vertically in whatever height that is.
    int const height = ClsTableView::s_title_height;
    AddFilledRect(node, 0, 0, width, height, m_background);
    if (IsEmpty() || !m_font.IsInitialized())
        return;
    // The header buttons lie over both ends of the band: a long title ends before them.
    int const room = width - 2 * ClsTableView::s_title_button_room;
    // For example, an 800-wide table leaves 800 − 2 × 100 = 600 for the title. Longer text is
    // fitted to that room, then centred across the full width.
    ClsString const shown = FittedText(m_font, m_title.GetText(), room);
    node.Add(new ClsFontDraw(m_font, shown, AtOnce((width - m_font.Width(shown)) / 2), (height - m_font.Height()) / 2,
        m_text, AtOnce(255), 0, 0));
}
