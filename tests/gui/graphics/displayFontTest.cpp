/*
 * Tests that display font handles opened with the same exact file name and size share one cached
 * font, with the cache counting the handles on each entry. They also check that Free and SetSize
 * move a handle off its entry, and that a file that did not open is still cached but measures
 * zero. Once an application loop runs, the cache is expected to be used only from the loop thread.
 * ClsFontString is expected to measure again only when its text or font is set to something new.
 * ClsDisplayFontTestAccess reads the private font pointer and the per-entry handle count so the
 * tests can compare identities and counts.
 */
#include "gui/graphics/displayFont.h"
#include "gui/graphics/font.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/loopFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// The shared font of a handle, and the count of handles on a cache entry (0 when there is no entry).
struct ClsDisplayFontTestAccess {
    // Exposes the handle's private font pointer so tests compare identity rather than
    // measurements.
    static ClsFont* Font(ClsDisplayFont const& handle) { return handle.m_pFont; }
    static int References(std::string const& name, int size)
    {
        // The key borrows name's characters only for this lookup. A missing entry reads as 0
        // handles, so the tests need not know whether an entry with no handles stays in the cache.
        ClsDisplayFont::CacheEntry const* entry = ClsDisplayFont::s_cache().Lookup({ name.c_str(), size });
        return entry ? entry->nReferences : 0;
    }
};

namespace {

using Access = ClsDisplayFontTestAccess;

// The full path built from the resource folder is the cache key, so every test naming the same
// file and size lands on one entry.
std::string const g_regular = std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf";
std::string const g_bold = std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf";

TEST(DisplayFontTest, HandlesOfOneFileAndSizeShareOneFontWhileAnyHoldsIt)
{
    ClsDisplayFont first;
    ClsDisplayFont second;
    ClsDisplayFont larger;
    ASSERT_TRUE(first.Init(g_regular.c_str(), 20));
    ASSERT_TRUE(second.Init(g_regular.c_str(), 20));
    ASSERT_TRUE(larger.Init(g_regular.c_str(), 40));
    EXPECT_TRUE(first.IsInitialized());
    EXPECT_EQ(Access::Font(first), Access::Font(second));
    EXPECT_NE(Access::Font(first), Access::Font(larger));
    // Two handles hold the 20 entry and one holds the 40 entry.
    EXPECT_EQ(Access::References(g_regular, 20), 2);
    EXPECT_EQ(Access::References(g_regular, 40), 1);
    EXPECT_EQ(first.Width(ClsString("Grace")), second.Width(ClsString("Grace")));
    EXPECT_GT(larger.Width(ClsString("Grace")), first.Width(ClsString("Grace")));
    // Height follows the size: 20 gives 24 and 40 gives 48, the same 1.2 ratio at both sizes.
    EXPECT_EQ(larger.Height(), 48);
    EXPECT_EQ(first.Height(), 24);

    // Freeing one of two handles drops the count from 2 to 1. The freed handle measures 0, while
    // the other keeps the shared font.
    EXPECT_TRUE(first.Free());
    EXPECT_FALSE(first.IsInitialized());
    EXPECT_EQ(first.Width(ClsString("Grace")), 0);
    EXPECT_TRUE(second.IsInitialized()) << "the other handle still holds the font";
    EXPECT_EQ(Access::References(g_regular, 20), 1);
    EXPECT_GT(second.Width(ClsString("Grace")), 0);
    EXPECT_TRUE(second.Free());
    // Freeing an already freed handle still returns true, and the count on the 20 entry does not
    // fall below 0. The 40 entry held by larger is untouched.
    EXPECT_TRUE(second.Free());
    EXPECT_EQ(Access::References(g_regular, 20), 0) << "the last handle closed the font";
    EXPECT_EQ(Access::References(g_regular, 40), 1);
}

// Init on a handle that already holds a font returns true but keeps the first file. Width and name
// stay those of the regular face until Free lets the bold one in.
TEST(DisplayFontTest, ACachedHandleKeepsItsFontUntilFreed)
{
    ClsDisplayFont handle;
    ASSERT_TRUE(handle.Init(g_regular.c_str(), 30));
    int const regular = handle.Width(ClsString("Wide"));
    EXPECT_TRUE(handle.Init(g_bold.c_str(), 30));
    EXPECT_EQ(handle.Width(ClsString("Wide")), regular);
    EXPECT_EQ(std::string(handle.GetName()), g_regular);
    handle.Free();
    EXPECT_TRUE(handle.Init(g_bold.c_str(), 30));
    EXPECT_GT(handle.Width(ClsString("Wide")), regular);
}

TEST(DisplayFontTest, SetSizeMovesTheHandleToItsFileAtTheNewSize)
{
    ClsDisplayFont nameless;
    // A handle that never had a file accepts its own size of 0 as unchanged. Any other size fails,
    // because there is no file to reopen at it.
    EXPECT_TRUE(nameless.SetSize(0)) << "an unchanged size";
    EXPECT_FALSE(nameless.SetSize(20));
    EXPECT_FALSE(nameless.IsInitialized());
    EXPECT_EQ(nameless.Width(ClsString("a")), 0);

    ClsDisplayFont handle;
    ClsDisplayFont other;
    ASSERT_TRUE(handle.Init(g_regular.c_str(), 20));
    ASSERT_TRUE(other.Init(g_regular.c_str(), 40));
    int const at20 = handle.Width('W');
    // Setting the size it already has returns true. Moving to 40 joins the entry other holds, so
    // both measure alike, and a 'W' at 40 is within one pixel of twice its width at 20.
    EXPECT_TRUE(handle.SetSize(20));
    EXPECT_TRUE(handle.SetSize(40));
    EXPECT_EQ(handle.GetSize(), 40);
    EXPECT_EQ(handle.Width('W'), other.Width('W'));
    EXPECT_NEAR(handle.Width('W'), 2 * at20, 1);
}

TEST(DisplayFontTest, AMissingFileIsCachedAndMeasuresNothing)
{
    TempFolder folder;
    ClsDisplayFont handle;
    ClsDisplayFont again;
    // Only the first Init is captured: it alone opens the file and traces the failure, and the
    // second finds the cached entry.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(handle.Init(folder.File("missing.ttf").c_str(), 20));
    std::string const traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traced, "Error: Could not create font face: 0x01\n");
    EXPECT_TRUE(again.Init(folder.File("missing.ttf").c_str(), 20));
    EXPECT_EQ(Access::References(folder.File("missing.ttf"), 20), 2) << "opened once, cached for both";
    EXPECT_FALSE(handle.IsInitialized());
    // Text with a space and a line break still measures 0 in both directions, wrapped or not.
    ClsString const text("a b\nc");
    EXPECT_EQ(handle.Width(text), 0);
    EXPECT_EQ(handle.Width('a'), 0);
    EXPECT_EQ(handle.Height(text), 0);
    EXPECT_EQ(handle.Height(), 0);
    EXPECT_EQ(handle.HeightWrapped(text, 100), 0);
}

