// The forms' request object against a FakeServer over TLS with the test CA: each request on a connection of its
// own that frees itself once closed, also while an earlier one still closes; the next question on the same
// connection from a reply; an owner that goes before its reply; and hosts that cannot be reached.
#include "app/serverRequest.h"

#include "tests/support/core/fakeServer.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// "status body" of a reply, "failed" without one.
std::string Answer(bool ok, ClsHttpResponse const* response, ClsString const& body)
{
    // A failed call and a missing response both give "failed"; otherwise status 200 with body
    // "first" gives "200 first".
    if (!ok || !response)
        return "failed";
    return std::to_string(response->status) + " " + static_cast<char const*>(body);
}

class ServerRequestTest : public testing::Test {
protected:
    // The fake server's certificate comes from the same test certificates, so its CA file is
    // trusted before any request starts.
    void SetUp() override { ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str()); }
    void TearDown() override
    {
        // Requests that are still open are freed before the next test, whose GetCount checks count
        // from zero.
        ClsServerRequest::FreeAll();
        // The trust is set back afterwards so that other suites do not keep this fixture's CA
        // file.
        ClsSocket::SetTrustedCAFile("");
    }

    ClsHttpRequest Get(char const* path) const
    {
        ClsHttpRequest request;
        request.method = "GET";
        request.host = m_server.Host().c_str();
        request.path = path;
        return request;
    }
    // Starts a request that asks for path once connected and keeps "status body" of the reply in answer.
    ClsServerRequest::eStart Ask(char const* path, std::string& answer)
    {
        return ClsServerRequest::Start(
            m_server.Host().c_str(), this, [this, path, &answer](ClsServerRequest& request, int result) {
                // An ASSERT inside a lambda returns only from that lambda, so a failed connect
                // records a failure and sends nothing.
                ASSERT_EQ(result, 0);
                ASSERT_TRUE(request.Send(Get(path), nullptr, 0,
                    [&answer](ClsServerRequest&, bool ok, ClsHttpResponse const* response, ClsString const& body) {
                        answer = Answer(ok, response, body);
                    }));
            });
    }

    TempFolder m_folder;
    TestCertificates m_certificates { m_folder.Path() };
    FakeServer m_server { m_certificates.localhost.chain, m_certificates.localhost.key };
};

TEST_F(ServerRequestTest, EachRequestHasAConnectionOfItsOwnAndGoesOnceItHasClosed)
{
    FakeServer::Reply lingering { 200, "first" };
    // linger keeps the server's side open after the reply, so the first request has answered but
    // is still closing, and it still counts as one.
    lingering.linger = true;
    m_server.Script("GET", "/first/", lingering);
    std::string first, second;
    ASSERT_EQ(Ask("/first/", first), ClsServerRequest::eStarted);
    ASSERT_TRUE(PollUntil([&] { return !first.empty(); }));
    EXPECT_EQ(first, "200 first");
    EXPECT_EQ(ClsServerRequest::GetCount(), 1u) << "closing: the server keeps its side open";

    // The second request starts while the first is still closing and opens its own connection,
    // which is why Connections() is 2.
    ASSERT_EQ(Ask("/second/", second), ClsServerRequest::eStarted);
    ASSERT_TRUE(PollUntil([&] { return !second.empty(); }));
    // "/second/" is not scripted; these tests expect the server's default answer, "200 []".
    EXPECT_EQ(second, "200 []");
    // The count settles at 1, not 0, because the second request freed itself once closed while the
    // lingering first remains.
    EXPECT_TRUE(PollUntil([] { return ClsServerRequest::GetCount() == 1; })) << "the second went once closed";
    EXPECT_EQ(m_server.Connections(), 2);
}

TEST_F(ServerRequestTest, AReplyMayAskTheNextQuestionOnTheSameConnection)
{
    std::vector<std::string> answers;
    // record is copied into the second Send, so it outlives the handler of the first reply.
    auto const record = [&](ClsServerRequest&, bool ok, ClsHttpResponse const* response, ClsString const& body) {
        answers.push_back(Answer(ok, response, body));
    };
    ClsServerRequest::eStart const started
        = ClsServerRequest::Start(m_server.Host().c_str(), this, [&](ClsServerRequest& request, int result) {
              ASSERT_EQ(result, 0);
              ASSERT_TRUE(request.Send(Get("/one/"), nullptr, 0,
                  [&](ClsServerRequest& again, bool ok, ClsHttpResponse const* response, ClsString const& body) {
                      record(again, ok, response, body);
                      // Sending again from inside the reply handler reuses the same request, so
                      // both requests arrive on one connection.
                      EXPECT_TRUE(again.Send(Get("/two/"), nullptr, 0, record));
                  }));
          });
    ASSERT_EQ(started, ClsServerRequest::eStarted);
    ASSERT_TRUE(PollUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string> { "200 []", "200 []" }));
    std::vector<FakeServer::Received> const requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    // After the second reply nothing else is sent, and the request frees itself.
    EXPECT_TRUE(PollUntil([] { return ClsServerRequest::GetCount() == 0; }));
}

