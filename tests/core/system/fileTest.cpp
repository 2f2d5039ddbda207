/*
 * Tests ClsFile and the free functions beside it. Each test runs against a fresh TempFolder and
 * covers making folders with MakePath, opening to read, write or append, reading and seeking, what
 * a never-opened file does, lending its FILE* stream, a close that fails, and ClsFileExists. Every
 * result is checked through std::filesystem, stat or ReadFile rather than through ClsFile itself,
 * so one faulty method cannot hide another's result.
 */
#include "core/system/file.h"
#include "tests/support/core/files.h"
#include "tests/support/core/tempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a ClsString from the text's C string, because every ClsFile call in these tests takes its
// path as a ClsString.
ClsString Str(std::string const& text)
{
    return ClsString(text.c_str());
}

TEST(FileMakePath, CreatesTheFoldersBeforeTheLastSlash)
{
    // path is handed to MakePath, folders must all be directories afterwards, and absent must not
    // exist afterwards; nullptr skips that last check.
    struct Case {
        char const* path;
        std::vector<char const*> folders; // expected afterwards
        char const* absent;
    };
    // Only names before the last slash become folders: "a/b/c.txt" makes a and a/b but no c.txt, a
    // trailing slash makes the last name a folder too, "f//g/h" shows a doubled slash yields the
    // one folder f/g, and "file.txt" sits directly in the existing temporary folder, so nothing is
    // made.
    Case const cases[] = {
        { "a/b/c.txt", { "a", "a/b" }, "a/b/c.txt" },
        { "d/e/", { "d", "d/e" }, nullptr },
        { "f//g/h", { "f", "f/g" }, "f/g/h" },
        { "a/b/again/", { "a/b/again" }, nullptr },
        { "file.txt", {}, "file.txt" },
    };
    // A new folder for each case, so folders left by an earlier case cannot make a later one pass.
    for (Case const& c : cases) {
        TempFolder folder;
        EXPECT_TRUE(ClsFile::MakePath(Str(folder.File(c.path)))) << c.path;
        for (char const* made : c.folders)
            EXPECT_TRUE(fs::is_directory(folder.File(made))) << c.path << ": " << made;
        if (c.absent) {
            EXPECT_FALSE(fs::exists(folder.File(c.absent))) << c.path;
        }
    }
    // An empty path and the root both count as success.
    EXPECT_TRUE(ClsFile::MakePath(ClsString()));
    EXPECT_TRUE(ClsFile::MakePath(ClsString("/")));
}

