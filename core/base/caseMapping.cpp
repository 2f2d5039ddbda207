/*
 * Converts UTF-8 text to lower or upper case in place. lowerCodePoint and upperCodePoint map
 * single code points through sorted range tables, found by binary search. The upper table is built
 * at compile time by reversing kLower's invertible ranges, and kUpperExceptions is checked before
 * it. Compile-time checks prove every table is sorted, disjoint and keeps the encoded length, so
 * convert can write each mapped character over its own bytes. strlower and strupper walk a
 * NUL-terminated string and keep any byte that does not decode as it is.
 */
#include "core/base/caseMapping.h"
#include "core/base/string2.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

// A run of code points that share one offset: first, first + step, ... up to last. An upper-case letter of
// the lower table maps back through the same range unless `invert` is off, which settles the letters that
// several capitals lower to (title-case digraphs, the three Georgian scripts) in favour of one capital.
struct CaseRange {
    uint32_t first;
    uint32_t last;
    uint32_t step;
    // Added to every member code point as a signed offset: { 0x0041, 0x005A, S, 32 } takes 0x0041
    // to 0x0061.
    int32_t delta;
    // Only ranges with this set are reversed into kUpperTable.
    bool invert;
};

constexpr uint32_t S = 1; // every code point of the range
// With E, { 0x0100, 0x0136, E, 1 } covers 0x0100, 0x0102 … 0x0136, and the odd code points between
// them are the lower-case partners.
constexpr uint32_t E = 2; // every second one, starting with the first

