// Feeds arbitrary bytes to the PNG reader as a picture file: libpng's errors must come back as a refusal, and
// whatever loads must be a whole picture within the limits.
#include "fuzz/pictureInput.h"
#include "gui/graphics/displayPng.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsSurface surface;
    if (ClsDisplayPng().OpenFile(WritePictureInput(data, size).c_str(), surface))
        CheckLoadedPicture(surface);
    return 0;
}
