/*
 * Tests ClsPointer, a smart pointer whose copies share a counter cell holding a strong count, and
 * which deletes its object when the last counted owner lets go. The tests cover converting copies
 * between related types, which share only when the object really has the target type, and
 * NotOwning pointers that report a count of 0 and never delete. They also cover weak pointers,
 * which own nothing and read empty once the object is gone, and Counted, which gives a counted
 * pointer from a live weak one. Dereferencing an empty pointer is reported and returns a blank
 * object. Base::s_destroyed counts destructions, and each test compares against the value it read
 * at its start.
 */
#include "core/base/pointer.h"
#include "core/base/array.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <thread>

// Reaches the counter cell, to put a pointer into the state only a counting fault could leave it in.
struct ClsPointerTestAccess {
    // Returns a reference to the pointer's counter-cell member, so a test can read the cell or
    // replace it.
    template <typename T> static ClsPointerCounter*& Counter(ClsPointer<T>& pointer) { return pointer.m_counter; }
};

namespace {

using Strings = std::vector<std::string>;

// The destructor is virtual, so deleting a Derived through ClsPointer<Base> runs it exactly once
// and raises s_destroyed by one.
struct Base {
    virtual ~Base() { s_destroyed++; }
    int value = 0;
    static inline int s_destroyed = 0;
};
struct Derived : Base {
    // extra starts at 5, so a default-built Derived, such as a blank, can be told apart by that
    // value.
    int extra = 5;
};
// Other shares Base with Derived but is a different type, so a Derived object can never be
// converted to it.
struct Other : Base { };

// Holds the next link of a chain, so releasing one object can release what the caller reads from.
struct Link {
    ClsPointer<Link> next;
    int value = 0;
};

// Keeps a weak pointer to itself, as a view keeps its own pointer: its destructor lets go of the cell while
// the last owner is still releasing it.
struct SelfAware : Base {
    // self is meant to hold a weak pointer to the object itself.
    ClsPointer<SelfAware> self;
};

} // namespace

