#include "core/formats/nodePool.h"
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/formats/xml.h"
#include "core/formats/xmlParser.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

ClsString RecordList(int records)
{
    std::string text = "[";
    for (int i = 0; i < records; i++)
        text += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"name\":\"record " + std::to_string(i)
            + "\",\"rate\":0.5,\"tags\":[\"a\",\"b\"],\"owner\":{\"id\":" + std::to_string(i % 7) + "}}";
    return ClsString((text + "]").c_str());
}

ClsString Compact(ClsJson const& value)
{
    ClsString text;
    ClsJsonPrinter().Print(value, text, false);
    return text;
}

TEST(NodePoolTest, PooledTextKeepsNoTextApartFromTheEmptyText)
{
    // A ClsString made from it shows the difference: Split gives no piece for no text and one for "".
    ClsPooledText none(ClsString {});
    ClsPooledText empty("", 0);
    ClsPooledText fromEmptyBuffer(ClsString("x", 0));
    EXPECT_FALSE(none.HasText());
    EXPECT_TRUE(empty.HasText());
    EXPECT_TRUE(fromEmptyBuffer.HasText());
    EXPECT_EQ(none.ToString().Count(","), 0u);
    EXPECT_EQ(empty.ToString().Count(","), 1u);
    EXPECT_TRUE(none == empty);
    EXPECT_FALSE(ClsPooledText(none).HasText());
    EXPECT_TRUE(ClsPooledText(empty).HasText());

    // Bytes past a NUL are kept, as a ClsString keeps them.
    ClsPooledText withNul("a\0b", 3);
    EXPECT_EQ(withNul.Length(), 3u);
    EXPECT_EQ(withNul.ToString().Length(), 3u);
    EXPECT_FALSE(withNul == ClsPooledText("a", 1));
}

TEST(NodePoolTest, TextsLargerThanAChunkCopyAndCompare)
{
    std::string lyrics(200 * 1024, 'x');
    ClsJson value(ClsString(lyrics.c_str()));
    ClsJson copy = value;
    EXPECT_EQ(copy.GetString().Length(), lyrics.size());
    EXPECT_TRUE(copy == value);
}

TEST(NodePoolTest, TreesBuiltOnOneThreadAreReleasedOnAnother)
{
    ClsString text = RecordList(2000);
    ClsJson expected;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse(text, expected, error));

    // Each worker builds trees and hands them over; the main thread and the next worker let them go, so blocks
    // return to chunks that other threads cut and to threads that have ended.
    ClsJson trees[4];
    ClsXml documents[4];
    for (int round = 0; round < 4; round++) {
        std::thread([&, round] {
            ClsString threadError;
            ClsJsonParser().Parse(text, trees[round], threadError);
            ClsXmlParser().Parse(
                "<plist><dict><key>a</key><string>b</string></dict></plist>", documents[round], threadError);
            if (round > 0) {
                trees[round - 1] = ClsJson();
                documents[round - 1].DeleteChildren();
            }
        }).join();
    }
    EXPECT_TRUE(trees[3] == expected);
    EXPECT_EQ(Compact(trees[3]), Compact(expected));
    ASSERT_NE(documents[3].GetFirstChild(), nullptr);
    EXPECT_EQ(documents[3].GetFirstChild()->GetNodeValue(), "plist");
}

#if defined(__SANITIZE_ADDRESS__)
// A node given back to the pool is poisoned, so AddressSanitizer still reports misuse of nodes as it would for
// nodes of their own from the heap.
TEST(NodePoolDeathTest, AddressSanitizerReportsNodesUsedAfterRelease)
{
    // Other tests of the program have started threads by now.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto readAfterDelete = [] {
        ClsXml* node = new ClsXml(ClsXml::Text, "gone");
        delete node;
        return node->GetNodeType();
    };
    EXPECT_DEATH(readAfterDelete(), "use-after-poison");

    auto deleteTwice = [] {
        ClsXml* node = new ClsXml(ClsXml::Comment, "twice");
        delete node;
        delete node;
    };
    EXPECT_DEATH(deleteTwice(), "use-after-poison");

    auto readPastTheEnd = [] {
        auto* bytes = static_cast<char*>(ClsNodePool::Allocate(16));
        ClsNodePool::Allocate(16);
        // The death test throws the value away, so an optimised build would drop a plain read.
        char volatile const* through = bytes;
        char past = through[16];
        ClsNodePool::Release(bytes, 16);
        return past;
    };
    EXPECT_DEATH(readPastTheEnd(), "use-after-poison");

    auto memberAfterItsObject = [] {
        ClsJson object;
        ClsString error;
        ClsJsonParser().Parse("{\"name\":\"value\"}", object, error);
        ClsJson const* member = object.GetMap().Lookup("name");
        object.SetNull();
        return member->GetType();
    };
    EXPECT_DEATH(memberAfterItsObject(), "use-after-poison");
}
#endif

} // namespace
