// The font screen on the screen harness, with DejaVu Sans as the library's font: its rows and the mark of the
// current font, the library fetched from a loopback content host and cached, fonts chosen offline from disk, own
// fonts over their namesakes, and the downloads that must never be chosen (cut short, no font, a bad index).
#include "view/operator/pickers/fontChoiceView.h"

#include "app/serverRequest.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/fileSizeLimit.h"
#include "tests/support/core/httpPeers.h"
#include "tests/support/core/scriptedPeer.h"
#include "tests/support/gui/pictureFixtures.h"
#include "tests/view/operator/pickers/pickerFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The library's font in these tests, read from the system's font folder; the tests copy it into
// the served folder and into visual/User rather than building a font.
std::string const g_dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A second font with different bytes, used where a file must carry a library font's name but hold
// another font, and as an own font outside the library.
std::string const g_dejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Both '/' and '\\' end a folder, whichever comes last: "a/b\\c" and "a\\b/c" both give "c". A
// path that ends in a separator, or an empty path, gives an empty name.
TEST(FontChoiceFileNameTest, TheNameFollowsTheLastSeparatorOfEitherKind)
{
    struct Case {
        char const* path;
        char const* name;
    };
    Case const cases[] = {
        { "a/b\\c", "c" },
        { "a\\b/c", "c" },
        { "abc", "abc" },
        { "/usr/share/fonts/x.ttf", "x.ttf" },
        { "C:\\Fonts\\x.ttf", "x.ttf" },
        { "a/", "" },
        { "", "" },
    };
    for (Case const& c : cases)
        EXPECT_STREQ(get_filename_from_path(c.path), c.name) << c.path;
}

