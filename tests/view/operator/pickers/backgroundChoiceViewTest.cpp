// The background chooser on the screen harness: the index entries it turns into tiles (and those it skips, names
// that would leave "visual/" among them), the own tiles that are there offline too, choosing tiles and folders,
// importing own pictures and videos (their names, small copies, refusals and unreadable files), and the gradient
// editor's changes folded into one report.
#include "view/operator/pickers/backgroundChoiceView.h"

#include "app/corePlayer.h"
#include "gui/graphics/displayJpeg.h"
#include "gui/tables/tableGenericRowView.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/backgroundIndex.h"
#include "tests/support/core/pngFiles.h"
#include "tests/support/gui/pictureFixtures.h"
#include "tests/support/view/librarySong.h"
#include "tests/view/operator/pickers/pickerFixture.h"
#include "view/operator/pickers/backgroundColourView.h"
#include "view/operator/pickers/ownBackground.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using Item = ClsBackgroundChoiceView::Item;

// Builds a dictionary variant by adding each pair with AddMap in the given order, giving entries
// shaped like those the chooser reads from an index.
ClsVariant Entry(std::vector<std::pair<char const*, ClsVariant>> const& members)
{
    ClsVariant entry;
    for (auto const& [key, value] : members)
        entry.AddMap(key, value);
    return entry;
}

// A gradient end as a dictionary of Red, Green and Blue; the channels are longs so that values
// outside 0 to 255 can be fed to the chooser.
ClsVariant Colour(long red, long green, long blue)
{
    return Entry({ { "Red", red }, { "Green", green }, { "Blue", blue } });
}

// "type name small" of an item as the chooser classified it; "skipped" when it was not.
std::string Describe(ClsVariant const& entry, char const* prefix)
{
    // Classify fills the item and returns false for an entry it skips, so a skipped entry never
    // reaches the switch.
    Item item;
    if (!ClsBackgroundChoiceView::Classify(entry, prefix, item))
        return "skipped";
    // Names printed here already carry the prefix the chooser added, so a case's expectation shows
    // what the prefix does to each kind.
    switch (item.type) {
    case Item::typeFolder:
        return "folder " + std::string(item.link);
    case Item::typeGradient:
        return "gradient " + std::to_string(item.colourFrom.r) + "," + std::to_string(item.colourFrom.g) + ","
            + std::to_string(item.colourFrom.b) + " " + std::to_string(item.colourTo.r) + ","
            + std::to_string(item.colourTo.g) + "," + std::to_string(item.colourTo.b);
    default:
        return std::string(item.type == Item::typePicture ? "picture " : "video ") + std::string(item.file) + " "
            + std::string(item.fileSmall);
    }
}

