// The per-character layout of ClsEditText and everything read off it. No layout is kept between calls: each
// walk starts again at the first character, which is cheap for the single lines and slide lyrics fields hold.
#include "core/base/lineBreaks.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/view.h"
#include "gui/widgets/editText.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned long kLineFeed = 10;
constexpr unsigned long kReturn = 13;
constexpr unsigned long kTab = 9;
constexpr int kPasswordWidth = 10;
constexpr int kTabWidth = 20;

bool EndsWord(unsigned long c)
{
    return IsSpaceOrTab(c) || c == kLineFeed || c == kReturn;
}
// Whether a word (a run to wrap whole) begins at after, the character before it being before.
bool StartsWord(unsigned long before, unsigned long after)
{
    return EndsWord(before) || MayBreakBetween(before, after);
}

} // namespace

void ClsEditText::Origin(int& x, int& y) const
{
    x = s_gap - m_nScrollX;
    y = m_bMultiline ? s_gap - m_nScrollY : (LayoutHeight() - s_text_size) / 2 - 2;
}

int ClsEditText::CharacterWidth(unsigned long codePoint, bool& visible) const
{
    visible = true;
    if (m_bPassword)
        return kPasswordWidth;
    if (codePoint == kLineFeed || codePoint == kReturn) {
        visible = false;
        return m_bMultiline ? 5 : 0;
    }
    if (codePoint == kTab) {
        visible = false;
        return kTabWidth;
    }
    return m_font.Width(codePoint);
}

int ClsEditText::RunWidth(unsigned long i, int width) const
{
    unsigned long const length = m_text.GetCount();
    bool visible;
    if (i == 0 || StartsWord(m_text[i - 1], m_text[i])) {
        for (unsigned long j = i + 1; j < length && !EndsWord(m_text[j]) && !MayBreakBetween(m_text[j - 1], m_text[j]);
             j++)
            width += CharacterWidth(m_text[j], visible);
    }
    return width;
}

void ClsEditText::LayoutCharacter(unsigned long i, int& x, int& y, int& width, bool& visible) const
{
    unsigned long const c = At(i);
    width = CharacterWidth(c, visible);
    // A word longer than the line is left whole, running past the edge, since a line start never wraps.
    if (!m_bMultiline || !m_bWordWrap || c == kLineFeed || c == kReturn || i >= m_text.GetCount())
        return;
    int const right = LayoutWidth() - s_gap;
    if (IsSpaceOrTab(c)) {
        // Blanks at a break stay at the end of the line, squeezed into its margin, so that the next line starts
        // with its word and the caret after them stays in the field.
        width = std::clamp(right - x, 0, width);
        return;
    }
    if (x <= s_gap)
        return;
    if ((i == 0 || StartsWord(m_text[i - 1], c)) && x + RunWidth(i, width) > right) {
        x = s_gap;
        y += LineHeight();
    }
}

void ClsEditText::AdvanceCharacter(unsigned long i, int& x, int& y, int width) const
{
    if (m_bMultiline && IsLineBreak(i)) {
        x = s_gap;
        y += LineHeight();
    } else
        x += width;
}

void ClsEditText::GetCaretPosition(unsigned long pos, int& x, int& y) const
{
    Origin(x, y);
    unsigned long const length = m_text.GetCount();
    int width;
    bool visible;
    for (unsigned long i = 0; i < pos && i < length; i++) {
        LayoutCharacter(i, x, y, width, visible);
        AdvanceCharacter(i, x, y, width);
    }
    // Before a word that wraps the caret belongs at the start of the next line, unless it was put at the end
    // of this one.
    if (!m_bAtLineEnd && pos < length)
        LayoutCharacter(pos, x, y, width, visible);
}

bool ClsEditText::FindPosition(int x, int y, unsigned long& pos)
{
    m_bAtLineEnd = false;
    int cx, cy;
    Origin(cx, cy);
    int const lineHeight = LineHeight();
    unsigned long const length = m_text.GetCount();
    for (unsigned long i = 0; i < length; i++) {
        int width;
        bool visible;
        LayoutCharacter(i, cx, cy, width, visible);
        if (y < cy) {
            // The character began a line below the point: the point lies past the end of the line above.
            pos = i;
            m_bAtLineEnd = true;
            return true;
        }
        if (width > 0 && x < cx + width && y < cy + lineHeight) {
            pos = i;
            return true;
        }
        if (m_bMultiline && IsLineBreak(i) && y < cy + lineHeight) {
            pos = i;
            return true;
        }
        pos = i + 1;
        AdvanceCharacter(i, cx, cy, width);
        if (x < cx && y < cy + lineHeight)
            return true;
    }
    if (x > cx || y > cy) {
        pos = length;
        return true;
    }
    return false;
}

