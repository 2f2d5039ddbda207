/*
 * Builds the welcome pane from the session and the settings. Init adds the logo and uses
 * ShowButton to add or take away each button for the current sign-in state, and OnResize stacks
 * whichever buttons are in the tree under the logo. The sign-in and feedback forms go up as modals
 * on s_pDefaultModal. The sign-in form answers through OnDone, which re-runs Init and the layout
 * through OnDataChange.
 */
#include "view/operator/live/emptyView.h"

#include "data/session.h"
#include "data/settings.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "view/operator/account/userLoginView.h"

#include <cmath>

namespace {

constexpr int kLogoWidth = 180;
constexpr int kWelcomeButtonWidth = 200;
constexpr int kWelcomeButtonHeight = 40;
constexpr int kWelcomeButtonStep = 60;
// The room of the buttons under the logo, by how many there are.
constexpr int kSignedInOffset = -60;
constexpr int kSignedOutOffset = -120;
constexpr int kSignUpOffset = -180;
constexpr int kButtonRoom = 80;

} // namespace

ClsEmptyView::~ClsEmptyView()
{
    RemoveAllChilds();
}

bool ClsEmptyView::IsSignedOut()
{
    return ClsSession::GetCurrentSession()->idUser == 0;
}

bool ClsEmptyView::IsSignUpOffered()
{
    double allowRegister = 0;
    ClsSettings::GetSingleton()->Get("allowRegister", allowRegister);
    // Any non-zero value of the setting allows sign-up; otherwise canOpenStore decides.
    return allowRegister != 0 || canOpenStore();
}

bool ClsEmptyView::Init()
{
    m_logo.Init(true);
    // Init runs again on every data change, so the logo is added only when it is not yet in the
    // tree.
    if (!m_logo.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_logo));

    float h, s, b;
    s_main_colour.getHSB(h, s, b);
    // Log In and Feedback use colours built from the main colour's hue; Sign Up uses the main
    // colour itself and keeps its default text colour.
    ClsColour const textColour(h, 0.5f, 0.8f);
    ClsColour const colour(h, 0, 1.0f);
    bool const signedOut = IsSignedOut();
    ShowButton(m_buttonSignUp, signedOut && IsSignUpOffered(), "Sign Up", nullptr, s_main_colour,
        ViewCallback(&ClsEmptyView::OnRegister));
    ShowButton(m_buttonLogIn, signedOut, "Log In", &textColour, colour, ViewCallback(&ClsEmptyView::OnLogin));
    ShowButton(m_buttonFeedback, true, "Feedback", &textColour, colour, ViewCallback(&ClsEmptyView::OnFeedback));
    return true;
}

bool ClsEmptyView::ShowButton(ClsButtonView& button, bool shown, char const* title, ClsColour const* textColour,
    ClsColour const& colour, ClsViewCallback callback)
{
    ClsPointer<ClsView> const pointer = ClsPointer<ClsView>::NotOwning(&button);
    if (!shown) {
        if (button.GetParent())
            RemoveChild(pointer);
        return false;
    }
    // Setup runs whenever the button is out of the tree, so a button taken away at sign-in is
    // initialised again when it comes back. A button already shown keeps its title, colours and
    // callback.
    if (!button.GetParent()) {
        button.Init();
        if (textColour)
            button.SetTextColour(*textColour);
        button.SetColour(colour);
        button.SetTitle(title);
        button.SetCallback(GetThis(), callback);
        AddChild(pointer);
    }
    return true;
}

bool ClsEmptyView::Free()
{
    return m_logo.Free();
}

bool ClsEmptyView::OnDraw(ClsViewDraw& node)
{
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(GetWidth().FinalValue()), int(GetHeight().FinalValue()),
        s_background_colour, AtOnce(255)));
    return true;
}

bool ClsEmptyView::OnResize(int width, int height)
{
    bool const signedOut = IsSignedOut();
    bool const offered = IsSignUpOffered();
    // Example: height 600, a logo 60 high, signed out with sign-up offered. Then top = (-180 + 600
    // - 60 - 80) / 2 = 140, and the buttons start at 140 + 60 + 100 = 300, 60 apart. More buttons
    // give a more negative offset, which lifts the block.
    int const offset = !signedOut ? kSignedInOffset : offered ? kSignUpOffset : kSignedOutOffset;
    int const logoHeight = m_logo.GetHeightFromWidth(kLogoWidth);
    int const top = (offset + height - logoHeight - kButtonRoom) / 2;
    PlaceAtOnce(m_logo, (width - kLogoWidth) / 2, top, kLogoWidth, logoHeight);
    int y = logoHeight + top + 100;
    // Only buttons in the tree take a slot, so a missing one leaves no gap.
    for (ClsButtonView* button : { &m_buttonSignUp, &m_buttonLogIn, &m_buttonFeedback }) {
        if (!button->GetParent())
            continue;
        PlaceAtOnce(*button, (width - kWelcomeButtonWidth) / 2, y, kWelcomeButtonWidth, kWelcomeButtonHeight);
        y += kWelcomeButtonStep;
    }
    return true;
}

void ClsEmptyView::OpenLogin(bool signUp)
{
    ClsPointer<ClsUserLoginView> const form = ClsUserLoginView::GetSingleton();
    form->Init(signUp);
    form->SetCallback(GetThis(), ViewCallback(&ClsEmptyView::OnDone), ViewCallback(&ClsEmptyView::OnDone));
    // Pushed only when a default modal host exists and the form is not already up, so a second
    // click does not push it again.
    if (s_pDefaultModal && !form->GetParent())
        s_pDefaultModal->PushModal(form);
}

bool ClsEmptyView::OnRegister(ClsPointer<ClsView>)
{
    OpenLogin(true);
    return true;
}

bool ClsEmptyView::OnLogin(ClsPointer<ClsView>)
{
    OpenLogin(false);
    return true;
}

bool ClsEmptyView::OnFeedback(ClsPointer<ClsView>)
{
    m_feedback.Init();
    if (s_pDefaultModal && !m_feedback.GetParent())
        s_pDefaultModal->PushModal(ClsPointer<ClsView>::NotOwning(&m_feedback));
    return true;
}

bool ClsEmptyView::OnDone(ClsPointer<ClsView> sender)
{
    // The form is taken off whichever view holds it as a modal; without a parent, only the refresh
    // runs.
    if (ClsPointer<ClsView> const parent = sender->GetParent()) {
        parent->RemoveModal(sender);
        parent->SetChanged(true);
    }
    OnDataChange();
    return true;
}

void ClsEmptyView::OnDataChange()
{
    Init();
    // The final size values are used, so the layout targets the size the pane is animating to.
    OnResize(int(std::lround(GetWidth().FinalValue())), int(std::lround(GetHeight().FinalValue())));
    SetChanged(true);
}
