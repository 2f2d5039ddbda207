/*
 * Exercises ClsArray: insertion and removal by index and by position pointer, growth while copying
 * from itself, SetSize zero-filling and destroying, deep copies, and the NullValue object handed
 * out for bad indexes and positions. Misuse runs inside AssertionsDuring, which returns each
 * failed assertion as a "condition @ file" string, so a test checks the exact reports, the
 * fallback result and that the array is unchanged. Tracked counts live objects through a static
 * counter, so tests see how many elements an array constructs and destroys; it is opted into
 * ClsRelocatable.
 */
#include "core/base/array.h"
#include "core/base/pointer.h"
#include "tests/support/core/assertions.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Copies the elements through begin and end into a vector that gtest can compare and print.
std::vector<int> Values(ClsArray<int> const& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Builds by repeated Add, so the array's growth path is used.
ClsArray<int> Make(std::vector<int> const& values)
{
    ClsArray<int> array;
    for (int value : values)
        array.Add(value);
    return array;
}

// Counts live objects, so tests see what an array constructs and destroys.
struct Tracked {
    // Every constructor adds one to s_alive and the destructor takes one off; assignment creates
    // no object, so it is left defaulted and uncounted.
    Tracked() { s_alive++; }
    Tracked(Tracked const& other)
        : value(other.value)
    {
        s_alive++;
    }
    Tracked& operator=(Tracked const&) = default;
    ~Tracked() { s_alive--; }
    // A default-constructed element, NullValue included, is recognisable by this 7.
    int value = 7;
    static inline int s_alive = 0;
};

} // namespace

// The specialization sits outside the anonymous namespace, in the namespace of the template it
// specializes.
template <> struct ClsRelocatable<Tracked> : std::true_type {
};

// Traced: 2 at 0 gives {2}; 1 at 0 gives {1,2}; 4 at index 2, equal to the count, appends to give
// {1,2,4}; 3 at 2 gives {1,2,3,4}.
TEST(ArrayTest, InsertAtShiftsTheRestUp)
{
    ClsArray<int> array;
    EXPECT_TRUE(array.InsertAt(0, 2));
    EXPECT_TRUE(array.InsertAt(0, 1));
    EXPECT_TRUE(array.InsertAt(2, 4));
    EXPECT_TRUE(array.InsertAt(2, 3));
    EXPECT_EQ(Values(array), (std::vector<int> { 1, 2, 3, 4 }));
}

TEST(ArrayTest, InsertAtPastTheEndChangesNothing)
{
    ClsArray<int> array = Make({ 1, 2 });
    // Index 3 with two elements lies beyond the append position 2, so InsertAt refuses and leaves
    // both elements.
    EXPECT_FALSE(array.InsertAt(3, 9));
    EXPECT_EQ(Values(array), (std::vector<int> { 1, 2 }));
}

TEST(ArrayTest, AppendingAnElementOfTheSameArraySurvivesGrowth)
{
    ClsArray<ClsArray<int>> rows;
    rows.Add(Make({ 1, 2, 3 }));
    // Each append crosses a power of two, so the storage moves while the value is being copied.
    for (int i = 0; i < 8; i++)
        rows.Add(rows[0]);
    ASSERT_EQ(rows.GetCount(), 9u);
    for (ClsArray<int> const& row : rows)
        EXPECT_EQ(Values(row), (std::vector<int> { 1, 2, 3 }));
}

TEST(ArrayTest, IndexPastTheEndGivesTheSharedNullValue)
{
    ClsArray<Tracked> one;
    ClsArray<Tracked> other;
    one.SetSize(2);
    ClsArray<Tracked> const& constOne = one;
    // Index 2 on a count of 2 through a const reference gives NullValue instead of an element.
    EXPECT_EQ(&constOne[2], &ClsArray<Tracked>::NullValue());
    // One NullValue object serves every array of the element type: an empty array's [0] and
    // another array's [5] are the same address.
    EXPECT_EQ(&static_cast<ClsArray<Tracked> const&>(other)[0], &constOne[5]);
    EXPECT_EQ(constOne[2].value, 7);
}

TEST(ArrayTest, WritingPastTheEndIsReported)
{
    ClsArray<int> array = Make({ 1 });
    // The non-const operator[] past the end also falls back to NullValue, but first reports the
    // failed index check.
    Strings reports = AssertionsDuring([&] { EXPECT_EQ(&array[1], &ClsArray<int>::NullValue()); });
    EXPECT_EQ(reports, Strings { "index >= 0 && index < m_nCount @ core/base/array.h" });
}

