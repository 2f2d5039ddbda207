/*
 * Implements ClsString, a heap text whose buffer is sized to a power of two, so most appends reuse
 * the buffer; alongside it are UTF-8 helpers and free text helpers. Changes made through resize or
 * Free drop m_pLower, the lowercase copy that lowered builds lazily for case-insensitive
 * comparison and search. assign and append notice when their source lies inside the string's own
 * buffer and copy from it before or after reallocating as needed. The number constructors format
 * through FormatSixDecimals or Format, so a decimal point is written whatever the locale.
 */
#include "core/base/string2.h"
#include "core/base/list.h"
#include "core/base/numberText.h"
#include "core/base/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Handed out in place of a missing buffer or a null argument, so readers still get a terminated
// empty text.
char const ClsString::s_empty[1] = "";

// Smallest power of two not below n; 0 and 1 come back unchanged. For n = 5, n - 1 = 4 has 61
// leading zero bits, so the result is 1 << 3 = 8. For n = 9, 8 has 60, giving 16.
size_t nextPowerOf2(size_t n)
{
    if (n <= 1)
        return n;
    return size_t(1) << (64 - __builtin_clzl(n - 1));
}

// The block is taken to have the capacity above oldCount. When newCount rounds to the same power
// of two, the block is returned untouched: growing from 5 to 7 keeps capacity 8 and calls no
// realloc. A null ptr goes straight to realloc.
void* reallocPower2(void* ptr, size_t oldCount, size_t newCount, size_t elementSize)
{
    size_t capacity = nextPowerOf2(newCount);
    if (ptr && capacity == nextPowerOf2(oldCount))
        return ptr;
    return realloc(ptr, capacity * elementSize);
}

// Takes the current size in bytes rather than as a count, for a buffer allocated elsewhere. The
// block is left alone only when that size already equals the rounded new size.
void* reallocPower2_from_outside(void* ptr, size_t oldBytes, size_t newCount, size_t elementSize)
{
    size_t bytes = nextPowerOf2(newCount) * elementSize;
    if (ptr && bytes == oldBytes)
        return ptr;
    return realloc(ptr, bytes);
}

// ---- UTF-8 ----

ClsUtf8Sequence utf8SequenceAt(char const* p)
{
    // Gives how many bytes the sequence at p spans and whether it is well formed. For a malformed
    // one the length is where the check failed, so a caller that skips by it resumes at the
    // offending byte. A terminator after a lead byte fails the continuation test, so reading stops
    // there.
    auto const* bytes = reinterpret_cast<unsigned char const*>(p);
    unsigned char const lead = bytes[0];
    if (lead < 0x80)
        return { 1, true };
    // The second byte's range excludes the overlong forms, the surrogates and values above U+10FFFF.
    unsigned count;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        // For example, E0 9F BF would spell U+07FF in three bytes, and ED A0 80 would be U+D800;
        // the bounds set here refuse both.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        // F4 90 80 80 would be U+110000, hence F4's ceiling of 8F.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return { 1, false };
    }
    if (bytes[1] < low || bytes[1] > high)
        return { 1, false };
    for (unsigned i = 2; i < count; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return { i, false };
    }
    return { count, true };
}

