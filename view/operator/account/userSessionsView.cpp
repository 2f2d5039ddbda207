/*
 * Lists an account's signed-in computers and signs the chosen one out, through requests that carry
 * the account's email and password as headers. Init resets the selection, cancels whatever is
 * pending and queues two reads, sessions and clients; each queued id is recorded in m_requests
 * with its kind, and the spinner covers the view while any remain. OnReceivedResponse fills
 * m_sessions or m_clients from a good reply, and once no request is left it rebuilds the table
 * through ReloadAll, which records each row's session id in m_rowSessions. A row selection arms
 * Continue for that session, and Continue queues a DELETE whose success hands control to the ok
 * callback.
 */
#include "view/operator/account/userSessionsView.h"

#include "app/serverRequest.h"
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "gui/widgets/messageView.h"
#include "view/operator/rows.h"

ClsString const ClsUserSessionsView::s_explanation
    = "You have reached the maximum number of logins on this PsalmLantern account.\n\nPlease choose one of the "
      "follwing sessions to sign out, so that you can log in here:";

namespace {

constexpr int kSessionsWidth = 350;
constexpr int kSessionsHeight = 500;
constexpr int kSessionsTextSize = 16;
// The number of connections the view's own exchange is built with in the constructor.
constexpr unsigned long kSessionsConnections = 8;
// A session lasts 30 days from its sign-in, so its time-out less 30 days is when it signed in.
constexpr int kSessionDays = 30;
// The text alignment ClsFontWrappedDraw reads as left.
constexpr int kSessionsAlignLeft = 3;

} // namespace

ClsUserSessionsView::ClsUserSessionsView()
    : m_exchange(kSessionsConnections)
{
    // Its size from the start, so that a host can centre it before Init.
    SizeAtOnce(*this, kSessionsWidth, kSessionsHeight);
}

// Cancelling first drops every request aimed at this view, so no reply arrives during teardown;
// the children are unowned members, so the tree must let go of them before they are destroyed.
ClsUserSessionsView::~ClsUserSessionsView()
{
    m_exchange.CancelRequests(this);
    RemoveAllChilds();
}

bool ClsUserSessionsView::Init(ClsString const& email, ClsString const& password)
{
    // Kept for every later Queue, the DELETE of Continue included.
    m_email = email;
    m_password = password;
    SizeAtOnce(*this, kSessionsWidth, kSessionsHeight);
    if (!m_font.IsInitialized())
        m_font.Init(g_directoryResource + s_font_name, kSessionsTextSize);

    // Only the hue of the main colour is used; each button sets its own saturation and brightness
    // on it.
    float h, s, b;
    s_main_colour.getHSB(h, s, b);
    // A table without a parent marks the first Init: the children are initialised and added only
    // then, while the placements below run on every opening.
    if (!m_table.GetParent()) {
        m_table.Init();
        m_table.ClearTitle();
        AddChild(ClsPointer<ClsView>::NotOwning(&m_table));
        m_buttonContinue.Init();
        m_buttonContinue.SetTitle("Continue");
        m_buttonContinue.SetColour(ClsColour(h, 0.7f, 1.0f));
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonContinue));
        m_buttonCancel.Init();
        m_buttonCancel.SetTextColour(ClsColour(h, 0.5f, 0.8f));
        m_buttonCancel.SetColour(ClsColour(h, 0, 0));
        m_buttonCancel.SetTitle("Cancel");
        AddChild(ClsPointer<ClsView>::NotOwning(&m_buttonCancel));
        // Focus moves from Continue to Cancel.
        m_buttonContinue.SetNext(ClsPointer<ClsFocusView>::NotOwning(&m_buttonCancel));
    }
    PlaceAtOnce(m_table, 20, 150, 310, 280);
    PlaceAtOnce(m_buttonContinue, 65, 450, 100, 30);
    PlaceAtOnce(m_buttonCancel, 185, 450, 100, 30);
    // Cancel is armed on every opening; Continue stays disarmed until a row is chosen.
    m_buttonCancel.SetCallback(GetThis(), ViewCallback(&ClsUserSessionsView::OnButton));
    m_keys.Listen();

    // A new opening asks afresh: an earlier choice or list must not sign a computer out unseen.
    m_buttonContinue.SetCallback(ClsPointer<ClsView>(), nullptr);
    m_idSelected = 0;
    CancelPending();
    m_sessions.RemoveAll();
    m_clients.RemoveAll();
    // With both sets just emptied this clears the table and m_rowSessions, so no row from an
    // earlier opening can be selected.
    ReloadAll();

    // The table is rebuilt only when both reads have ended, well or not, since a row needs its
    // session's client.
    Queue("GET", "/sessions/", false, "sessions");
    Queue("GET", "/clients/", true, "clients");

    m_spinner.Init();
    PlaceAtOnce(m_spinner, 0, 0, kSessionsWidth, kSessionsHeight);
    // Both reads failing at once inside Queue were already reported, and their reports emptied
    // m_requests, so no spinner is left waiting for nothing.
    if (!m_requests.IsEmpty() && !m_spinner.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
    return true;
}

