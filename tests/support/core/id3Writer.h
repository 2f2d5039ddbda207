// Writes ID3v2.3 and v2.4 tags and ID3v1 blocks byte by byte for the tag reader and song import tests, with
// frame texts in each of the four ID3 text encodings.
#pragma once

#include "core/base/string2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace id3 {

enum Encoding { latin1 = 0, utf16 = 1, utf16BigEndian = 2, utf8 = 3 };

// UTF-16 units of a valid UTF-8 text.
inline std::u16string Utf16(std::string const& utf8)
{
    std::u16string units;
    char const* p = utf8.c_str();
    unsigned long codePoint = 0;
    while (toCodePoint(p, codePoint)) {
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units += char16_t(0xD800 + (codePoint >> 10));
            units += char16_t(0xDC00 + (codePoint & 0x3FF));
        } else {
            units += char16_t(codePoint);
        }
    }
    return units;
}

inline std::string BigEndianUnits(std::u16string const& units)
{
    std::string bytes;
    for (char16_t unit : units) {
        bytes += char(unit >> 8);
        bytes += char(unit & 0xFF);
    }
    return bytes;
}

// A UTF-8 text in the encoding, without a terminator. Encoding 1 is written little-endian after its
// byte-order mark; Latin-1 takes only code points below 256.
inline std::string Encode(Encoding encoding, std::string const& text)
{
    std::string bytes;
    switch (encoding) {
    case latin1:
        for (char16_t unit : Utf16(text))
            bytes += char(unit);
        return bytes;
    case utf16:
        bytes = "\xFF\xFE";
        for (char16_t unit : Utf16(text)) {
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
        }
        return bytes;
    case utf16BigEndian:
        return BigEndianUnits(Utf16(text));
    case utf8:
        return text;
    }
    return bytes;
}

inline std::string Terminator(Encoding encoding)
{
    return encoding == utf16 || encoding == utf16BigEndian ? std::string(2, '\0') : std::string(1, '\0');
}

inline std::string TextFrame(Encoding encoding, std::string const& text)
{
    return char(encoding) + Encode(encoding, text);
}

// USLT and COMM: encoding, language, descriptor and text.
inline std::string LyricsFrame(Encoding encoding, std::string const& descriptor, std::string const& text)
{
    return char(encoding) + std::string("eng") + Encode(encoding, descriptor) + Terminator(encoding)
        + Encode(encoding, text);
}

// TXXX: encoding, description and value.
inline std::string UserTextFrame(Encoding encoding, std::string const& description, std::string const& value)
{
    return char(encoding) + Encode(encoding, description) + Terminator(encoding) + Encode(encoding, value);
}

inline std::string Syncsafe(uint32_t value)
{
    return { char((value >> 21) & 0x7F), char((value >> 14) & 0x7F), char((value >> 7) & 0x7F), char(value & 0x7F) };
}

inline std::string BigEndian32(uint32_t value)
{
    return { char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF) };
}

class Tag {
public:
    explicit Tag(int version)
        : m_version(version)
    {
    }

    // A frame with its true size.
    Tag& Frame(char const* id, std::string const& data) { return Frame(id, data, uint32_t(data.size())); }
    // A frame whose header states any size, for damaged tags.
    Tag& Frame(char const* id, std::string const& data, uint32_t statedSize)
    {
        m_frames += std::string(id, 4) + (m_version == 4 ? Syncsafe(statedSize) : BigEndian32(statedSize))
            + std::string(2, '\0') + data;
        return *this;
    }
    // The extended header's bytes, size field first, as the version counts it.
    Tag& Extended(std::string const& header)
    {
        m_extended = header;
        return *this;
    }
    Tag& Padding(size_t bytes)
    {
        m_padding = bytes;
        return *this;
    }
    // A header size other than the true one.
    Tag& StatedSize(uint32_t size)
    {
        m_statedSize = size;
        m_hasStatedSize = true;
        return *this;
    }

    std::string Bytes() const
    {
        std::string body = m_extended + m_frames + std::string(m_padding, '\0');
        uint32_t size = m_hasStatedSize ? m_statedSize : uint32_t(body.size());
        char flags = m_extended.empty() ? 0 : 0x40;
        return std::string("ID3") + char(m_version) + '\0' + flags + Syncsafe(size) + body;
    }

private:
    int m_version;
    std::string m_extended;
    std::string m_frames;
    size_t m_padding = 0;
    uint32_t m_statedSize = 0;
    bool m_hasStatedSize = false;
};

// The 128-byte block at the end of a file: "TAG", 30 bytes of title, 30 of artist, the rest zero.
inline std::string Id3v1(std::string const& title, std::string const& artist)
{
    std::string block = "TAG" + title.substr(0, 30);
    block.resize(33, '\0');
    block += artist.substr(0, 30);
    block.resize(128, '\0');
    return block;
}

} // namespace id3
