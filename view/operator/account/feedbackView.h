// ClsFeedbackView: the modal form in which the operator writes a message to the makers and sends it to the
// web host as a feedback record. Sending needs no sign-in; signed in, the request carries the session's cookie
// and the record the user's id. The welcome pane holds one by value and opens it from its "Feedback" button.
// Loop thread only.
#pragma once

#include "app/serverRequest.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/editView.h"
#include "gui/widgets/formKeys.h"
#include "gui/widgets/spinnerView.h"

class ClsFeedbackView : public ClsView {
public:
    ClsFeedbackView();
    ~ClsFeedbackView() override;

    // Lays the form out with an empty message that has the focus. True.
    bool Init();
    // "Send" posts the message, "Cancel" closes the form. True.
    bool OnButton(ClsPointer<ClsView> sender);
    // False, with a message and the focus on the field, when the message is empty.
    bool Validate();
    // Takes the form off its parent's modals.
    void Close();

    bool OnDraw(ClsViewDraw& node) override;

    // For the tests.
    ClsEditView& GetEdit() { return m_edit; }
    ClsButtonView& GetSendButton() { return m_buttonSend; }
    ClsButtonView& GetCancelButton() { return m_buttonCancel; }
    ClsSpinnerView& GetSpinner() { return m_spinner; }
    int TextHeight() const;

    static char const* const s_invitation;

private:
    void ArmSend();
    // The spinner goes and "Send" is armed again.
    void EndAttempt();
    // The attempt ends in an "Error" message with the text.
    void Fail(ClsString const& message);
    // The message's connection is up (result 0) or could not be made.
    void OnConnected(ClsServerRequest& request, int result);
    void OnReply(bool ok, ClsHttpResponse const* response);

    ClsDisplayFont m_font;
    ClsString m_text;
    ClsEditView m_edit;
    ClsButtonView m_buttonSend;
    ClsButtonView m_buttonCancel;
    // Escape cancels, also from the text; Return in the text is a new line, on a focused button its press.
    ClsFormKeys m_keys { *this, m_buttonSend, m_buttonCancel };
    ClsSpinnerView m_spinner;
    bool m_bLaidOut = false; // the field and buttons were initialised and added
    // Where the operator was when Send was pressed; held, not owned: the form's own field or one of its buttons.
    ClsFocusView* m_pAttemptFocus = nullptr;
};
