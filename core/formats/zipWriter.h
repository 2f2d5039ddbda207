// The ZIP writer of the diagnostics upload: packs one file (the log, the database, a crash dump) into an
// archive of its own before it is mailed to the server.
#pragma once

#include "core/base/string2.h"

// Writes a new archive at zipPath holding the source file, deflated at zlib's default level, under the
// file's name without its folders. An archive the call creates is readable by the user alone, as the files
// it packs may be. True only when the whole file was read and the archive was written and closed.
[[nodiscard]] bool compressFile(ClsString source, ClsString zipPath);
