/*
 * Builds the prepare side as a tab view of four navigation stacks, each rooted at one of the
 * member screens. The tab indices 0 to 3 are shared by the Show methods and GetStack. The screens
 * and the tab view are held by value, so the stacks and the view tree link to them without owning
 * them. Init must run before the tabs hold anything.
 */
#include "view/operator/prepareView.h"

#include "core/base/directories.h"
#include "gui/views/atOnce.h"

#include <initializer_list>

ClsPrepareView::~ClsPrepareView()
{
    // Freeing first lets go of the tabs and the screens' content while every member still exists.
    Free();
    // The screens and the tab view are members: the tree's unowned links to them must not outlive them.
    RemoveAllChilds();
}

bool ClsPrepareView::Init()
{
    m_tabs.Init();
    // The order the screens are made in, which the tabs' order need not follow.
    m_slides.Init(0);
    m_songs.Init();
    m_services.Init();
    m_settings.Init();
    struct Tab {
        char const* icon; // in the resources folder
        char const* title;
        ClsStackableView* screen;
    };
    // The order here fixes the tab indices: Services 0, Songs 1, Slides 2, Settings 3.
    // ShowServices to ShowSettings and GetStack all rely on these numbers.
    Tab const tabs[] = {
        { "events.png", "Services", &m_services },
        { "songs.png", "Songs", &m_songs },
        { "show.png", "Slides", &m_slides },
        { "settings.png", "Settings", &m_settings },
    };
    for (Tab const& tab : tabs) {
        ClsPointer<ClsStackView> stack(new ClsStackView);
        stack->Init();
        // The link does not own the screen: the screen is a member of this view, so the stack must
        // not delete it.
        stack->AddView(ClsPointer<ClsStackableView>::NotOwning(tab.screen));
        m_tabs.AddTab(g_directoryResource + tab.icon, tab.title, stack, 1.0);
    }
    m_tabs.SelectTab(0);
    // The tab view is a member too, so the tree gets an unowned link, which the destructor
    // removes.
    AddChild(ClsPointer<ClsView>::NotOwning(&m_tabs));
    return true;
}

bool ClsPrepareView::Free()
{
    m_tabs.Free();
    // The three table screens are freed alike; the slides list is freed after them.
    for (ClsTableView* screen : std::initializer_list<ClsTableView*> { &m_services, &m_songs, &m_settings })
        screen->Free();
    m_slides.Free();
    return true;
}

bool ClsPrepareView::ShowServices()
{
    return m_tabs.SelectTab(0);
}

bool ClsPrepareView::ShowSongs()
{
    return m_tabs.SelectTab(1);
}

bool ClsPrepareView::ShowSlides()
{
    return m_tabs.SelectTab(2);
}

bool ClsPrepareView::ShowSettings()
{
    return m_tabs.SelectTab(3);
}

ClsPointer<ClsStackView> ClsPrepareView::GetStack(unsigned long index) const
{
    // Before Init, or at index 4 and above, there is no tab, and the result is an empty pointer.
    if (index >= m_tabs.GetTabCount())
        return ClsPointer<ClsStackView>();
    return ClsPointer<ClsStackView>(m_tabs.GetTab(index).content);
}

bool ClsPrepareView::OnDraw(ClsViewDraw& node)
{
    (void)node;
    return false;
}

bool ClsPrepareView::OnResize(int width, int height)
{
    PlaceAtOnce(m_tabs, 0, 0, width, height);
    return true;
}
