// Pixels in vectors for the raster primitives' inner loops, in g++'s vector extensions. A block of 4 pixels is
// one 16-byte load or store, widened to two vectors of eight 16-bit lanes; it compiles to SSE2 on every x86-64
// and to NEON elsewhere. A block of 8 pixels is the same at twice the width, for loops built for AVX2 (see
// raster.h: the processor's support is asked at run time). Every blend rule's sum stays below 65536 for bytes
// and alphas of 0-255, so 16 bits a lane hold it exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit lanes are built from byte pairs, low byte first");

// Always inlined, so that a loop compiled for a wider instruction set (a function with a target attribute)
// gets these bodies in its own instructions and no out-of-line copy of them exists for any other.
#define PIXEL_BLOCK_INLINE inline __attribute__((always_inline))
// A loop's AVX2 form: a function compiled for AVX2 whatever the build's own instruction set, called only when
// the processor has it (devicePixels.h, UseAvx2).
#if defined(__x86_64__)
#define PIXEL_HAS_AVX2 1
#define PIXEL_AVX2 __attribute__((target("avx2")))
#else
#define PIXEL_HAS_AVX2 0
#endif

typedef uint16_t Lanes16x8 __attribute__((vector_size(16)));
typedef uint8_t Bytes8x16 __attribute__((vector_size(16)));
typedef uint16_t Lanes16x16 __attribute__((vector_size(32)));
typedef uint8_t Bytes8x32 __attribute__((vector_size(32)));

// A block of pixels as its vector types: the bytes of the whole block, and the 16-bit lanes of half of it.
template <typename LaneVector, typename ByteVector> struct PixelBlockOf {
    typedef LaneVector Lanes;
    typedef ByteVector Bytes;
    static constexpr int kBytes = int(sizeof(Bytes));
    static_assert(sizeof(Lanes) == sizeof(Bytes), "half the block widened fills one vector of lanes");

    // The block widened in two halves by interleaving with zero bytes (the lanes are little endian), and
    // narrowed back by taking every low byte; every lane holds 0-255 by then. The halves interleave 16 bytes at
    // a time, as the instructions do (within each 128 bits): the first half holds pixels 0, 1, 4, 5 of a block
    // of 8, the second 2, 3, 6, 7; a block of 4 splits as 0, 1 and 2, 3. Each pixel keeps its own lanes, so the
    // order matters only to the loads and stores here.
    static PIXEL_BLOCK_INLINE void Load(unsigned char const* p, Lanes& first, Lanes& second)
    {
        Bytes bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        Widen(bytes, first, second, std::make_index_sequence<kBytes>());
    }
    static PIXEL_BLOCK_INLINE void Store(unsigned char* p, Lanes const& first, Lanes const& second)
    {
        Bytes bytes;
        Narrow(first, second, bytes, std::make_index_sequence<kBytes>());
        std::memcpy(p, &bytes, sizeof bytes);
    }
    // Results are written to a reference, never returned: a wide vector returned by value from code compiled
    // for a narrower set would change the calling convention.
    // The same four values in every pixel: red, green, blue, alpha.
    static PIXEL_BLOCK_INLINE void Every(Lanes& lanes, unsigned red, unsigned green, unsigned blue, unsigned alpha)
    {
        uint16_t values[kBytes / 2];
        for (int i = 0; i < kBytes / 2; i += 4) {
            values[i] = (uint16_t)red;
            values[i + 1] = (uint16_t)green;
            values[i + 2] = (uint16_t)blue;
            values[i + 3] = (uint16_t)alpha;
        }
        std::memcpy(&lanes, values, sizeof lanes);
    }
    // One byte a pixel (a glyph's coverage), each spread over its pixel's four lanes.
    static PIXEL_BLOCK_INLINE void SpreadBytes(unsigned char const* p, Lanes& first, Lanes& second)
    {
        // Read as one word straight into a register: bytes stored into a wider vector on the stack and read
        // back whole would wait for the store.
        uint64_t word = 0;
        std::memcpy(&word, p, kBytes / 4);
        Words const words = { word, 0 };
        Spread((Bytes8x16)words, first, second, std::make_index_sequence<kBytes>());
    }
    // Each pixel's alpha copied into all four of its lanes.
    static PIXEL_BLOCK_INLINE void SpreadAlpha(Lanes const& lanes, Lanes& spread)
    {
        Spread(lanes, spread, std::make_index_sequence<kBytes / 2>());
    }
    // The block's alpha bytes as they lie in memory, every other byte cleared: 0 when every pixel is clear, and
    // AlphaMask() when every pixel is opaque.
    static PIXEL_BLOCK_INLINE uint64_t AlphaBytes(unsigned char const* p, uint64_t& all)
    {
        uint64_t words[kBytes / 8];
        std::memcpy(words, p, sizeof words);
        uint64_t any = 0;
        all = ~uint64_t(0);
        for (uint64_t word : words) {
            any |= word;
            all &= word;
        }
        all &= AlphaMask();
        return any & AlphaMask();
    }
    static constexpr uint64_t AlphaMask() { return 0xFF000000FF000000u; }

private:
    // The block's byte held in half h's 16-bit lane L, and the pixel whose lanes those are.
    static constexpr size_t ByteOfLane(size_t h, size_t L) { return L / 8 * 16 + h * 8 + L % 8; }
    static constexpr size_t PixelOfLane(size_t h, size_t L) { return ByteOfLane(h, L) / 4; }

    template <size_t... I>
    static PIXEL_BLOCK_INLINE void Widen(Bytes const& bytes, Lanes& first, Lanes& second, std::index_sequence<I...>)
    {
        Bytes const zero = {};
        // Output byte I is the low (even) or high (odd) byte of lane I / 2: a byte of the block, or a zero.
        first = (Lanes)__builtin_shufflevector(bytes, zero, (ByteOfLane(0, I / 2) + (I % 2 ? kBytes : 0))...);
        second = (Lanes)__builtin_shufflevector(bytes, zero, (ByteOfLane(1, I / 2) + (I % 2 ? kBytes : 0))...);
    }
    typedef uint64_t Words __attribute__((vector_size(16)));
    template <size_t... I>
    static PIXEL_BLOCK_INLINE void Spread(
        Bytes8x16 const& bytes, Lanes& first, Lanes& second, std::index_sequence<I...>)
    {
        Bytes8x16 const zero = {};
        first = (Lanes)__builtin_shufflevector(bytes, zero, (I % 2 ? 16 + I / 2 % 16 : PixelOfLane(0, I / 2))...);
        second = (Lanes)__builtin_shufflevector(bytes, zero, (I % 2 ? 16 + I / 2 % 16 : PixelOfLane(1, I / 2))...);
    }
    template <size_t... I>
    static PIXEL_BLOCK_INLINE void Narrow(
        Lanes const& first, Lanes const& second, Bytes& bytes, std::index_sequence<I...>)
    {
        // Byte I of the block is the low byte of its lane, in the first half's bytes or the second's after them.
        bytes = __builtin_shufflevector(
            (Bytes)first, (Bytes)second, ((I % 16) / 8 * kBytes + 2 * (I / 16 * 8 + I % 8))...);
    }
    template <size_t... I>
    static PIXEL_BLOCK_INLINE void Spread(Lanes const& lanes, Lanes& spread, std::index_sequence<I...>)
    {
        spread = __builtin_shufflevector(lanes, lanes, (I / 4 * 4 + 3)...);
    }
};

