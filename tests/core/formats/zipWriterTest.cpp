/*
 * Tests compressFile, which packs a single file into a zip archive. The archive is checked with
 * the unzip command-line tool through Shell: entry name, stored size, content, compression method
 * and file mode. Failure cases check that a missing source or a missing target folder makes the
 * call return false.
 */
#include "core/formats/zipWriter.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/tempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

std::string Shell(std::string const& command)
{
    // Runs the command through the shell with stderr merged into stdout, and reads all output in
    // 4096-byte chunks until the pipe is empty.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "<cannot run>";
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

TEST(ZipWriter, TheArchiveHoldsTheFileUnderItsOwnName)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.File("logs"));
    std::string source = folder.File("logs/PsalmLantern.log");
    std::string content;
    // Repeated lines compress well, so the archive can be expected to be well under a quarter of
    // the content's size.
    for (int i = 0; i < 2000; i++)
        content += "Line " + std::to_string(i) + " of the log\n";
    std::ofstream(source, std::ios::binary) << content;
    std::string archive = folder.File("diagnostics.zip");

    // With umask 022 an ordinary new file would get mode 0644, so the 0600 check shows the mode
    // comes from compressFile; the umask is restored before any assertion can return.
    mode_t saved = umask(022);
    bool packed = compressFile(source.c_str(), archive.c_str());
    umask(saved);
    ASSERT_TRUE(packed);
    struct stat info;
    ASSERT_EQ(stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_LT(static_cast<size_t>(info.st_size), content.size() / 4); // deflated

    std::string listing = Shell("unzip -l '" + archive + "'");
    EXPECT_NE(listing.find(std::to_string(content.size())), std::string::npos) << listing;
    EXPECT_NE(listing.find(" PsalmLantern.log\n"), std::string::npos) << listing;
    // The entry is named after the file alone, with no part of the source folder path.
    EXPECT_EQ(listing.find("logs/"), std::string::npos) << listing;
    EXPECT_EQ(Shell("unzip -p '" + archive + "' PsalmLantern.log"), content);
    EXPECT_NE(Shell("unzip -v '" + archive + "'").find("Defl:N"), std::string::npos);
}

TEST(ZipWriter, AnEmptyFileMakesAnEmptyEntry)
{
    TempFolder folder;
    std::string source = folder.File("empty.dmp");
    std::ofstream(source).close();
    std::string archive = folder.File("empty.zip");
    ASSERT_TRUE(compressFile(source.c_str(), archive.c_str()));
    EXPECT_NE(Shell("unzip -l '" + archive + "'").find(" empty.dmp\n"), std::string::npos);
    EXPECT_EQ(Shell("unzip -p '" + archive + "' empty.dmp"), "");
}

TEST(ZipWriter, FailsWithoutASourceOrAPlaceForTheArchive)
{
    TempFolder folder;
    // A missing source must not leave a partly written archive behind.
    EXPECT_FALSE(compressFile(folder.File("absent.log").c_str(), folder.File("out.zip").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.zip")));

    std::string source = folder.File("present.log");
    std::ofstream(source) << "text";
    // StderrDuring captures whatever the failing call prints, keeping it out of the test output.
    StderrDuring([&] { EXPECT_FALSE(compressFile(source.c_str(), folder.File("missing/out.zip").c_str())); });
}

} // namespace
