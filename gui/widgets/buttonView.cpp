/*
 * Draws the push button: a rounded fill, a title centred together with an optional arrow glyph,
 * and in the second pass the hover highlight and, when focused, a focus ring in the text colour.
 * Style values are shared statics. It also provides the default text and background colours, made
 * once from the main colour's hue and kept in function-local statics. It defines IconText and
 * SetButtonTitle, which ClsButtonIconTextView uses too. Init must run before titles are measured
 * or drawn.
 */
#include "gui/widgets/buttonView.h"

#include "core/base/directories.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/widgets/focusRing.h"

bool ClsButtonView::s_use_bold_text = true;
int ClsButtonView::s_text_size = 13;
int ClsButtonView::s_icon_size = 20;
int ClsButtonView::s_corner = 4;
int ClsButtonView::s_gap = 8;
int ClsButtonView::s_icon_gap = 4;
bool ClsButtonView::s_use_uppercase = true;
int ClsButtonView::s_vertical_adjustment = -1;
int ClsButtonView::s_icon_vertical_adjustment = -1;
int ClsButtonView::s_stroke = 0;
ClsString ClsButtonView::s_icon_font_name = "faticons_normal.ttf";

namespace {

constexpr int kHotLevel = 92;
// Applied at draw time only; the set text colour is never changed by disabling.
constexpr float kDisabledTitleDarker = 0.3f;

unsigned long ArrowGlyph(int type)
{
    switch (type) {
    case ClsButtonView::arrowLeft:
        return 0xE016;
    case ClsButtonView::arrowRight:
        return 0xE00B;
    case ClsButtonView::arrowPlay:
        return 0xE002;
    case ClsButtonView::arrowUp:
        return 0xE01A;
    // No glyph: IconText then yields empty text, the arrow has width 0 and the title is centred
    // alone.
    default:
        return 0;
    }
}

// The held colour lives until exit; its hue follows the main colour as it was at first use.
ClsColour HeldColour(ClsColour& held, bool& made, float brightness, ClsColour* replacement)
{
    // Done on first call only: saturation 0 and the given brightness, 1 for text and 0 for
    // background.
    if (!made) {
        float h, s, b;
        ClsView::s_main_colour.getHSB(h, s, b);
        held = ClsColour(h, 0.0f, brightness);
        made = true;
    }
    // Applied after creation, so a replacement on the very first call is what stays held.
    if (replacement)
        held = *replacement;
    return held;
}

} // namespace

ClsString IconText(unsigned long codePoint)
{
    ClsString text;
    // Code point 0 adds nothing, leaving the text empty.
    if (codePoint)
        text.AddCodePoint(codePoint);
    return text;
}

bool SetButtonTitle(ClsView& view, ClsFontString& held, ClsString const& title, bool uppercase)
{
    ClsString const text = uppercase ? title.Upper() : title;
    // Compared after upper-casing, so with uppercase on, "ok" after "OK" is no change.
    if (text != held.GetText()) {
        held = text;
        view.SetChanged(true);
    }
    return true;
}

ClsColour ClsButtonView::s_default_text_colour(ClsColour* colour)
{
    // Shared by every caller for the program's life, including the icon-text buttons'
    // constructors.
    static ClsColour held;
    static bool made = false;
    return HeldColour(held, made, 1.0f, colour);
}

ClsColour ClsButtonView::s_default_background_colour(ClsColour* colour)
{
    static ClsColour held;
    static bool made = false;
    return HeldColour(held, made, 0.0f, colour);
}

ClsButtonView::ClsButtonView()
    : ClsPressableView(kHotLevel)
    , m_colour(s_default_background_colour())
    , m_textColour(s_default_text_colour())
{
}

bool ClsButtonView::Init()
{
    m_textFont.Init(g_directoryResource + (s_use_bold_text ? s_bold_font_name : s_font_name), s_text_size);
    m_iconFont.Init(g_directoryResource + s_icon_font_name, s_icon_size);
    m_title.setFont(m_textFont);
    m_arrow.setFont(m_iconFont);
    return true;
}

bool ClsButtonView::SetColour(ClsColour const& colour)
{
    if (!(colour == m_colour)) {
        m_colour = colour;
        SetChanged(true);
    }
    return true;
}

bool ClsButtonView::SetTextColour(ClsColour const& colour)
{
    if (!(colour == m_textColour)) {
        m_textColour = colour;
        SetChanged(true);
    }
    return true;
}

