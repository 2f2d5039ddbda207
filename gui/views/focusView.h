// ClsFocusView: the base of the views that take the keyboard focus (text fields, focusable widgets). One view
// has the focus at a time: it takes it when clicked, Tab and Shift+Tab move it along a chain of linked views,
// and a press on another clickable view drops it (pointer routing, viewRouting.cpp). The focused view is the
// newest keyboard responder, so it hears keys before the screens registered before it.
#pragma once

#include "gui/views/keyboardManager.h"
#include "gui/views/view.h"

class ClsFocusView : public ClsView, public ClsKeyboardTarget {
public:
    ClsFocusView() = default;
    // Focused, it leaves the responders and the focus goes (without OnLoseFocus); its two neighbours in the
    // chain are then linked to each other.
    ~ClsFocusView() override;

    // Clickable everywhere; a click takes the focus.
    bool IsClickable(int x, int y) override;
    bool OnClick(int x, int y) override;

    // Called on the view just after it took the focus. True.
    virtual bool OnGetFocus();
    // Called on the view losing the focus, before the next one gets it. True.
    virtual bool OnLoseFocus();
    // False: text is for subclasses that edit.
    bool OnString(ClsString const& text) override;
    // Tab moves the focus to the next view of the chain, or round to its first; Shift+Tab to the previous
    // one, or round to its last. Tab is taken even when nothing moves; other keys are not.
    bool OnKey(eKey key, bool shift, bool control) override;
    // Takes every command without doing anything, so edit commands stop at the focused view.
    bool OnCommand(eCommand command, ClsString& text) override;

    // Links next after this view. False, changing nothing, when the link would close a loop. Links hold no
    // reference: one to a view that went reads empty.
    bool SetNext(ClsPointer<ClsFocusView> next);
    ClsPointer<ClsFocusView> GetNext() const { return m_pNext; }
    ClsPointer<ClsFocusView> GetPrevious() const { return m_pPrevious; }
    // Takes the focus from whichever view has it. True.
    bool SetFocus();
    bool HasFocus() const;
    // Drops the focus wherever it is. True.
    static bool ClearFocus();

    // The focused view, or empty; holds no reference.
    static ClsPointer<ClsFocusView> s_pFocus;
    // The view that took the focus last, whether it has it still or gave it up (Return in a form's field gives
    // it up on its way to the form), so a form can give it back; empty once that view went. Holds no reference.
    static ClsPointer<ClsFocusView> s_pLastFocus;
    // That view when it lies inside the form (a view holding it at any depth), so a form gives the focus back
    // only to a field or button of its own; null otherwise.
    static ClsFocusView* LastFocusWithin(ClsView const& form);

private:
    ClsPointer<ClsFocusView> Self() const;

    ClsPointer<ClsFocusView> m_pNext; // holds no reference
    ClsPointer<ClsFocusView> m_pPrevious; // holds no reference
};
