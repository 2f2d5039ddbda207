// Feeds arbitrary text to the JSON parser, and checks on every text it accepts that what the printer writes
// reads back to the same value, in the compact and in the pretty form.
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

ClsJson MustParse(ClsString const& text)
{
    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    if (!parser.Parse(text, value, error))
        abort();
    return value;
}

ClsString Printed(ClsJson const& value, bool pretty)
{
    ClsJsonPrinter printer;
    ClsString text;
    printer.Print(value, text, pretty);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsString text(reinterpret_cast<char const*>(data), size);

    // Escaping is undone exactly, up to the first NUL, whatever the bytes.
    ClsString unescaped = JsonUnescape(JsonEscape(text));
    if (strcmp(unescaped, text) != 0)
        abort();

    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    if (!parser.Parse(text, value, error)) {
        if (strncmp(error, "Error: invalid Json (line ", 26) != 0)
            abort();
        return 0;
    }

    // The first printing rounds reals to six decimals; from then on a value reads back unchanged.
    ClsJson once = MustParse(Printed(value, false));
    ClsJson twice = MustParse(Printed(once, false));
    if (twice != once)
        abort();
    if (MustParse(Printed(once, true)) != once)
        abort();
    // The compact text of GetString, with its six-decimal reals, is JSON too.
    if (value.GetType() == ClsJson::jsonObject || value.GetType() == ClsJson::jsonArray)
        MustParse(value.GetString(false));
    ClsJson copy(value);
    (void)(copy == value);
    return 0;
}