// A list moves each new row from one size to another, and a screen lets its rows go before it makes the new
// ones: a font whose last handle went is taken up again as it was, unless its file did not open.
TEST(DisplayFontTest, AFontWhoseLastHandleWentIsTakenUpAgainUnlessItsFileDidNotOpen)
{
    // Keeps the font pointer after its handle is gone, to compare with the one the next handle
    // receives.
    ClsFont* opened = nullptr;
    {
        ClsDisplayFont row;
        ASSERT_TRUE(row.Init(g_regular.c_str(), 23));
        opened = Access::Font(row);
        // The row moves to 24, leaving no handle on the 23 entry before the row itself is
        // destroyed.
        EXPECT_TRUE(row.SetSize(24));
        EXPECT_EQ(Access::References(g_regular, 23), 0);
    }
    ClsDisplayFont next;
    ASSERT_TRUE(next.Init(g_regular.c_str(), 23));
    // Same pointer: the font at 23 outlived its last handle and was taken up as it was.
    EXPECT_EQ(Access::Font(next), opened);
    EXPECT_EQ(Access::References(g_regular, 23), 1);
    EXPECT_TRUE(next.IsInitialized());

    TempFolder folder;
    std::string const path = folder.File("arriving.ttf");
    {
        ClsDisplayFont early;
        testing::internal::CaptureStderr();
        // The file does not exist yet. The failed open is still cached, and its trace is captured
        // only to keep it out of the output.
        EXPECT_TRUE(early.Init(path.c_str(), 23));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(early.IsInitialized());
    }
    std::filesystem::copy_file(g_regular, path);
    ClsDisplayFont arrived;
    // The file now exists, so this Init opens it afresh instead of taking up the entry that
    // failed.
    EXPECT_TRUE(arrived.Init(path.c_str(), 23));
    EXPECT_TRUE(arrived.IsInitialized()) << "the file that came since is opened";
}

