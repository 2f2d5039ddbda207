#include "core/formats/jsonParser.h"

#include "core/base/utilities.h"
#include "core/formats/json.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Fraction digits past this many are ignored and exponents are clamped to this size, so no number of any
// length reads into an overflow.
constexpr uint64_t s_fractionDigits = 18;
constexpr long long s_exponentLimit = 99999;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The position of the first byte at or after p that may end a run of plain text inside a string: either quote, the
// backslash, a line feed (counted) and the terminator.
#if defined(__SSE2__)
// Sixteen bytes at a time, in aligned blocks. A block never crosses a page, so reading the whole block that holds
// the terminator is safe; its bytes after the terminator lie outside the text, which is why AddressSanitizer must
// not check these loads.
__attribute__((no_sanitize_address)) uint64_t SkipPlainBytes(char const* text, uint64_t p)
{
    auto const stops = [](__m128i bytes) {
        __m128i const quotes
            = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')));
        __m128i const others = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(quotes, others)));
    };
    char const* const at = text + p;
    unsigned const skipped = unsigned(reinterpret_cast<uintptr_t>(at) & 15);
    char const* block = at - skipped;
    unsigned found = stops(_mm_load_si128(reinterpret_cast<__m128i const*>(block))) >> skipped << skipped;
    while (!found) {
        block += 16;
        found = stops(_mm_load_si128(reinterpret_cast<__m128i const*>(block)));
    }
    return uint64_t(block - text) + unsigned(__builtin_ctz(found));
}
#else
uint64_t SkipPlainBytes(char const* text, uint64_t p)
{
    return p + strcspn(text + p, "\"'\\\n");
}
#endif

size_t const s_freshBuckets = ClsMap<ClsString, ClsJson>().GetBucketCount();

// Most reals in records (amounts, rates) have a few digits and a small exponent. Their digits then make an integer
// that a double holds exactly, and so does the power of ten that scales it; one multiplication or division of the
// two is rounded once, to the same nearest double the library's full conversion finds. False for any other number.
bool ExactlyScaled(char const* text, uint64_t integerStart, uint64_t integerEnd, uint64_t fractionStart,
    uint64_t fractionEnd, long long exponent, double& value)
{
    static constexpr double s_powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    constexpr long long s_largestPower = sizeof s_powers / sizeof s_powers[0] - 1;
    // Fifteen digits stay below 2^53.
    if ((integerEnd - integerStart) + (fractionEnd - fractionStart) > 15)
        return false;
    long long const scale = exponent - (long long)(fractionEnd - fractionStart);
    if (scale < -s_largestPower || scale > s_largestPower)
        return false;
    uint64_t digits = 0;
    for (uint64_t p = integerStart; p < integerEnd; p++)
        digits = digits * 10 + unsigned(text[p] - '0');
    for (uint64_t p = fractionStart; p < fractionEnd; p++)
        digits = digits * 10 + unsigned(text[p] - '0');
    value = scale < 0 ? double(digits) / s_powers[-scale] : double(digits) * s_powers[scale];
    return true;
}

} // namespace

// True when the value could pass for a fresh one wherever a scalar is stored into it: no members, no
// elements, and a member map that would visit members in a fresh map's order.
bool ClsJsonParser::IsFresh(ClsJson const& value)
{
    return value.m_type != ClsJson::jsonObject && value.m_type != ClsJson::jsonArray
        && (!value.m_pMembers || value.m_pMembers->GetBucketCount() == s_freshBuckets);
}

