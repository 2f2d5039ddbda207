/*
 * Draws an icon-font glyph, optionally over a rounded square, in two passes. OnDraw paints the
 * square and the glyph in their set colours. OnDraw2 lays white over them at the pressable hot
 * level: over the square when there is one, otherwise over the glyph alone. Init loads the font,
 * and each resize sets it to the view's height. SetIcon turns a code point into the glyph's text
 * and redraws only when that text differs.
 */
#include "gui/widgets/iconView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/widgets/buttonView.h"

int ClsIconView::s_corner = 3;

namespace {
constexpr int kIconHotLevel = 128;
constexpr int kStartSize = 20;
} // namespace

ClsIconView::ClsIconView()
    : ClsPressableView(kIconHotLevel)
    , m_foreground(ClsButtonView::s_default_text_colour())
    , m_background(s_main_colour)
{
}

bool ClsIconView::Init(ClsString const& fontFile)
{
    m_iconFont.Init(g_directoryResource + fontFile, kStartSize);
    m_icon.setFont(m_iconFont);
    return true;
}

bool ClsIconView::SetIcon(int codePoint)
{
    ClsString const text = IconText((unsigned long)codePoint);
    // Setting the same glyph again asks for no redraw.
    if (text != m_icon.GetText()) {
        m_icon = text;
        SetChanged(true);
    }
    return true;
}

bool ClsIconView::SetForeground(ClsColour const& colour)
{
    m_foreground = colour;
    SetChanged(true);
    return true;
}

bool ClsIconView::SetBackground(ClsColour const& colour)
{
    m_background = colour;
    m_bHasBackground = true;
    SetChanged(true);
    return true;
}

bool ClsIconView::ClearBackground()
{
    m_bHasBackground = false;
    // The glyph takes the square's last colour, whatever foreground was set before.
    m_foreground = m_background;
    SetChanged(true);
    return true;
}

bool ClsIconView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    ChangeCallback(target, callback);
    return true;
}

void ClsIconView::AddGlyph(ClsViewDraw& node, ClsColour const& colour, ClsAnimatedValue const& alpha) const
{
    node.Add(new ClsFontDraw(m_iconFont, m_icon.GetText(), AtOnce(0), 0, colour, alpha, 0, 0));
}

bool ClsIconView::OnDraw(ClsViewDraw& node)
{
    if (m_bHasBackground)
        node.Add(new ClsRoundedRectDraw(AtOnce(0), AtOnce(0), AtOnce(int(GetWidth().FinalValue())),
            AtOnce(int(GetHeight().FinalValue())), m_background, AtOnce(255), WidgetCorner(s_corner), 0));
    AddGlyph(node, m_foreground, AtOnce(255));
    return false;
}

bool ClsIconView::OnDraw2(ClsViewDraw& node)
{
    ClsColour const white(colourRGB { 255, 255, 255 });
    ClsAnimatedValue const& level = CurrentHotLevel();
    if (m_bHasBackground)
        node.Add(new ClsRoundedRectDraw(
            AtOnce(0), AtOnce(0), GetWidth(), GetHeight(), white, level, WidgetCorner(s_corner), 0));
    else
        AddGlyph(node, white, level);
    return false;
}

bool ClsIconView::OnResize(int, int height)
{
    // The font size follows the height: a view 32 tall draws a 32 glyph.
    m_iconFont.SetSize(height);
    return true;
}

bool ClsIconView::OnClick(int, int)
{
    // The click only runs the callback; nothing else is drawn or changed here.
    return CallBack();
}
