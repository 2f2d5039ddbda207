/*
 * Keeps the screens in m_stack, whose tail is the top, and popped screens still sliding away in
 * m_leaving. Add slides a new screen in from the right or, for a popup, from below, over the old
 * top, which moves half a width left; PopView reverses this. One shared button is moved onto
 * whichever top has hasButton set and pops when pressed. A loop timer ticking every 100 ms lets
 * OnMessage drop covered screens from the child list once the top has arrived, drop leaving
 * screens once they arrive, and stop when nothing moves.
 */
#include "gui/widgets/stackView.h"

#include "gui/views/focusView.h"

int ClsStackView::s_size = 80;
int ClsStackView::s_gap = 4;

namespace {

constexpr int kTickMs = 100;
constexpr int kHeaderHeight = 40;

void Slide(ClsView& view, int x, int y)
{
    view.SetPosition(x, y, animationSpeedMedium, animationEaseOut, 1.2);
}

void MoveAtOnce(ClsView& view, int x, int y)
{
    view.SetPosition(x, y, 0, animationEaseOut, 1.2);
}

// A screen's movement has ended when the axis it moves along has nothing left to animate.
bool Arrived(ClsStackView::Entry const& entry)
{
    entry.view->DoAnimation();
    // Popups move vertically and pushed screens horizontally, so only that axis is checked.
    return entry.popup ? entry.view->GetY().IsFinished() : entry.view->GetX().IsFinished();
}

} // namespace

ClsStackView::ClsStackView()
    : m_pTimer(ClsViewTimer::MakeLoopTimer())
{
}

ClsStackView::~ClsStackView()
{
    m_pTimer->Stop();
    ReleaseScreens();
}

void ClsStackView::ReleaseScreens()
{
    for (Entry const& entry : m_stack) {
        // The back-pointer is cleared only when it still points here.
        if (entry.view->m_pStack == this)
            entry.view->m_pStack = nullptr;
    }
}

int ClsStackView::Width() const
{
    return int(GetWidth().FinalValue());
}

int ClsStackView::Height() const
{
    return int(GetHeight().FinalValue());
}

bool ClsStackView::Init()
{
    m_button.Init();
    MoveAtOnce(m_button, s_gap, s_gap);
    m_button.SetSize(s_size - 2 * s_gap, kHeaderHeight - 2 * s_gap, 0, animationEaseOut, 1.2);
    m_button.SetCallback(GetThis(), ViewCallback(&ClsStackView::PopView));
    return true;
}

bool ClsStackView::IsOnStack(ClsView const* view) const
{
    for (Entry const& entry : m_stack)
        if (entry.view.Get() == view)
            return true;
    return false;
}

bool ClsStackView::AddView(ClsPointer<ClsStackableView> view)
{
    return Add(view, ClsPointer<ClsStackableView>(), false, true);
}

bool ClsStackView::PushView(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent)
{
    return Add(view, parent, false, false);
}

bool ClsStackView::PopupView(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent)
{
    return Add(view, parent, true, false);
}

bool ClsStackView::Add(ClsPointer<ClsStackableView> view, ClsPointer<ClsStackableView> parent, bool popup, bool atOnce)
{
    // A screen already on the stack is refused; an empty pointer still moves the old top aside and
    // takes its button without adding anything.
    if (view && IsOnStack(view.Get()))
        return false;
    int const width = Width();
    int const height = Height();
    bool const wasEmpty = m_stack.IsEmpty();
    if (!wasEmpty) {
        ClsStackableView& top = *m_stack.GetTail()->data.view;
        // AddView moves the old top aside at once; a popup leaves it where it is.
        if (atOnce)
            top.SetXPosition(-(width / 2), 0, animationEaseOut, 1.2);
        else if (!popup)
            top.SetXPosition(-(width / 2), animationSpeedMedium, animationEaseOut, 1.2);
        top.RemoveChild(m_button.GetThis());
    }
    if (view) {
        if (!wasEmpty && !atOnce) {
            // The new screen starts just off the right edge or, for a popup, just below the
            // bottom, then slides to 0, 0.
            MoveAtOnce(*view, popup ? 0 : width, popup ? height : 0);
            Slide(*view, 0, 0);
        } else {
            MoveAtOnce(*view, 0, 0);
        }
        view->SetSize(width, height, 0, animationEaseOut, 1.2);
        Entry entry;
        entry.view = view;
        entry.parent = parent.Weak();
        entry.popup = popup;
        // The first screen on an empty stack gets no button unless it is a popup.
        entry.hasButton = !wasEmpty || popup;
        m_stack.AddTail(entry);
        view->m_pStack = this;
        AddChild(view);
        if (entry.hasButton)
            ShowButtonOn(entry);
    }
    SetChanged(true);
    StartTimer();
    return true;
}

