/*
 * Converts numbers to and from text in the C locale's form. The scanners wrap strtol and strtod_l
 * and only report whether a number led the text. The formatters use std::to_chars, which never
 * consults the process locale.
 */
#include "core/base/numberText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

bool ScanLong(char const* text, long& value, char const** end)
{
    if (end)
        *end = text;
    if (!text)
        return false;
    char* stop = nullptr;
    long read = strtol(text, &stop, 10);
    if (stop == text)
        return false;
    value = read;
    if (end)
        *end = stop;
    return true;
}

bool ScanDouble(char const* text, double& value, char const** end)
{
    // Made once, on the first call. If newlocale fails, the null handle sends parsing to plain
    // strtod, which follows the process locale.
    static locale_t const s_cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (end)
        *end = text;
    if (!text)
        return false;
    char* stop = nullptr;
    double read = s_cLocale ? strtod_l(text, &stop, s_cLocale) : strtod(text, &stop);
    if (stop == text)
        return false;
    value = read;
    if (end)
        *end = stop;
    return true;
}

ClsString FormatSixDecimals(double value)
{
    char buffer[400]; // the largest double has 309 digits before the point
    // One byte is held back from to_chars so that the terminator still fits after the longest
    // result.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 6);
    *result.ptr = 0;
    return ClsString(buffer);
}

ClsString FormatRoundTrip(double value)
{
    char buffer[32]; // "-1.2345678901234567e-308" at most
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, 17);
    *result.ptr = 0;
    return ClsString(buffer);
}
