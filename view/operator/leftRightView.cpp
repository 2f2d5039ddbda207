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
    m_rightButton = MakeButton(Width() - kButtonWidth - kButtonInset);
    return true;
}

bool ClsLeftRightView::Free()
{
    m_pTimer->Stop();
    for (ClsPointer<ClsButtonView>* button : { &m_leftButton, &m_rightButton }) {
        if (!*button)
            continue;
        RemoveChild(*button);
        (*button)->Free();
        button->Free();
    }
    return true;
}

void ClsLeftRightView::SetupButton(ClsButtonView& button, ClsString const& title, ClsColour const& colour,
    ClsButtonView::ArrowType arrow, bool atRight)
{
    button.SetTitle(title);
    button.SetColour(colour);
    button.SetArrow(arrow, atRight);
}

bool ClsLeftRightView::SetLeftView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour)
{
    m_leftView = view;
    m_leftFlag = flag;
    SetupButton(*m_leftButton, title, colour, ClsButtonView::arrowLeft, false);
    m_leftButton->SetCallback(GetThis(), ViewCallback(&ClsLeftRightView::ShowLeft));
    if (m_showingRight) {
        PlaceAtOnce(*m_leftView, -(Width() / 2), 0);
        return true;
    }
    AddChild(m_leftView);
    PlaceAtOnce(*m_leftView, 0, 0);
    AddChild(m_rightButton);
    m_leftButton->SetAlpha(0, 0, animationEaseOut, kEaseBase);
    SetChanged(true);
    return true;
}

bool ClsLeftRightView::SetRightView(ClsPointer<ClsView> view, bool flag, ClsString const& title, ClsColour colour)
{
    m_rightView = view;
    m_rightFlag = flag;
    SetupButton(*m_rightButton, title, colour, ClsButtonView::arrowRight, true);
    m_rightButton->SetCallback(GetThis(), ViewCallback(&ClsLeftRightView::ShowRight));
    if (!m_showingRight) {
        PlaceAtOnce(*m_rightView, Width(), 0);
        return true;
    }
    AddChild(m_rightView);
    PlaceAtOnce(*m_rightView, 0, 0);
    AddChild(m_leftButton);
    m_rightButton->SetAlpha(0, 0, animationEaseOut, kEaseBase);
    SetChanged(true);
    return true;
}

bool ClsLeftRightView::ShowLeft(ClsPointer<ClsView> sender)
{
    (void)sender;
    if (!m_showingRight)
        return true;
    // In underneath the right view, which slides away on top of it.
    AddChild(m_leftView, m_rightView);
    Fade(*m_leftButton, 0.0);
    AddChild(m_rightButton);
    Fade(*m_rightButton, 1.0);
    Slide(*m_leftView, 0);
    Slide(*m_rightView, Width());
    m_showingRight = false;
    SetChanged(true);
    m_pTimer->Start(this, 0, kTickMs);
    return true;
}

bool ClsLeftRightView::ShowRight(ClsPointer<ClsView> sender)
{
    (void)sender;
    if (m_showingRight)
        return true;
    // On top of the left view, which moves half a width aside beneath it.
    AddChild(m_rightView);
    Fade(*m_rightButton, 0.0);
    AddChild(m_leftButton);
    Fade(*m_leftButton, 1.0);
    Slide(*m_leftView, -(Width() / 2));
    Slide(*m_rightView, 0);
    m_showingRight = true;
    SetChanged(true);
    m_pTimer->Start(this, 0, kTickMs);
    return true;
}

bool ClsLeftRightView::OnResize(int width, int height)
{
    for (ClsView* view : { m_leftView.Get(), m_rightView.Get() }) {
        if (view)
            SizeAtOnce(*view, width, height);
    }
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