TEST(FileMakePath, NewFoldersTakeTheUmask)
{
    TempFolder folder;
    // The umask is set to 022, so the expected mode is 0777 & ~022 = 0755; it is restored before
    // the ASSERT, so a failure cannot leave the process with the changed umask.
    mode_t saved = umask(022);
    bool made = ClsFile::MakePath(Str(folder.File("shared/")));
    umask(saved);
    ASSERT_TRUE(made);
    struct stat info;
    ASSERT_EQ(stat(folder.File("shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(FileMakePath, StopsAtTheFirstFolderItCannotMake)
{
    TempFolder folder;
    WriteText(folder.File("plain"), "x");
    // A file where a folder should be is not an existing folder.
    EXPECT_FALSE(ClsFile::MakePath(Str(folder.File("plain/sub/"))));
    // With a trailing slash the last name must be a folder, and here it is an existing file, so
    // this fails too.
    EXPECT_FALSE(ClsFile::MakePath(Str(folder.File("plain/"))));

    // The first folder is made, the next name is too long for the file system; the first one stays.
    std::string tooLong(300, 'n');
    EXPECT_FALSE(ClsFile::MakePath(Str(folder.File("kept/" + tooLong + "/x"))));
    // A failure part way does not undo the folders already made before it.
    EXPECT_TRUE(fs::is_directory(folder.File("kept")));
}

TEST(File, WritingCreatesMissingFoldersAndTheFile)
{
    TempFolder folder;
    std::string path = folder.File("x/y/song.mp3");
    ClsFile file;
    // Opened for writing without append; the missing x and y folders are made by the open itself.
    ASSERT_TRUE(file.Open(Str(path), true, false));
    // WriteString returns the number of bytes written: 5 for "hello".
    EXPECT_EQ(file.WriteString(ClsString("hello")), 5u);
    EXPECT_TRUE(file.Close());
    // Close has to write the buffered bytes out, or ReadFile would find the file empty.
    EXPECT_EQ(ReadFile(path), "hello");
}

TEST(File, ReadingAMissingFileFailsAndCreatesNothing)
{
    TempFolder folder;
    ClsFile file;
    // Unlike a write, a read open of a missing path makes no folders, and the failed file reports
    // a length of 0.
    EXPECT_FALSE(file.Open(Str(folder.File("no/such.txt")), false, false));
    EXPECT_FALSE(fs::exists(folder.File("no")));
    EXPECT_EQ(file.Length(), 0u);
}

TEST(File, AppendKeepsTheContentAndTruncateDropsIt)
{
    TempFolder folder;
    std::string path = folder.File("log.txt");
    WriteText(path, "old");
    ClsFile file;
    // Append keeps "old", so after "+new" the length is 3 + 4 = 7; Flush comes first so the length
    // does not depend on bytes still held in the buffer.
    ASSERT_TRUE(file.Open(Str(path), true, true));
    EXPECT_EQ(file.WriteString(ClsString("+new")), 4u);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(file.Length(), 7u);
    // Opening again closes the first stream.
    ASSERT_TRUE(file.Open(Str(path), true, false));
    EXPECT_EQ(file.Length(), 0u);
    file.Close();
    EXPECT_EQ(ReadFile(path), "");
}

TEST(File, ReadsAndSeeksFromTheStart)
{
    TempFolder folder;
    std::string path = folder.File("data.bin");
    WriteText(path, "0123456789abcdefghij");
    ClsFile file;
    ASSERT_TRUE(file.Open(Str(path), false, false));
    EXPECT_EQ(file.Length(), 20u);

    // Starts at -1, so a GetPosition that returned true without writing the value would show.
    long position = -1;
    EXPECT_TRUE(file.MovePosition(10));
    // MovePosition counts from the start of the file, not from the current position: two moves of
    // 10 still leave 10.
    EXPECT_TRUE(file.MovePosition(10));
    ASSERT_TRUE(file.GetPosition(position));
    EXPECT_EQ(position, 10);

    // Zeroed, so the four bytes read form a terminated string for EXPECT_STREQ.
    char buffer[32] = {};
    // Bytes 10 to 13 of "0123456789abcdefghij" are "abcd".
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_STREQ(buffer, "abcd");
    // End of file only shows after a read that falls short, not after one that stops before the
    // end.
    EXPECT_FALSE(file.IsEof());
    // Asking for 32 bytes from position 14 gives the 6 that remain, and that short read sets end
    // of file.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
    EXPECT_TRUE(file.IsEof());

    // Going back to the start also clears the end-of-file state.
    EXPECT_TRUE(file.SetPositionStart());
    ASSERT_TRUE(file.GetPosition(position));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(file.IsEof());
    EXPECT_TRUE(file.SetPositionEnd());
    ASSERT_TRUE(file.GetPosition(position));
    EXPECT_EQ(position, 20);

    // The file is open only for reading, so it cannot be truncated, and a negative move from the
    // start is refused.
    EXPECT_FALSE(file.SetEndOfFile());
    EXPECT_FALSE(file.MovePosition(-1));
}

TEST(File, ClosedFileDoesNothing)
{
    // Never opened: every call fails or returns 0, Close alone succeeds, and GetPosition leaves
    // its output at 7.
    ClsFile file;
    char buffer[4] = {};
    long position = 7;
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Length(), 0u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Write("abc", 3), 0u);
    EXPECT_EQ(file.WriteString(ClsString("abc")), 0u);
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.GetPosition(position));
    EXPECT_EQ(position, 7);
    EXPECT_FALSE(file.IsEof());
    EXPECT_FALSE(file.SetPositionStart());
    EXPECT_FALSE(file.SetPositionEnd());
    EXPECT_FALSE(file.MovePosition(0));
    EXPECT_FALSE(file.SetEndOfFile());
    EXPECT_EQ(file.GetStream(), nullptr);
}

// A library that works on a FILE* (libpng, libjpeg) writes through the file's own stream, in step with it.
TEST(File, LendsItsOwnStreamWhileOpen)
{
    TempFolder folder;
    std::string path = folder.File("picture.png");
    ClsFile file;
    ASSERT_TRUE(file.Open(Str(path), true, false));
    ASSERT_NE(file.GetStream(), nullptr);
    // Bytes written straight to the lent stream and through WriteString land at one position: 4 +
    // 8 = 12.
    EXPECT_GE(fputs("lent", file.GetStream()), 0);
    EXPECT_EQ(file.WriteString(ClsString(" and own")), 8u);
    long position = 0;
    EXPECT_TRUE(file.GetPosition(position));
    EXPECT_EQ(position, 12);
    EXPECT_TRUE(file.Close());
    // Close clears the stream, so a pointer taken earlier must not be used after it.
    EXPECT_EQ(file.GetStream(), nullptr);
    EXPECT_EQ(ReadFile(path), "lent and own");
}

// Data that cannot reach the disk only shows when the buffer is written out at close.
TEST(File, FailedCloseIsReportedAndForgetsTheStream)
{
    // /dev/full accepts writes into the stdio buffer and fails when they reach the device, so the
    // loss shows only at close.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fill";
    // Capturing flushes every stream, so it starts before anything is buffered.
    testing::internal::CaptureStderr();
    ClsFile file;
    EXPECT_TRUE(file.Open(ClsString("/dev/full"), true, false));
    // The 4 bytes only fill the buffer here, so Write still reports them all.
    EXPECT_EQ(file.Write("lost", 4), 4u);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Close failed -1");
    // The failed Close already dropped the stream, so a second Close behaves as on a closed file.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Length(), 0u);
}

TEST(FileExists, FindsFilesAndFoldersOnly)
{
    TempFolder folder;
    WriteText(folder.File("song.mp3"), "x");
    fs::create_directory(folder.File("cache"));
    struct Case {
        std::string path;
        bool exists;
    };
    // A path through a regular file ("song.mp3/inside") and an empty path both count as absent; a
    // folder is found with or without a trailing slash.
    Case const cases[] = {
        { folder.File("song.mp3"), true },
        { folder.File("cache"), true },
        { folder.File("cache/"), true },
        { folder.File("missing.mp3"), false },
        { folder.File("song.mp3/inside"), false },
        { "", false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(ClsFileExists(Str(c.path)), c.exists) << c.path;
}

} // namespace
