// Small free functions of the framework's core: the file-name part of a path, splitting text into pieces or
// lines (the mail text), rounding and remainders (layout, chords and keys), saturating truncation (JSON and
// variant numbers), hexadecimal digits (the chord encoding) and float comparison by units in the last place.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"

#include <cmath>
#include <limits>
#include <type_traits>

// The text after the last "/" or "\\"; the whole path when no separator follows its first character (so
// "/file.log" stays whole); the end of the text when it ends in a separator or is empty.
char const* baseName(char const* path);

// Empties pieces, then adds the text between the delimiters and the rest after the last one: always at least
// one piece, empty pieces kept ("a,,b" gives "a", "" and "b"; an empty text gives one empty piece).
void split(ClsString const& text, char const* delimiter, ClsList<ClsString>& pieces);
// As split, with spaces and tabs trimmed from both ends of each piece.
void splitAndTrim(ClsString const& text, char const* delimiter, ClsList<ClsString>& pieces);
// A malloc'd copy of the text with a line feed after every width + 1 characters (the last character
// included); null when memory runs out or width is 0.
char* split_into_lines(char const* text, unsigned long width);

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
int Round(double v);
// Truncates toward zero as a cast does, but saturates at the limits of the signed type where the cast would
// be undefined (numbers read from outside reach the callers); NaN gives 0.
template <typename Integer> Integer TruncateSaturating(double value)
{
    static_assert(std::is_signed_v<Integer>);
    // The magnitude of a signed type's minimum is a power of two, which a double holds exactly.
    constexpr double limit = -static_cast<double>(std::numeric_limits<Integer>::min());
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<Integer>::max();
    if (value <= -limit)
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(value);
}
// The remainder taken into 0..b-1 for b > 0: Modulo(-1, 12) is 11. b must not be 0.
int Modulo(int a, int b);
// "0"-"9", "A"-"F" and "a"-"f" give 0-15; anything else -1, for readers that must tell a digit from the end
// of one.
int HexDigitValue(char c);
// As HexDigitValue, with anything else giving 0.
int hexToInt(char c);
// 0-15 give "0"-"9" and "A"-"F"; anything else the NUL character.
char intToHex(int v);

// The bits of the value as an integer whose order follows the order of the values: negative values are
// mapped below zero, and 0.0 and -0.0 both give 0.
int FloatToInt32Bits(float value);
long long DoubleToInt64Bits(double value);
// False when either is NaN; for an infinity only equality counts; otherwise true when at most maxUlps
// representable values lie between a and b.
bool AlmostEqualUlpsFloat(float a, float b, int maxUlps);
bool AlmostEqualUlpsDouble(double a, double b, long long maxUlps);