// A listed filename must be a bare name that ends in lowercase ".ttf" with something before it. A
// separator, a "..", a control character, an uppercase extension or a trailing other extension
// keeps a name out, and so does ".ttf" alone. "x.json.ttf" is kept, and so is "a..ttf" only if it
// had no "..", which it has.
TEST(FontChoiceFileNameTest, OnlyPlainTrueTypeNamesAreLibraryFiles)
{
    struct Case {
        char const* name;
        bool listed;
    };
    Case const cases[] = {
        { "DejaVuSans.ttf", true },
        { "x.json.ttf", true },
        { "../../.config/autostart/x", false },
        { "../x.ttf", false },
        { "fonts/x.ttf", false },
        { "fonts\\x.ttf", false },
        { "a..ttf", false },
        { "x\n.ttf", false },
        { "x.TTF", false },
        { "x.ttf.json", false },
        { ".ttf", false },
        { "", false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(ClsFontChoiceView::IsLibraryFileName(c.name), c.listed) << c.name;
}

// Opens the font screen above the PickerOwner and records each choice the screen reports, storing
// it as the setting "font". It also builds the rows a test expects, with the same glyphs the
// screen draws.
class FontChoiceViewTest : public PickerTest {
protected:
    // Builds the screen on the loop thread, pushes it above the owner, then waits in Settle for
    // the push to end. Each call makes a new screen; the owner comes from Owner() and is reused,
    // but its reader is replaced each time.
    void Open()
    {
        Run([&] {
            PickerOwner& owner = Owner();
            // As the text style screen does: the choice becomes the setting "font".
            owner.read = [this](ClsView& sender) {
                auto& screen = dynamic_cast<ClsFontChoiceView&>(sender);
                m_choices.push_back(std::string(screen.m_font));
                ASSERT_TRUE(ClsSettings::GetSingleton()->Set("font", screen.m_font));
            };
            ClsPointer<ClsFontChoiceView> screen(new ClsFontChoiceView);
            screen->Init();
            // Read before the push, so it reflects only what Init started: true means Init began
            // fetching the index.
            m_spinnerAtInit = screen->GetSpinner().GetParent().Get() == screen.Get();
            screen->SetCallback(owner.GetThis(), ViewCallback(&PickerOwner::OnChoice));
            Root().GetStack().PushView(screen, owner.GetThis());
        });
        Settle();
    }
    ClsFontChoiceView& Screen()
    {
        // Run hands back the top screen's pointer from the loop thread; dereferencing it assumes
        // the font screen is on top.
        return *Run([&] { return Top<ClsFontChoiceView>(); });
    }
    // The spinner turns exactly while a download runs.
    bool DownloadEnded()
    {
        // The spinner has no parent once no download runs. The result is Until's, so an ASSERT on
        // it stops the test when the spinner never goes.
        return Until([&] { return Top<ClsFontChoiceView>()->GetSpinner().GetParent().Get() == nullptr; });
    }
    // The library index as the host serves it, of (name, filename) pairs.
    static std::string Index(std::vector<std::pair<std::string, std::string>> const& fonts)
    {
        std::string text = "[";
        for (auto const& [name, filename] : fonts)
            text += std::string(text.size() > 1 ? "," : "") + "{\"name\":\"" + name + "\",\"filename\":\"" + filename
                + "\",\"size\":1}";
        return text + "]";
    }
    // Overwrites the index the content host serves; the temporary stream closes and flushes at the
    // end of the statement, before the host can read it.
    void ServeIndex(std::string const& text) { std::ofstream(Served("contentV2/font/index.json")) << text; }
    // Into "visual/User/", where fonts and the cached index live.
    void PutOwn(std::string const& name, std::string const& from)
    {
        std::filesystem::create_directories(File("visual/User"));
        std::filesystem::copy_file(
            from, File("visual/User/") + name, std::filesystem::copy_options::overwrite_existing);
    }
    // Writes the cached index in visual/User, which the screen lists from when offline or when the
    // fetched index fails.
    void CacheIndex(std::string const& text)
    {
        std::filesystem::create_directories(File("visual/User"));
        std::ofstream(File("visual/User/index.json")) << text;
    }
    // The error_code overload gives an empty set, instead of throwing, when visual/User was never
    // made, as when the screen went before caching anything.
    std::set<std::string> OwnFiles()
    {
        std::set<std::string> names;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(File("visual/User"), ignored))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The icon's glyph as the rows show it; fonts are the loop thread's.
    unsigned long Glyph(int id)
    {
        return Run([&] {
            ClsTableTextRowView row;
            row.SetIcon(id);
            return row.GetIcon().GetGlyph();
        });
    }
    // Section 0 holds the reset row and the own-font row (glyph 1); section 1 holds the library
    // fonts in the given order. A current entry shows glyph 2 and is not selectable; the others
    // show no glyph and are selectable. For example, Expected({{"DejaVu Sans", true}}, false)
    // gives a selectable reset row with no glyph and a library row 1.0 with glyph 2.
    std::vector<ScreenRow> Expected(std::vector<std::pair<std::string, bool>> const& library, bool originalCurrent)
    {
        std::vector<ScreenRow> rows = {
            { 0, 0, 0, "Reset to original font", "", originalCurrent ? Glyph(2) : 0, !originalCurrent, "" },
            { 0, 1, 0, "Choose own font", "", Glyph(1), true, "" },
        };
        unsigned long index = 0;
        for (auto const& [name, current] : library)
            rows.push_back({ 1, index++, 0, name, "", current ? Glyph(2) : 0, !current, "" });
        return rows;
    }

    std::vector<std::string> m_choices;
    bool m_spinnerAtInit = false;
    // A folder outside visual/User holding the files the platform's chooser is queued to hand
    // back.
    TempFolder m_chosen;
};

// No content host is set, so nothing connects. The library section holds a single unselectable
// note row, and clicking the current reset row reports nothing.
TEST_F(FontChoiceViewTest, OfflineTheOriginalFontIsCurrentAndTheOwnRowIsThere)
{
    Open();
    std::vector<ScreenRow> expected = Expected({}, true);
    expected.push_back({ 1, 0, 0, ClsFontChoiceView::strLibraryOffline, "", 0, false, "" });
    EXPECT_EQ(Rows(Screen()), expected) << "the empty library says why";
    EXPECT_EQ(Run([&] { return std::string(Top<ClsFontChoiceView>()->GetTitle()); }), "Font");
    EXPECT_FALSE(m_spinnerAtInit) << "no connection opens";
    ASSERT_TRUE(ClickRow(Screen(), 0, 0));
    EXPECT_TRUE(m_choices.empty()) << "the current row is not selectable";
}

TEST_F(FontChoiceViewTest, TheLibraryIsFetchedCachedAndItsFontDownloadedOnce)
{
    ServeIndex(Index({ { "DejaVu Sans", "DejaVuSans.ttf" }, { "Autostart", "../../.config/autostart/x" } }));
    std::filesystem::copy_file(g_dejaVu, Served("contentV2/font/DejaVuSans.ttf"));
    // Started before Open so that "data_host" is set when Init looks for the host.
    Host();
    Open();
    EXPECT_TRUE(m_spinnerAtInit);
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(Host().NextRequest(), "/contentV2/font/index.json");
    // The second index entry has a traversal filename and is dropped; the fetched index is cached
    // byte for byte.
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true)) << "the traversal name is not listed";
    EXPECT_EQ(ReadFileBytes(File("visual/User/index.json")), ReadFileBytes(Served("contentV2/font/index.json")));

    // Choosing the font downloads it into visual/User, reports its path relative to the program's
    // folder, marks its row and clears the reset row's mark.
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(Host().NextRequest(), "/contentV2/font/DejaVuSans.ttf");
    EXPECT_EQ(m_choices, std::vector<std::string> { "visual/User/DejaVuSans.ttf" });
    EXPECT_EQ(ReadFileBytes(File("visual/User/DejaVuSans.ttf")), ReadFileBytes(g_dejaVu));
    EXPECT_EQ(OwnFiles(), (std::set<std::string> { "DejaVuSans.ttf", "index.json" }));
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", true } }, false));

    // After a reset, choosing the font again reports it without a request, because the file is
    // already in visual/User.
    ASSERT_TRUE(ClickRow(Screen(), 0, 0));
    EXPECT_EQ(m_choices.back(), "");
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true));
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    EXPECT_EQ(m_choices.back(), "visual/User/DejaVuSans.ttf");
    EXPECT_EQ(Host().RequestsSoFar(), std::vector<std::string> {}) << "the font on disk is not fetched again";
}

