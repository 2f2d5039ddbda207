// ClsFormKeys: Return and Escape of a modal form (a dialog, the sign-in form), as on every desktop: Return
// presses the form's confirming button and Escape its cancelling one, whichever of its views has the focus. The
// form holds one by value and calls Listen each time it is put up; the text fields inside then give up the focus
// on those keys and let them through (ClsEditView::SetInForm). Loop thread only.
#pragma once

#include "gui/views/keyboardManager.h"
#include "gui/widgets/buttonView.h"

class ClsFormKeys : public ClsKeyboardTarget {
public:
    // The form and its buttons are held, not owned: the form owns this object and the buttons.
    ClsFormKeys(ClsView& form, ClsButtonView& confirm, ClsButtonView& cancel);
    ~ClsFormKeys();
    ClsFormKeys(ClsFormKeys const&) = delete;
    ClsFormKeys& operator=(ClsFormKeys const&) = delete;

    // Becomes the newest keyboard responder, so it hears the keys before the screens under the form, and marks
    // every text field of the form as one of its fields. Call it after the fields were added.
    void Listen();

    // Only while the form is up (has a parent): a form taken down keeps its object but takes no keys.
    bool OnKey(eKey key, bool shift, bool control) override;
    bool OnString(ClsString const& text) override;
    bool OnCommand(eCommand command, ClsString& text) override;

private:
    ClsView& m_form;
    ClsButtonView& m_confirm;
    ClsButtonView& m_cancel;
};
