// The chunked reader of ClsSocketHttp: size lines, chunks read behind the body's end, and the trailer lines
// up to the empty line that ends the message.
#include "core/net/socketHttp.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr unsigned long s_lineLimit = 65536;
unsigned char s_lineEnd[] = { '\r', '\n' };

} // namespace

bool ClsSocketHttp::ReadLine()
{
    return ReceiveDataUntilDelimiter(s_lineEnd, sizeof s_lineEnd, s_lineLimit);
}

void ClsSocketHttp::ReceiveChunked(bool ok, unsigned long length, unsigned char* data)
{
    if (m_chunkState > 0) {
        // The chunk and its CRLF were read behind the body's end; data points into the body.
        unsigned long size = static_cast<unsigned long>(m_chunkState);
        if (!ok || length != size + 2 || m_inBody[m_inLength + size] != '\r'
            || m_inBody[m_inLength + size + 1] != '\n') {
            Deliver(false);
            return;
        }
        m_inLength += size;
        m_chunkState = -1;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    ClsString line;
    if (data)
        line = ClsString(reinterpret_cast<char const*>(data), length);
    free(data);
    if (!ok) {
        Deliver(false);
        return;
    }
    if (m_chunkState == 0) {
        // Trailer lines are skipped up to the empty line that ends the message.
        if (line.IsEmpty()) {
            m_chunked = false;
            Deliver(true);
        } else if (!ReadLine()) {
            Deliver(false);
        }
        return;
    }
    char const* digits = line;
    while (*digits == ' ' || *digits == '\t')
        digits++;
    char* end = nullptr;
    errno = 0;
    unsigned long long size = strtoull(digits, &end, 16);
    bool readable = end != digits && errno == 0 && (*digits != '-' && *digits != '+');
    if (!readable || size > m_bodyLimit - m_inLength) {
        Deliver(false);
        return;
    }
    if (size == 0) {
        m_chunkState = 0;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    auto* grown = static_cast<unsigned char*>(realloc(m_inBody, m_inLength + size + 2));
    if (!grown) {
        Deliver(false);
        return;
    }
    m_inBody = grown;
    m_chunkState = static_cast<int>(size);
    if (!ReceiveData(m_inBody + m_inLength, static_cast<unsigned long>(size + 2)))
        Deliver(false);
}
