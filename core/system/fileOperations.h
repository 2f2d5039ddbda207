// Removing, moving and copying files and folders: a database moved aside under a dated name, a chosen song or
// picture copied into the support folder, a sent archive removed. ClsFileExists, the test beside them, is in
// file.h. Paths are UTF-8; failures are reported only through the result.
#pragma once

#include "core/base/string2.h"

// Removes the file, or the folder with everything in it; a symbolic link goes, not what it points to. False when
// nothing was there or not all of it could be removed.
bool ClsFileRemove(ClsString const& path);
// Moves or renames a file or folder; false when anything exists at the target already. Across file systems it
// copies and then removes the original; when the copy fails, what was copied is taken away again and the
// original stays. When the original cannot be removed after a good copy, both stay and the result is false.
bool ClsFileMove(ClsString const& from, ClsString const& to);
// Copies a file, or a folder with everything in it (symbolic links as links); false when anything exists at the
// target already. A copy that fails part way is taken away again.
bool ClsFileCopy(ClsString const& from, ClsString const& to);
