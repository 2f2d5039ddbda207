/*
 * Keeps the scroll offsets m_nScrollX and m_nScrollY and moves the inner content view to their
 * negatives, with a thumb placed in proportion along the right edge. The drag, release, wheel,
 * key, press and scroll-into-view handlers each work out a target offset, hold it within 0 to
 * m_nMaxY minus the height through Clamp (or inline for X), and hand vertical targets to ScrollTo,
 * which animates content and thumb together. Whether the thumb shows is kept in m_bBarShown and
 * m_bBarHot, and one timer carries either a show or a hide message as its id. Resize and OnResize
 * re-size the content and thumb at once after the content or the frame changes.
 */
#include "gui/widgets/scrollView.h"

#include "core/base/trace.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/application.h"

#include <algorithm>

float ClsScrollBarView::s_scroll_contrast = 0.6f;
int ClsScrollView::s_scroll_width = 18;
int ClsScrollView::s_bar_width = 12;
int ClsScrollView::s_min_bar_height = 100;
int ClsScrollView::s_bar_hot = 50;

namespace {

constexpr int kBarIntervalMs = 1000;
constexpr int kLineStep = 40;
constexpr AnimationType kScrollType = animationEaseOut;
constexpr double kScrollBase = 1.6;
constexpr double kAtOnceBase = 1.2;
constexpr int kBarCorner = 5;
constexpr int kBarAlpha = 50;

ClsAnimatedValue Fixed(double value)
{
    ClsAnimatedValue fixed;
    fixed = value;
    return fixed;
}

// part / whole, at most 1; fallback when whole is not positive.
double ShareOf(double part, double whole, double fallback)
{
    // Example: ShareOf(300, 1200, 0) is 0.25, ShareOf(1500, 1200, 0) is held to 1, and a whole of
    // 0 returns the fallback instead of dividing.
    return whole > 0 ? std::min(1.0, part / whole) : fallback;
}

} // namespace

bool ClsScrollBarView::OnDraw(ClsViewDraw& node)
{
    node.Add(new ClsRoundedRectDraw(Fixed(0), Fixed(0), Fixed((int)GetWidth().FinalValue()),
        Fixed((int)GetHeight().FinalValue()), s_background_colour.contrast(s_scroll_contrast, 0), Fixed(kBarAlpha),
        kBarCorner, 0));
    return true;
}

ClsScrollView::ClsScrollView()
{
    // The content is a member, so it is added without ownership; it stays a child for the view's
    // whole life, while the thumb is added and removed by OnBarShow and OnBarHide.
    ClsView::AddChild(ClsPointer<ClsView>::NotOwning(&m_content));
}

ClsScrollView::~ClsScrollView()
{
    m_timer.Stop();
    // Only a view that OnShow registered leaves the keyboard manager, and only an existing manager
    // is asked.
    if (m_bResponder) {
        if (ClsKeyboardManager* manager = ClsKeyboardManager::Existing())
            manager->RemoveResponder(this, false);
    }
}

bool ClsScrollView::AddChild(ClsPointer<ClsView> child)
{
    // Children go into the content view so they move with the scroll offset; this view's own child
    // list holds only the content and the thumb.
    bool const added = m_content.AddChild(child);
    SetChanged(true);
    return added;
}

bool ClsScrollView::RemoveChild(ClsPointer<ClsView> child)
{
    bool const removed = m_content.RemoveChild(child);
    SetChanged(true);
    return removed;
}

bool ClsScrollView::RemoveAllChilds()
{
    m_content.RemoveAllChilds();
    SetChanged(true);
    return true;
}

int ClsScrollView::Width() const
{
    return (int)GetWidth().FinalValue();
}

int ClsScrollView::Height() const
{
    return (int)GetHeight().FinalValue();
}

int ClsScrollView::Clamp(int y) const
{
    // Range is negative when the content is shorter than the frame, so the upper bound becomes 0.
    // Example: m_nMaxY 1000 and height 400 allow 0 to 600; m_nMaxY 300 allows only 0.
    return std::clamp(y, 0, std::max(0, Range()));
}

