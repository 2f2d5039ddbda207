/*
 * Tests of the ID3 reader: ReadSongTags fills a ClsSongTags from raw file bytes, and the helpers
 * DecodeTagText, TrimTagText and TagTextToLong are also checked on their own. Tags are built frame
 * by frame with the id3 writer from the test support, so each case states exactly which frames,
 * encodings, sizes and extended headers a tag has. Tests that pass in a ClsSongTags show which
 * earlier values are kept, replaced or split. The cases cover tag versions 3 and 4, all four text
 * encodings, the trailing ID3v1 block, damaged or truncated tags and number parsing.
 */
#include "data/id3Tags.h"
#include "tests/support/core/id3Writer.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using id3::Encoding;

// Read from a buffer of exactly the data's size, so that any read past the end is caught by the sanitiser.
ClsSongTags Read(std::string const& bytes, ClsSongTags tags = ClsSongTags())
{
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    // ReadSongTags fills the by-value copy of tags, which is returned, so the caller's starting
    // values never change; the return value of ReadSongTags is not used here.
    ReadSongTags(data.data(), data.size(), tags);
    return tags;
}

TEST(Id3Tags, VersionThreeTagFillsEveryField)
{
    std::string lyrics = "Morning has broken\nlike the first morning";
    // The APIC frame is picture data that the reader must step over, and the padding after the
    // frames must end the frame list without breaking the reading.
    std::string tag = id3::Tag(3)
                          .Frame("TIT2", id3::TextFrame(id3::latin1, "Morning Song (Live)"))
                          .Frame("TPE1", id3::TextFrame(id3::latin1, "Choir and Band"))
                          .Frame("TKEY", id3::TextFrame(id3::latin1, "G"))
                          .Frame("TBPM", id3::TextFrame(id3::latin1, "72"))
                          .Frame("TXXX", id3::UserTextFrame(id3::latin1, "CCLI Song Number", "1234567"))
                          .Frame("USLT", id3::LyricsFrame(id3::latin1, "", lyrics))
                          .Frame("APIC", std::string("\0image/png\0\3\0\x89PNG", 16))
                          .Padding(64)
                          .Bytes();
    ClsSongTags tags = Read(tag);
    // The title is split at its parentheses: the bracketed text goes to subtitle and the title
    // keeps the space before the bracket, so "Morning Song (Live)" gives "Morning Song " and
    // "Live".
    EXPECT_STREQ(tags.title, "Morning Song ");
    EXPECT_STREQ(tags.subtitle, "Live");
    EXPECT_STREQ(tags.artists, "Choir and Band");
    EXPECT_STREQ(tags.key, "G");
    EXPECT_EQ(tags.bpm, 72);
    // The number comes from the TXXX frame whose description contains CCLI.
    EXPECT_EQ(tags.ccli, 1234567);
    EXPECT_STREQ(tags.lyrics, lyrics.c_str());
    EXPECT_TRUE(tags.lyricsRead);
}

