// ClsUserLoginView: the modal form with which the operator signs in to the product's server and, where the
// platform cannot send the operator to the web site, creates an account. One instance for the whole program;
// the settings screen's account row and the live screen's welcome pane open it:
//
//     ClsPointer<ClsUserLoginView> form = ClsUserLoginView::GetSingleton();
//     form->Init(false);
//     form->SetCallback(GetThis(), ViewCallback(&MyView::OnDone), ViewCallback(&MyView::OnDone));
//     ClsView::s_pDefaultModal->PushModal(form);
//
// The callers pop the form themselves, from their callbacks, when it still has a parent. A sign-in that the
// server refuses for the account's number of signed-in computers opens the signed-in computers view, from
// which the form tries again. A computer whose first start could not register it is registered by its sign-in,
// under the number the session gives. Credentials go only to the web host, over verified TLS, and are never traced.
// Loop thread only.
#pragma once

#include "app/serverRequest.h"
#include "core/formats/json.h"
#include "data/client.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/editView.h"
#include "gui/widgets/formKeys.h"
#include "gui/widgets/spinnerView.h"
#include "view/operator/account/userSessionsView.h"
#include "view/output/logoView.h"

class ClsUserLoginView : public ClsView {
public:
    ClsUserLoginView();
    ~ClsUserLoginView() override;

    // The form, made on first use.
    static ClsPointer<ClsUserLoginView> GetSingleton();
    // Lets go of the form; the application's exit calls it.
    static void Free();

    // Lays the form out for sign-in (false) or sign-up (true), emptying every field but the account name.
    // Where the web site takes sign-ups, asking for sign-up opens its page and lays out the sign-in form.
    // Called on every opening. True.
    bool Init(bool signUp);
    // The target is held without a reference; both callbacks get the form's own pointer. done follows a
    // sign-in, cancel the Cancel button. True.
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callbackOk, ClsViewCallback callbackCancel);
    // The callback of Login (or Register), Cancel and the create button.
    bool OnButton(ClsPointer<ClsView> sender);
    // The fields a request needs; the first one missing is named in a message and takes the focus.
    bool Validate();
    // The signed-in computers view's callbacks: it goes, and after a sign-out the sign-in is tried again.
    bool OnChoosenSession(ClsPointer<ClsView> sender);
    bool OnCancelSession(ClsPointer<ClsView> sender);

    bool OnDraw(ClsViewDraw& node) override;

    // For the callers' tests and the settings screen.
    bool IsRegister() const { return m_bRegister; }
    ClsString const& GetTitle() const { return m_title; }
    ClsEditView& GetUsernameEdit() { return m_editUsername; }
    ClsEditView& GetPasswordEdit() { return m_editPassword; }
    ClsEditView& GetPasswordAgainEdit() { return m_editPasswordAgain; }
    ClsEditView& GetAccountNameEdit() { return m_editAccountName; }
    ClsEditView& GetEmailEdit() { return m_editEmail; }
    ClsButtonView& GetLoginButton() { return m_buttonLogin; }
    ClsButtonView& GetCancelButton() { return m_buttonCancel; }
    ClsButtonView& GetCreateButton() { return m_buttonCreate; }
    ClsSpinnerView& GetSpinner() { return m_spinner; }
    ClsUserSessionsView& GetSessionsView() { return m_sessionsView; }

    static ClsPointer<ClsUserLoginView> s_pSingleton;

private:
    void ArmLogin();
    // Places a field at the running height on every layout; initialises and adds it on the first.
    void PlaceField(ClsEditView& field, char const* hint, bool password, bool shown);
    // The attempt's connection is up (result 0) or could not be made.
    void OnConnected(ClsServerRequest& request, int result);
    // The reply to the request sent to path.
    ClsServerRequest::Replied ReplyTo(char const* path);
    void OnReply(ClsServerRequest& request, ClsString const& path, bool ok, ClsHttpResponse const* response,
        ClsString const& text);
    // The sign-in request of the field texts, sent on the attempt's connection; false when it could not be.
    bool SendSignIn(ClsServerRequest& request);
    // Stores the session the reply holds and makes it current, with the computer the sign-in registered under the
    // number the session gives it; empty then, else why it could not.
    ClsString TakeSession(ClsJson const& json);
    void Succeed();
    // A refusal: the server's text in a message, or the signed-in computers when it speaks of sessions.
    void Fail(ClsString const& text);
    // A reply the server gave as a success that ends the attempt all the same, for the reason given.
    void FailWith(ClsString const& reason);
    void ShowFailure(ClsString reason);
    void EndAttempt();
    // The field or button of the form the operator was in last (Return in a field has already taken the focus
    // from it), else the user name field.
    ClsFocusView& ViewInUse();
    // The message just shown ends the attempt: once it is read the focus goes back to where the operator was
    // when the attempt began.
    void ReturnFocusAfterMessage();

    bool m_bRegister = false;
    int m_nHeight = 0;
    ClsString m_title;
    ClsLogoView m_logo;
    ClsDisplayFont m_font;
    ClsEditView m_editAccountName;
    ClsEditView m_editUsername;
    ClsEditView m_editEmail;
    ClsEditView m_editPassword;
    ClsEditView m_editPasswordAgain;
    ClsButtonView m_buttonLogin;
    ClsButtonView m_buttonCancel;
    ClsButtonView m_buttonCreate;
    // Return signs in (or registers) and Escape cancels, from any field.
    ClsFormKeys m_keys { *this, m_buttonLogin, m_buttonCancel };
    // The caller's view and handlers; the target is held weakly, so a caller that went is not called.
    ClsWidgetCallback m_callbackOk;
    ClsWidgetCallback m_callbackCancel;
    ClsSpinnerView m_spinner;
    ClsUserSessionsView m_sessionsView;
    bool m_bLaidOut = false; // the fields and buttons were initialised and added
    // Where the operator was when the attempt began; held, not owned: one of the form's own fields or buttons.
    ClsFocusView* m_pAttemptFocus = nullptr;
    int m_nLogoHeight = 0; // of the logo at 180 wide, where the title goes below
    // The computer the attempt's sign-in registers, as this one has none stored yet; its identity is empty when the
    // sign-in names this computer by its number.
    ClsClient m_newComputer;
};
