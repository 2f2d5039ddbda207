// Feeds arbitrary bytes to the ID3 tag reader as a whole song file, under AddressSanitizer: every size and
// offset a tag states must be checked against the data, and no text may grow beyond what its bytes allow.
#include "data/id3Tags.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

// A text field decoded from the data never needs more than two bytes of UTF-8 for each byte read.
void CheckBound(ClsString const& text, size_t size)
{
    if (text.Length() > 2 * size)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsSongTags tags;
    ReadSongTags(data, size, tags);
    for (ClsString const* text : { &tags.title, &tags.subtitle, &tags.artists, &tags.key, &tags.lyrics })
        CheckBound(*text, size);

    // The fallback and the title split see filled fields too.
    ClsSongTags filled;
    filled.title = "Title (";
    filled.artists = "Artists";
    ReadSongTags(data, size, filled);

    CheckBound(DecodeTagText(data, size), size);
    ClsString text(reinterpret_cast<char const*>(data), size);
    TrimTagText(text);
    (void)TagTextToLong(text);
    return 0;
}
