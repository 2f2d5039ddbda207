/*
 * Tests ClsMatrix, a grid of rows and columns resized with SetSize and read or written through
 * operator(). Number fills each cell with a value that encodes its position, and Values reads the
 * cells back row by row, so expected lists read as one row after another. The tests check that
 * resizing keeps each element at its row and column and fills new cells with default values. They
 * also check that cells dropped by a resize, or by destroying the matrix, release their elements,
 * which Counted tracks. An index out of range gives one report and a zero value, and a size whose
 * byte count overflows is refused without change.
 */
#include "core/base/matrix.h"
#include "core/base/pointer.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fills every cell with row * 10 + column + 1, so a value tells where it was put.
void Number(ClsMatrix<int>& matrix)
{
    for (size_t row = 0; row < matrix.GetRows(); row++)
        for (size_t column = 0; column < matrix.GetColumns(); column++)
            matrix(row, column) = static_cast<int>(row * 10 + column + 1);
}

// Because of the row-major order, a 2 × 3 matrix gives its first row followed by its second.
std::vector<int> Values(ClsMatrix<int> const& matrix)
{
    std::vector<int> values;
    for (size_t row = 0; row < matrix.GetRows(); row++)
        for (size_t column = 0; column < matrix.GetColumns(); column++)
            values.push_back(matrix(row, column));
    return values;
}

// s_alive goes up in the constructor and down in the destructor, so it counts live instances
// across all tests. Each test must release everything it makes, or the absolute counts checked
// later would be off.
struct Counted {
    static inline int s_alive = 0;
    Counted() { s_alive++; }
    ~Counted() { s_alive--; }
};

} // namespace

TEST(MatrixTest, ResizingKeepsEveryElementAtItsRowAndColumn)
{
    struct Case {
        char const* name;
        size_t rows, columns;
        std::vector<int> expected;
    };
    // Each case starts from 2 × 3 numbered 1 2 3 / 11 12 13.
    std::vector<Case> const cases = {
        { "more rows", 3, 3, { 1, 2, 3, 11, 12, 13, 0, 0, 0 } },
        { "fewer rows", 1, 3, { 1, 2, 3 } },
        { "more columns", 2, 4, { 1, 2, 3, 0, 11, 12, 13, 0 } },
        { "fewer columns", 2, 2, { 1, 2, 11, 12 } },
        { "both change", 3, 1, { 1, 11, 0 } },
        { "same size", 2, 3, { 1, 2, 3, 11, 12, 13 } },
    };
    // For "both change", going from 2 × 3 to 3 × 1 keeps column 0 of each old row (1 and 11) and
    // adds a third row holding 0. Every case starts from a fresh matrix, so none depends on the
    // case before.
    for (Case const& c : cases) {
        ClsMatrix<int> matrix;
        ASSERT_TRUE(matrix.SetSize(2, 3));
        Number(matrix);
        ASSERT_TRUE(matrix.SetSize(c.rows, c.columns)) << c.name;
        EXPECT_EQ(matrix.GetRows(), c.rows) << c.name;
        EXPECT_EQ(matrix.GetColumns(), c.columns) << c.name;
        EXPECT_EQ(Values(matrix), c.expected) << c.name;
    }
}

TEST(MatrixTest, ZeroRowsReleaseEverythingAndKeepTheColumnCount)
{
    ClsMatrix<ClsPointer<Counted>> matrix;
    ASSERT_TRUE(matrix.SetSize(2, 3));
    matrix(0, 0) = ClsPointer<Counted>(new Counted);
    matrix(1, 2) = ClsPointer<Counted>(new Counted);
    EXPECT_EQ(Counted::s_alive, 2);

    // Zero rows releases both pointers, and therefore both objects, but the column count stays 3.
    ASSERT_TRUE(matrix.SetSize(0, 3));
    EXPECT_EQ(Counted::s_alive, 0);
    EXPECT_EQ(matrix.GetRows(), 0u);
    EXPECT_EQ(matrix.GetColumns(), 3u);

    // Growing again starts with empty slots, not with what the released ones held.
    ASSERT_TRUE(matrix.SetSize(1, 3));
    EXPECT_FALSE(matrix(0, 0).Get());
}

TEST(MatrixTest, ShrinkingAndDestructionReleaseTheElementsLeft)
{
    {
        ClsMatrix<ClsPointer<Counted>> matrix;
        ASSERT_TRUE(matrix.SetSize(2, 2));
        for (size_t row = 0; row < 2; row++)
            for (size_t column = 0; column < 2; column++)
                matrix(row, column) = ClsPointer<Counted>(new Counted);
        // Dropping a column releases one pointer per row, leaving 2 of the 4 objects. Dropping a
        // row then leaves 1.
        ASSERT_TRUE(matrix.SetSize(2, 1));
        EXPECT_EQ(Counted::s_alive, 2);
        ASSERT_TRUE(matrix.SetSize(1, 1));
        EXPECT_EQ(Counted::s_alive, 1);
    }
    // The matrix's destructor releases the last element at the end of the inner scope.
    EXPECT_EQ(Counted::s_alive, 0);
}

TEST(MatrixTest, AnIndexOutOfRangeIsReportedAndGivesTheNullValue)
{
    ClsMatrix<int> matrix;
    ASSERT_TRUE(matrix.SetSize(2, 2));
    Number(matrix);
    // Row 2 and column 2 are each one past the last index of a 2 × 2 matrix, and 5, 5 is outside
    // in both directions.
    std::vector<std::pair<size_t, size_t>> const outside = { { 2, 0 }, { 0, 2 }, { 5, 5 } };
    for (auto [row, column] : outside) {
        // Each read outside the matrix produces exactly one report and returns 0 instead of
        // touching memory.
        std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_EQ(matrix(row, column), 0); });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(
            reports[0].find("nRow >= 0 && nRow < m_nRows && nColumn >= 0 && nColumn < m_nColumns"), std::string::npos);
    }
    // The reads outside left the stored values unchanged.
    EXPECT_EQ(Values(matrix), (std::vector<int> { 1, 2, 11, 12 }));
}

TEST(MatrixTest, ASizeWhoseByteCountDoesNotFitIsRefusedAndChangesNothing)
{
    ClsMatrix<int> matrix;
    ASSERT_TRUE(matrix.SetSize(1, 2));
    Number(matrix);
    // SIZE_MAX / 2 rows of 4 ints need more bytes than size_t can hold, so SetSize returns false
    // and keeps the 1 × 2 contents.
    EXPECT_FALSE(matrix.SetSize(SIZE_MAX / 2, 4));
    EXPECT_EQ(matrix.GetRows(), 1u);
    EXPECT_EQ(Values(matrix), (std::vector<int> { 1, 2 }));
}
