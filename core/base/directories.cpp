#include "core/base/directories.h"

ClsString g_directoryContent;
ClsString cache_directory = "cache/";
ClsString g_directoryResource;
// A reserved name until the product's web host is configured: links made from it lead nowhere real.
ClsString g_host = "psalmlantern.example";