bool ClsUserSessionsView::Queue(char const* method, ClsString const& path, bool allClients, char const* kind)
{
    ClsHttpRequest request;
    request.method = method;
    request.host = g_host;
    request.path = path;
    // Only the clients read passes all=true.
    if (allClients)
        request.addParameter("all", "true");
    request.addHeader("email", m_email);
    request.addHeader("password", m_password);
    // Offline, the request fails inside AddRequest, and its report must find what it was for.
    long long const expected = m_exchange.GetNextId();
    m_requests.SetAt(expected, ClsString(kind));
    long long id = 0;
    // The entry recorded above goes, so a request that was never queued is not waited for.
    if (!m_exchange.AddRequest(this, request, nullptr, 0, false, id)) {
        m_requests.RemoveKey(expected);
        return false;
    }
    // The id was taken ahead of the call; a different one is asserted, since its report would find
    // no kind.
    if (id != expected)
        Assert("id == expected", __FILE__, __LINE__);
    return true;
}

void ClsUserSessionsView::CancelPending()
{
    // With the map cleared too, any reply that still comes finds no kind and only runs the rebuild
    // once nothing is pending.
    m_exchange.CancelRequests(this);
    m_requests.RemoveAll();
}

bool ClsUserSessionsView::SetCallback(
    ClsPointer<ClsView> target, ClsViewCallback callbackOk, ClsViewCallback callbackCancel)
{
    m_callbackOk.Set(target, callbackOk);
    m_callbackCancel.Set(target, callbackCancel);
    return true;
}

bool ClsUserSessionsView::OnButton(ClsPointer<ClsView> sender)
{
    // Pending reads are dropped before handing over, so a late reply cannot show a message over
    // the form.
    if (sender.Get() == &m_buttonCancel) {
        CancelPending();
        return m_callbackCancel.Call(GetThis());
    }
    // Any other sender, or Continue with nothing selected (id 0), changes nothing.
    if (sender.Get() != &m_buttonContinue || m_idSelected == 0)
        return true;
    ClsString path;
    // Session 42, for one, gives the path "/sessions/42".
    path.Format("/sessions/%lld", m_idSelected);
    // Disarmed and busy before the request goes: one that fails at once is reported within Queue, and that
    // report takes the spinner away again.
    m_buttonContinue.SetCallback(ClsPointer<ClsView>(), nullptr);
    if (!m_spinner.GetParent())
        AddChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    SetChanged(true);
    // A DELETE that could not be queued has already had its message shown; Continue is armed again
    // for another try, and the spinner goes unless a read is still pending.
    if (!Queue("DELETE", path, false, "delete")) {
        m_buttonContinue.SetCallback(GetThis(), ViewCallback(&ClsUserSessionsView::OnButton));
        if (m_requests.IsEmpty())
            RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
    }
    return true;
}

