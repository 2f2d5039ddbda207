// The process-wide folders the platform shell sets at start-up, before any other thread runs; the crash dump,
// song files and the database are found through them. Tests point them at a temp folder.
#pragma once

#include "core/string2.h"

// The support folder, with a trailing "/": the database, the log, crash dumps and downloaded content live here.
extern ClsString g_directoryContent;
