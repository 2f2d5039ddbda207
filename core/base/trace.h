// The process-wide log: every diagnostic line goes to the log file (when one is open) and then to the
// standard error stream. Nothing here stops the program; an assertion report is only a line in the log.
//
// Threads: every function here may be called from any thread, at any time, also while another thread opens,
// empties or closes the file. The text of one call reaches the file and the stream whole, never cut into by
// another thread's; a line a thread builds from several calls can have other threads' lines between its pieces.
// A call may wait while another thread writes, so a thread with a deadline (the audio callback) traces only
// what is exceptional. The indentation of TraceFunction scopes is shared by all threads.
#pragma once

// Opens the log file, readable by its owner alone, unless one is already open, and writes the opening line with
// the local date and time.
void OpenLogFile(char const* path, bool append);
// Writes the text to the log file only; empties the file once it passes the size limit. The text that takes
// it past the limit is lost with the rest; every later text is kept.
void WriteLogFile(char const* text);
// Writes the closing line, then flushes and closes the log file.
void CloseLogFile();
void FlushLogFile();

// printf-style, cut to 1023 bytes, indented by two spaces per open TraceFunction scope when it starts a line.
void Trace(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a ready-made text unchanged: no formatting, no indentation.
void Trace2(char const* text);
// Callers test their condition themselves and pass the expression text with __FILE__ and __LINE__.
void Assert(char const* expression, char const* file, int line);

// Test seam: called after each assertion report has been written, on the thread that reported it; null
// (the default) calls nothing. The hook may trace.
using AssertionHook = void (*)(char const* expression, char const* file, int line);
void SetAssertionHook(AssertionHook hook);

// A scope that writes one line on entry and indents every trace (of every thread) until it ends.
class TraceFunction {
public:
    explicit TraceFunction(char const* format, ...) __attribute__((format(printf, 2, 3)));
    ~TraceFunction();
    TraceFunction(TraceFunction const&) = delete;
    TraceFunction& operator=(TraceFunction const&) = delete;
};