template <int Pixels>
using PixelBlock
    = std::conditional_t<Pixels == 4, PixelBlockOf<Lanes16x8, Bytes8x16>, PixelBlockOf<Lanes16x16, Bytes8x32>>;

// The rounded blend (d × (256 − w) + c × w + 128) >> 8 in each lane, for d and c of 0-255 and w of 0-256, with
// one multiplication: the sum is d × 256 + (c − d) × w + 128, and since its true value stays below 65536, the
// same sum taken modulo 65536, as 16-bit lanes wrap, is that value.
template <typename Lanes>
PIXEL_BLOCK_INLINE void BlendLanes(Lanes const& d, Lanes const& c, Lanes const& w, Lanes& blended)
{
    blended = ((d << 8) + (c - d) * w + 128) >> 8;
}

typedef Lanes16x8 PixelLanes;
typedef Bytes8x16 FourPixelBytes;

inline void LoadFourPixels(unsigned char const* p, PixelLanes& first, PixelLanes& second)
{
    PixelBlock<4>::Load(p, first, second);
}

inline void StoreFourPixels(unsigned char* p, PixelLanes first, PixelLanes second)
{
    PixelBlock<4>::Store(p, first, second);
}

inline PixelLanes EveryPixel(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    PixelLanes lanes;
    PixelBlock<4>::Every(lanes, red, green, blue, alpha);
    return lanes;
}

// 255 in the alpha lanes, 0 elsewhere: ORed in, it makes every written pixel opaque.
inline PixelLanes OpaqueLanes()
{
    return EveryPixel(0, 0, 0, 255);
}

inline PixelLanes SpreadAlpha(PixelLanes lanes)
{
    PixelLanes spread;
    PixelBlock<4>::SpreadAlpha(lanes, spread);
    return spread;
}