// Each case holds one index entry, the folder prefix it is read under and the description expected
// back.
TEST(BackgroundChoiceClassifyTest, AnEntryIsTheFirstKindItHoldsAndNamesStayInsideTheFolder)
{
    struct Case {
        char const* what;
        ClsVariant entry;
        char const* prefix;
        char const* expected;
    };
    // Some cases decide between kinds. A link beside a picture still gives a folder. Half a
    // gradient with a picture gives the picture, with "Nature/" put before both names. For the low
    // 8 bits, 300 becomes 44 (300 - 256), 256 becomes 0, and 511 and -1 both become 255. An
    // invalid videoSmall refuses the entry even though its picture is valid. Two dots inside a
    // name pass; only names that step up a folder, are absolute, hold a backslash or hold a
    // control character are skipped.
    Case const cases[] = {
        { "link wins", Entry({ { "link", "Hills" }, { "Picture", "a.jpg" }, { "PictureSmall", "b.jpg" } }), "",
            "folder Hills" },
        { "gradient", Entry({ { "ColourFrom", Colour(1, 2, 3) }, { "ColourTo", Colour(4, 5, 6) } }), "",
            "gradient 1,2,3 4,5,6" },
        { "low 8 bits", Entry({ { "ColourFrom", Colour(300, 256, 511) }, { "ColourTo", Colour(-1, 0, 255) } }), "",
            "gradient 44,0,255 255,0,255" },
        { "half a gradient falls through", Entry({ { "ColourFrom", Colour(1, 2, 3) } }), "", "skipped" },
        { "half a gradient and a picture",
            Entry({ { "ColourFrom", Colour(1, 2, 3) }, { "Picture", "p.jpg" }, { "PictureSmall", "p(sm).jpg" } }),
            "Nature/", "picture Nature/p.jpg Nature/p(sm).jpg" },
        { "picture without small", Entry({ { "Picture", "p.jpg" } }), "", "skipped" },
        { "video", Entry({ { "video", "w.webm" }, { "videoSmall", "w.jpg" } }), "Motion/",
            "video Motion/w.webm Motion/w.jpg" },
        { "no dictionary", ClsVariant("link"), "", "skipped" },
        { "nothing known", Entry({ { "name", "x" } }), "", "skipped" },
        { "folder up", Entry({ { "link", ".." } }), "", "skipped" },
        { "empty folder name at the top", Entry({ { "link", "" } }), "", "skipped" },
        { "picture up", Entry({ { "Picture", "../../x.jpg" }, { "PictureSmall", "x.jpg" } }), "Nature/", "skipped" },
        { "absolute small", Entry({ { "Picture", "x.jpg" }, { "PictureSmall", "/etc/x.jpg" } }), "Nature/", "skipped" },
        { "backslash", Entry({ { "video", "a\\..\\..\\w.webm" }, { "videoSmall", "w.jpg" } }), "", "skipped" },
        { "control character", Entry({ { "Picture", "a\tb.jpg" }, { "PictureSmall", "b.jpg" } }), "", "skipped" },
        { "an unused name counts too",
            Entry({ { "Picture", "p.jpg" }, { "PictureSmall", "p.jpg" }, { "videoSmall", "../v.jpg" } }), "",
            "skipped" },
        { "dots inside a name", Entry({ { "Picture", "a..b.jpg" }, { "PictureSmall", "s.jpg" } }), "",
            "picture a..b.jpg s.jpg" },
    };
    // The case's label follows a failure so that the failing entry is named.
    for (Case const& c : cases)
        EXPECT_EQ(Describe(c.entry, c.prefix), c.expected) << c.what;
}

// What the owner heard: the chooser's four result members and its level.
struct Choice {
    // The chosen file, already joined with the level's prefix, or empty for a gradient.
    std::string background;
    std::string small;
    std::string colours; // "r,g,b r,g,b"
    // The name of the chooser that reported, which is the folder level it shows.
    std::string level;
};

// Both ends as "r,g,b r,g,b", so a choice without a gradient reads "0,0,0 0,0,0".
std::string ColoursOf(colourRGB from, colourRGB to)
{
    auto one = [](colourRGB c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); };
    return one(from) + " " + one(to);
}

