// ClsPrepareView: the prepare side of the operator window, the library where services, songs and slides are
// prepared and settings changed. A tab bar at the bottom switches between four tabs, Services, Songs, Slides
// and Settings, each with a navigation stack of its own, so that every tab keeps its own trail of detail
// screens. Until their screens are built each tab's root screen is an empty table titled as the tab; the Songs
// tab lists the library's songs by title, each ready to go live; the Settings tab has the settings screen.
// The operator root holds it by value. Loop thread only.
#pragma once

#include "gui/tables/tableView.h"
#include "gui/widgets/stackView.h"
#include "gui/widgets/tabView.h"
#include "view/operator/prepare/songTitlesView.h"
#include "view/operator/settings/settingsView.h"

class ClsPrepareView : public ClsView {
public:
    ClsPrepareView() = default;
    // Free first; the tab view takes its stacks with it.
    ~ClsPrepareView() override;

    // Builds the root screens, a stack for each tab with its picture from the resources folder, and selects the
    // first tab. True.
    bool Init();
    // Lets go of the tabs, their stacks and the root screens' content. True.
    bool Free();

    // Select the tab; the tab view's answer.
    bool ShowServices();
    bool ShowSongs();
    bool ShowSlides();
    bool ShowSettings();

    ClsTabView& GetTabs() { return m_tabs; }
    // The stack of the tab at the index (0 Services to 3 Settings); empty before Init.
    ClsPointer<ClsStackView> GetStack(unsigned long index) const;

    // The tabs draw everything.
    bool OnDraw(ClsViewDraw& node) override;
    // The tab view fills the view. True.
    bool OnResize(int width, int height) override;

private:
    ClsTabView m_tabs;
    ClsTableView m_services;
    ClsSongTitlesView m_songs;
    ClsTableView m_slides;
    ClsSettingsView m_settings;
};