namespace {

// Reads the escape \u that starts at in: up to four hexadecimal digits among the next four characters (fewer
// at the end of the text), all four of which are consumed. Returns -1 when no digit leads them.
long ReadHexEscape(char const*& in, char const* end)
{
    long value = 0;
    int digits = 0;
    bool leading = true;
    for (int i = 0; i < 4 && in < end && *in; i++, in++) {
        int digit = HexDigitValue(*in);
        if (digit < 0)
            leading = false;
        if (leading) {
            value = value * 16 + digit;
            digits++;
        }
    }
    return digits ? value : -1;
}

// Writes the unescaped form of [in, end) to out, which has room for as many bytes; returns the bytes written.
// No escape ever makes the text longer.
size_t Unescape(char const* in, char const* end, char* out)
{
    char* start = out;
    while (in < end && *in) {
        char c = *in++;
        if (c != '\\') {
            *out++ = c;
            continue;
        }
        if (in >= end || !*in)
            break;
        c = *in++;
        switch (c) {
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case '"':
        case '/':
        case '\\':
            *out++ = c;
            break;
        case 'u': {
            long codePoint = ReadHexEscape(in, end);
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                // A high half stands for one character together with the low half that must follow it.
                char const* next = in;
                long low = -1;
                if (end - next >= 6 && next[0] == '\\' && next[1] == 'u') {
                    next += 2;
                    char const* digits = next;
                    low = ReadHexEscape(next, end);
                    if (next - digits != 4 || low < 0xDC00 || low > 0xDFFF)
                        low = -1;
                }
                if (low < 0)
                    break;
                in = next;
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            }
            // Nothing for no digits, a lone half, or code point 0.
            if (codePoint > 0)
                fromCodePoint(static_cast<unsigned long>(codePoint), out);
            break;
        }
        default:
            break;
        }
    }
    return out - start;
}

// Fills text with [in, in + length), unescaped when asked. A text that already has a buffer of the size
// keeps it, so reading member name after member name into one string allocates nothing.
void AssignText(ClsString& text, char const* in, size_t length, bool unescape)
{
    char* buffer = text.Alloc(length);
    if (!buffer)
        return;
    if (unescape)
        buffer[Unescape(in, in + length, buffer)] = 0;
    else
        memcpy(buffer, in, length);
}

} // namespace

ClsJsonParser::ClsJsonParser()
{
    m_message[0] = 0;
}

bool ClsJsonParser::Parse(ClsString const& text, ClsJson& value, ClsString& error, unsigned long offset)
{
    m_bError = false;
    m_message[0] = 0;
    error.Free();
    if (text.IsEmpty()) {
        value = ClsJson();
        return true;
    }
    m_pText = text;
    m_nPosition = offset < text.Length() ? offset : text.Length();
    m_pTarget = &value;
    m_nLine = 1;
    m_nDepth = 0;
    if (static_cast<unsigned char>(m_pText[m_nPosition]) == 0xFE
        && static_cast<unsigned char>(m_pText[m_nPosition + 1]) == 0xFF)
        m_nPosition += 2;
    bool parsed = ParseValue();
    m_pText = nullptr;
    m_pTarget = nullptr;
    if (!parsed) {
        error = m_message;
        return false;
    }
    return true;
}

bool ClsJsonParser::ParseValue()
{
    if (m_bError)
        return false;
    ParseWhitespace();
    bool parsed;
    switch (m_pText[m_nPosition]) {
    case '"':
    case '\'':
        parsed = ParseString();
        break;
    case '[':
        parsed = ParseArray();
        break;
    case '{':
        parsed = ParseObject();
        break;
    case 't':
    case 'f':
        parsed = ParseBoolean();
        break;
    case 'n':
        parsed = ParseNull();
        break;
    default:
        parsed = ParseNumber();
        break;
    }
    if (!parsed) {
        m_bError = true;
        snprintf(m_message, sizeof m_message, "Error: invalid Json (line %d)", m_nLine);
        return false;
    }
    ParseWhitespace();
    return true;
}