bool ClsButtonView::SetTitle(ClsString const& title)
{
    return SetButtonTitle(*this, m_title, title, s_use_uppercase);
}

bool ClsButtonView::SetArrow(ArrowType type, bool atRight)
{
    // The glyph is re-rendered only when type or side differs.
    if (type != m_nArrowType || atRight != m_bArrowAtRight) {
        m_nArrowType = type;
        m_bArrowAtRight = atRight;
        m_arrow = IconText(ArrowGlyph(type));
        SetChanged(true);
    }
    return true;
}

bool ClsButtonView::SetCallback(ClsPointer<ClsView> target, ClsViewCallback callback)
{
    // ChangeCallback's result is not needed here; this button reads its enabled state at draw
    // time.
    ChangeCallback(target, callback);
    return true;
}

int ClsButtonView::MinWidth() const
{
    return m_title.Width() + s_gap;
}

bool ClsButtonView::SetWidthToFit(int height)
{
    SetSize(m_title.Width() + 2 * s_gap, height, 0, animationEaseOut, 1.2);
    return true;
}

int ClsButtonView::TitleX() const
{
    // Centres title and arrow as one block: width 120, title 60 and arrow 20 give x0 20; the title
    // starts at 40 with the arrow at left, at 20 with it at right.
    int const x0 = (int(GetWidth().FinalValue()) - (m_title.Width() + m_arrow.Width())) / 2;
    return m_bArrowAtRight ? x0 : x0 + m_arrow.Width();
}

int ClsButtonView::ArrowX() const
{
    // Measured from the edge, not from the block: width 120, arrow 20 and s_icon_gap 4 put a right
    // arrow at 96.
    return m_bArrowAtRight ? int(GetWidth().FinalValue()) - (m_arrow.Width() + s_icon_gap) : s_icon_gap;
}

bool ClsButtonView::Activate()
{
    return Press();
}

bool ClsButtonView::OnDraw(ClsViewDraw& node)
{
    bool const animating = AdvanceAnimations(m_colour, m_textColour);
    node.Add(new ClsRoundedRectDraw(
        AtOnce(0), AtOnce(0), GetWidth(), GetHeight(), m_colour, AtOnce(255), WidgetCorner(s_corner), s_stroke));
    // A disabled button darkens its text by kDisabledTitleDarker; the fill keeps its colour.
    ClsColour const textColour = IsEnabled() ? m_textColour : m_textColour.darker(kDisabledTitleDarker, 0);
    int const titleWidth = m_title.Width();
    int const arrowWidth = m_arrow.Width();
    ClsAnimatedValue const x0 = (GetWidth() - (titleWidth + arrowWidth)) / 2;
    int const height = int(GetHeight().FinalValue());
    // Centred on the font size, not the measured text: height 36 and size 13 give 11, then 10 with
    // the adjustment -1.
    int const titleY = (height - s_text_size) / 2 + s_vertical_adjustment;
    int const arrowY = (height - s_icon_size) / 2 + s_icon_vertical_adjustment;
    auto title = [&](ClsAnimatedValue const& x) {
        node.Add(new ClsFontDraw(m_textFont, m_title.GetText(), x, titleY, textColour, AtOnce(255), 0, 0));
    };
    auto arrow = [&] {
        node.Add(
            new ClsFontDraw(m_iconFont, m_arrow.GetText(), AtOnce(ArrowX()), arrowY, textColour, AtOnce(255), 0, 0));
    };
    // The title leaves room for the arrow's width on its side, while the arrow itself is drawn at
    // ArrowX by its edge.
    if (m_bArrowAtRight) {
        title(x0);
        arrow();
    } else {
        arrow();
        title(x0 + arrowWidth);
    }
    return animating;
}

bool ClsButtonView::OnDraw2(ClsViewDraw& node)
{
    // The highlight first, so the focus ring is drawn over it.
    bool const animating = AddHighlight(node, s_corner);
    // In the title's colour, which every button sets to read against its own fill.
    if (HasFocus())
        AddFocusRing(
            node, int(GetWidth().FinalValue()), int(GetHeight().FinalValue()), m_textColour, WidgetCorner(s_corner));
    return animating;
}

bool ClsButtonView::OnResize(int, int)
{
    // No child views to place.
    return false;
}

bool ClsButtonView::OnKey(eKey key, bool shift, bool control)
{
    // Activate's result becomes the key's result.
    if (key == keyReturn)
        return Activate();
    return ClsFocusView::OnKey(key, shift, control);
}