TEST_F(ServerRequestTest, AnOwnerThatGoesIsNotCalledAndItsRequestStillGoes)
{
    // The reply waits until the owner has gone, however slowly the test runs.
    FakeServer::Reply held { 200, "late" };
    // held keeps the reply back until Release, so Abandon always comes first, however slowly the
    // test runs.
    held.held = true;
    m_server.Script("GET", "/slow/", held);
    std::string answer;
    ASSERT_EQ(Ask("/slow/", answer), ClsServerRequest::eStarted);
    // Waiting until the server has the request makes Abandon reach a request already in flight,
    // not one still connecting.
    ASSERT_TRUE(PollUntil([&] { return m_server.Requests().size() == 1; }));
    ClsServerRequest::Abandon(this);
    m_server.Release();
    EXPECT_TRUE(PollUntil([] { return ClsServerRequest::GetCount() == 0; }));
    // The abandoned owner's callback never ran, yet the request was still freed.
    EXPECT_EQ(answer, "");
}

TEST_F(ServerRequestTest, HostsThatCannotBeReachedEndTheRequest)
{
    RefusingPort refusing;
    // The value 1 is neither 0 (connected) nor negative (failed), so polling can tell when the
    // callback has run.
    int connected = 1;
    ClsServerRequest::eStart const refused
        = ClsServerRequest::Start(("127.0.0.1:" + std::to_string(refusing.Port())).c_str(), this,
            [&](ClsServerRequest&, int result) { connected = result; });
    // A refusal may come back from Start at once or later through the callback; both paths must
    // leave connected negative.
    if (refused == ClsServerRequest::eStarted) {
        EXPECT_TRUE(PollUntil([&] { return connected != 1; }));
    }
    EXPECT_LT(connected, 0) << "a refusal is told, at once or later";
    EXPECT_TRUE(PollUntil([] { return ClsServerRequest::GetCount() == 0; }));

    bool called = false;
    // Port 0 cannot be reached: Start returns eNotConnected without calling back and without
    // counting a request.
    EXPECT_EQ(ClsServerRequest::Start("localhost:0", this, [&](ClsServerRequest&, int) { called = true; }),
        ClsServerRequest::eNotConnected);
    EXPECT_FALSE(called);
    EXPECT_EQ(ClsServerRequest::GetCount(), 0u);
}

TEST_F(ServerRequestTest, AskAnswersOnceAndNeverBeforeItHasReturned)
{
    FakeServer::Reply closing;
    closing.close = true;
    m_server.Script("GET", "/closing/", closing);
    RefusingPort refusing;
    struct Case {
        char const* what;
        std::string host;
        char const* path;
        char const* expected;
    };
    Case const cases[] = {
        { "answered", m_server.Host(), "/answered/", "200 []" },
        { "closed without an answer", m_server.Host(), "/closing/", "failed" },
        { "refused", "127.0.0.1:" + std::to_string(refusing.Port()), "/", "failed" },
    };
    for (Case const& c : cases) {
        std::vector<std::string> answers;
        bool returned = false;
        bool early = false;
        ClsServerRequest::eStart const started
            = ClsServerRequest::Ask(c.host.c_str(), this, Get(c.path), [&](ClsServerReply const& reply) {
                  // returned becomes true only after Ask has returned, so a callback made from
                  // inside Ask sets early.
                  early = early || !returned;
                  answers.push_back(Answer(reply.ok, reply.response, reply.Text()));
              });
        returned = true;
        if (started == ClsServerRequest::eStarted) {
            EXPECT_TRUE(PollUntil([&] { return !answers.empty(); })) << c.what;
            EXPECT_TRUE(PollUntil([] { return ClsServerRequest::GetCount() == 0; })) << c.what;
            EXPECT_EQ(answers, std::vector<std::string> { c.expected }) << c.what;
        } else {
            // Only a case that expects "failed" may fail to start, and then the callback must not
            // run.
            EXPECT_STREQ(c.expected, "failed") << c.what << ": a start that fails is the only answer";
            EXPECT_TRUE(answers.empty()) << c.what;
        }
        EXPECT_FALSE(early) << c.what;
        // Each case ends with no requests left, so the next case counts from zero.
        EXPECT_EQ(ClsServerRequest::GetCount(), 0u) << c.what;
    }
}

} // namespace