// The chooser's tests share this fixture. Each report to the owner is kept in m_choices, and the
// chosen files are written into a temporary folder of their own.
class BackgroundChoiceViewTest : public PickerTest {
protected:
    // Opens a chooser of the level as its owners do, over the owner, and lets it slide in.
    void Open(std::string const& name = "", std::string const& current = "", colourRGB from = {}, colourRGB to = {})
    {
        // The owner's read hook is set before the push. Every callback the chooser makes is then
        // recorded from the chooser's members as they stand at that moment.
        Run([&] {
            PickerOwner& owner = Owner();
            owner.read = [this](ClsView& sender) {
                auto& chooser = dynamic_cast<ClsBackgroundChoiceView&>(sender);
                m_choices.push_back({ std::string(chooser.m_background), std::string(chooser.m_backgroundSmall),
                    ColoursOf(chooser.m_colourFrom, chooser.m_colourTo), std::string(chooser.GetName()) });
            };
            ClsPointer<ClsBackgroundChoiceView> chooser(new ClsBackgroundChoiceView);
            // The current background and gradient are given before Init with the level name. The
            // tests later expect the tile that matches them to be outlined.
            chooser->SetSelection(current.c_str(), from, to);
            chooser->Init(name.c_str());
            chooser->SetCallback(owner.GetThis(), ViewCallback(&PickerOwner::OnChoice));
            // The chooser goes on the stack with the owner as its parent, and Settle lets the
            // slide finish before the test goes on.
            Root().GetStack().PushView(chooser, owner.GetThis());
        });
        Settle();
    }
    // Dereferences the top chooser, so it may only be called while a chooser is on top.
    ClsBackgroundChoiceView& Chooser()
    {
        return *Run([&] { return Top<ClsBackgroundChoiceView>(); });
    }
    // Waits for the index reply of the chooser on top.
    bool IndexArrived()
    {
        // Ends once the top chooser's index request is over, whether it gave tiles or failed, as
        // the failing-index test relies on.
        return Until([&] {
            ClsBackgroundChoiceView* chooser = Top<ClsBackgroundChoiceView>();
            return chooser && chooser->IsIndexEnded();
        });
    }
    // Waits until every tile's picture was read, or fetched and answered.
    bool TilesSettled()
    {
        // Checks every cell in the grid; a cell beyond the items has no tile and is passed over.
        return Until([&] {
            ClsBackgroundChoiceView& chooser = *Top<ClsBackgroundChoiceView>();
            for (unsigned long row = 0; row < chooser.GetRows(); row++) {
                for (unsigned long column = 0; column < chooser.GetColumns(); column++) {
                    ClsBackgroundView* tile = Tile(chooser, row, column);
                    ClsBackgroundHelper* helper = tile ? tile->GetHelper() : nullptr;
                    // A download still connecting is not yet "downloading": wait for its reply.
                    if (helper && helper->GetSurface().GetSize() == 0
                        && (!helper->IsRequestSent() || helper->IsDownloading()))
                        return false;
                }
            }
            // Reached only when no tile holds an empty picture whose request is unsent or still
            // downloading.
            return true;
        });
    }
    static ClsBackgroundView* Tile(ClsBackgroundChoiceView& chooser, unsigned long row, unsigned long column)
    {
        // Returns null for a cell outside the items or an empty one. A cell that is not a generic
        // row view would make the reference cast throw std::bad_cast.
        ClsPointer<ClsTableRowView> cell;
        if (!chooser.GetCell(row, column, cell) || !cell)
            return nullptr;
        return dynamic_cast<ClsBackgroundView*>(dynamic_cast<ClsTableGenericRowView&>(*cell).GetView().Get());
    }
    // Each tile as "kind name", with "*" for the outlined one, in tile order.
    std::vector<std::string> Tiles()
    {
        // Item i sits at row i / columns and column i % columns. With the two columns these tests
        // rely on, item 4 (lake-2.jpg) is at row 2, column 0, the cell the tests click.
        return Run([&] {
            ClsBackgroundChoiceView& chooser = *Top<ClsBackgroundChoiceView>();
            std::vector<std::string> tiles;
            unsigned long index = 0;
            for (Item const& item : chooser.GetItems()) {
                auto* tile = dynamic_cast<ClsBackgroundChoiceItemView*>(
                    Tile(chooser, index / chooser.GetColumns(), index % chooser.GetColumns()));
                index++;
                // A gradient tile is shown without its colours; a file tile names the item's file
                // with its prefix.
                std::string described = item.type == Item::typeGradient ? "gradient"
                    : item.type == Item::typeFolder                     ? "folder " + std::string(item.link)
                                                                        : "file " + std::string(item.file);
                // A tile that has no view yet counts as not outlined.
                tiles.push_back(described + (tile && tile->IsSelected() ? " *" : ""));
            }
            return tiles;
        });
    }
    void ServeIndex(std::string const& folder, std::string const& text)
    {
        // Folders are given with a trailing slash, or empty for the top level, so the index lands
        // at "visual2/<folder>index.plist".
        std::filesystem::create_directories(Served("contentV1/visual2/" + folder));
        std::ofstream(Served("contentV1/visual2/" + folder + "index.plist")) << text;
    }
    // The files in "visual/User/".
    std::set<std::string> OwnFiles()
    {
        std::set<std::string> names;
        // With the error_code overload, a missing User folder yields an empty set instead of
        // throwing.
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(File("visual/User"), ignored))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Picture files to choose, in a folder of their own.
    std::string Jpeg(std::string const& name)
    {
        // A 640 by 400 picture, grey 90 in every channel; smallSize checks that grey in the small
        // copy.
        std::vector<unsigned char> rgb(size_t(640) * 400 * 3, 90);
        EXPECT_TRUE(WriteJpegFixture(m_chosen.File(name), 640, 400, rgb));
        return m_chosen.File(name);
    }
    std::string Png(std::string const& name)
    {
        // A 32 by 20 RGBA picture with every byte 200.
        TestPicture picture { 32, 20, std::vector<unsigned char>(size_t(32) * 20 * 4, 200) };
        EXPECT_TRUE(WriteTestPng(m_chosen.File(name), picture));
        return m_chosen.File(name);
    }
    std::string Webm(std::string const& name)
    {
        // A real VP8 file is copied from the source tree, so the import reads genuine video.
        std::filesystem::copy_file(
            std::string(PSALM_SOURCE_DIR) + "tests/gui/fixtures/colours-vp8.webm", m_chosen.File(name));
        return m_chosen.File(name);
    }
    // Chooses the files on the own-files tile.
    void ChooseOwn(std::vector<std::string> const& paths)
    {
        // The queued paths are what the platform's file dialog returns when cell (0,0), "My Photos
        // or Videos", is clicked.
        m_platform.QueueChoice(paths);
        ASSERT_TRUE(ClickCell(Chooser(), 0, 0));
    }

