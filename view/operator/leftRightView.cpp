/*
 * Slides between two full-size views. SetSide stores a view and styles its button; Show makes both
 * sides children, crosses the two button fades and starts a loop tick; OnMessage then drives the
 * outgoing view's animation on each tick until its x has arrived, and removes that view along with
 * the incoming side's button. m_showingRight flips when a slide starts, so OnResize and OnMessage
 * already treat the incoming side as shown. Init has to run before SetLeftView or SetRightView,
 * which dereference the buttons.
 */
#include "view/operator/leftRightView.h"

#include "gui/views/atOnce.h"

namespace {

constexpr int kTickMs = 100;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 32;
constexpr int kButtonInset = 4;

// Every part of a switch moves on the same ease-in-out curve.
void Slide(ClsView& view, int x)
{
    // Views and buttons share the same duration and curve, so the slide and both fades end
    // together.
    view.SetPosition(x, 0, animationSpeedMedium, animationEaseInOut, kEaseBase);
}

void Fade(ClsView& view, double alpha)
{
    view.SetAlpha(alpha, animationSpeedMedium, animationEaseInOut, kEaseBase);
}

} // namespace

ClsLeftRightView::ClsLeftRightView()
    : m_pTimer(ClsViewTimer::MakeLoopTimer())
{
}

ClsLeftRightView::~ClsLeftRightView()
{
    Free();
}

int ClsLeftRightView::Width() const
{
    return int(GetWidth().FinalValue());
}

ClsPointer<ClsButtonView> ClsLeftRightView::MakeButton(int x)
{
    ClsPointer<ClsButtonView> button(new ClsButtonView);
    button->Init();
    PlaceAtOnce(*button, x, kButtonInset, kButtonWidth, kButtonHeight);
    return button;
}

bool ClsLeftRightView::Init(bool showRight)
{
    m_showingRight = showRight;
    m_leftButton = MakeButton(kButtonInset);
    // Placed from the width at Init. At width 0 the right button starts at 0 - 92 - 4 = -96 until
    // OnResize moves it to width - 96.
    m_rightButton = MakeButton(Width() - kButtonWidth - kButtonInset);
    return true;
}

bool ClsLeftRightView::Free()
{
    m_pTimer->Stop();
    for (ClsPointer<ClsButtonView>* button : { &m_leftButton, &m_rightButton }) {
        if (!*button)
            continue;
        // Unlinked from the tree before the widget is freed and the pointer dropped; empty
        // pointers are skipped.
        RemoveChild(*button);
        (*button)->Free();
        button->Free();
    }
    return true;
}

bool ClsLeftRightView::SetSide(
    bool right, ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour const& colour)
{
    (right ? m_rightView : m_leftView) = view;
    (right ? m_rightFlag : m_leftFlag) = flag;
    ClsButtonView& button = right ? *m_rightButton : *m_leftButton;
    button.SetTitle(title);
    button.SetColour(colour);
    button.SetArrow(right ? ClsButtonView::arrowRight : ClsButtonView::arrowLeft, right);
    button.SetCallback(
        GetThis(), right ? ViewCallback(&ClsLeftRightView::ShowRight) : ViewCallback(&ClsLeftRightView::ShowLeft));
    // With the other side shown, the view is only parked, not added: the right view at x = width,
    // the left one half a width to the left, e.g. -400 in an 800-wide view. Show adds it when it
    // slides in.
    if (m_showingRight != right) {
        PlaceAtOnce(*view, right ? Width() : -(Width() / 2), 0);
        return true;
    }
    AddChild(view);
    PlaceAtOnce(*view, 0, 0);
    // The other side's button is added after the view, so it draws on top of it; this side's own
    // button is hidden at once with duration 0.
    AddChild(right ? m_leftButton : m_rightButton);
    button.SetAlpha(0, 0, animationEaseOut, kEaseBase);
    SetChanged(true);
    return true;
}

bool ClsLeftRightView::SetLeftView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour)
{
    return SetSide(false, view, flag, title, colour);
}

bool ClsLeftRightView::SetRightView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour)
{
    return SetSide(true, view, flag, title, colour);
}

bool ClsLeftRightView::Show(bool right)
{
    if (m_showingRight == right)
        return true;
    ClsPointer<ClsButtonView> const& incoming = right ? m_rightButton : m_leftButton;
    ClsPointer<ClsButtonView> const& outgoing = right ? m_leftButton : m_rightButton;
    // The right view comes in on top of the left, which moves half a width aside beneath it; the left comes in
    // beneath the right, which slides away on top of it.
    if (right)
        AddChild(m_rightView);
    else
        AddChild(m_leftView, m_rightView);
    // The incoming side's button would lead to the side now being shown, so it fades out; the
    // outgoing side's button is added and fades in.
    Fade(*incoming, 0.0);
    AddChild(outgoing);
    Fade(*outgoing, 1.0);
    Slide(*m_leftView, right ? -(Width() / 2) : 0);
    Slide(*m_rightView, right ? 0 : Width());
    // Flipped at the start, so a second call during the slide does nothing and OnMessage can tell
    // which view is outgoing.
    m_showingRight = right;
    SetChanged(true);
    m_pTimer->Start(this, 0, kTickMs);
    return true;
}

bool ClsLeftRightView::ShowLeft(ClsPointer<ClsView> sender)
{
    (void)sender;
    return Show(false);
}

bool ClsLeftRightView::ShowRight(ClsPointer<ClsView> sender)
{
    (void)sender;
    return Show(true);
}

bool ClsLeftRightView::OnResize(int width, int height)
{
    for (ClsView* view : { m_leftView.Get(), m_rightView.Get() }) {
        if (view)
            SizeAtOnce(*view, width, height);
    }
    // Only the right button depends on the width; the left one stays at the inset.
    if (m_rightButton)
        PlaceAtOnce(*m_rightButton, width - kButtonWidth - kButtonInset, kButtonInset);
    if (m_leftView)
        PlaceAtOnce(*m_leftView, m_showingRight ? -(width / 2) : 0, 0);
    if (m_rightView)
        PlaceAtOnce(*m_rightView, m_showingRight ? 0 : width, 0);
    return true;
}

bool ClsLeftRightView::OnMessage(int id, void* data)
{
    (void)id;
    (void)data;
    ClsPointer<ClsView> const outgoing = m_showingRight ? m_leftView : m_rightView;
    ClsPointer<ClsButtonView> const incomingButton = m_showingRight ? m_rightButton : m_leftButton;
    if (!outgoing) {
        m_pTimer->Stop();
        return true;
    }
    // Advancing the animation here makes GetX report progress; ticks before the slide ends return
    // and wait.
    outgoing->DoAnimation();
    if (!outgoing->GetX().IsFinished())
        return true;
    RemoveChild(outgoing);
    RemoveChild(incomingButton);
    m_pTimer->Stop();
    Tidy();
    SetChanged(true);
    return true;
}