int ClsScrollView::ThumbHeight(int height) const
{
    // The thumb's share of the frame equals the frame's share of the content, never below
    // s_min_bar_height. Example: height 400 over m_nMaxY 1600 gives 400 × 0.25 = 100; over 800 it
    // gives 200; with m_nMaxY 0 the share is 0 and the minimum applies.
    return std::max(s_min_bar_height, (int)(height * ShareOf(height, m_nMaxY, 0)));
}

void ClsScrollView::PlaceThumb(int width, int height, int ms, double base)
{
    // Centres the bar inside the s_scroll_width strip; width 500 gives 500 − 18 + 3 = 485.
    int const x = width - s_scroll_width + (s_scroll_width - s_bar_width) / 2;
    int const thumbHeight = (int)m_bar.GetHeight().FinalValue();
    // The thumb travels height minus its own height as the offset goes over the range. Example:
    // height 400, thumb 100, m_nMaxY 1600, offset 300 gives 300 × 0.25 = 75. With no range the
    // fallback 1 puts it at the end of its travel.
    int const y = (int)((height - thumbHeight) * ShareOf(m_nScrollY, m_nMaxY - height, 1));
    m_bar.SetPosition(x, y, ms, kScrollType, base);
}

// Every caller passes an offset already held within the range; ScrollTo does not clamp.
void ClsScrollView::ScrollTo(int y, int ms, bool showBar)
{
    m_nScrollY = y;
    m_content.SetYPosition(-m_nScrollY, ms, kScrollType, kScrollBase);
    PlaceThumb(Width(), Height(), ms, kScrollBase);
    if (showBar)
        OnBarShow();
    SetChanged(true);
}

void ClsScrollView::StartTimer(int id)
{
    // Without an application no timer starts and nothing is traced.
    ClsApplication* application = ClsApplication::GetSingleton();
    // Without its timer a shown thumb only goes at the next Resize.
    if (application && !m_timer.Start(&application->GetMessageLoop(), this, id, nullptr, kBarIntervalMs))
        Trace("Error: The scroll bar timer did not start\n");
}

bool ClsScrollView::Resize()
{
    // Content size and thumb are set with 0 ms, so they jump rather than animate.
    m_content.SetSize(m_nMaxX, m_nMaxY, 0, kScrollType, kAtOnceBase);
    // Content rebuilt shorter would otherwise stay scrolled past its new end, showing nothing where its rows are.
    if (int const y = Clamp(m_nScrollY); y != m_nScrollY) {
        m_nScrollY = y;
        m_content.SetYPosition(-m_nScrollY, 0, kScrollType, kAtOnceBase);
    }
    m_bar.SetSize(s_bar_width, ThumbHeight(Height()), 0, kScrollType, kAtOnceBase);
    PlaceThumb(Width(), Height(), 0, kAtOnceBase);
    return OnBarHide();
}

bool ClsScrollView::SetScrollX(int x)
{
    // Horizontal scrolling is held within m_nMaxX minus the width and moves at once, with no
    // thumb.
    m_nScrollX = std::clamp(x, 0, std::max(0, m_nMaxX - Width()));
    m_content.SetXPosition(-m_nScrollX, 0, kScrollType, kAtOnceBase);
    SetChanged(true);
    return true;
}

bool ClsScrollView::SetScrollY(int y)
{
    // A programmatic scroll animates but leaves the thumb as it is.
    ScrollTo(Clamp(y), animationSpeedMedium, false);
    return true;
}

bool ClsScrollView::AllowScroll(bool allow)
{
    m_bScrollingAllowed = allow;
    return true;
}

bool ClsScrollView::OnBarShow()
{
    if (!m_bBarShown) {
        m_bBarShown = true;
        if (m_nMaxY > Height()) {
            ClsView::AddChild(ClsPointer<ClsView>::NotOwning(&m_bar));
            SetChanged(true);
        }
    }
    // Each call restarts the hide countdown, so a thumb shown by scrolling goes a second after the
    // last scroll; while the pointer rests in the zone no hide is scheduled.
    m_timer.Stop();
    if (!m_bBarHot)
        StartTimer(messageHideBar);
    return true;
}

