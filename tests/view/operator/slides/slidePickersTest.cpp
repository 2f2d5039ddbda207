// The slide and folder pickers over real folders and slides: what each level lists, where each choice goes, and
// what a shown one lists once the account changes.
#include "app/dataManager.h"
#include "tests/view/operator/slides/slidesFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TextList = std::vector<std::string>;

// The six folders the schema seeds, in the order a top-level picker is expected to list them.
TextList const s_seededFolders { "Bible Verses", "Notices", "Other", "Prayers", "Sermon Notes", "Song Lyrics" };

// Takes texts by value, so the caller's list is left alone. For example, WithRows(s_seededFolders,
// { "Add your own slides here..." }) yields seven texts: the six seeded folders, then the add row.
TextList WithRows(TextList texts, TextList const& more)
{
    texts.insert(texts.end(), more.begin(), more.end());
    return texts;
}

// Builds pickers off screen. It keeps a reference to each in m_made, so none is released before
// TearDown.
class SlidePickersTest : public SlidesTest {
protected:
    // A slide picker of the level, not on screen; on the test thread.
    ClsPointer<ClsSlideSelectView> SlidePicker(long long idFolder, bool allowFolder)
    {
        // The picker is built inside Run, on the loop thread. Opener() is called there too, so the
        // first picker also creates the opener and pushes it on the stack.
        return Run([&] {
            ClsPointer<ClsSlideSelectView> picker(new ClsSlideSelectView);
            picker->SetTarget(&Opener());
            picker->Init(idFolder, allowFolder);
            // Stored as a ClsView so one list holds both picker kinds. Clearing this list in
            // TearDown releases them on the loop thread.
            m_made.push_back(ClsPointer<ClsView>(picker));
            return picker;
        });
    }
    // Unlike the slide picker, the folder picker is also given the opener as its return view.
    // After an accepted choice, the test expects the stack to pop back to that view.
    ClsPointer<ClsSlideFolderSelectView> FolderPicker(long long idFolder)
    {
        return Run([&] {
            ClsPointer<ClsSlideFolderSelectView> picker(new ClsSlideFolderSelectView);
            picker->SetTarget(&Opener());
            picker->SetReturnView(OpenerView());
            picker->Init(idFolder);
            m_made.push_back(ClsPointer<ClsView>(picker));
            return picker;
        });
    }
    void PushOverOpener(ClsPointer<ClsStackableView> const& picker)
    {
        // Pushes the picker directly above the opener. Settle then lets the stack finish before
        // the next call looks at the top screen.
        Run([&] { Root().GetStack().PushView(picker, OpenerView()); });
        Settle();
    }
    // m_made is cleared before SlidesTest::TearDown, which frees the opener and the rest of the
    // harness.
    void TearDown() override
    {
        // Views go on the loop thread, where they were made.
        Run([&] { m_made.clear(); });
        SlidesTest::TearDown();
    }

    std::vector<ClsPointer<ClsView>> m_made;
};

