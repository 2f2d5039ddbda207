// Where the program keeps its database, log, crash dumps and downloads: the XDG data folder joined
// with "PsalmLantern/". The shell resolves it once at start-up.
#pragma once

#include <string>

// The support folder with a trailing "/", from $XDG_DATA_HOME or ~/.local/share; empty when neither
// can be found.
std::string SupportFolderPath();
// Creates the support folder (mode 0700, with missing parents) when it does not exist; an existing
// folder keeps its mode. False when it cannot be made.
bool CreateSupportFolder(std::string const& path);
