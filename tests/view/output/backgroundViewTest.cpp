// The background view and its shared helper: one helper per name however many views show it, pictures read
// by their exact ending, videos by ".webm" anywhere, and the download from a loopback content host: stored
// whole or not at all, never outside "visual/".
#include "view/output/backgroundView.h"
#include "tests/support/core/contentHost.h"
#include "tests/support/core/pngFiles.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/core/squarePicture.h"
#include "tests/support/core/webmFiles.h"
#include "tests/support/gui/pictureFixtures.h"
#include "tests/support/gui/renderTree.h"
#include "tests/view/viewFixture.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A picture or video of a red square on white, shown on a view: where the square shows.
struct CoverCase {
    char const* what;
    char const* name;
    int width, height; // the view's
    int screenWidth, screenHeight; // 0 x 0: the output itself
    ShownSquare square; // where the red square shows in the view
    bool bars; // black above and below the frame
};

bool Red(RenderTree const& render, int x, int y)
{
    Rgba const pixel = render.surface.At(x, y);
    return pixel.r > 200 && pixel.g < 128;
}

// The square within place pixels of where expected and its sides within size; the view's left edge white where
// the background covers it, black on the bars above and below a preview's frame. The view was cleared to blue:
// every pixel is the background's or a bar's.
void ExpectShown(RenderTree const& render, CoverCase const& c, ShownSquare const& expected, int place, int size)
{
    EXPECT_TRUE(ShowsNear(
        FindRedSquare(c.width, c.height, [&](int x, int y) { return Red(render, x, y); }), expected, place, size));
    auto colour = [&](int x, int y) {
        Rgba const pixel = render.surface.At(x, y);
        return pixel.r > 240 && pixel.g > 240 && pixel.b > 240 ? "white"
            : pixel.r < 16 && pixel.g < 16 && pixel.b < 16     ? "black"
                                                               : "other";
    };
    std::string const edge = c.bars ? "black" : "white";
    EXPECT_EQ(colour(1, 0), edge);
    EXPECT_EQ(colour(1, c.height - 1), edge);
    EXPECT_EQ(colour(1, c.height / 2), std::string("white"));
}

TestPicture Solid(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    TestPicture picture { width, height, {} };
    for (int i = 0; i < width * height; i++)
        picture.rgba.insert(picture.rgba.end(), { r, g, b, 255 });
    return picture;
}

class BackgroundViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        std::filesystem::create_directories(Visual(""));
    }
    void TearDown() override
    {
        EXPECT_EQ(ClsBackgroundHelper::ImageMap().GetCount(), 0u) << "a helper outlived its views";
        ViewFixture::TearDown();
    }
    static ClsPointer<ClsBackgroundView> MakeView(int width = 64, int height = 36)
    {
        ClsPointer<ClsBackgroundView> view(new ClsBackgroundView);
        view->Init();
        view->SetSize(width, height, 0, animationEaseOut, 1.2);
        return view;
    }
    // The content host serves the pictures written under its folder; "data_host" points at it.
    ContentHost& Host()
    {
        if (!m_host) {
            std::filesystem::create_directories(m_served.File("contentV1/visual2"));
            m_host = std::make_unique<ContentHost>(m_served.Path());
            Setting("data_host", ClsString(m_host->Host().c_str()));
        }
        return *m_host;
    }
    void Serve(std::string const& name, TestPicture const& picture)
    {
        Host();
        ASSERT_TRUE(WriteTestPng(m_served.File("contentV1/visual2/" + name), picture));
    }
    static bool WaitForReply(ClsBackgroundHelper& helper)
    {
        return PollUntil([&] { return helper.IsRequestSent() && !helper.IsDownloading(); });
    }
    // Left in "visual/" beside the pictures: partial downloads included.
    std::vector<std::string> VisualFiles() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(Visual("")))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder m_served;
    std::unique_ptr<ContentHost> m_host;
};