// The first member makes the target an object; "{}" leaves it as it was.
bool ClsJsonParser::ParseObject()
{
    if (!EnterNesting())
        return false;
    ClsJson* object = m_pTarget;
    m_nPosition++;
    ParseWhitespace();
    if (m_pText[m_nPosition] == '}') {
        m_nPosition++;
        m_nDepth--;
        return true;
    }
    // New members are read into this value and then stored by exchange, which leaves it null for the next.
    ClsJson fresh;
    for (size_t index = 0;; index++) {
        // The name is read from the text only where it is used, after the value in the common case, so that
        // the objects inside the value can use the same scratch strings for theirs.
        Token name;
        bool unescapeName = false;
        if (!ScanString(name, unescapeName))
            return false;
        ParseWhitespace();
        if (m_pText[m_nPosition] != ':')
            return ValidationError("Expected", ":");
        m_nPosition++;
        ParseWhitespace();
        // A name met again is read into its member once more: an object or array text fills it in place.
        // Any other value replaces the member, so it can be read into a fresh value and then stored, which
        // finds its place in the map once instead of twice.
        char first = m_pText[m_nPosition];
        ClsJson* member = nullptr;
        if ((first == '{' || first == '[') && object->m_type == ClsJson::jsonObject && object->m_pMembers)
            member = object->m_pMembers->Lookup(ScratchName(name, unescapeName, index));
        bool parsed;
        if (member) {
            m_pTarget = member;
            parsed = ParseValue();
        } else {
            // Stored also when it failed, with what was read of it.
            m_pTarget = &fresh;
            parsed = ParseValue();
            object->ChangeType(ClsJson::jsonObject);
            object->MakeMembers().SetAt(ScratchName(name, unescapeName, index), std::move(fresh));
            // Only a repeated name hands back anything but a fresh null.
            if (fresh.m_type != ClsJson::jsonNull || !IsFresh(fresh))
                fresh = ClsJson();
        }
        m_pTarget = object;
        if (!parsed)
            return false;
        char c = m_pText[m_nPosition];
        if (c == ',') {
            m_nPosition++;
            ParseWhitespace();
            if (m_pText[m_nPosition] == '}') {
                m_nPosition++;
                break;
            }
        } else if (c == '}') {
            m_nPosition++;
            break;
        } else {
            return ValidationError("Expected", ", or }");
        }
    }
    m_nDepth--;
    return true;
}

bool ClsJsonParser::ParseArray()
{
    if (!EnterNesting())
        return false;
    ClsJson* array = m_pTarget;
    m_nPosition++;
    ParseWhitespace();
    if (m_pText[m_nPosition] == ']') {
        m_nPosition++;
        m_nDepth--;
        return true;
    }
    for (unsigned long index = 0;; index++) {
        m_pTarget = &(*array)[index];
        bool parsed = ParseValue();
        m_pTarget = array;
        if (!parsed)
            return false;
        char c = m_pText[m_nPosition];
        if (c == ']') {
            m_nPosition++;
            break;
        }
        if (c != ',')
            return ValidationError("Expected", ", or ]");
        m_nPosition++;
    }
    m_nDepth--;
    return true;
}

bool ClsJsonParser::EnterNesting()
{
    if (++m_nDepth > s_maxDepth)
        return ValidationError("Nesting deeper than 512 levels");
    return true;
}

bool ClsJsonParser::ParseString()
{
    Token token;
    bool unescape = false;
    if (!ScanString(token, unescape))
        return false;
    ClsPooledText& value = ScalarTarget(ClsJson::jsonString).m_string;
    char const* text = m_pText + token.start;
    size_t length = token.end - token.start;
    if (unescape) {
        // Unescaping shortens the text, and a pooled block is sized once: the scratch string takes it first.
        AssignText(m_unescaped, text, length, true);
        text = m_unescaped;
        length = m_unescaped.Length();
    }
    value.Assign(text, length);
    return true;
}

// Scalars replace whatever the target held, as the exchange with a fresh value would. A target that is no
// object or array and whose member map never grew, the common case, just takes the new type and its field.
ClsJson& ClsJsonParser::ScalarTarget(ClsJson::Type type)
{
    ClsJson& target = *m_pTarget;
    if (!IsFresh(target))
        target = ClsJson();
    target.ChangeType(type);
    return target;
}

