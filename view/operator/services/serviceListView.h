// ClsServiceListView: the Services tab of the prepare side: the signed-in user's services (signed out, those of
// nobody) by name, each opening its editor on the tab's stack, and "Create New Service..." to start one. It
// rebuilds on coming back from an editor and whenever the server synchronisation changed data or the account, so
// that downloaded services appear and the account signed in sees its own. The prepare side holds it by value.
// Loop thread only.
#pragma once

#include "app/dataManager.h"
#include "data/service.h"
#include "gui/tables/tableView.h"

class ClsServiceView;

class ClsServiceListView : public ClsTableView, public ClsDataManagerTarget {
public:
    // Titles the list "Service" and loads it; ClsTableView::Init's answer.
    bool Init();
    // A list that cannot be read shows no services.
    void ReloadAll();

    // Coming back from the editor the list is built again, so that it shows what the editor made, renamed or
    // deleted. True.
    bool OnPopView(ClsPointer<ClsStackableView> popped) override;
    // A service opens its editor; the create row stores a new, unnamed service and opens its editor. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    void OnDataChange() override;

    ClsArray<ClsPointer<ClsService>> const& GetServices() const { return m_services; }

private:
    void OpenService(ClsPointer<ClsService> const& service);

    ClsArray<ClsPointer<ClsService>> m_services;
};