TEST_F(BackgroundViewTest, ViewsOfOneNameShareOneHelperUntilTheLastLetsGo)
{
    ASSERT_TRUE(WriteTestPng(Visual("hills.png"), Solid(8, 8, 0, 128, 0)));
    ClsPointer<ClsBackgroundView> first = MakeView();
    ClsPointer<ClsBackgroundView> second = MakeView(32, 18);
    first->SetImage("hills.png");
    second->SetImage("hills.png");

    ASSERT_NE(first->GetHelper(), nullptr);
    EXPECT_EQ(first->GetHelper(), second->GetHelper());
    EXPECT_EQ(ClsBackgroundHelper::ImageMap().GetCount(), 1u);
    // Each view keeps the picture at its own size.
    EXPECT_EQ(SurfaceRect(first->GetPicture()), ClsRect(0, 0, 64, 36));
    EXPECT_EQ(SurfaceRect(second->GetPicture()), ClsRect(0, 0, 32, 18));

    first->Free();
    EXPECT_EQ(ClsBackgroundHelper::ImageMap().GetCount(), 1u);
    EXPECT_NE(second->GetPicture().GetSize(), 0u);
    second.Free();
    EXPECT_EQ(ClsBackgroundHelper::ImageMap().GetCount(), 0u);
}

TEST_F(BackgroundViewTest, NamesChooseTheirReaderExactlyAsWritten)
{
    struct Case {
        char const* name;
        bool video;
        bool loaded;
    };
    Case const cases[] = {
        { "hills.png", false, true },
        { "hills.JPG", false, false },
        { "hills.jpeg", false, false },
        { "hills.webm.png", true, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTestPng(Visual(c.name), Solid(4, 4, 200, 0, 0)));
        ClsPointer<ClsBackgroundView> view = MakeView();
        EXPECT_EQ(view->SetImageOrVideo(c.name), c.video);
        EXPECT_EQ(view->GetKind(), c.video ? ClsBackgroundView::kindVideo : ClsBackgroundView::kindPicture);
        EXPECT_EQ(view->GetPicture().GetSize() != 0, c.loaded);
        // Offline: no content host, so nothing is fetched either.
        EXPECT_FALSE(view->GetHelper()->IsRequestSent());
    }
}

TEST_F(BackgroundViewTest, ADownloadedPictureIsStoredAndShown)
{
    Serve("open sea.png", Solid(8, 8, 0, 0, 255));
    ClsPointer<ClsBackgroundView> view = MakeView();
    view->SetImage("open sea.png");
    ASSERT_TRUE(WaitForReply(*view->GetHelper()));

    // The name travels percent-encoded, once.
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/open%20sea.png");
    EXPECT_TRUE(std::filesystem::exists(Visual("open sea.png")));
    RenderTree render(*view, 64, 36);
    EXPECT_EQ(render.surface.At(32, 18), (Rgba { 0, 0, 255, 255 }));

    // The stored file serves every later view without a connection.
    view.Free();
    ClsPointer<ClsBackgroundView> again = MakeView();
    again->SetImage("open sea.png");
    EXPECT_NE(again->GetPicture().GetSize(), 0u);
    EXPECT_FALSE(again->GetHelper()->IsRequestSent());
}

TEST_F(BackgroundViewTest, AMissingPictureLeavesNoFileAndTheViewBlack)
{
    Host();
    ClsPointer<ClsBackgroundView> view = MakeView();
    view->SetImage("absent.png");
    ASSERT_TRUE(WaitForReply(*view->GetHelper()));

    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/absent.png");
    EXPECT_TRUE(VisualFiles().empty());
    RenderTree render(*view, 64, 36, 1, std::nullopt, Rgba { 255, 255, 255, 255 });
    EXPECT_EQ(render.surface.At(10, 10), (Rgba { 0, 0, 0, 255 }));
}

