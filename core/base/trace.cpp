#include "core/base/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long s_logSizeLimit = 10000000;
constexpr size_t s_traceBufferSize = 1024;
char const s_indentation[] = "                                                                                ";
int const s_indentationLimit = static_cast<int>(strlen(s_indentation));

// Guards the file, the depth and the line state; the functions named ...Locked expect it held.
std::mutex s_logLock;
FILE* s_logFile = nullptr;
unsigned int s_traceDepth = 0;
bool s_atLineStart = true;
std::atomic<AssertionHook> s_assertionHook { nullptr };

// A log names accounts, addresses and requests: only its owner reads it.
FILE* OpenPrivate(char const* path, bool append)
{
    int const descriptor = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, append ? "a" : "w");
    if (!file) {
        close(descriptor);
        return nullptr;
    }
    // A log an older version made readable by others is closed to them; should that fail, the log is still better
    // kept than lost.
    (void)!fchmod(descriptor, 0600);
    return file;
}

// Every line reaches the file at once, so a crash loses none of them.
void MakeUnbuffered(FILE* file)
{
    if (file)
        setvbuf(file, nullptr, _IONBF, 0);
}

void WriteLogFileLocked(char const* text)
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

// The opening and closing lines show the date as the operator's locale writes it, two-digit years included.
void WriteDatedLineLocked(bool opening)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char line[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    if (strftime(line, sizeof line, opening ? "Opening LogFile : %x %X\n" : "Closing LogFile : %x %X\n", &local) > 0)
        WriteLogFileLocked(line);
#pragma GCC diagnostic pop
}

void WriteEverywhereLocked(char const* text)
{
    WriteLogFileLocked(text);
    fputs(text, stderr);
}

void WriteIndentationLocked()
{
    int width = static_cast<int>(std::min<unsigned int>(2 * s_traceDepth, s_indentationLimit));
    WriteEverywhereLocked(s_indentation + s_indentationLimit - width);
}

// Formatting happens before the lock is taken, so a slow argument holds up no other thread.
__attribute__((format(printf, 2, 0))) void Format(
    char (&buffer)[s_traceBufferSize], char const* format, va_list arguments)
{
    vsnprintf(buffer, sizeof buffer, format, arguments);
}

bool EndsLine(char const* text)
{
    size_t length = strlen(text);
    return length > 0 && text[length - 1] == '\n';
}

} // namespace

void OpenLogFile(char const* path, bool append)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    if (!s_logFile) {
        s_logFile = OpenPrivate(path, append);
        MakeUnbuffered(s_logFile);
    }
    WriteDatedLineLocked(true);
}

void WriteLogFile(char const* text)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    WriteLogFileLocked(text);
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    WriteDatedLineLocked(false);
    if (s_logFile) {
        fflush(s_logFile);
        fclose(s_logFile);
        s_logFile = nullptr;
    }
}

void FlushLogFile()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    if (s_logFile)
        fflush(s_logFile);
}

void Trace(char const* format, ...)
{
    char buffer[s_traceBufferSize];
    va_list arguments;
    va_start(arguments, format);
    Format(buffer, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(s_logLock);
    if (s_traceDepth != 0 && s_atLineStart)
        WriteIndentationLocked();
    WriteEverywhereLocked(buffer);
    s_atLineStart = EndsLine(buffer);
}

void Trace2(char const* text)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    WriteEverywhereLocked(text);
}

void Assert(char const* expression, char const* file, int line)
{
    char buffer[s_traceBufferSize];
    snprintf(buffer, sizeof buffer, "Assert Failed (%s) : %s (%d)\n", expression, file, line);
    {
        std::lock_guard<std::mutex> lock(s_logLock);
        WriteEverywhereLocked(buffer);
    }
    if (AssertionHook hook = s_assertionHook.load())
        hook(expression, file, line);
}

void SetAssertionHook(AssertionHook hook)
{
    s_assertionHook.store(hook);
}

TraceFunction::TraceFunction(char const* format, ...)
{
    char buffer[s_traceBufferSize];
    va_list arguments;
    va_start(arguments, format);
    Format(buffer, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(s_logLock);
    WriteIndentationLocked();
    WriteEverywhereLocked(buffer);
    ++s_traceDepth;
}

TraceFunction::~TraceFunction()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    if (s_traceDepth >= 1)
        --s_traceDepth;
}
