/*
 * Unit tests for ClsRect that pin down how the constructor orders corners, what counts as empty,
 * the size, corner and translate helpers, and the edge rules of Intersects, Contains, Union and
 * Intersection. Raw builds expected values by writing the four fields directly, so they skip the
 * constructor's reordering. The stream operator lets failing checks print rectangles. The three
 * table-driven tests loop over cases and tag each failure with its operands.
 */
#include "gui/graphics/rect.h"

#include <gtest/gtest.h>
#include <ostream>

// Prints the fields in the order x1, y1, x2, y2, so the operands appended in the case loops show
// up readably in failure messages.
static std::ostream& operator<<(std::ostream& out, ClsRect const& r)
{
    return out << "(" << r.m_x1 << ", " << r.m_y1 << ", " << r.m_x2 << ", " << r.m_y2 << ")";
}

namespace {

// Writes the fields without the constructor, so an expected value keeps corners exactly as given,
// including an inverted pair the constructor would have swapped.
ClsRect Raw(int x1, int y1, int x2, int y2)
{
    ClsRect r;
    r.m_x1 = x1;
    r.m_y1 = y1;
    r.m_x2 = x2;
    r.m_y2 = y2;
    return r;
}

TEST(RectTest, CornersAreNormalisedAndEmptinessIsZeroWidthOrHeight)
{
    // The constructor swaps each coordinate pair so the smaller value comes first: (10, 20, 0, 5)
    // becomes (0, 5, 10, 20).
    EXPECT_EQ(ClsRect(10, 20, 0, 5), Raw(0, 5, 10, 20));
    EXPECT_EQ(ClsRect(), Raw(0, 0, 0, 0));
    EXPECT_TRUE(ClsRect().IsEmpty());
    // A zero height alone, or a zero width alone, is enough to make a rectangle empty.
    EXPECT_TRUE(ClsRect(0, 0, 10, 0).IsEmpty());
    EXPECT_TRUE(ClsRect(3, 0, 3, 10).IsEmpty());
    EXPECT_FALSE(ClsRect(0, 0, 1, 1).IsEmpty());
    // Equality is the test: a rectangle inverted by hand is not empty.
    EXPECT_FALSE(Raw(10, 0, 0, 10).IsEmpty());

    ClsRect r(2, 3, 12, 33);
    // Width and Height are the corner differences: 12 − 2 = 10 and 33 − 3 = 30.
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 30);
    int x = 0, y = 0;
    r.TopLeft(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    r.BottomRight(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 33);
    // Both corners move by the same offset: (2, 3) becomes (0, 8) and (12, 33) becomes (10, 38).
    r.Translate(-2, 5);
    EXPECT_EQ(r, ClsRect(0, 8, 10, 38));
    EXPECT_TRUE(r != ClsRect(0, 8, 10, 39));
    r.Clear();
    EXPECT_EQ(r, ClsRect());
}

// Intersects is checked in both orders because it must be symmetric, but Contains only as a
// containing b, since containment runs one way. Sharing the edge at 10 counts as intersecting,
// while a one-unit gap at 11 does not.
TEST(RectTest, IntersectsAndContainsTakeEdgesInclusively)
{
    struct {
        ClsRect a, b;
        bool intersects, contains;
    } const cases[] = {
        { ClsRect(0, 0, 10, 10), ClsRect(10, 0, 20, 10), true, false },
        { ClsRect(0, 0, 10, 10), ClsRect(0, 10, 10, 20), true, false },
        { ClsRect(0, 0, 10, 10), ClsRect(11, 0, 20, 10), false, false },
        { ClsRect(0, 0, 100, 100), ClsRect(10, 20, 30, 40), true, true },
        { ClsRect(0, 0, 10, 10), ClsRect(0, 0, 10, 10), true, true },
        { ClsRect(10, 20, 30, 40), ClsRect(0, 0, 100, 100), true, false },
        { ClsRect(0, 0, 10, 10), ClsRect(20, 20, 30, 30), false, false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.a << " " << c.b;
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects) << c.b << " " << c.a;
        EXPECT_EQ(c.a.Contains(c.b), c.contains) << c.a << " " << c.b;
    }
}

// An empty operand never stretches the result, even far away at (50, 50). An empty receiver is
// replaced by the other rectangle. Two non-empty rectangles give their bounding box.
TEST(RectTest, UnionIgnoresEmptyRectanglesWhereverTheyLie)
{
    struct {
        ClsRect a, b, result;
    } const cases[] = {
        { ClsRect(0, 0, 10, 10), ClsRect(0, 0, 10, 0), ClsRect(0, 0, 10, 10) },
        { ClsRect(0, 0, 10, 10), ClsRect(50, 50, 50, 90), ClsRect(0, 0, 10, 10) },
        { ClsRect(), ClsRect(5, 5, 8, 8), ClsRect(5, 5, 8, 8) },
        { ClsRect(40, 40, 40, 60), ClsRect(5, 5, 8, 8), ClsRect(5, 5, 8, 8) },
        { ClsRect(0, 0, 10, 10), ClsRect(5, -5, 20, 8), ClsRect(0, -5, 20, 10) },
    };
    for (auto const& c : cases) {
        ClsRect r = c.a;
        r.Union(c.b);
        EXPECT_EQ(r, c.result) << c.a << " + " << c.b;
    }
}

// Intersection returns whether the rectangles meet and shrinks the receiver to the overlap. When
// they do not meet, the receiver becomes the default rectangle.
TEST(RectTest, IntersectionShrinksToTheOverlapOrClearsWithoutOne)
{
    struct {
        ClsRect a, b, result;
        bool intersects;
    } const cases[] = {
        { ClsRect(0, 0, 100, 100), ClsRect(10, 20, 30, 40), ClsRect(10, 20, 30, 40), true },
        { ClsRect(10, 20, 30, 40), ClsRect(0, 0, 100, 100), ClsRect(10, 20, 30, 40), true },
        // Rectangles that only touch give a rectangle of zero width.
        { ClsRect(0, 0, 10, 10), ClsRect(10, 0, 20, 10), ClsRect(10, 0, 10, 10), true },
        { ClsRect(0, 0, 10, 10), ClsRect(5, 5, 20, 20), ClsRect(5, 5, 10, 10), true },
        { ClsRect(0, 0, 10, 10), ClsRect(20, 20, 30, 30), ClsRect(), false },
    };
    for (auto const& c : cases) {
        ClsRect r = c.a;
        EXPECT_EQ(r.Intersection(c.b), c.intersects) << c.a << " & " << c.b;
        EXPECT_EQ(r, c.result) << c.a << " & " << c.b;
    }
    // The touching case above returned true, yet its result (10, 0, 10, 10) counts as empty.
    EXPECT_TRUE(ClsRect(10, 0, 10, 10).IsEmpty());
}

} // namespace