    // One entry per owner callback, in order.
    std::vector<Choice> m_choices;
    // Picked files live here, apart from "visual/User", so an import's copies can be told from its
    // sources.
    TempFolder m_chosen;
};

// Host is not started, so no index can arrive and only the own tiles are built.
TEST_F(BackgroundChoiceViewTest, OfflineOnlyTheOwnTilesAreThere)
{
    struct Case {
        char const* level;
        bool canChoose;
        std::vector<std::string> tiles;
    };
    // The level name is matched exactly: "Gradient fills/" in lower case shows no tile. Without a
    // file dialog, no own tile is shown at any level, not even the colours.
    Case const cases[] = {
        { "", true, { "folder My Photos or Videos", "folder Choose own colours" } },
        { "Gradient Fills/", true, { "folder Choose own colours" } },
        { "Gradient fills/", true, {} },
        { "Nature/", true, {} },
        { "", false, {} },
        { "Gradient Fills/", false, {} },
    };
    for (Case const& c : cases) {
        // Set before each Open, so every case's chooser is built under its own setting.
        m_platform.canChooseFile = c.canChoose;
        Open(c.level);
        EXPECT_EQ(Tiles(), c.tiles) << c.level << " " << c.canChoose;
        EXPECT_FALSE(Run([&] { return Top<ClsBackgroundChoiceView>()->IsRequested(); })) << "no host, no connection";
    }
    // No tile was clicked, so the owner heard nothing.
    EXPECT_TRUE(m_choices.empty());
    // The own colours are reached from the top level, without the catalogue's gradients folder.
    m_platform.canChooseFile = true;
    Open("");
    // (0,1) is "Choose own colours", which pushes the gradient editor.
    ASSERT_TRUE(ClickCell(Chooser(), 0, 1));
    Settle();
    EXPECT_NE(Run([&] { return Top<ClsBackgroundColourView>(); }), nullptr);
}

