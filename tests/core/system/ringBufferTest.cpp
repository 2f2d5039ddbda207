/*
 * Tests ClsRingBuffer through its two-phase calls. WritePrepare and ReadPrepare hand out a pointer
 * and a count that run only as far as the end of the block, and WriteDone and ReadDone then commit
 * that many bytes. The Write and Read helpers repeat prepare and done until n bytes have moved or
 * the ring offers none. The tests check offers around the wrap point, commits of zero, positions
 * after a resize, and a producer and a consumer thread sharing one ring.
 */
#include "core/system/ringBuffer.h"

#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Moves n bytes in through the two phases, as many prepares as the ring needs.
unsigned long Write(ClsRingBuffer& ring, unsigned long n)
{
    unsigned long written = 0;
    unsigned char* at = nullptr;
    // One offer stops at the end of the block, so crossing it takes a second prepare starting at
    // the front.
    while (written < n) {
        unsigned long offered = ring.WritePrepare(n - written, at);
        // An offer of 0 means the ring is full, so the helper returns fewer bytes than asked.
        if (offered == 0)
            break;
        memset(at, 'w', offered);
        ring.WriteDone(offered);
        written += offered;
    }
    return written;
}

unsigned long Read(ClsRingBuffer& ring, unsigned long n)
{
    unsigned long read = 0;
    unsigned char* at = nullptr;
    while (read < n) {
        unsigned long offered = ring.ReadPrepare(n - read, at);
        if (offered == 0)
            break;
        // Only commits the bytes; their content is never looked at.
        ring.ReadDone(offered);
        read += offered;
    }
    return read;
}

TEST(RingBufferTest, OffersStopAtTheEndAndCountsWrapForAnySize)
{
    ClsRingBuffer ring;
    ASSERT_TRUE(ring.SetSize(16));
    EXPECT_EQ(ring.GetSize(), 16u);
    EXPECT_EQ(ring.WriteAvailable(), 16u);
    EXPECT_EQ(ring.ReadAvailable(), 0u);
    ASSERT_EQ(Write(ring, 10), 10u);
    ASSERT_EQ(Read(ring, 10), 10u);
    unsigned char* at = nullptr;
    // Empty with both positions at 10: an offer goes up to the end, not round it.
    EXPECT_EQ(ring.WritePrepare(100, at), 6u);
    // A prepare commits nothing, so asking again still starts at 10 and gets the 4 asked for.
    EXPECT_EQ(ring.WritePrepare(4, at), 4u);
    // 6 bytes up to the end and 10 from the start fill all 16.
    EXPECT_EQ(Write(ring, 16), 16u);
    EXPECT_EQ(ring.ReadAvailable(), 16u);
    EXPECT_EQ(ring.WriteAvailable(), 0u);
    EXPECT_EQ(ring.WritePrepare(1, at), 0u);

    // Traced: size 10, write 7, read 5 leaves 2; writing 6 wraps, 3 up to the end and 3 from the
    // start, giving 8 readable and 2 writable. Size 7 written and read in full leaves the ring
    // empty at its end, and 3 more give 3 and 4.
    struct {
        unsigned long size, write, read, writeAgain;
        unsigned long readable, writable;
    } const cases[] = {
        { 10, 7, 5, 6, 8, 2 },
        { 10, 3, 0, 0, 3, 7 },
        { 1000, 999, 998, 500, 501, 499 },
        { 7, 7, 7, 3, 3, 4 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.size);
        ClsRingBuffer sized;
        ASSERT_TRUE(sized.SetSize(c.size));
        ASSERT_EQ(Write(sized, c.write), c.write);
        ASSERT_EQ(Read(sized, c.read), c.read);
        ASSERT_EQ(Write(sized, c.writeAgain), c.writeAgain);
        EXPECT_EQ(sized.ReadAvailable(), c.readable);
        EXPECT_EQ(sized.WriteAvailable(), c.writable);
    }
}

TEST(RingBufferTest, CommittingNothingKeepsTheRingAsItWas)
{
    ClsRingBuffer ring;
    ASSERT_TRUE(ring.SetSize(8));
    auto reports = AssertionsDuring([&] {
        // Committing 0 on either side changes no count and raises no assertion.
        ring.WriteDone(0);
        EXPECT_EQ(ring.ReadAvailable(), 0u);
        Write(ring, 8);
        ring.ReadDone(0);
        EXPECT_EQ(ring.ReadAvailable(), 8u);
    });
    EXPECT_TRUE(reports.empty());
}

TEST(RingBufferTest, ResizingKeepsPositionsInsideTheBlock)
{
    ClsRingBuffer ring;
    ASSERT_TRUE(ring.SetSize(100));
    Write(ring, 90);
    Read(ring, 80);
    // 90 written and 80 read leave both positions past 50; the shrink clamps them to the new end,
    // leaving nothing to read.
    ASSERT_TRUE(ring.SetSize(50));
    unsigned char* at = nullptr;
    EXPECT_EQ(ring.ReadPrepare(1000, at), 0u) << "both positions clamp to the new end";
    ring.SetSize(0);
    EXPECT_EQ(ring.GetSize(), 0u);
}

// One producer and one consumer thread move a stream through a ring whose size is not a power of two; the
// consumer checks every byte against the sequence the producer wrote.
TEST(RingBufferTest, ProducerAndConsumerThreadsMoveAStreamIntact)
{
    ClsRingBuffer ring;
    ASSERT_TRUE(ring.SetSize(4099));
    // 8 << 20 = 8388608 bytes, about 2046 trips round a ring of 4099.
    constexpr unsigned long total = 8 << 20;
    // Each byte depends on its index in the stream, so a lost, repeated or shifted byte shows as a
    // mismatch.
    auto byteAt = [](unsigned long i) { return static_cast<unsigned char>((i * 2654435761u) >> 13); };
    std::thread producer([&] {
        unsigned long written = 0;
        while (written < total) {
            unsigned char* at = nullptr;
            // The producer works in chunks of at most 1000 and the consumer in 777, so the two
            // sides break the stream at different places.
            unsigned long offered = ring.WritePrepare(std::min(total - written, 1000UL), at);
            // Full ring: give the consumer time instead of spinning.
            if (offered == 0) {
                std::this_thread::yield();
                continue;
            }
            for (unsigned long i = 0; i < offered; i++)
                at[i] = byteAt(written + i);
            ring.WriteDone(offered);
            written += offered;
        }
    });
    unsigned long read = 0;
    unsigned long mismatches = 0;
    unsigned long long checksum = 0;
    unsigned long long expected = 0;
    while (read < total) {
        unsigned char* at = nullptr;
        unsigned long offered = ring.ReadPrepare(777, at);
        if (offered == 0) {
            std::this_thread::yield();
            continue;
        }
        for (unsigned long i = 0; i < offered; i++) {
            mismatches += at[i] != byteAt(read + i);
            // The checksum is order sensitive, so swapped bytes change it as well.
            checksum = checksum * 31 + at[i];
            expected = expected * 31 + byteAt(read + i);
        }
        ring.ReadDone(offered);
        read += offered;
    }
    producer.join();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(checksum, expected);
    EXPECT_EQ(ring.ReadAvailable(), 0u);
    // Drained at the end: nothing left to read and the whole 4099 free again.
    EXPECT_EQ(ring.WriteAvailable(), 4099u);
}

} // namespace
