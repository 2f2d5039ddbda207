#include "platform/desktopPrograms.h"
#include "gui/views/platformServices.h"
#include "platform/platformServicesSdl.h"
#include "tests/support/core/files.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Stand-ins for xdg-open and zenity on PATH: shell scripts that record their arguments, one a line, and whether
// a descriptor the test left open (without close-on-exec) reached them.
class DesktopProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char const* path = getenv("PATH");
        m_savedPath = path ? path : "";
        // Only the stand-ins: a desktop's own xdg-open or zenity must not answer.
        setenv("PATH", m_bin.Path().c_str(), 1);
        // Far above the descriptors a shell takes for itself.
        int const fd = open("/dev/null", O_RDONLY);
        m_leakedFd = fcntl(fd, F_DUPFD, 100);
        close(fd);
        ClsPlatformServices::Install(&m_services);
        SetModalHooks({ [] { ++s_nModalBegun; }, [] { ++s_nModalEnded; } });
        s_nModalBegun = s_nModalEnded = 0;
    }
    void TearDown() override
    {
        SetModalHooks({});
        ClsPlatformServices::Install(nullptr);
        close(m_leakedFd);
        setenv("PATH", m_savedPath.c_str(), 1);
    }

    // A program on the test's PATH that records its arguments and then runs the given lines.
    void FakeProgram(char const* name, std::string const& then = "")
    {
        std::string const program = m_bin.File(name);
        WriteText(program,
            "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                + ("[ -e /proc/$$/fd/" + std::to_string(m_leakedFd) + " ] && echo leaked > " + Record("leaks") + "\n")
                + "printf '%s\\n' \"$@\" > " + Record("args.tmp") + " && mv " + Record("args.tmp") + " "
                + Record("args") + "\n" + then);
        chmod(program.c_str(), 0755);
    }
    std::string Record(char const* name) const { return m_records.File(name); }
    // The recorded arguments once the program has run; a program left running is waited for (kPatience at most).
    std::string Arguments() const
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (!std::filesystem::exists(Record("args")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFile(Record("args"));
    }

    static ClsList<ClsString> Extensions(std::initializer_list<char const*> names)
    {
        ClsList<ClsString> list;
        for (char const* name : names)
            list.AddTail(name);
        return list;
    }

    TempFolder m_bin;
    TempFolder m_records;
    TempFolder m_files;
    std::string m_savedPath;
    int m_leakedFd = -1;
    ClsPlatformServicesSdl m_services;
    static inline int s_nModalBegun = 0;
    static inline int s_nModalEnded = 0;
};

// No shell ever sees the URL: characters a shell would act on reach xdg-open as they are.
TEST_F(DesktopProgramsTest, OpenUrlHandsTheAddressToXdgOpenIntact)
{
    FakeProgram("xdg-open");
    char const url[] = "https://example.com/a?b=$(touch%20x)&c='q'\"d\";e|f`g`";
    EXPECT_TRUE(openURL(url));
    EXPECT_EQ(Arguments(), std::string(url) + "\n");
    EXPECT_FALSE(std::filesystem::exists(Record("leaks")));
}

TEST_F(DesktopProgramsTest, WithoutThePrograms)
{
    ClsString path("before");
    EXPECT_FALSE(openURL("https://example.com/"));
    EXPECT_FALSE(canChooseFile());
    EXPECT_FALSE(chooseFile(Extensions({ "jpg" }), path));
    EXPECT_EQ(path, "before");
    EXPECT_EQ(s_nModalEnded, 1);
}

TEST_F(DesktopProgramsTest, ChooserOffersEachExtensionInBothCases)
{
    FakeProgram("zenity", "exit 1\n");
    EXPECT_TRUE(canChooseFile());
    ClsString path;
    EXPECT_FALSE(chooseFile(Extensions({ "jpg", "png" }), path));
    EXPECT_EQ(Arguments(), "--file-selection\n--file-filter=jpg png | *.jpg *.JPG *.png *.PNG\n");
    EXPECT_FALSE(std::filesystem::exists(Record("leaks")));
    std::filesystem::remove(Record("args"));
    EXPECT_FALSE(chooseFile(Extensions({}), path));
    EXPECT_EQ(Arguments(), "--file-selection\n");
}

