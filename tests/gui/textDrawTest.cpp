// The text nodes of the draw tree and the render thread's font cache.
#include "gui/textDraw.h"
#include "gui/font.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The paths are joined straight onto PSALM_RESOURCE_DIR, which must therefore end in a separator.
ClsString const g_regular = (std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str();
ClsString const g_bold = (std::string(PSALM_RESOURCE_DIR) + "inter-bold.ttf").c_str();

class FontDrawCacheTest : public testing::Test {
protected:
    // Freeing after each test keeps the next test from finding fonts cached by this one; the
    // worker thread below calls Free itself before it ends.
    ~FontDrawCacheTest() override { ClsFontDrawCache::Free(); }
};

TEST_F(FontDrawCacheTest, FontsAreSharedPerNameSizeAndThread)
{
    ClsFont* const regular20 = ClsFontDrawCache::Find(g_regular, 20);
    EXPECT_EQ(ClsFontDrawCache::Find(g_regular, 20), regular20);
    EXPECT_NE(ClsFontDrawCache::Find(g_regular, 21), regular20);
    EXPECT_NE(ClsFontDrawCache::Find(g_bold, 20), regular20);
    // A nonzero width shows the file really opened, unlike the missing font in the next test.
    EXPECT_GT(regular20->Width('W'), 0);

    ClsFont* elsewhere = nullptr;
    std::thread([&] {
        elsewhere = ClsFontDrawCache::Find(g_regular, 20);
        EXPECT_EQ(ClsFontDrawCache::Find(g_regular, 20), elsewhere);
        ClsFontDrawCache::Free();
    }).join();
    // regular20 is still cached on this thread, so the worker's freed font cannot have come back
    // at its address; a different pointer means the worker opened its own.
    EXPECT_NE(elsewhere, regular20) << "each thread opens its own";
}

TEST_F(FontDrawCacheTest, AFontThatWouldNotOpenIsKeptAndNotTriedAgain)
{
    testing::internal::CaptureStderr();
    ClsFont* const missing = ClsFontDrawCache::Find("/nonexistent/font.ttf", 20);
    // The failed open is cached as well: the second lookup returns the same object, a font whose
    // widths are all 0.
    EXPECT_EQ(ClsFontDrawCache::Find("/nonexistent/font.ttf", 20), missing);
    std::string const traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing->Width('W'), 0);
    size_t const first = traced.find("Error:");
    ASSERT_NE(first, std::string::npos);
    // Searching again from just past the first match shows the error was written once, so the
    // second Find did not try the file again.
    EXPECT_EQ(traced.find("Error:", first + 1), std::string::npos) << "opened once: " << traced;
}

} // namespace
