// The prepare side: four tabs with their pictures from the build's resources, each with a stack of its own that
// keeps its pushed screens while another tab is shown.
#include "view/operator/prepareView.h"

#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/fakeViewTimer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class PrepareViewTest : public WidgetTest {
protected:
    PrepareViewTest()
    {
        PlaceAtOnce(*m_prepare, 0, 0, 400, 640);
        m_prepare->Init();
    }
    // The tab whose content is shown.
    long Shown() const
    {
        ClsTabView& tabs = m_prepare->GetTabs();
        for (unsigned long i = 0; i < tabs.GetTabCount(); i++) {
            if (tabs.GetTab(i).content->GetParent().Get() == &tabs)
                return long(i);
        }
        return -1;
    }
    // The screens on the tab's stack, bottom first, by their table titles ("pushed" for the test's own).
    std::vector<std::string> Screens(unsigned long tab) const
    {
        std::vector<std::string> titles;
        for (ClsStackView::Entry const& entry : m_prepare->GetStack(tab)->GetStack()) {
            if (auto* table = dynamic_cast<ClsTableView*>(entry.view.Get()))
                titles.push_back(std::string(table->GetTitle()));
            else if (auto* list = dynamic_cast<ClsTableEditView*>(entry.view.Get()))
                titles.push_back(std::string(list->GetTitle()));
            else
                titles.push_back("pushed");
        }
        return titles;
    }

    FakeViewTimers m_timers; // before the stacks that make their timers
    ClsPointer<ClsPrepareView> m_prepare { new ClsPrepareView };
};

using Titles = std::vector<std::string>;

TEST_F(PrepareViewTest, FourTabsWithTheirPicturesAndTheServicesTabFirst)
{
    ClsTabView& tabs = m_prepare->GetTabs();
    ASSERT_EQ(tabs.GetTabCount(), 4u);
    Titles const expected = { "Services", "Songs", "Slides", "Settings" };
    // The services list calls itself "Service".
    Titles const screens = { "Service", "Songs", "Slides", "Settings" };
    for (unsigned long i = 0; i < 4; i++) {
        EXPECT_EQ(std::string(tabs.GetTab(i).button->GetTitle()), expected[i]);
        EXPECT_TRUE(tabs.GetTab(i).button->HasPicture()) << expected[i];
        EXPECT_EQ(Screens(i), Titles { screens[i] }) << "the root screen alone";
    }
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(tabs.GetTab(0).button->IsSelected());
    EXPECT_EQ(int(tabs.GetWidth().FinalValue()), 400) << "the tabs fill the side";
}

TEST_F(PrepareViewTest, EachTabKeepsItsOwnTrailOfScreens)
{
    ClsPointer<ClsStackableView> detail(new ClsStackableView);
    ClsPointer<ClsStackView> songs = m_prepare->GetStack(1);
    ASSERT_TRUE(m_prepare->ShowSongs());
    ASSERT_TRUE(songs->PushView(detail, songs->GetStack().GetHead()->data.view));
    EXPECT_EQ(Screens(1), (Titles { "Songs", "pushed" }));

    ASSERT_TRUE(m_prepare->ShowSlides());
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(Screens(2), Titles { "Slides" });
    ASSERT_TRUE(m_prepare->ShowSettings());
    EXPECT_EQ(Shown(), 3);
    ASSERT_TRUE(m_prepare->ShowSongs());
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Screens(1), (Titles { "Songs", "pushed" })) << "still there";
    ASSERT_TRUE(m_prepare->ShowServices());
    EXPECT_EQ(Shown(), 0);
}

} // namespace