bool ClsEditText::FindCaretPosition(int x, int y, unsigned long& pos)
{
    int cx, cy;
    Origin(cx, cy);
    unsigned long const length = m_text.GetCount();
    bool found = false;
    int nearest = 0;
    for (unsigned long i = 0; i <= length; i++) {
        int width = 0;
        bool visible;
        if (i < length)
            LayoutCharacter(i, cx, cy, width, visible);
        if (cy > y)
            break;
        if (cy == y && (!found || std::abs(cx - x) < nearest)) {
            found = true;
            nearest = std::abs(cx - x);
            pos = i;
            m_bAtLineEnd = false;
        }
        if (i < length)
            AdvanceCharacter(i, cx, cy, width);
    }
    return found;
}

bool ClsEditText::FindColumnPosition(bool down, unsigned long& pos) const
{
    // Font widths throughout, Tab and line breaks included, as the columns of plain text lines.
    unsigned long line = 0;
    int column = 0;
    for (unsigned long i = 0; i < m_nCaret && i < m_text.GetCount(); i++) {
        if (IsLineBreak(i)) {
            line++;
            column = 0;
        } else
            column += m_font.Width(m_text[i]);
    }
    if (!down && line == 0)
        return false;
    unsigned long const target = down ? line + 1 : line - 1;
    unsigned long const length = m_text.GetCount();
    unsigned long i = 0;
    for (unsigned long current = 0; current < target; i++) {
        if (i >= length)
            return false; // no line below
        if (IsLineBreak(i))
            current++;
    }
    for (int x = 0; i < length && !IsLineBreak(i); i++) {
        int const width = m_font.Width(m_text[i]);
        if (x + width >= column) {
            int const d = column - x;
            pos = d < width - d ? i : i + 1;
            return true;
        }
        x += width;
    }
    pos = i;
    return true;
}

void ClsEditText::DrawText(ClsViewDraw& node, bool focused, int top, int bottom) const
{
    int const width = LayoutWidth();
    int const height = LayoutHeight();
    ClsColour const background = ClsView::s_background_colour.contrast(s_background_contrast, 0);
    node.Add(new ClsRoundedRectDraw(AtOnce(0), AtOnce(0), AtOnce(width), AtOnce(height), background, AtOnce(255),
        ClsView::s_use_rounded_corners ? s_corner : 0, 0));
    int x, y;
    Origin(x, y);
    if (m_text.IsEmpty() && !m_hint.IsEmpty()) {
        ClsColour const hint = ClsView::s_text_colour.contrast(s_hint_contrast, 0);
        node.Add(new ClsFontDraw(m_font, m_hint, AtOnce(x), y, hint, AtOnce(255), 0, 0));
    }
    int const lineHeight = LineHeight();
    unsigned long const start = SelectionStart();
    unsigned long const end = SelectionEnd();
    for (unsigned long i = 0; i < m_text.GetCount(); i++) {
        int w;
        bool visible;
        LayoutCharacter(i, x, y, w, visible);
        if (y >= bottom)
            break;
        if (y + lineHeight <= top) {
            AdvanceCharacter(i, x, y, w);
            continue;
        }
        if (focused && i >= start && i < end && w >= 1)
            node.Add(new ClsRectDraw(AtOnce(x), y, AtOnce(x + w), y + lineHeight, s_selection_colour, AtOnce(255)));
        if (m_bPassword)
            node.Add(new ClsRoundedRectDraw(AtOnce(x + 2), AtOnce(y + lineHeight / 2 - 4), AtOnce(x + 9),
                AtOnce(y + lineHeight / 2 + 4), ClsView::s_text_colour, AtOnce(255), 3, 0));
        else if (visible)
            node.Add(new ClsFont2Draw(m_font, m_text[i], x, y, ClsView::s_text_colour, AtOnce(255), 0));
        AdvanceCharacter(i, x, y, w);
    }
    if (focused && !HasSelection()) {
        int cx, cy;
        GetCaretPosition(m_nCaret, cx, cy);
        node.Add(new ClsVLineDraw(cx, cy, cy + lineHeight, ClsView::s_text_colour, 255));
    }
}
