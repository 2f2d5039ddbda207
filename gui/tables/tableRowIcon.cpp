/*
 * Maps a row's icon id to a glyph of the icon font, opens or resizes that font when a glyph is
 * set, and draws the glyph near the row's right edge. Width and Draw return early while no glyph
 * is set, so Set must come first.
 */
#include "gui/tables/tableRowIcon.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableViewBase.h"

namespace {

unsigned long const largeGlyph = 0xE013;

// Ids outside 1 to 3 give 0, the no-glyph value that Set, Width and Draw test for.
unsigned long GlyphOf(int id)
{
    switch (id) {
    case 1:
        return 0xE00B;
    case 2:
        return 0xE01B;
    case 3:
        return largeGlyph;
    default:
        return 0;
    }
}

} // namespace

ClsTableRowIcon::ClsTableRowIcon(int size, int largeSize)
    : m_nSize(size)
    , m_nLargeSize(largeSize)
    , m_nFontSize(size)
{
}

void ClsTableRowIcon::Set(int id, bool keepOthers)
{
    unsigned long const glyph = GlyphOf(id);
    if (glyph == largeGlyph)
        m_nFontSize = m_nLargeSize;
    if (glyph != 0 || !keepOthers)
        m_nGlyph = glyph;
    if (!m_nGlyph)
        return;
    // An empty font name means Init has not run yet: the first glyph opens the file, and later
    // glyphs only change its size.
    if (m_font.GetName().IsEmpty())
        (void)m_font.Init(g_directoryResource + "faticons_normal.ttf", m_nFontSize);
    else
        (void)m_font.SetSize(m_nFontSize);
}

int ClsTableRowIcon::Width() const
{
    return m_nGlyph ? m_font.Width(m_nGlyph) : 0;
}

void ClsTableRowIcon::Draw(ClsViewDraw& node, int width, int height, ClsColour const& colour) const
{
    if (!m_nGlyph)
        return;
    bool const large = m_nGlyph == largeGlyph;
    node.Add(new ClsFont2Draw(m_font, m_nGlyph, width - (large ? 40 : 30),
        (height - (large ? m_nLargeSize : m_nSize)) / 2, colour, AtOnce(255), 0));
}