void ClsStackView::ShowButtonOn(Entry const& entry)
{
    m_button.SetTitle(entry.popup ? "Done" : "Back");
    m_button.SetArrow(entry.popup ? ClsButtonView::arrowNone : ClsButtonView::arrowLeft, false);
    MoveAtOnce(m_button, s_gap, s_gap);
    entry.view->AddChild(ClsPointer<ClsView>::NotOwning(&m_button));
}

void ClsStackView::StartTimer()
{
    m_pTimer->Start(this, 0, kTickMs);
}

bool ClsStackView::PopView(ClsPointer<ClsView>)
{
    int const width = Width();
    int const height = Height();
    Entry popped;
    // The bottom screen is never popped; with one screen left this only slides it back to 0, 0 and
    // tells nobody.
    if (m_stack.GetCount() >= 2) {
        popped = m_stack.RemoveTail();
        if (popped.view->m_pStack == this)
            popped.view->m_pStack = nullptr;
        Slide(*popped.view, popped.popup ? 0 : width, popped.popup ? height : 0);
        popped.view->RemoveChild(m_button.GetThis());
        m_leaving.AddTail(popped);
    }
    if (!m_stack.IsEmpty()) {
        Entry const& top = m_stack.GetTail()->data;
        Slide(*top.view, 0, 0);
        // Beneath the leaving screen, which stays above it while it slides away.
        if (top.view->GetParent().Get() != this)
            AddChild(top.view, popped.view);
        if (top.hasButton)
            ShowButtonOn(top);
    }
    ClsFocusView::ClearFocus();
    // The screen that pushed it may have gone meanwhile; it is not told then.
    if (ClsPointer<ClsStackableView> const parent = popped.parent.Counted())
        parent->OnPopView(popped.view);
    SetChanged(true);
    StartTimer();
    return true;
}

bool ClsStackView::PopToView(ClsPointer<ClsView> view)
{
    if (!view || !IsOnStack(view.Get()))
        return false;
    // The target is on the stack, so popping ends when it reaches the top.
    while (m_stack.GetTail()->data.view.Get() != view.Get())
        PopView(ClsPointer<ClsView>());
    return true;
}

bool ClsStackView::Free()
{
    ReleaseScreens();
    m_stack.RemoveAll();
    m_leaving.RemoveAll();
    return true;
}

bool ClsStackView::OnResize(int width, int height)
{
    // Leaving screens are resized as well, so they still cover the frame while sliding off.
    for (ClsList<Entry> const* list : { &m_stack, &m_leaving })
        for (Entry const& entry : *list)
            entry.view->SetSize(width, height, 0, animationEaseOut, 1.2);
    return true;
}

bool ClsStackView::OnMessage(int, void*)
{
    bool waiting = false;
    bool removed = false;
    if (m_stack.GetCount() >= 2) {
        if (Arrived(m_stack.GetTail()->data)) {
            // Once the top has arrived the screens under it are hidden, so all but the top leave
            // the child list.
            for (auto* node = m_stack.GetHead(); node != m_stack.GetTail(); node = node->next)
                removed = RemoveChild(node->data.view) || removed;
        } else {
            waiting = true;
        }
    }
    for (auto* node = m_leaving.GetHead(); node;) {
        // The next node is read before Remove frees the current one.
        auto* next = node->next;
        if (Arrived(node->data)) {
            removed = RemoveChild(node->data.view) || removed;
            m_leaving.Remove(node);
        } else {
            waiting = true;
        }
        node = next;
    }
    if (!waiting)
        m_pTimer->Stop();
    if (removed)
        Tidy();
    return true;
}
