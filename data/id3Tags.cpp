#include "data/id3Tags.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t s_nHeaderSize = 10; // of the tag and of each frame
constexpr size_t s_nId3v1Size = 128;
constexpr unsigned char s_flagExtendedHeader = 0x40;

enum TextEncoding : unsigned char { latin1 = 0, utf16 = 1, utf16BigEndian = 2, utf8 = 3 };

// Four 7-bit groups, most significant first: ID3v2 keeps the byte 0xFF out of its sizes this way.
uint32_t Syncsafe(unsigned char const* p)
{
    return (uint32_t(p[0] & 0x7F) << 21) | (uint32_t(p[1] & 0x7F) << 14) | (uint32_t(p[2] & 0x7F) << 7)
        | uint32_t(p[3] & 0x7F);
}

uint32_t BigEndian32(unsigned char const* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsTagSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsUtf16(unsigned char encoding)
{
    return encoding == utf16 || encoding == utf16BigEndian;
}

void DecodeLatin1(unsigned char const* text, size_t n, char* out)
{
    for (size_t i = 0; i < n && text[i]; i++) {
        if (text[i] < 0x80) {
            *out++ = static_cast<char>(text[i]);
        } else {
            *out++ = static_cast<char>(0xC0 | (text[i] >> 6));
            *out++ = static_cast<char>(0x80 | (text[i] & 0x3F));
        }
    }
    *out = '\0';
}

// out has room for twice n and a terminator; a UTF-16 unit never needs more than that, but the walk still
// stops short of the end rather than trust it.
void DecodeUtf16(unsigned char encoding, unsigned char const* text, size_t n, char* out, char const* end)
{
    bool littleEndian = false;
    size_t i = 0;
    if (encoding == utf16 && n >= 2) {
        littleEndian = text[0] == 0xFF && text[1] == 0xFE;
        i = 2;
    }
    auto unitAt = [&](size_t k) -> unsigned {
        return littleEndian ? text[k] | (text[k + 1] << 8) : (text[k] << 8) | text[k + 1];
    };
    while (n - i >= 2 && end - out >= 4) {
        unsigned unit = unitAt(i);
        i += 2;
        if (unit == 0)
            break;
        unsigned long codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            codePoint = '?';
            if (unit <= 0xDBFF && n - i >= 2) {
                unsigned low = unitAt(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
        }
        fromCodePoint(codePoint, out);
    }
    *out = '\0';
}

// The text of n bytes after the encoding byte, as UTF-8 up to its first NUL.
ClsString DecodeText(unsigned char encoding, unsigned char const* text, size_t n)
{
    if (encoding > utf8 || n == 0)
        return ClsString();
    ClsString result;
    if (encoding == utf8) {
        void const* nul = memchr(text, 0, n);
        size_t length = nul ? static_cast<size_t>(static_cast<unsigned char const*>(nul) - text) : n;
        return length ? ClsString(reinterpret_cast<char const*>(text), length) : result;
    }
    // Encoding byte included, as the room was always counted.
    size_t room = 2 * (n + 1);
    char* out = result.Alloc(room);
    if (!out)
        return ClsString();
    if (encoding == latin1)
        DecodeLatin1(text, n, out);
    else
        DecodeUtf16(encoding, text, n, out, out + room);
    return result;
}

ClsString DecodeTrimmed(unsigned char encoding, unsigned char const* text, size_t n)
{
    ClsString decoded = DecodeText(encoding, text, n);
    TrimTagText(decoded);
    return decoded;
}

// The offset just past the NUL that ends a string starting at from: a pair of zero bytes on a two-byte step
// for UTF-16, one zero byte otherwise. 0 when the string is not terminated inside the frame.
size_t SkipTerminated(unsigned char const* data, size_t size, size_t from)
{
    if (IsUtf16(data[0])) {
        for (size_t i = from; size - i >= 2; i += 2) {
            if (data[i] == 0 && data[i + 1] == 0)
                return i + 2;
        }
        return 0;
    }
    if (from >= size)
        return 0;
    void const* nul = memchr(data + from, 0, size - from);
    return nul ? static_cast<size_t>(static_cast<unsigned char const*>(nul) - data) + 1 : 0;
}

ClsString ReadTextFrame(unsigned char const* data, size_t size)
{
    return DecodeTrimmed(data[0], data + 1, size - 1);
}

// Encoding, a three-letter language, a descriptor, then the text; only the text is kept.
void ReadLyricsFrame(unsigned char const* data, size_t size, ClsString& lyrics)
{
    if (size < 4)
        return;
    size_t text = SkipTerminated(data, size, 4);
    if (text == 0)
        return;
    lyrics = DecodeTrimmed(data[0], data + text, size - text);
}

// A user text frame: encoding, description, value. Only a description that starts with "CCLI" counts.
void ReadCcliFrame(unsigned char const* data, size_t size, long& ccli)
{
    if (size < 2)
        return;
    size_t value = SkipTerminated(data, size, 1);
    if (value == 0)
        return;
    ClsString description = DecodeTrimmed(data[0], data + 1, value - 1);
    if (description.Length() < 4)
        return;
    char const* name = description;
    for (int i = 0; i < 4; i++) {
        char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != "CCLI"[i])
            return;
    }
    ClsString number = DecodeTrimmed(data[0], data + value, size - value);
    if (number.HasContent())
        ccli = TagTextToLong(number);
}

void ReadFrame(unsigned char const* id, unsigned char const* data, size_t size, ClsSongTags& tags)
{
    auto is = [id](char const* name) { return memcmp(id, name, 4) == 0; };
    if (is("TIT2"))
        tags.title = ReadTextFrame(data, size);
    else if (is("TIT3"))
        tags.subtitle = ReadTextFrame(data, size);
    else if (is("TPE1"))
        tags.artists = ReadTextFrame(data, size);
    else if (is("TKEY"))
        tags.key = ReadTextFrame(data, size);
    else if (is("TBPM"))
        tags.bpm = TagTextToLong(ReadTextFrame(data, size));
    else if (is("TXXX"))
        ReadCcliFrame(data, size, tags.ccli);
    else if (is("USLT"))
        ReadLyricsFrame(data, size, tags.lyrics);
    else if (is("COMM") && tags.lyrics.IsEmpty())
        ReadLyricsFrame(data, size, tags.lyrics);
}

void ReadId3v2(unsigned char const* data, size_t length, ClsSongTags& tags)
{
    if (length < s_nHeaderSize || memcmp(data, "ID3", 3) != 0)
        return;
    unsigned char version = data[3];
    bool syncsafeSizes = version == 4;
    auto sizeAt = [syncsafeSizes](unsigned char const* p) { return syncsafeSizes ? Syncsafe(p) : BigEndian32(p); };
    // Sums in 64 bits cannot overflow: every term is at most 32 bits wide.
    uint64_t tagEnd = s_nHeaderSize + uint64_t(Syncsafe(data + 6));
    if (tagEnd > length)
        tagEnd = length;
    uint64_t position = s_nHeaderSize;
    if ((data[5] & s_flagExtendedHeader) && length >= 14) {
        uint64_t extended = sizeAt(data + 10);
        // Version 4 counts the size field in the size; version 3 does not.
        if (extended >= 4)
            position = s_nHeaderSize + extended + (syncsafeSizes ? 0 : 4);
    }
    while (position <= tagEnd && tagEnd - position >= s_nHeaderSize) {
        unsigned char const* header = data + position;
        // Padding fills the rest of the tag.
        if (header[0] == 0 && header[1] == 0 && header[2] == 0 && header[3] == 0)
            break;
        uint64_t size = sizeAt(header + 4);
        position += s_nHeaderSize;
        if (size == 0)
            continue;
        if (size > tagEnd - position)
            break;
        ReadFrame(header, data + position, static_cast<size_t>(size), tags);
        tags.lyricsRead = true;
        position += size;
    }
}

void ReadId3v1(unsigned char const* data, size_t length, ClsSongTags& tags)
{
    if (tags.title.HasContent() && tags.artists.HasContent())
        return;
    if (length < s_nId3v1Size)
        return;
    unsigned char const* block = data + length - s_nId3v1Size;
    if (memcmp(block, "TAG", 3) != 0)
        return;
    if (tags.title.IsEmpty())
        tags.title = DecodeTrimmed(latin1, block + 3, 30);
    if (tags.artists.IsEmpty())
        tags.artists = DecodeTrimmed(latin1, block + 33, 30);
}

// "Morning Song (Live)" gives the title "Morning Song " and the subtitle "Live". The brackets are ASCII and
// never part of a longer UTF-8 sequence, so a walk over bytes keeps any text, valid UTF-8 or not, intact.
void SplitTitle(ClsSongTags& tags)
{
    if (tags.subtitle.HasContent() || tags.title.Find("(") == ClsString::NotFound
        || tags.title.Find(")") == ClsString::NotFound)
        return;
    ClsString title;
    ClsString subtitle;
    bool open = false;
    char const* text = tags.title;
    for (char const* p = text; *p;) {
        char const* run = p;
        while (*p && *p != (open ? ')' : '('))
            p++;
        (open ? subtitle : title) += ClsString(run, static_cast<unsigned long>(p - run));
        if (*p) {
            open = !open;
            p++;
        }
    }
    tags.title = title;
    tags.subtitle = subtitle;
}

} // namespace

ClsString DecodeTagText(unsigned char const* data, size_t length)
{
    if (length == 0)
        return ClsString();
    return DecodeText(data[0], data + 1, length - 1);
}

void TrimTagText(ClsString& text)
{
    char const* start = text;
    char const* end = start + text.Length();
    char const* first = start;
    while (first < end && IsTagSpace(*first))
        first++;
    while (end > first && IsTagSpace(end[-1]))
        end--;
    if (first != start || end != start + text.Length())
        text = ClsString(first, static_cast<unsigned long>(end - first));
}

long TagTextToLong(char const* text)
{
    while (IsTagSpace(*text))
        text++;
    bool negative = *text == '-';
    if (negative)
        text++;
    unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        unsigned digit = static_cast<unsigned>(*text - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (!negative)
        return static_cast<long>(value);
    return value == limit ? LONG_MIN : -static_cast<long>(value);
}

void ReadSongTags(unsigned char const* data, size_t length, ClsSongTags& tags)
{
    ReadId3v2(data, length, tags);
    ReadId3v1(data, length, tags);
    SplitTitle(tags);
}
