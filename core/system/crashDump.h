// The crash dump: the call stack of a failing thread, one line per frame, in "psalmlantern.dmp" in the support
// folder. Thread entries write it when an exception escapes their loop, and the fatal-signal handler the shell
// installs writes it when the process faults; the next start offers to send it.
#pragma once

#include <cstddef>

inline constexpr char g_crashDumpFile[] = "psalmlantern.dmp";

// Writes the calling thread's stack (at most 127 frames, leaving out this function's own) over the previous
// dump in g_directoryContent. Takes no lock and never stops the process; a dump that cannot be created is skipped.
void writeCrashDump();

// Installs the handler of the fatal signals (SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS) for the whole process:
// it writes the dump, then puts back the signal's default action and raises it again, so the process still ends
// as the signal would have ended it. The handler runs on an alternate stack, so a stack overflow of the calling
// thread is dumped too (other threads overflowing their stack end without a dump). SIGPIPE is ignored: the
// sockets report a closed peer through their results. The shell calls it first thing, on the main thread.
void installCrashHandler();

// Formats one frame as "%-3d %*p %s + %zd\n" (width 18 for the address), or "%-3d %*p\n" when name is null.
// Neither allocates nor calls stdio, so a fatal-signal handler can use it. Like snprintf it writes at most
// size - 1 bytes plus a terminator and returns the length the whole line needs.
size_t FormatCrashFrame(char* buffer, size_t size, int index, void const* address, char const* name, ptrdiff_t offset);
