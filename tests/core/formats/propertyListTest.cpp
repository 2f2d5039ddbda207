/*
 * Tests that loadPropertyList turns a parsed XML property list into a ClsVariant tree. Each text
 * is parsed with ClsXmlParser, and the document's first child is handed to loadPropertyList while
 * standard error is captured. Describe then flattens the result into one typed string, so a single
 * comparison checks both values and kinds. The cases cover each element kind, the traces for
 * unhandled entities and types, the partial containers left after a failure, and the order in
 * which a dict's entries are visited.
 */
#include "core/formats/propertyList.h"
#include "core/formats/variant.h"
#include "core/formats/xml.h"
#include "core/formats/xmlParser.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/backgroundIndex.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The variant with its types: maps in their visiting order, doubles and texts marked.
std::string Describe(ClsVariant const& value)
{
    // Integers and booleans print as their own text, doubles get an r in front and strings get
    // single quotes, so the integer 1, the real 1 and the text 1 give different results; any other
    // type gives a question mark.
    switch (value.GetType()) {
    case ClsVariant::variantNull:
        return "null";
    case ClsVariant::variantInteger:
    case ClsVariant::variantBool:
        return static_cast<char const*>(value.GetString());
    case ClsVariant::variantDouble:
        return "r" + std::string(value.GetString());
    case ClsVariant::variantString:
        return "'" + std::string(value.GetString()) + "'";
    case ClsVariant::variantArray: {
        std::string text = "[";
        for (ClsVariant const& element : value.GetArray()) {
            // While the text is still only its opening bracket no element has been written yet, so
            // only the later elements get a comma in front.
            if (text.size() > 1)
                text += ",";
            text += Describe(element);
        }
        return text + "]";
    }
    case ClsVariant::variantMap: {
        std::string text = "{";
        value.GetMap().ForEach([&text](ClsVariant const& key, ClsVariant const& entry) {
            if (text.size() > 1)
                text += ",";
            text += key.GetString();
            text += "=";
            text += Describe(entry);
            return true;
        });
        return text + "}";
    }
    default:
        return "?";
    }
}

// One load's outcome: what loadPropertyList returned, the variant it filled, and everything it
// wrote to standard error during the call.
struct Loaded {
    bool ok = false;
    ClsVariant value;
    std::string traced;
};

Loaded Load(std::string const& text)
{
    ClsXml document;
    ClsString error;
    ClsXmlParser parser;
    // The parse is only checked, not required: loading goes ahead either way, and a failure
    // message names both the text and the parser's error.
    EXPECT_TRUE(parser.Parse(ClsString(text.c_str()), document, error)) << text << ": " << error;
    Loaded loaded;
    // Only the load runs inside StderrDuring, so the compared trace comes from loadPropertyList
    // alone; it gets the document's first child, which is the outermost element in every case
    // here.
    loaded.traced = StderrDuring([&] { loaded.ok = loadPropertyList(document.GetFirstChild(), loaded.value); });
    return loaded;
}

} // namespace

