// The crash dump: the call stack of a failing thread, one line per frame, in "psalmlantern.dmp" in the support
// folder. Thread entries write it when an exception escapes their loop; the next start offers to send it.
#pragma once

#include <cstddef>

inline constexpr char g_crashDumpFile[] = "psalmlantern.dmp";

// Writes the calling thread's stack (at most 127 frames, leaving out this function's own) over the previous
// dump in g_directoryContent. Takes no lock and never stops the process; a dump that cannot be created is skipped.
void writeCrashDump();

// Formats one frame as "%-3d %*p %s + %zd\n" (width 18 for the address), or "%-3d %*p\n" when name is null.
// Neither allocates nor calls stdio, so a fatal-signal handler can use it. Like snprintf it writes at most
// size - 1 bytes plus a terminator and returns the length the whole line needs.
size_t FormatCrashFrame(char* buffer, size_t size, int index, void const* address, char const* name, ptrdiff_t offset);