TEST_F(FontChoiceViewTest, OfflineTheFontsOnDiskAreChosenWithoutARequest)
{
    CacheIndex(Index({ { "DejaVu Sans", "DejaVuSans.ttf" }, { "Elsewhere", "Elsewhere.ttf" } }));
    PutOwn("DejaVuSans.ttf", g_dejaVu);
    Host();
    // With the network marked unavailable, the screen opens no connection even though a host is
    // set, and lists only the library fonts whose files are on disk, so "Elsewhere" is left out.
    m_platform.networkAvailable = false;
    Open();
    EXPECT_FALSE(m_spinnerAtInit);
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true)) << "only what can be chosen offline";
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    EXPECT_EQ(m_choices, std::vector<std::string> { "visual/User/DejaVuSans.ttf" });
    EXPECT_EQ(Host().RequestsSoFar(), std::vector<std::string> {});

    // A refused connection: the spinner stops as soon as the connection fails, and the list stays.
    m_platform.networkAvailable = true;
    // A port that refuses connections: the spinner still starts, and after the failure the cached
    // list shows in full, with the font chosen above marked current.
    RefusingPort closed;
    SetDataHost("127.0.0.1:" + std::to_string(closed.Port()));
    Open();
    EXPECT_TRUE(m_spinnerAtInit);
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", true }, { "Elsewhere", false } }, false));
}