bool ClsScrollView::OnBarHide()
{
    if (m_bBarShown) {
        ClsView::RemoveChild(ClsPointer<ClsView>::NotOwning(&m_bar));
        m_bBarShown = false;
        SetChanged(true);
    }
    m_timer.Stop();
    return true;
}

bool ClsScrollView::IsDraggable(int x, int)
{
    // Refusing the press when the content fits leaves it to the views beneath.
    if (!m_bScrollingAllowed || m_nMaxY <= Height())
        return false;
    // Brings the content's animation up to now before its current position is read.
    m_content.DoAnimation();
    if (!m_content.GetY().IsFinished()) {
        // A press on a list still gliding stops it where it is, and never clicks the row beneath.
        m_nScrollY = -(int)m_content.GetY().CurrentValue();
        m_content.SetYPosition(-m_nScrollY, 0, kScrollType, kAtOnceBase);
        PlaceThumb(Width(), Height(), 0, kAtOnceBase);
        ClearClick();
    }
    // A press outside the bar zone records the offsets that OnDrag subtracts the total drag from;
    // a press in the zone shows the thumb instead.
    if (x <= Width() - s_bar_hot) {
        m_nPressScrollX = m_nScrollX;
        m_nPressScrollY = m_nScrollY;
    } else {
        OnBarShow();
    }
    SetChanged(true);
    return true;
}

bool ClsScrollView::OnShow(bool shown)
{
    // Repeated calls with the same state do nothing, so the responder is added or removed once.
    if (shown == m_bResponder)
        return true;
    ClsKeyboardManager* manager = shown ? ClsKeyboardManager::GetSingleton() : ClsKeyboardManager::Existing();
    if (manager && shown)
        manager->AddResponder(this, false);
    else if (manager)
        manager->RemoveResponder(this, false);
    m_bResponder = shown;
    return true;
}

// Draws nothing itself; the content and the thumb are children and draw themselves.
bool ClsScrollView::OnDraw(ClsViewDraw&)
{
    return true;
}

bool ClsScrollView::OnResize(int width, int height)
{
    // Example: m_nMaxY 1000, offset 700, height growing to 500 brings the offset to 500. When
    // scrolling is off or the content fits the offset goes to 0, and an offset already 0 returns
    // without touching anything.
    if (m_bScrollingAllowed && m_nMaxY > height)
        m_nScrollY = std::min(m_nScrollY, m_nMaxY - height);
    else if (m_nScrollY > 0)
        m_nScrollY = 0;
    else
        return true;
    m_content.SetYPosition(-m_nScrollY, 0, kScrollType, kAtOnceBase);
    m_bar.SetSize(s_bar_width, ThumbHeight(height), 0, kScrollType, kAtOnceBase);
    PlaceThumb(width, height, 0, kAtOnceBase);
    SetChanged(true);
    return true;
}

void ClsScrollView::OnScrollIntoView(ClsRect& rect)
{
    // Example with height 400: a rectangle from 350 to 450 gives a shift of 50; one from 300 to
    // 800 gives 400, which would push its top out, so the shift becomes 300 and its top aligns;
    // one from −50 to 20 gives −50 and scrolls up.
    int shift = std::max(0, rect.m_y2 - Height());
    if (rect.m_y1 - shift < 0)
        shift = rect.m_y1;
    int const target = Clamp(m_nScrollY + shift);
    if (target == m_nScrollY)
        return;
    // The rectangle is moved by the same amount so the caller sees where it will stand after the
    // scroll.
    rect.Translate(0, m_nScrollY - target);
    ScrollTo(target, animationSpeedMedium, false);
}

// Stops any pending show, schedules a hide if the thumb is up, and clears the hot flag.
bool ClsScrollView::OnCool()
{
    m_timer.Stop();
    if (m_bBarShown)
        StartTimer(messageHideBar);
    m_bBarHot = false;
    return true;
}