TEST_F(BackgroundChoiceViewTest, TheIndexBecomesTilesAfterTheOwnTileAndAChoiceMovesTheOutline)
{
    // Four generated entries give a folder, a gradient, a picture and a video; only the picture's
    // small copy is written to be served.
    BackgroundIndex const index = GenerateBackgroundIndex(4);
    ServeIndex("", index.text);
    std::filesystem::create_directories(Served("contentV1/visual2/Nature"));
    std::vector<unsigned char> const rgb(size_t(144) * 90 * 3, 30);
    ASSERT_TRUE(WriteJpegFixture(Served("contentV1/visual2/Nature/lake-2(sm).jpg"), 144, 90, rgb));
    Host();
    // The gradient of the second entry is current.
    Open("", "", colourRGB { 37, 122, 207 }, colourRGB { 74, 159, 244 });
    ASSERT_TRUE(IndexArrived());
    ASSERT_TRUE(TilesSettled());
    // The own tiles come first, then the index entries in their order.
    EXPECT_EQ(Tiles(),
        (std::vector<std::string> { "folder My Photos or Videos", "folder Choose own colours", "folder Sun & Sea 0",
            "gradient *", "file Nature/lake-2.jpg", "file Motion/waves-3.webm" }));
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/index.plist");
    ASSERT_NE(Run([&] { return Tile(*Top<ClsBackgroundChoiceView>(), 2, 0); }), nullptr);
    // Kept so that after the choice the test can tell whether the tile's picture was fetched
    // again.
    ClsBackgroundHelper* helper = Run([&] { return Tile(*Top<ClsBackgroundChoiceView>(), 2, 0)->GetHelper(); });
    EXPECT_TRUE(Run([&] { return Tile(*Top<ClsBackgroundChoiceView>(), 2, 0)->GetPicture().GetSize() != 0; }))
        << "the small picture";

    // (2,0) is item 4, the picture. Its report carries the file and its small name with no
    // colours.
    ASSERT_TRUE(ClickCell(Chooser(), 2, 0));
    ASSERT_EQ(m_choices.size(), 1u);
    EXPECT_EQ(m_choices[0].background, "Nature/lake-2.jpg");
    EXPECT_EQ(m_choices[0].small, "Nature/lake-2(sm).jpg");
    EXPECT_EQ(m_choices[0].colours, "0,0,0 0,0,0");
    // The outline moves from the gradient to the chosen picture.
    EXPECT_EQ(Tiles()[3], "gradient");
    EXPECT_EQ(Tiles()[4], "file Nature/lake-2.jpg *");
    // The same helper after the rebuild means the picture is not requested again.
    EXPECT_EQ(Run([&] { return Tile(*Top<ClsBackgroundChoiceView>(), 2, 0)->GetHelper(); }), helper)
        << "the rebuild kept the picture";

    // (1,1) is item 3, the gradient. Its report empties both file names and carries its colours.
    ASSERT_TRUE(ClickCell(Chooser(), 1, 1));
    ASSERT_EQ(m_choices.size(), 2u);
    EXPECT_EQ(m_choices[1].background, "");
    EXPECT_EQ(m_choices[1].small, "");
    EXPECT_EQ(m_choices[1].colours, "37,122,207 74,159,244");
    EXPECT_EQ(Tiles()[3], "gradient *");
    // Two clicks, two reports; the rebuilds between them report nothing.
    EXPECT_EQ(Owner().calls, 2);
}

TEST_F(BackgroundChoiceViewTest, AFolderIsAChooserOfItsOwnThatOutlinesTheCurrentBackground)
{
    // One generated entry puts the "Sun & Sea 0" folder at item 2, which is row 1, column 0.
    ServeIndex("", GenerateBackgroundIndex(1).text);
    ServeIndex("Sun & Sea 0/",
        "<plist><dict><key>backgrounds</key><array>"
        "<dict><key>Picture</key><string>beach.jpg</string><key>PictureSmall</key><string>beach(sm).jpg</string></dict>"
        "<dict><key>Picture</key><string>dunes.jpg</string><key>PictureSmall</key><string>dunes(sm).jpg</string></dict>"
        "</array></dict></plist>");
    Host();
    // The current file lies inside the folder, so that folder's chooser outlines it.
    Open("", "Sun & Sea 0/beach.jpg");
    ASSERT_TRUE(IndexArrived());
    ClsBackgroundChoiceView* top = Run([&] { return Top<ClsBackgroundChoiceView>(); });
    ASSERT_TRUE(ClickCell(Chooser(), 1, 0));
    Settle();
    // Clicking a folder pushes a new chooser named after the folder.
    ASSERT_NE(Run([&] { return Top<ClsBackgroundChoiceView>(); }), top) << "pushed above its parent";
    EXPECT_EQ(Run([&] { return std::string(Top<ClsBackgroundChoiceView>()->GetName()); }), "Sun & Sea 0/");
    ASSERT_TRUE(IndexArrived());
    ASSERT_TRUE(TilesSettled());
    EXPECT_EQ(Tiles(), (std::vector<std::string> { "file Sun & Sea 0/beach.jpg *", "file Sun & Sea 0/dunes.jpg" }));
    std::vector<std::string> const requests = Host().RequestsSoFar();
    // The tiles fetch their small pictures side by side, in either order.
    EXPECT_EQ(std::set<std::string>(requests.begin(), requests.end()),
        (std::set<std::string> { "/contentV1/visual2/index.plist", "/contentV1/visual2/Sun%20%26%20Sea%200/index.plist",
            "/contentV1/visual2/Sun%20%26%20Sea%200/beach%28sm%29.jpg",
            "/contentV1/visual2/Sun%20%26%20Sea%200/dunes%28sm%29.jpg" }));
    // Exactly four requests, percent-encoded (a space as %20, & as %26, and the brackets as %28
    // and %29). Neither index is fetched twice, and no extra picture is fetched.
    EXPECT_EQ(requests.size(), 4u);

    // The choice in the folder reaches the owner from the folder's chooser.
    ASSERT_TRUE(ClickCell(Chooser(), 0, 1));
    // The report comes from the folder's chooser, so its level is the folder.
    ASSERT_EQ(m_choices.size(), 1u);
    EXPECT_EQ(m_choices[0].background, "Sun & Sea 0/dunes.jpg");
    EXPECT_EQ(m_choices[0].level, "Sun & Sea 0/");
}