TEST(DisplayFontTest, KeysDifferByExactNameOrSize)
{
    ClsDisplayFont::Key const key { "a.ttf", 10 };
    ClsDisplayFont::Key const same { "a.ttf", 10 };
    ClsDisplayFont::Key const otherCase { "A.ttf", 10 };
    ClsDisplayFont::Key const otherSize { "a.ttf", 11 };
    // Names compare case by case and sizes exactly. The hashes are checked to differ for these
    // particular keys.
    EXPECT_FALSE(key != same);
    EXPECT_TRUE(key != otherCase);
    EXPECT_TRUE(key != otherSize);
    EXPECT_EQ(HashKey(key), HashKey(same));
    EXPECT_NE(HashKey(key), HashKey(otherCase));
    EXPECT_NE(HashKey(key), HashKey(otherSize));
}

// The cache has no lock: with a running application it belongs to the loop thread, and a use elsewhere is
// reported (debug builds); before the loop runs, any thread may use it.
TEST(DisplayFontTest, WithARunningApplicationOnlyTheLoopThreadUsesTheCache)
{
    ClsDisplayFont beforeTheLoop;
    // Before a loop exists, caching from the test thread raises no assertion report.
    EXPECT_TRUE(AssertionsDuring([&] { ASSERT_TRUE(beforeTheLoop.Init(g_regular.c_str(), 21)); }).empty());
    LoopFixture loop;
    // On the loop thread both caching and freeing succeed.
    EXPECT_TRUE(loop.RunOnLoop([] {
        ClsDisplayFont onTheLoop;
        return onTheLoop.Init(g_regular.c_str(), 21) && onTheLoop.Free();
    }));
#ifndef NDEBUG
    ClsDisplayFont offTheLoop;
    // In debug builds an off-loop Init and Free each still succeed, but each raises one report
    // naming the IsLoopThread() check.
    std::vector<std::string> reports = AssertionsDuring([&] {
        EXPECT_TRUE(offTheLoop.Init(g_regular.c_str(), 22));
        EXPECT_TRUE(offTheLoop.Free());
    });
    EXPECT_EQ(reports.size(), 2u) << "caching and uncaching each reported";
    for (std::string const& report : reports)
        EXPECT_NE(report.find("IsLoopThread()"), std::string::npos) << report;
#endif
    // The handle cached before the loop is freed on the loop thread, since the cache belongs to
    // that thread while the loop runs.
    loop.RunOnLoop([&] { beforeTheLoop.Free(); });
}

TEST(FontStringTest, MeasuresWhenItsTextOrFontChanges)
{
    ClsDisplayFont font;
    ASSERT_TRUE(font.Init(g_regular.c_str(), 20));
    ClsFontString title;
    EXPECT_EQ(title.Width(), 0);
    title = ClsString("Amazing grace");
    EXPECT_EQ(title.Width(), 0) << "no font yet";
    title.setFont(font);
    EXPECT_EQ(title.Width(), font.Width(ClsString("Amazing grace")));
    EXPECT_EQ(title.Height(), font.Height(ClsString("Amazing grace")));
    int const at20 = title.Width();

    // Behind the string's back the handle grows: only a change of text or font measures again.
    font.SetSize(40);
    // Assigning equal text keeps the width measured at 20, although the handle has grown to 40.
    title = ClsString("Amazing grace");
    EXPECT_EQ(title.Width(), at20);
    title.setFont(font);
    EXPECT_EQ(title.Width(), at20);
    // Only new text measures again, now at the handle's size of 40.
    title = ClsString("Amazing grace!");
    EXPECT_EQ(title.Width(), font.Width(ClsString("Amazing grace!")));

    ClsDisplayFont bold;
    ASSERT_TRUE(bold.Init(g_bold.c_str(), 40));
    title.setFont(bold);
    EXPECT_EQ(title.Width(), bold.Width(ClsString("Amazing grace!")));
    // An empty pointer removes the font, and both width and height fall to 0.
    title.setFont(ClsPointer<ClsDisplayFont>());
    EXPECT_EQ(title.Width(), 0);
    EXPECT_EQ(title.Height(), 0);
}

TEST(FontStringTest, ASharedHandleIsReleasedWithTheString)
{
    // The label's setFont takes a second reference on the shared handle and gives it back when the
    // label is destroyed.
    ClsPointer<ClsDisplayFont> shared(new ClsDisplayFont());
    ASSERT_TRUE(shared->Init(g_regular.c_str(), 20));
    {
        ClsFontString label;
        label.setFont(shared);
        EXPECT_EQ(shared.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(shared.GetReferenceCount(), 1u);
}

} // namespace
