/*
 * Implements base64 and percent-encoding in C style. Each encoder mallocs a buffer sized for the
 * worst case and fills it in one pass, and the ClsString wrappers hand those buffers over through
 * Adopt. Decode is the single loop behind URI and form decoding; the two differ only in whether
 * "+" becomes a space. HtmlEscape grows a std::string instead, because the length of each escape
 * varies.
 */
#include "core/formats/codecs.h"

#include "core/base/utilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The index of each character is the six-bit value it encodes. The terminating NUL is not part of
// the alphabet, which SextetOf guards against.
char const s_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int EncodedLength(int length)
{
    // Each started group of three bytes becomes four characters: 4 bytes give 4 * ((4 + 2) / 3) =
    // 8.
    return length <= 0 ? 0 : 4 * ((length + 2) / 3);
}

// Writes the encoding and its terminator; out holds EncodedLength(length) + 1 bytes.
void Encode(unsigned char const* data, int length, char* out)
{
    int i = 0;
    // Whole groups only: i + 2 < length keeps the group's last byte inside the data.
    for (; i + 2 < length; i += 3) {
        // Three bytes make 24 bits, which are read out as four six-bit indices from the top. "Man"
        // is 0x4D616E, giving 19, 22, 5 and 46, which is "TWFu".
        unsigned int group = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        *out++ = s_alphabet[group >> 18 & 63];
        *out++ = s_alphabet[group >> 12 & 63];
        *out++ = s_alphabet[group >> 6 & 63];
        *out++ = s_alphabet[group & 63];
    }
    // One or two bytes remain. The missing bytes count as zero, and every character only they
    // would fill becomes "=": one byte gives two characters and "==", two bytes give three
    // characters and "=".
    if (i < length) {
        unsigned int group = data[i] << 16;
        if (i + 1 < length)
            group |= data[i + 1] << 8;
        *out++ = s_alphabet[group >> 18 & 63];
        *out++ = s_alphabet[group >> 12 & 63];
        *out++ = i + 1 < length ? s_alphabet[group >> 6 & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

unsigned int SextetOf(char c)
{
    // strchr would match the terminator for NUL and give 64. NUL, "=" and any character outside
    // the alphabet all count as 0.
    char const* found = c == '\0' ? nullptr : strchr(s_alphabet, c);
    return found == nullptr ? 0 : static_cast<unsigned int>(found - s_alphabet);
}

// Spelled out rather than isalnum(), which a locale may widen to bytes above 0x7F.
bool IsUnreserved(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// High nibble first, in upper case: the byte 0xE9 gives "%E9".
void PutEscape(char*& out, unsigned char c)
{
    *out++ = '%';
    *out++ = to_hex(static_cast<char>(c >> 4));
    *out++ = to_hex(static_cast<char>(c));
}

// A null text, which comes from a failed allocation, gives an empty string.
ClsString Adopt(char* text)
{
    ClsString result;
    if (text != nullptr)
        result.Attach(text);
    return result;
}

// -1 for anything but a hexadecimal digit, so that a "%" without two digits after it stays as it is.
int HexValue(unsigned char c)
{
    return HexDigitValue(static_cast<char>(c));
}

ClsString Decode(ClsString const& text, bool plusIsSpace)
{
    char const* in = text;
    // Decoding never lengthens the text, so the input length plus a terminator is enough.
    char* out = static_cast<char*>(malloc(strlen(in) + 1));
    if (out == nullptr)
        return ClsString();
    char* p = out;
    while (*in != '\0') {
        // If in[1] is NUL, HexValue gives -1 and in[2] is never read, so the check stops at the
        // end of the text.
        int high = in[0] == '%' ? HexValue(static_cast<unsigned char>(in[1])) : -1;
        int low = high >= 0 ? HexValue(static_cast<unsigned char>(in[2])) : -1;
        // With two valid digits, "%41" becomes "A" and three characters are used. Otherwise the
        // byte is copied as it is, "%" included.
        if (low >= 0) {
            *p++ = static_cast<char>(high << 4 | low);
            in += 3;
        } else {
            *p++ = plusIsSpace && *in == '+' ? ' ' : *in;
            in++;
        }
    }
    *p = '\0';
    return Adopt(out);
}

} // namespace

char* base64(void const* data, int length, int* outLength)
{
    int encodedLength = EncodedLength(length);
    char* text = static_cast<char*>(malloc(encodedLength + 1));
    // A failed allocation is reported on standard output and answered with null.
    if (text == nullptr) {
        puts("ERROR: base64 could not allocate enough memory.");
        puts("I must stop because I could not get enough");
        return nullptr;
    }
    Encode(static_cast<unsigned char const*>(data), length, text);
    if (outLength != nullptr)
        *outLength = encodedLength;
    return text;
}

unsigned char* unbase64(char const* text, int length, int* outLength)
{
    // Fewer than two characters would leave the padding check below nothing to look at.
    if (length < 2) {
        puts("ERROR: You passed an invalid base64 string (too short). You get NULL back.");
        *outLength = 0;
        return nullptr;
    }
    // Each trailing "=" takes away one byte: "TWE=" gives 4 * 3 / 4 - 1 = 2 bytes.
    int pad = (text[length - 1] == '=') + (text[length - 2] == '=');
    // The multiplication is done in long long, so a large length cannot overflow before the
    // division.
    int decodedLength = static_cast<int>(static_cast<long long>(length) * 3 / 4) - pad;
    if (decodedLength < 0)
        decodedLength = 0;
    // malloc(0) may give null, which callers would take for a failure.
    unsigned char* bytes = static_cast<unsigned char*>(malloc(decodedLength > 0 ? decodedLength : 1));
    if (bytes == nullptr) {
        puts("ERROR: unbase64 could not allocate enough memory.");
        puts("I must stop because I could not get enough");
        *outLength = 0;
        return nullptr;
    }
    // Six bits per character, a byte out whenever eight are gathered: a length that is not a multiple of 4
    // still yields the bytes its characters hold, and nothing past length is read.
    unsigned int bits = 0;
    int bitCount = 0;
    int written = 0;
    // Stopping at decodedLength keeps the zero bits of the padding from being written: in "TWE=",
    // the "=" would complete a third byte.
    for (int i = 0; i < length && written < decodedLength; i++) {
        // Only the low 24 bits are kept. At most 13 bits are pending at any time, so none of them
        // are lost.
        bits = (bits << 6 | SextetOf(text[i])) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            // The byte is the eight bits above those still pending. After "TW", 12 bits are
            // gathered and 4 remain, and 1238 >> 4 is 77, "M".
            bytes[written++] = static_cast<unsigned char>(bits >> bitCount);
        }
    }
    *outLength = written;
    return bytes;
}

char* base64_encode(unsigned char const* data, int length)
{
    return base64(data, length, nullptr);
}

// The result is empty when memory runs out.
ClsString base64(ClsString const& text)
{
    return Adopt(base64_encode(
        reinterpret_cast<unsigned char const*>(static_cast<char const*>(text)), static_cast<int>(text.Length())));
}

char to_hex(char c)
{
    // Only the low four bits index the table, so any char, a negative one too, gives a digit.
    return "0123456789ABCDEF"[c & 15];
}

char* url_encode(char const* text, char const* keep)
{
    // Each byte grows to at most three characters ("%XX"), plus the terminator.
    char* out = static_cast<char*>(malloc(strlen(text) * 3 + 1));
    if (out == nullptr)
        return nullptr;
    char* p = out;
    for (; *text != '\0'; text++) {
        unsigned char c = static_cast<unsigned char>(*text);
        // An empty keep adds nothing, because c is never the terminator inside this loop.
        if (IsUnreserved(c) || (keep != nullptr && strchr(keep, c) != nullptr))
            *p++ = *text;
        else
            PutEscape(p, c);
    }
    *p = '\0';
    return out;
}

ClsString encodeURL(ClsString const& text)
{
    return Adopt(url_encode(text, "/"));
}

ClsString encodeURIComponent(ClsString const& text)
{
    return Adopt(url_encode(text, ""));
}

ClsString decodeURIComponent(ClsString const& text)
{
    return Decode(text, false);
}

ClsString FormUrlEncode(ClsString const& text)
{
    char const* in = text;
    // Six bytes per input byte cover the widest case, a "\n" written as "%0D%0A".
    char* out = static_cast<char*>(malloc(strlen(in) * 6 + 1));
    if (out == nullptr)
        return ClsString();
    char* p = out;
    for (; *in != '\0'; in++) {
        unsigned char c = static_cast<unsigned char>(*in);
        if (c == '\r' && in[1] == '\n')
            continue; // the line feed that follows writes the whole line end
        // A lone "\n" and the "\n" of "\r\n" give the same six characters, so "a\r\nb" and "a\nb"
        // encode alike. A lone "\r" goes on to become "%0D".
        if (c == '\n') {
            memcpy(p, "%0D%0A", 6);
            p += 6;
        } else if (c == ' ') {
            *p++ = '+';
        } else if (IsUnreserved(c)) {
            *p++ = *in;
        } else {
            PutEscape(p, c);
        }
    }
    *p = '\0';
    return Adopt(out);
}

ClsString FormUrlDecode(ClsString const& text)
{
    return Decode(text, true);
}

ClsString HtmlEscape(ClsString const& text)
{
    char const* in = text;
    std::string out;
    // The input length is the least the output can be; each escape grows it further.
    out.reserve(text.Length());
    for (; *in != '\0'; in++) {
        switch (*in) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += *in;
            break;
        }
    }
    return ClsString(out.data(), out.size());
}