TEST(Id3Tags, EveryTextEncodingAndVersionReadsTheSameFields)
{
    struct Case {
        Encoding encoding;
        char const* title; // UTF-8; Latin-1 can hold only the first two
        char const* lyrics;
    } const cases[] = {
        { id3::latin1,
            "Caf\xC3\xA9 \xC3\x9C"
            "ber",
            "Gr\xC3\xBC\xC3\x9F"
            "e\nzwei" },
        { id3::utf16, "\xCE\xA9 Hymn \xF0\x9F\x8E\xB5", "\xE6\xAD\x8C\n\xF0\x9F\x8E\xB6" },
        { id3::utf16BigEndian, "\xCE\xA9 Hymn \xF0\x9F\x8E\xB5", "\xE6\xAD\x8C\n\xF0\x9F\x8E\xB6" },
        { id3::utf8, "\xCE\xA9 Hymn \xF0\x9F\x8E\xB5", "\xE6\xAD\x8C\n\xF0\x9F\x8E\xB6" },
    };
    // Every version and encoding pair must give the same fields. The reader decodes each string to
    // UTF-8, so the expected values are UTF-8 whatever the encoding in the tag.
    for (int version : { 3, 4 }) {
        for (Case const& c : cases) {
            // Trailing white space and a terminator are dropped, as are the strings after the first.
            std::string tag
                = id3::Tag(version)
                      .Frame("TIT2", id3::TextFrame(c.encoding, std::string(c.title) + " \t"))
                      .Frame("TIT3", id3::TextFrame(c.encoding, "Sub") + id3::Terminator(c.encoding))
                      .Frame("TPE1",
                          id3::TextFrame(c.encoding, "First") + id3::Terminator(c.encoding)
                              + id3::Encode(c.encoding, "Second"))
                      .Frame("TKEY", id3::TextFrame(c.encoding, "F#m"))
                      .Frame("TBPM", id3::TextFrame(c.encoding, " 120 "))
                      .Frame("TXXX", id3::UserTextFrame(c.encoding, "ccli", "987"))
                      .Frame("COMM", id3::LyricsFrame(c.encoding, "note", "a comment"))
                      .Frame("USLT", id3::LyricsFrame(c.encoding, "words", std::string("\n") + c.lyrics + "\n"))
                      .Bytes();
            ClsSongTags tags = Read(tag);
            SCOPED_TRACE(testing::Message() << "version " << version << ", encoding " << c.encoding);
            EXPECT_STREQ(tags.title, c.title);
            EXPECT_STREQ(tags.subtitle, "Sub");
            EXPECT_STREQ(tags.artists, "First");
            EXPECT_STREQ(tags.key, "F#m");
            EXPECT_EQ(tags.bpm, 120);
            EXPECT_EQ(tags.ccli, 987);
            EXPECT_STREQ(tags.lyrics, c.lyrics);
        }
    }
}

TEST(Id3Tags, LyricsComeFromTheLastLyricsFrameElseTheFirstComment)
{
    struct Case {
        char const* name;
        std::vector<std::pair<char const*, char const*>> frames; // id, text
        char const* lyrics;
    } const cases[] = {
        { "comment then lyrics", { { "COMM", "comment" }, { "USLT", "lyrics" } }, "lyrics" },
        { "lyrics then comment", { { "USLT", "lyrics" }, { "COMM", "comment" } }, "lyrics" },
        { "comment only", { { "COMM", "comment" } }, "comment" },
        { "two comments", { { "COMM", "first" }, { "COMM", "second" } }, "first" },
        { "empty comment first", { { "COMM", "" }, { "COMM", "second" } }, "second" },
        { "two lyrics", { { "USLT", "first" }, { "USLT", "second" } }, "second" },
        { "no lyrics", { { "TIT2", "x" } }, "" },
    };
    // Every frame other than TIT2 is built as a lyrics-style frame with an empty description, so
    // COMM and USLT differ only by their id. The last USLT wins; without one, the first non-empty
    // COMM is used.
    for (auto const& c : cases) {
        id3::Tag tag(3);
        for (auto const& [id, text] : c.frames) {
            bool lyrics = std::string(id) != "TIT2";
            tag.Frame(id, lyrics ? id3::LyricsFrame(id3::utf8, "", text) : id3::TextFrame(id3::utf8, text));
        }
        ClsSongTags tags = Read(tag.Bytes());
        EXPECT_STREQ(tags.lyrics, c.lyrics) << c.name;
        // Even the TIT2-only case sets lyricsRead, with empty lyrics.
        EXPECT_TRUE(tags.lyricsRead) << c.name;
    }
}

