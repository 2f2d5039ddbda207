// ClsPrepareView: the prepare side of the operator window, the library where services, songs and slides are
// prepared and settings changed. A tab bar at the bottom switches between four tabs, Services, Songs, Slides
// and Settings, each with a navigation stack of its own, so that every tab keeps its own trail of detail
// screens. The Services tab lists the services, the Songs tab the song library, the Slides tab's root is the top
// level of the slides list and the Settings tab has the settings screen.
// The operator root holds it by value. Loop thread only.
#pragma once

#include "gui/tables/tableView.h"
#include "gui/widgets/stackView.h"
#include "gui/widgets/tabView.h"
#include "view/operator/services/serviceListView.h"
#include "view/operator/settings/settingsView.h"
#include "view/operator/slides/slideListView.h"
#include "view/operator/songs/songListView.h"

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
    ClsServiceListView& GetServices() { return m_services; }
    ClsSongListView& GetSongs() { return m_songs; }
    // The stack of the tab at the index (0 Services to 3 Settings); empty before Init.
    ClsPointer<ClsStackView> GetStack(unsigned long index) const;

    // The tabs draw everything.
    bool OnDraw(ClsViewDraw& node) override;
    // The tab view fills the view. True.
    bool OnResize(int width, int height) override;

private:
    ClsTabView m_tabs;
    ClsServiceListView m_services;
    ClsSongListView m_songs;
    ClsSlideListView m_slides;
    ClsSettingsView m_settings;
};
