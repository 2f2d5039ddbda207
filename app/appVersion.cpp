#include "app/appVersion.h"

#include "core/base/numberText.h"

namespace {

// The fields of text in the shape "%ld<sep>%ld<sep>%ld<last>%ld": the separators and the text before the
// last number must match exactly, as sscanf would have them (" (" also accepts any white space before "(").
int ScanFields(char const* text, long fields[4], bool bracketedBuild)
{
    char const* at = text;
    for (int field = 0; field < 4; field++) {
        if (field > 0) {
            if (field == 3 && bracketedBuild) {
                while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v')
                    at++;
                if (*at != '(')
                    return field;
            } else if (*at != '.') {
                return field;
            }
            at++;
        }
        char const* end = nullptr;
        if (!ScanLong(at, fields[field], &end))
            return field;
        at = end;
    }
    return 4;
}

} // namespace

int ParseVersion(ClsString const& text, long fields[4])
{
    for (int i = 0; i < 4; i++)
        fields[i] = 0;
    int const dotted = ScanFields(text, fields, false);
    long bracketed[4] = { 0, 0, 0, 0 };
    int const withBuild = ScanFields(text, bracketed, true);
    if (withBuild <= dotted)
        return dotted;
    for (int i = 0; i < 4; i++)
        fields[i] = bracketed[i];
    return withBuild;
}

int CompareVersions(ClsString const& a, ClsString const& b)
{
    long first[4];
    long second[4];
    if (ParseVersion(a, first) == 0 || ParseVersion(b, second) == 0)
        return 0;
    for (int i = 0; i < 4; i++) {
        if (first[i] != second[i])
            return first[i] < second[i] ? -1 : 1;
    }
    return 0;
}
