// The video node: paced by its renderer's frame rate, black before the first frame, the newest frame after,
// and safe to draw on a render thread while the view that made the renderer lets go of it.
#include "gui/graphics/videoDraw.h"
#include "gui/graphics/draw.h"
#include "tests/gui/webmWriter.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/sceneViews.h"
#include "tests/support/gui/testSurface.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

Rgba const g_opaqueWhite { 255, 255, 255, 255 };

// A frame of one colour, w × h, as the decoder hands it over.
std::vector<unsigned char> SolidPixels(unsigned int w, unsigned int h, Rgba colour)
{
    std::vector<unsigned char> frame;
    for (unsigned int i = 0; i < w * h; i++)
        frame.insert(frame.end(), { colour.r, colour.g, colour.b, 255 });
    return frame;
}

// A renderer subscribed to a decoder of the file, which it takes its rate from; the decoder's own ticks are
// then taken away again by a second Init, which rewinds and keeps the renderer subscribed.
struct Subscribed {
    explicit Subscribed(std::string const& path)
    {
        EXPECT_TRUE(decoder.Init(path.c_str(), true)) << path;
        renderer->Init(&decoder);
        renderer->Resize(8, 6);
        renderer->Start();
        EXPECT_TRUE(decoder.Init(path.c_str(), true)) << path;
    }
    ~Subscribed() { renderer->Stop(); }
    ClsVideoDecoder decoder;
    ClsVideoRendererHandle renderer = std::make_shared<ClsVideoRenderer>();
};

TEST(VideoDrawTest, AsksForFramesAtTheVideosPaceWhetherOrNotAnythingAnimates)
{
    TempFolder folder;
    using namespace webmWriter;
    std::string const stored30 = folder.File("thirty.webm");
    std::vector<std::string> blocks;
    for (int i = 0; i < 12; i++)
        blocks.push_back(SimpleBlock(1, int16_t(i * 33)));
    std::ofstream(stored30, std::ios::binary)
        << File({ Info(), Tracks({ { 1, 1, "V_VP8", 30 } }), Cluster(0, blocks) });
    std::string const guessed25 = std::string(PSALM_SOURCE_DIR) + "tests/gui/fixtures/colours-vp8.webm";

    Subscribed twentyFive(guessed25);
    Subscribed thirty(stored30);
    struct {
        char const* what;
        ClsVideoRendererHandle renderer;
        int delay;
    } const cases[] = {
        { "25 frames a second", twentyFive.renderer, 40 },
        { "30 frames a second", thirty.renderer, 33 },
        { "a renderer that has not started", std::make_shared<ClsVideoRenderer>(), 40 },
    };
    for (auto const& c : cases) {
        ClsVideoDraw node(c.renderer, 0, 0, nullptr);
        EXPECT_EQ(node.GetFrameDelay(), c.delay) << c.what;
        TestSurface surface(10, 10, 1);
        for (int before : { 0, -1, 1000 }) {
            int nextMs = before;
            node.Draw(surface.Surface(), 255, nextMs);
            EXPECT_EQ(nextMs, before == -1 ? -1 : c.delay) << c.what << " after " << before;
        }
    }
}

TEST(VideoDrawTest, DrawsBlackOfTheRenderersSizeUntilAFrameArrivesThenTheNewestFrame)
{
    auto renderer = std::make_shared<ClsVideoRenderer>();
    renderer->Resize(6, 4);
    ClsVideoDraw node(renderer, 2, 3, nullptr);
    auto drawn = [&node](unsigned char alpha) {
        auto surface = std::make_unique<TestSurface>(12, 10, 1, g_opaqueWhite);
        int nextMs = 0;
        node.Draw(surface->Surface(), alpha, nextMs);
        return surface;
    };
    auto before = drawn(255);
    for (int py = 0; py < 10; py++) {
        for (int px = 0; px < 12; px++) {
            bool const inside = px >= 2 && px < 8 && py >= 3 && py < 7;
            Rgba const pixel = before->At(px, py);
            EXPECT_EQ(pixel.r == 0 && pixel.g == 0 && pixel.b == 0, inside) << px << ", " << py;
        }
    }

    // At the renderer's size, so the scaler passes the frame through unchanged.
    std::vector<unsigned char> const red = SolidPixels(6, 4, Rgba { 250, 10, 20, 255 });
    renderer->OnDecode(red.data(), 6, 4);
    auto after = drawn(255);
    EXPECT_TRUE(after->PixelIs(2, 3, Rgba { 250, 10, 20, 255 }));
    EXPECT_TRUE(after->PixelIs(7, 6, Rgba { 250, 10, 20, 255 }));
    EXPECT_TRUE(after->PixelIs(8, 6, g_opaqueWhite));
    // At the parent's alpha: the rounded blend of white and red at 128.
    EXPECT_TRUE(drawn(128)->PixelIs(4, 4, Rgba { 253, 133, 138, 255 }));

    // A renderer sized to nothing draws nothing.
    renderer->Resize(0, 0);
    EXPECT_TRUE(drawn(255)->Unchanged());
}

// A render thread draws its tree over and over while the decoder's thread delivers frames and the loop thread
// lets go of the view's renderer; the render thread's tree is then the last holder and frees it.
TEST(DrawTreeThreadsTest, ATreeDrawsOnWhileItsRendererIsDroppedElsewhere)
{
    ClsVideoRendererHandle view = std::make_shared<ClsVideoRenderer>();
    view->Resize(16, 12);
    auto tree = std::make_unique<ClsViewDraw>(Fixed(1), Fixed(0), Fixed(0), Fixed(32), Fixed(24));
    tree->Add(new ClsVideoDraw(view, 4, 4, nullptr));

    std::atomic<bool> viewGone { false };
    std::atomic<int> frames { 0 };
    std::thread decoderThread([renderer = view.get(), &viewGone] {
        std::vector<unsigned char> const frames[]
            = { SolidPixels(8, 6, Rgba { 200, 0, 0, 255 }), SolidPixels(8, 6, Rgba { 0, 200, 0, 255 }) };
        for (int i = 0; !viewGone; i++)
            renderer->OnDecode(frames[i % 2].data(), 8, 6);
    });
    std::thread renderThread([&tree, &frames, &viewGone] {
        TestSurface surface(32, 24, 1);
        while (!viewGone || frames < 50) {
            ClsRect dirty;
            int nextMs = 0;
            tree->Draw(surface.Surface(), 255, ClsRect(0, 0, 32, 24), dirty, nextMs);
            frames++;
        }
        tree.reset();
    });
    while (frames < 20)
        std::this_thread::yield();
    // The decoder's thread stops before the view lets go, as the decoder unsubscribes its renderers.
    viewGone = true;
    decoderThread.join();
    view->Stop();
    view.reset();
    renderThread.join();
    EXPECT_FALSE(tree);
}

} // namespace
