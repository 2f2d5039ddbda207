/*
 * Tests the display manager singleton, which tells each target registered through AddDisplay of a
 * preview or a clear by calling slideChanged. Recorder logs each call as text, and the table's
 * steps run in order against one shared manager and two recorders, so each step's expectation
 * depends on what earlier steps left.
 */
#include "app/displayManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What a target was told, as "slide/page" with "-" for no slide.
class Recorder : public ClsDisplayManagerTarget {
public:
    // Cleared before each step, so it holds only that step's calls.
    std::vector<std::string> calls;
    // Never cleared, so front() is the first slide this target was given.
    std::vector<ClsSlide*> slides;

    void slideChanged(ClsPointer<ClsSlide> slide, int page) override
    {
        calls.push_back(std::string(slide ? "slide" : "-") + "/" + std::to_string(page));
        slides.push_back(slide.Get());
    }
};

class DisplayManagerTest : public testing::Test {
protected:
    // Freeing after each test means the next GetSingleton starts with no targets and no preview.
    ~DisplayManagerTest() override { ClsDisplayManager::Free(); }
    ClsDisplayManager& Manager() { return *ClsDisplayManager::GetSingleton(); }
};

TEST_F(DisplayManagerTest, AnnouncesEachPreviewToTheTargetsRegisteredThen)
{
    Recorder first, second, stranger;
    ClsPointer<ClsSlide> slide(new ClsSlide);
    using Calls = std::vector<std::string>;
    struct {
        char const* what;
        std::function<bool()> action;
        Calls first;
        Calls second;
    } const steps[] = {
        { "a target added with no preview hears of none", [&] { return Manager().AddDisplay(&first); }, { "-/0" }, {} },
        { "a preview reaches every target", [&] { return Manager().PreviewSlide(slide, 3); }, { "slide/3" }, {} },
        { "a target added while previewing gets the preview at once", [&] { return Manager().AddDisplay(&second); }, {},
            { "slide/3" } },
        { "clearing keeps the page", [&] { return Manager().ClearPreview(); }, { "-/3" }, { "-/3" } },
        { "a removed target hears no more", [&] { return Manager().RemoveDisplay(&first); }, {}, {} },
        { "the others still do", [&] { return Manager().PreviewSlide(slide, 1); }, {}, { "slide/1" } },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        first.calls.clear();
        second.calls.clear();
        EXPECT_TRUE(step.action());
        EXPECT_EQ(first.calls, step.first);
        EXPECT_EQ(second.calls, step.second);
    }
    // The first slide the second target got came from its registration while slide/3 was
    // previewed.
    EXPECT_EQ(second.slides.front(), slide.Get()) << "the editor's slide is shared, not copied";
    EXPECT_FALSE(Manager().RemoveDisplay(&stranger)) << "a target never added";
    EXPECT_FALSE(Manager().RemoveDisplay(&first)) << "nor one removed already";
    EXPECT_TRUE(Manager().ClearPreview());
    // The clear keeps page 1 from the last preview, and the removed first target hears nothing.
    EXPECT_EQ(second.calls.back(), "-/1");
    EXPECT_TRUE(stranger.calls.empty());
}

} // namespace
