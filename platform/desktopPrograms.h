// The desktop's helper programs behind two platform services: xdg-open opens web pages and mail addresses, zenity
// shows the file chooser. Each is found on PATH and started with an argument vector, never through a shell, with
// none of the program's own files or sockets open in it.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"

// Whether PATH holds an executable file of that name.
bool IsProgramOnPath(char const* name);
// Starts xdg-open with the URL as its one argument and leaves it running (a browser it starts may stay in the
// foreground); true when it started.
bool OpenWithDesktop(ClsString const& url);
// Runs zenity's file selection, filtered to the extensions (each in lower and upper case; no filter when there
// are none), and waits for it to close. True with the path it printed when a file was chosen; false, with path
// unchanged, when it was cancelled or could not run.
bool ChooseFileWithZenity(ClsList<ClsString> const& extensions, ClsString& path);
// The same for several files at once: appends each chosen path to paths, in zenity's order. True when it appended
// any.
bool ChooseFilesWithZenity(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths);
// Ends the chooser that runs now, if any, as if cancelled: the shell's quit, whose loop thread may be waiting for
// it. Any thread.
void EndRunningChooser();
