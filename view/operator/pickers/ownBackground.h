// The operator's own pictures and videos as the background chooser imports them: each chosen file copied whole
// into the support folder's "visual/User/" under eight random letters and its extension made regular, and a
// picture read back and given a small JPEG copy for the tiles and previews ("(sm)" before ".jpg").
// Loop thread: it blocks the operator window while it runs, for a large photograph about as long as a decode.
#pragma once

#include "core/base/string2.h"

class ClsSurface;

// Where own files go under "visual/", and their small copies' size (at the display scale) and quality.
inline constexpr char g_ownFolder[] = "User/";
inline constexpr int g_ownSmallWidth = 144;
inline constexpr int g_ownSmallHeight = 90;
inline constexpr int g_ownSmallQuality = 90;

// The stored extension of a chosen file by its ending, exactly as written: ".jpg", ".JPG", ".jpeg", ".JPEG",
// ".png", ".PNG", ".tiff", ".TIFF", ".webm", ".WEBM". False for any other ending.
bool OwnBackgroundExtension(ClsString const& path, ClsString& extension);

// Copies the file at path byte for byte into "visual/User/" (made when missing) under 8 fresh random lower-case
// letters and the stored extension; name receives the letters. False, leaving no file, when it cannot be stored.
bool CopyIntoOwnFolder(ClsString const& path, ClsString const& extension, ClsString& name);

enum class eOwnImport {
    imported,
    notCopied, // nothing could be stored: the file is skipped
    unreadable, // a picture that cannot be read: its copy was removed again
};

// Copies the picture at path (of the stored extension ".jpg", ".png" or ".tiff") into "visual/User/" and reads
// the copy back, a JPEG at the smallest size that still covers width by height, so that a file that only
// bears a picture's name is refused rather than shown black. name receives the copy's letters, picture what was
// read; an unreadable copy is removed again.
eOwnImport CopyOwnPicture(
    ClsString const& path, ClsString const& extension, int width, int height, ClsString& name, ClsSurface& picture);

// Copies the file at path (of the stored extension given) into "visual/User/", making the folder when
// missing. A picture is read back and its small copy written at the display scale; when that cannot be written
// the picture is its own small picture, as a video always is. file and fileSmall receive the names relative to
// "visual/" when imported and are left alone otherwise.
eOwnImport ImportOwnBackground(
    ClsString const& path, ClsString const& extension, int scale, ClsString& file, ClsString& fileSmall);

// Whether the file (relative to "visual/") is one of the operator's own.
bool IsOwnBackground(ClsString const& file);
// The small copy of an own file (relative to "visual/") when one is on disk, else the file itself, as for a video.
ClsString OwnSmallFile(ClsString const& file);
