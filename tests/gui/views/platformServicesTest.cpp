/*
 * Checks the platform services (clipboard, URL opening, file choosing, capability queries and
 * sleep prevention) against whichever platform is in place. With none, every service refuses; a
 * FakePlatform built in a test takes that place and records what reached it, in fields the checks
 * then read. Each test or case builds its own FakePlatform, so nothing carries over between cases.
 * The chooser cases run under a fixture that writes real files into a temporary folder. It also
 * installs modal hooks that set and clear s_bModal, so a case can check that the chooser ran
 * between them and that the end hook ran.
 */
#include "gui/views/platformServices.h"
#include "tests/support/core/files.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/gui/fakePlatform.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Whether the modal hooks have begun a chooser and not ended it.
bool s_bModal = false;

// With no platform in place each refusing service leaves its out string untouched, while keyboard
// and pointer presence default to true and wireless to false.
TEST(PlatformServices, WithoutAPlatformEveryServiceRefuses)
{
    ClsString text("kept");
    EXPECT_FALSE(ClsClipboard::GetText(text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(ClsClipboard::SetText("copied"));
    EXPECT_FALSE(openURL("https://example.com/"));
    EXPECT_FALSE(closeApp());
    EXPECT_FALSE(networkAvailable());
    EXPECT_FALSE(canChooseFile());
    EXPECT_FALSE(canOpenStore());
    // Even an empty extension list, which would accept any file, gets no chooser without a
    // platform.
    EXPECT_FALSE(chooseFile(ClsList<ClsString>(), text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(hasKeyboard());
    EXPECT_TRUE(hasPointer());
    EXPECT_FALSE(isUsingWireless());
}

// A fresh fake answers yes to all three capabilities, and each free function reads the fake's
// field at call time, so flipping a field changes the very next answer.
TEST(PlatformServices, CapabilitiesAreThePlatformsAnswers)
{
    FakePlatform platform;
    EXPECT_TRUE(networkAvailable());
    EXPECT_TRUE(canChooseFile());
    EXPECT_TRUE(canOpenStore());
    platform.networkAvailable = false;
    platform.canChooseFile = false;
    platform.canOpenStore = false;
    EXPECT_FALSE(networkAvailable());
    EXPECT_FALSE(canChooseFile());
    EXPECT_FALSE(canOpenStore());
}

TEST(PlatformServices, ClipboardTextIsGivenOnlyWhenThereIsSome)
{
    // An absent clipboard and an empty one are treated alike: both give false and leave the out
    // string as "before", and HasText agrees with GetText in every case.
    struct Case {
        std::optional<std::string> clipboard;
        bool result;
        char const* text; // the out string afterwards, which starts as "before"
    };
    Case const cases[] = {
        { std::nullopt, false, "before" },
        { "", false, "before" },
        { "Amazing grace", true, "Amazing grace" },
    };
    for (Case const& c : cases) {
        FakePlatform platform;
        platform.clipboard = c.clipboard;
        ClsString text("before");
        EXPECT_EQ(ClsClipboard::GetText(text), c.result) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ClsClipboard::HasText(), c.result) << c.text;
    }
}

// SetText stores only well-formed text, refusing each malformed byte sequence the case labels
// name; the empty string counts as well formed and is stored.
TEST(PlatformServices, ClipboardTakesOnlyWellFormedText)
{
    struct Case {
        char const* text;
        bool result;
    };
    Case const cases[] = {
        { "Grüße, 主", true },
        { "", true },
        { "\xff", false },
        { "cut \xc3", false },
        { "overlong \xc0\xaf", false },
        { "surrogate \xed\xa0\x80", false },
    };
    for (Case const& c : cases) {
        // A new fake per case starts with no clipboard, so has_value tracks exactly whether
        // SetText accepted the text.
        FakePlatform platform;
        EXPECT_EQ(ClsClipboard::SetText(c.text), c.result) << c.text;
        EXPECT_EQ(platform.clipboard.has_value(), c.result) << c.text;
    }
}

// The URLs come from server data: only web and mail addresses may reach the desktop's handler, unchanged.
TEST(PlatformServices, OpenUrlTakesOnlyWebAndMailAddresses)
{
    struct Case {
        char const* url;
        bool opened;
    };
    // Schemes are matched without regard to case, so the uppercase HTTPS passes, while a near-miss
    // scheme, a bare path, an option-like string, the empty string and URLs with a space or a
    // control character are refused.
    Case const cases[] = {
        { "https://example.com/download?from=app&v=1#top", true },
        { "http://example.com/", true },
        { "HTTPS://EXAMPLE.COM/", true },
        { "mailto:support@example.com?subject=Help", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com/", false },
        { "httpsx://example.com/", false },
        { "/usr/bin/xterm", false },
        { "--help", false },
        { "https://example.com/a b", false },
        { "https://example.com/\n--help", false },
        { "https://example.com/\x7f", false },
        { "", false },
    };
    for (Case const& c : cases) {
        FakePlatform platform;
        // A refused URL must not reach the fake at all, and an accepted one is recorded unchanged,
        // so opened holds either nothing or exactly c.url.
        EXPECT_EQ(openURL(c.url), c.opened) << c.url;
        std::vector<std::string> expected;
        if (c.opened)
            expected.push_back(c.url);
        EXPECT_EQ(platform.opened, expected) << c.url;
    }
}

// Fixture folder: a file with an uppercase extension, a text file, and a directory whose name ends
// in .png, so a name match alone cannot pass it.
class ChooseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteText(m_folder.File("photo.JPG"), "jpeg");
        WriteText(m_folder.File("notes.txt"), "text");
        std::filesystem::create_directory(m_folder.File("album.png"));
        // The hooks are set before each test and emptied in TearDown, so no later test inherits
        // them.
        SetModalHooks({ [] { s_bModal = true; }, [] { s_bModal = false; } });
    }
    void TearDown() override { SetModalHooks({}); }

    // Builds the list type chooseFile takes from plain C strings, keeping their order.
    static ClsList<ClsString> Extensions(std::vector<char const*> const& names)
    {
        ClsList<ClsString> list;
        for (char const* name : names)
            list.AddTail(name);
        return list;
    }

    TempFolder m_folder;
};

// The chooser only offers the extensions; whatever comes back must still be a regular file of one of them.
TEST_F(ChooseFileTest, ReturnsOnlyARegularFileOfAListedExtension)
{
    struct Case {
        std::optional<std::string> chosen;
        std::vector<char const*> extensions;
        bool result;
    };
    // The match ignores case (photo.JPG against jpg), an empty list accepts any regular file, and
    // a cancel, a wrong extension, a directory, a missing file or an empty name all give false
    // with the out path still "before".
    Case const cases[] = {
        { "photo.JPG", { "jpg", "png" }, true },
        { "notes.txt", {}, true },
        { std::nullopt, { "jpg", "png" }, false },
        { "notes.txt", { "jpg", "png" }, false },
        { "album.png", { "jpg", "png" }, false },
        { "missing.png", { "jpg", "png" }, false },
        { "", { "jpg", "png" }, false },
    };
    for (Case const& c : cases) {
        std::string const name = c.chosen ? *c.chosen : "(cancelled)";
        FakePlatform platform;
        // The fake consults whileChoosing during the choice; reading s_bModal there ties the
        // sawWhileChoosing check to the begin hook having run first.
        platform.whileChoosing = [] { return s_bModal; };
        std::string const chosen = c.chosen ? m_folder.File(*c.chosen) : std::string();
        // With no queued choice the fake's chooser returns nothing, which is how the cancelled
        // case is made.
        if (c.chosen)
            platform.QueueChoice({ chosen });
        ClsString path("before");
        EXPECT_EQ(chooseFile(Extensions(c.extensions), path), c.result) << name;
        EXPECT_EQ(std::string(path), c.result ? chosen : "before") << name;
        // The extensions reach the platform as given and in order, even in cases where the
        // returned file is then refused.
        EXPECT_EQ(platform.offered, std::vector<std::string>(c.extensions.begin(), c.extensions.end())) << name;
        EXPECT_TRUE(platform.sawWhileChoosing) << name;
        // The end hook ran on every path, including refusals and the cancel.
        EXPECT_FALSE(s_bModal) << name;
    }
}

// preventSleep keeps a hold count: only the first hold and the last release call the platform and
// return its answer; nested calls return true without a call. Trace: hold (count 1, platform says
// false), hold (2), release (1), so awake is {true}; the next release reaches 0 and calls with
// false.
TEST(PlatformServices, PreventSleepHoldsTheDisplayFromFirstToLastRequest)
{
    FakePlatform platform;
    platform.awakeResult = false;
    EXPECT_FALSE(preventSleep(true)); // the platform's answer
    EXPECT_TRUE(preventSleep(true));
    EXPECT_TRUE(preventSleep(false));
    EXPECT_EQ(platform.awake, std::vector<bool> { true });
    // The count rose even though the platform refused the first hold, so the closing release still
    // reaches it, now answering true.
    platform.awakeResult = true;
    EXPECT_TRUE(preventSleep(false));
    EXPECT_EQ(platform.awake, (std::vector<bool> { true, false }));
    // A release without a hold is refused and never lets the count go below zero.
    EXPECT_FALSE(preventSleep(false));
    EXPECT_TRUE(preventSleep(true));
    EXPECT_EQ(platform.awake, (std::vector<bool> { true, false, true }));
    EXPECT_TRUE(preventSleep(false));
    EXPECT_EQ(platform.awake, (std::vector<bool> { true, false, true, false }));
}

} // namespace
