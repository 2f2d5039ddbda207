// ClsSocketData turns the stepwise notifications of ClsSocket into whole transfers: send N bytes, receive
// exactly N bytes, receive up to a delimiter, receive until the peer closes. The HTTP and SMTP sockets derive
// from it.
#pragma once

#include "core/net/socket.h"

// Each direction runs one transfer at a time and reports its end exactly once, through OnSentData or
// OnReceivedData, on the thread that polls the sockets (or inside the call, for a blocking socket). Every
// socket wait of a transfer may last 60 s.
class ClsSocketData : public ClsSocket {
public:
    enum eDirection {
        eSend = 0,
        eReceive = 1,
    };

    // What a delimiter or until-close receive keeps at most unless told otherwise: the peer does not decide
    // how much memory is spent.
    static constexpr unsigned long s_defaultReceiveLimit = 1UL << 30;
    // How long each socket wait of a transfer may last, in milliseconds.
    static constexpr unsigned long s_transferTimeout = 60000;

    ClsSocketData();
    ~ClsSocketData() override;

    // The data stays the caller's and must outlive the transfer. False while a send runs.
    [[nodiscard]] bool SendData(unsigned char* data, unsigned long length);
    // Exactly length bytes into the caller's buffer. False while a receive runs.
    bool ReceiveData(unsigned char* buffer, unsigned long length);
    // Up to the delimiter, which is not part of the reported data; bytes that arrived behind it are kept for
    // the next receive. The delimiter bytes must outlive the transfer. The transfer fails once limit bytes
    // have arrived without the delimiter. The reported block is malloc'd and belongs to the receiver.
    bool ReceiveDataUntilDelimiter(
        unsigned char* delimiter, unsigned long length, unsigned long limit = s_defaultReceiveLimit);
    // Everything until the peer closes, reported (ok) when it does; fails once more than limit bytes came.
    bool ReceiveDataUntilClose(unsigned long limit = s_defaultReceiveLimit);
    bool IsSending() const { return m_state[eSend] != eIdle; }
    bool IsReceiving() const { return m_state[eReceive] != eIdle; }
    // Whether the last receive failed because nothing arrived within its wait: a peer that did not answer, as
    // against one that ended the connection or an error. Kept through the close that may follow, until the next
    // receive starts.
    bool ReceiveTimedOut() const { return m_receiveTimedOut; }

    // The first occurrence of the delimiter in the data: start is the index of its first byte, end the index
    // behind its last. False for empty or null input or when it does not occur.
    static bool FindDelimiter(unsigned char* data, unsigned long length, unsigned char* delimiter,
        unsigned long delimiterLength, unsigned long& start, unsigned long& end);

protected:
    // SendData over the text's bytes, without its terminator; the text must outlive the transfer.
    [[nodiscard]] bool SendText(ClsString const& text);

    void OnSecure(int) override { }
    void OnSend(int result) override;
    void OnReceive(int result) override;
    // Ends both directions. An until-close receive delivers what it has (ok); a running fixed-length or
    // delimiter receive is dropped without a report. Subclasses that override it call it first.
    void OnClose(int result) override;

    // The end of a transfer: ok, the bytes moved and the data. A block the object allocated passes to the
    // receiver, which frees it with free; a caller's buffer is simply handed back. The slot may start the
    // next transfer or delete the socket.
    virtual void OnSentData(bool ok, unsigned long length, unsigned char* data) = 0;
    virtual void OnReceivedData(bool ok, unsigned long length, unsigned char* data) = 0;
    // A delimiter or until-close receive's block is about to grow by the bytes, beyond its first: false refuses,
    // and the receive fails as one past its limit does. Here it always may; a server counts what its peers make it
    // hold.
    virtual bool MayGrow(unsigned long long bytes)
    {
        (void)bytes;
        return true;
    }

    // Tells a caller whether the socket survived the calls it made: a slot may delete the socket, after which
    // nothing of it may be touched. Guards nest; deleting the socket marks every one of them.
    class Alive {
    public:
        // Out of line: inlined into a caller, g++ takes the guard registering itself with the socket for a
        // dangling store (the destructor takes it back before the guard goes).
        [[gnu::noinline]] explicit Alive(ClsSocketData& socket);
        [[gnu::noinline]] ~Alive();
        Alive(Alive const&) = delete;
        Alive& operator=(Alive const&) = delete;
        explicit operator bool() const { return m_alive; }

    private:
        friend class ClsSocketData;
        ClsSocketData* m_socket;
        Alive* m_outer;
        bool m_alive = true;
    };

private:
    enum eState {
        eIdle = 0,
        eStart = 1,
        eWait = 2,
        eFinished = 3,
    };

    bool Cycle(eDirection d);
    bool Start(eDirection d);
    void Received(unsigned long long count, bool& ok);
    bool Grow(bool& ok);
    bool Keep(unsigned char const* bytes, unsigned long count);
    unsigned long long TakeLeftover(unsigned long long room);
    unsigned long long DelimiterEnd(unsigned char const* kept, unsigned long long count) const;
    void Reset(eDirection d);
    bool BeginReceive();
    // Sets up a transfer over the buffer (owned: the object's own malloc'd block) and runs it.
    bool BeginTransfer(eDirection d, unsigned char* buffer, bool owned, unsigned long long size);

    unsigned long long m_size[2] = { 0, 0 };
    unsigned long long m_done[2] = { 0, 0 };
    unsigned char* m_buffer[2] = { nullptr, nullptr };
    bool m_owned[2] = { false, false };
    int m_state[2] = { eIdle, eIdle };
    long long m_result[2] = { 0, 0 };
    bool m_running[2] = { false, false };

    bool m_untilClose = false;
    bool m_receiveTimedOut = false;
    unsigned char* m_delimiter = nullptr; // the caller's, not owned
    unsigned long long m_delimiterLength = 0;
    unsigned long long m_limit = 0;
    unsigned char* m_leftover = nullptr; // malloc'd: bytes that came behind a delimiter
    unsigned long long m_leftoverStart = 0; // where the bytes not yet taken begin
    unsigned long long m_leftoverLength = 0; // how many are left
    Alive* m_pAlive = nullptr; // innermost guard of a call under way
};
