/*
 * Lays out a row of tab buttons along the bottom of the view, above the display's bottom safe-area
 * inset, shows the selected tab's content above them, and draws a strip with a selection bar whose
 * two edges animate to the selected button's span. AddTab and OnResize place the buttons through
 * Layout and TabSpan, which share the width by weight. SelectTab swaps which content is a child
 * and moves the bar. The tab view hit-tests clicks itself against the buttons' current x
 * positions. OnShow rereads the safe-area inset and relays out when it has changed.
 */
#include "gui/widgets/tabView.h"

#include "core/base/directories.h"
#include "core/base/utilities.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/raster.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/display.h"
#include "gui/views/displayView.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/buttonView.h"

int ClsTabButtonView::s_text_size = 12;
int ClsTabButtonView::s_y_1 = 5;
int ClsTabButtonView::s_y_2 = 20;
int ClsTabView::s_height = 70;
int ClsTabView::s_bar_height = 6;

namespace {

constexpr int kTabHotLevel = 64;

// Truncates the width's final value to int, so layout and drawing work from the size the view ends
// at rather than a value still moving.
int Width(ClsView const& view)
{
    return static_cast<int>(view.GetWidth().FinalValue());
}

int Height(ClsView const& view)
{
    return static_cast<int>(view.GetHeight().FinalValue());
}

// A surface without pixels measures 0 x 0 whatever its bounds say; otherwise the size is the
// bounds' extent, e.g. x1 = 4, x2 = 36 gives width 32.
void PictureSize(ClsSurface const& picture, int& width, int& height)
{
    unsigned char* pixels;
    int x1, y1, x2, y2, scale;
    unsigned long stride;
    picture.Get(pixels, x1, y1, x2, y2, scale, stride);
    width = pixels ? x2 - x1 : 0;
    height = pixels ? y2 - y1 : 0;
}

} // namespace

ClsTabButtonView::ClsTabButtonView()
    : ClsPressableView(kTabHotLevel)
{
}

bool ClsTabButtonView::Init(ClsString const& iconFile, ClsString const& title)
{
    // On failure the icon is freed so that HasPicture and OnDraw see no pixels, and the return
    // comes before the title is set.
    if (!ClsDisplayPng().OpenFile(iconFile, m_icon)) {
        m_icon.Free();
        return false;
    }
    // The picture takes the same colour as the title drawn below it.
    colourRGB const colour = ClsButtonView::s_default_text_colour();
    colourize(m_icon, colour.r, colour.g, colour.b);
    (void)m_font.Init(g_directoryResource + ClsView::s_font_name, s_text_size);
    // The title measures its width with m_font, the font OnDraw draws it with, so its centring
    // matches what is drawn.
    m_title.setFont(m_font);
    m_title = title;
    return true;
}

bool ClsTabButtonView::HasPicture() const
{
    int width, height;
    PictureSize(m_icon, width, height);
    return width > 0;
}

bool ClsTabButtonView::OnDraw(ClsViewDraw& node)
{
    int const width = Width(*this);
    int const height = Height(*this);
    int pictureWidth, pictureHeight;
    PictureSize(m_icon, pictureWidth, pictureHeight);
    // The picture is centred across and raised s_y_1 above the middle: a 100-wide button and a
    // 32-wide picture give x = 34.
    if (pictureWidth > 0)
        node.Add(new ClsSurfaceDraw(m_icon, (width - pictureWidth) / 2, (height - pictureHeight) / 2 - s_y_1, false));
    // A title as wide as the button or wider would run into the neighbours.
    if (!m_title.GetText().IsEmpty() && m_title.Width() < width)
        node.Add(new ClsFontDraw(m_font, m_title.GetText(), AtOnce((width - m_title.Width()) / 2),
            height - (s_y_1 + s_y_2), ClsButtonView::s_default_text_colour(), AtOnce(255), 0, 0));
    // Nothing drawn here animates, so no further frame is asked for.
    return false;
}

bool ClsTabButtonView::OnDraw2(ClsViewDraw& node)
{
    // The highlight is drawn only while a pointer is over the button.
    if (!hasPointer())
        return false;
    // A rectangle over the whole button in the text colour, with the hot level as its alpha; true
    // while that level is still changing, so drawing goes on.
    ClsAnimatedValue const& level = CurrentHotLevel();
    node.Add(new ClsRectDraw(
        AtOnce(0), 0, AtOnce(Width(*this)), Height(*this), ClsButtonView::s_default_text_colour(), level));
    return !level.IsFinished();
}

// Nothing to redo: OnDraw reads the size afresh each time.
bool ClsTabButtonView::OnResize(int, int)
{
    return false;
}

bool ClsTabButtonView::OnHot()
{
    Highlight();
    return true;
}

ClsTabView::~ClsTabView()
{
    Free();
}

bool ClsTabView::Free()
{
    // Removes every button and every content, shown or not, then empties the list.
    for (Tab& tab : m_tabs) {
        RemoveChild(tab.button);
        RemoveChild(tab.content);
    }
    m_tabs.RemoveAll();
    // Reset so that the next AddTab's weights are shared from zero.
    m_fTotalWeight = 0;
    return true;
}

// x is the sum of the rounded spans before the tab, so each tab starts where the previous one
// ended; at width 100 with three weights of 1, each span is 33 and tab 2 has x = 66 and w = 33,
// ending at 99.
void ClsTabView::TabSpan(unsigned long index, int width, int& x, int& w) const
{
    // Weights that add up to nothing positive would divide by zero: such a bar is shared equally.
    bool const weighted = m_fTotalWeight > 0;
    auto span = [&](unsigned long i) {
        return weighted ? Round(width * m_tabs[i].weight / m_fTotalWeight)
                        : Round(static_cast<double>(width) / static_cast<double>(m_tabs.GetCount()));
    };
    x = 0;
    for (unsigned long i = 0; i < index; i++)
        x += span(i);
    w = span(index);
}