TEST(Id3Tags, FramesFillOnlyWhatTheyCarryAndReplaceEarlierValues)
{
    // Values with no matching frame in the tag must survive the read.
    ClsSongTags before;
    before.title = "Old title";
    before.key = "C";
    before.bpm = 60;
    before.ccli = 5;
    // The second TKEY replaces the first. bpm comes only from TBPM, so a TXXX described as Tempo
    // leaves the earlier 60.
    std::string tag = id3::Tag(4)
                          .Frame("TKEY", id3::TextFrame(id3::latin1, "D"))
                          .Frame("TKEY", id3::TextFrame(id3::latin1, "E"))
                          .Frame("TXXX", id3::UserTextFrame(id3::latin1, "Tempo", "99"))
                          .Frame("TXXX", id3::UserTextFrame(id3::latin1, "CCLI", ""))
                          .Bytes();
    ClsSongTags tags = Read(tag, before);
    EXPECT_STREQ(tags.title, "Old title");
    EXPECT_STREQ(tags.key, "E");
    EXPECT_EQ(tags.bpm, 60);
    EXPECT_EQ(tags.ccli, 5); // another description and an empty value leave it
    // lyricsRead is true here although no lyrics or comment frame came, so reading any frame sets
    // it; padding alone, or no tag at all, leaves it false.
    EXPECT_TRUE(tags.lyricsRead);

    // Without any frame the slide's text is left alone.
    EXPECT_FALSE(Read(id3::Tag(3).Padding(20).Bytes()).lyricsRead);
    EXPECT_FALSE(Read("no tag at all").lyricsRead);
}

TEST(Id3Tags, ExtendedHeadersMoveTheFirstFrame)
{
    std::string title = id3::TextFrame(id3::latin1, "Found");
    struct Case {
        char const* name;
        int version;
        std::string extended; // size field first
        char const* title;
    } const cases[] = {
        // Version 3 leaves its size field out of the size: 6 bytes follow, the frames start at 20.
        { "v3, 6 bytes", 3, id3::BigEndian32(6) + std::string(6, '\0'), "Found" },
        // Version 4 counts it, as a syncsafe number.
        { "v4, 6 bytes", 4, id3::Syncsafe(6) + std::string(2, '\x01'), "Found" },
        { "v4, 12 bytes", 4, id3::Syncsafe(12) + std::string(8, '\x01'), "Found" },
        // A size below 4 names no header: the frames start right after the tag header, where the size field
        // is read as a frame and the rest of the tag is lost to it.
        { "v3, size 3", 3, id3::BigEndian32(3), "" },
        { "v4, beyond the tag", 4, id3::Syncsafe(0x0FFFFFFF), "" },
        { "v3, beyond any file", 3, id3::BigEndian32(0xFFFFFFFF), "" },
    };
    for (auto const& c : cases) {
        // Each case puts the extended header between the tag header and a single TIT2 frame, so
        // the title is found only when the reader skips exactly the stated size. Sizes past the
        // tag or the file give an empty title, and under the sanitiser they also show that nothing
        // is read beyond the buffer.
        std::string tag = id3::Tag(c.version).Extended(c.extended).Frame("TIT2", title).Bytes();
        EXPECT_STREQ(Read(tag).title, c.title) << c.name;
    }
}

TEST(Id3Tags, DamagedFramesEndTheTagAndKeepWhatCameBefore)
{
    std::string title = id3::TextFrame(id3::latin1, "Title");
    std::string artist = id3::TextFrame(id3::latin1, "Artist");
    std::string key = id3::TextFrame(id3::latin1, "A");
    struct Case {
        char const* name;
        std::string tag;
        char const* title;
        char const* artists;
        char const* key;
    } const cases[] = {
        { "empty frame skipped", id3::Tag(3).Frame("TIT2", title).Frame("TPE1", "").Frame("TKEY", key).Bytes(), "Title",
            "", "A" },
        { "frame past the tag", id3::Tag(3).Frame("TIT2", title).Frame("TPE1", artist, 1000).Frame("TKEY", key).Bytes(),
            "Title", "", "" },
        { "frame size 0xFFFFFFFF", id3::Tag(3).Frame("TIT2", title).Frame("TPE1", artist, 0xFFFFFFFF).Bytes(), "Title",
            "", "" },
        { "padding ends the frames",
            id3::Tag(3).Frame("TIT2", title).Padding(10).Bytes() + "TPE1" + id3::BigEndian32(7) + "\0\0" + artist,
            "Title", "", "" },
        { "tag larger than the file",
            id3::Tag(4).Frame("TIT2", title).Frame("TPE1", artist).StatedSize(0x0FFFFFFF).Bytes(), "Title", "Artist",
            "" },
        { "tag shorter than its frames",
            id3::Tag(3).Frame("TIT2", title).Frame("TPE1", artist).StatedSize(uint32_t(10 + title.size())).Bytes(),
            "Title", "", "" },
        { "frame header cut by the end of the tag", id3::Tag(3).Frame("TIT2", title).Bytes() + "TPE", "Title", "", "" },
        { "lyrics without a language",
            id3::Tag(3).Frame("TIT2", title).Frame("USLT", "\0en").Frame("TKEY", key).Bytes(), "Title", "", "A" },
    };
    for (auto const& c : cases) {
        ClsSongTags tags = Read(c.tag);
        EXPECT_STREQ(tags.title, c.title) << c.name;
        EXPECT_STREQ(tags.artists, c.artists) << c.name;
        EXPECT_STREQ(tags.key, c.key) << c.name;
    }
}

