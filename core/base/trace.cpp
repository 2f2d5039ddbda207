#include "core/base/trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr long s_logSizeLimit = 10000000;
constexpr size_t s_traceBufferSize = 1024;
char const s_indentation[] = "                                                                                ";
int const s_indentationLimit = static_cast<int>(strlen(s_indentation));

FILE* s_logFile = nullptr;
unsigned int s_traceDepth = 0;
bool s_atLineStart = true;

// Every line reaches the file at once, so a crash loses none of them.
void MakeUnbuffered(FILE* file)
{
    if (file)
        setvbuf(file, nullptr, _IONBF, 0);
}

// The opening and closing lines show the date as the operator's locale writes it, two-digit years included.
void WriteDatedLine(bool opening)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char line[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    if (strftime(line, sizeof line, opening ? "Opening LogFile : %x %X\n" : "Closing LogFile : %x %X\n", &local) > 0)
        WriteLogFile(line);
#pragma GCC diagnostic pop
}

void WriteEverywhere(char const* text)
{
    WriteLogFile(text);
    fputs(text, stderr);
}

// Cut to the buffer's size; true when the text written ends a line.
__attribute__((format(printf, 1, 0))) bool WriteFormatted(char const* format, va_list arguments)
{
    char buffer[s_traceBufferSize];
    vsnprintf(buffer, sizeof buffer, format, arguments);
    WriteEverywhere(buffer);
    size_t length = strlen(buffer);
    return length > 0 && buffer[length - 1] == '\n';
}

void WriteIndentation()
{
    char buffer[s_traceBufferSize];
    int width = static_cast<int>(std::min<unsigned int>(2 * s_traceDepth, s_indentationLimit));
    snprintf(buffer, sizeof buffer, "%.*s", width, s_indentation);
    WriteEverywhere(buffer);
}

} // namespace

void OpenLogFile(char const* path, bool append)
{
    if (!s_logFile) {
        s_logFile = fopen(path, append ? "a" : "w");
        MakeUnbuffered(s_logFile);
    }
    WriteDatedLine(true);
}

void WriteLogFile(char const* text)
{
    if (!s_logFile)
        return;
    fwrite(text, 1, strlen(text), s_logFile);
    // Emptying the file keeps it from growing without bound on a machine that runs for weeks.
    if (ftell(s_logFile) > s_logSizeLimit) {
        s_logFile = freopen(nullptr, "w", s_logFile);
        MakeUnbuffered(s_logFile);
    }
}

void CloseLogFile()
{
    WriteDatedLine(false);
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
    if (s_traceDepth != 0 && s_atLineStart)
        WriteIndentation();
    va_list arguments;
    va_start(arguments, format);
    s_atLineStart = WriteFormatted(format, arguments);
    va_end(arguments);
}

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
    va_list arguments;
    va_start(arguments, format);
    WriteFormatted(format, arguments);
    va_end(arguments);
    ++s_traceDepth;
}

TraceFunction::~TraceFunction()
{
    if (s_traceDepth >= 1)
        --s_traceDepth;
}
