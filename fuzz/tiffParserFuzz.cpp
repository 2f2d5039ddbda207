// Feeds arbitrary bytes to the TIFF reader as a picture file: whatever loads must be a whole picture within
// the limits, and no tag may make it allocate or write beyond them.
#include "fuzz/pictureInput.h"
#include "gui/graphics/displayTiff.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsSurface surface;
    if (ClsDisplayTiff().OpenFile(WritePictureInput(data, size).c_str(), surface))
        CheckLoadedPicture(surface);
    return 0;
}
