// Feeds arbitrary bytes to ClsSocketHttp as a peer on 127.0.0.1 sends them, cut at the places the input
// chooses: as the server's replies to a client (plain or HEAD requests, kept alive or not) or as the requests a
// server-side connection reads (which it answers). Checks that every request gets exactly one reply report,
// and that the close comes after it.
#include "core/net/socketHttp.h"
#include "fuzz/loopbackFeed.h"

#include <netinet/in.h>

#include <memory>

namespace {

// The mode byte's bits.
constexpr uint8_t s_serverSide = 1;
constexpr uint8_t s_headRequest = 2;
constexpr uint8_t s_keepAlive = 4;

// The most requests one client run sends, so a stream of short replies cannot keep a run going for ever.
constexpr int s_exchangeLimit = 4;

class Recorder : public ClsSocketHttpTarget {
public:
    void OnConnect(void*, int result) override { connected = result == 0 ? 1 : -1; }
    void OnReceivedResponse(void*, bool, ClsHttpResponse*, unsigned char*, unsigned long, bool&) override
    {
        if (!exchangeOpen || closed)
            abort();
        exchangeOpen = false;
    }
    // The reply that was awaited, even one cut short, is reported before the close.
    void OnClose(void*, int) override
    {
        if (closed || exchangeOpen)
            abort();
        closed = true;
    }

    int connected = 0;
    bool exchangeOpen = false;
    bool closed = false;
};

// The server side: accepts the peer's connection and answers each request it reads.
class Service : public ClsSocketHttpTarget {
public:
    Service()
    {
        listener.SetTarget(this, nullptr);
        listener.SetListenAddress(INADDR_LOOPBACK);
        if (!listener.Open(false, true) || !listener.Listen(0))
            abort();
    }

    void OnListen(void*, int) override
    {
        connection = std::make_unique<ClsSocketHttp>();
        connection->SetTarget(this, nullptr);
        listener.Accept(*connection);
    }
    void OnReceivedRequest(void*, bool ok, ClsHttpRequest* request, unsigned char*, unsigned long, bool&) override
    {
        if (!ok || !connection)
            return;
        ClsHttpResponse response;
        response.status = 200;
        response.reason = "OK";
        response.version = request->version;
        char const text[] = "ok";
        auto* body = static_cast<unsigned char*>(malloc(2));
        memcpy(body, text, 2);
        connection->SendResponse(response, body, 2);
    }

    ClsSocketHttp listener;
    std::unique_ptr<ClsSocketHttp> connection;
};

void FeedServer(FuzzInput const& input)
{
    static Service service;
    int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(service.listener.GetLocalPort());
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return;
    }
    FeedingPeer peer(descriptor);
    // A listener that reports no connection in time costs this input, not the run.
    if (!PollUntil([] { return service.connection != nullptr; }))
        return;
    peer.Feed(
        input.Pieces(), [] { return service.connection ? service.connection->GetDescriptor() : -1; }, [] {});
    service.connection.reset();
}

void FeedClient(FuzzInput const& input)
{
    static LoopbackListener listener;
    ClsSocketHttp::SetPorts(listener.Port(), listener.Port());
    Recorder recorder;
    ClsSocketHttp client;
    client.SetTarget(&recorder, nullptr);
    if (!client.Open(false, true) || !client.Connect("127.0.0.1", (input.mode & s_keepAlive) != 0))
        abort();
    int descriptor = listener.Accept();
    if (descriptor < 0)
        return;
    FeedingPeer peer(descriptor);
    if (!PollUntil([&] { return recorder.connected != 0; }) || recorder.connected != 1)
        return;
    int exchanges = 0;
    auto sendRequest = [&] {
        if (recorder.exchangeOpen || recorder.closed || exchanges == s_exchangeLimit || !client.IsConnected())
            return;
        ClsHttpRequest request;
        request.method = (input.mode & s_headRequest) ? "HEAD" : "GET";
        request.path = "/";
        request.version = "HTTP/1.1";
        // A reply already waiting in the socket may be delivered inside the call.
        recorder.exchangeOpen = true;
        ++exchanges;
        if (!client.SendRequest(request, nullptr, 0))
            recorder.exchangeOpen = false;
    };
    sendRequest();
    peer.Feed(
        input.Pieces(), [&] { return client.GetDescriptor(); }, sendRequest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    FuzzInput input(data, size);
    if (input.mode & s_serverSide)
        FeedServer(input);
    else
        FeedClient(input);
    return 0;
}