bool ClsUserSessionsView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsArray<ClsPointer<ClsTableRowView>> const* rows = nullptr;
    // A section the table cannot give, or one without rows, leaves the selection as it was.
    if (!m_table.GetRows(section, rows) || !rows || rows->GetCount() == 0)
        return true;
    float h, s, b;
    s_background_colour.getHSB(h, s, b);
    // Every row is repainted in the background's hue and saturation: the chosen row at brightness
    // 0.4, the others at 0.2.
    for (unsigned long i = 0; i < rows->GetCount(); i++)
        (*rows)[i]->SetBackground(ClsColour(h, s, i == row ? 0.4f : 0.2f));
    // The row index alone picks the session; padding with 0 means a row past the recorded ones
    // selects nothing, and Continue then ignores it.
    while (m_rowSessions.GetCount() <= row)
        m_rowSessions.Add(0);
    m_idSelected = m_rowSessions[row];
    m_buttonContinue.SetCallback(GetThis(), ViewCallback(&ClsUserSessionsView::OnButton));
    return true;
}

void ClsUserSessionsView::OnReceivedResponse(
    long long id, bool ok, ClsHttpResponse const& response, unsigned char* body, unsigned long length, bool&)
{
    // Only ids still recorded are handled; a cancelled or unknown id falls through to the empty
    // check below.
    if (ClsString const* kind = m_requests.Lookup(id)) {
        // A null body is given length 0.
        ClsServerReply const reply { ok, &response, body, body ? length : 0 };
        bool const good = reply.IsGood();
        ClsString const text = reply.Text();
        // The kind is copied so the pointer into the map is not read after its entry is removed.
        ClsString const which = *kind;
        m_requests.RemoveKey(id);
        if (which == "sessions") {
            if (good) {
                // A good reply replaces the whole set rather than merging into it.
                m_sessions.RemoveAll();
                (void)m_sessions.FromJson(text);
            } else {
                ClsMessageView::Show("Error", "Cannot load sessions");
            }
        } else if (which == "clients") {
            if (good) {
                m_clients.RemoveAll();
                (void)m_clients.FromJson(text);
            } else {
                ClsMessageView::Show("Error", "Cannot load clients");
            }
        } else if (which == "delete") {
            if (good) {
                // The form takes the view down and signs in again.
                CancelPending();
                m_callbackOk.Call(GetThis());
            } else {
                ClsMessageView::Show("Error", "Cannot delete session");
            }
        }
    }
    // Runs for every report, recorded or not: once nothing is pending the table is rebuilt from
    // both sets and the spinner goes, also after a failed DELETE.
    if (m_requests.IsEmpty()) {
        ReloadAll();
        if (m_spinner.GetParent())
            RemoveChild(ClsPointer<ClsView>::NotOwning(&m_spinner));
        SetChanged(true);
    }
}

bool ClsUserSessionsView::ReloadAll()
{
    m_table.RemoveAllRows();
    m_rowSessions.RemoveAll();
    // Rows follow the set's iteration order, and m_rowSessions gains one id per added row, so row
    // indices map back to sessions.
    m_sessions.ForEach([&](long long id, ClsPointer<ClsSession> const& session) {
        // A session with no client id, or whose client is not among those loaded, gets no row.
        ClsPointer<ClsClient> const* client = session->idClient ? m_clients.Lookup(session->idClient) : nullptr;
        if (!client)
            return true;
        ClsString detail;
        // The date is the time-out less 30 days, so a time-out on 31 March shows 1 March; the
        // clock time shown is the time-out's own, in the locale's formats.
        detail.Format("signed in on %s at %s",
            static_cast<char const*>((session->timeout.GetDate() + -kSessionDays).Format("%x")),
            static_cast<char const*>(session->timeout.GetTime().Format("%X")));
        m_table.AddRow(TextRow(0, (*client)->name, detail));
        m_rowSessions.Add(id);
        return true;
    });
    m_table.FinishedRows();
    return true;
}

// Fills the whole view with the modal background, then wraps the explanation to 310 wide from (20,
// 20), above the table placed at 150.
bool ClsUserSessionsView::OnDraw(ClsViewDraw& node)
{
    int const width = int(GetWidth().FinalValue());
    int const height = int(GetHeight().FinalValue());
    node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(width), height, s_modal_background_colour, AtOnce(255)));
    node.Add(
        new ClsFontWrappedDraw(m_font, s_explanation, 20, 20, s_main_colour, AtOnce(255), 0, 310, kSessionsAlignLeft));
    return true;
}
