#include "view/operator/account/userLoginView.h"

#include "app/computerRegistration.h"
#include "app/dataManager.h"
#include "app/jsonPost.h"
#include "app/serverRequest.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/formats/jsonParser.h"
#include "core/storage/database.h"
#include "data/client.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/messageView.h"

ClsPointer<ClsUserLoginView> ClsUserLoginView::s_pSingleton;

namespace {

constexpr int kLoginWidth = 350;
constexpr int kLoginMargin = 20;
constexpr int kLoginFieldWidth = 310;
constexpr int kLoginRowHeight = 40;
constexpr int kLoginFieldStep = 46;
constexpr int kLoginLogoWidth = 180;
constexpr int kLoginTitleSize = 16;
// The text alignment ClsFontWrappedDraw reads as left.
constexpr int kLoginAlignLeft = 3;

float MainHue()
{
    float h, s, b;
    ClsView::s_main_colour.getHSB(h, s, b);
    return h;
}

ClsString HostPage(char const* path)
{
    return ClsString("https://") + g_host + path;
}

// Why a reply the server gave as a success ends the attempt.
char const* const kUnreadableReply = "The server's reply could not be read.";
char const* const kNoSession = "The server's reply holds no session.";
char const* const kUnstoredSession = "The session could not be stored on this computer.";

} // namespace

ClsUserLoginView::ClsUserLoginView() = default;

ClsUserLoginView::~ClsUserLoginView()
{
    ClsServerRequest::Abandon(this);
    RemoveAllChilds();
}

ClsPointer<ClsUserLoginView> ClsUserLoginView::GetSingleton()
{
    if (!s_pSingleton)
        s_pSingleton = ClsPointer<ClsUserLoginView>(new ClsUserLoginView);
    return s_pSingleton;
}

void ClsUserLoginView::Free()
{
    if (!s_pSingleton)
        return;
    // A form still up is let go of by its host too, so that it goes now, with the loop still running.
    if (ClsPointer<ClsView> const parent = s_pSingleton->GetParent())
        parent->RemoveModal(s_pSingleton);
    s_pSingleton.Free();
}

bool ClsUserLoginView::Init(bool signUp)
{
    m_bRegister = false;
    if (signUp) {
        if (canOpenStore())
            openURL(HostPage("/register"));
        else
            m_bRegister = true;
    }

    m_nHeight = 20;
    if (!m_logo.GetParent()) {
        m_logo.Init(true);
        AddChild(ClsPointer<ClsView>::NotOwning(&m_logo));
    }
    m_nLogoHeight = m_logo.GetHeightFromWidth(kLoginLogoWidth);
    PlaceAtOnce(m_logo, 85, m_nHeight + 15, kLoginLogoWidth, m_nLogoHeight);
    m_nHeight += m_nLogoHeight + 50;

    if (!m_font.IsInitialized())
        m_font.Init(g_directoryResource + s_font_name, kLoginTitleSize);
    m_title = m_bRegister ? "Create an PsalmLantern account:" : "Log into your PsalmLantern account:";
    m_nHeight += 36;

    PlaceField(m_editUsername, "Username", false, true);
    PlaceField(m_editPassword, "Password", true, true);
    PlaceField(m_editPasswordAgain, "Re-enter Password", true, m_bRegister);
    PlaceField(m_editAccountName, "Account Name", false, m_bRegister);
    PlaceField(m_editEmail, "Email", false, m_bRegister);
    for (ClsEditView* field : { &m_editUsername, &m_editPassword, &m_editPasswordAgain, &m_editEmail })
        field->SetText("");
    m_editUsername.SetFocus();

    m_nHeight += 20;
    float const hue = MainHue();
    if (!m_bLaidOut) {
        m_buttonLogin.Init();
        m_buttonLogin.SetColour(ClsColour(hue, 0.7f, 1.0f));
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonLogin));
        m_buttonCancel.Init();
        m_buttonCancel.SetTextColour(ClsColour(hue, 0.5f, 0.8f));
        m_buttonCancel.SetColour(ClsColour(hue, 0, 0));
        m_buttonCancel.SetTitle("Cancel");
        m_buttonCancel.SetCallback(GetThis(), ViewCallback(&ClsUserLoginView::OnButton));
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonCancel));
        m_bLaidOut = true;
    }
    m_buttonLogin.SetTitle(m_bRegister ? "Register" : "Login");
    ArmLogin();
    PlaceAtOnce(m_buttonLogin, 20, m_nHeight, 152, kLoginRowHeight);
    PlaceAtOnce(m_buttonCancel, 178, m_nHeight, 152, kLoginRowHeight);
    m_nHeight += kLoginRowHeight;

    double allowRegister = 0;
    ClsSettings::GetSingleton()->Get("allowRegister", allowRegister);
    bool const create = !m_bRegister && allowRegister != 0;
    if (create) {
        m_nHeight += kLoginRowHeight;
        if (!m_buttonCreate.GetParent()) {
            m_buttonCreate.Init();
            m_buttonCreate.SetColour(ClsColour(hue, 0, 0.5f));
            m_buttonCreate.SetTitle("Create an PsalmLantern account.");
            m_buttonCreate.SetCallback(GetThis(), ViewCallback(&ClsUserLoginView::OnButton));
            AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonCreate));
        }
        PlaceAtOnce(m_buttonCreate, 20, m_nHeight, kLoginFieldWidth, kLoginRowHeight);
        m_nHeight += kLoginRowHeight;
    } else if (m_buttonCreate.GetParent()) {
        // Also when the setting went off since the last opening, not only when the form is in sign-up mode.
        RemoveChild(ClsPointer<ClsView>::NotOwning(&m_buttonCreate));
    }

    // The Tab order follows the fields shown, then the buttons.
    ClsFocusView* chain[] = { &m_editUsername, &m_editPassword, &m_editPasswordAgain, &m_editAccountName, &m_editEmail,
        &m_buttonLogin, &m_buttonCancel, &m_buttonCreate };
    ClsFocusView* previous = nullptr;
    for (ClsFocusView* view : chain) {
        view->SetNext(ClsPointer<ClsFocusView>());
        if (!view->GetParent())
            continue;
        if (previous)
            previous->SetNext(ClsPointer<ClsFocusView>::NotOwning(view));
        previous = view;
    }
    m_keys.Listen();

    m_nHeight += 20;
    if (m_spinner.GetWidth().FinalValue() == 0) {
        m_spinner.Init();
        SizeAtOnce(m_spinner, kLoginWidth, m_nHeight);
    }
    SizeAtOnce(*this, kLoginWidth, m_nHeight);
    SetChanged(true);
    return true;
}

