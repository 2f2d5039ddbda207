/*
 * Tests strlower and strupper, which change the case of a NUL-terminated UTF-8 string in place.
 * The helpers encode a code point with fromCodePoint and run one conversion on a std::string's
 * buffer, and every result is compared as UTF-8 bytes. kRoundTrip lists pairs that convert both
 * ways; other tables hold capitals that lower one way only, small letters whose capital is chosen
 * among several or left alone, whole texts whose byte length stays the same, and malformed bytes
 * that pass through unchanged.
 */
#include "core/base/caseMapping.h"
#include "core/base/string2.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string EncodedUtf8(unsigned long cp)
{
    // Room for a four-byte sequence, the longest UTF-8 uses; fromCodePoint moves end past the
    // bytes it writes, and the string is built from that range, so no terminator is read.
    char encoded[5] = {};
    char* end = encoded;
    fromCodePoint(cp, end);
    return std::string(encoded, end);
}

// The text is taken by value so the conversion writes into a copy; data() is NUL-terminated, as
// strlower needs.
std::string Lowered(std::string text)
{
    strlower(text.data());
    return text;
}

std::string Uppered(std::string text)
{
    strupper(text.data());
    return text;
}

// In the upper-case table the first field holds the small letter and the second the expected
// capital, despite these names.
struct Pair {
    unsigned long capital;
    unsigned long small;
};

// The first and last letter of each range of every block, and a letter of each special offset.
std::vector<Pair> const kRoundTrip = {
    { 0x0041, 0x0061 }, { 0x005A, 0x007A }, // Basic Latin
    { 0x00C0, 0x00E0 }, { 0x00D6, 0x00F6 }, { 0x00D8, 0x00F8 }, { 0x00DE, 0x00FE }, // Latin-1
    { 0x0100, 0x0101 }, { 0x0130, 0x0131 }, { 0x0136, 0x0137 }, { 0x0139, 0x013A }, // Latin Extended-A
    { 0x0147, 0x0148 }, { 0x014A, 0x014B }, { 0x0176, 0x0177 }, { 0x0178, 0x00FF }, { 0x0179, 0x017A },
    { 0x017D, 0x017E }, { 0x0181, 0x0253 }, { 0x0184, 0x0185 }, { 0x0186, 0x0254 },
    { 0x018A, 0x0257 }, // Latin Extended-B
    { 0x018F, 0x0259 }, { 0x0190, 0x025B }, { 0x0193, 0x0260 }, { 0x0194, 0x0263 }, { 0x0196, 0x0269 },
    { 0x0197, 0x0268 }, { 0x019C, 0x026F }, { 0x019D, 0x0272 }, { 0x01A9, 0x0283 }, { 0x01AE, 0x0288 },
    { 0x01B1, 0x028A }, { 0x01B2, 0x028B }, { 0x01B7, 0x0292 }, { 0x01C4, 0x01C6 }, { 0x01C7, 0x01C9 },
    { 0x01CA, 0x01CC }, { 0x01CD, 0x01CE }, { 0x01DB, 0x01DC }, { 0x01DE, 0x01DF }, { 0x01EE, 0x01EF },
    { 0x01F1, 0x01F3 }, { 0x01F4, 0x01F5 }, { 0x01F6, 0x0195 }, { 0x01F8, 0x01F9 }, { 0x021E, 0x021F },
    { 0x0220, 0x019E }, { 0x0232, 0x0233 }, { 0x023D, 0x019A }, { 0x0243, 0x0180 }, { 0x0244, 0x0289 },
    { 0x0245, 0x028C }, { 0x024E, 0x024F }, { 0x0370, 0x0371 }, { 0x037F, 0x03F3 }, { 0x0386, 0x03AC },
    { 0x038A, 0x03AF }, // Greek and Coptic
    { 0x038C, 0x03CC }, { 0x038F, 0x03CE }, { 0x0391, 0x03B1 }, { 0x03A3, 0x03C3 }, { 0x03AB, 0x03CB },
    { 0x03CF, 0x03D7 }, { 0x03EE, 0x03EF }, { 0x03F9, 0x03F2 }, { 0x03FD, 0x037B }, { 0x03FF, 0x037D },
    { 0x0400, 0x0450 }, { 0x040F, 0x045F }, { 0x0410, 0x0430 }, { 0x042F, 0x044F }, // Cyrillic
    { 0x0480, 0x0481 }, { 0x04BE, 0x04BF }, { 0x04C0, 0x04CF }, { 0x04CD, 0x04CE }, { 0x04FE, 0x04FF },
    { 0x0500, 0x0501 }, { 0x052E, 0x052F }, // Cyrillic Supplement
    { 0x0531, 0x0561 }, { 0x0556, 0x0586 }, // Armenian
    { 0x13A0, 0xAB70 }, { 0x13EF, 0xABBF }, { 0x13F0, 0x13F8 }, { 0x13F5, 0x13FD }, // Cherokee
    { 0x1C90, 0x10D0 }, { 0x1CBA, 0x10FA }, { 0x1CBD, 0x10FD }, { 0x1CBF, 0x10FF }, // Georgian Extended
    { 0x1E00, 0x1E01 }, { 0x1E92, 0x1E93 }, { 0x1EA0, 0x1EA1 }, { 0x1EFE, 0x1EFF }, // Latin Ext. Additional
    { 0x1F08, 0x1F00 }, { 0x1F6F, 0x1F67 }, { 0x1F88, 0x1F80 }, { 0x1FAF, 0x1FA7 }, // Greek Extended
    { 0x1FB9, 0x1FB1 }, { 0x1FBA, 0x1F70 }, { 0x1FBC, 0x1FB3 }, { 0x1FC8, 0x1F72 }, { 0x1FCC, 0x1FC3 },
    { 0x1FD8, 0x1FD0 }, { 0x1FE9, 0x1FE1 }, { 0x1FEA, 0x1F7A }, { 0x1FEC, 0x1FE5 }, { 0x1FF8, 0x1F78 },
    { 0x1FF9, 0x1F79 }, { 0x1FFB, 0x1F7D }, { 0x2C00, 0x2C30 }, { 0x2C2E, 0x2C5E }, // Glagolitic
    { 0x2C60, 0x2C61 }, { 0x2C6B, 0x2C6C }, { 0x2C72, 0x2C73 }, { 0x2C75, 0x2C76 }, // Latin Extended-C
    { 0x2C80, 0x2C81 }, { 0x2CE2, 0x2CE3 }, { 0x2CED, 0x2CEE }, { 0x2CF2, 0x2CF3 }, // Coptic
    { 0xA640, 0xA641 }, { 0xA66C, 0xA66D }, { 0xA69A, 0xA69B }, // Cyrillic Extended-B
    { 0xA722, 0xA723 }, { 0xA76E, 0xA76F }, { 0xA77B, 0xA77C }, { 0xA786, 0xA787 }, // Latin Extended-D
    { 0xA78B, 0xA78C }, { 0xA7A8, 0xA7A9 }, { 0xA7B3, 0xAB53 }, { 0xA7BE, 0xA7BF }, { 0xA7C2, 0xA7C3 },
    { 0xA7C4, 0xA794 }, { 0xA7C6, 0x1D8E }, { 0xA7C9, 0xA7CA }, { 0xA7F5, 0xA7F6 }, { 0xFF21, 0xFF41 },
    { 0xFF3A, 0xFF5A }, // Fullwidth
    { 0x10400, 0x10428 }, { 0x10427, 0x1044F }, // Deseret
    { 0x104B0, 0x104D8 }, { 0x104D3, 0x104FB }, // Osage
    { 0x10C80, 0x10CC0 }, { 0x10CB2, 0x10CF2 }, // Old Hungarian
    { 0x118A0, 0x118C0 }, { 0x118BF, 0x118DF }, // Warang Citi
    { 0x16E40, 0x16E60 }, { 0x16E5F, 0x16E7F }, // Medefaidrin
    { 0x1E900, 0x1E922 }, { 0x1E921, 0x1E943 }, // Adlam
};

