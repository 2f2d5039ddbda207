#include "core/base/lineBreaks.h"

#include <algorithm>
#include <iterator>

namespace {

struct Range {
    unsigned long first;
    unsigned long last;
};

// In code point order. Hangul (the jamo, the compatibility jamo at U+3130-318F and the syllables) is left out: Korean
// breaks at its spaces.
constexpr Range kUnspaced[] = {
    { 0x2E80, 0x2FDF }, // CJK radicals, Kangxi radicals
    { 0x2FF0, 0x2FFF }, // ideographic description characters
    { 0x3000, 0x303F }, // CJK symbols and punctuation
    { 0x3040, 0x30FF }, // hiragana, katakana
    { 0x3100, 0x312F }, // bopomofo
    { 0x3190, 0x31FF }, // kanbun, bopomofo extended, CJK strokes, small katakana
    { 0x3200, 0x33FF }, // enclosed CJK letters, CJK compatibility
    { 0x3400, 0x4DBF }, // ideographs, extension A
    { 0x4E00, 0x9FFF }, // ideographs
    { 0xA000, 0xA4CF }, // Yi
    { 0xF900, 0xFAFF }, // compatibility ideographs
    { 0xFE30, 0xFE4F }, // CJK compatibility forms
    { 0xFF00, 0xFF9F }, // full-width forms, half-width katakana
    { 0xFFE0, 0xFFE6 }, // full-width signs
    { 0x1B000, 0x1B2FF }, // kana supplement and extensions, Nushu
    { 0x20000, 0x2FFFD }, // ideographs, extensions B to F
    { 0x30000, 0x3FFFD }, // ideographs, extensions G and H
};

// Characters a line may not begin with, in code point order: closing brackets and quotes, the stops and
// commas, the ideographic space (U+3000, which ends the phrase before it), small kana, the iteration and
// prolonged sound marks, and the ellipses that run on from the word before.
constexpr char32_t kNoBreakBefore[] = { U'!', U')', U',', U'.', U':', U';', U'?', U']', U'}', U'’', U'”', U'‥', U'…',
    U'‼', U'⁇', U'⁈', U'⁉', U'\u3000', U'、', U'。', U'々', U'〉', U'》', U'」', U'』', U'】', U'〕', U'〗', U'〙',
    U'〛', U'〜', U'〞', U'〟', U'〻', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ゕ',
    U'ゖ', U'゛', U'゜', U'ゝ', U'ゞ', U'゠', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ',
    U'ヵ', U'ヶ', U'・', U'ー', U'ヽ', U'ヾ', U'ㇰ', U'ㇱ', U'ㇲ', U'ㇳ', U'ㇴ', U'ㇵ', U'ㇶ', U'ㇷ', U'ㇸ', U'ㇹ',
    U'ㇺ', U'ㇻ', U'ㇼ', U'ㇽ', U'ㇾ', U'ㇿ', U'！', U'）', U'，', U'．', U'：', U'；', U'？', U'］', U'｝', U'｠',
    U'｡', U'｣', U'､', U'･', U'ｧ', U'ｨ', U'ｩ', U'ｪ', U'ｫ', U'ｬ', U'ｭ', U'ｮ', U'ｯ', U'ｰ', U'ﾞ', U'ﾟ' };

// Characters a line may not end with, in code point order: the opening brackets and quotes. A "]" too: in
// lyrics a chord in brackets stands over the syllable after it, which a break there would part it from.
constexpr char32_t kNoBreakAfter[] = { U'(', U'[', U']', U'{', U'‘', U'“', U'〈', U'《', U'「', U'『', U'【', U'〔',
    U'〖', U'〘', U'〚', U'〝', U'（', U'［', U'｛', U'｟', U'｢' };

// Looked up by binary search.
static_assert(std::is_sorted(std::begin(kNoBreakBefore), std::end(kNoBreakBefore)));
static_assert(std::is_sorted(std::begin(kNoBreakAfter), std::end(kNoBreakAfter)));
static_assert(std::adjacent_find(std::begin(kUnspaced), std::end(kUnspaced), [](Range const& a, Range const& b) {
    return a.first > a.last || a.last >= b.first;
}) == std::end(kUnspaced));

template <size_t N> bool Listed(char32_t const (&list)[N], unsigned long c)
{
    return std::binary_search(std::begin(list), std::end(list), c);
}

} // namespace

bool IsUnspacedCharacter(unsigned long c)
{
    auto const range = std::upper_bound(
        std::begin(kUnspaced), std::end(kUnspaced), c, [](unsigned long x, Range const& r) { return x < r.first; });
    return range != std::begin(kUnspaced) && c <= std::prev(range)->last;
}

bool MayBreakBetweenWide(unsigned long before, unsigned long after)
{
    if (!IsUnspacedCharacter(before) && !IsUnspacedCharacter(after))
        return false;
    return !Listed(kNoBreakAfter, before) && !Listed(kNoBreakBefore, after);
}