TEST_F(SlidePickersTest, EachLevelListsItsFoldersAndSlides)
{
    // Bible Verses gets a subfolder and two slides, so its level lists folders before slides.
    // Notices stays empty.
    AddFolder("Gospels", kBibleVerses);
    AddSlide("John 3:16", kBibleVerses);
    AddSlide("Psalm 23", kBibleVerses);
    struct Case {
        char const* what;
        long long idFolder;
        bool allowFolder;
        char const* title;
        TextList texts;
    };
    // Id 999 matches no folder, so that picker falls back to the top level and the top-level
    // title. The add-folder row appears only for a real folder with allowFolder set.
    Case const cases[] = {
        { "top level", 0, false, "Select a slide", WithRows(s_seededFolders, { "Add your own slides here..." }) },
        { "top level, folders allowed", 0, true, "Select a slide",
            WithRows(s_seededFolders, { "Add your own slides here..." }) },
        { "folder with slides", kBibleVerses, false, "Bible Verses", { "Gospels", "John 3:16", "Psalm 23" } },
        { "folder allowed", kBibleVerses, true, "Bible Verses",
            { "Add this folder", "Gospels", "John 3:16", "Psalm 23" } },
        { "empty folder", kNotices, true, "Notices", { "Add this folder", "Add your own slides here..." } },
        { "a folder that is gone", 999, true, "Select a slide",
            WithRows(s_seededFolders, { "Add your own slides here..." }) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh picker. Results from one case never carry over to the next.
        ClsPointer<ClsSlideSelectView> picker = SlidePicker(c.idFolder, c.allowFolder);
        EXPECT_EQ(Texts(*picker), c.texts);
        EXPECT_EQ(Run([&] { return std::string(picker->GetTitle()); }), c.title);
        std::vector<ScreenRow> const rows = RowsOf(*picker);
        for (ScreenRow const& row : rows) {
            EXPECT_TRUE(row.selectable) << row.text;
            // Only folder rows carry an icon. Slide rows, the add-folder row and the add-your-own
            // row have none.
            EXPECT_EQ(row.icon != 0, row.tag == ClsSlideSelectView::rowFolder) << row.text;
            // The add-folder row stands alone in section 0 with its own detail text. That is why
            // the rows below it sit in section 1.
            if (row.tag == ClsSlideSelectView::rowAddFolder) {
                EXPECT_EQ(row.detail, "Uses its current slides and order");
                EXPECT_EQ(row.section, 0u);
            } else if (c.allowFolder && c.idFolder == kBibleVerses) {
                EXPECT_EQ(row.section, 1u) << "the folder's own row stands in a section of its own";
            }
        }
    }
}

TEST_F(SlidePickersTest, ASlidePickerOpensFoldersAndReportsChoices)
{
    long long const slide = AddSlide("John 3:16", kBibleVerses);
    // Creates and pushes the opener before the picker is built, so the picker is pushed above it.
    Run([&] { Opener(); });
    PushOverOpener(SlidePicker(0, true));
    auto* top = Shown<ClsSlideSelectView>();
    ASSERT_TRUE(top);
    ASSERT_TRUE(ClickText(*top, "Bible Verses"));
    auto* folder = Shown<ClsSlideSelectView>();
    ASSERT_TRUE(folder);
    // Clicking a folder pushes a second picker for that folder rather than reloading the first
    // one.
    ASSERT_NE(folder, top) << "a folder opens a picker of its own above";
    // The nested picker reports to the same opener as the picker that opened it.
    EXPECT_EQ(Run([&] { return folder->GetTarget(); }), static_cast<ClsSlideSelectViewTarget*>(m_opener.Get()));
    EXPECT_EQ(Run([&] { return std::string(folder->GetTitle()); }), "Bible Verses");

    // Both clicks go through the same picker. "Add this folder" reports the level's own id through
    // the folder callback.
    ASSERT_TRUE(ClickText(*folder, "Add this folder"));
    ASSERT_TRUE(ClickText(*folder, "John 3:16"));
    EXPECT_EQ(m_opener->folders, std::vector<long long> { kBibleVerses });
    EXPECT_EQ(m_opener->slides, std::vector<long long> { slide });
    // The opener answers true but does nothing else, so the folder picker stays on top.
    EXPECT_EQ(Shown<ClsSlideSelectView>(), folder) << "the listener decides what becomes of the picker";
}

TEST_F(SlidePickersTest, AFolderPickerChoosesLeavesAtOnceAndOpensParents)
{
    long long const weekly = AddFolder("Weekly", kNotices);
    long long const monday = AddFolder("Monday", weekly);
    AddFolder("Morning", monday);
    Run([&] { Opener(); });
    // The depth with only the opener above the switcher. Each accepted choice is expected to
    // return to this depth.
    size_t const depth = StackDepth();

    // A leaf at the top level is chosen with one click, and the stack returns to the opener.
    PushOverOpener(FolderPicker(0));
    auto* top = Shown<ClsSlideFolderSelectView>();
    ASSERT_TRUE(top);
    EXPECT_EQ(Run([&] { return std::string(top->GetTitle()); }), "Move Slide");
    std::vector<ScreenRow> rows = RowsOf(*top);
    // One "(Top Level)" row plus the six seeded folders. The new folders all sit under Notices, so
    // none of them is listed here.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].text, "(Top Level)");
    EXPECT_EQ(rows[0].section, 0u);
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_EQ(rows[i].section, 1u);
        // Weekly lies in Notices, so Notices is the only top-level folder with subfolders and the
        // only one that shows an icon.
        EXPECT_EQ(rows[i].icon != 0, rows[i].text == "Notices") << rows[i].text << ": the icon marks subfolders";
    }
    // Bible Verses has no subfolders, so a single click chooses it instead of opening it.
    ASSERT_TRUE(ClickText(*top, "Bible Verses"));
    EXPECT_EQ(m_opener->folders, std::vector<long long> { kBibleVerses });
    Settle();
    EXPECT_EQ(StackDepth(), depth);

    // A refusing listener keeps the picker where it is.
    m_opener->answer = false;
    PushOverOpener(FolderPicker(0));
    top = Shown<ClsSlideFolderSelectView>();
    ASSERT_TRUE(ClickText(*top, "(Top Level)"));
    // "(Top Level)" reports folder id 0.
    EXPECT_EQ(m_opener->folders.back(), 0);
    EXPECT_EQ(Shown<ClsSlideFolderSelectView>(), top);

    // Three levels down, a choice pops every picker back to the opener.
    m_opener->answer = true;
    // The answer is true again. Notices has subfolders, so this click opens a new level instead of
    // choosing.
    ASSERT_TRUE(ClickText(*top, "Notices"));
    auto* second = Shown<ClsSlideFolderSelectView>();
    ASSERT_NE(second, top);
    // Below the top level, "(Here)" stands for the level's own folder in place of "(Top Level)".
    EXPECT_EQ(Texts(*second), (TextList { "(Here)", "Weekly" }));
    ASSERT_TRUE(ClickText(*second, "Weekly"));
    auto* third = Shown<ClsSlideFolderSelectView>();
    ASSERT_NE(third, second);
    EXPECT_EQ(Run([&] { return std::string(third->GetTitle()); }), "Weekly");
    // "(Here)" in Weekly chooses Weekly itself, not its subfolder Monday.
    ASSERT_TRUE(ClickText(*third, "(Here)"));
    EXPECT_EQ(m_opener->folders.back(), weekly);
    Settle();
    EXPECT_EQ(StackDepth(), depth);
    // The stack's last entry is the opener again: all three pickers were popped.
    EXPECT_EQ(Run([&] { return Root().GetStack().GetStack().GetTail()->data.view.Get(); }),
        static_cast<ClsStackableView*>(m_opener.Get()));
}

