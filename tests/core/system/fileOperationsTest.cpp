#include "core/system/fileOperations.h"
#include "tests/support/core/files.h"
#include "tests/support/core/tempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What lies at a path, as text: a file's bytes, a link's target, a folder's entries in name order, "|" for a
// named pipe (never opened: that would wait for a writer), "-" for nothing. Two equal descriptions mean nothing
// was lost or changed.
std::string Describe(fs::path const& path)
{
    std::error_code error;
    fs::file_status const status = fs::symlink_status(path, error);
    if (!fs::exists(status))
        return "-";
    if (fs::is_symlink(status))
        return "->" + fs::read_symlink(path).string();
    if (fs::is_fifo(status))
        return "|";
    if (!fs::is_directory(status))
        return ReadFile(path.string());
    std::map<std::string, std::string> entries;
    for (auto const& entry : fs::directory_iterator(path))
        entries[entry.path().filename().string()] = Describe(entry.path());
    std::string text = "{";
    for (auto const& [name, content] : entries)
        text += name + ":" + content + ";";
    return text + "}";
}

// A song, a folder of pictures with a subfolder, a link to the song and a database in the way of targets.
void MakeTree(std::string const& root)
{
    WriteText(root + "song.mp3", "tune");
    fs::create_directories(root + "visual/sub");
    WriteText(root + "visual/a.png", "png a");
    WriteText(root + "visual/sub/b.png", "png b");
    fs::create_symlink("song.mp3", root + "link");
    WriteText(root + "taken.db", "kept");
}

enum class Operation { Copy, Move };

struct Case {
    Operation operation;
    char const* from;
    char const* to;
    bool result;
};

// On success the target holds what the source held, and a move leaves no source; on failure both are as before.
void Check(Case const& c, std::string const& fromRoot, std::string const& toRoot)
{
    std::string const from = fromRoot + c.from;
    std::string const to = toRoot + c.to;
    std::string const source = Describe(from);
    std::string const target = Describe(to);
    bool const moved = c.operation == Operation::Move;
    bool const result = moved ? ClsFileMove(from.c_str(), to.c_str()) : ClsFileCopy(from.c_str(), to.c_str());
    std::string const name = std::string(moved ? "move " : "copy ") + c.from + " to " + c.to;
    EXPECT_EQ(result, c.result) << name;
    if (c.result) {
        EXPECT_EQ(Describe(to), source) << name;
        EXPECT_EQ(Describe(from), moved ? "-" : source) << name;
    } else if (from != to) {
        EXPECT_EQ(Describe(from), source) << name;
        EXPECT_EQ(Describe(to), target) << name;
    }
}

Case const s_cases[] = {
    { Operation::Copy, "song.mp3", "copy.mp3", true },
    { Operation::Copy, "visual", "pictures", true },
    { Operation::Copy, "link", "link2", true },
    { Operation::Copy, "song.mp3", "taken.db", false },
    { Operation::Copy, "visual", "taken.db", false },
    { Operation::Copy, "song.mp3", "visual", false },
    { Operation::Copy, "visual", "visual/sub/again", false },
    { Operation::Copy, "missing.mp3", "copy.mp3", false },
    { Operation::Copy, "song.mp3", "nowhere/copy.mp3", false },
    { Operation::Copy, "", "copy.mp3", false },
    { Operation::Move, "song.mp3", "moved.mp3", true },
    { Operation::Move, "visual", "pictures", true },
    { Operation::Move, "link", "link2", true },
    { Operation::Move, "song.mp3", "taken.db", false },
    { Operation::Move, "visual", "taken.db", false },
    { Operation::Move, "song.mp3", "song.mp3", false },
    { Operation::Move, "missing.mp3", "moved.mp3", false },
    { Operation::Move, "song.mp3", "nowhere/moved.mp3", false },
};

TEST(FileOperations, CopyAndMoveNeverReplaceATarget)
{
    for (Case const& c : s_cases) {
        TempFolder folder;
        MakeTree(folder.Path());
        Check(c, folder.Path(), folder.Path());
    }
}

// The copy of a folder holding what cannot be copied (a named pipe) fails part way; nothing of it may stay.
TEST(FileOperations, FailedCopyLeavesNothingBehind)
{
    TempFolder folder;
    MakeTree(folder.Path());
    ASSERT_EQ(mkfifo(folder.File("visual/sub/pipe").c_str(), 0600), 0);
    Check({ Operation::Copy, "visual", "pictures", false }, folder.Path(), folder.Path());
}

TEST(FileOperations, RemoveTakesFilesFoldersAndLinks)
{
    struct RemoveCase {
        char const* path;
        bool result;
    };
    RemoveCase const cases[] = {
        { "song.mp3", true },
        { "visual", true },
        { "visual/", true },
        { "link", true },
        { "missing.mp3", false },
    };
    for (RemoveCase const& c : cases) {
        TempFolder folder;
        MakeTree(folder.Path());
        std::string const path = folder.File(c.path);
        EXPECT_EQ(ClsFileRemove(path.c_str()), c.result) << c.path;
        EXPECT_EQ(Describe(path), "-") << c.path;
        // A link goes alone; what it pointed to stays.
        EXPECT_EQ(Describe(folder.File("song.mp3")), std::string(c.path) == "song.mp3" ? "-" : "tune") << c.path;
    }
    EXPECT_FALSE(ClsFileRemove(""));
}

// /dev/shm is a file system of its own on Linux; where it is not, the rename path is already covered above.
class FileOperationsAcrossFileSystems : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat here;
        struct stat there;
        if (stat(m_here.Path().c_str(), &here) != 0 || m_there.Path().empty()
            || stat(m_there.Path().c_str(), &there) != 0 || here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second file system";
        MakeTree(m_here.Path());
        WriteText(m_there.File("taken.db"), "theirs");
    }

    TempFolder m_here;
    TempFolder m_there { "/dev/shm" };
};

TEST_F(FileOperationsAcrossFileSystems, MoveCopiesThenRemovesAndNeverReplaces)
{
    Case const cases[] = {
        { Operation::Move, "song.mp3", "song.mp3", true },
        { Operation::Move, "visual", "visual", true },
        { Operation::Move, "link", "link", true },
        { Operation::Move, "taken.db", "taken.db", false },
        { Operation::Copy, "taken.db", "taken.db", false },
    };
    for (Case const& c : cases)
        Check(c, m_here.Path(), m_there.Path());
}

// A folder holding what cannot be copied (a named pipe) fails part way: a move across keeps its original.
TEST_F(FileOperationsAcrossFileSystems, FailedCopyKeepsTheOriginal)
{
    ASSERT_EQ(mkfifo(m_here.File("visual/sub/pipe").c_str(), 0600), 0);
    Check({ Operation::Move, "visual", "visual", false }, m_here.Path(), m_there.Path());
}

} // namespace
