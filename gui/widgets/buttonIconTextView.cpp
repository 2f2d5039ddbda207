/*
 * Draws an icon-and-title button on a rounded fill, with a selection ring that fades in over it.
 * Colours are held twice: the set ones, and the shown ones that ShowColours fades towards the set
 * or darkened forms by enabled state. Setters mark the view changed, and OnDraw reads the shown
 * colours and m_selectedLevel. Pressing, hover and the highlight come from ClsPressableView; Init
 * must load the fonts before any text is measured or drawn.
 */
#include "gui/widgets/buttonIconTextView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/widgets/buttonView.h"

bool ClsButtonIconTextView::s_use_bold_text = true;
int ClsButtonIconTextView::s_text_size = 13;
int ClsButtonIconTextView::s_corner = 4;
int ClsButtonIconTextView::s_gap = 6;
int ClsButtonIconTextView::s_selected_width = 2;
bool ClsButtonIconTextView::s_use_uppercase = true;
float ClsButtonIconTextView::s_disabled_background_darker = 0.2f;
float ClsButtonIconTextView::s_disabled_text_darker = 0.2f;
int ClsButtonIconTextView::s_vertical_adjustment = -3;
int ClsButtonIconTextView::s_stroke = 0;

namespace {
// Handed to ClsPressableView as the highlight level this button fades to on hover.
constexpr int kIconTextHotLevel = 92;
// The top of m_selectedLevel; OnDraw compares the settled level with it.
constexpr int kSelected = 255;
} // namespace

ClsButtonIconTextView::ClsButtonIconTextView()
    : ClsPressableView(kIconTextHotLevel)
    , m_colour(ClsButtonView::s_default_background_colour())
    , m_textColour(ClsButtonView::s_default_text_colour())
    , m_selectedLevel(AtOnce(0))
    , m_fDisabledDarker(s_disabled_background_darker)
    , m_fDisabledTextDarker(s_disabled_text_darker)
{
    // Zero milliseconds, so the first draw shows the right colours at once instead of fading in
    // from nothing.
    ShowColours(0);
}

void ClsButtonIconTextView::ShowColours(int ms)
{
    bool const enabled = IsEnabled();
    m_shownColour.setColour(enabled ? m_colour : m_colour.darker(m_fDisabledDarker, 0), ms);
    m_shownTextColour.setColour(enabled ? m_textColour : m_textColour.darker(m_fDisabledTextDarker, 0), ms);
}

bool ClsButtonIconTextView::Init(ClsString const& iconFontFile, int iconSize)
{
    m_textFont.Init(g_directoryResource + (s_use_bold_text ? s_bold_font_name : s_font_name), s_text_size);
    m_iconFont.Init(g_directoryResource + iconFontFile, iconSize);
    m_title.setFont(m_textFont);
    m_icon.setFont(m_iconFont);
    return true;
}

bool ClsButtonIconTextView::SetColour(ClsColour const& colour)
{
    // Only a real change animates and marks the view changed; setting the same colour again does
    // nothing but report true.
    if (!(colour == m_colour)) {
        m_colour = colour;
        ShowColours(animationSpeedFast);
        SetChanged(true);
    }
    return true;
}

bool ClsButtonIconTextView::SetTextColour(ClsColour const& colour)
{
    if (!(colour == m_textColour)) {
        m_textColour = colour;
        ShowColours(animationSpeedFast);
        SetChanged(true);
    }
    return true;
}

bool ClsButtonIconTextView::SetTitle(ClsString const& title)
{
    return SetButtonTitle(*this, m_title, title, s_use_uppercase);
}

bool ClsButtonIconTextView::SetIcon(int codePoint, int dx, int dy)
{
    ClsString const text = IconText((unsigned long)codePoint);
    // The same glyph at the same offsets returns early, without a redraw.
    if (text == m_icon.GetText() && dx == m_nIconX && dy == m_nIconY)
        return true;
    m_icon = text;
    m_nIconX = dx;
    m_nIconY = dy;
    SetChanged(true);
    return true;
}

bool ClsButtonIconTextView::SetIconSize(int size)
{
    return m_iconFont.SetSize(size);
}

bool ClsButtonIconTextView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    // An unchanged pair leaves colours and highlight alone.
    if (!ChangeCallback(target, callback))
        return true;
    // The enabled state may have flipped with the callback, so the shown colours head for the new
    // set or darkened forms, and any hover highlight fades out.
    ShowColours(animationSpeedFast);
    FadeOut(m_hotLevel);
    return true;
}