// Decodes one sequence and advances p past it. On a terminator or a malformed sequence, p stays
// put, cp is 0 and the result is false.
bool toCodePoint(char const*& p, unsigned long& cp)
{
    cp = 0;
    ClsUtf8Sequence const sequence = utf8SequenceAt(p);
    if (*p == 0 || !sequence.wellFormed)
        return false;
    auto const* bytes = reinterpret_cast<unsigned char const*>(p);
    // Keeps the payload bits of the lead byte by sequence length. For E2 82 AC: E2 & 0F = 2, then
    // (2 << 6 | 02) << 6 | 2C = 0x20AC.
    static constexpr unsigned char s_leadBits[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
    unsigned long value = bytes[0] & s_leadBits[sequence.length];
    for (unsigned i = 1; i < sequence.length; ++i)
        value = value << 6 | (bytes[i] & 0x3F);
    cp = value;
    p += sequence.length;
    return true;
}

// Writes cp as UTF-8 at out and advances out; the caller provides room for four bytes. For 0,
// surrogates and values above U+10FFFF it writes only a terminator, leaves out where it was, and
// returns false.
bool fromCodePoint(unsigned long cp, char*& out)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *out = 0;
        return false;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    if (cp < 0x80) {
        bytes[0] = static_cast<unsigned char>(cp);
        out += 1;
    } else if (cp < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        out += 2;
    } else if (cp < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        bytes[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        out += 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
        bytes[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        out += 4;
    }
    return true;
}

// ---- free text helpers ----

unsigned long levenshteinDistance(char const* a, char const* b)
{
    // The edit distance counts bytes, not code points; each insertion, deletion or substitution of
    // one byte costs 1.
    size_t lengthA = strlen(a);
    size_t lengthB = strlen(b);
    // Two rows of the matrix are all the recurrence reads.
    auto* row = static_cast<uint32_t*>(malloc((lengthB + 1) * 2 * sizeof(uint32_t)));
    if (!row)
        return lengthA > lengthB ? lengthA : lengthB; // as far apart as two texts of these lengths can be
    // previous holds row i - 1 of the distance table and current holds row i. Row 0 is 0..lengthB,
    // the cost of building each prefix of b from nothing.
    uint32_t* previous = row;
    uint32_t* current = row + lengthB + 1;
    for (size_t j = 0; j <= lengthB; ++j)
        previous[j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= lengthA; ++i) {
        current[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= lengthB; ++j) {
            // Equal bytes cost nothing. Otherwise the cost is one more than the cheapest of
            // substitution (diagonal), deletion (above) and insertion (left). For "cat" and "cut"
            // only the middle byte differs, so the distance is 1.
            if (a[i - 1] == b[j - 1]) {
                current[j] = previous[j - 1];
            } else {
                uint32_t least = previous[j - 1];
                if (previous[j] < least)
                    least = previous[j];
                if (current[j - 1] < least)
                    least = current[j - 1];
                current[j] = least + 1;
            }
        }
        // After the swap, previous holds the row just finished, which is why the answer is read
        // from previous.
        uint32_t* swap = previous;
        previous = current;
        current = swap;
    }
    unsigned long distance = previous[lengthB];
    free(row);
    return distance;
}

// Returns a malloc'd copy of text with each non-overlapping match of from replaced, scanning left
// to right. It returns null when nothing matched, when from is null or empty, or when memory runs
// out. A null to deletes the matches.
char* str_replace(char const* text, char const* from, char const* to)
{
    if (!text || !from || !*from)
        return nullptr;
    if (!to)
        to = "";
    size_t fromLength = strlen(from);
    size_t toLength = strlen(to);
    // Counting first sizes the result exactly. For "aaa" with from "aa" and to "b", the search
    // resumes after the match, so there is one hit: 3 - 2 + 1 = 2 bytes, "ba".
    size_t count = 0;
    for (char const* hit = strstr(text, from); hit; hit = strstr(hit + fromLength, from))
        ++count;
    if (count == 0)
        return nullptr;
    size_t length = strlen(text) - count * fromLength + count * toLength;
    char* result = static_cast<char*>(malloc(length + 1));
    if (!result)
        return nullptr;
    char* out = result;
    char const* rest = text;
    for (char const* hit = strstr(rest, from); hit; hit = strstr(rest, from)) {
        memcpy(out, rest, hit - rest);
        out += hit - rest;
        memcpy(out, to, toLength);
        out += toLength;
        rest = hit + fromLength;
    }
    strcpy(out, rest);
    return result;
}

// ---- ClsString: storage ----

ClsString::ClsString(ClsString&& other) noexcept
    : m_nLength(other.m_nLength)
    , m_pString(other.m_pString)
    , m_pLower(other.m_pLower)
{
    // The source is left without a buffer, so its destructor frees nothing.
    other.m_nLength = 0;
    other.m_pString = nullptr;
    other.m_pLower = nullptr;
}

ClsString::ClsString(char const* bytes, unsigned long n)
{
    if (bytes)
        Fill(bytes, n);
}

ClsString::ClsString(long long value)
{
    Format("%lld", value);
}

ClsString::ClsString(unsigned long long value)
{
    Format("%llu", value);
}

// The float is widened to double and printed with six decimals and a point, as "%lf" would print
// it in the C locale.
ClsString::ClsString(float value)
    : ClsString(FormatSixDecimals(static_cast<double>(value)))
{
}

ClsString::ClsString(double value)
    : ClsString(FormatSixDecimals(value))
{
}

ClsString& ClsString::operator=(ClsString const& other)
{
    Copy(other);
    return *this;
}

// Swaps instead of freeing: the old buffer and lowered copy pass to other, which frees them when
// it goes.
ClsString& ClsString::operator=(ClsString&& other) noexcept
{
    size_t length = m_nLength;
    char* text = m_pString;
    char* lower = m_pLower;
    m_nLength = other.m_nLength;
    m_pString = other.m_pString;
    m_pLower = other.m_pLower;
    other.m_nLength = length;
    other.m_pString = text;
    other.m_pLower = lower;
    return *this;
}

ClsString& ClsString::operator=(char const* text)
{
    Copy(text);
    return *this;
}

// A new string has neither a buffer to reuse nor a lowered copy to drop: it takes its buffer straight from the
// heap. Parse trees make one such string per node.
void ClsString::Fill(char const* bytes, size_t n)
{
    m_pString = static_cast<char*>(malloc(nextPowerOf2(n + 1)));
    // On failure m_pString stays null and the length is not touched.
    if (!m_pString)
        return;
    memcpy(m_pString, bytes, n);
    m_pString[n] = 0;
    m_nLength = n;
}

void ClsString::Copy(ClsString const& other)
{
    // Copying a string onto itself changes nothing.
    if (&other == this)
        return;
    // A source without a buffer makes this string release its own buffer rather than keep an empty
    // allocation.
    if (!other.m_pString) {
        Free();
        return;
    }
    assign(other.m_pString, other.Length());
}

void ClsString::Copy(char const* text)
{
    // A null or empty text releases the buffer, so an empty string built this way holds no
    // allocation.
    if (!text || !*text) {
        Free();
        return;
    }
    assign(text, strlen(text));
}

void ClsString::Free()
{
    free(m_pString);
    // Few strings are ever compared ignoring case.
    if (m_pLower)
        free(m_pLower);
    m_pString = nullptr;
    m_pLower = nullptr;
    m_nLength = 0;
}

// Takes over a malloc'd text and resizes it to the power-of-two capacity the other paths expect.
// If that resize fails, the text is freed and the string stays empty.
void ClsString::Attach(char* text)
{
    Free();
    if (!text)
        return;
    size_t length = strlen(text);
    char* sized = static_cast<char*>(reallocPower2_from_outside(text, length, nextPowerOf2(length + 1), 1));
    if (!sized) {
        free(text);
        return;
    }
    m_pString = sized;
    m_nLength = length;
}

char* ClsString::Detach()
{
    // Clearing m_pString before Free hands the buffer to the caller, who must free it; the lowered
    // copy is still dropped.
    char* text = m_pString;
    m_pString = nullptr;
    Free();
    return text;
}

// Makes room for n bytes plus a terminator and returns the buffer for the caller to fill. A
// terminator sits at n as well, so filling all n bytes still leaves a terminated text; the length
// stays 0 until it is measured.
char* ClsString::Alloc(unsigned long n)
{
    if (!resize(Length(), n))
        return nullptr;
    m_pString[0] = 0;
    m_pString[n] = 0;
    m_nLength = 0;
    return m_pString;
}

bool ClsString::resize(size_t oldLength, size_t newLength)
{
    // The text is about to change, so the lowered copy goes first.
    changed();
    void* sized = reallocPower2(m_pString, oldLength + 1, newLength + 1, 1);
    if (!sized) {
        if (m_pString && newLength <= oldLength)
            return true; // a buffer that could not shrink is still large enough
        // A failed growth releases the text. The caller then sees false and an empty string, never
        // a buffer too small for what it writes next.
        Free();
        return false;
    }
    m_pString = static_cast<char*>(sized);
    return true;
}

bool ClsString::assign(char const* bytes, size_t n)
{
    size_t length = Length();
    if (m_pString && bytes >= m_pString && bytes <= m_pString + length) {
        // Part of our own text: it is no longer than the text, so move it down before the buffer may shrink.
        memmove(m_pString, bytes, n);
        m_pString[n] = 0;
        m_nLength = n;
        // The text already sits at the start of the buffer, so only the capacity shrinks.
        // Assigning "hello" its own "llo" leaves "llo", and the capacity goes from 8 to 4.
        return resize(length, n);
    }
    if (!resize(length, n))
        return false;
    memcpy(m_pString, bytes, n);
    m_pString[n] = 0;
    m_nLength = n;
    return true;
}

bool ClsString::append(char const* bytes, size_t n)
{
    size_t length = Length();
    // Whether bytes lie inside the buffer must be decided while the old buffer is still valid.
    // Appending "ab" to itself copies from offset 0 into the grown buffer, giving "abab".
    bool own = m_pString && bytes >= m_pString && bytes <= m_pString + length;
    size_t offset = own ? static_cast<size_t>(bytes - m_pString) : 0;
    if (!resize(length, length + n))
        return false;
    // Growing may have moved our own text: find the bytes again in the new buffer.
    memmove(m_pString + length, own ? m_pString + offset : bytes, n);
    m_pString[length + n] = 0;
    m_nLength = length + n;
    return true;
}

void ClsString::changed()
{
    if (m_pLower) {
        free(m_pLower);
        m_pLower = nullptr;
    }
}

// Builds the lowercase copy on first need and keeps it until the text changes. If strdup fails,
// the original text is returned, so a case-insensitive comparison then compares exactly.
char const* ClsString::lowered() const
{
    if (!m_pString)
        return s_empty;
    if (!m_pLower) {
        m_pLower = strdup(m_pString);
        if (!m_pLower)
            return m_pString;
        strlower(m_pLower);
    }
    return m_pLower;
}

// ---- formatting ----

bool ClsString::Format(char const* format, ...)
{
    // Most results fit the 256-byte stack buffer and are assigned in one step. For a longer one,
    // vsnprintf's return gives the full length, and the copied argument list formats it a second
    // time.
    char first[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // vsnprintf consumes a va_list, hence the copy kept for the second pass.
    va_copy(again, args);
    int n = vsnprintf(first, sizeof first, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return false;
    }
    if (static_cast<size_t>(n) < sizeof first) {
        va_end(again);
        return assign(first, n);
    }
    // The arguments may point into this string's text, so the long result goes into a buffer of its own.
    size_t length = static_cast<size_t>(n);
    char* text = static_cast<char*>(malloc(nextPowerOf2(length + 1)));
    int second = text ? vsnprintf(text, length + 1, format, again) : -1;
    va_end(again);
    // Free waits until after the second pass, since up to then the arguments may still read this
    // text.
    Free();
    if (second < 0) {
        free(text);
        return false;
    }
    m_pString = text;
    m_nLength = length;
    return true;
}

int ClsString::Scan(char const* format, ...) const
{
    va_list args;
    va_start(args, format);
    // The count of fields filled is returned as vsscanf gives it, EOF included.
    int fields = vsscanf(*this, format, args);
    va_end(args);
    return fields;
}

// ---- reading and comparing ----

size_t ClsString::MeasuredLength() const
{
    if (!m_pString)
        return 0;
    // A length of 0 is taken to mean not yet measured, so strlen runs and the result is stored.
    // After Alloc, this picks up whatever the caller wrote.
    if (m_nLength == 0)
        m_nLength = strlen(m_pString);
    return m_nLength;
}

bool ClsString::operator==(ClsString const& other) const
{
    size_t length = Length();
    // Lengths are compared first, then memcmp covers exactly that many bytes, so text holding zero
    // bytes compares whole.
    return length == other.Length() && memcmp(static_cast<char const*>(*this), other, length) == 0;
}

bool ClsString::operator==(char const* text) const
{
    if (!text)
        text = s_empty;
    size_t length = Length();
    return strlen(text) == length && memcmp(static_cast<char const*>(*this), text, length) == 0;
}

bool ClsString::operator<(ClsString const& other) const
{
    // A string without a buffer sorts before one with a buffer, even an empty one, and ties with
    // another without one.
    if (!m_pString || !other.m_pString)
        return other.m_pString != nullptr && m_pString == nullptr;
    // Bytes compare as signed char, so bytes from 0x80 up, the UTF-8 multi-byte bytes, sort before
    // ASCII, unlike with strcmp.
    auto const* a = reinterpret_cast<signed char const*>(m_pString);
    auto const* b = reinterpret_cast<signed char const*>(other.m_pString);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b;
}

int ClsString::Compare(ClsString const& other, bool ignoreCase) const
{
    // Both sides go through lowered, so each keeps its lowercase copy cached for later calls.
    if (ignoreCase)
        return strcmp(lowered(), other.lowered());
    return strcmp(*this, other);
}

int ClsString::Compare(char const* text, bool ignoreCase) const
{
    if (!text)
        text = s_empty;
    // Only this side is lowered and text is compared as given: ignoring case, "ABC" compares equal
    // to "abc" but not to "ABC".
    return strcmp(ignoreCase ? lowered() : static_cast<char const*>(*this), text);
}

// ---- searching ----

size_t ClsString::Find(ClsString const& needle, bool ignoreCase) const
{
    // A string without a buffer finds nothing, not even an empty needle.
    if (!m_pString)
        return NotFound;
    char const* haystack = ignoreCase ? lowered() : m_pString;
    char const* hit = strstr(haystack, ignoreCase ? needle.lowered() : static_cast<char const*>(needle));
    return hit ? static_cast<size_t>(hit - haystack) : NotFound;
}

size_t ClsString::Find(char const* needle, bool ignoreCase) const
{
    if (!m_pString)
        return NotFound;
    char const* haystack = ignoreCase ? lowered() : m_pString;
    // Unlike the overload above, this needle is never lowered; only the haystack is.
    char const* hit = strstr(haystack, needle ? needle : s_empty);
    return hit ? static_cast<size_t>(hit - haystack) : NotFound;
}

size_t ClsString::Find(unsigned long start, char const* needle) const
{
    // The result counts from the start of the text, not from start. A start at or past the end
    // finds nothing.
    if (!m_pString || start >= Length())
        return NotFound;
    char const* hit = strstr(m_pString + start, needle ? needle : s_empty);
    return hit ? static_cast<size_t>(hit - m_pString) : NotFound;
}

size_t ClsString::Count(char const* separator) const
{
    // Gives the pieces Split would make: one more than the non-overlapping separator matches, so
    // "a,b,,c" with "," gives 4. A null or empty separator gives 1, and a string without a buffer
    // gives 0.
    if (!m_pString)
        return 0;
    size_t separatorLength = separator ? strlen(separator) : 0;
    if (separatorLength == 0)
        return 1;
    size_t pieces = 1;
    for (char const* hit = strstr(m_pString, separator); hit; hit = strstr(hit + separatorLength, separator))
        ++pieces;
    return pieces;
}

// ---- slicing ----

ClsString ClsString::Left(unsigned long n) const
{
    if (!m_pString)
        return ClsString();
    size_t length = Length();
    // An n past the length yields the whole text.
    return ClsString(m_pString, n < length ? n : length);
}

ClsString ClsString::Right(unsigned long n) const
{
    size_t length = Length();
    // An n beyond the length yields an empty string, not the whole text as Left gives.
    if (!m_pString || n > length)
        return ClsString();
    return ClsString(m_pString + length - n, n);
}

ClsString ClsString::Mid(unsigned long start) const
{
    size_t length = Length();
    if (start >= length)
        return ClsString();
    return ClsString(m_pString + start, length - start);
}

ClsString ClsString::Mid(unsigned long start, unsigned long count) const
{
    size_t length = Length();
    // An out-of-range request is reported, then clipped: Mid(3, 10) on "hello" returns "lo".
    if (start > length || count > length - start) {
        Assert("count >= 0 && (start + count) <= Length()", __FILE__, __LINE__);
        if (start >= length)
            return ClsString();
        count = length - start;
    }
    if (count == 0)
        return ClsString();
    return ClsString(m_pString + start, count);
}

ClsString ClsString::Lower() const
{
    ClsString result;
    // Reuses the cached lowercase copy when there is one. Otherwise it lowers a fresh copy and
    // leaves this string's cache unbuilt.
    if (m_pLower) {
        result.Copy(m_pLower);
    } else {
        result.Copy(*this);
        strlower(result.m_pString);
    }
    return result;
}

ClsString ClsString::Upper() const
{
    ClsString result(*this);
    strupper(result.m_pString);
    return result;
}

ClsString operator+(ClsString const& a, ClsString const& b)
{
    ClsString result(a);
    result.Append(b);
    return result;
}

ClsString operator+(ClsString const& a, char const* b)
{
    ClsString result(a);
    result.Append(b);
    return result;
}

ClsString operator+(char const* a, ClsString const& b)
{
    ClsString result(a);
    result.Append(b);
    return result;
}

// ---- changing ----

void ClsString::Append(ClsString const& other)
{
    size_t n = other.Length();
    // Appending nothing still drops the lowered copy, just as a real append would through resize.
    if (n == 0) {
        changed();
        return;
    }
    append(other.m_pString, n);
}

void ClsString::Append(char const* text)
{
    if (!text || !*text) {
        changed();
        return;
    }
    append(text, strlen(text));
}

ClsString& ClsString::operator+=(ClsString const& other)
{
    Append(other);
    return *this;
}

ClsString& ClsString::operator+=(char const* text)
{
    Append(text);
    return *this;
}

void ClsString::AddCodePoint(unsigned long cp)
{
    // Four bytes is the longest UTF-8 sequence. A code point that fromCodePoint refuses adds
    // nothing.
    char encoded[4];
    char* end = encoded;
    if (fromCodePoint(cp, end))
        append(encoded, end - encoded);
}

void ClsString::Replace(char const* from, char const* to)
{
    // str_replace returns null when nothing matched, leaving the text and its buffer as they were.
    // Otherwise Attach frees the old text and takes the new one.
    if (char* replaced = str_replace(m_pString, from, to))
        Attach(replaced);
}

// Strips spaces and tabs from the ends of the text, or of each line when eachLine is set, in one
// pass that writes over the text in place. Inner runs are held back and written only when a
// non-blank byte follows on the same line: "  a  b \n c " gives "a  b\nc".
void ClsString::Trim(bool eachLine)
{
    if (!m_pString)
        return;
    size_t oldLength = Length();
    // Spaces and tabs never occur inside a multi-byte UTF-8 sequence, so walking bytes finds the same
    // whitespace as walking code points, and every other byte, well-formed or not, is copied unchanged.
    char* write = m_pString;
    char const* held = nullptr; // a run of inner whitespace, written only if more text follows on its line
    size_t heldLength = 0;
    bool lineHasText = false;
    for (char const* read = m_pString; *read; ++read) {
        char c = *read;
        if (c == ' ' || c == '\t') {
            if (lineHasText) {
                if (heldLength == 0)
                    held = read;
                ++heldLength;
            }
            continue;
        }
        if (eachLine && (c == '\r' || c == '\n')) {
            heldLength = 0;
            lineHasText = false;
            *write++ = c;
            continue;
        }
        if (heldLength > 0) {
            // memmove is used because the held run lies in the same buffer, at or ahead of write.
            memmove(write, held, heldLength);
            write += heldLength;
            heldLength = 0;
        }
        *write++ = c;
        lineHasText = true;
    }
    *write = 0;
    size_t length = static_cast<size_t>(write - m_pString);
    // The capacity follows the shorter text. By resize's rule a failed shrink keeps the old
    // buffer, which still holds it.
    resize(oldLength, length);
    m_nLength = length;
}

bool ClsString::Split(char const* separator, ClsList<ClsString>& out) const
{
    // A string without a buffer adds nothing and reports success.
    if (!m_pString)
        return true;
    size_t start = 0;
    size_t separatorLength = separator ? strlen(separator) : 0;
    if (separatorLength > 0) {
        for (size_t hit = Find(start, separator); hit != NotFound; hit = Find(start, separator)) {
            out.AddTail(ClsString(m_pString + start, hit - start));
            start = hit + separatorLength;
        }
    }
    // Pieces are appended to out without clearing it. The last piece, empty after a trailing
    // separator, is added too, and only its AddTail result is returned.
    return out.AddTail(ClsString(m_pString + start, Length() - start));
}

// ---- code points and similarity ----

bool ClsString::IsUtf8() const
{
    char const* text = *this;
    size_t const length = Length();
    for (size_t at = 0; at < length;) {
        // A zero byte inside the length counts as a well-formed one-byte sequence.
        ClsUtf8Sequence const sequence = utf8SequenceAt(text + at);
        if (!sequence.wellFormed)
            return false;
        at += sequence.length;
    }
    return true;
}

size_t ClsString::CodePoints() const
{
    char const* text = *this;
    size_t count = 0;
    for (size_t at = 0, length = Length(); at < length; at++) {
        // Counts the bytes that are not continuation bytes (10xxxxxx), so "é" (C3 A9) counts once.
        // Malformed text is counted the same way, without validation.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            count++;
    }
    return count;
}

unsigned long ClsString::NextCodePoint(unsigned long& pos) const
{
    // Decodes the code point at byte offset pos and moves pos past it. A malformed byte comes back
    // as its own value and pos advances by one, so a loop always moves on. At the terminator, pos
    // moves by one and 0 comes back; beyond the length, pos stays and 0 comes back.
    size_t length = Length();
    if (!m_pString || pos > length)
        return 0;
    char const* p = m_pString + pos;
    if (*p == 0) {
        ++pos;
        return 0;
    }
    unsigned long cp;
    char const* next = p;
    if (toCodePoint(next, cp)) {
        pos += next - p;
        return cp;
    }
    ++pos;
    return static_cast<unsigned char>(*p);
}

unsigned long ClsString::CodePointAt(unsigned long pos) const
{
    // pos is a copy here, so the caller's offset does not move.
    return NextCodePoint(pos);
}

double ClsString::Similarity(ClsString const& other) const
{
    // 1 for identical texts, falling toward 0 as more bytes must change. "kitten" and "sitting"
    // are 3 edits apart over 7 bytes: 1 - 3/7, about 0.571. Two empty strings count as identical.
    size_t longer = Length() > other.Length() ? Length() : other.Length();
    if (longer == 0)
        return 1.0;
    return 1.0 - static_cast<double>(levenshteinDistance(*this, other)) / static_cast<double>(longer);
}