TEST_F(BackgroundChoiceViewTest, AnIndexThatFailsLeavesTheOwnTiles)
{
    struct Case {
        char const* body; // null: none served
        char const* traced;
    };
    // A null body gives a 404. The first body is left without its closing '>' and is expected to
    // trace an error. The second is well-formed HTML but no plist, and traces nothing.
    Case const cases[] = {
        { nullptr, "" },
        { "<html><body>Server error</body></html", "Error: " },
        { "<html><body>not a list</body></html>", "" },
    };
    Host();
    for (Case const& c : cases) {
        // Removed each round so that an earlier case's index does not stay served.
        std::filesystem::remove(Served("contentV1/visual2/index.plist"));
        if (c.body)
            ServeIndex("", c.body);
        std::string const traced = StderrDuring([&] {
            Open();
            ASSERT_TRUE(IndexArrived());
        });
        // Only a prefix is compared, so an empty expected trace passes whatever is written.
        EXPECT_EQ(traced.substr(0, std::string(c.traced).size()), c.traced) << traced;
        EXPECT_EQ(Tiles(), (std::vector<std::string> { "folder My Photos or Videos", "folder Choose own colours" }))
            << (c.body ? c.body : "404");
        // Each Open asks for the index exactly once.
        EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/index.plist");
    }
}

TEST_F(BackgroundChoiceViewTest, ANameThatWouldLeaveTheFolderIsNeverRequested)
{
    // Three entries step up or out of the folder through their file, link or small name; only the
    // last entry is valid.
    ServeIndex("",
        "<plist><dict><key>backgrounds</key><array>"
        "<dict><key>Picture</key><string>../../escape.jpg</string>"
        "<key>PictureSmall</key><string>../../escape(sm).jpg</string></dict>"
        "<dict><key>link</key><string>../up</string></dict>"
        "<dict><key>video</key><string>a.webm</string><key>videoSmall</key><string>..\\a.jpg</string></dict>"
        "<dict><key>Picture</key><string>ok.jpg</string><key>PictureSmall</key><string>ok(sm).jpg</string></dict>"
        "</array></dict></plist>");
    Host();
    Open();
    ASSERT_TRUE(IndexArrived());
    ASSERT_TRUE(TilesSettled());
    EXPECT_EQ(Tiles(),
        (std::vector<std::string> { "folder My Photos or Videos", "folder Choose own colours", "file ok.jpg" }));
    // No request is made for any refused entry.
    EXPECT_EQ(Host().RequestsSoFar(),
        (std::vector<std::string> { "/contentV1/visual2/index.plist", "/contentV1/visual2/ok%28sm%29.jpg" }));
}

