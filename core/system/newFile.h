// Creating files without racing other processes for the name: a fresh random name in a folder (picture
// import), and files that only the user may read (the database, its backups, archives of them).
#pragma once

#include "core/base/string2.h"

// Creates an empty file readable and writable by its owner alone when nothing exists at the path; a file
// that exists already is left as it is, and so is its mode. False (with an "Error:" trace) only when the file
// is missing and cannot be made.
[[nodiscard]] bool CreatePrivateFile(ClsString const& path);

// Picks 8 random lower-case letters for which folder + name + extension is free, and creates that file
// (empty, with the mode less the umask) so that no other caller can take the name; name receives the 8
// letters. The folder may end in the start of a file name. False when the file cannot be created for any
// reason other than the name being taken (a missing folder, no rights).
[[nodiscard]] bool RandomFile(ClsString folder, ClsString extension, ClsString& name, unsigned mode = 0666);
