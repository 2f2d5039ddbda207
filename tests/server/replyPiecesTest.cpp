// What the request server holds of a reply while its client takes it, and how a reply's pace is judged against
// another's: the pieces go as the system takes them, and the counts of the bounds go down with them.
#include "server/replyPieces.h"
#include "server/transferPace.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ReplyPiecesTest, EachPieceGoesAndStopsCountingOnceTheNextIsAskedFor)
{
    unsigned long const piece = ClsReplyPieces::s_nPieceBytes;
    for (unsigned long const length : { 0UL, 1UL, piece, piece + 1, 3 * piece - 5 }) {
        SCOPED_TRACE(length);
        std::string body;
        for (unsigned long i = 0; i < length; i++)
            body += static_cast<char>('a' + i % 26);
        unsigned long long address = 7;
        unsigned long long all = 100;
        ClsReplyPieces pieces;
        ASSERT_TRUE(pieces.Hold(body.data(), length, address, all));
        EXPECT_EQ(address, 7 + length);
        EXPECT_EQ(all, 100 + length);
        std::string sent;
        unsigned long size = 0;
        while (unsigned char* bytes = pieces.Next(size)) {
            // The piece handed out counts until the system has taken it whole, that is until the next is asked for.
            EXPECT_EQ(address, 7 + length - sent.size());
            EXPECT_EQ(pieces.Held(), length - sent.size());
            EXPECT_LE(size, piece);
            sent.append(reinterpret_cast<char const*>(bytes), size);
        }
        EXPECT_EQ(sent, body);
        EXPECT_EQ(address, 7u);
        EXPECT_EQ(all, 100u);
    }
}

TEST(ReplyPiecesTest, ReleasingOrHoldingAnotherGivesBackWhatIsLeft)
{
    std::string const body(3 * ClsReplyPieces::s_nPieceBytes, 'x');
    unsigned long long address = 0;
    unsigned long long all = 0;
    ClsReplyPieces pieces;
    ASSERT_TRUE(pieces.Hold(body.data(), body.size(), address, all));
    unsigned long size = 0;
    ASSERT_NE(pieces.Next(size), nullptr);
    ASSERT_NE(pieces.Next(size), nullptr);
    EXPECT_EQ(all, body.size() - size);
    unsigned long long otherAddress = 0;
    ASSERT_TRUE(pieces.Hold("small", 5, otherAddress, all));
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(otherAddress, 5u);
    EXPECT_EQ(all, 5u);
    pieces.Release();
    EXPECT_EQ(otherAddress, 0u);
    EXPECT_EQ(all, 0u);
}

// Which of two replies moved more slowly lately: what they moved over the last window of looks, however much they
// moved before it, and one not looked at since it began counts as the fastest.
TEST(TransferPaceTest, ARecentStandstillIsSlowerLatelyThanASteadyPace)
{
    unsigned long long const window = 1000;
    ClsTransferPace burst; // much at once, then nothing
    ClsTransferPace steady;
    burst.Begin(0, 0);
    steady.Begin(0, 0);
    EXPECT_FALSE(burst.IsSlowerLatelyThan(steady)) << "neither looked at";
    burst.Look(500, 5000000, window);
    EXPECT_TRUE(burst.IsSlowerLatelyThan(steady)) << "looked at, against one not yet";
    EXPECT_FALSE(steady.IsSlowerLatelyThan(burst));
    for (unsigned long long now = 500; now <= 4000; now += 500) {
        burst.Look(now, 5000000, window);
        steady.Look(now, now * 10, window);
    }
    EXPECT_TRUE(burst.IsSlowerLatelyThan(steady));
    EXPECT_FALSE(steady.IsSlowerLatelyThan(burst));
    EXPECT_EQ(burst.Bytes(), 5000000u);
    EXPECT_EQ(burst.MovedAt(), 500u);
}

} // namespace