TEST(CaseMappingTest, LettersOfEveryBlockConvertBothWays)
{
    for (Pair const& pair : kRoundTrip) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << pair.capital);
        // Each pair must lower from the capital and upper from the small letter; SCOPED_TRACE tags
        // a failure with the capital's code point in hex.
        EXPECT_EQ(Lowered(EncodedUtf8(pair.capital)), EncodedUtf8(pair.small));
        EXPECT_EQ(Uppered(EncodedUtf8(pair.small)), EncodedUtf8(pair.capital));
    }
}

// Capitals whose lower-case letter upper-cases to another capital (or not at all).
TEST(CaseMappingTest, CapitalsThatLowerOneWayOnly)
{
    // Only lowering is checked here: for example U+01C5 lowers to U+01C6, but the table below
    // uppers U+01C6 to U+01C4, and U+2D00 lowers to U+10D0, which uppers to U+1C90.
    std::vector<Pair> const oneWay = {
        { 0x01C5, 0x01C6 },
        { 0x01C8, 0x01C9 },
        { 0x01CB, 0x01CC },
        { 0x01F2, 0x01F3 },
        { 0x01F7, 0x01BF },
        { 0x10A0, 0x10D0 },
        { 0x10C5, 0x10F5 },
        { 0x10C7, 0x10F7 },
        { 0x10CD, 0x10FD }, // Georgian
        { 0x2D00, 0x10D0 },
        { 0x2D25, 0x10F5 },
        { 0x2D27, 0x10F7 },
        { 0x2D2D, 0x10FD }, // Georgian Supplement
        { 0x1FDA, 0x1F78 },
        { 0x1FDB, 0x1F79 },
        { 0x1FFC, 0x1FF1 },
        { 0xA77D, 0x1D79 },
        { 0x2C63, 0x1D7D },
        { 0x1F58, 0x1F50 },
        { 0x1F5E, 0x1F56 },
        { 0x1E94, 0x1E95 },
    };
    for (Pair const& pair : oneWay) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << pair.capital);
        EXPECT_EQ(Lowered(EncodedUtf8(pair.capital)), EncodedUtf8(pair.small));
    }
}

