// The services list: the create row, a new service stored at once and opened, the rebuilds on coming back from
// an editor (signed in or not) and after every data change.
#include "view/operator/services/serviceListView.h"
#include "app/dataManager.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/services/serviceView.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Starts the live program with the services tab shown. The helpers drive the service editor that
// is pushed onto that tab's stack.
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
    // Sets the name row's text and calls OnRowChanged directly on the loop thread, with no click,
    // typing or pause.
    void Rename(ClsServiceView& editor, char const* name)
    {
        Run([&] {
            ClsPointer<ClsTableRowView> row;
            ASSERT_TRUE(editor.GetRow(1, 0, row));
            ClsPointer<ClsTableEditRowView>(row)->SetEditText(name);
            editor.OnRowChanged(1, 0);
        });
    }
    // Types into the editor's name field as the operator does: a click into it, the keys, and the pause after
    // them that stores the name.
    void TypeName(char const* text)
    {
        ClsServiceView* editor = Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ClickRow(*editor, 1, 0));
        Type(text);
        Settle();
    }
    // The stack's Back button, pressed where it is shown.
    void Back()
    {
        ClsStackView& stack = TabStack(kServicesTab);
        ASSERT_TRUE(ClickOn([&] { return &stack.GetButton(); }));
        Settle();
    }
    // Row 4 asks for confirmation; "Yes" deletes the service, and Settle lets the editor's pop
    // finish.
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
    // Two sections: one for the create row, and one for the services, which is empty here.
    EXPECT_EQ(Run([&] { return List().GetSectionCount(); }), 2u);
    EXPECT_EQ(Run([&] { return std::string(List().GetTitle()); }), "Service");
}

TEST_F(ServiceListViewTest, CreatingStoresAnUnnamedServiceAtOnceAndOpensItsEditor)
{
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    ClsServiceView* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // A nonzero id shows the service was stored before any name was typed.
    EXPECT_FALSE(Run([&] { return editor->GetService()->id == 0; }));
    EXPECT_EQ(Run([&] { return std::string(editor->GetTitle()); }), "") << "no title bar";
    Pop(TabStack(kServicesTab));
    // The unnamed service's line has nothing between its number and the '>', hence the two spaces.
    EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Create New Service...", "1.0 2  >" })) << "kept without a name";
}

TEST_F(ServiceListViewTest, ComingBackShowsWhatTheEditorMadeRenamedOrDeletedSignedInOrNot)
{
    // The same steps run signed out first, then signed in, with the data manager told of the
    // change of user.
    for (bool const signedIn : { false, true }) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) {
            SignIn();
            Run([] { ClsDataManager::GetSingleton()->OnChangeUser(); });
        }
        ASSERT_EQ(Lines(List()), Texts { "0.0 1 Create New Service..." });
        ASSERT_TRUE(ClickRow(List(), 0, 0));
        TypeName("Harvest");
        Back();
        EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Create New Service...", "1.0 2 Harvest >" })) << "made";

        ASSERT_TRUE(ClickRow(List(), 1, 0));
        // The typed text lands after the existing name, giving "Harvest Festival".
        TypeName(" Festival");
        Back();
        EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Create New Service...", "1.0 2 Harvest Festival >" })) << "renamed";

        ASSERT_TRUE(ClickRow(List(), 1, 0));
        DeleteService();
        // Deleting pops the editor, leaving only the list on the tab's stack.
        EXPECT_EQ(Depth(TabStack(kServicesTab)), 1u);
        EXPECT_EQ(Lines(List()), Texts { "0.0 1 Create New Service..." }) << "deleted";
    }
}

TEST_F(ServiceListViewTest, ADataChangeRebuildsWhateverScreenIsOnTop)
{
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    ASSERT_NE(Editor(), nullptr);
    Rename(*Editor(), "Downloaded");
    // A song change rebuilds the list under the editor, so the list shows the new name, while the
    // editor stays on top.
    Run([] { ClsDataManager::GetSingleton()->OnChangeSong(); });
    EXPECT_EQ(Lines(List())[1], "1.0 2 Downloaded >");
    EXPECT_NE(Editor(), nullptr) << "the editor stays on top";
}

} // namespace
