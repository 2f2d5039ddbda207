// Golden pictures: the few committed PNGs that pin what the libraries draw for us (AGG's coverage, FreeType's
// glyphs, a handful of whole widgets). They are compared byte for byte, as Debian pins both libraries; integer
// primitives are checked pixel by pixel instead. After a deliberate change, rewrite them and review the
// pictures:
//   PSALM_UPDATE_GOLDENS=1 build/asan/tests/gui/guiTests --gtest_filter='...'
#pragma once

#include "tests/support/core/pngFiles.h"
#include "tests/support/gui/testSurface.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

inline bool UpdatingGoldens()
{
    char const* update = std::getenv("PSALM_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

// The logical area of the surface against the golden at path from the repository root
// ("tests/gui/golden/roundedRects.png"). A mismatch writes the actual picture and the difference.
inline testing::AssertionResult MatchesGolden(TestSurface const& surface, std::string const& path)
{
    std::string const file = std::string(PSALM_SOURCE_DIR) + path;
    TestPicture const actual = surface.AreaPicture();
    if (UpdatingGoldens()) {
        if (WriteTestPng(file, actual))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "could not write " << file;
    }
    TestPicture expected;
    if (!ReadTestPng(file, expected))
        return testing::AssertionFailure() << "no golden " << file << "; write it with PSALM_UPDATE_GOLDENS=1";
    if (expected.width == actual.width && expected.height == actual.height && expected.rgba == actual.rgba)
        return testing::AssertionSuccess();
    std::string const stem = std::filesystem::path(path).stem().string();
    std::string const actualPath = DrawingFailurePath('.' + stem + ".actual");
    std::string const diffPath = DrawingFailurePath('.' + stem + ".diff");
    WriteTestPng(actualPath, actual);
    WriteTestPng(diffPath, TestSurface::Difference(actual, expected));
    return testing::AssertionFailure() << "differs from " << file << " (" << expected.width << " x " << expected.height
                                       << " against " << actual.width << " x " << actual.height
                                       << "); actual picture in " << actualPath << ", difference in " << diffPath;
}
