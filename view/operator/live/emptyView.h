// ClsEmptyView: the welcome pane the live screen shows while its playing list is empty: the product logo and,
// under it, "Sign Up" (where sign-up is offered) and "Log In" while nobody is signed in, and always "Feedback".
// The buttons open the sign-in form and the feedback form as modals. It hears the server synchronisation, so
// a sign-in or sign-out anywhere rebuilds its buttons. The live screen owns it by value. Loop thread only.
#pragma once

#include "app/dataManager.h"
#include "gui/views/view.h"
#include "gui/widgets/buttonView.h"
#include "view/operator/account/feedbackView.h"
#include "view/output/logoView.h"

class ClsEmptyView : public ClsView, public ClsDataManagerTarget {
public:
    ClsEmptyView() = default;
    // The logo, buttons and form are members the tree must not keep a link to.
    ~ClsEmptyView() override;

    // Adds the logo and the buttons of the current sign-in state; the buttons are made once and afterwards
    // only added or taken away. True.
    bool Init();
    bool Free();

    // The buttons' callbacks: the sign-in form for sign-up or sign-in, the feedback form. True.
    bool OnRegister(ClsPointer<ClsView> sender);
    bool OnLogin(ClsPointer<ClsView> sender);
    bool OnFeedback(ClsPointer<ClsView> sender);
    // The sign-in form's done and cancel callback: the form goes when still up, and the pane follows the
    // sign-in state. True.
    bool OnDone(ClsPointer<ClsView> sender);

    // Init and the layout again at the pane's size.
    void OnDataChange() override;

    ClsLogoView const& GetLogo() const { return m_logo; }
    ClsButtonView& GetSignUpButton() { return m_buttonSignUp; }
    ClsButtonView& GetLogInButton() { return m_buttonLogIn; }
    ClsButtonView& GetFeedbackButton() { return m_buttonFeedback; }
    ClsFeedbackView& GetFeedback() { return m_feedback; }

    // The window's background over the whole pane.
    bool OnDraw(ClsViewDraw& node) override;
    // The logo 180 wide and the buttons under it, one block centred across and down the pane. True.
    bool OnResize(int width, int height) override;

    // Nobody is signed in.
    static bool IsSignedOut();
    // Sign-up goes through the web site, or the server allows it in the form.
    static bool IsSignUpOffered();

private:
    // Adds or takes away a button, initialising it when first added. Whether it is shown.
    bool ShowButton(ClsButtonView& button, bool shown, char const* title, ClsColour const* textColour,
        ClsColour const& colour, ClsViewCallback callback);
    void OpenLogin(bool signUp);

    ClsLogoView m_logo;
    ClsButtonView m_buttonSignUp;
    ClsButtonView m_buttonLogIn;
    ClsButtonView m_buttonFeedback;
    ClsFeedbackView m_feedback;
};
