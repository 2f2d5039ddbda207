/*
 * Tests RandomFile and CreatePrivateFile in a temporary folder. RandomFile makes a file named by a
 * prefix, eight lower-case letters and an extension, returns the letters, and creates the file at
 * once so no later call gets the same name. A failure leaves the output name unchanged and traces
 * an error. CreatePrivateFile makes a 0600 file whatever the umask and leaves an existing file's
 * content and mode alone.
 */
#include "core/system/newFile.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

unsigned PermissionsOf(std::string const& path)
{
    struct stat info;
    // Returns 0 when stat fails, which matches none of the expected modes, so a missing file fails
    // the check.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(NewFile, RandomFileTakesAFreshNameOfEightLetters)
{
    TempFolder folder;
    std::set<std::string> names;
    for (int i = 0; i < 200; i++) {
        ClsString name;
        ASSERT_TRUE(RandomFile(folder.Path().c_str(), ".png", name));
        std::string text(name);
        ASSERT_EQ(text.size(), 8u);
        EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << text;
        // The file is made at once, so no later call can be handed the same name.
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.File(text + ".png"))) << text;
        names.insert(text);
    }
    // 200 distinct names out of 200 calls: no name was handed out twice.
    EXPECT_EQ(names.size(), 200u);
}

TEST(NewFile, RandomFileTakesThePrefixAndModeItIsGiven)
{
    TempFolder folder;
    ClsString name;
    // The prefix is a folder path plus "upload-"; the returned name holds only the letters,
    // without prefix or extension.
    ASSERT_TRUE(RandomFile((folder.Path() + "upload-").c_str(), ".zip", name, 0600));
    EXPECT_EQ(PermissionsOf(folder.File("upload-" + std::string(name) + ".zip")), 0600u);
}

TEST(NewFile, RandomFileFailsInAFolderThatDoesNotExist)
{
    TempFolder folder;
    ClsString name("unchanged");
    testing::internal::CaptureStderr();
    bool made = RandomFile((folder.Path() + "missing/").c_str(), ".jpg", name);
    std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(made);
    // On failure the output keeps whatever it held before the call.
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(traced.rfind("Error: cannot create ", 0), 0u) << traced;
}

TEST(NewFile, APrivateFileIsTheOwnersAloneAndAnExistingOneIsLeftAlone)
{
    TempFolder folder;
    // Umask 0 takes nothing away, so the 0600 seen below comes from CreatePrivateFile itself.
    mode_t saved = umask(0);
    EXPECT_TRUE(CreatePrivateFile(folder.File("new.db").c_str()));
    umask(saved);
    EXPECT_EQ(PermissionsOf(folder.File("new.db")), 0600u);

    std::string existing = folder.File("existing.db");
    std::ofstream(existing) << "content";
    chmod(existing.c_str(), 0640);
    // An existing file counts as success and keeps its 0640 mode and its 7 bytes of "content".
    EXPECT_TRUE(CreatePrivateFile(existing.c_str()));
    EXPECT_EQ(PermissionsOf(existing), 0640u);
    EXPECT_EQ(std::filesystem::file_size(existing), 7u);

    // StderrDuring catches the error trace from the failure in a missing folder.
    StderrDuring([&] { EXPECT_FALSE(CreatePrivateFile(folder.File("missing/x.db").c_str())); });
}

} // namespace