TEST(CaseMappingTest, UpperCaseChoicesAndExceptions)
{
    // Where both fields are equal, strupper must leave the letter alone, as with U+01BF or U+2D00.
    std::vector<Pair> const upper = {
        // small letter, the capital strupper gives (the same code point where it is left alone)
        { 0x01C6, 0x01C4 },
        { 0x01C9, 0x01C7 },
        { 0x01CC, 0x01CA },
        { 0x01F3, 0x01F1 },
        { 0x01C5, 0x01C4 },
        { 0x01C8, 0x01C7 },
        { 0x01CB, 0x01CA },
        { 0x01F2, 0x01F1 },
        { 0x1F78, 0x1FF8 },
        { 0x1F79, 0x1FF9 },
        { 0x1F76, 0x1FD8 },
        { 0x1F77, 0x1FD9 },
        { 0x1FF3, 0x1FFC },
        { 0x10D0, 0x1C90 },
        { 0x10F5, 0x1CB5 },
        { 0x10FA, 0x1CBA },
        { 0x10FD, 0x1CBD },
        { 0x10FF, 0x1CBF },
        { 0x03C2, 0x03A2 },
        { 0x0131, 0x0130 },
        { 0x01BF, 0x01BF },
        { 0x1D79, 0x1D79 },
        { 0x1D7D, 0x1D7D },
        { 0x1E95, 0x1E95 },
        { 0x1F50, 0x1F50 },
        { 0x1F52, 0x1F52 },
        { 0x1F54, 0x1F54 },
        { 0x1F56, 0x1F56 },
        { 0x1FF1, 0x1FF1 },
        { 0x1F51, 0x1F59 },
        { 0x1F57, 0x1F5F },
        { 0x2D00, 0x2D00 },
    };
    for (Pair const& pair : upper) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << pair.capital);
        // Here pair.capital is the small letter given to strupper and pair.small the capital it
        // must produce.
        EXPECT_EQ(Uppered(EncodedUtf8(pair.capital)), EncodedUtf8(pair.small));
    }
}

TEST(CaseMappingTest, TextKeepsItsByteLengthAndOtherCharacters)
{
    // Every mapping keeps the byte count: U+0130 lowers to U+0131, both two bytes in UTF-8, while
    // digits, punctuation and € stay.
    EXPECT_EQ(Lowered("Grüße AUS KÖLN, 1 € İ"), "grüße aus köln, 1 € ı");
    // The final sigma U+03C2 uppers to U+03A2, following the table above.
    EXPECT_EQ(Uppered("grüße aus köln, ς"), "GRÜßE AUS KÖLN, \u03A2"); // ß has no capital of its length
    EXPECT_EQ(Lowered("ΣΟΦΊΑ"), "σοφία");
    // The four-byte emoji passes through, and U+13F8 uppers to U+13F0 as in kRoundTrip.
    EXPECT_EQ(Uppered("💡 emoji ᏸ"), "💡 EMOJI Ᏸ");
}

// Bytes that are not UTF-8 stay exactly as they were, and so does whatever follows them.
TEST(CaseMappingTest, MalformedBytesPassThrough)
{
    // Letters after a bad sequence are still converted: "\xC0\x81Ab" lowers to "\xC0\x81ab", and
    // in the last case Q lowers and q uppers while the bytes around them stay.
    struct Case {
        std::string text, lower, upper;
    };
    std::vector<Case> const cases = {
        { "A\xC3", "a\xC3", "A\xC3" }, // lead byte cut short by the end
        { "\x80Ä\xBF", "\x80ä\xBF", "\x80Ä\xBF" }, // stray continuation bytes
        { "\xC0\x81"
          "Ab",
            "\xC0\x81"
            "ab",
            "\xC0\x81"
            "AB" }, // overlong form
        { "\xED\xA0\x80Ö", "\xED\xA0\x80ö", "\xED\xA0\x80Ö" }, // encoded surrogate
        { "\xF4\x90\x80\x80Z", "\xF4\x90\x80\x80z", "\xF4\x90\x80\x80Z" }, // above U+10FFFF
        { "\xF8\x88Q\xFFq", "\xF8\x88q\xFFq", "\xF8\x88Q\xFFQ" }, // bytes that never start a sequence
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Lowered(c.text), c.lower);
        EXPECT_EQ(Uppered(c.text), c.upper);
    }
}

TEST(CaseMappingTest, StopsAtTheTerminator)
{
    // The array holds 'A', 0xC3, NUL, 'Z', NUL; strlower must stop at the first NUL even though
    // 0xC3 starts an unfinished sequence, so 'Z' at index 3 stays.
    char text[] = "A\xC3\0Z";
    strlower(text);
    EXPECT_STREQ(text, "a\xC3");
    EXPECT_EQ(text[3], 'Z');
}

} // namespace
