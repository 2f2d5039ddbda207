#include "core/system/crashDump.h"

#include "core/base/directories.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace {

// Of the 128 frames a dump may hold, the first is the dump's own and is left out.
constexpr int s_lineLimit = 127;
// Room for the frames of a sanitizer's interceptor of backtrace(), which sit above ours.
constexpr int s_frameSlack = 8;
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

} // namespace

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
    void* frames[s_lineLimit + 1 + s_frameSlack];
    int count = backtrace(frames, s_lineLimit + 1 + s_frameSlack);
    void* caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < count && i <= s_frameSlack + 1; ++i) {
        if (frames[i] == caller) {
            first = i;
            break;
        }
    }
    int end = first + s_lineLimit < count ? first + s_lineLimit : count;
    // Symbolised through dladdr rather than backtrace_symbols, whose text keeps C++ names mangled.
    for (int i = first; i < end; ++i)
        WriteFrame(file, i - first + 1, frames[i]);
    fclose(file);
}