TEST_F(BackgroundChoiceViewTest, OwnFilesTakeARegularExtensionOrAreRefused)
{
    Open();
    struct Case {
        std::string path;
        char const* stored; // the stored extension; null: nothing stored
        char const* message;
    };
    // ".JPEG" is stored as ".jpg" and ".WEBM" as ".webm". The mixed-case ".Jpg" is refused with a
    // message, and ".tif" is neither stored nor given a message.
    Case const cases[] = {
        { Jpeg("holiday.JPEG"), ".jpg", "" },
        { Png("plan.png"), ".png", "" },
        { Webm("loop.WEBM"), ".webm", "" },
        { Jpeg("mixed.Jpg"), nullptr, "Only JPG, PNG, TIFF or WEBM files are supported." },
        { Jpeg("short.tif"), nullptr, "" },
    };
    int calls = 0;
    for (Case const& c : cases) {
        std::set<std::string> const before = OwnFiles();
        ChooseOwn({ c.path });
        // Any modal shown is the error one and is dismissed before the next case.
        EXPECT_EQ(TopModal().message, c.message) << c.path;
        if (!TopModal().kind.empty()) {
            EXPECT_EQ(TopModal().title, "Error");
            Press("OK");
        }
        // A refused file leaves the own folder as it was and no report.
        if (!c.stored) {
            EXPECT_EQ(OwnFiles(), before) << c.path;
            EXPECT_EQ(Owner().calls, calls) << c.path;
            continue;
        }
        ASSERT_EQ(Owner().calls, ++calls) << c.path;
        Choice const& choice = m_choices.back();
        // "User/", eight characters, then the extension; for ".jpg" that is 17 characters with the
        // extension at offset 13.
        ASSERT_EQ(choice.background.size(), 5 + 8 + std::string(c.stored).size()) << choice.background;
        EXPECT_EQ(choice.background.substr(0, 5), "User/");
        EXPECT_EQ(choice.background.substr(13), c.stored);
        EXPECT_EQ(choice.small,
            c.stored == std::string(".webm") ? choice.background : choice.background.substr(0, 13) + "(sm).jpg");
        EXPECT_EQ(choice.colours, "0,0,0 0,0,0");
        // The stored file is byte-for-byte the picked one.
        EXPECT_EQ(ReadFileBytes(File("visual/") + choice.background), ReadFileBytes(c.path)) << "a whole copy";
        EXPECT_EQ(Tiles().front(), "folder My Photos or Videos");
        // The new own file is appended as the last tile and outlined.
        EXPECT_EQ(Tiles().back(), "file " + choice.background + " *") << "the choice shows as a tile, outlined";
    }
    // The extensions the file dialog was offered, in that order.
    EXPECT_EQ(m_platform.offered, (std::vector<std::string> { "jpg", "jpeg", "png", "tiff", "webm" }));
}

TEST_F(BackgroundChoiceViewTest, SeveralFilesAreAllCopiedAndTheLastIsReportedOnce)
{
    Open();
    // Three files picked at once give one report, for the last one.
    ChooseOwn({ Jpeg("one.jpg"), Png("two.png"), Webm("three.webm") });
    ASSERT_EQ(Owner().calls, 1);
    EXPECT_EQ(m_choices[0].background.substr(13), ".webm");
    EXPECT_EQ(m_choices[0].small, m_choices[0].background) << "a video is its own small picture";
    // Five files: three copies plus small copies of the two pictures, and none for the video.
    EXPECT_EQ(OwnFiles().size(), 5u) << "three copies and the two pictures' small copies";
    // The last file also becomes the chooser's current background.
    EXPECT_EQ(Run([&] { return std::string(Top<ClsBackgroundChoiceView>()->GetCurrent()); }), m_choices[0].background);
}

TEST_F(BackgroundChoiceViewTest, TheSmallCopyIsAJpegOfTheTileSizeAtTheDisplayScale)
{
    // Opens a small copy as a JPEG and returns its size. Its first pixel must stay within 4 of the
    // source's grey 90, which leaves room for JPEG loss.
    auto smallSize = [&](std::string const& small) {
        ClsSurface picture;
        EXPECT_TRUE(ClsDisplayJpeg().OpenFile((File("visual/") + small).c_str(), picture));
        EXPECT_LE(std::abs(int(SurfacePixels(picture)[0].r) - 90), 4) << "the picture's own grey";
        return SurfaceRect(picture);
    };
    Open();
    ChooseOwn({ Jpeg("photo.jpg") });
    ASSERT_EQ(Owner().calls, 1);
    // At a display scale of 1 the small copy is 144 by 90.
    EXPECT_EQ(smallSize(m_choices.back().small), ClsRect(0, 0, 144, 90));
    // The window's scale is read once, so a scale of 2 is given to the import itself.
    std::string const photo = Jpeg("photo2.jpg");
    std::string const small = Run([&] {
        ClsString file;
        ClsString fileSmall;
        EXPECT_EQ(ImportOwnBackground(photo.c_str(), ".jpg", 2, file, fileSmall), eOwnImport::imported);
        return std::string(fileSmall);
    });
    // Scale 2 doubles it to 288 by 180.
    EXPECT_EQ(smallSize(small), ClsRect(0, 0, 288, 180));
}

