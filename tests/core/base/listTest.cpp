/*
 * Tests ClsList, a doubly linked list whose nodes expose next, prev and data: inserting before or
 * after a node or at either end, removing ends and any node, copying, clearing and range-for.
 * Forward walks each list from the head and from the tail and checks that both orders and GetCount
 * agree, so every test also checks the prev links and the tail. Misuse runs inside
 * AssertionsDuring, which returns each failed assertion as a "condition @ file" string.
 */
#include "core/base/list.h"
#include "core/base/pointer.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Reads the list both ways, so a broken prev link or tail shows as a mismatch.
std::vector<int> Forward(ClsList<int> const& list)
{
    std::vector<int> values;
    for (auto* node = list.GetHead(); node; node = node->next)
        values.push_back(node->data);
    std::vector<int> backward;
    for (auto* node = list.GetTail(); node; node = node->prev)
        backward.insert(backward.begin(), node->data);
    EXPECT_EQ(values, backward);
    // The count kept by the list must match the nodes actually linked.
    EXPECT_EQ(values.size(), list.GetCount());
    return values;
}

ClsList<int> MakeList(std::vector<int> const& values)
{
    ClsList<int> list;
    for (int value : values)
        list.AddTail(value);
    return list;
}

} // namespace

TEST(ListTest, InsertsLinkBothWays)
{
    ClsList<int> list;
    // Traced: 2 at the head gives {2}; 4 at the tail gives {2,4}; 5 after the tail gives {2,4,5};
    // 1 before the head gives {1,2,4,5}; 3 after the second node gives {1,2,3,4,5}; 45 before the
    // tail gives {1,2,3,4,45,5}.
    list.InsertAfter(nullptr, 2); // null: at the head
    list.InsertBefore(nullptr, 4); // null: at the tail
    list.InsertAfter(list.GetTail(), 5);
    list.InsertBefore(list.GetHead(), 1);
    list.InsertAfter(list.GetHead()->next, 3);
    list.InsertBefore(list.GetTail(), 45);
    EXPECT_EQ(Forward(list), (std::vector<int> { 1, 2, 3, 4, 45, 5 }));
}

TEST(ListTest, RemovingFromAnEmptyListIsReportedAndGivesADefault)
{
    for (bool head : { true, false }) {
        // The element type is itself a list, so the default returned on an empty list can be
        // checked with IsEmpty.
        ClsList<ClsList<int>> list;
        ClsList<int> removed;
        Strings reports = AssertionsDuring([&] { removed = head ? list.RemoveHead() : list.RemoveTail(); });
        // Each removal from an empty list reports one failed assertion and leaves head and tail
        // null.
        EXPECT_EQ(reports, Strings { "false @ core/base/list.h" });
        EXPECT_TRUE(removed.IsEmpty());
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetHead(), nullptr);
        EXPECT_EQ(list.GetTail(), nullptr);
    }
}

TEST(ListTest, RemoveHeadAndTailGiveTheEnds)
{
    ClsList<int> list = MakeList({ 1, 2, 3, 4 });
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(Forward(list), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(list.RemoveTail(), 3);
    EXPECT_EQ(list.RemoveTail(), 2);
    EXPECT_EQ(Forward(list), std::vector<int> {});
    EXPECT_EQ(list.GetHead(), nullptr);
}

TEST(ListTest, RemoveUnlinksAnyNode)
{
    struct Case {
        int removed;
        std::vector<int> left;
    };
    // Removing the head, a middle node and the tail each relinks both neighbours, as Forward
    // checks.
    for (Case const& c : { Case { 1, { 2, 3 } }, Case { 2, { 1, 3 } }, Case { 3, { 1, 2 } } }) {
        ClsList<int> list = MakeList({ 1, 2, 3 });
        auto* node = list.GetHead();
        while (node->data != c.removed)
            node = node->next;
        EXPECT_TRUE(list.Remove(node));
        EXPECT_EQ(Forward(list), c.left) << c.removed;
    }
    ClsList<int> list = MakeList({ 1 });
    // A null node is refused with false and the list keeps its element.
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(Forward(list), std::vector<int> { 1 });
}

TEST(ListTest, CopiesAreInOrderAndSmallOnesAreNotWarnedAbout)
{
    ClsList<int> source = MakeList({ 1, 2, 3 });
    ClsList<int> copy = MakeList({ 9 });
    // Stderr is captured to show that assigning and copy-constructing a small list print no
    // warning.
    testing::internal::CaptureStderr();
    copy = source;
    ClsList<int> constructed(source);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    source.AddTail(4);
    EXPECT_EQ(Forward(copy), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(Forward(constructed), (std::vector<int> { 1, 2, 3 }));

    ClsList<int>& alias = copy;
    copy = alias;
    EXPECT_EQ(Forward(copy), (std::vector<int> { 1, 2, 3 }));
    // Assigning an empty temporary empties the list.
    copy = ClsList<int>();
    EXPECT_EQ(Forward(copy), std::vector<int> {});
}

TEST(ListTest, ClearingReleasesPointerElements)
{
    ClsPointer<int> shared(new int(1));
    ClsList<ClsPointer<int>> list;
    list.AddTail(shared);
    list.AddHead(shared);
    // The list holds two references besides shared's own, making three.
    EXPECT_EQ(shared.GetReferenceCount(), 3u);
    ClsPointer<int> removed = list.RemoveHead();
    // The removed element's reference passes to removed, so the count stays 3.
    EXPECT_EQ(shared.GetReferenceCount(), 3u);
    list.RemoveAll();
    // RemoveAll releases the one left in the list; shared and removed keep 2.
    EXPECT_EQ(shared.GetReferenceCount(), 2u);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ListTest, RangeForVisitsHeadToTail)
{
    std::vector<int> seen;
    // The temporary list stays alive for the whole loop, which visits its elements head to tail.
    for (int value : MakeList({ 3, 1, 2 }))
        seen.push_back(value);
    EXPECT_EQ(seen, (std::vector<int> { 3, 1, 2 }));
}