TEST(PointerTest, CopiesShareOneCountAndTheLastReleaseDeletes)
{
    int destroyed = Base::s_destroyed;
    ClsPointer<Base> first(new Base);
    EXPECT_EQ(first.GetReferenceCount(), 1u);
    {
        ClsPointer<Base> second(first);
        ClsPointer<Base> third;
        third = second;
        EXPECT_EQ(first.GetReferenceCount(), 3u);
        EXPECT_EQ(third.Get(), first.Get());
        // Free releases this copy's reference and leaves it empty; the object survives because two
        // owners remain.
        third.Free();
        EXPECT_FALSE(third);
        EXPECT_EQ(first.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(first.GetReferenceCount(), 1u);
    EXPECT_EQ(Base::s_destroyed, destroyed);
    // Assigning an empty pointer releases the last reference, which deletes the object and leaves
    // first with a count of 0.
    first = ClsPointer<Base>();
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
    EXPECT_FALSE(first);
    EXPECT_EQ(first.GetReferenceCount(), 0u);
}

TEST(PointerTest, AssignmentSurvivesReleasingWhatItReadsFrom)
{
    ClsPointer<Link> head(new Link);
    head->next = ClsPointer<Link>(new Link);
    head->next->value = 2;
    ClsPointer<Link>& alias = head;
    // Assigning a pointer to itself must not drop the count to zero, which would delete the
    // object, before adding it back.
    head = alias;
    EXPECT_EQ(head.GetReferenceCount(), 1u);
    // The old head is the only owner of the pointer being read.
    head = head->next;
    // head now owns the second link alone, so the old head really was deleted during the
    // assignment.
    EXPECT_EQ(head->value, 2);
    EXPECT_EQ(head.GetReferenceCount(), 1u);
}

TEST(PointerTest, ReleasingACountAlreadyAtZeroIsReportedAndLeavesTheObject)
{
    int destroyed = Base::s_destroyed;
    Base* object = new Base;
    ClsPointer<Base> pointer(object);
    ClsPointerCounter* counter = ClsPointerTestAccess::Counter(pointer);
    // The strong count is forced to 0 to reproduce the state a counting fault would leave.
    counter->strong = 0;
    // Free finds no count to release, so it reports, deletes nothing and empties the pointer. The
    // test then deletes both the object and the cell itself, since the pointer has let go of both.
    EXPECT_EQ(AssertionsDuring([&] { pointer.Free(); }), Strings { "false @ core/base/pointer.h" });
    EXPECT_EQ(Base::s_destroyed, destroyed);
    EXPECT_FALSE(pointer);
    EXPECT_EQ(ClsPointerTestAccess::Counter(pointer), nullptr);
    delete object;
    delete counter;
}

TEST(PointerTest, EmptyDereferenceIsReportedAndGivesABlankPerThread)
{
    ClsPointer<Derived> empty;
    Derived* arrow = nullptr;
    Derived* star = nullptr;
    // Both operator-> and operator* report on an empty pointer, and they return different blank
    // objects.
    Strings reports = AssertionsDuring([&] {
        arrow = empty.operator->();
        star = &*empty;
    });
    EXPECT_EQ(reports, (Strings { "false @ core/base/pointer.h", "false @ core/base/pointer.h" }));
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, star);
    // The blank is a default-constructed Derived, so extra reads 5; writing 42 to it gives later
    // reads on this thread something to compare.
    EXPECT_EQ(arrow->extra, 5);
    arrow->value = 42;

    Derived* otherThread = nullptr;
    int seenThere = -1;
    reports = AssertionsDuring([&] {
        // On another thread the blank is a different object whose value is still 0, so the 42
        // written on this thread is not seen there.
        std::thread([&] {
            otherThread = empty.operator->();
            seenThere = otherThread->value;
        }).join();
    });
    EXPECT_EQ(reports, Strings { "false @ core/base/pointer.h" });
    EXPECT_NE(otherThread, arrow);
    EXPECT_EQ(seenThere, 0);
    Derived* again = nullptr;
    // A different empty ClsPointer<Derived> on this thread returns the same blank as before, so
    // the blank belongs to the thread and type and not to the pointer.
    EXPECT_EQ(AssertionsDuring([&] { again = ClsPointer<Derived>().operator->(); }).size(), 1u);
    EXPECT_EQ(again, arrow);
}

TEST(PointerTest, ConvertingCopySharesOnlyWhenTheObjectIsOfThatType)
{
    int destroyed = Base::s_destroyed;
    {
        ClsPointer<Base> base(new Derived);
        // The object really is a Derived, so the converting copy shares the counter and the count
        // goes to 2.
        ClsPointer<Derived> derived(base);
        ASSERT_TRUE(derived);
        EXPECT_EQ(derived->extra, 5);
        EXPECT_EQ(base.GetReferenceCount(), 2u);

        // The conversion to Other fails, so other is empty with a count of 0 and the shared count
        // is not raised.
        ClsPointer<Other> other(base);
        EXPECT_FALSE(other);
        EXPECT_EQ(other.GetReferenceCount(), 0u);
        EXPECT_EQ(base.GetReferenceCount(), 2u);

        ClsPointer<Base> upcast;
        // Converting back to Base by assignment shares the same object and counter, raising the
        // count to 3.
        upcast = derived;
        EXPECT_EQ(upcast.Get(), base.Get());
        EXPECT_EQ(base.GetReferenceCount(), 3u);
    }
    // Deleted once, through the virtual destructor, even though a failed cast saw it.
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
}

TEST(PointerTest, PointersOverAnObjectOwnedElsewhereNeverDeleteIt)
{
    int destroyed = Base::s_destroyed;
    {
        Derived member;
        member.value = 7;
        ClsPointer<Base> copy;
        {
            // NotOwning wraps an object whose lifetime belongs to someone else; its count reads 0.
            ClsPointer<Derived> notOwning = ClsPointer<Derived>::NotOwning(&member);
            // The copy into a Base pointer also owns nothing, so neither it nor the end of
            // notOwning's scope deletes member.
            copy = notOwning;
            EXPECT_EQ(notOwning.GetReferenceCount(), 0u);
        }
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->value, 7);
        copy.Free();
        EXPECT_EQ(Base::s_destroyed, destroyed);
    }
    EXPECT_EQ(Base::s_destroyed, destroyed + 1) << "only the owner's own scope destroyed it";
}

TEST(PointerTest, RelocatedPointersKeepTheirCounts)
{
    ClsArray<ClsPointer<Link>> array;
    ClsPointer<Link> link(new Link);
    for (int i = 0; i < 100; i++)
        array.InsertAt(0, link);
    EXPECT_EQ(link.GetReferenceCount(), 101u);
    while (!array.IsEmpty())
        array.RemoveAt(array.GetCount() / 2);
    EXPECT_EQ(link.GetReferenceCount(), 1u);
}

