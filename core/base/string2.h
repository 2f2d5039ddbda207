// ClsString, the one text type of the program (UTF-8 bytes, measured and sliced in bytes), with the helpers
// it shares with the containers: power-of-two growth, the UTF-8 codec, edit distance and replacement.
#pragma once

#include "core/base/caseMapping.h"
#include "core/base/hashKey.h"
#include "core/base/relocatable.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T> class ClsList;

// The smallest power of two >= n; 0 gives 0.
size_t nextPowerOf2(size_t n);
// Reallocates only when the power-of-two capacity for newCount differs from the one for oldCount (or ptr is
// null), so repeated growth costs a copy only each time a power of two is crossed. Null when realloc fails;
// ptr is then still valid and still the caller's.
void* reallocPower2(void* ptr, size_t oldCount, size_t newCount, size_t elementSize);
// For a buffer made elsewhere whose size in bytes is oldBytes: brings it to the power-of-two capacity.
void* reallocPower2_from_outside(void* ptr, size_t oldBytes, size_t newCount, size_t elementSize);

// The UTF-8 sequence that starts at p: its length and whether it is well-formed. An ill-formed one is its maximal
// subpart (Unicode 3.9): the lead byte and the bytes after it that could still have continued a well-formed
// sequence, at least one byte, which a writer replaces with one U+FFFD. A NUL is a well-formed sequence of its own;
// no byte that cannot continue the sequence is read past, so a terminator stops the look.
struct ClsUtf8Sequence {
    unsigned length;
    bool wellFormed;
};
ClsUtf8Sequence utf8SequenceAt(char const* p);

// Decodes one well-formed UTF-8 sequence at p and steps p past it. False, with cp 0 and p unchanged, at the
// terminator and at any byte that does not start a well-formed sequence (a stray continuation byte, an
// overlong form, an encoded surrogate, a value above U+10FFFF, a sequence cut short). A walk that must keep
// such text copies the byte at p unchanged and goes on with the next one.
bool toCodePoint(char const*& p, unsigned long& cp);
// Writes the UTF-8 form of cp (1 to 4 bytes) and steps out past it. 0, the surrogates U+D800-U+DFFF and values
// above U+10FFFF write one NUL byte, leave out where it was and give false.
bool fromCodePoint(unsigned long cp, char*& out);

// Edit distance over bytes, each insertion, deletion or substitution costing 1.
unsigned long levenshteinDistance(char const* a, char const* b);
// A new malloc'd text with every occurrence of from (counted without overlap) replaced by to; null when from
// does not occur or is empty.
char* str_replace(char const* text, char const* from, char const* to);

class ClsString {
public:
    // What the searches return when there is no match.
    static constexpr size_t NotFound = ~size_t(0);

    ClsString() = default;
    ClsString(ClsString const& other)
    {
        if (other.m_pString)
            Fill(other.m_pString, other.Length());
    }
    ClsString(ClsString&& other) noexcept;
    ClsString(char const* text) { Copy(text); }
    // Exactly n bytes, NUL bytes included; n = 0 keeps an empty buffer.
    ClsString(char const* bytes, unsigned long n);
    explicit ClsString(long long value);
    explicit ClsString(unsigned long long value);
    // "%f" with a decimal point whatever the process locale: these are data forms (core/base/numberText.h).
    explicit ClsString(float value);
    explicit ClsString(double value);
    ~ClsString() { Free(); }

    ClsString& operator=(ClsString const& other);
    ClsString& operator=(ClsString&& other) noexcept;
    ClsString& operator=(char const* text);

    // An other without a buffer leaves this one without a buffer; an empty buffer is copied as one.
    void Copy(ClsString const& other);
    // A null pointer or an empty text leaves no buffer.
    void Copy(char const* text);
    void Free();
    // Takes ownership of a malloc'd NUL-terminated text.
    void Attach(char* text);
    // Hands the buffer to the caller, who releases it with free; the string becomes empty.
    char* Detach();
    // Room for n bytes and a terminator, for the caller to fill; the length is measured again on next use.
    char* Alloc(unsigned long n);

    // False, with the string unchanged, when the text cannot be formatted. The string's own text may be among
    // the arguments (as (char const*)s): the result goes into a new buffer.
    bool Format(char const* format, ...) __attribute__((format(printf, 2, 3)));
    // The number of fields converted.
    int Scan(char const* format, ...) const __attribute__((format(scanf, 2, 3)));