TEST(ArrayTest, SetSizeZeroFillsNewElementsAndDestroysCutOnes)
{
    // Plain has no constructor, so its zeros come from SetSize filling new elements, not from
    // construction.
    struct Plain {
        int a;
        char b;
    };
    ClsArray<Plain> plain;
    EXPECT_TRUE(plain.SetSize(5));
    for (Plain const& element : plain)
        EXPECT_TRUE(element.a == 0 && element.b == 0);

    // s_alive may already count objects such as the shared NullValue, so counts are measured
    // relative to this.
    int before = Tracked::s_alive;
    {
        ClsArray<Tracked> tracked;
        EXPECT_TRUE(tracked.SetSize(20));
        EXPECT_EQ(Tracked::s_alive, before + 20);
        EXPECT_TRUE(tracked.SetSize(3));
        EXPECT_EQ(Tracked::s_alive, before + 3);
        EXPECT_EQ(tracked.GetCount(), 3u);
        // Setting the current size again still succeeds.
        EXPECT_TRUE(tracked.SetSize(3));
    }
    // Leaving the scope destroys the three remaining elements, bringing the count back.
    EXPECT_EQ(Tracked::s_alive, before);
}

TEST(ArrayTest, SetSizeBeyondAddressableMemoryIsRefused)
{
    ClsArray<int> array = Make({ 1, 2 });
    // SIZE_MAX / 2 ints need more bytes than can be addressed, so SetSize returns false and keeps
    // the two elements.
    EXPECT_FALSE(array.SetSize(SIZE_MAX / 2));
    EXPECT_EQ(Values(array), (std::vector<int> { 1, 2 }));
}

TEST(ArrayTest, PositionsWalkEveryElementInOrder)
{
    ClsArray<int> array = Make({ 5, 6, 7 });
    std::vector<int> seen;
    // The non-const GetNext returns the element at pos and advances pos, setting it to null after
    // the last element, which ends the loop.
    for (int* pos = array.GetFirst(); pos;)
        seen.push_back(array.GetNext(pos));
    EXPECT_EQ(seen, (std::vector<int> { 5, 6, 7 }));

    ClsArray<int> const& constArray = array;
    seen.clear();
    // In the const walk GetNext only advances, in the loop step, and GetAt reads the element at
    // the position.
    for (int const* pos = constArray.GetFirst(); pos; constArray.GetNext(pos))
        seen.push_back(constArray.GetAt(pos));
    EXPECT_EQ(seen, (std::vector<int> { 5, 6, 7 }));
    EXPECT_EQ(ClsArray<int>().GetFirst(), nullptr);
}

// Each case misuses a fresh {1,2,3} and must produce exactly the listed reports, return its
// fallback (the lambda's true) and leave the elements unchanged.
TEST(ArrayTest, BadPositionsAndIndexesAreReportedAndRefused)
{
    struct Case {
        char const* name;
        std::function<bool(ClsArray<int>&)> misuse; // true when the fallback held
        Strings reports;
    };
    // A static int outside any array gives a non-null pointer that fails the range check.
    static int outside = 0;
    // A copy of NullValue's value, so the null-position case can compare GetNext's result by
    // value.
    int const null = ClsArray<int>::NullValue();
    std::vector<Case> const cases = {
        { "GetNext null",
            [&](ClsArray<int>& a) {
                int* p = nullptr;
                return a.GetNext(p) == null && !p;
            },
            { "pos @ core/base/array.h" } },
        { "GetNext outside",
            [&](ClsArray<int>& a) {
                int* p = &outside;
                return &a.GetNext(p) == &ClsArray<int>::NullValue() && !p;
            },
            { "p >= ptr(0) && p < ptr(m_nCount) @ core/base/array.h" } },
        { "GetAt null", [&](ClsArray<int>& a) { return &a.GetAt(nullptr) == &ClsArray<int>::NullValue(); },
            { "pos @ core/base/array.h" } },
        { "GetAt outside", [&](ClsArray<int>& a) { return &a.GetAt(&outside) == &ClsArray<int>::NullValue(); },
            { "p >= ptr(0) && p < ptr(m_nCount) @ core/base/array.h" } },
        { "const GetAt past the end",
            [&](ClsArray<int>& a) {
                ClsArray<int> const& c = a;
                // GetFirst() + 3 is one past the last of three elements, the first pointer out of
                // range.
                return &c.GetAt(c.GetFirst() + 3) == &ClsArray<int>::NullValue();
            },
            { "p >= ptr(0) && p < ptr(m_nCount) @ core/base/array.h" } },
        { "RemoveAt null position", [&](ClsArray<int>& a) { return !a.RemoveAt(static_cast<int*>(nullptr)); },
            { "pos @ core/base/array.h" } },
        { "RemoveAt outside position", [&](ClsArray<int>& a) { return !a.RemoveAt(&outside); },
            { "p >= ptr(0) && p < ptr(m_nCount) @ core/base/array.h" } },
        { "RemoveAt index past the end", [&](ClsArray<int>& a) { return !a.RemoveAt(size_t { 3 }); },
            { "index >= 0 && index < m_nCount @ core/base/array.h",
                "p >= ptr(0) && p < ptr(m_nCount) @ core/base/array.h" } },
    };
    for (Case const& c : cases) {
        ClsArray<int> array = Make({ 1, 2, 3 });
        bool held = false;
        EXPECT_EQ(AssertionsDuring([&] { held = c.misuse(array); }), c.reports) << c.name;
        EXPECT_TRUE(held) << c.name;
        EXPECT_EQ(Values(array), (std::vector<int> { 1, 2, 3 })) << c.name;
    }

    ClsArray<int> empty;
    // On an empty array the index check fails and then the null-position check, in that order.
    EXPECT_EQ(AssertionsDuring([&] { EXPECT_FALSE(empty.RemoveAt(size_t { 0 })); }),
        (Strings { "index >= 0 && index < m_nCount @ core/base/array.h", "pos @ core/base/array.h" }));
}