// Sorted by first code point; spans never overlap.
constexpr CaseRange kLower[] = {
    // Basic Latin, Latin-1 Supplement
    { 0x0041, 0x005A, S, 32, true },
    { 0x00C0, 0x00D6, S, 32, true },
    { 0x00D8, 0x00DE, S, 32, true },
    // Latin Extended-A; U+0130 lowers to U+0131 because the dotless pair keeps the encoded length
    { 0x0100, 0x0136, E, 1, true },
    { 0x0139, 0x0147, E, 1, true },
    { 0x014A, 0x0176, E, 1, true },
    { 0x0178, 0x0178, S, -121, true },
    { 0x0179, 0x017D, E, 1, true },
    // Latin Extended-B
    { 0x0181, 0x0181, S, 210, true },
    { 0x0182, 0x0184, E, 1, true },
    { 0x0186, 0x0186, S, 206, true },
    { 0x0187, 0x0187, S, 1, true },
    { 0x018A, 0x018A, S, 205, true },
    { 0x018B, 0x018B, S, 1, true },
    { 0x018E, 0x018F, S, 202, true },
    { 0x0190, 0x0190, S, 203, true },
    { 0x0191, 0x0191, S, 1, true },
    { 0x0193, 0x0193, S, 205, true },
    { 0x0194, 0x0194, S, 207, true },
    { 0x0196, 0x0196, S, 211, true },
    { 0x0197, 0x0197, S, 209, true },
    { 0x0198, 0x0198, S, 1, true },
    { 0x019C, 0x019C, S, 211, true },
    { 0x019D, 0x019D, S, 213, true },
    { 0x01A0, 0x01A4, E, 1, true },
    { 0x01A7, 0x01A7, S, 1, true },
    { 0x01A9, 0x01A9, S, 218, true },
    { 0x01AC, 0x01AC, S, 1, true },
    { 0x01AE, 0x01AE, S, 218, true },
    { 0x01AF, 0x01AF, S, 1, true },
    { 0x01B1, 0x01B2, S, 217, true },
    { 0x01B3, 0x01B5, E, 1, true },
    { 0x01B7, 0x01B7, S, 219, true },
    { 0x01B8, 0x01B8, S, 1, true },
    { 0x01BC, 0x01BC, S, 1, true },
    { 0x01C4, 0x01C4, S, 2, true },
    { 0x01C5, 0x01C5, S, 1, false },
    { 0x01C7, 0x01C7, S, 2, true },
    { 0x01C8, 0x01C8, S, 1, false },
    { 0x01CA, 0x01CA, S, 2, true },
    { 0x01CB, 0x01CB, S, 1, false },
    { 0x01CD, 0x01DB, E, 1, true },
    { 0x01DE, 0x01EE, E, 1, true },
    { 0x01F1, 0x01F1, S, 2, true },
    { 0x01F2, 0x01F2, S, 1, false },
    { 0x01F4, 0x01F4, S, 1, true },
    { 0x01F6, 0x01F6, S, -97, true },
    { 0x01F7, 0x01F7, S, -56, true },
    { 0x01F8, 0x021E, E, 1, true },
    { 0x0220, 0x0220, S, -130, true },
    { 0x0222, 0x0232, E, 1, true },
    { 0x023B, 0x023B, S, 1, true },
    { 0x023D, 0x023D, S, -163, true },
    { 0x0241, 0x0241, S, 1, true },
    { 0x0243, 0x0243, S, -195, true },
    { 0x0244, 0x0244, S, 69, true },
    { 0x0245, 0x0245, S, 71, true },
    { 0x0246, 0x024E, E, 1, true },
    // Greek and Coptic
    { 0x0370, 0x0372, E, 1, true },
    { 0x0376, 0x0376, S, 1, true },
    { 0x037F, 0x037F, S, 116, true },
    { 0x0386, 0x0386, S, 38, true },
    { 0x0388, 0x038A, S, 37, true },
    { 0x038C, 0x038C, S, 64, true },
    { 0x038E, 0x038F, S, 63, true },
    { 0x0391, 0x03A1, S, 32, true },
    { 0x03A3, 0x03AB, S, 32, true },
    { 0x03CF, 0x03CF, S, 8, true },
    { 0x03D8, 0x03EE, E, 1, true },
    { 0x03F4, 0x03F4, S, -35, true },
    { 0x03F7, 0x03F7, S, 1, true },
    { 0x03F9, 0x03F9, S, -7, true },
    { 0x03FA, 0x03FA, S, 1, true },
    { 0x03FD, 0x03FF, S, -130, true },
    // Cyrillic, Cyrillic Supplement
    { 0x0400, 0x040F, S, 80, true },
    { 0x0410, 0x042F, S, 32, true },
    { 0x0460, 0x0480, E, 1, true },
    { 0x048A, 0x04BE, E, 1, true },
    { 0x04C0, 0x04C0, S, 15, true },
    { 0x04C1, 0x04CD, E, 1, true },
    { 0x04D0, 0x04FE, E, 1, true },
    { 0x0500, 0x052E, E, 1, true },
    // Armenian
    { 0x0531, 0x0556, S, 48, true },
    // Georgian: all three scripts lower to Mkhedruli, which upper-cases to Mtavruli only
    { 0x10A0, 0x10C5, S, 48, false },
    { 0x10C7, 0x10C7, S, 48, false },
    { 0x10CD, 0x10CD, S, 48, false },
    // Cherokee
    { 0x13A0, 0x13EF, S, 38864, true },
    { 0x13F0, 0x13F5, S, 8, true },
    // Georgian Extended
    { 0x1C90, 0x1CBA, S, -3008, true },
    { 0x1CBD, 0x1CBF, S, -3008, true },
    // Latin Extended Additional
    { 0x1E00, 0x1E94, E, 1, true },
    { 0x1EA0, 0x1EFE, E, 1, true },
    // Greek Extended: whole rows of eight, unassigned code points included
    { 0x1F08, 0x1F0F, S, -8, true },
    { 0x1F18, 0x1F1F, S, -8, true },
    { 0x1F28, 0x1F2F, S, -8, true },
    { 0x1F38, 0x1F3F, S, -8, true },
    { 0x1F48, 0x1F4F, S, -8, true },
    { 0x1F58, 0x1F5F, S, -8, true },
    { 0x1F68, 0x1F6F, S, -8, true },
    { 0x1F88, 0x1F8F, S, -8, true },
    { 0x1F98, 0x1F9F, S, -8, true },
    { 0x1FA8, 0x1FAF, S, -8, true },
    { 0x1FB8, 0x1FB9, S, -8, true },
    { 0x1FBA, 0x1FBB, S, -74, true },
    { 0x1FBC, 0x1FBC, S, -9, true },
    { 0x1FC8, 0x1FCB, S, -86, true },
    { 0x1FCC, 0x1FCC, S, -9, true },
    { 0x1FD8, 0x1FD9, S, -8, true },
    { 0x1FDA, 0x1FDB, S, -98, false },
    { 0x1FE8, 0x1FE9, S, -8, true },
    { 0x1FEA, 0x1FEB, S, -112, true },
    { 0x1FEC, 0x1FEC, S, -7, true },
    { 0x1FF8, 0x1FF9, S, -128, true },
    { 0x1FFA, 0x1FFB, S, -126, true },
    { 0x1FFC, 0x1FFC, S, -11, true },
    // Glagolitic
    { 0x2C00, 0x2C2E, S, 48, true },
    // Latin Extended-C
    { 0x2C60, 0x2C60, S, 1, true },
    { 0x2C63, 0x2C63, S, -3814, true },
    { 0x2C67, 0x2C6B, E, 1, true },
    { 0x2C72, 0x2C72, S, 1, true },
    { 0x2C75, 0x2C75, S, 1, true },
    // Coptic
    { 0x2C80, 0x2CE2, E, 1, true },
    { 0x2CEB, 0x2CED, E, 1, true },
    { 0x2CF2, 0x2CF2, S, 1, true },
    // Georgian Supplement
    { 0x2D00, 0x2D25, S, -7216, false },
    { 0x2D27, 0x2D27, S, -7216, false },
    { 0x2D2D, 0x2D2D, S, -7216, false },
    // Cyrillic Extended-B
    { 0xA640, 0xA66C, E, 1, true },
    { 0xA680, 0xA69A, E, 1, true },
    // Latin Extended-D
    { 0xA722, 0xA72E, E, 1, true },
    { 0xA732, 0xA76E, E, 1, true },
    { 0xA779, 0xA77B, E, 1, true },
    { 0xA77D, 0xA77D, S, -35332, true },
    { 0xA77E, 0xA786, E, 1, true },
    { 0xA78B, 0xA78B, S, 1, true },
    { 0xA790, 0xA792, E, 1, true },
    { 0xA796, 0xA7A8, E, 1, true },
    { 0xA7B3, 0xA7B3, S, 928, true },
    { 0xA7B4, 0xA7BE, E, 1, true },
    { 0xA7C2, 0xA7C2, S, 1, true },
    { 0xA7C4, 0xA7C4, S, -48, true },
    { 0xA7C6, 0xA7C6, S, -35384, true },
    { 0xA7C7, 0xA7C9, E, 1, true },
    { 0xA7F5, 0xA7F5, S, 1, true },
    // Halfwidth and Fullwidth Forms
    { 0xFF21, 0xFF3A, S, 32, true },
    // Deseret, Osage, Old Hungarian, Warang Citi, Medefaidrin, Adlam
    { 0x10400, 0x10427, S, 40, true },
    { 0x104B0, 0x104D3, S, 40, true },
    { 0x10C80, 0x10CB2, S, 64, true },
    { 0x118A0, 0x118BF, S, 32, true },
    { 0x16E40, 0x16E5F, S, 32, true },
    { 0x1E900, 0x1E921, S, 34, true },
};