TEST(PointerTest, WeakCopiesStayWeakAndReadEmptyOnceTheLastOwnerLetGo)
{
    int destroyed = Base::s_destroyed;
    ClsPointer<Base> owner(new Derived);
    ClsPointer<Base> weak = owner.Weak();
    // The plain copy, the converting copy to Derived and the assignment all keep the source's weak
    // state.
    ClsPointer<Base> copy(weak);
    ClsPointer<Derived> converted(weak);
    ClsPointer<Base> assigned;
    assigned = converted;
    for (ClsPointer<Base> const* pointer : { &weak, &copy, &assigned }) {
        EXPECT_TRUE(pointer->IsWeak());
        EXPECT_EQ(pointer->Get(), owner.Get());
    }
    EXPECT_TRUE(converted.IsWeak());
    EXPECT_EQ(owner.GetReferenceCount(), 1u) << "weak pointers own nothing";

    // Freeing the only counted owner deletes the object even though four weak pointers still point
    // at it.
    owner.Free();
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
    for (ClsPointer<Base> const* pointer : { &weak, &copy, &assigned }) {
        EXPECT_FALSE(*pointer);
        EXPECT_EQ(pointer->Get(), nullptr);
        // Counted on a weak pointer whose object is gone gives an empty pointer, not a new owner.
        EXPECT_FALSE(pointer->Counted()) << "a dead object is never revived";
    }
    EXPECT_FALSE(converted);
    EXPECT_FALSE(ClsPointer<Derived>(weak)) << "converting a dead weak pointer gives an empty one";
    Base* blank = nullptr;
    // A dead weak pointer dereferences like an empty one: one report and a blank object that is
    // not null.
    EXPECT_EQ(AssertionsDuring([&] { blank = weak.operator->(); }), Strings { "false @ core/base/pointer.h" });
    EXPECT_NE(blank, nullptr);
    // The cell goes with the last weak pointer: LeakSanitizer reports it otherwise.
}

TEST(PointerTest, ACountedCopyOfALiveWeakPointerKeepsTheObject)
{
    int destroyed = Base::s_destroyed;
    ClsPointer<Base> owner(new Base);
    ClsPointer<Base> weak = owner.Weak();
    // Counted on a live weak pointer gives a counted owner, so freeing the original owner no
    // longer deletes the object.
    ClsPointer<Base> kept = weak.Counted();
    EXPECT_FALSE(kept.IsWeak());
    EXPECT_EQ(owner.GetReferenceCount(), 2u);
    owner.Free();
    EXPECT_EQ(Base::s_destroyed, destroyed);
    EXPECT_TRUE(weak);
    kept.Free();
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
    // Releasing kept, the last counted owner, deletes the object, and the weak pointer then reads
    // empty.
    EXPECT_FALSE(weak);
}

TEST(PointerTest, AnObjectMayHoldAWeakPointerToItself)
{
    int destroyed = Base::s_destroyed;
    ClsPointer<SelfAware> owner(new SelfAware);
    owner->self = owner.Weak();
    // outside copies self, so it is weak as well and does not keep the object alive.
    ClsPointer<SelfAware> outside = owner->self;
    owner.Free();
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
    EXPECT_FALSE(outside);
    outside.Free();
    // A self pointer as the only thing left: its release inside the destructor must not free the cell twice.
    ClsPointer<SelfAware> alone(new SelfAware);
    // Here the weak self pointer inside the object is the only other holder of the cell.
    alone->self = alone.Weak();
    alone.Free();
    EXPECT_EQ(Base::s_destroyed, destroyed + 2);
}

TEST(PointerTest, WeakAndCountedCopiesOfAnUnownedPointerOwnNothing)
{
    int destroyed = Base::s_destroyed;
    {
        Derived member;
        ClsPointer<Base> unowned = ClsPointer<Base>::NotOwning(&member);
        // Weak and Counted both give not-owning copies, not weak ones, with a count of 0, so
        // member is destroyed only by its own scope.
        for (ClsPointer<Base> const& copy : { unowned.Weak(), unowned.Counted() }) {
            EXPECT_EQ(copy.Get(), &member);
            EXPECT_FALSE(copy.IsWeak());
            EXPECT_EQ(copy.GetReferenceCount(), 0u);
        }
    }
    EXPECT_EQ(Base::s_destroyed, destroyed + 1);
}
