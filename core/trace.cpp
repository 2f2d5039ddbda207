/*
 * Writes diagnostic text to stderr and to an optional unbuffered log file, indenting the output of
 * traced calls by their nesting depth. The open file, the nesting depth and whether output sits at
 * a line start are module-level state shared by every function here. Until OpenLogFile opens a
 * file, and again after CloseLogFile, log writes are dropped while stderr still receives
 * everything. TraceFunction raises the depth when constructed and lowers it when destroyed. Trace
 * indents only at the start of a line while the depth is nonzero.
 */
#include "core/trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Compared with ftell, so the limit is in bytes.
constexpr long s_logSizeLimit = 10000000;
constexpr size_t s_traceBufferSize = 1024;
char const s_indentation[] = "                                                                                ";
// Indentation cannot grow past this string's length, however deep the nesting goes.
int const s_indentationLimit = static_cast<int>(strlen(s_indentation));

FILE* s_logFile = nullptr;
unsigned int s_traceDepth = 0;
bool s_atLineStart = true;

struct tm LocalTimeNow()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return local;
}

void WriteEverywhere(char const* text)
{
    WriteLogFile(text);
    fputs(text, stderr);
}

void WriteIndentation()
{
    char buffer[s_traceBufferSize];
    // Two spaces per level: depth 3 gives a width of 6.
    int width = static_cast<int>(std::min<unsigned int>(2 * s_traceDepth, s_indentationLimit));
    snprintf(buffer, sizeof buffer, "%.*s", width, s_indentation);
    WriteEverywhere(buffer);
}

} // namespace

void OpenLogFile(char const* path, bool append)
{
    if (!s_logFile) {
        // Only the first call opens a file. A later call just adds another opening line to the
        // file already open.
        s_logFile = fopen(path, append ? "a" : "w");
        if (s_logFile)
            setvbuf(s_logFile, nullptr, _IONBF, 0);
    }
    struct tm local = LocalTimeNow();
    char line[256];
// The opening line shows the date as the operator's locale writes it, two-digit years included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    if (strftime(line, sizeof line, "Opening LogFile : %x %X\n", &local) > 0)
        WriteLogFile(line);
#pragma GCC diagnostic pop
}

void WriteLogFile(char const* text)
{
    if (!s_logFile)
        return;
    fwrite(text, 1, strlen(text), s_logFile);
    // Emptying the file keeps it from growing without bound on a machine that runs for weeks.
    if (ftell(s_logFile) > s_logSizeLimit) {
        // A null path reopens the same stream in "w" mode, which empties it. If reopening fails,
        // s_logFile becomes null and later log writes are dropped.
        s_logFile = freopen(nullptr, "w", s_logFile);
        if (s_logFile)
            setvbuf(s_logFile, nullptr, _IONBF, 0);
    }
}

void CloseLogFile()
{
    // The closing line is written before the file is closed, so it ends up in the file.
    struct tm local = LocalTimeNow();
    char line[256];
// The closing line shows the date as the operator's locale writes it, two-digit years included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    if (strftime(line, sizeof line, "Closing LogFile : %x %X\n", &local) > 0)
        WriteLogFile(line);
#pragma GCC diagnostic pop
    if (s_logFile) {
        fflush(s_logFile);
        fclose(s_logFile);
        s_logFile = nullptr;
    }
}

void FlushLogFile()
{
    if (s_logFile)
        fflush(s_logFile);
}

void Trace(char const* format, ...)
{
    // Indents only at the start of a line, so a line built from several Trace calls is indented
    // once.
    if (s_traceDepth != 0 && s_atLineStart)
        WriteIndentation();
    char buffer[s_traceBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // Output longer than 1023 characters is cut off.
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    WriteEverywhere(buffer);
    size_t length = strlen(buffer);
    // An empty result counts as mid-line.
    s_atLineStart = length > 0 && buffer[length - 1] == '\n';
}

// Adds no indentation and leaves s_atLineStart unchanged.
void Trace2(char const* text)
{
    WriteEverywhere(text);
}

void Assert(char const* expression, char const* file, int line)
{
    char buffer[s_traceBufferSize];
    snprintf(buffer, sizeof buffer, "Assert Failed (%s) : %s (%d)\n", expression, file, line);
    WriteEverywhere(buffer);
}

TraceFunction::TraceFunction(char const* format, ...)
{
    WriteIndentation();
    char buffer[s_traceBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    WriteEverywhere(buffer);
    // Raised after the header is written, so only the nested output is indented two spaces deeper.
    ++s_traceDepth;
}

TraceFunction::~TraceFunction()
{
    // The check keeps the unsigned depth from wrapping.
    if (s_traceDepth >= 1)
        --s_traceDepth;
}