// Upper-case mappings that differ from reading kLower backwards; these win over it. A delta of 0 keeps a
// letter that kLower's reverse would otherwise change.
constexpr CaseRange kUpperExceptions[] = {
    { 0x01BF, 0x01BF, S, 0, true },
    { 0x01C5, 0x01C5, S, -1, true },
    { 0x01C8, 0x01C8, S, -1, true },
    { 0x01CB, 0x01CB, S, -1, true },
    { 0x01F2, 0x01F2, S, -1, true },
    { 0x03C2, 0x03C2, S, -32, true },
    { 0x1D79, 0x1D79, S, 0, true },
    { 0x1D7D, 0x1D7D, S, 0, true },
    { 0x1E95, 0x1E95, S, 0, true },
    { 0x1F50, 0x1F56, E, 0, true },
    { 0x1F76, 0x1F77, S, 98, true },
    { 0x1FF1, 0x1FF1, S, 0, true },
    { 0x1FF3, 0x1FF3, S, 9, true },
};

// UTF-8 byte count of a code point: 0x7FF needs 2 bytes, 0x800 needs 3.
constexpr int encodedLength(uint32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Runs at compile time. It refuses a zero step, an empty span, a range out of order or overlapping
// the previous one, and a mapping that changes the byte count at either end of the range.
template <size_t N> constexpr bool isSearchable(std::array<CaseRange, N> const& table)
{
    for (size_t i = 0; i < N; ++i) {
        CaseRange const& r = table[i];
        // The last code point must itself be a member, or the reversed range would end on a value
        // no member maps to.
        if (r.step == 0 || r.last < r.first || (r.last - r.first) % r.step != 0)
            return false;
        // Strictly increasing, non-overlapping starts let lookUp test a single candidate range.
        if (i > 0 && table[i - 1].last >= r.first)
            return false;
        // Converting in place needs every mapping to keep the encoded length.
        uint32_t to = r.first + r.delta;
        // A negative delta converts to uint32_t, and the unsigned addition wraps modulo 2^32 to
        // the intended target.
        uint32_t toLast = r.last + r.delta;
        if (encodedLength(r.first) != encodedLength(to) || encodedLength(r.last) != encodedLength(toLast))
            return false;
    }
    return true;
}

// std::array lets the templates deduce N and lets the checks index the table in a constant
// expression.
constexpr auto kLowerTable = std::to_array(kLower);
constexpr auto kUpperExceptionTable = std::to_array(kUpperExceptions);

// Sizes kUpperTable at compile time so it holds exactly the invertible ranges.
constexpr size_t invertibleCount()
{
    size_t n = 0;
    for (CaseRange const& r : kLower)
        n += r.invert ? 1 : 0;
    return n;
}

// Each invertible range moves to its targets with the delta negated: { 0x0041, 0x005A, S, 32 }
// becomes { 0x0061, 0x007A, S, -32 }. Shifting reorders ranges, for example Cherokee 0x13A0 +
// 38864 lands at 0xAB70, past Latin Extended-D, hence the sort.
constexpr auto kUpperTable = [] {
    std::array<CaseRange, invertibleCount()> table {};
    size_t n = 0;
    for (CaseRange const& r : kLower) {
        if (r.invert)
            table[n++] = { r.first + r.delta, r.last + r.delta, r.step, -r.delta, true };
    }
    std::sort(table.begin(), table.end(), [](CaseRange const& a, CaseRange const& b) { return a.first < b.first; });
    return table;
}();

static_assert(isSearchable(kLowerTable), "lower-case table must be sorted, disjoint and length-preserving");
static_assert(
    isSearchable(kUpperExceptionTable), "upper-case exceptions must be sorted, disjoint and length-preserving");
// If two invertible ranges land on overlapping targets, the sorted table fails the disjointness
// check here.
static_assert(isSearchable(kUpperTable), "two capitals lower to one letter: leave all but one out of the reverse");

// upper_bound finds the first range starting after cp, so only the range before it can hold cp.
// For 0x0102 that is { 0x0100, 0x0136, E, 1 }: the offset 2 is a multiple of the step, giving
// 0x0103. For 0x0101 the offset 1 is not, so the call returns false.
template <size_t N> bool lookUp(std::array<CaseRange, N> const& table, unsigned long cp, unsigned long& mapped)
{
    auto after = std::upper_bound(
        table.begin(), table.end(), cp, [](unsigned long value, CaseRange const& r) { return value < r.first; });
    if (after == table.begin())
        return false;
    CaseRange const& r = *(after - 1);
    if (cp > r.last || (cp - r.first) % r.step != 0)
        return false;
    // The arithmetic is signed so negative deltas subtract.
    mapped = static_cast<unsigned long>(static_cast<long>(cp) + r.delta);
    return true;
}

// The map must keep the UTF-8 byte count, which the static_asserts guarantee for the table-driven
// cases.
void convert(char* text, unsigned long (*map)(unsigned long))
{
    char* p = text;
    while (*p) {
        unsigned char byte = static_cast<unsigned char>(*p);
        // ASCII bytes are mapped directly, and the ASCII branches of both map functions return
        // ASCII, so the byte stays one byte.
        if (byte < 0x80) {
            *p = static_cast<char>(map(byte));
            ++p;
            continue;
        }
        char const* next = p;
        unsigned long cp;
        // On success next is left past the decoded character, and the final step uses it. On
        // failure only one byte is skipped, so a valid character right after a stray byte is still
        // decoded.
        if (!toCodePoint(next, cp)) {
            ++p; // not UTF-8: kept byte for byte
            continue;
        }
        unsigned long mapped = map(cp);
        if (mapped != cp) {
            // A separate pointer is used so fromCodePoint's writing leaves p at the character's
            // start for the advance below.
            char* out = p;
            fromCodePoint(mapped, out); // the tables guarantee the same encoded length
        }
        p += next - p;
    }
}

} // namespace

// ASCII takes a fast path. Every other code point is searched in kLower and comes back unchanged
// when no range holds it.
unsigned long lowerCodePoint(unsigned long cp)
{
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    unsigned long mapped;
    return lookUp(kLowerTable, cp, mapped) ? mapped : cp;
}

// Exceptions win: 0x01BF would become 0x01F7 by reversing kLower's { 0x01F7, -56 }, but its delta
// 0 keeps it. Title-case 0x01C5 goes to 0x01C4 through its -1 entry.
unsigned long upperCodePoint(unsigned long cp)
{
    if (cp < 0x80)
        return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    unsigned long mapped;
    if (lookUp(kUpperExceptionTable, cp, mapped) || lookUp(kUpperTable, cp, mapped))
        return mapped;
    return cp;
}

// A null pointer is ignored. The string's length never changes, since every mapping keeps each
// character's byte count.
void strlower(char* text)
{
    if (text)
        convert(text, lowerCodePoint);
}

// Same walk as strlower, with upperCodePoint doing the mapping.
void strupper(char* text)
{
    if (text)
        convert(text, upperCodePoint);
}