TEST_F(BackgroundViewTest, AReplyLargerThanTheLimitIsDropped)
{
    Host();
    ClsPointer<ClsBackgroundView> view = MakeView();
    view->SetImage("huge.png");
    ASSERT_TRUE(WaitForReply(*view->GetHelper()));
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/huge.png");
    EXPECT_TRUE(VisualFiles().empty());
    EXPECT_EQ(view->GetPicture().GetSize(), 0u);
}

TEST_F(BackgroundViewTest, NamesThatWouldLeaveTheFolderAreNeitherReadNorFetched)
{
    Serve("probe.png", Solid(4, 4, 1, 2, 3));
    ASSERT_TRUE(WriteTestPng(m_support.File("outside.png"), Solid(4, 4, 9, 9, 9)));
    for (char const* name : { "../outside.png", "/etc/x.png", "a/../../outside.png" }) {
        SCOPED_TRACE(name);
        ClsPointer<ClsBackgroundView> view = MakeView();
        view->SetImage(name);
        EXPECT_EQ(view->GetPicture().GetSize(), 0u);
        EXPECT_FALSE(view->GetHelper()->IsRequestSent());
    }
    // The first request the host sees is the probe's: none went out for the names above.
    ClsPointer<ClsBackgroundView> probe = MakeView();
    probe->SetImage("probe.png");
    ASSERT_TRUE(WaitForReply(*probe->GetHelper()));
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/probe.png");
    EXPECT_EQ(VisualFiles(), std::vector<std::string> { "probe.png" });
}