bool ClsScrollView::OnMouseMove(int x, int)
{
    if (!m_bScrollingAllowed)
        return false;
    // The zone is the rightmost s_bar_hot pixels: width 500 puts it at x above 450.
    bool const inZone = x > Width() - s_bar_hot;
    if (inZone && !m_bBarHot) {
        // A pointer resting in the zone for a second brings the thumb up; a shown thumb stays while it rests.
        m_timer.Stop();
        if (!m_bBarShown)
            StartTimer(messageShowBar);
        m_bBarHot = true;
    } else if (!inZone && m_bBarHot) {
        m_timer.Stop();
        if (m_bBarShown)
            StartTimer(messageHideBar);
        m_bBarHot = false;
    }
    return false;
}

bool ClsScrollView::OnDrag(int x, int y, int dx, int dy)
{
    int const height = Height();
    // x − dx is where the press began, so a drag that starts on the content stays a content drag
    // even when it crosses into the zone.
    if (x - dx <= Width() - s_bar_hot) {
        m_bThumbDrag = false;
        m_nScrollY = Clamp(m_nPressScrollY - dy);
    } else {
        m_bThumbDrag = true;
        int const along = height < 1 ? 0 : std::clamp(y, 0, height);
        // The pointer's place down the frame maps to the same share of the range. Example: height
        // 400, y 100, range 1200 gives 300.
        m_nScrollY = m_nMaxY < 1 ? 0 : Clamp((int)(Range() * ShareOf(along, height, 0)));
    }
    // Every step animates, so the content trails the pointer slightly and comes to rest smoothly.
    ScrollTo(m_nScrollY, animationSpeedMedium, true);
    return true;
}

bool ClsScrollView::OnRelease(int x, int, float, float vy)
{
    // A thumb drag ends without a fling; the hide is scheduled only when released outside the
    // zone.
    if (m_bThumbDrag) {
        if (x < Width() - s_bar_hot)
            StartTimer(messageHideBar);
        return true;
    }
    // The fling: the long ease-out of the animation is the deceleration and the clamp the end stop.
    double const factor = animationSpeedSlow != 0 ? (double)animationSpeedMedium / animationSpeedSlow : 1.0;
    // An upward flick (negative vy) scrolls down. Example: vy −1.5 with a factor of 0.5 gives 375
    // pixels.
    double const distance = vy * -500.0 * factor;
    ScrollTo(Clamp(m_nScrollY + (int)distance), animationSpeedSlow, false);
    return true;
}

bool ClsScrollView::OnScroll(int delta)
{
    // A positive delta moves toward the top; the thumb shows only when the offset changes.
    int const y = Clamp(m_nScrollY - delta);
    if (y != m_nScrollY)
        ScrollTo(y, animationSpeedMedium, true);
    return true;
}

bool ClsScrollView::OnString(ClsString const&)
{
    return false;
}

bool ClsScrollView::OnKey(eKey key, bool, bool)
{
    int y;
    switch (key) {
    case keyUp:
        y = m_nScrollY - kLineStep;
        break;
    case keyDown:
        y = m_nScrollY + kLineStep;
        break;
    case keyEnd:
        // m_nMaxY overshoots the range on purpose; Clamp brings it to the last offset.
        y = m_nMaxY;
        break;
    case keyHome:
        y = 0;
        break;
    case keyPageUp:
        // Page keys move by one full frame height.
        y = m_nScrollY - Height();
        break;
    case keyPageDown:
        y = m_nScrollY + Height();
        break;
    default:
        return false;
    }
    y = Clamp(y);
    if (y != m_nScrollY)
        ScrollTo(y, animationSpeedMedium, true);
    return true;
}

bool ClsScrollView::OnCommand(eCommand, ClsString&)
{
    return false;
}

bool ClsScrollView::OnMessage(int id, void*)
{
    if (id == messageShowBar)
        OnBarShow();
    else if (id == messageHideBar)
        OnBarHide();
    // Any other id is accepted and ignored.
    return true;
}