bool ClsButtonIconTextView::SetSelected(bool selected)
{
    FadeTo(m_selectedLevel, selected ? kSelected : 0);
    // A selected button shows no hover highlight, and OnHot will not bring one back while it stays
    // selected.
    if (selected)
        FadeOut(m_hotLevel);
    SetChanged(true);
    return true;
}

int ClsButtonIconTextView::MinWidth() const
{
    // The wider of title and icon plus one gap, not their sum: title 60 and icon 20 with s_gap 6
    // gives 66.
    return std::max(m_title.Width(), m_icon.Width()) + s_gap;
}

bool ClsButtonIconTextView::SetWidthToFit(int height)
{
    // Only the title is measured: title 60 with s_gap 6 asks for width 72.
    SetSize(m_title.Width() + 2 * s_gap, height, 0, animationEaseOut, 1.2);
    return true;
}

bool ClsButtonIconTextView::Activate()
{
    return Press();
}

bool ClsButtonIconTextView::OnDraw(ClsViewDraw& node)
{
    // True while any of these still moves, and returned so drawing goes on.
    bool const animating = AdvanceAnimations(m_selectedLevel, m_shownColour, m_shownTextColour);
    int const corner = WidgetCorner(s_corner);
    auto fill = [&](ClsAnimatedValue const& x1, ClsAnimatedValue const& y1, ClsAnimatedValue const& x2,
                    ClsAnimatedValue const& y2, ClsColour const& colour, ClsAnimatedValue const& alpha) {
        node.Add(new ClsRoundedRectDraw(x1, y1, x2, y2, colour, alpha, corner, s_stroke));
    };
    ClsAnimatedValue const zero = AtOnce(0);
    ClsAnimatedValue const opaque = AtOnce(255);
    // While the selection fades, both the plain fill and the ring are drawn, the ring's alpha
    // following the level; once settled at 0 or at 255, only one of them.
    bool const settled = m_selectedLevel.IsFinished();
    double const level = m_selectedLevel.CurrentValue();
    if (!settled || level == 0)
        fill(zero, zero, GetWidth(), GetHeight(), m_shownColour, opaque);
    if (!settled || level == kSelected) {
        int const ring = s_selected_width;
        fill(zero, zero, GetWidth(), GetHeight(), m_shownTextColour, m_selectedLevel);
        // The inner fill is inset by the ring width on every side, so only a ring of that width
        // shows the text colour.
        fill(AtOnce(ring), AtOnce(ring), GetWidth() - ring, GetHeight() - ring, m_shownColour, opaque);
    }
    int const titleWidth = m_title.Width();
    int const iconWidth = m_icon.Width();
    // Centres icon and title as one block: width 100, title 50 and icon 20 give x0 15, the icon at
    // 15 plus dx, the title at 35.
    ClsAnimatedValue const x0 = (GetWidth() - (titleWidth + iconWidth)) / 2;
    // Vertical centring uses the settled height, not the animating one.
    int const height = int(GetHeight().FinalValue());
    node.Add(new ClsFontDraw(m_iconFont, m_icon.GetText(), x0 + m_nIconX, (height - m_icon.Height()) / 2 + m_nIconY,
        m_shownTextColour, opaque, 0, 0));
    node.Add(new ClsFontDraw(m_textFont, m_title.GetText(), x0 + iconWidth,
        (height - m_title.Height()) / 2 + s_vertical_adjustment, m_shownTextColour, opaque, 0, 0));
    return animating;
}

bool ClsButtonIconTextView::OnDraw2(ClsViewDraw& node)
{
    // Drawn above the button, so the highlight covers fill and text.
    return AddHighlight(node, s_corner);
}

// No child views to place.
bool ClsButtonIconTextView::OnResize(int, int)
{
    return false;
}

bool ClsButtonIconTextView::OnHot()
{
    // Tested against the final value, so a button already fading towards selected ignores hover
    // too.
    if (m_selectedLevel.FinalValue() != 0)
        return true;
    return ClsPressableView::OnHot();
}

bool ClsButtonIconTextView::OnKey(eKey key, bool shift, bool control)
{
    // Every key but Return goes to the focus handling.
    if (key != keyReturn)
        return ClsFocusView::OnKey(key, shift, control);
    // The flash shows the key was seen (under the pointer) even on a button that does nothing yet.
    Flash();
    CallBack();
    // CallBack's result is dropped; Return always reads as handled.
    return true;
}