TEST(PropertyListTest, ConvertsEachElementKind)
{
    struct Case {
        char const* text;
        bool ok;
        char const* value;
        char const* traced;
    };
    // Each case gives the expected return value, the Describe text and the exact trace. The rows
    // show that a failed load still keeps what was converted before the failure, as the dict that
    // ends in a date keeps {a=1}. They also show that an empty dict or array gives null, that
    // numbers are read only as far as they stay numeric, and that an oversized integer reads as
    // the largest long.
    std::vector<Case> const cases = {
        { "<plist version=\"1.0\"><dict><key>name</key><string>Morning &amp; Evening</string>"
          "<key>count</key><integer>3</integer></dict></plist>",
            true, "{count=3,name='Morning & Evening'}", "" },
        // Strings: text and the predefined entities concatenated; others traced and dropped.
        { "<string>5 &lt; 6</string>", true, "'5 < 6'", "" },
        { "<string>&quot;&apos;&gt;&amp;</string>", true, "'\"'>&'", "" },
        { "<string>&#65;BC</string>", true, "'BC'", "Unhandled entity reference: 65\n" },
        { "<string>&#x41;&nbsp;</string>", true, "''",
            "Unhandled entity reference: 41\nUnhandled entity reference: nbsp\n" },
        { "<string/>", true, "''", "" },
        { "<string><![CDATA[x]]></string>", false, "null", "" },
        { "<string>a<!-- c --></string>", false, "null", "" },
        // Numbers: only the first child, read as far as it is a number.
        { "<integer>12abc</integer>", true, "12", "" },
        { "<integer> -7</integer>", true, "-7", "" },
        { "<integer>1<!-- c -->2</integer>", true, "1", "" },
        { "<integer/>", true, "0", "" },
        { "<integer>abc</integer>", false, "null", "" },
        { "<integer><!-- c -->1</integer>", false, "null", "" },
        { "<integer>99999999999999999999</integer>", true, "9223372036854775807", "" },
        { "<real>12.5</real>", true, "r12.500000", "" },
        { "<real>-2e3x</real>", true, "r-2000.000000", "" },
        { "<real/>", true, "r0.000000", "" },
        { "<real>x</real>", false, "null", "" },
        { "<true/>", true, "TRUE", "" },
        { "<false/>", true, "FALSE", "" },
        // Containers.
        { "<array><true/><false/><dict><key>a</key><integer>1</integer></dict></array>", true, "[TRUE,FALSE,{a=1}]",
            "" },
        { "<array>\n  <integer>1</integer>\n  <!-- c -->\n</array>", true, "[1,null]", "" },
        { "<dict><key>a&amp;b</key><true/></dict>", true, "{a=TRUE}", "" },
        { "<dict><key>a</key><!-- c --></dict>", true, "{a=null}", "" },
        { "<dict/>", true, "null", "" },
        { "<array></array>", true, "null", "" },
        { "<dict><key>a</key><true/><key>b</key></dict>", false, "{a=TRUE}", "" },
        { "<dict><string>a</string><true/></dict>", false, "null", "" },
        { "<dict><key/><true/></dict>", false, "null", "" },
        { "<dict><!-- c --><key>a</key><true/></dict>", false, "null", "" },
        { "<dict><key>a</key><integer>1</integer><key>b</key><date/></dict>", false, "{a=1}", "Unhandled type: date" },
        { "<array><true/><data>AAAA</data><false/></array>", false, "[TRUE]", "Unhandled type: data" },
        // The plist element: its first element child, whatever comes before it.
        { "<plist version=\"1.0\"><!-- c --><integer>4</integer><true/></plist>", true, "4", "" },
        { "<plist version=\"1.0\"/>", false, "null", "" },
        { "<date>2023-07-04T00:00:00Z</date>", false, "null", "Unhandled type: date" },
        { "<Dict/>", false, "null", "Unhandled type: Dict" },
    };
    for (Case const& c : cases) {
        Loaded loaded = Load(c.text);
        EXPECT_EQ(loaded.ok, c.ok) << c.text;
        EXPECT_EQ(Describe(loaded.value), c.value) << c.text;
        EXPECT_EQ(loaded.traced, c.traced) << c.text;
    }
}

TEST(PropertyListTest, SkipsNodesThatAreNotElements)
{
    // Comment, text and document nodes are passed over: the load succeeds and leaves the value
    // null; only a null node pointer makes it fail.
    for (ClsXml::Type type : { ClsXml::Comment, ClsXml::Text, ClsXml::Document }) {
        ClsXml node(type, "content");
        ClsVariant value;
        EXPECT_TRUE(loadPropertyList(&node, value)) << type;
        EXPECT_EQ(value.GetType(), ClsVariant::variantNull) << type;
    }
    ClsVariant value;
    EXPECT_FALSE(loadPropertyList(nullptr, value));
}

TEST(PropertyListTest, DictEntriesAreVisitedNewestFirst)
{
    // The entries are written first, second, third, and ForEach yields them in reverse, so
    // Describe of any dict lists its newest key first; the expected texts above follow the same
    // order.
    Loaded loaded = Load("<dict><key>first</key><integer>1</integer><key>second</key><integer>2</integer>"
                         "<key>third</key><integer>3</integer></dict>");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Describe(loaded.value), "{third=3,second=2,first=1}");
}

TEST(PropertyListTest, LoadsABackgroundIndex)
{
    // GenerateBackgroundIndex builds a property list text of 300 entries together with the variant
    // it should load to, so comparing Describe of both checks every value and the map order at
    // once.
    BackgroundIndex index = GenerateBackgroundIndex(300);
    Loaded loaded = Load(index.text);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.traced, "");
    EXPECT_EQ(Describe(loaded.value), Describe(index.expected));

    // Spot checks reach single fields through GetMapItem and GetArrayItem, down to index 299, the
    // last of the 300 entries.
    ClsVariant const& backgrounds = loaded.value.GetMapItem("backgrounds");
    ASSERT_EQ(backgrounds.GetType(), ClsVariant::variantArray);
    EXPECT_EQ(backgrounds.GetArray().GetCount(), 300u);
    EXPECT_EQ(std::string(backgrounds.GetArrayItem(4).GetMapItem("link").GetString()), "Sun & Sea 4");
    EXPECT_EQ(backgrounds.GetArrayItem(5).GetMapItem("ColourTo").GetMapItem("Blue").GetInteger(), (6 * 37 + 170) % 256);
    EXPECT_EQ(std::string(backgrounds.GetArrayItem(299).GetMapItem("videoSmall").GetString()), "Motion/waves-299.jpg");
}