TEST_F(BackgroundChoiceViewTest, AnUnreadablePictureIsDroppedAndTheChoiceStays)
{
    Open("", "Nature/lake.jpg");
    // A text file with a picture's extension.
    std::ofstream(m_chosen.File("broken.png")) << "not a picture";
    ChooseOwn({ m_chosen.File("broken.png") });
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message, "Failed to load picture");
    Press("OK");
    // The copy made before reading failed is removed again.
    EXPECT_TRUE(OwnFiles().empty()) << "its copy went again";
    EXPECT_EQ(Owner().calls, 0);
    // The earlier current background stays.
    EXPECT_EQ(Run([&] { return std::string(Top<ClsBackgroundChoiceView>()->GetCurrent()); }), "Nature/lake.jpg");

    // Among good files it is skipped, and the last good one is the choice.
    ChooseOwn({ Png("good.png"), m_chosen.File("broken.png") });
    // Dismisses the error for the broken file; the good file is still reported.
    Press("OK");
    ASSERT_EQ(Owner().calls, 1);
    EXPECT_EQ(m_choices[0].background.substr(13), ".png");
    // The good picture and its small copy.
    EXPECT_EQ(OwnFiles().size(), 2u);
}

TEST_F(BackgroundChoiceViewTest, OwnPicturesWaitUntilPlaybackStops)
{
    // Writing the audio and inserting a song lets Return on the live screen start playback.
    ASSERT_NO_FATAL_FAILURE(WriteSongAudio(m_support.Path()));
    Run([&] { InsertSong(); });
    Open();
    ASSERT_TRUE(Run([&] {
        Root().GetLive().OnKey(keyReturn, false, false);
        return ClsCorePlayer::GetSingleton()->isPlaying();
    }));
    m_platform.QueueChoice({ Jpeg("photo.jpg") });
    ASSERT_TRUE(ClickCell(Chooser(), 0, 0));
    EXPECT_EQ(TopModal().title, "PsalmLantern");
    EXPECT_EQ(TopModal().message, "Please stop playback whilst chosing user pictures.");
    // While playing, the file dialog is never opened.
    EXPECT_EQ(m_platform.choosers, 0);
    // Escape would only start a fade.
    Run([&] { ClsCorePlayer::GetSingleton()->Stop(true); });
}

TEST_F(BackgroundChoiceViewTest, OwnColoursAreReportedOnce300msAfterTheLastChange)
{
    // At this level, (0,0) is "Choose own colours".
    Open("Gradient Fills/");
    ASSERT_TRUE(ClickCell(Chooser(), 0, 0));
    Settle();
    // Moves the second picker's hue and saturation to x pixels right of its wheel centre.
    auto change = [&](int x) {
        Run([&] {
            auto* editor = Top<ClsBackgroundColourView>();
            ASSERT_NE(editor, nullptr);
            ClsPointer<ClsTableRowView> row;
            ASSERT_TRUE(editor->GetRow(1, 0, row));
            auto& picker = dynamic_cast<ClsColourView&>(*dynamic_cast<ClsTableGenericRowView&>(*row).GetView());
            int cx, cy, radius;
            picker.getWheelDimensions(cx, cy, radius);
            picker.SetHueSaturationFromPoint(cx + x, cy);
        });
    };
    // Changes fall at 0, 100 and 200 ms, so the loop ends 100 ms after the last one.
    for (int x : { 10, 20, 30 }) {
        change(x);
        Advance(100);
    }
    EXPECT_EQ(Owner().calls, 0);
    // 299 ms after the last change: still nothing.
    Advance(199);
    EXPECT_EQ(Owner().calls, 0);
    // 300 ms after the last change: one report.
    Advance(1);
    ASSERT_EQ(Owner().calls, 1);
    Advance(1000);
    // Further time brings no second report.
    EXPECT_EQ(Owner().calls, 1) << "the timer ticks once";
    std::string const colours = Run([&] {
        auto* editor = Top<ClsBackgroundColourView>();
        return ColoursOf(editor->GetColourFrom(), editor->GetColourTo());
    });
    // A gradient report empties the file and carries the editor's colours, with the level of the
    // chooser that opened the editor.
    EXPECT_EQ(m_choices[0].background, "");
    EXPECT_EQ(m_choices[0].colours, colours);
    EXPECT_EQ(m_choices[0].level, "Gradient Fills/");
}

} // namespace
