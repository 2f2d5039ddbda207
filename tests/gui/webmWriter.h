// WebM files written element by element, for tests that need a file shaped exactly so: tracks without a
// number, stored frame rates, block times, a cluster-less segment. Every size is written in eight bytes.
// The frames are whatever bytes the test passes; they decode only when taken from a real encoder's output.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace webmWriter {

inline std::string BigEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; i--)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// Ids keep their length marker, as the format writes them: 0x1A45DFA3, 0xAE.
inline std::string Element(uint32_t id, std::string const& payload)
{
    int idBytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    return BigEndian(id, idBytes) + char(0x01) + BigEndian(payload.size(), 7) + payload;
}

inline std::string Uint(uint32_t id, uint64_t value)
{
    return Element(id, BigEndian(value, 8));
}

inline std::string Float(uint32_t id, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Element(id, BigEndian(bits, 8));
}

inline std::string Join(std::vector<std::string> const& parts)
{
    std::string out;
    for (std::string const& part : parts)
        out += part;
    return out;
}

inline std::string Header()
{
    return Element(0x1A45DFA3, Element(0x4282, "webm") + Uint(0x4287, 4) + Uint(0x4285, 2));
}

inline std::string Info(uint64_t timecodeScale = 1000000)
{
    return Element(0x1549A966, Uint(0x2AD7B1, timecodeScale));
}

struct Track {
    uint64_t number; // 0 writes no number at all
    uint64_t type; // 1 video, 2 audio
    std::string codec;
    double frameRate = 0; // 0 stores none
};

inline std::string Tracks(std::vector<Track> const& tracks)
{
    std::string entries;
    for (Track const& track : tracks) {
        std::string entry = track.number ? Uint(0xD7, track.number) : std::string();
        entry += Uint(0x83, track.type) + Element(0x86, track.codec);
        if (track.type == 1) {
            std::string video = Uint(0xB0, 64) + Uint(0xBA, 48);
            if (track.frameRate != 0)
                video += Float(0x2383E3, track.frameRate);
            entry += Element(0xE0, video);
        }
        entries += Element(0xAE, entry);
    }
    return Element(0x1654AE6B, entries);
}

inline std::string SimpleBlock(uint64_t track, int16_t timecode, std::string const& frame = "frame")
{
    return Element(0xA3, char(0x80 | track) + BigEndian(uint16_t(timecode), 2) + char(0x80) + frame);
}

inline std::string Cluster(uint64_t timecode, std::vector<std::string> const& blocks)
{
    return Element(0x1F43B675, Uint(0xE7, timecode) + Join(blocks));
}

// A whole file: the EBML header and one segment of the given children.
inline std::string File(std::vector<std::string> const& children)
{
    return Header() + Element(0x18538067, Join(children));
}

} // namespace webmWriter