TEST(Id3Tags, EveryTruncationOfATagReadsInsideTheFile)
{
    std::string tag = id3::Tag(4)
                          .Extended(id3::Syncsafe(6) + std::string(2, '\0'))
                          .Frame("TIT2", id3::TextFrame(id3::utf16, "Title (Sub)"))
                          .Frame("TXXX", id3::UserTextFrame(id3::utf16, "CCLI", "42"))
                          .Frame("USLT", id3::LyricsFrame(id3::utf16BigEndian, "d", "words"))
                          .Frame("COMM", id3::LyricsFrame(id3::utf8, "d", "comment"))
                          .Bytes()
        + id3::Id3v1("Old", "Band");
    // Every prefix of the tag, from empty to whole, is read under the sanitiser, so no cut point
    // may take the reader past the data; only the whole tag's fields are checked.
    for (size_t length = 0; length <= tag.size(); length++)
        Read(tag.substr(0, length));
    ClsSongTags whole = Read(tag);
    // The appended ID3v1 block fills artists because the ID3v2 tag has no TPE1, while its title
    // does not replace the one from TIT2.
    EXPECT_STREQ(whole.title, "Title ");
    EXPECT_STREQ(whole.subtitle, "Sub");
    EXPECT_STREQ(whole.artists, "Band");
    EXPECT_EQ(whole.ccli, 42);
    EXPECT_STREQ(whole.lyrics, "words");
}

TEST(Id3Tags, Id3v1BlockFillsOnlyAnEmptyTitleOrArtist)
{
    // Audio bytes come before the block, so the block must be found at the end of the data.
    std::string audio(400, '\x55');
    ClsSongTags v1Only = Read(audio + id3::Id3v1("Caf\xE9 Song   ", "  Old Band"));
    // The block's title is Latin-1, decoded to UTF-8 and trimmed of the spaces around it.
    EXPECT_STREQ(v1Only.title, "Caf\xC3\xA9 Song");
    EXPECT_STREQ(v1Only.artists, "Old Band");
    EXPECT_FALSE(v1Only.lyricsRead);

    std::string both = id3::Tag(3).Frame("TIT2", id3::TextFrame(id3::latin1, "New")).Bytes() + audio
        + id3::Id3v1("Old (v1)", "Old Band");
    ClsSongTags tags = Read(both);
    // The ID3v2 title wins and the block supplies the artist that ID3v2 lacked; the unused block
    // title is not split, so subtitle stays empty.
    EXPECT_STREQ(tags.title, "New");
    EXPECT_STREQ(tags.artists, "Old Band");
    EXPECT_STREQ(tags.subtitle, "");

    // Full 30-byte fields have no terminator of their own.
    std::string full(30, 'x');
    EXPECT_STREQ(Read(id3::Id3v1(full, full)).title, full.c_str());
    // An ID3v1 block is 128 bytes, so 127 bytes hold none and the title stays empty.
    EXPECT_STREQ(Read(std::string(127, 'x')).title, "");
}

