/*
 * Reads a leading decimal long or a double through strtol and strtod, and succeeds only when they
 * consume at least one character.
 */
#include "core/numberScan.h"

#include <cstdlib>

bool ScanLong(char const* text, long& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    long read = strtol(text, &end, 10);
    // For "abc" or "  -" end stays at text, and value keeps its old content.
    if (end == text)
        return false;
    value = read;
    return true;
}

bool ScanDouble(char const* text, double& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    double read = strtod(text, &end);
    if (end == text)
        return false;
    value = read;
    return true;
}
