// The slides list over real folders and slides: each level's rows, the picture import, reordering by drag,
// the folder's rename, deletion and creation, and the copy through the slide picker.
#include "data/service.h"
#include "data/serviceItem.h"
#include "tests/support/core/pngFiles.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/pictureFixtures.h"
#include "tests/support/gui/renderTree.h"
#include "tests/view/operator/slides/slidesFixture.h"
#include "view/operator/live/liveView.h"
#include "view/operator/live/playingListView.h"
#include "view/operator/slides/slideEditView.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ListTags = std::vector<std::pair<unsigned long, int>>; // section and tag of each row
using ListRow = ClsSlideListView::eRow;

// Builds the four action rows in the order the list shows them, all in one section. The caller
// passes the section after the folder and slide sections: 1 at the top level, where folders fill
// section 0, and 3 in a folder that has a play row, a subfolder and slides.
ListTags ListActions(unsigned long section)
{
    return { { section, ListRow::rowCreateSlide }, { section, ListRow::rowImportPicture },
        { section, ListRow::rowCopySlide }, { section, ListRow::rowCreateFolder } };
}
// Concatenates the parts in the order given, so a case can assemble its expected rows from pieces
// such as the actions and the folder's name and delete rows.
ListTags JoinTags(std::initializer_list<ListTags> parts)
{
    ListTags all;
    for (ListTags const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Extends SlidesTest with ways to read the list's rows and title, to write picture files for the
// chooser to hand over, and to list the pictures the app has stored.
class SlideListViewTest : public SlidesTest {
protected:
    // Reduces each screen row to its section and tag. Expectations can then compare the kind and
    // place of every row without depending on its text.
    ListTags TagsOf(ClsSlideListView& list)
    {
        ListTags tags;
        for (ScreenRow const& row : RowsOf(list))
            tags.push_back({ row.section, row.tag });
        return tags;
    }
    // Reads the title through Run and builds a std::string from it, so the caller compares plain
    // text.
    std::string Title(ClsSlideListView& list)
    {
        return Run([&] { return std::string(list.GetTitle()); });
    }
    // A file of the bytes at the path, for the chooser to hand over.
    std::string Picture(char const* name, std::string const& bytes)
    {
        // Writes the bytes unchanged. A name ending in .jpg can therefore hold text that is no
        // picture at all.
        std::string const path = m_pictures.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A small picture of the kind its name ends in, in any case.
    std::string RealPicture(std::string const& name)
    {
        std::string const path = m_pictures.File(name);
        // The text after the last dot, lowered so that "b.Jpg" and "w.TIFF" get the writer for
        // their type. A name with no dot gives rfind npos, and npos + 1 wraps to 0, so the whole
        // name becomes the ending.
        std::string ending = name.substr(name.rfind('.') + 1);
        for (char& letter : ending)
            letter = char(std::tolower(static_cast<unsigned char>(letter)));
        // 16 x 10 pixels x 3 channels = 480 bytes of value 90, shared by the TIFF and JPEG
        // writers. The PNG gets its own 16 x 10 x 4 = 640 bytes of 200.
        std::vector<unsigned char> const rgb(size_t(16) * 10 * 3, 90);
        // Any ending other than png or tiff gets JPEG bytes, so "u.gif" holds a JPEG under a .gif
        // name.
        if (ending == "png")
            EXPECT_TRUE(
                WriteTestPng(path, TestPicture { 16, 10, std::vector<unsigned char>(size_t(16) * 10 * 4, 200) }));
        else if (ending == "tiff")
            EXPECT_TRUE(WriteTiffFixture(path, 16, 10, 3, 8, rgb.data()));
        else
            EXPECT_TRUE(WriteJpegFixture(path, 16, 10, rgb));
        return path;
    }
    // Lists the file names in visual/User. It returns an empty list while that folder does not
    // exist, so counts taken before the first import start at 0.
    std::vector<std::string> OwnPictures()
    {
        std::vector<std::string> names;
        std::filesystem::path const folder = File("visual/User");
        if (std::filesystem::exists(folder)) {
            for (auto const& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Holds the files handed to the chooser, kept apart from visual/User so that stored copies can
    // be counted on their own.
    TempFolder m_pictures;
};

TEST_F(SlideListViewTest, EachLevelShowsItsRowsInTheirSections)
{
    long long const psalms = AddFolder("Psalms", kBibleVerses);
    AddSlide("John 3:16", kBibleVerses);
    AddSlide("Psalm 23", kBibleVerses);
    (void)psalms;
    // Section 0 of the top level is expected to hold six folder rows.
    ListTags const seededFolders(6, { 0, ListRow::rowFolder });
    // Bible Verses lays out its sections as 0 play, 1 subfolders, 2 slides and 3 actions, which
    // leaves the name and delete rows in section 4.
    ListTags const folderEnd = { { 4, ListRow::rowFolderName }, { 4, ListRow::rowDeleteFolder } };
    struct Case {
        char const* what;
        long long idFolder;
        char const* title;
        ListTags tags;
    };
    // An unknown id such as 999 falls back to the top level titled "Slides". An empty folder has
    // no play, subfolder or slide sections, so its actions move up to section 0 and its name and
    // delete rows to section 1.
    Case const cases[] = {
        { "the top level", 0, "Slides", JoinTags({ seededFolders, ListActions(1) }) },
        { "a folder that is gone", 999, "Slides", JoinTags({ seededFolders, ListActions(1) }) },
        { "folder with a subfolder and slides", kBibleVerses, "Bible Verses",
            JoinTags({ { { 0, ListRow::rowPlayFolder }, { 1, ListRow::rowFolder }, { 2, ListRow::rowSlide },
                           { 2, ListRow::rowSlide } },
                ListActions(3), folderEnd }) },
        { "an empty folder", kNotices, "Notices",
            JoinTags({ ListActions(0), { { 1, ListRow::rowFolderName }, { 1, ListRow::rowDeleteFolder } } }) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ClsSlideListView* list = PushList(c.idFolder);
        ASSERT_TRUE(list);
        EXPECT_EQ(TagsOf(*list), c.tags);
        EXPECT_EQ(Title(*list), c.title);
        for (ScreenRow const& row : RowsOf(*list)) {
            // Only the name row, an edit field labelled "Folder Name", refuses selection. Every
            // folder and slide row must carry an icon.
            EXPECT_EQ(row.selectable, row.tag != ListRow::rowFolderName) << row.text;
            if (row.tag == ListRow::rowFolderName) {
                EXPECT_EQ(row.text, "Folder Name");
            }
            if (row.tag == ListRow::rowSlide || row.tag == ListRow::rowFolder) {
                EXPECT_NE(row.icon, 0u) << row.text;
            }
        }
    }
    // The same folder's row texts in order, tying each expected tag above to the label it shows.
    std::vector<std::string> const texts = Texts(*PushList(kBibleVerses));
    EXPECT_EQ(texts,
        (std::vector<std::string> { "Play Folder", "Psalms", "John 3:16", "Psalm 23", "Create a text slide...",
            "Import a picture slide...", "Copy a slide...", "Create a folder...", "Folder Name",
            "Delete this folder..." }));
}

TEST_F(SlideListViewTest, PlayFolderHandsTheFolderToTheLiveSide)
{
    AddSlide("Welcome", kNotices, "Welcome\n\nPlease be seated");
    AddSlide("Notices", kNotices, "Coffee after");
    ClsSlideListView* list = PushList(kNotices);
    ASSERT_TRUE(ClickText(*list, "Play Folder"));
    // The whole folder enters the playing list as one item, not one item per slide.
    EXPECT_EQ(Run([&] { return Root().GetLive().GetPlayingList().GetItems().GetCount(); }), 1u)
        << "the folder, one item";
    // Playing also switches the split view to its right side.
    EXPECT_TRUE(Run([&] { return Root().GetLeftRight().IsShowingRight(); }));
}

TEST_F(SlideListViewTest, SignedInTheListShowsOnlyTheUsersOwnFolders)
{
    long long const user = SignIn();
    // Once signed in, none of the six folders appear at the top level, so the actions begin at
    // section 0.
    ClsSlideListView* list = PushList(0);
    EXPECT_EQ(TagsOf(*list), ListActions(0)) << "no folders of the user's own: the actions stand first";
    AddFolder("Mine", 0, user);
    AddSlide("Shared", 0);
    // "Mine" belongs to the user and "Shared" is a slide with no owner given. Both are shown,
    // because slides are filtered by their folder alone.
    list = PushList(0);
    EXPECT_EQ(Texts(*list),
        (std::vector<std::string> { "Mine", "Shared", "Create a text slide...", "Import a picture slide...",
            "Copy a slide...", "Create a folder..." }))
        << "slides go by folder alone";
}

TEST_F(SlideListViewTest, ImportedPicturesBecomeSlidesUntilAFileIsRefused)
{
    ClsSlideListView* list = PushList(kNotices);
    // The platform's chooser passes only the listed types, in any case: the mixed case reaches the list's check.
    m_platform.QueueChoice({ RealPicture("a.jpg"), RealPicture("b.Jpg"), RealPicture("c.png") });
    ASSERT_TRUE(ClickText(*list, "Import a picture slide..."));
    // The chooser is offered only these lower-case types.
    EXPECT_EQ(m_platform.offered, (std::vector<std::string> { "jpg", "jpeg", "png", "tiff" }));
    ScreenModal modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message, "Only JPG, PNG or TIFF files are supported.");
    Dismiss();
    std::vector<std::string> pictures = OwnPictures();
    ASSERT_EQ(pictures.size(), 1u) << "c.png came after the refused file: " << ::testing::PrintToString(pictures);
    std::string const stored = pictures.front();
    // The stored name is eight lower-case letters plus ".jpg", 8 + 4 = 12 characters. Its bytes
    // must equal those of the chosen file.
    EXPECT_EQ(stored.size(), 12u);
    EXPECT_TRUE(stored.ends_with(".jpg")) << stored;
    for (char letter : stored.substr(0, 8))
        EXPECT_TRUE(letter >= 'a' && letter <= 'z') << stored;
    std::ifstream copy(File(("visual/User/" + stored).c_str()), std::ios::binary);
    std::ifstream original(m_pictures.File("a.jpg"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
        std::string(std::istreambuf_iterator<char>(original), {}));
    std::vector<ScreenRow> const rows = RowsOf(*list);
    // Row 0 is now Play Folder, because the folder has a slide, so the imported slide is row 1.
    ASSERT_EQ(rows[1].tag, ListRow::rowSlide) << "the imported slide is shown at once";
    // The background is stored relative to the visual folder: "User/" followed by the stored name.
    EXPECT_EQ(Run([&] { return std::string(list->GetSlides().GetHead()->data->background); }), "User/" + stored);

    struct Case {
        char const* name;
        char const* message; // empty when imported
        char const* extension;
    };
    // All-upper-case names such as "z.JPEG", "w.TIFF" and "v.PNG" are taken, while the mixed-case
    // "x.Jpg" is refused. Both jpeg spellings are stored with ".jpg". An empty extension marks a
    // case that adds no picture.
    Case const cases[] = {
        { "x.Jpg", "Only JPG, PNG or TIFF files are supported.", "" },
        { "u.gif", "", "" }, // never leaves the chooser
        { "y.jpeg", "", ".jpg" },
        { "z.JPEG", "", ".jpg" },
        { "w.TIFF", "", ".tiff" },
        { "v.PNG", "", ".png" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        size_t const before = OwnPictures().size();
        m_platform.QueueChoice({ RealPicture(c.name) });
        ASSERT_TRUE(ClickText(*list, "Import a picture slide..."));
        modal = TopModal();
        EXPECT_EQ(modal.message, c.message);
        // An empty kind means no modal came up, as for the gif, so there is nothing to dismiss.
        if (!modal.kind.empty())
            Dismiss();
        // Slides are appended, so the tail is the newest. After a refusal the tail is an earlier
        // slide, which is why the background is checked only when a picture was imported.
        std::string const background = Run([&] { return std::string(list->GetSlides().GetTail()->data->background); });
        if (*c.extension) {
            EXPECT_EQ(OwnPictures().size(), before + 1);
            EXPECT_TRUE(background.ends_with(c.extension)) << background;
        } else {
            EXPECT_EQ(OwnPictures().size(), before);
        }
    }
    // An empty choice is how the chooser reports a cancel.
    m_platform.QueueChoice({});
    ASSERT_TRUE(ClickText(*list, "Import a picture slide..."));
    EXPECT_EQ(TopModal().kind, "") << "a cancelled chooser does nothing";
}

TEST_F(SlideListViewTest, AFileThatIsNotAPictureIsRefusedAndLeavesNoCopyOrSlide)
{
    ClsSlideListView* list = PushList(kNotices);
    for (char const* name : { "fake.jpg", "fake.png", "fake.TIFF" }) {
        SCOPED_TRACE(name);
        size_t const slides = Run([&] { return list->GetSlides().GetCount(); });
        size_t const pictures = OwnPictures().size();
        // A good picture before it keeps its slide; the one after it is not taken up.
        m_platform.QueueChoice({ RealPicture("good.png"), Picture(name, "Order of service, typed in a hurry\n"),
            RealPicture("after.jpg") });
        ASSERT_TRUE(ClickText(*list, "Import a picture slide..."));
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.title, "Error");
        EXPECT_EQ(modal.message, "Failed to load picture");
        Dismiss();
        EXPECT_EQ(OwnPictures().size(), pictures + 1);
        EXPECT_EQ(Run([&] { return list->GetSlides().GetCount(); }), slides + 1);
    }
}

TEST_F(SlideListViewTest, OnlySlidesMoveAndOnlyAmongTheSlidesOfTheFolder)
{
    AddFolder("Psalms", kBibleVerses);
    for (char const* name : { "A", "B", "C" })
        AddSlide(name, kBibleVerses);
    ClsSlideListView* list = PushList(kBibleVerses);
    // Play | Psalms | A B C | the actions | name, delete.
    struct Case {
        unsigned long section, row;
        bool pickup, drop;
    };
    // Section 2 holds slides A, B and C in rows 0 to 2. Row 3, one past the last slide, accepts a
    // drop at the end but cannot be picked up. Every other place refuses both.
    Case const cases[] = {
        { 0, 0, false, false }, // "Play Folder"
        { 0, 1, false, false }, // past it
        { 1, 0, false, false }, // a folder
        { 1, 1, false, false }, // past the folders
        { 2, 0, true, true }, { 2, 2, true, true }, { 2, 3, false, true }, // past the last slide
        { 2, 4, false, false }, { 3, 0, false, false }, // an action
        { 4, 0, false, false }, // the folder's name
    };
    for (Case const& c : cases) {
        auto const [pickup, drop] = Run([&] {
            // Starts true so the check can show that CanPickupRow clears it: a drag moves a slide
            // and never copies it.
            bool copy = true;
            bool const picked = list->CanPickupRow(c.section, c.row, copy);
            EXPECT_FALSE(copy);
            bool const dropped = list->CanDropRow(c.section, c.row, copy);
            return std::make_pair(picked, dropped);
        });
        EXPECT_EQ(pickup, c.pickup) << c.section << "," << c.row;
        EXPECT_EQ(drop, c.drop) << c.section << "," << c.row;
    }

    // A drags below C (the rows below A close up once it is lifted); every slide takes its place's number.
    Place const a = PlaceOfRow(*list, 2, 0);
    Place const c = PlaceOfRow(*list, 2, 2);
    // The drag starts 20 pixels in from the right edge of row A, on the handle. Every later drag
    // reuses this x.
    int const handle = a.x + a.width - 20;
    // Once A is lifted, C moves up by A's height, so the target sits 3 pixels below C's new
    // bottom. With rows 44 high at y 100, 144 and 188, this gives 188 + 44 - 44 + 3 = 191, just
    // under C's new slot at 144 to 188.
    int const belowC = c.y + c.height - a.height + 3;
    Drag({ { handle, a.y + a.height / 2 }, { handle, belowC } });
    Settle();
    EXPECT_EQ(StoredOrder(kBibleVerses), (std::vector<std::string> { "B", "C", "A" }));
    // After the move, the sequences are renumbered 0, 1 and 2 in list order.
    EXPECT_EQ(Run([&] {
        std::vector<long> sequences;
        for (ClsPointer<ClsSlide> const& slide : list->GetSlides())
            sequences.push_back(slide->sequence);
        return sequences;
    }),
        (std::vector<long> { 0, 1, 2 }));

    // A drag onto an action row leaves the order as it was.
    Place const b = PlaceOfRow(*list, 2, 0);
    Place const action = PlaceOfRow(*list, 3, 1);
    Drag({ { handle, b.y + b.height / 2 }, { handle, action.y + action.height / 2 } });
    Settle();
    EXPECT_EQ(StoredOrder(kBibleVerses), (std::vector<std::string> { "B", "C", "A" }));

    // A store that fails keeps the stored order, says so, and shows the stored order again.
    Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Slides BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Drag({ { handle, b.y + b.height / 2 }, { handle, belowC } });
    Settle();
    EXPECT_EQ(TopModal().message, "Failed to reorder slides.");
    Dismiss();
    EXPECT_EQ(StoredOrder(kBibleVerses), (std::vector<std::string> { "B", "C", "A" }));
    // The list is rebuilt from the stored order: after Play Folder and Psalms, B is again the
    // third text.
    EXPECT_EQ(Texts(*list)[2], "B");
}

TEST_F(SlideListViewTest, AFolderIsDeletedOnlyWhenEmptyAndUnused)
{
    AddSlide("Notice", kNotices);
    // A service with one item that uses Bible Verses. Notices instead holds a slide, so each of
    // the two folders has one reason to refuse deletion.
    long long const service = Run([&] {
        ClsService record;
        record.name = "Sunday";
        EXPECT_TRUE(record.Insert()) << record.GetError();
        ClsServiceItem item;
        item.idService = record.id;
        item.idSlideFolder = kBibleVerses;
        EXPECT_TRUE(item.Insert()) << item.GetError();
        return record.id;
    });
    (void)service;
    for (long long id : { kNotices, kBibleVerses }) {
        SCOPED_TRACE(id);
        ClsSlideListView* list = PushList(id);
        ASSERT_TRUE(ClickText(*list, "Delete this folder..."));
        ScreenModal const question = TopModal();
        EXPECT_EQ(question.title, "Delete Folder");
        EXPECT_EQ(question.message, "Are you sure you want to delete this folder?\n\nThe folder must be empty.");
        EXPECT_EQ(question.buttons, (std::vector<std::string> { "Yes", "No" }));
        EXPECT_EQ(question.defaultButton, "Yes");
        ASSERT_TRUE(Press("Yes"));
        EXPECT_EQ(TopModal().message,
            "Failed to delete folder. Make sure it contains no folders or slides and is not used by a service.");
        Dismiss();
        // After the refusal, the same list view stays on top.
        EXPECT_EQ(Shown<ClsSlideListView>(), list) << "the folder stays open";
    }

    ClsSlideListView* top = PushList(0);
    // Prayers is opened from the top level. It has no slides and no service uses it, so it can be
    // deleted.
    ASSERT_TRUE(ClickText(*top, "Prayers"));
    ClsSlideListView* prayers = Shown<ClsSlideListView>();
    ASSERT_NE(prayers, top);
    ASSERT_TRUE(ClickText(*prayers, "Delete this folder..."));
    ASSERT_TRUE(Press("No"));
    // Answering No leaves the folder open.
    EXPECT_EQ(Shown<ClsSlideListView>(), prayers);
    ASSERT_TRUE(ClickText(*prayers, "Delete this folder..."));
    ASSERT_TRUE(Press("Yes"));
    // Answering Yes deletes the folder and returns to the top level, where Prayers is gone and
    // Notices is still listed once.
    EXPECT_EQ(Shown<ClsSlideListView>(), top);
    std::vector<std::string> const texts = Texts(*top);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Prayers"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Notices"), 1);
}

TEST_F(SlideListViewTest, TheDeleteQuestionAnswersEscapeAndReturnWithNo)
{
    ClsSlideListView* top = PushList(0);
    ASSERT_TRUE(ClickText(*top, "Prayers"));
    ClsSlideListView* prayers = Shown<ClsSlideListView>();
    ExpectDeleteQuestionKeys([&] { ASSERT_TRUE(ClickText(*prayers, "Delete this folder...")); },
        [&] {
            // True while Prayers is still listed once at the top level, meaning the folder was not
            // deleted.
            std::vector<std::string> const texts = Texts(*top);
            return std::count(texts.begin(), texts.end(), "Prayers") == 1;
        });
    EXPECT_EQ(Shown<ClsSlideListView>(), top);
}

TEST_F(SlideListViewTest, TheFolderNameIsStoredAsTyped)
{
    ClsSlideListView* list = PushList(kNotices);
    for (char const* name : { "  Weekly notices ", "" }) {
        Run([&] {
            // The name row is found by its tag in row 0 of each section, since its section depends
            // on what the folder holds. Setting the text and then calling OnRowChanged stores it.
            for (unsigned long section = 0; section < list->GetSectionCount(); section++) {
                ClsPointer<ClsTableRowView> row;
                if (list->GetRow(section, 0, row) && row->m_nTag == ListRow::rowFolderName) {
                    dynamic_cast<ClsTableEditRowView&>(*row).GetEditor().SetText(name);
                    list->OnRowChanged(section, 0);
                }
            }
        });
        // Both the title and the stored name keep the leading and trailing spaces, and an empty
        // name is stored as empty.
        EXPECT_EQ(Title(*list), name);
        ClsSlideFolder stored = Run([&] {
            ClsSlideFolderSet folders;
            EXPECT_TRUE(folders.Load("id = 2"));
            return **folders.Lookup(kNotices);
        });
        EXPECT_EQ(std::string(stored.name), name) << "untrimmed, and an empty name too";
    }
}

TEST_F(SlideListViewTest, TheCreateFolderDialogWantsANameAndOpensTheNewFolder)
{
    ClsSlideListView* list = PushList(kNotices);
    ASSERT_TRUE(ClickText(*list, "Create a folder..."));
    EXPECT_EQ(TopModal().kind, "dialog");
    // A name of spaces and a tab counts as no name and brings up the message.
    Type(" \t ");
    ASSERT_TRUE(PressDialog(true));
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Folder Name");
    EXPECT_EQ(modal.message, "Please enter a folder name.");
    Dismiss();
    // Dismissing the message leaves the dialog open for another try.
    EXPECT_EQ(TopModal().kind, "dialog") << "still open";
    // Unlike a rename, the dialog trims its name: " Youth " gives a folder titled "Youth".
    Run([&] { list->GetFolderNameEdit()->SetText(" Youth "); });
    ASSERT_TRUE(PressDialog(true));
    EXPECT_EQ(TopModal().kind, "");
    ClsSlideListView* youth = Shown<ClsSlideListView>();
    ASSERT_NE(youth, list);
    EXPECT_EQ(Title(*youth), "Youth");
    ClsPointer<ClsSlideFolder> const folder = Run([&] { return youth->GetFolder(); });
    ASSERT_TRUE(folder);
    // The new folder is created inside the folder the dialog was opened from, and it opens at once
    // with the empty-folder layout.
    EXPECT_EQ(folder->idParent, kNotices);
    EXPECT_EQ(TagsOf(*youth),
        JoinTags({ ListActions(0), { { 1, ListRow::rowFolderName }, { 1, ListRow::rowDeleteFolder } } }));
    // The name editor is released once the dialog closes.
    EXPECT_FALSE(Run([&] { return bool(list->GetFolderNameEdit()); }));

    ASSERT_TRUE(ClickText(*youth, "Create a folder..."));
    // Cancel closes the dialog and leaves the current list on top.
    ASSERT_TRUE(PressDialog(false));
    EXPECT_EQ(TopModal().kind, "") << "Cancel takes the dialog down";
    EXPECT_EQ(Shown<ClsSlideListView>(), youth);
}

TEST_F(SlideListViewTest, TheCreateFolderDialogTakesReturnEscapeAndTabAsEveryDesktop)
{
    ClsSlideListView* list = PushList(kNotices);
    // Returns the last non-null modal, the one on top, as a dialog, or null when it is some other
    // view.
    auto topDialog = [&]() -> ClsDialogView* {
        ClsView* top = nullptr;
        for (ClsPointer<ClsView> const& modal : Root().GetModals()) {
            if (modal)
                top = modal.Get();
        }
        return dynamic_cast<ClsDialogView*>(top);
    };

    // Return with no name yet: the message, which Return also closes, and the dialog stays.
    ASSERT_TRUE(ClickText(*list, "Create a folder..."));
    Key(keyReturn);
    EXPECT_EQ(TopModal().message, "Please enter a folder name.");
    // The first Return opened the message and this one closes it, leaving the dialog underneath.
    Key(keyReturn);
    EXPECT_EQ(TopModal().kind, "dialog");
    Key(keyEscape);
    EXPECT_EQ(TopModal().kind, "") << "Escape cancels";
    EXPECT_EQ(Shown<ClsSlideListView>(), list);

    // Tab walks from the name to OK and Cancel, each drawn with a ring; Return presses the one focused.
    ASSERT_TRUE(ClickText(*list, "Create a folder..."));
    Type("Choir");
    Key(keyTab);
    // After typing in the name field, Tab moves the focus to OK.
    EXPECT_TRUE(Run([&] { return topDialog()->GetOKButton().HasFocus(); }));
    Run([&] {
        ClsDialogView& dialog = *topDialog();
        // The dialog is rendered at its final size and compared with a golden image to check the
        // focus ring drawn on OK.
        RenderTree render(dialog, FinalWidth(dialog), FinalHeight(dialog));
        EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/dialogFocusedOK.png"));
    });
    Key(keyTab);
    EXPECT_TRUE(Run([&] { return topDialog()->GetCancelButton().HasFocus(); }));
    // Return presses the focused Cancel, so no folder is created and the list stays on top.
    Key(keyReturn);
    EXPECT_EQ(TopModal().kind, "");
    EXPECT_EQ(Shown<ClsSlideListView>(), list) << "the focused Cancel answered, not OK";

    // Return in the name field creates the folder.
    ASSERT_TRUE(ClickText(*list, "Create a folder..."));
    Type("Youth");
    // Return in the name field acts as OK and opens the new folder.
    Key(keyReturn);
    EXPECT_EQ(TopModal().kind, "");
    ClsSlideListView* youth = Shown<ClsSlideListView>();
    ASSERT_NE(youth, list);
    EXPECT_EQ(Title(*youth), "Youth");
}

TEST_F(SlideListViewTest, ACopyThroughThePickerOpensInTheEditor)
{
    // A stored slide with every field set to a distinct value, so the copy can be compared with it
    // field by field.
    long long const original = Run([&] {
        ClsSlide slide;
        slide.name = "Welcome";
        slide.idFolder = kBibleVerses;
        slide.SetText("Good morning");
        slide.font = "Inter";
        slide.fontSize = 40;
        slide.align = 1;
        slide.background = "User/abcdefgh.png";
        slide.colourFrom = 7;
        slide.colourTo = 9;
        EXPECT_TRUE(slide.Insert());
        return slide.id;
    });
    AddSlide("Already here", kNotices);
    ClsSlideListView* list = PushList(kNotices);
    // The depth before the picker opens. After the copy, it must be exactly one deeper for the
    // editor: both pickers are gone from the stack.
    size_t const depth = StackDepth();
    ASSERT_TRUE(ClickText(*list, "Copy a slide..."));
    ClsSlideSelectView* picker = Shown<ClsSlideSelectView>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(ClickText(*picker, "Bible Verses"));
    picker = Shown<ClsSlideSelectView>();
    ASSERT_TRUE(ClickText(*picker, "Welcome"));
    ClsSlideEditView* editor = Shown<ClsSlideEditView>();
    ASSERT_TRUE(editor) << "the editor stands on the list, the pickers gone";
    EXPECT_EQ(StackDepth(), depth + 1);
    ClsPointer<ClsSlide> const copy = Run([&] { return editor->getSlide(); });
    // The copy is a new slide in the target folder, placed after "Already here" at sequence 1,
    // with every display field carried over.
    EXPECT_NE(copy->id, original);
    EXPECT_EQ(copy->idFolder, kNotices);
    EXPECT_EQ(copy->sequence, 1);
    EXPECT_EQ(std::string(copy->name), "Welcome");
    EXPECT_EQ(std::string(copy->content), "Good morning");
    EXPECT_EQ(std::string(copy->font), "Inter");
    EXPECT_EQ(copy->fontSize, 40);
    EXPECT_EQ(copy->align, 1);
    EXPECT_EQ(std::string(copy->background), "User/abcdefgh.png");
    EXPECT_EQ(copy->colourFrom, 7);
    EXPECT_EQ(copy->colourTo, 9);
    EXPECT_EQ(StoredOrder(kNotices), (std::vector<std::string> { "Already here", "Welcome" }));
}

} // namespace