    operator char const*() const { return m_pString ? m_pString : s_empty; }
    size_t Length() const { return m_nLength ? m_nLength : MeasuredLength(); }
    bool IsEmpty() const { return Length() == 0; }
    bool HasContent() const { return !IsEmpty(); }

    // Byte equality; no buffer, an empty buffer and a null pointer are all the empty text.
    bool operator==(ClsString const& other) const;
    bool operator==(char const* text) const;
    // Bytes compare as signed values, so UTF-8 sequences sort before ASCII; no buffer sorts before any buffer.
    bool operator<(ClsString const& other) const;
    bool operator>(ClsString const& other) const { return other < *this; }
    // strcmp-style. Ignoring case compares the lower-case copies of both strings.
    int Compare(ClsString const& other, bool ignoreCase = false) const;
    // Ignoring case lowers only this string: text is expected in lower case already ("content-length").
    int Compare(char const* text, bool ignoreCase = false) const;

    size_t Find(ClsString const& needle, bool ignoreCase = false) const;
    // Ignoring case lowers only this string, as Compare does.
    size_t Find(char const* needle, bool ignoreCase = false) const;
    // The first match at or after byte start, counted from the beginning of the text.
    size_t Find(unsigned long start, char const* needle) const;
    // The number of pieces Split gives: 0 without a buffer.
    size_t Count(char const* separator) const;

    ClsString Left(unsigned long n) const;
    // Empty when n is more than the length.
    ClsString Right(unsigned long n) const;
    ClsString Mid(unsigned long start) const;
    // A range past the end is reported and cut to the bytes that exist.
    ClsString Mid(unsigned long start, unsigned long count) const;
    ClsString Lower() const;
    ClsString Upper() const;

    void Append(ClsString const& other);
    void Append(char const* text);
    ClsString& operator+=(ClsString const& other);
    ClsString& operator+=(char const* text);
    // Appends nothing for a value fromCodePoint cannot encode.
    void AddCodePoint(unsigned long cp);
    void Replace(char const* from, char const* to);
    // Drops leading and trailing spaces and tabs, of every line when eachLine is set.
    void Trim(bool eachLine);
    // Appends the pieces between the separators to out, empty ones included; nothing without a buffer.
    bool Split(char const* separator, ClsList<ClsString>& out) const;

    // Whether every byte, NUL bytes included, belongs to a well-formed UTF-8 sequence.
    bool IsUtf8() const;
    // The number of code points: the bytes that do not continue a UTF-8 sequence.
    size_t CodePoints() const;
    // The code point that starts at byte pos, stepping pos past it. At the terminator: 0, pos steps by one.
    // A byte that starts no well-formed sequence is read alone as the Latin-1 character of its value, so a
    // walk over damaged text neither stops nor skips.
    unsigned long NextCodePoint(unsigned long& pos) const;
    unsigned long CodePointAt(unsigned long pos) const;
    // 1.0 for equal texts, falling towards 0.0 with the edit distance.
    double Similarity(ClsString const& other) const;

private:
    // The buffer of a string that has none yet: n bytes and a terminator. No buffer when the heap is exhausted.
    void Fill(char const* bytes, size_t n);
    // Brings the buffer to the capacity for newLength bytes; on failure the string is left without a buffer.
    bool resize(size_t oldLength, size_t newLength);
    // Replaces or extends the text with n bytes that may lie inside this string's own buffer.
    bool assign(char const* bytes, size_t n);
    bool append(char const* bytes, size_t n);
    void changed();
    char const* lowered() const;
    // Measures a text that has no length yet (an empty one, or one just filled through Alloc).
    size_t MeasuredLength() const;

    static char const s_empty[1];

    mutable size_t m_nLength = 0; // 0 also means not measured yet
    char* m_pString = nullptr;
    mutable char* m_pLower = nullptr; // made on the first case-insensitive comparison, dropped on change
};

ClsString operator+(ClsString const& a, ClsString const& b);
ClsString operator+(ClsString const& a, char const* b);
ClsString operator+(char const* a, ClsString const& b);

template <> struct ClsRelocatable<ClsString> : std::true_type {
};

// djb2 over the bytes read as signed values. It fixes the order of every string-keyed map and so the member
// order of the JSON the program writes: never change it.
template <> inline uint64_t HashKey<ClsString>(ClsString const& key)
{
    uint64_t hash = 5381;
    char const* text = key;
    for (size_t i = 0, n = key.Length(); i < n; ++i)
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(text[i])));
    return hash;
}