TEST_F(FontChoiceViewTest, AnOwnFontReplacesItsNamesakeOnlyWhenCopiedWholeAsAFont)
{
    CacheIndex(Index({ { "DejaVu Sans", "DejaVuSans.ttf" } }));
    // The library's file is there, but another font.
    PutOwn("DejaVuSans.ttf", g_dejaVuMono);
    std::filesystem::copy_file(g_dejaVu, m_chosen.File("DejaVuSans.ttf"));
    std::ofstream(m_chosen.File("Notes.ttf")) << "not a font";
    Open();
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true));

    // A copy that fails part way keeps the old file, and nothing is chosen.
    m_platform.QueueChoice({ m_chosen.File("DejaVuSans.ttf") });
    {
        // The limit holds only inside this block, so the checks after it read and write without
        // it.
        FileSizeLimit limit(100000);
        ASSERT_TRUE(ClickRow(Screen(), 0, 1));
    }
    EXPECT_TRUE(m_choices.empty());
    EXPECT_EQ(ReadFileBytes(File("visual/User/DejaVuSans.ttf")), ReadFileBytes(g_dejaVuMono));
    EXPECT_EQ(OwnFiles(), (std::set<std::string> { "DejaVuSans.ttf", "index.json" })) << "no part left";

    // A file that is no font is refused.
    m_platform.QueueChoice({ m_chosen.File("Notes.ttf") });
    ASSERT_TRUE(ClickRow(Screen(), 0, 1));
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message, "Failed to load font");
    Press("OK");
    EXPECT_TRUE(m_choices.empty());
    EXPECT_EQ(OwnFiles(), (std::set<std::string> { "DejaVuSans.ttf", "index.json" }));

    // A whole font replaces it and marks the library's row.
    m_platform.QueueChoice({ m_chosen.File("DejaVuSans.ttf") });
    ASSERT_TRUE(ClickRow(Screen(), 0, 1));
    // The chooser was offered only the "ttf" extension.
    EXPECT_EQ(m_platform.offered, std::vector<std::string> { "ttf" });
    EXPECT_EQ(m_choices, std::vector<std::string> { "visual/User/DejaVuSans.ttf" });
    EXPECT_EQ(ReadFileBytes(File("visual/User/DejaVuSans.ttf")), ReadFileBytes(g_dejaVu));
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", true } }, false));

    // Choosing the very file in "visual/User/" keeps it.
    m_platform.QueueChoice({ File("visual/User/DejaVuSans.ttf") });
    ASSERT_TRUE(ClickRow(Screen(), 0, 1));
    // The same file is still reported, as a second entry after the earlier choice.
    EXPECT_EQ(m_choices.size(), 2u);
    EXPECT_EQ(ReadFileBytes(File("visual/User/DejaVuSans.ttf")), ReadFileBytes(g_dejaVu));
}

// A chosen own font with no library namesake is copied into visual/User under its own name, spaces
// included, and gets a row of its own.
TEST_F(FontChoiceViewTest, AnOwnFontOutsideTheLibraryIsMarkedOnARowOfItsOwn)
{
    CacheIndex(Index({ { "DejaVu Sans", "DejaVuSans.ttf" } }));
    PutOwn("DejaVuSans.ttf", g_dejaVu);
    m_platform.networkAvailable = false;
    std::filesystem::copy_file(g_dejaVuMono, m_chosen.File("Mono Hymns.ttf"));
    Open();
    m_platform.QueueChoice({ m_chosen.File("Mono Hymns.ttf") });
    ASSERT_TRUE(ClickRow(Screen(), 0, 1));
    ASSERT_EQ(m_choices, std::vector<std::string> { "visual/User/Mono Hymns.ttf" });
    std::vector<ScreenRow> expected = Expected({ { "DejaVu Sans", false } }, false);
    ScreenRow const own { 0, 2, 0, "Mono Hymns.ttf", "", Glyph(2), false, "" };
    // Inserted at index 2, after the reset and own-font rows, as row 0.2 with the current glyph.
    expected.insert(expected.begin() + 2, own);
    EXPECT_EQ(Rows(Screen()), expected);

    // Opened again it is still the current one; a library font chosen instead takes the mark, and the row goes.
    Open();
    EXPECT_EQ(Rows(Screen()), expected);
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", true } }, false));
}

// The server cuts each answer short. The index fetch fails and the cached list stays, and the font
// download leaves no partial file and chooses nothing.
TEST_F(FontChoiceViewTest, ADownloadCutShortLeavesNoFileAndTheCachedListStays)
{
    CacheIndex(Index({ { "DejaVu Sans", "DejaVuSans.ttf" } }));
    CutShortServer host;
    SetDataHost("127.0.0.1:" + std::to_string(host.Port()));
    Open();
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(host.NextRequest(), "/contentV2/font/index.json");
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true));
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(host.NextRequest(), "/contentV2/font/DejaVuSans.ttf");
    EXPECT_TRUE(m_choices.empty());
    EXPECT_EQ(OwnFiles(), std::set<std::string> { "index.json" });
    EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true));
}

TEST_F(FontChoiceViewTest, ALibraryFileThatIsNoFontIsRefused)
{
    ServeIndex(Index({ { "Fake", "Fake.ttf" } }));
    // The served file is HTML under a .ttf name. It downloads, but it fails to load as a font, so
    // it is neither kept nor chosen.
    std::ofstream(Served("contentV2/font/Fake.ttf")) << "<html>not found</html>";
    // The host keeps each connection a while after its reply: the click lands while the index's still closes,
    // and the font is fetched on a connection of its own, which may have answered before anything here looks.
    Host(1.0);
    Open();
    ASSERT_TRUE(DownloadEnded());
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    EXPECT_EQ(Host().NextRequest(), "/contentV2/font/index.json");
    EXPECT_EQ(Host().NextRequest(), "/contentV2/font/Fake.ttf") << "the click was taken";
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message, "Failed to load font");
    EXPECT_TRUE(m_choices.empty());
    EXPECT_EQ(OwnFiles(), std::set<std::string> { "index.json" }) << "a later click fetches it again";
}