ClsString const& ClsJsonParser::ScratchName(Token name, bool unescape, size_t index)
{
    char const* text = m_pText + name.start;
    size_t length = name.end - name.start;
    ClsString& scratch = m_names[index % s_nameSlots];
    // A record list repeats its names in the same order object after object: a name found in its slot is used
    // as it is. The empty name is made again, since a string with no buffer would pass for it.
    if (unescape || length == 0 || scratch.Length() != length
        || memcmp(static_cast<char const*>(scratch), text, length))
        AssignText(scratch, text, length, unescape);
    return scratch;
}

// Member names and string values alike: finds the closing quote, the first quote of the opening kind that no
// backslash escapes. Double-quoted text has its escapes resolved, single-quoted text is taken as written.
bool ClsJsonParser::ScanString(Token& token, bool& unescape)
{
    char const* text = m_pText;
    char quote = text[m_nPosition];
    if (quote != '"' && quote != '\'')
        return ValidationError("Expected", "\"");
    uint64_t p = m_nPosition + 1;
    token.start = p;
    bool escaped = false;
    for (;;) {
        p = SkipPlainBytes(text, p);
        char c = text[p];
        if (c == quote)
            break;
        if (c == 0) {
            m_nPosition = p;
            return ValidationError("Could not find", quote == '"' ? "\"" : "'");
        }
        if (c == '\\') {
            escaped = true;
            c = text[++p];
            if (c == 0)
                continue;
        }
        if (c == '\n')
            m_nLine++;
        p++;
    }
    token.end = p;
    m_nPosition = p + 1;
    unescape = escaped && quote == '"';
    return true;
}

bool ClsJsonParser::ParseBoolean()
{
    char const* here = m_pText + m_nPosition;
    bool value;
    if (strncmp(here, "true", 4) == 0)
        value = true;
    else if (strncmp(here, "false", 5) == 0)
        value = false;
    else
        return ValidationError("Unexpected character", "t or f");
    if (!Discard(value ? "true" : "false"))
        return false;
    ScalarTarget(ClsJson::jsonBoolean).m_bBoolean = value;
    return true;
}

bool ClsJsonParser::ParseNull()
{
    if (strncmp(m_pText + m_nPosition, "null", 4) != 0)
        return ValidationError("Unexpected character", "n");
    if (!Discard("null"))
        return false;
    ScalarTarget(ClsJson::jsonNull);
    return true;
}

