/*
 * Sizes and draws a section header or footer: text wrapped to the width and, for headers only, a
 * detail line under it. Text is stored as set, uppercased for headers when s_use_uppercase is on.
 * SetWidth derives the height from the wrapped text, and OnDraw wraps the same text again. Headers
 * put their text at the bottom and footers at the top.
 */
#include "gui/tables/tableHeaderFooterView.h"

#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/fittedText.h"
#include "gui/graphics/textDraw.h"
#include "gui/tables/tableViewBase.h"

int ClsTableHeaderFooterView::s_header_text_size = 16;
int ClsTableHeaderFooterView::s_header_detail_text_size = 12;
int ClsTableHeaderFooterView::s_footer_text_size = 14;
int ClsTableHeaderFooterView::s_header_gap = 15;
int ClsTableHeaderFooterView::s_footer_gap = 10;
int ClsTableHeaderFooterView::s_empty_height = 30;
float ClsTableHeaderFooterView::s_text_contrast = 0.4f;
bool ClsTableHeaderFooterView::s_use_uppercase = true;
int ClsTableHeaderFooterView::s_margin = 10;
int ClsTableHeaderFooterView::s_indent = 25;

namespace {

int const alignLeft = 3; // any alignment but centred, right and justified

} // namespace

ClsTableHeaderFooterView::ClsTableHeaderFooterView(bool header, bool bold)
    : m_bHeader(header)
{
    ClsString const file = g_directoryResource + (bold ? ClsView::s_bold_font_name : ClsView::s_font_name);
    (void)m_textFont.Init(file, header ? s_header_text_size : s_footer_text_size);
    (void)m_detailFont.Init(file, s_header_detail_text_size);
}

ClsString ClsTableHeaderFooterView::Stored(ClsString const& text) const
{
    // The case is fixed when the text is set, so changing s_use_uppercase later leaves stored text
    // as it was.
    return m_bHeader && s_use_uppercase ? text.Upper() : text;
}

void ClsTableHeaderFooterView::SetText(ClsString const& text)
{
    m_text = Stored(text);
}

void ClsTableHeaderFooterView::SetDetailText(ClsString const& text)
{
    m_detailText = Stored(text);
}

int ClsTableHeaderFooterView::WrapWidth(int width) const
{
    // With the 25-pixel indent this takes 37 off, so a 400-pixel header wraps at 363.
    return width - s_indent * 3 / 2;
}

void ClsTableHeaderFooterView::SetWidth(int width)
{
    int height = s_empty_height;
    if (!m_text.IsEmpty()) {
        int const wrap = WrapWidth(width);
        // Example: a header whose text wraps to two 20-pixel lines is 40 + 20 + 15 = 75 high;
        // empty text gives 30.
        height = m_textFont.HeightWrapped(FittedWords(m_textFont, m_text, wrap), wrap) + 2 * s_margin
            + (m_bHeader ? s_header_gap : s_footer_gap);
    }
    SizeAtOnce(*this, width, height);
}

bool ClsTableHeaderFooterView::OnDraw(ClsViewDraw& node)
{
    int const width = FinalWidth(*this);
    int const height = FinalHeight(*this);
    // The plain theme background, darker than the rows, sets the sections apart.
    AddFilledRect(node, 0, 0, width, height, ClsView::s_background_colour);
    if (m_text.IsEmpty())
        return true;
    int const wrap = WrapWidth(width);
    ClsString const text = FittedWords(m_textFont, m_text, wrap);
    ClsColour const textColour = ClsView::s_text_colour.contrast(s_text_contrast, 0);
    int y = s_margin;
    if (m_bHeader && !m_detailText.IsEmpty()) {
        // With the default sizes, a detail line puts the title 48 pixels above the bottom and the
        // detail 26 above it. Without a detail line, a header's text sits a margin above the
        // bottom.
        y = height - (s_header_text_size + s_header_detail_text_size + 2 * s_margin);
        node.Add(new ClsFontWrappedDraw(m_detailFont, FittedWords(m_detailFont, m_detailText, wrap), s_indent,
            height - (s_header_text_size + s_margin), ClsView::s_main_colour, AtOnce(255), 0, wrap, alignLeft));
    } else if (m_bHeader) {
        y = height - (m_textFont.HeightWrapped(text, wrap) + s_margin);
    }
    node.Add(new ClsFontWrappedDraw(m_textFont, text, s_indent, y, textColour, AtOnce(255), 0, wrap, alignLeft));
    return true;
}