void ClsUserLoginView::PlaceField(ClsEditView& field, char const* hint, bool password, bool shown)
{
    if (!shown) {
        if (field.GetParent())
            RemoveChild(ClsPointer<ClsView>::NotOwning(&field));
        return;
    }
    if (!field.GetParent()) {
        field.Init();
        field.SetHint(hint);
        field.SetPassword(password);
        AddChild(ClsPointer<ClsView>::NotOwning(&field));
    }
    PlaceAtOnce(field, kLoginMargin, m_nHeight, kLoginFieldWidth, kLoginRowHeight);
    m_nHeight += kLoginFieldStep;
}

bool ClsUserLoginView::SetCallback(
    ClsPointer<ClsView> target, ClsViewCallback callbackOk, ClsViewCallback callbackCancel)
{
    m_callbackOk.Set(target, callbackOk);
    m_callbackCancel.Set(target, callbackCancel);
    return true;
}

void ClsUserLoginView::ArmLogin()
{
    m_buttonLogin.SetCallback(GetThis(), ViewCallback(&ClsUserLoginView::OnButton));
}

bool ClsUserLoginView::OnButton(ClsPointer<ClsView> sender)
{
    ClsView* const pressed = sender.Get();
    if (pressed == &m_buttonCancel)
        return m_callbackCancel.Call(GetThis());
    if (pressed == &m_buttonCreate) {
        if (canOpenStore())
            openURL(HostPage("/register"));
        else
            Init(!m_bRegister);
        return true;
    }
    if (pressed != &m_buttonLogin || !Validate())
        return true;
    m_pAttemptFocus = &ViewInUse();
    // Disarmed until the attempt ends, so a second press sends nothing.
    m_buttonLogin.SetCallback(ClsPointer<ClsView>(), nullptr);
    if (!m_spinner.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
    // Each attempt has a connection of its own: the last one's may still be closing.
    ClsServerRequest::eStart const started = ClsServerRequest::StartToServer(
        this, [this](ClsServerRequest& request, int result) { OnConnected(request, result); });
    if (started != ClsServerRequest::eStarted) {
        EndAttempt();
        ClsMessageView::Show("Error", "%s", ClsServerRequest::StartError(started));
        ReturnFocusAfterMessage();
    }
    return true;
}

ClsFocusView& ClsUserLoginView::ViewInUse()
{
    ClsFocusView* const last = ClsFocusView::LastFocusWithin(*this);
    return last ? *last : m_editUsername;
}

void ClsUserLoginView::ReturnFocusAfterMessage()
{
    ClsMessageView::ReturnFocusTo(GetThis(), m_pAttemptFocus);
}

bool ClsUserLoginView::Validate()
{
    struct Check {
        bool failed;
        char const* text;
        ClsEditView* field;
    };
    Check const checks[] = {
        { m_editUsername.GetText().IsEmpty(), "Please enter username.", &m_editUsername },
        { m_editPassword.GetText().IsEmpty(), "Password cannot be blank.", &m_editPassword },
        { m_bRegister && m_editPasswordAgain.GetText() != m_editPassword.GetText(), "Passwords do not match.",
            &m_editPasswordAgain },
        { m_bRegister && m_editAccountName.GetText().IsEmpty(), "Please enter an account name.", &m_editAccountName },
        { m_bRegister && m_editEmail.GetText().IsEmpty(), "Please enter email address.", &m_editEmail },
    };
    for (Check const& check : checks) {
        if (check.failed) {
            ClsMessageView::Show("Error", "%s", check.text);
            check.field->SetFocus();
            return false;
        }
    }
    return true;
}

ClsServerRequest::Replied ClsUserLoginView::ReplyTo(char const* path)
{
    return [this, path](ClsServerRequest& request, bool ok, ClsHttpResponse const* response, ClsString const& body) {
        OnReply(request, path, ok, response, body);
    };
}

bool ClsUserLoginView::SendSignIn(ClsServerRequest& request)
{
    ClsHttpRequest signIn;
    signIn.method = "POST";
    signIn.host = g_host;
    signIn.path = "/sessions/";
    signIn.addHeader("username", m_editUsername.GetText());
    signIn.addHeader("password", m_editPassword.GetText());
    m_newComputer = ClsClient();
    ClsClientSet stored;
    if (stored.Load(ClsString()) && stored.IsEmpty()) {
        // The registration of this computer's first start did not reach the server: the sign-in names a new
        // computer, which the server registers under that name and identity and numbers in the session.
        m_newComputer = NewComputer();
        signIn.addHeader("client", m_newComputer.name);
        signIn.addHeader("identity", m_newComputer.identity);
    } else {
        ClsString client;
        client.Format("%ld", ClsDatabase::GetSingleton()->GetClientId());
        signIn.addHeader("client", client);
        // Client ids are small numbers anyone could name: the identity proves the sign-in comes from this computer.
        ClsString const identity = ClsClient::OwnIdentity();
        if (identity.HasContent())
            signIn.addHeader("identity", identity);
    }
    return request.Send(signIn, nullptr, 0, ReplyTo("/sessions/"));
}

void ClsUserLoginView::OnConnected(ClsServerRequest& request, int result)
{
    if (result == 0 && ClsSession::GetCurrentSession()->id == 0) {
        bool sent;
        if (m_bRegister) {
            ClsUser user;
            user.username = m_editUsername.GetText();
            user.email = m_editEmail.GetText();
            user.password = m_editPassword.GetText();
            user.name = m_editAccountName.GetText();
            ClsJson json;
            user.ToJson(json);
            sent = PostJson(request, "/users/", json, ReplyTo("/users/"));
        } else {
            sent = SendSignIn(request);
        }
        if (sent)
            return;
        EndAttempt();
        ClsMessageView::Show("Error", ClsServerRequest::strCouldNotConnect);
        ReturnFocusAfterMessage();
        return;
    }
    EndAttempt();
    // A Login press that cannot reach the server would otherwise end in silence.
    if (result != 0) {
        ClsMessageView::Show("Error", "%s", static_cast<char const*>(ClsServerRequest::ConnectionError(result)));
        ReturnFocusAfterMessage();
    }
}

void ClsUserLoginView::EndAttempt()
{
    if (m_spinner.GetParent())
        RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    ArmLogin();
    SetChanged(true);
}

void ClsUserLoginView::OnReply(
    ClsServerRequest& request, ClsString const& path, bool ok, ClsHttpResponse const* response, ClsString const& text)
{
    bool const good = ok && response && response->status >= 200 && response->status <= 299;
    if (!good) {
        Fail(text);
        return;
    }
    // A reply the server gave as a success holds the session's secret or the new account: what went wrong with
    // it is told in words of our own, never with its text.
    ClsJson json;
    ClsString error;
    if (!ClsJsonParser().Parse(text, json, error)) {
        FailWith(kUnreadableReply);
    } else if (path == "/users/") {
        // The account exists: sign in with it on the same connection. The callers are told at once, and
        // again once the session has come.
        if (SendSignIn(request)) {
            ClsDataManager::GetSingleton()->OnChangeUser();
            m_callbackOk.Call(GetThis());
        } else {
            FailWith(ClsServerRequest::strCouldNotConnect);
        }
    } else if (path == "/sessions/") {
        ClsString const failure = TakeSession(json);
        if (failure.HasContent())
            FailWith(failure);
        else
            Succeed();
    } else {
        Assert("path == \"/sessions/\"", __FILE__, __LINE__);
        FailWith(kUnreadableReply);
    }
}

ClsString ClsUserLoginView::TakeSession(ClsJson const& json)
{
    ClsJson const* record = &json;
    if (json.GetType() == ClsJson::jsonArray) {
        if (json.GetCount() == 0)
            return kNoSession;
        record = &json[0UL];
    }
    if (record->GetType() != ClsJson::jsonObject)
        return kNoSession;
    ClsSession session;
    if (!session.FromJson(*record))
        return kNoSession;
    bool const registered = m_newComputer.identity.HasContent();
    ClsString refusal;
    if (registered && !CanTakeNumber(session.idClient, refusal))
        return refusal;
    ClsDatabase* database = ClsDatabase::GetSingleton();
    long const heldNumber = database->GetClientId();
    if (registered) {
        // First: the session's user comes with an id of the server's range, which a computer without a number
        // would take for one of its own.
        m_newComputer.id = session.idClient;
        database->SetClientId(long(session.idClient));
    }
    // The computer and its session are stored together, so that a computer never holds a number without the
    // sign-in that gave it, nor a session of a computer it does not hold.
    if (!database->InTransaction(
            [&] { return (!registered || StoreRegistration(m_newComputer)) && session.Insert(); })) {
        Trace("Error: Cannot store the session: %s\n",
            static_cast<char const*>(session.user ? session.user->GetError() : session.GetError()));
        database->SetClientId(heldNumber);
        ClsSession::SetCurrentSession(ClsSession());
        return kUnstoredSession;
    }
    ClsSession::SetCurrentSession(session);
    long const id = long(session.id);
    return ClsSettings::GetSingleton()->Set("session", id) ? ClsString() : ClsString(kUnstoredSession);
}

void ClsUserLoginView::Succeed()
{
    if (m_spinner.GetParent())
        RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
    ClsDataManager::GetSingleton()->OnChangeUser();
    m_callbackOk.Call(GetThis());
}

void ClsUserLoginView::Fail(ClsString const& text)
{
    EndAttempt();
    if (text.Find("session") != ClsString::NotFound) {
        // The account is signed in on as many computers as it may be. In sign-in mode the e-mail field is
        // empty, and the user name names the account as well.
        ClsString const identity = m_editEmail.GetText().IsEmpty() ? m_editUsername.GetText() : m_editEmail.GetText();
        m_sessionsView.SetCallback(GetThis(), ViewCallback(&ClsUserLoginView::OnChoosenSession),
            ViewCallback(&ClsUserLoginView::OnCancelSession));
        // Up before it asks for its lists: offline they fail at once, and their messages go over it.
        if (s_pDefaultModal)
            s_pDefaultModal->PushModal(ClsPointer<ClsView>::NotOwning(&m_sessionsView));
        m_sessionsView.Init(identity, m_editPassword.GetText());
        return;
    }
    ShowFailure(text);
}

void ClsUserLoginView::FailWith(ClsString const& reason)
{
    EndAttempt();
    ShowFailure(reason);
}

void ClsUserLoginView::ShowFailure(ClsString reason)
{
    reason.Replace("\n", "\n\n");
    bool const store = canOpenStore();
    ClsString message;
    message.Format(m_bRegister ? "Register failed; '%s'." : "Login failed; '%s'.", static_cast<char const*>(reason));
    if (store)
        message += "\n\nClick here for more information...";
    ClsMessageView::Show("PsalmLantern Store.", "%s", static_cast<char const*>(message));
    if (store)
        ClsMessageView::SetUrl(HostPage(m_bRegister ? "/register" : "/account"));
    ReturnFocusAfterMessage();
}

bool ClsUserLoginView::OnChoosenSession(ClsPointer<ClsView> sender)
{
    if (ClsPointer<ClsView> const parent = sender->GetParent())
        parent->RemoveModal(sender);
    return OnButton(ClsPointer<ClsView>::NotOwning(&m_buttonLogin));
}

bool ClsUserLoginView::OnCancelSession(ClsPointer<ClsView> sender)
{
    if (ClsPointer<ClsView> const parent = sender->GetParent())
        parent->RemoveModal(sender);
    // The list took the focus with it; the form under it is where the operator types again.
    if (GetParent())
        m_editUsername.SetFocus();
    return true;
}

bool ClsUserLoginView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_modal_background_colour, AtOnce(255)));
    node.Add(new ClsFontWrappedDraw(m_font, m_title, kLoginMargin, m_nLogoHeight + 70, s_main_colour, AtOnce(255), 0,
        kLoginFieldWidth, kLoginAlignLeft));
    return true;
}