TEST(Id3Tags, TitlesSplitAtParentheses)
{
    struct Case {
        char const* title;
        char const* subtitle; // before
        char const* newTitle;
        char const* newSubtitle;
    } const cases[] = {
        { "Morning Song (Live)", "", "Morning Song ", "Live" },
        { "A (b) c (d)", "", "A  c ", "bd" },
        { "A (b (c) d)", "", "A  d)", "b (c" },
        { "x) (y", "", "x) ", "y" },
        { "(Intro)", "", "", "Intro" },
        { "No brackets", "", "No brackets", "" },
        { "Open (only", "", "Open (only", "" },
        { "Kept (Live)", "Given", "Kept (Live)", "Given" },
        { "\xFF\xC3 (\xC0\x80)", "", "\xFF\xC3 ", "\xC0\x80" }, // not UTF-8: kept byte for byte
        { "\xCE\xA9 (\xF0\x9F\x8E\xB5)", "", "\xCE\xA9 ", "\xF0\x9F\x8E\xB5" },
    };
    // Each bracketed part is cut from the title and appended to subtitle, e.g. "A (b) c (d)" gives
    // "A  c " and "bd". Brackets do not nest: the first ")" ends a part, so "A (b (c) d)" gives "A
    // d)" and "b (c". With no closing bracket anywhere the title stays whole, a subtitle already
    // given stops any split, and bytes that are not UTF-8 are moved unchanged.
    for (auto const& c : cases) {
        ClsSongTags before;
        before.title = c.title;
        before.subtitle = c.subtitle;
        // An empty buffer has no tag, so only the title split acts on the values passed in.
        ClsSongTags tags = Read("", before);
        EXPECT_STREQ(tags.title, c.newTitle) << c.title;
        EXPECT_STREQ(tags.subtitle, c.newSubtitle) << c.title;
    }
}

TEST(Id3Tags, TagTextDecodesEachEncodingToUtf8)
{
    struct Case {
        char const* name;
        std::string data; // encoding byte first
        char const* text;
    } const cases[] = {
        { "empty", "", "" },
        { "encoding only", std::string(1, '\0'), "" },
        { "unknown encoding",
            "\x04"
            "abc",
            "" },
        { "Latin-1 high bytes", std::string("\0A\xE9\xFF", 4), "A\xC3\xA9\xC3\xBF" },
        { "Latin-1 ends at NUL", std::string("\0ab\0cd", 6), "ab" },
        { "UTF-8 as it is, valid or not",
            "\x03"
            "\xCE\xA9\xFF\xC0\x80\xED\xA0\x80",
            "\xCE\xA9\xFF\xC0\x80\xED\xA0\x80" },
        { "UTF-8 ends at NUL", std::string("\3ab\0cd", 6), "ab" },
        { "UTF-16 little-endian mark",
            std::string("\1\xFF\xFE"
                        "A\0\xA9\x03",
                7),
            "A\xCE\xA9" },
        { "UTF-16 big-endian mark", std::string("\1\xFE\xFF\0A\x03\xA9", 7), "A\xCE\xA9" },
        { "UTF-16 without a mark", std::string("\1\0A\0B", 5), "B" }, // the first unit is taken as the mark
        { "UTF-16 one byte",
            "\x01"
            "A",
            "" },
        { "UTF-16BE", std::string("\2\0A\x03\xA9", 5), "A\xCE\xA9" },
        { "UTF-16BE odd last byte", std::string("\2\0A\0", 4), "A" },
        { "UTF-16BE ends at a zero unit", std::string("\2\0A\0\0\0B", 7), "A" },
        { "UTF-16BE three bytes", std::string("\2\x20\xAC", 3), "\xE2\x82\xAC" },
        { "UTF-16BE surrogate pair", std::string("\2\xD8\x3C\xDF\xB5", 5), "\xF0\x9F\x8E\xB5" },
        { "UTF-16BE lone high surrogate", std::string("\2\xD8\x3C\0A", 5), "?A" },
        { "UTF-16BE high surrogate at the end", std::string("\2\0A\xD8\x3C", 5), "A?" },
        { "UTF-16BE lone low surrogate", std::string("\2\xDF\xB5\0A", 5), "?A" },
        { "UTF-16BE two high surrogates", std::string("\2\xD8\x3C\xD8\x3C\xDF\xB5", 7), "?\xF0\x9F\x8E\xB5" },
    };
    // The first byte names the encoding, as the case names show: 0 Latin-1, 1 UTF-16 with a
    // byte-order mark, 2 UTF-16 big-endian, 3 UTF-8; any other value gives empty text. Decoding
    // stops at the first NUL character, an odd last byte is dropped, a valid surrogate pair
    // becomes one four-byte character, and each unpaired surrogate becomes "?".
    for (auto const& c : cases) {
        std::vector<unsigned char> data(c.data.begin(), c.data.end());
        EXPECT_STREQ(DecodeTagText(data.data(), data.size()), c.text) << c.name;
    }
}