TEST_F(FontChoiceViewTest, AFontTheHostDoesNotHaveAndAnIndexThatFailsSaySo)
{
    // The host has no Missing.ttf. The error names the file and repeats the server's status code
    // and reason.
    ServeIndex(Index({ { "Missing", "Missing.ttf" } }));
    Host(1.0);
    Open();
    ASSERT_TRUE(DownloadEnded());
    ASSERT_TRUE(ClickRow(Screen(), 1, 0));
    ASSERT_TRUE(DownloadEnded());
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message,
        "The font \"Missing.ttf\" could not be downloaded: the server answered 404 File not found.");
    Press("OK");
    EXPECT_TRUE(m_choices.empty());

    // Without a cached list, a failed index leaves a note instead of a bare header.
    std::filesystem::remove(File("visual/User/index.json"));
    // With both the cached and the served index gone, the fetch fails with nothing to fall back
    // on, so the library section holds the strLibraryFailed note.
    std::filesystem::remove(Served("contentV2/font/index.json"));
    Open();
    ASSERT_TRUE(DownloadEnded());
    std::vector<ScreenRow> expected = Expected({}, true);
    expected.push_back({ 1, 0, 0, ClsFontChoiceView::strLibraryFailed, "", 0, false, "" });
    EXPECT_EQ(Rows(Screen()), expected);
}

TEST_F(FontChoiceViewTest, AnIndexThatDoesNotReadKeepsTheCachedOne)
{
    std::string const cached = Index({ { "DejaVu Sans", "DejaVuSans.ttf" } });
    CacheIndex(cached);
    Host();
    // HTML, an empty body and an object instead of an array are each refused. Each open writes a
    // line starting with "Error: " to stderr, lists from the cache and leaves the cached file
    // untouched.
    for (char const* served : { "<html><body>Service unavailable</body></html>", "", "{\"fonts\":[]}" }) {
        ServeIndex(served);
        std::string const traced = StderrDuring([&] {
            Open();
            ASSERT_TRUE(DownloadEnded());
        });
        EXPECT_EQ(traced.substr(0, 7), "Error: ") << served;
        EXPECT_EQ(Rows(Screen()), Expected({ { "DejaVu Sans", false } }, true)) << served;
        EXPECT_EQ(
            ReadFileBytes(File("visual/User/index.json")), std::vector<unsigned char>(cached.begin(), cached.end()))
            << served;
    }
}

TEST_F(FontChoiceViewTest, AScreenClosedWhileItsDownloadWaitsHearsNothingAndItsRequestGoes)
{
    // The host reads the index's request and holds its answer until the screen has gone.
    ScriptedPeer host({ PeerStep::ExpectUntil("\r\n\r\n"), PeerStep::Hold(),
        PeerStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]"), PeerStep::Close() });
    SetDataHost("127.0.0.1:" + std::to_string(host.Port()));
    Open();
    ASSERT_TRUE(m_spinnerAtInit);
    ASSERT_TRUE(host.WaitUntilHolding());
    // The screen is popped on the loop thread while its request waits, and Settle lets the pop
    // finish before the top is checked.
    Run([&] { Root().GetStack().PopView(Top<ClsFontChoiceView>()->GetThis()); });
    Settle();
    ASSERT_EQ(Run([&] { return Top<ClsFontChoiceView>(); }), nullptr);

    host.Release();
    // After the release the answer is sent in full. Even so, the popped screen writes no index,
    // shows no modal, and the count of live requests falls back to zero.
    EXPECT_TRUE(host.Completed()) << "the answer went out";
    EXPECT_EQ(host.Received().rfind("GET /contentV2/font/index.json ", 0), 0u);
    EXPECT_TRUE(Until([] { return ClsServerRequest::GetCount() == 0; })) << "the request went with its connection";
    EXPECT_EQ(OwnFiles(), std::set<std::string> {}) << "no index was cached for the screen that went";
    EXPECT_EQ(TopModal().kind, "");
}

} // namespace