TEST_F(DesktopProgramsTest, ChooserGivesOnlyARegularFileOfAListedExtension)
{
    WriteText(m_files.File("my 'photo' $1.JPG"), "jpeg");
    WriteText(m_files.File("notes.txt"), "text");
    std::filesystem::create_directory(m_files.File("album.png"));
    struct Case {
        char const* name;
        std::string printed; // what the chooser prints
        int status; // its exit status
        bool result;
    };
    Case const cases[] = {
        { "chosen", m_files.File("my 'photo' $1.JPG"), 0, true },
        { "cancelled", "", 1, false },
        { "folder", m_files.File("album.png"), 0, false },
        { "other extension", m_files.File("notes.txt"), 0, false },
        { "missing file", m_files.File("gone.jpg"), 0, false },
        { "failed", m_files.File("my 'photo' $1.JPG"), 255, false },
    };
    for (Case const& c : cases) {
        // The printed path goes into the script as a here-document, untouched by the shell.
        FakeProgram("zenity", "cat <<'END'\n" + c.printed + "\nEND\nexit " + std::to_string(c.status) + "\n");
        ClsString path("before");
        int const begun = s_nModalBegun;
        EXPECT_EQ(chooseFile(Extensions({ "jpg", "png" }), path), c.result) << c.name;
        EXPECT_EQ(std::string(path), c.result ? c.printed : "before") << c.name;
        EXPECT_EQ(s_nModalBegun, begun + 1) << c.name;
        EXPECT_EQ(s_nModalEnded, s_nModalBegun) << c.name;
    }
}

TEST_F(DesktopProgramsTest, SeveralFilesAreChosenInTheChoosersOrderAndOnlyListedFilesAreKept)
{
    WriteText(m_files.File("b.jpg"), "b");
    WriteText(m_files.File("a $1.png"), "a");
    WriteText(m_files.File("notes.txt"), "n");
    FakeProgram("zenity",
        "cat <<'END'\n" + m_files.File("b.jpg") + "\n" + m_files.File("notes.txt") + "\n" + m_files.File("a $1.png")
            + "\nEND\n");
    ClsList<ClsString> paths;
    paths.AddTail("earlier");
    ASSERT_TRUE(chooseFiles(Extensions({ "jpg", "png" }), paths));
    std::vector<std::string> chosen;
    for (ClsString const& path : paths)
        chosen.push_back(std::string(path));
    EXPECT_EQ(chosen, (std::vector<std::string> { "earlier", m_files.File("b.jpg"), m_files.File("a $1.png") }));
    EXPECT_NE(Arguments().find("--multiple\n"), std::string::npos) << Arguments();
    EXPECT_EQ(s_nModalEnded, 1);

    FakeProgram("zenity", "exit 1\n");
    ClsList<ClsString> none;
    EXPECT_FALSE(chooseFiles(Extensions({ "jpg" }), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(DesktopProgramsTest, QuittingEndsARunningChooserAsCancelled)
{
    // exec: the process ended is the one holding the output pipe, as zenity itself would be. It would run on well
    // past the patience below: only the quit can end the call within it.
    FakeProgram("zenity", "exec sleep 900\n");
    // Once the chooser has recorded its arguments it runs; the quit is repeated until the chooser's call returns,
    // since its process may be known a moment after it started.
    std::atomic<bool> returned { false };
    std::thread quit([&] {
        (void)Arguments();
        while (!returned) {
            EndRunningChooser();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    auto const start = std::chrono::steady_clock::now();
    ClsList<ClsString> paths;
    EXPECT_FALSE(chooseFiles(Extensions({ "jpg" }), paths));
    returned = true;
    quit.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPatience);
}

} // namespace