TEST_F(SlidePickersTest, SignedInThePickersListOnlyTheUsersOwnFolders)
{
    long long const other = AddOtherUser();
    long long const user = SignIn();
    // "Theirs" belongs to the other user but lives inside this user's "Mine".
    long long const mine = AddFolder("Mine", 0, user);
    AddFolder("Theirs", mine, other);
    AddFolder("Also mine", 0, user);
    AddFolder("Someone else's", 0, other);

    ClsPointer<ClsSlideSelectView> slides = SlidePicker(0, false);
    // Signed in, the six shared seeded folders and the other user's top-level folder are not
    // listed. The user's own folders come in name order.
    EXPECT_EQ(Texts(*slides), (TextList { "Also mine", "Mine", "Add your own slides here..." }));
    ClsPointer<ClsSlideFolderSelectView> folders = FolderPicker(0);
    std::vector<ScreenRow> const rows = RowsOf(*folders);
    // The rows are "(Top Level)", "Also mine" and "Mine".
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].text, "Mine");
    EXPECT_EQ(rows[2].icon, 0u) << "another user's subfolder would open an empty level";
    // "Theirs" is not counted as a child of "Mine" for the signed-in user.
    EXPECT_FALSE(Run([&] { return ClsSlideFolderSelectView::HasChildFolders(mine); }));

    // An empty session signs the operator out, and a new picker lists the shared seeded folders
    // again.
    Run([&] { ClsSession::SetCurrentSession(ClsSession()); });
    EXPECT_EQ(Texts(*SlidePicker(0, false)), WithRows(s_seededFolders, { "Add your own slides here..." }));
}

TEST_F(SlidePickersTest, ShownPickersListTheLibraryOfTheAccountNowSignedIn)
{
    long long const user = SignIn();
    long long const mine = AddFolder("Mine", 0, user);
    AddFolder("Inside", mine, user);
    // Tells the data manager the account changed. The shown pickers are expected to reload from
    // this notice.
    auto tell = [&] { Run([] { ClsDataManager::GetSingleton()->OnChangeUser(); }); };
    // Called once after signing in, before the pickers are built.
    tell();
    ClsPointer<ClsSlideSelectView> slides = SlidePicker(mine, false);
    PushOverOpener(slides);
    ClsPointer<ClsSlideFolderSelectView> folders = FolderPicker(mine);
    PushOverOpener(folders);
    ASSERT_EQ(Texts(*slides), (TextList { "Inside", "Add your own slides here..." }));
    ASSERT_EQ(Texts(*folders), (TextList { "(Here)", "Inside" }));

    // Signs out and then notifies, in that order. The pickers reload against the signed-out
    // library.
    Run([&] { ClsSession::SetCurrentSession(ClsSession()); });
    tell();
    // The account's folder is no level of the signed-out library: each shows the top level.
    EXPECT_EQ(Texts(*slides), WithRows(s_seededFolders, { "Add your own slides here..." }));
    // The slide picker's folder id drops to 0 as well as its rows.
    EXPECT_EQ(Run([&] { return slides->GetFolderId(); }), 0);
    // The folder picker's top level starts with "(Top Level)", followed by the seeded folders.
    EXPECT_EQ(Texts(*folders), WithRows({ "(Top Level)" }, s_seededFolders));
    EXPECT_EQ(Run([&] { return folders->GetFolderId(); }), 0);
}

} // namespace
