// ClsUserSessionsView: the modal view the sign-in form opens when the server refuses a sign-in because the
// account is signed in on as many computers as it may be. It lists those computers with the time they signed
// in and signs the chosen one out, so that the form can try again. It identifies the account by the "email"
// and "password" request headers rather than a session, through its own pool of connections. The sign-in form
// holds it by value. Loop thread only.
#pragma once

#include "core/base/array.h"
#include "core/base/map.h"
#include "core/net/httpPool.h"
#include "data/client.h"
#include "data/session.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/widgetCallback.h"
#include "gui/widgets/buttonView.h"
#include "gui/widgets/formKeys.h"
#include "gui/widgets/spinnerView.h"
#include "view/operator/account/userSessionsTableView.h"

class ClsUserSessionsView : public ClsView, public ClsSocketHttpExchangeTarget {
public:
    ClsUserSessionsView();
    // Cancels what is still pending, so no reply reaches a view that went.
    ~ClsUserSessionsView() override;

    // Keeps the account's identity for the request headers, lays the view out and asks for the account's
    // sessions and clients. Every opening starts without a selection, "Continue" disarmed. A list that cannot
    // even be asked for (offline) has its message shown before this returns, so the host puts the view up
    // first. True.
    bool Init(ClsString const& email, ClsString const& password);
    // The target is held without a reference; the callbacks get the view's own pointer. True.
    bool SetCallback(ClsPointer<ClsView> target, ClsViewCallback callbackOk, ClsViewCallback callbackCancel);
    // "Continue" signs the selected computer out; "Cancel" calls the cancel callback.
    bool OnButton(ClsPointer<ClsView> sender);
    // Highlights the row and arms "Continue" for its session. True.
    bool OnRowSelected(unsigned long section, unsigned long row);
    // The table from the sessions and clients held: one row per session whose client is known. True.
    bool ReloadAll();

    bool OnDraw(ClsViewDraw& node) override;
    void OnReceivedResponse(long long id, bool ok, ClsHttpResponse const& response, unsigned char* body,
        unsigned long length, bool& release) override;

    // For the form and the tests.
    ClsUserSessionsTableView& GetTable() { return m_table; }
    ClsButtonView& GetContinueButton() { return m_buttonContinue; }
    ClsButtonView& GetCancelButton() { return m_buttonCancel; }
    ClsSpinnerView& GetSpinner() { return m_spinner; }
    long long GetSelected() const { return m_idSelected; }
    size_t GetPendingCount() const { return m_requests.GetCount(); }
    ClsSocketHttpExchange& GetExchange() { return m_exchange; }

    static ClsString const s_explanation;

private:
    // Queues a request with the account headers and records its kind; false when it could not be queued.
    bool Queue(char const* method, ClsString const& path, bool allClients, char const* kind);
    // The view goes: what it still waits for is dropped, so no reply speaks over the form under it.
    void CancelPending();

    ClsString m_email; // the "email" header
    ClsString m_password; // the "password" header; never traced
    ClsDisplayFont m_font;
    ClsUserSessionsTableView m_table;
    ClsButtonView m_buttonContinue;
    ClsButtonView m_buttonCancel;
    // Return continues and Escape cancels, over the sign-in form's own keys.
    ClsFormKeys m_keys { *this, m_buttonContinue, m_buttonCancel };
    // The sign-in form and its handlers; the target is held weakly.
    ClsWidgetCallback m_callbackOk;
    ClsWidgetCallback m_callbackCancel;
    ClsSocketHttpExchange m_exchange;
    ClsMap<long long, ClsString> m_requests; // request id -> "sessions", "clients" or "delete"
    ClsSpinnerView m_spinner;
    ClsSessionSet m_sessions;
    ClsClientSet m_clients;
    ClsArray<long long> m_rowSessions; // the session id of each row, in row order
    long long m_idSelected = 0; // 0: none
};