TEST_F(BackgroundViewTest, AShortWriteLeavesNothingAndALaterHelperFetchesAgain)
{
    Serve("big.png", Solid(256, 256, 10, 20, 30));
    auto const size = std::filesystem::file_size(m_served.File("contentV1/visual2/big.png"));
    pid_t const child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit { static_cast<rlim_t>(size / 2), static_cast<rlim_t>(size / 2) };
        setrlimit(RLIMIT_FSIZE, &limit);
        ClsBackgroundHelper helper;
        bool const started = helper.SetImage("big.png", true);
        bool const replied = started && WaitForReply(helper);
        _exit(replied && helper.GetSurface().GetSize() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/big.png");
    EXPECT_TRUE(VisualFiles().empty());

    ClsPointer<ClsBackgroundView> view = MakeView();
    view->SetImage("big.png");
    ASSERT_TRUE(WaitForReply(*view->GetHelper()));
    EXPECT_EQ(Host().NextRequest(), "/contentV1/visual2/big.png");
    EXPECT_NE(view->GetPicture().GetSize(), 0u);
}

TEST_F(BackgroundViewTest, BrightnessLaysABlackVeilOverTheContent)
{
    ClsPointer<ClsBackgroundView> view = MakeView();
    view->SetGradFill(colourRGB { 200, 200, 200 }, colourRGB { 200, 200, 200 });
    view->SetChanged(false);
    view->SetBrightness(1.0);
    EXPECT_FALSE(view->IsChanged());

    struct Case {
        double brightness;
        unsigned char shown;
    };
    // 200 under a veil of alpha 127, and 0 with the content skipped.
    for (Case const c : { Case { 1.0, 200 }, Case { 0.5, 100 }, Case { 0.0, 0 } }) {
        view->SetBrightness(c.brightness);
        RenderTree render(*view, 64, 36, 1, std::nullopt, Rgba { 255, 255, 255, 255 });
        EXPECT_NEAR(render.surface.At(10, 10).r, c.shown, 1) << c.brightness;
    }
}

TEST_F(BackgroundViewTest, ATileShowsItsColourWithTheLabelCentredInWhite)
{
    ClsPointer<ClsBackgroundView> view = MakeView(120, 40);
    view->SetFolder(colourRGB { 30, 90, 30 }, "Hymns", 20);
    RenderTree render(*view, 120, 40);
    EXPECT_EQ(render.surface.At(2, 2), (Rgba { 30, 90, 30, 255 }));
    int whiteLeft = 120, whiteRight = -1;
    for (int x = 0; x < 120; x++) {
        if (render.surface.At(x, 20).g > 240) {
            whiteLeft = std::min(whiteLeft, x);
            whiteRight = std::max(whiteRight, x);
        }
    }
    ASSERT_GE(whiteRight, whiteLeft);
    EXPECT_NEAR(whiteLeft + whiteRight, 120, 8);
}

// A picture covers the output in its own proportions, centred and cut where it runs over: a square stays
// square however the picture is shaped. A view of another shape than the output, the operator's preview,
// shows the output's whole frame, centred, black beside it.
TEST_F(BackgroundViewTest, APictureCoversTheOutputUnstretchedAndThePreviewShowsTheWholeFrame)
{
    ASSERT_TRUE(WriteTestPng(Visual("portrait.png"), WithSquare(20, 40, 5, 15, 10)));
    ASSERT_TRUE(WriteTestPng(Visual("wide.png"), WithSquare(40, 10, 15, 0, 10)));
    ASSERT_TRUE(WriteTestPng(Visual("screen.png"), WithSquare(32, 18, 8, 4, 9)));
    CoverCase const cases[] = {
        // 20 x 40 at 8 times its size, its middle 90 rows of 320.
        { "a portrait picture on the output", "portrait.png", 160, 90, 0, 0, { 40, 5, 80, 80 }, false },
        // The output's 160 x 90 at half its size, 80 x 45 in the middle of the square.
        { "the same on a square preview", "portrait.png", 80, 80, 160, 90, { 20, 20, 40, 40 }, true },
        // 40 x 10 at 9 times its size, its middle 160 columns of 360.
        { "a wide picture on the output", "wide.png", 160, 90, 0, 0, { 35, 0, 90, 90 }, false },
        // Already of the output's shape: scaled to it whole, as ever.
        { "a picture of the output's shape", "screen.png", 160, 90, 0, 0, { 40, 20, 45, 45 }, false },
        { "the same on a preview of the output's shape", "screen.png", 80, 45, 160, 90, { 20, 10, 23, 23 }, false },
    };
    for (CoverCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ClsPointer<ClsBackgroundView> view = MakeView(c.width, c.height);
        view->SetScreenSize(c.screenWidth, c.screenHeight);
        view->SetImage(c.name);
        RenderTree render(*view, c.width, c.height, 1, std::nullopt, Rgba { 0, 0, 255, 255 });
        // The resampling takes a source pixel's corner, not its centre: the square lies up to half a source
        // pixel (here 4 pixels at most) up and left of its place; its size is exact.
        ExpectShown(render, c, { c.square.x - 2, c.square.y - 2, c.square.width, c.square.height }, 2, 1);
    }
}

// A video covers the output in its own proportions as a picture does, centred and cut where it runs over: a
// phone's portrait video is not flattened, a wide one not stretched. The operator's preview shows the output's
// frame cut as the output cuts it.
TEST_F(BackgroundViewTest, AVideoCoversTheOutputUnstretchedAsAPictureDoes)
{
    // Sides the output's 16:9 cuts at whole pixels: the portrait's middle 18 rows, the wide one's middle 32
    // columns, each shown 5 times its size on the output.
    ASSERT_TRUE(WriteTestWebm(Visual("portrait.webm"), WithSquare(32, 64, 12, 28, 8)));
    ASSERT_TRUE(WriteTestWebm(Visual("wide.webm"), WithSquare(72, 18, 32, 4, 8)));
    ASSERT_TRUE(WriteTestWebm(Visual("screen.webm"), WithSquare(32, 18, 12, 4, 8)));
    CoverCase const cases[] = {
        // Rows 23 to 40 of the portrait's 64, the square's from 28.
        { "a portrait video on the output", "portrait.webm", 160, 90, 0, 0, { 60, 25, 40, 40 }, false },
        // Columns 20 to 51 of the wide one's 72, the square's from 32.
        { "a wide video on the output", "wide.webm", 160, 90, 0, 0, { 60, 20, 40, 40 }, false },
        { "a video of the output's shape", "screen.webm", 160, 90, 0, 0, { 60, 20, 40, 40 }, false },
        // The output's 160 x 90 at half its size, 80 x 45 from row 17 of the square.
        { "the portrait video on a square preview", "portrait.webm", 80, 80, 160, 90, { 30, 30, 20, 20 }, true },
    };
    for (CoverCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ClsPointer<ClsBackgroundView> view = MakeView(c.width, c.height);
        view->SetScreenSize(c.screenWidth, c.screenHeight);
        view->SetShow(true);
        ASSERT_TRUE(view->SetImageOrVideo(c.name));
        bool const arrived = PollUntil([&] {
            RenderTree render(*view, c.width, c.height, 1, std::nullopt, Rgba { 0, 0, 255, 255 });
            return FindRedSquare(c.width, c.height, [&](int x, int y) { return Red(render, x, y); }).width > 0;
        });
        ASSERT_TRUE(arrived) << "no frame came";
        RenderTree render(*view, c.width, c.height, 1, std::nullopt, Rgba { 0, 0, 255, 255 });
        // Scaled by bilinear filtering from a frame whose colours are kept at half resolution: a pixel or two
        // of the square's edge may blur either way.
        ExpectShown(render, c, c.square, 2, 3);
        view->SetShow(false);
    }
}

TEST_F(BackgroundViewTest, AVideoBackgroundShowsItsFrames)
{
    std::filesystem::copy_file(
        std::string(PSALM_SOURCE_DIR) + "tests/gui/fixtures/colours-vp8.webm", Visual("clip.webm"));
    ClsPointer<ClsBackgroundView> view = MakeView(64, 48);
    view->SetShow(true);
    EXPECT_TRUE(view->SetImageOrVideo("clip.webm"));

    // Frame by frame the fixture is one solid colour, none of them dark.
    Rgba shown;
    bool const arrived = PollUntil([&] {
        RenderTree render(*view, 64, 48);
        shown = render.surface.At(32, 24);
        return shown.r + shown.g + shown.b > 150;
    });
    ASSERT_TRUE(arrived);
    int const colours[12][3] = { { 200, 40, 40 }, { 40, 200, 40 }, { 40, 40, 200 }, { 200, 200, 40 }, { 40, 200, 200 },
        { 200, 40, 200 }, { 128, 128, 128 }, { 230, 120, 30 }, { 90, 30, 160 }, { 30, 110, 90 }, { 180, 150, 120 },
        { 60, 60, 60 } };
    bool matched = false;
    for (auto const& c : colours)
        matched = matched
            || (std::abs(shown.r - c[0]) < 16 && std::abs(shown.g - c[1]) < 16 && std::abs(shown.b - c[2]) < 16);
    EXPECT_TRUE(matched) << shown;
}

TEST_F(BackgroundViewTest, AVideoShowsTheScreensWholeFrameToo)
{
    std::filesystem::copy_file(
        std::string(PSALM_SOURCE_DIR) + "tests/gui/fixtures/colours-vp8.webm", Visual("clip.webm"));
    struct Case {
        int screenWidth, screenHeight;
        unsigned frameWidth, frameHeight;
    };
    // A square view on a 16:9 screen shows the screen's whole frame, 64 x 36 in its middle.
    for (Case const c : { Case { 160, 90, 64, 36 }, Case { 0, 0, 64, 64 } }) {
        ClsPointer<ClsBackgroundView> view = MakeView(64, 64);
        view->SetScreenSize(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(view->SetImageOrVideo("clip.webm"));
        unsigned char* pixels = nullptr;
        unsigned width = 0, height = 0, stride = 0;
        view->GetRenderer()->GetImage(pixels, width, height, stride);
        view->GetRenderer()->ReleaseImage();
        EXPECT_EQ(std::pair(width, height), std::pair(c.frameWidth, c.frameHeight)) << c.screenWidth;
    }
}

} // namespace
