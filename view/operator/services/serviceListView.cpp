/*
 * Lists the services by name beneath a row that creates a new one, and opens a service in its
 * editor by pushing the editor on the tab's stack. The list is rebuilt from the database on Init,
 * when a view is popped and on a data change. m_services keeps the loaded services in row order,
 * so a selected row finds its service by index.
 */
#include "view/operator/services/serviceListView.h"

#include "core/base/trace.h"
#include "data/session.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/rows.h"
#include "view/operator/services/serviceView.h"

namespace {

enum ServiceListRow { kCreateServiceRow = 1, kListedServiceRow = 2 };

} // namespace

bool ClsServiceListView::Init()
{
    SetTitle("Service");
    ReloadAll();
    return ClsTableView::Init();
}

void ClsServiceListView::ReloadAll()
{
    ClsServiceList services;
    // A failed load is only traced; the rows are still rebuilt from whatever was loaded.
    if (!services.Load(ClsString(), "name"))
        Trace("Error: Failed to load the services: %s\n", static_cast<char const*>(services.GetError()));
    RemoveAllRows();
    // The first section holds only the create row; AddSection then starts the second section for
    // the listed services.
    AddHeader(HeaderRow());
    AddRow(TextRow(kCreateServiceRow, "Create New Service..."));
    AddSection();
    AddHeader(HeaderRow());
    m_services.RemoveAll();
    for (ClsPointer<ClsService> const& service : services) {
        AddRow(TextRow(kListedServiceRow, service->name, ClsString(), 1));
        // Services are added in the same order as their rows, so row n of the second section is
        // m_services[n].
        m_services.Add(service);
    }
    FinishedRows();
}

void ClsServiceListView::OpenService(ClsPointer<ClsService> const& service)
{
    auto* stack = ClsStackView::Of(*this);
    // A list that is not inside a stack opens nothing.
    if (!stack)
        return;
    ClsPointer<ClsServiceView> editor(new ClsServiceView);
    editor->Init(service);
    stack->PushView(editor, ClsPointer<ClsStackableView>(GetThis()));
}

bool ClsServiceListView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return true;
    // The row index is checked against m_services, so a row with no matching service opens
    // nothing.
    if (shown->m_nTag == kListedServiceRow && row < m_services.GetCount()) {
        OpenService(m_services[row]);
    } else if (shown->m_nTag == kCreateServiceRow) {
        ClsPointer<ClsService> service(new ClsService);
        // A new service is stored at once for the current session's user, before it has a name; if
        // the insert fails, nothing opens.
        service->idUser = ClsSession::GetCurrentSession()->idUser;
        if (!service->Insert())
            ClsMessageView::Show("Error", "Failed to insert service.");
        else
            OpenService(service);
    }
    // The result is true in every case, even when no row or an unknown tag was hit.
    return true;
}

bool ClsServiceListView::OnPopView(ClsPointer<ClsStackableView> popped)
{
    (void)popped;
    // The editor stores a new service, a new name and a deletion at once, signed in or not; and the server, which
    // is never sent a service, has nothing to tell of them.
    ReloadAll();
    return true;
}

void ClsServiceListView::OnDataChange()
{
    ReloadAll();
}
