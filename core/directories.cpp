/*
 * Storage for the support-folder path, empty until the platform shell sets it.
 */
#include "core/directories.h"

ClsString g_directoryContent;