// Both edges ease out over ms; Layout passes 0, so a resize snaps the bar into place.
void ClsTabView::SetBar(int left, int right, int ms)
{
    m_barLeft.AddAnimation(left, ms, animationEaseOut, 1.2);
    m_barRight.AddAnimation(right, ms, animationEaseOut, 1.2);
}

// With height 800, s_height 70 and an inset of 34, barTop is 696; the selected tab's bar is set
// only when contents are placed, that is, from OnResize.
void ClsTabView::Layout(int width, int height, bool placeContents)
{
    int const barTop = height - (s_height + m_nBottomInset);
    for (unsigned long i = 0; i < m_tabs.GetCount(); i++) {
        int x, w;
        TabSpan(i, width, x, w);
        PlaceAtOnce(*m_tabs[i].button, x, barTop, w, s_height);
        if (placeContents && m_tabs[i].content)
            PlaceAtOnce(*m_tabs[i].content, 0, 0, width, barTop);
        if (placeContents && m_tabs[i].button->IsSelected())
            SetBar(x, x + w, 0);
    }
}

// The button's Init result is ignored, so a bad picture still yields a button; the content is only
// placed here and becomes a child only through SelectTab.
bool ClsTabView::AddTab(ClsString const& iconFile, ClsString const& title, ClsPointer<ClsView> content, double weight)
{
    ClsPointer<ClsTabButtonView> button(new ClsTabButtonView);
    (void)button->Init(iconFile, title);
    (void)m_tabs.Add(Tab { button, content, weight });
    m_fTotalWeight += weight;
    int const width = Width(*this);
    int const height = Height(*this);
    // Without placing contents, so the existing ones keep their place; only the new one is placed
    // below.
    Layout(width, height, false);
    if (content)
        PlaceAtOnce(*content, 0, 0, width, height - (s_height + m_nBottomInset));
    AddChild(button);
    SetChanged(true);
    return true;
}

// An index past the last tab deselects every button, removes every content and leaves the bar
// where it is.
bool ClsTabView::SelectTab(unsigned long index)
{
    for (unsigned long i = 0; i < m_tabs.GetCount(); i++) {
        Tab& tab = m_tabs[i];
        tab.button->SetSelected(i == index);
        if (i != index) {
            RemoveChild(tab.content);
            continue;
        }
        // A content already shown is refused by AddChild and keeps its place among the children.
        AddChild(tab.content);
        int x, w;
        TabSpan(i, Width(*this), x, w);
        // Unlike Layout, the bar slides to the new button at animationSpeedFast.
        SetBar(x, x + w, animationSpeedFast);
    }
    SetChanged(true);
    return true;
}

bool ClsTabView::OnShow(bool shown)
{
    // Hiding changes nothing; only showing rereads the inset.
    if (!shown)
        return true;
    // The inset can be read only when the root is a display view with a display.
    auto* root = dynamic_cast<ClsDisplayView*>(GetRoot().Get());
    ClsDisplay* display = root ? root->GetDisplay() : nullptr;
    if (!display)
        return true;
    int top, bottom, left, right;
    // Only a changed inset relays out: a move from 0 to 34 at height 800 raises barTop from 730 to
    // 696.
    if (display->GetSafeArea(top, bottom, left, right) && bottom != m_nBottomInset) {
        m_nBottomInset = bottom;
        OnResize(Width(*this), Height(*this));
        SetChanged(true);
    }
    return true;
}

bool ClsTabView::OnDraw(ClsViewDraw& node)
{
    int const width = Width(*this);
    int const height = Height(*this);
    int const barTop = height - (s_height + m_nBottomInset);
    // The strip covers the inset area below the buttons as well.
    node.Add(new ClsRectDraw(AtOnce(0), barTop, AtOnce(width), height, ClsView::s_main_colour, AtOnce(255)));
    // The bar's edges advance each frame; moving is returned so that drawing goes on until they
    // arrive.
    bool const moving = AdvanceAnimations(m_barLeft, m_barRight);
    node.Add(new ClsRectDraw(
        m_barLeft, barTop, m_barRight, barTop + s_bar_height, ClsButtonView::s_default_text_colour(), AtOnce(255)));
    return moving;
}

bool ClsTabView::OnResize(int width, int height)
{
    Layout(width, height, true);
    return true;
}

long ClsTabView::HitTab(int x, int y) const
{
    // A point on or above the bar's top line hits no tab.
    if (y <= Height(*this) - (s_height + m_nBottomInset))
        return -1;
    for (unsigned long i = 0; i < m_tabs.GetCount(); i++) {
        ClsTabButtonView const& button = *m_tabs[i].button;
        // The button's current x, so during a move a click hits the button where it is drawn.
        int const left = Round(button.GetX().CurrentValue());
        if (left <= x && x < left + Width(button))
            return static_cast<long>(i);
    }
    return -1;
}

bool ClsTabView::IsClickable(int x, int y)
{
    // Only points over a button count as clickable.
    return HitTab(x, y) >= 0;
}

bool ClsTabView::OnClick(int x, int y)
{
    long const hit = HitTab(x, y);
    if (hit >= 0)
        SelectTab(static_cast<unsigned long>(hit));
    // True even when no tab was hit.
    return true;
}