TEST(Id3Tags, TagTextTrimsAndReadsSaturatingNumbers)
{
    struct Trim {
        char const* text;
        char const* trimmed;
    } const trims[] = {
        { " \t\r\nA b\n\r\t ", "A b" }, { "   ", "" }, { "", "" },
        { "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0" }, // only ASCII white space
    };
    for (auto const& c : trims) {
        ClsString text = c.text;
        TrimTagText(text);
        EXPECT_STREQ(text, c.trimmed) << c.text;
    }

    struct Number {
        char const* text;
        long value;
    } const numbers[] = {
        { "72", 72 },
        { " \t\n-15", -15 },
        { "+3", 0 },
        { "12.9", 12 },
        { "120 bpm", 120 },
        { "", 0 },
        { "-", 0 },
        { "abc", 0 },
        { "9223372036854775807", LONG_MAX },
        { "9223372036854775808", LONG_MAX },
        { "99999999999999999999999", LONG_MAX },
        { "-9223372036854775808", LONG_MIN },
        { "-99999999999999999999999", LONG_MIN },
    };
    // Leading white space and a minus sign are accepted, but a plus sign gives 0. Reading stops at
    // the first non-digit, so "12.9" gives 12. Values beyond the range of long saturate to
    // LONG_MAX or LONG_MIN instead of wrapping.
    for (auto const& c : numbers)
        EXPECT_EQ(TagTextToLong(c.text), c.value) << c.text;
}

TEST(Id3Tags, CcliNeedsItsDescriptionAndATerminator)
{
    struct Case {
        char const* name;
        std::string frame;
        long ccli;
    } const cases[] = {
        { "upper case", id3::UserTextFrame(id3::latin1, "CCLI", "11"), 11 },
        { "mixed case, longer", id3::UserTextFrame(id3::utf16, " Ccli Song #", " 22 "), 22 },
        { "big-endian", id3::UserTextFrame(id3::utf16BigEndian, "cclI", "33"), 33 },
        { "other description", id3::UserTextFrame(id3::latin1, "CCL", "44"), -1 },
        { "no terminator", std::string("\0CCLI", 5), -1 },
        { "UTF-16 without a terminator pair",
            std::string("\1\xFF\xFE"
                        "C\0C\0L\0I\0",
                11),
            -1 },
        { "empty value", id3::UserTextFrame(id3::utf8, "CCLI", "  "), -1 },
        { "value without digits", id3::UserTextFrame(id3::utf8, "CCLI", "n/a"), 0 },
        { "encoding only", std::string(1, '\0'), -1 },
    };
    // ccli starts at -1, so a case that must leave it unchanged expects -1. The description must
    // contain CCLI in any letter case, possibly with other text around it, and must end in a
    // terminator of the frame's encoding. An empty value changes nothing, while a value without
    // digits reads as 0.
    for (auto const& c : cases) {
        ClsSongTags before;
        before.ccli = -1;
        std::string tag = id3::Tag(3).Frame("TXXX", c.frame).Bytes();
        EXPECT_EQ(Read(tag, before).ccli, c.ccli) << c.name;
    }
}

} // namespace
