#include "core/formats/zipWriter.h"

#include "core/base/utilities.h"
#include "core/system/file.h"
#include "core/system/newFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <minizip/zip.h>

bool compressFile(ClsString source, ClsString zipPath)
{
    unsigned long length = 0;
    // The archive is written without its 64-bit extension, so a larger file would be cut short.
    ClsMallocPtr<unsigned char[]> data = ReadWholeFile(source, length, UINT32_MAX);
    if (!data)
        return false;
    if (!CreatePrivateFile(zipPath))
        return false;
    zipFile archive = zipOpen(zipPath, APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    zip_fileinfo info;
    memset(&info, 0, sizeof(info));
    bool written = zipOpenNewFileInZip(archive, baseName(source), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                       Z_DEFAULT_COMPRESSION)
        == ZIP_OK;
    if (written) {
        written = zipWriteInFileInZip(archive, data.get(), static_cast<unsigned>(length)) == ZIP_OK;
        // Without the entry's closing record and the central directory the archive does not open.
        written = zipCloseFileInZip(archive) == ZIP_OK && written;
    }
    return zipClose(archive, nullptr) == ZIP_OK && written;
}
