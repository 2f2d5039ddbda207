#include "core/base/directories.h"

#include <cstdlib>

ClsString g_directoryContent;
ClsString g_directoryData;
ClsString g_applicationTitle = "PsalmLantern";
ClsString cache_directory = "cache/";
ClsString g_directoryResource;
// A reserved name until the product's web host is configured: links made from it lead nowhere real.
ClsString g_host = "psalmlantern.example";
bool g_hostConfigured = false;
ClsString g_dataHost;

void ConfigureHost()
{
    char const* host = getenv("PSALMLANTERN_HOST");
    g_hostConfigured = host && *host;
    if (g_hostConfigured)
        g_host = host;
    char const* dataHost = getenv("PSALMLANTERN_DATA_HOST");
    g_dataHost = dataHost ? dataHost : "";
}
