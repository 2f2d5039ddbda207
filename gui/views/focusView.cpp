/*
 * Keeps the one focused view and the last one to take the focus in static pointers that hold no
 * reference. It links focus views into a two-way chain of weak links that Tab walks, and it keeps
 * the focused view registered with the keyboard manager. SetFocus calls OnLoseFocus on the view
 * losing the focus before it calls OnGetFocus on the new one.
 */
#include "gui/views/focusView.h"

#include "core/base/array.h"

ClsPointer<ClsFocusView> ClsFocusView::s_pFocus;
ClsPointer<ClsFocusView> ClsFocusView::s_pLastFocus;

namespace {

// Follows one kind of link from start as far as it goes; stops at a view already seen, since a link left
// behind by a move may lead back into the chain. Returns the last view reached (start itself without links),
// or, with target given, whether target was reached.
ClsFocusView* Follow(ClsFocusView* start, bool forward, ClsFocusView const* target = nullptr)
{
    // Every view visited so far, scanned at each step so that a loop in the links ends the walk.
    ClsArray<ClsFocusView*> seen;
    ClsFocusView* view = start;
    // With target given, the walk stops on it and returns it. For the chain A→B→C, Follow(A, true)
    // returns C and Follow(A, true, B) returns B. For the loop A→B→A, Follow(A, true) returns B.
    while (view && view != target) {
        seen.Add(view);
        ClsFocusView* next = (forward ? view->GetNext() : view->GetPrevious()).Get();
        if (!next)
            break;
        for (ClsFocusView* earlier : seen) {
            if (earlier == next)
                return view;
        }
        view = next;
    }
    return view;
}

} // namespace

ClsFocusView::~ClsFocusView()
{
    // The manager pointer is checked for null before the responder is removed.
    if (s_pFocus.Address() == this) {
        if (ClsKeyboardManager* manager = ClsKeyboardManager::Existing())
            manager->RemoveResponder(this, true);
        s_pFocus.Free();
    }
    if (s_pLastFocus.Address() == this)
        s_pLastFocus.Free();
    // The neighbours are linked to each other. For A⇄B⇄C, destroying B leaves A→C and C→A.
    ClsFocusView* next = m_pNext.Get();
    ClsFocusView* previous = m_pPrevious.Get();
    if (next)
        next->m_pPrevious = m_pPrevious;
    if (previous)
        previous->m_pNext = m_pNext;
}

ClsFocusView* ClsFocusView::LastFocusWithin(ClsView const& form)
{
    ClsFocusView* const last = s_pLastFocus.Get();
    // Climbs the parents of the last focused view, from that view itself upward, looking for form.
    for (ClsView const* view = last; view; view = view->GetParent().Get()) {
        if (view == &form)
            return last;
    }
    return nullptr;
}

ClsPointer<ClsFocusView> ClsFocusView::Self() const
{
    return ClsPointer<ClsFocusView>(GetThis());
}

bool ClsFocusView::IsClickable(int, int)
{
    return true;
}

bool ClsFocusView::OnClick(int, int)
{
    return SetFocus();
}

bool ClsFocusView::OnGetFocus()
{
    return true;
}

bool ClsFocusView::OnLoseFocus()
{
    return true;
}

bool ClsFocusView::OnString(ClsString const&)
{
    return false;
}

bool ClsFocusView::OnCommand(eCommand, ClsString&)
{
    return true;
}

bool ClsFocusView::OnKey(eKey key, bool shift, bool)
{
    if (key != keyTab)
        return false;
    bool const forward = !shift;
    ClsPointer<ClsFocusView> const step = forward ? m_pNext : m_pPrevious;
    ClsFocusView* to = step.Get();
    // At the end of the chain, the focus wraps round by following the opposite links as far as
    // they go. In A→B→C, Tab at C reaches A. A view with no links in either direction moves
    // nothing.
    if (!to && (forward ? m_pPrevious : m_pNext))
        to = Follow(this, !forward);
    if (to && to != this)
        ClsPointer<ClsFocusView>(to->GetThis()).Counted()->SetFocus();
    return true;
}

bool ClsFocusView::SetNext(ClsPointer<ClsFocusView> next)
{
    ClsFocusView* const view = next.Get();
    // A link that would close a ring is refused. For A→B, calling B.SetNext(A) fails because
    // Follow(A, true, B) reaches B.
    if (view == this || (view && (Follow(view, true, this) == this || Follow(this, false, view) == view)))
        return false;
    if (ClsFocusView* old = m_pNext.Get())
        old->m_pPrevious = m_pPrevious;
    m_pNext = next.Weak();
    if (view)
        view->m_pPrevious = Self().Weak();
    return true;
}

bool ClsFocusView::HasFocus() const
{
    return s_pFocus.Get() == this;
}

bool ClsFocusView::SetFocus()
{
    if (HasFocus())
        return true;
    // The counted self keeps this view alive while the view losing the focus runs its callbacks.
    ClsPointer<ClsFocusView> const self = Self().Counted();
    ClsKeyboardManager* manager = ClsKeyboardManager::GetSingleton();
    manager->AddResponder(this, true);
    if (ClsPointer<ClsFocusView> const losing = s_pFocus.Counted()) {
        losing->OnLoseFocus();
        losing->SetChanged(true);
        manager->RemoveResponder(losing.Get(), true);
    }
    s_pFocus = self.Weak();
    // The last-focus pointer follows every change of focus, so a form can later give the focus
    // back.
    s_pLastFocus = s_pFocus;
    OnGetFocus();
    SetChanged(true);
    return true;
}

bool ClsFocusView::ClearFocus()
{
    // The counted copy keeps the view losing the focus alive through OnLoseFocus and the manager's
    // removal.
    ClsPointer<ClsFocusView> const losing = s_pFocus.Counted();
    if (!losing)
        return true;
    losing->OnLoseFocus();
    if (ClsKeyboardManager* manager = ClsKeyboardManager::Existing())
        manager->RemoveResponder(losing.Get(), true);
    losing->SetChanged(true);
    s_pFocus.Free();
    return true;
}
