// Feeds arbitrary bytes to the XML parser, then copies, compares and destroys whatever tree it built, since
// a failed parse leaves its partial tree in the document.
#include "core/formats/xmlParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsString text(reinterpret_cast<char const*>(data), size);
    ClsXmlParser parser;
    ClsXml document;
    ClsString error;
    bool parsed = parser.Parse(text, document, error);
    if (parsed && error.HasContent())
        __builtin_trap();
    ClsXml copy(document);
    if (copy != document)
        __builtin_trap();
    return 0;
}
