// The services list: the create row, a new service stored at once and opened, the rebuilds on coming back from
// an editor (signed out always; signed in only after a deletion) and after every data change.
#include "view/operator/services/serviceListView.h"
#include "app/dataManager.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/services/serviceView.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

class ServiceListViewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        StartLive();
        ShowTab(kServicesTab);
    }
    ClsServiceListView& List() { return Root().GetPrepare().GetServices(); }
    ClsServiceView* Editor() { return TopOf<ClsServiceView>(TabStack(kServicesTab)); }
    void Rename(ClsServiceView& editor, char const* name)
    {
        Run([&] {
            ClsPointer<ClsTableRowView> row;
            ASSERT_TRUE(editor.GetRow(1, 0, row));
            ClsPointer<ClsTableEditRowView>(row)->SetEditText(name);
            editor.OnRowChanged(1, 0);
        });
    }
    void DeleteService()
    {
        ClsServiceView* editor = Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ClickRow(*editor, 4, 0));
        ASSERT_TRUE(Press("Yes"));
        Settle();
    }
};

TEST_F(ServiceListViewTest, NoServicesShowTheCreateRowAndAnEmptySection)
{
    EXPECT_EQ(Lines(List()), Texts { "0.0 1 Create New Service..." });
    EXPECT_EQ(Run([&] { return List().GetSectionCount(); }), 2u);
    EXPECT_EQ(Run([&] { return std::string(List().GetTitle()); }), "Service");
}

TEST_F(ServiceListViewTest, CreatingStoresAnUnnamedServiceAtOnceAndOpensItsEditor)
{
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    ClsServiceView* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Run([&] { return editor->GetService()->id == 0; }));
    EXPECT_EQ(Run([&] { return std::string(editor->GetTitle()); }), "") << "no title bar";
    Pop(TabStack(kServicesTab));
    EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Create New Service...", "1.0 2  >" })) << "kept without a name";
}

TEST_F(ServiceListViewTest, SignedOutComingBackRebuildsSignedInOnlyAfterADeletion)
{
    StoreService("Sunday");
    Run([&] { List().ReloadAll(); });
    ASSERT_TRUE(ClickRow(List(), 1, 0));
    ASSERT_NE(Editor(), nullptr);
    Rename(*Editor(), "Easter");
    Pop(TabStack(kServicesTab));
    EXPECT_EQ(Lines(List())[1], "1.0 2 Easter >") << "signed out: rebuilt";

    long long const user = SignIn();
    StoreService("Advent", {}, user);
    Run([&] { List().ReloadAll(); });
    ASSERT_EQ(Lines(List()), (Texts { "0.0 1 Create New Service...", "1.0 2 Advent >" })) << "the user's own";
    ASSERT_TRUE(ClickRow(List(), 1, 0));
    Rename(*Editor(), "Christmas");
    Pop(TabStack(kServicesTab));
    EXPECT_EQ(Lines(List())[1], "1.0 2 Advent >") << "signed in: a rename waits for the next rebuild";

    ASSERT_TRUE(ClickRow(List(), 1, 0));
    DeleteService();
    EXPECT_EQ(Depth(TabStack(kServicesTab)), 1u);
    EXPECT_EQ(Lines(List()), Texts { "0.0 1 Create New Service..." }) << "a deleted service leaves the list";
}

TEST_F(ServiceListViewTest, ADataChangeRebuildsWhateverScreenIsOnTop)
{
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    ASSERT_NE(Editor(), nullptr);
    Rename(*Editor(), "Downloaded");
    Run([] { ClsDataManager::GetSingleton()->OnChangeSong(); });
    EXPECT_EQ(Lines(List())[1], "1.0 2 Downloaded >");
    EXPECT_NE(Editor(), nullptr) << "the editor stays on top";
}

} // namespace
