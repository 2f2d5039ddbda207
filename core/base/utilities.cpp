#include "core/base/utilities.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

char const* baseName(char const* path)
{
    size_t length = strlen(path);
    // A separator in the first position is not looked at: "/file.log" names the file, not an empty name.
    for (size_t i = length; i-- > 1;) {
        if (path[i] == '/' || path[i] == '\\')
            return path + i + 1;
    }
    return path;
}

void split(ClsString const& text, char const* delimiter, ClsList<ClsString>& pieces)
{
    pieces.RemoveAll();
    // Split adds nothing for a string without a buffer; an empty text is still one empty piece here.
    if (text.IsEmpty())
        pieces.AddTail(ClsString());
    else
        text.Split(delimiter, pieces);
}

void splitAndTrim(ClsString const& text, char const* delimiter, ClsList<ClsString>& pieces)
{
    split(text, delimiter, pieces);
    for (auto* node = pieces.GetHead(); node; node = node->next)
        node->data.Trim(false);
}

char* split_into_lines(char const* text, unsigned long width)
{
    if (width == 0)
        return nullptr;
    size_t length = strlen(text);
    size_t const lineLength = width + 1;
    char* lines = static_cast<char*>(malloc(length + length / width + 1));
    if (!lines)
        return nullptr;
    char* out = lines;
    for (size_t i = 0; i < length; i++) {
        *out++ = text[i];
        if ((i + 1) % lineLength == 0)
            *out++ = '\n';
    }
    *out = '\0';
    return lines;
}

int Round(double v)
{
    return v > 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5);
}

int Modulo(int a, int b)
{
    int remainder = a % b;
    return remainder < 0 ? remainder + b : remainder;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int hexToInt(char c)
{
    int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}

char intToHex(int v)
{
    if (v >= 0 && v <= 9)
        return static_cast<char>('0' + v);
    if (v >= 10 && v <= 15)
        return static_cast<char>('A' + v - 10);
    return '\0';
}

int FloatToInt32Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    // Sign and magnitude become two's complement, so -0.0 and 0.0 meet at 0; unsigned arithmetic wraps
    // where the signed form would overflow.
    if (bits & 0x80000000u)
        bits = 0x80000000u - bits;
    return static_cast<int32_t>(bits);
}

long long DoubleToInt64Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    if (bits & 0x8000000000000000ull)
        bits = 0x8000000000000000ull - bits;
    return static_cast<int64_t>(bits);
}

namespace {

// |a - b| without the overflow of a signed subtraction between values of opposite signs.
unsigned long long Distance(long long a, long long b)
{
    return a > b ? static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b)
                 : static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a);
}

} // namespace

bool AlmostEqualUlpsFloat(float a, float b, int maxUlps)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return maxUlps >= 0 && Distance(FloatToInt32Bits(a), FloatToInt32Bits(b)) <= static_cast<unsigned>(maxUlps);
}

bool AlmostEqualUlpsDouble(double a, double b, long long maxUlps)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return maxUlps >= 0
        && Distance(DoubleToInt64Bits(a), DoubleToInt64Bits(b)) <= static_cast<unsigned long long>(maxUlps);
}
