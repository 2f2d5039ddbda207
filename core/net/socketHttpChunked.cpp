// The chunked reader of ClsSocketHttp: size lines, chunks read behind the body's end, and the trailer lines
// up to the empty line that ends the message.
#include "core/net/socketHttp.h"

#include <algorithm>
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
        // The chunk and its CRLF are read behind the body's end, a piece at a time.
        if (!ok) {
            DropUnfinishedChunk();
            Deliver(false);
            return;
        }
        if (!BodyPieceArrived(true, length))
            return;
        if (m_inBody[m_inLength - 2] != '\r' || m_inBody[m_inLength - 1] != '\n') {
            DropUnfinishedChunk();
            Deliver(false);
            return;
        }
        m_inLength -= 2;
        m_chunkState = -1;
        if (m_sink && !FlushToSink())
            return;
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
        ReceiveTrailer(line);
        return;
    }
    char const* digits = line;
    while (*digits == ' ' || *digits == '\t')
        digits++;
    char* end = nullptr;
    errno = 0;
    unsigned long long size = strtoull(digits, &end, 16);
    bool readable = end != digits && errno == 0 && (*digits != '-' && *digits != '+');
    if (!readable) {
        Deliver(false);
        return;
    }
    if (size > m_messageLimit - m_bodyTaken) {
        if (m_server)
            RefuseBody(413, "Payload Too Large");
        else
            Deliver(false);
        return;
    }
    m_bodyTaken += size;
    if (size == 0) {
        m_chunkState = 0;
        m_trailerLength = 0;
        if (!ReadLine())
            Deliver(false);
        return;
    }
    m_chunkState = static_cast<int>(size);
    if (!ReceiveBodyBytes(size + 2))
        Deliver(false);
}

// A body cut short or failed holds its finished chunks only: what came of the chunk being read is taken back.
void ClsSocketHttp::DropUnfinishedChunk()
{
    // What went to a sink already is the sink's to drop.
    if (m_chunkState > 0)
        m_inLength -= std::min<unsigned long>(
            m_inLength, static_cast<unsigned long>(static_cast<unsigned long long>(m_chunkState) + 2 - m_bodyPending));
    m_bodyPending = 0;
}

// Trailer lines are skipped up to the empty line that ends the message; together they may be as long as a header
// block, no longer.
void ClsSocketHttp::ReceiveTrailer(ClsString const& line)
{
    if (line.IsEmpty()) {
        m_chunked = false;
        Deliver(true);
        return;
    }
    m_trailerLength += static_cast<unsigned long>(line.Length()) + sizeof s_lineEnd;
    if (m_trailerLength > s_headerLimit || !ReadLine())
        Deliver(false);
}