// An integer when there is neither a fraction nor an exponent and the digits fit 64 bits; with an exponent but
// no fraction, the value truncated toward zero when it fits; a real otherwise. The value comes from the whole
// text, so what the printer writes reads back to the same number.
bool ClsJsonParser::ParseNumber()
{
    char const* text = m_pText;
    uint64_t start = m_nPosition;
    bool negative = text[m_nPosition] == '-';
    if (negative)
        m_nPosition++;
    uint64_t integerStart = m_nPosition;
    uint64_t magnitude = 0;
    for (; IsDigit(text[m_nPosition]); m_nPosition++)
        magnitude = magnitude * 10 + static_cast<unsigned int>(text[m_nPosition] - '0');
    if (m_nPosition == integerStart)
        return ValidationError("Expected a value");
    uint64_t integerEnd = m_nPosition;
    // Up to 19 digits after the leading zeros always fit 64 unsigned bits; past that the sum above has
    // wrapped, and the number is read as a real from its text below.
    uint64_t significant = integerStart;
    while (significant < integerEnd && text[significant] == '0')
        significant++;
    bool overflow = integerEnd - significant > 19;

    uint64_t fractionStart = m_nPosition;
    uint64_t fractionEnd = m_nPosition;
    bool fraction = text[m_nPosition] == '.';
    if (fraction) {
        m_nPosition++;
        fractionStart = m_nPosition;
        if (!ParseDigits())
            return ValidationError("Expected digits after", ".");
        fractionEnd = m_nPosition;
    }

    bool exponent = text[m_nPosition] == 'e' || text[m_nPosition] == 'E';
    long long exponentValue = 0;
    bool exponentClamped = false;
    if (exponent) {
        m_nPosition++;
        bool exponentNegative = text[m_nPosition] == '-';
        if (text[m_nPosition] == '+' || text[m_nPosition] == '-')
            m_nPosition++;
        for (uint64_t p = m_nPosition; IsDigit(text[p]); p++) {
            exponentValue = exponentValue * 10 + (text[p] - '0');
            if (exponentValue > s_exponentLimit) {
                exponentValue = s_exponentLimit;
                exponentClamped = true;
            }
        }
        if (!ParseDigits())
            return ValidationError("Expected digits after", "e");
        if (exponentNegative)
            exponentValue = -exponentValue;
    }

    bool fitsInteger = !overflow && magnitude <= (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
    if (!fraction && !exponent && fitsInteger) {
        // Negated in unsigned arithmetic, so the most negative value needs no special case.
        ScalarTarget(ClsJson::jsonInteger).m_nInteger = static_cast<long long>(negative ? 0 - magnitude : magnitude);
        return true;
    }

    double value = 0.0;
    bool cut = fractionEnd - fractionStart > s_fractionDigits;
    std::from_chars_result result {};
    if (ExactlyScaled(text, integerStart, integerEnd, fractionStart, fractionEnd, exponentValue, value)) {
        if (negative)
            value = -value;
    } else if (!cut && !exponentClamped) {
        result = std::from_chars(text + start, text + m_nPosition, value);
    } else {
        // Rare enough to rebuild: the fraction shortened and the exponent clamped.
        std::string shortened(text + start, integerEnd - start);
        if (fraction) {
            shortened += '.';
            shortened.append(text + fractionStart, cut ? s_fractionDigits : fractionEnd - fractionStart);
        }
        shortened += 'e';
        shortened += std::to_string(exponentValue);
        result = std::from_chars(shortened.data(), shortened.data() + shortened.size(), value);
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinite when the first significant digit stands left of the point.
        long long order = 0;
        uint64_t p = integerStart;
        while (p < integerEnd && text[p] == '0')
            p++;
        if (p < integerEnd) {
            order = static_cast<long long>(integerEnd - p);
        } else {
            for (p = fractionStart; p < fractionEnd && text[p] == '0'; p++)
                order--;
        }
        value = order + exponentValue > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    }
    if (!fraction && exponent && value >= -0x1p63 && value < 0x1p63)
        ScalarTarget(ClsJson::jsonInteger).m_nInteger = static_cast<long long>(value);
    else
        ScalarTarget(ClsJson::jsonReal).m_dReal = value;
    return true;
}

bool ClsJsonParser::ParseDigits()
{
    uint64_t start = m_nPosition;
    while (IsDigit(m_pText[m_nPosition]))
        m_nPosition++;
    return m_nPosition > start;
}

void ClsJsonParser::ParseWhitespace()
{
    for (;;) {
        char c = m_pText[m_nPosition];
        if (c == '\n')
            m_nLine++;
        else if (c != ' ' && c != '\t' && c != '\r')
            return;
        m_nPosition++;
    }
}

// Steps over as many characters as the text has; the caller has compared them already.
bool ClsJsonParser::Discard(char const* text)
{
    for (; *text; text++) {
        if (m_pText[m_nPosition] == 0) {
            m_bError = true;
            snprintf(m_message, sizeof m_message, "End of statement reached");
            return false;
        }
        m_nPosition++;
    }
    return true;
}

bool ClsJsonParser::ValidationError(char const* message, char const* detail)
{
    if (!m_bError) {
        if (detail)
            snprintf(m_message, sizeof m_message, "Error on line %d, %s '%s'", m_nLine, message, detail);
        else
            snprintf(m_message, sizeof m_message, "Error on line %d, %s", m_nLine, message);
    }
    m_bError = true;
    return false;
}

ClsString JsonUnescape(ClsString text)
{
    ClsString unescaped;
    AssignText(unescaped, text, text.Length(), true);
    return unescaped;
}
