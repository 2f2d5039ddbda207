// Feeds arbitrary bytes to the JPEG reader as a picture file: libjpeg's errors must come back as a refusal,
// and whatever loads must be a whole picture within the limits that the writer can save again.
#include "fuzz/pictureInput.h"
#include "gui/graphics/displayJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ClsSurface surface;
    ClsDisplayJpeg jpeg;
    std::string const& path = WritePictureInput(data, size);
    if (!jpeg.OpenFile(path.c_str(), surface))
        return 0;
    CheckLoadedPicture(surface);
    if (!jpeg.SaveFile(path.c_str(), surface, 75))
        abort();
    return 0;
}
