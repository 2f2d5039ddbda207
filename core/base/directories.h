// The process-wide folders and names the platform shell sets at start-up, before any other thread runs; the
// crash dump, song files, the database and the interface fonts are found through them. Tests point them at a
// temp folder.
#pragma once

#include "core/base/string2.h"

// The support folder, with a trailing "/": the database, the log, crash dumps and downloaded content live here.
extern ClsString g_directoryContent;
// The support folder again, with a trailing "/": "client.db" and the log. The shell sets it equal to
// g_directoryContent.
extern ClsString g_directoryData;
// "PsalmLantern": the title of message boxes.
extern ClsString g_applicationTitle;
// "cache/": the subfolder of the support folder that holds the songs' audio files.
extern ClsString cache_directory;
// The folder of the files shipped with the program (the interface fonts), with a trailing "/".
extern ClsString g_directoryResource;
// The product's web host name, no scheme and no path (a ":port" may follow); links in mails put it after
// "https://".
extern ClsString g_host;
// Whether a server host was configured (ConfigureHost found one); without one the program works offline.
extern bool g_hostConfigured;
// The content host of background indexes, pictures, videos and fonts (PSALMLANTERN_DATA_HOST) for this run,
// ahead of the server's; empty when not configured.
extern ClsString g_dataHost;
// Takes the server host from the environment variable PSALMLANTERN_HOST ("host" or "host:port") into g_host
// and g_hostConfigured; an unset or empty variable leaves the program offline. Also reads g_dataHost.
void ConfigureHost();
