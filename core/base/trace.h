// The process-wide log: every diagnostic line goes to the log file (when one is open) and then to the
// standard error stream. Nothing here stops the program; an assertion report is only a line in the log.
#pragma once

// Opens the log file unless one is already open, and writes the opening line with the local date and time.
void OpenLogFile(char const* path, bool append);
// Writes the text to the log file only; empties the file once it passes the size limit.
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

// A scope that writes one line on entry and indents every trace (of every thread) until it ends.
class TraceFunction {
public:
    explicit TraceFunction(char const* format, ...) __attribute__((format(printf, 2, 3)));
    ~TraceFunction();
    TraceFunction(TraceFunction const&) = delete;
    TraceFunction& operator=(TraceFunction const&) = delete;
};

