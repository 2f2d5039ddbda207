#include "core/system/crashDump.h"

#include "core/base/directories.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Of the 128 frames a dump may hold, the first is the dump's own and is left out.
constexpr int s_lineLimit = 127;
// Room for the frames of a sanitizer's interceptor of backtrace(), which sit above ours.
constexpr int s_frameSlack = 8;
// What one capture takes: the capturing frame and the dump function's above the caller, the slack, and the lines.
constexpr int s_captureLimit = 2 + s_frameSlack + s_lineLimit;
constexpr size_t s_addressWidth = 18;
constexpr size_t s_indexWidth = 3;

// Fills a caller's buffer and goes on counting past its end, so the caller learns the whole length.
class FrameWriter {
public:
    FrameWriter(char* buffer, size_t size)
        : m_buffer(buffer)
        , m_size(size)
    {
    }

    void Put(char c)
    {
        if (m_length + 1 < m_size)
            m_buffer[m_length] = c;
        ++m_length;
    }
    void Put(char const* text)
    {
        while (*text)
            Put(*text++);
    }
    void Pad(size_t used, size_t width)
    {
        for (; used < width; ++used)
            Put(' ');
    }
    size_t Finish()
    {
        if (m_size > 0)
            m_buffer[m_length < m_size ? m_length : m_size - 1] = '\0';
        return m_length;
    }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length = 0;
};

// Writes the digits right-aligned into a 24-byte scratch buffer and returns where they start; 64 bits in
// decimal take 20 digits and a sign.
char const* Decimal(long long value, char (&scratch)[24])
{
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    char* p = scratch + sizeof scratch - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return p;
}

// The pointer as glibc's "%p" writes it: "0x" and lower-case hex, "(nil)" for null.
char const* Pointer(void const* address, char (&scratch)[24])
{
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    char* p = scratch + sizeof scratch - 1;
    *p = '\0';
    if (!value) {
        static char const nil[] = "(nil)";
        return nil;
    }
    for (; value; value >>= 4)
        *--p = "0123456789abcdef"[value & 0xf];
    *--p = 'x';
    *--p = '0';
    return p;
}

size_t Length(char const* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// The calling thread's stack from the dump function's caller on, at most s_lineLimit frames. The caller is found
// by its return address among the first few frames, past this one and any a sanitizer put above the dump
// function; when it is not found the stack starts at frame 1.
struct CallerStack {
    explicit CallerStack(void const* caller)
    {
        int const count = backtrace(frames, s_captureLimit);
        for (int i = 0; i < count && i <= s_frameSlack + 2; ++i) {
            if (frames[i] == caller) {
                first = i;
                break;
            }
        }
        end = first + s_lineLimit < count ? first + s_lineLimit : count;
    }

    void* frames[s_captureLimit];
    int first = 1;
    int end = 0;
};

void WriteFrame(FILE* file, int index, void* address)
{
    char const* name = nullptr;
    ptrdiff_t offset = 0;
    char* demangled = nullptr;
    Dl_info info;
    if (dladdr(address, &info) && info.dli_sname) {
        int status = 0;
        demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        name = demangled ? demangled : info.dli_sname;
        if (info.dli_saddr)
            offset = static_cast<char const*>(address) - static_cast<char const*>(info.dli_saddr);
    }
    char line[512];
    size_t length = FormatCrashFrame(line, sizeof line, index, address, name, offset);
    if (length < sizeof line) {
        fwrite(line, 1, length, file);
    } else if (char* longLine = static_cast<char*>(malloc(length + 1))) {
        FormatCrashFrame(longLine, length + 1, index, address, name, offset);
        fwrite(longLine, 1, length, file);
        free(longLine);
    }
    free(demangled);
}

// The alternate stack of the thread that installed the handler. Static storage, as the handler must not depend
// on an allocation; generous, as sanitizer builds make the unwinder's frames larger.
alignas(16) char s_signalStack[256 * 1024];
std::atomic<bool> s_bDumping { false };
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flag");

int const s_fatalSignals[] = { SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS };

// Joins the support folder and the dump's name into buffer without allocating; false when it does not fit.
bool DumpPath(char (&buffer)[PATH_MAX])
{
    char const* parts[] = { g_directoryContent, g_crashDumpFile };
    size_t length = 0;
    for (char const* part : parts) {
        for (; *part; ++part) {
            if (length + 1 >= sizeof buffer)
                return false;
            buffer[length++] = *part;
        }
    }
    buffer[length] = '\0';
    return true;
}

// Keeps an alternate stack the thread already has (a sanitizer's), else gives it ours.
void UseSignalStack()
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    stack_t stack {};
    stack.ss_sp = s_signalStack;
    stack.ss_size = sizeof s_signalStack;
    sigaltstack(&stack, nullptr);
}

} // namespace

// The signal path of the dump, outside the anonymous namespace so that dumps name its frames. Only
// async-signal-safe calls (open, backtrace, already loaded at install time, backtrace_symbols_fd), as the fault
// may have struck inside malloc or stdio. The frames go out in the C library's own form, with names left mangled:
// demangling allocates.
__attribute__((noinline)) void WriteSignalCrashDump()
{
    char path[PATH_MAX];
    if (!DumpPath(path))
        return;
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0)
        return;
    CallerStack const stack(__builtin_return_address(0));
    if (stack.end > stack.first)
        backtrace_symbols_fd(stack.frames + stack.first, stack.end - stack.first, file);
    close(file);
}

// SA_RESETHAND has put back the default action by the time this runs, so the signal raised again (held until
// the handler returns) ends the process. A second thread failing meanwhile does not wait for the first's dump:
// the process ends either way, and a handler that waited could hang it.
void HandleFatalSignal(int signal)
{
    if (!s_bDumping.exchange(true))
        WriteSignalCrashDump();
    raise(signal);
}

size_t FormatCrashFrame(char* buffer, size_t size, int index, void const* address, char const* name, ptrdiff_t offset)
{
    FrameWriter line(buffer, size);
    char scratch[24];
    char const* text = Decimal(index, scratch);
    line.Put(text);
    line.Pad(Length(text), s_indexWidth);
    line.Put(' ');
    text = Pointer(address, scratch);
    line.Pad(Length(text), s_addressWidth);
    line.Put(text);
    if (name) {
        line.Put(' ');
        line.Put(name);
        line.Put(" + ");
        line.Put(Decimal(offset, scratch));
    }
    line.Put('\n');
    return line.Finish();
}

// The dump starts at its caller, found by this function's return address, so it must never be inlined.
__attribute__((noinline)) void writeCrashDump()
{
    FILE* file = fopen(g_directoryContent + g_crashDumpFile, "w");
    if (!file)
        return;
    CallerStack const stack(__builtin_return_address(0));
    // Symbolised through dladdr rather than backtrace_symbols, whose text keeps C++ names mangled.
    for (int i = stack.first; i < stack.end; ++i)
        WriteFrame(file, i - stack.first + 1, stack.frames[i]);
    fclose(file);
}

void installCrashHandler()
{
    // The first backtrace loads the unwinder, which allocates: done here, never first in the handler.
    void* warm[2];
    backtrace(warm, 2);
    UseSignalStack();
    struct sigaction action { };
    action.sa_handler = HandleFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int number : s_fatalSignals)
        sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}