// Traced: {1,2,3,4} without index 1 is {1,3,4}; GetFirst() + 2 points at 4, leaving {1,3}; two
// removals at index 0 empty it, GetFirst becomes null, and Add still works afterwards.
TEST(ArrayTest, RemoveAtClosesTheGapAndTheLastRemovalFreesTheStorage)
{
    ClsArray<int> array = Make({ 1, 2, 3, 4 });
    EXPECT_TRUE(array.RemoveAt(size_t { 1 }));
    EXPECT_TRUE(array.RemoveAt(array.GetFirst() + 2));
    EXPECT_EQ(Values(array), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(array.RemoveAt(size_t { 0 }));
    EXPECT_TRUE(array.RemoveAt(size_t { 0 }));
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetFirst(), nullptr);
    EXPECT_TRUE(array.Add(9));
    EXPECT_EQ(Values(array), (std::vector<int> { 9 }));
}

TEST(ArrayTest, PointerElementsHoldOneReferenceEach)
{
    // Traced counts: shared plus 40 copies is 41; one removal leaves 40; copying the 39 elements
    // adds 39 for 79; SetSize(10) destroys 29 for 50; both arrays going out of scope leave 1.
    ClsPointer<int> shared(new int(4));
    {
        ClsArray<ClsPointer<int>> array;
        for (int i = 0; i < 40; i++)
            array.Add(shared);
        EXPECT_EQ(shared.GetReferenceCount(), 41u);
        array.RemoveAt(size_t { 0 });
        EXPECT_EQ(shared.GetReferenceCount(), 40u);
        ClsArray<ClsPointer<int>> copy = array;
        EXPECT_EQ(shared.GetReferenceCount(), 79u);
        array.SetSize(10);
        EXPECT_EQ(shared.GetReferenceCount(), 50u);
    }
    EXPECT_EQ(shared.GetReferenceCount(), 1u);
}

TEST(ArrayTest, CopiesAreDeepAndSmallOnesAreNotWarnedAbout)
{
    ClsArray<ClsArray<int>> source;
    source.Add(Make({ 1, 2 }));
    source.Add(Make({ 3 }));
    ClsArray<ClsArray<int>> copy;
    copy.Add(Make({ 8, 8, 8 }));
    // Stderr is captured to show that assigning and copy-constructing small arrays print no
    // warning.
    testing::internal::CaptureStderr();
    copy = source;
    ClsArray<ClsArray<int>> constructed(source);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Changing source after the copies leaves them alone, so the copies hold their own inner
    // arrays.
    source[0].Add(9);
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(Values(copy[0]), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(Values(constructed[1]), (std::vector<int> { 3 }));

    ClsArray<ClsArray<int>>& alias = copy;
    // Self-assignment through a reference must keep the contents.
    copy = alias;
    EXPECT_EQ(Values(copy[1]), (std::vector<int> { 3 }));
}
