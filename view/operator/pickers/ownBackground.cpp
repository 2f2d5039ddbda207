/*
 * Imports an operator's own background file into the own folder under "visual/" and prepares the
 * small copy the tiles show. OwnBackgroundExtension maps the chosen path's ending to the stored
 * one. ImportOwnBackground then copies the file under a random name through CopyIntoOwnFolder; for
 * pictures it decodes the copy, scales it and saves a JPEG whose name ends in "(sm).jpg", while a
 * video is only copied and serves as its own small file. Results are relative to "visual/", the
 * form IsOwnBackground and OwnSmallFile later recognise.
 */
#include "view/operator/pickers/ownBackground.h"

#include "core/base/directories.h"
#include "core/system/file.h"
#include "core/system/fileOperations.h"
#include "core/system/newFile.h"
#include "core/system/stagedFile.h"
#include "gui/graphics/displayJpeg.h"
#include "gui/graphics/displayPng.h"
#include "gui/graphics/displayTiff.h"

#include <cstring>

namespace {

// An ending as the path may spell it, and the ending the stored copy gets; ".JPEG" is stored as
// ".jpg".
struct Ending {
    char const* written;
    char const* stored;
};

// Exactly these endings: a name in mixed case is refused.
constexpr Ending g_endings[] = {
    { ".jpg", ".jpg" },
    { ".JPG", ".jpg" },
    { ".jpeg", ".jpg" },
    { ".JPEG", ".jpg" },
    { ".png", ".png" },
    { ".PNG", ".png" },
    { ".tiff", ".tiff" },
    { ".TIFF", ".tiff" },
    { ".webm", ".webm" },
    { ".WEBM", ".webm" },
};

bool EndsWith(ClsString const& text, char const* ending)
{
    size_t const n = strlen(ending);
    // A text shorter than the ending is refused before memcmp could read before its start.
    return text.Length() >= n && memcmp(static_cast<char const*>(text) + text.Length() - n, ending, n) == 0;
}

// The picture for its small copy. A JPEG is decoded straight at the smallest size that still covers the small
// copy, which is a fraction of the work of a camera's full picture and still reads all of its data.
bool ReadPicture(ClsString const& extension, ClsString const& path, int width, int height, ClsSurface& picture)
{
    // Only the JPEG decoder gets the size; PNG and TIFF are read whole. Anything but ".jpg" and
    // ".png" is read as TIFF, since ImportOwnBackground takes ".webm" first.
    if (extension == ".jpg")
        return ClsDisplayJpeg().OpenFile(path, picture, width, height);
    if (extension == ".png")
        return ClsDisplayPng().OpenFile(path, picture);
    return ClsDisplayTiff().OpenFile(path, picture);
}

// Writes the small copy of the picture; false, leaving no file, when it cannot be written.
bool WriteSmallCopy(ClsSurface const& picture, int scale, ClsString const& path)
{
    ClsSurface small;
    if (small.ScaleFrom(picture, g_ownSmallWidth, g_ownSmallHeight, scale)
        && ClsDisplayJpeg().SaveFile(path, small, g_ownSmallQuality))
        return true;
    // A failed scale or save removes whatever the save may have left.
    ClsFileRemove(path);
    return false;
}

} // namespace

bool OwnBackgroundExtension(ClsString const& path, ClsString& extension)
{
    // The first match in table order wins.
    for (Ending const& ending : g_endings) {
        if (EndsWith(path, ending.written)) {
            extension = ending.stored;
            return true;
        }
    }
    return false;
}

bool CopyIntoOwnFolder(ClsString const& path, ClsString const& extension, ClsString& name)
{
    ClsString const folder = g_directoryContent + "visual/" + g_ownFolder;
    // name comes back without the extension, which the stored path adds.
    if (!ClsFile::MakePath(folder) || !RandomFile(folder, extension, name))
        return false;
    // RandomFile holds the name with an empty file, which the whole copy replaces.
    ClsString const stored = folder + name + extension;
    ClsStagedFile copy;
    // A failed copy or commit removes the placeholder, so no empty file stays under the name.
    if (!copy.Copy(stored, path) || !copy.Commit()) {
        ClsFileRemove(stored);
        return false;
    }
    return true;
}

eOwnImport CopyOwnPicture(
    ClsString const& path, ClsString const& extension, int width, int height, ClsString& name, ClsSurface& picture)
{
    if (!CopyIntoOwnFolder(path, extension, name))
        return eOwnImport::notCopied;
    ClsString const stored = g_directoryContent + "visual/" + g_ownFolder + name + extension;
    // The stored copy is decoded, not the source path.
    if (ReadPicture(extension, stored, width, height, picture))
        return eOwnImport::imported;
    // A copy that does not decode is removed, leaving nothing in the folder.
    ClsFileRemove(stored);
    return eOwnImport::unreadable;
}

eOwnImport ImportOwnBackground(
    ClsString const& path, ClsString const& extension, int scale, ClsString& file, ClsString& fileSmall)
{
    ClsString name;
    if (extension == ".webm") {
        if (!CopyIntoOwnFolder(path, extension, name))
            return eOwnImport::notCopied;
        file = ClsString(g_ownFolder) + name + extension;
        fileSmall = file;
        return eOwnImport::imported;
    }
    ClsSurface picture;
    eOwnImport const copied
        = CopyOwnPicture(path, extension, g_ownSmallWidth * scale, g_ownSmallHeight * scale, name, picture);
    if (copied != eOwnImport::imported)
        return copied;
    ClsString const small = ClsString(g_ownFolder) + name + "(sm).jpg";
    file = ClsString(g_ownFolder) + name + extension;
    // A failed small copy leaves fileSmall naming the full picture, which is still imported.
    fileSmall = WriteSmallCopy(picture, scale, g_directoryContent + "visual/" + small) ? small : file;
    return eOwnImport::imported;
}

bool IsOwnBackground(ClsString const& file)
{
    // The name must be longer than the folder prefix, so the bare folder is refused.
    return file.Length() > sizeof g_ownFolder - 1 && strncmp(file, g_ownFolder, sizeof g_ownFolder - 1) == 0;
}

ClsString OwnSmallFile(ClsString const& file)
{
    char const* text = file;
    char const* dot = strrchr(text, '.');
    // No dot, or a dot only in a folder name, returns the file unchanged: in "dir.x/pic" a '/'
    // follows the last dot.
    if (!dot || strchr(dot, '/'))
        return file;
    ClsString const small = file.Left(static_cast<unsigned long>(dot - text)) + "(sm).jpg";
    // "dir/ab.png" becomes "dir/ab(sm).jpg" when that file exists under "visual/"; otherwise the
    // full file is used.
    return ClsFileExists(g_directoryContent + "visual/" + small) ? small : file;
}
