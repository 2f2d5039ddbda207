// A staged file: the target changes only at the commit, whole, and no ".part" is left behind by a failure or an
// abandoned attempt.
#include "core/system/stagedFile.h"
#include "tests/support/core/fileSizeLimit.h"
#include "tests/support/core/files.h"
#include "tests/support/core/tempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Lists only the names directly inside the folder, so a leftover part file or a created folder
// shows up as an extra name.
std::set<std::string> Names(std::string const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(StagedFileTest, TheTargetChangesOnlyAtTheCommit)
{
    TempFolder folder;
    std::ofstream(folder.File("font.ttf")) << "old";
    std::string const fresh = "new font";
    {
        ClsStagedFile staged;
        // The bytes go to a part file; the target keeps "old" until Commit, as the next checks
        // show.
        ASSERT_TRUE(staged.Write(
            folder.File("font.ttf").c_str(), reinterpret_cast<unsigned char const*>(fresh.data()), fresh.size()));
        EXPECT_EQ(ReadFile(std::string(staged.GetPartPath())), fresh);
        EXPECT_EQ(ReadFile(folder.File("font.ttf")), "old");
        // Exactly two names, the target and its part, place the part in the same folder.
        EXPECT_EQ(Names(folder.Path()).size(), 2u) << "the part beside it";
        ASSERT_TRUE(staged.Commit());
        // After a commit the staging holds no part path, which is why the second Commit below
        // fails.
        EXPECT_TRUE(staged.GetPartPath().IsEmpty());
    }
    EXPECT_EQ(ReadFile(folder.File("font.ttf")), fresh);
    // Only the target remains: the commit moved the part into place rather than copying it.
    EXPECT_EQ(Names(folder.Path()), std::set<std::string> { "font.ttf" });

    // A part never committed goes with its staging, and a second commit has nothing to put in place.
    {
        ClsStagedFile staged;
        // Zero bytes from a null buffer are accepted; the staging then goes out of scope
        // uncommitted, so its part must vanish and font.ttf keeps "new font" for the copy below.
        ASSERT_TRUE(staged.Write(folder.File("font.ttf").c_str(), nullptr, 0));
    }
    ClsStagedFile staged;
    // The target comes first and the source second; none of the target's folders exist yet.
    ASSERT_TRUE(staged.Copy(folder.File("copy/deeper/font.ttf").c_str(), folder.File("font.ttf").c_str()));
    ASSERT_TRUE(staged.Commit());
    EXPECT_FALSE(staged.Commit());
    EXPECT_EQ(ReadFile(folder.File("copy/deeper/font.ttf")), fresh) << "the folders made on the way";
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string> { "copy", "font.ttf" }));
}

TEST(StagedFileTest, ACopyOrWriteThatFailsLeavesTheTargetAndNoPart)
{
    TempFolder folder;
    std::ofstream(folder.File("font.ttf")) << "old";
    // 200000 bytes, twice the limit set below, so both a copy of this file and a write of it run
    // out of room.
    std::vector<unsigned char> const big(200000, 7);
    std::ofstream(folder.File("big.bin"), std::ios::binary)
        .write(reinterpret_cast<char const*>(big.data()), std::streamsize(big.size()));
    ClsStagedFile staged;
    // A missing source fails the copy.
    EXPECT_FALSE(staged.Copy(folder.File("font.ttf").c_str(), folder.File("missing.ttf").c_str()));
    {
        FileSizeLimit limit(100000);
        EXPECT_FALSE(staged.Copy(folder.File("font.ttf").c_str(), folder.File("big.bin").c_str()));
        EXPECT_FALSE(staged.Write(folder.File("font.ttf").c_str(), big.data(), big.size()));
    }
    EXPECT_TRUE(staged.GetPartPath().IsEmpty());
    EXPECT_FALSE(staged.Commit());
    EXPECT_EQ(ReadFile(folder.File("font.ttf")), "old");
    // Only the test's own files remain: no failure left a part behind.
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string> { "big.bin", "font.ttf" }));
}

} // namespace
