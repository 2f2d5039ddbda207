// The requests to the payment services against a loopback HTTPS peer that records what arrived: headers and
// bodies byte for byte, the error lines made from refusals, the logs of the replies.
#include "tests/data/commerce/providerFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/loopback.h"

#include "core/formats/formUrlEncoded.h"
#include "core/formats/json.h"
#include "core/net/httpMessage.h"
#include "data/commerce/paymentApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testing::HasSubstr;

class PaymentApiTest : public ProviderFixture {
protected:
    // Builds a bare request from the method and path and passes it on with the form, so each case
    // states only what differs.
    static bool Stripe(
        char const* method, char const* path, ClsFormUrlEncoded const& form, ClsJson& reply, ClsString& error)
    {
        ClsHttpRequest request;
        request.method = method;
        request.path = path;
        return stripeApiRequest(request, form, reply, error);
    }
    static bool Paddle(char const* method, char const* path, ClsJson const& body, ClsJson& reply, ClsString& error)
    {
        ClsHttpRequest request;
        request.method = method;
        request.path = path;
        return paddleApiRequest(request, body, reply, error);
    }
    static ClsFormUrlEncoded Form()
    {
        ClsFormUrlEncoded form;
        form.Add("name", "Ann & Co");
        form.Add("email", "a+b@example.org");
        form.Add("address[line1]", "1 Main St");
        form.Add("address[line2]", "");
        return form;
    }
    static ClsJson Customer()
    {
        ClsJson customer = CreateJsonObject();
        customer["email"] = CreateJsonString("a@example.org");
        customer["name"] = CreateJsonString("Ann \"Co\"");
        return customer;
    }
    // Returns the file's permission bits, for example 0600 for owner read and write only, or -1
    // when the file does not exist.
    static int Mode(char const* name)
    {
        struct stat status { };
        return stat(name, &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
    }
};

TEST_F(PaymentApiTest, WithoutAKeyNothingIsSent)
{
    ProviderPeer& peer = Serve({});
    ClsSettings* settings = ClsSettings::GetSingleton();
    // With both keys empty, each call fails before connecting. No request reaches the peer and no
    // Stripe log is created.
    ASSERT_TRUE(settings->Set("stripe_key", "") && settings->Set("paddle_api_key", ""));
    ClsJson reply;
    ClsString error;
    EXPECT_FALSE(Stripe("POST", "/v1/customers", Form(), reply, error));
    EXPECT_STREQ(error, "No Stripe key found");
    EXPECT_FALSE(Paddle("POST", "/customers", Customer(), reply, error));
    EXPECT_STREQ(error, "No Paddle API key found");
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(Mode("stripe2.log"), -1);
}

TEST_F(PaymentApiTest, AStripeRequestCarriesTheKeyAndTheFormAndLogsTheReply)
{
    // Script keys include the query, so the GET below matches only if its parameters are appended
    // in the order they were added.
    ProviderPeer& peer = Serve({ { "POST /v1/customers", { 200, R"({"id": "cus_1"})" } },
        { "GET /v1/prices?limit=3&active=true", { 200, R"({"data": []})" } } });
    ClsJson reply;
    ClsString error;
    ASSERT_TRUE(Stripe("POST", "/v1/customers", Form(), reply, error)) << error;
    EXPECT_STREQ(reply["id"].GetString(), "cus_1");

    ClsHttpRequest get;
    get.method = "GET";
    get.path = "/v1/prices";
    get.addParameter("limit", "3");
    get.addParameter("active", "true");
    // The parameters added to the request end up as the path's query string, while the empty form
    // leaves the body empty.
    ASSERT_TRUE(stripeApiRequest(get, ClsFormUrlEncoded(), reply, error)) << error;

    std::vector<ProviderRequest> const requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/customers");
    EXPECT_EQ(requests[0].Header("Authorization"), std::string("Bearer ") + kStripeKey);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // Spaces become '+'. '&', '+', '@' and the brackets are percent-encoded, and an empty value
    // still sends its "name=".
    EXPECT_EQ(
        requests[0].body, "name=Ann+%26+Co&email=a%2Bb%40example.org&address%5Bline1%5D=1+Main+St&address%5Bline2%5D=");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/v1/prices?limit=3&active=true");
    EXPECT_EQ(requests[1].body, "");
    // Each reply on a line of its own; the log holds customers' details, for its owner's eyes only.
    EXPECT_EQ(FileText("stripe2.log"), "{\"id\": \"cus_1\"}\n{\"data\": []}\n");
    EXPECT_EQ(Mode("stripe2.log"), 0600);
}

// A 402 reply takes failure_message, while a 400 takes error.message. A 500 with neither gives the
// generic text, and a body that is not JSON gives the parse error.
TEST_F(PaymentApiTest, AStripeRefusalBecomesOneLineOfItsOwnText)
{
    struct Case {
        char const* path;
        ProviderPeer::Reply reply;
        char const* error;
    } const cases[] = {
        { "/v1/declined", { 402, R"({"failure_message": "Your card was declined."})" },
            "Stripe Error: Your card was declined." },
        { "/v1/invalid", { 400, R"({"error": {"message": "No such customer: 'cus_9'", "type": "invalid"}})" },
            "Stripe Error: No such customer: 'cus_9'" },
        { "/v1/broken", { 500, "{}" }, "Unknown Stripe Error" },
        { "/v1/garbled", { 200, "<html>Bad gateway</html>" }, "Could not parse Stripe API response" },
        { "/v1/dropped", { 0, "", true }, "Could not recieve Stripe API response" },
    };
    ProviderPeer::Script script;
    for (Case const& c : cases)
        script[std::string("POST ") + c.path] = c.reply;
    ProviderPeer& peer = Serve(script);
    for (Case const& c : cases) {
        ClsJson reply;
        ClsString error;
        EXPECT_FALSE(Stripe("POST", c.path, Form(), reply, error)) << c.path;
        EXPECT_STREQ(error, c.error) << c.path;
    }
    // Each failing case sent exactly one request, so no case retried.
    EXPECT_EQ(peer.Requests().size(), std::size(cases));
    // What did not parse is on record all the same.
    EXPECT_THAT(FileText("stripe2.log"), HasSubstr("{}\n<html>Bad gateway</html>\n"));

    // Once the host points at this port, the connect error is expected, and the reply passed in
    // must be left as it was.
    RefusingPort refusing;
    UseHost("127.0.0.1:" + std::to_string(refusing.Port()));
    ClsJson reply = CreateJsonString("untouched");
    ClsString error;
    EXPECT_FALSE(Stripe("POST", "/v1/customers", Form(), reply, error));
    EXPECT_STREQ(error, "Could not connect to Stripe API");
    EXPECT_STREQ(reply.GetString(), "untouched");
}

TEST_F(PaymentApiTest, APaddleRequestCarriesTheKeyAndTheJsonAndLogsTheReply)
{
    ProviderPeer& peer = Serve({ { "POST /customers", { 201, R"({"data": {"id": "ctm_1"}})" } } });
    ClsJson reply;
    ClsString error;
    ASSERT_TRUE(Paddle("POST", "/customers", Customer(), reply, error)) << error;
    EXPECT_STREQ(reply["data"]["id"].GetString(), "ctm_1");
    std::vector<ProviderRequest> const requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Authorization"), std::string("Bearer ") + kPaddleKey);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    // The body must be the JSON exactly as GetString renders it.
    EXPECT_EQ(requests[0].body, std::string(Customer().GetString()));
    // Replies run on without a line end.
    ASSERT_TRUE(Paddle("POST", "/customers", Customer(), reply, error)) << error;
    // Two identical replies run together in the log, unlike Stripe's one per line.
    EXPECT_EQ(FileText("paddle_api.log"), R"({"data": {"id": "ctm_1"}}{"data": {"id": "ctm_1"}})");
    EXPECT_EQ(Mode("paddle_api.log"), 0600);
}

// A full refusal reads "Paddle Error [code]; detail (field: message) (request_id: id)". The
// bracketed code and each part are left out when missing. An entry with no field, like "taken", is
// not shown, and the detail falls back to the generic text.
TEST_F(PaymentApiTest, APaddleRefusalNamesItsCodeDetailFieldAndRequest)
{
    struct Case {
        char const* path;
        ProviderPeer::Reply reply;
        char const* error;
    } const cases[] = {
        { "/full", { 400, R"({"error": {"type": "request_error", "code": "invalid_field", "detail": "Invalid request.",
                "errors": [{"field": "email", "message": "must be a valid email address"}]},
                "meta": {"request_id": "b5a8d0c5-1"}})" },
            "Paddle Error [invalid_field]; Invalid request. (email: must be a valid email address) (request_id: "
            "b5a8d0c5-1)" },
        { "/bare", { 500, R"({"other": 1})" }, "Paddle Error; Unknown Paddle Error" },
        { "/no-field", { 409, R"({"error": {"code": "conflict", "errors": [{"message": "taken"}]}})" },
            "Paddle Error [conflict]; Unknown Paddle Error" },
        { "/garbled", { 200, "not json" }, "Could not parse Paddle API response" },
        { "/dropped", { 0, "", true }, "Could not receive Paddle API response" },
    };
    ProviderPeer::Script script;
    for (Case const& c : cases)
        script[std::string("POST ") + c.path] = c.reply;
    Serve(script);
    for (Case const& c : cases) {
        ClsJson reply;
        ClsString error;
        std::string const traces
            = StderrDuring([&] { EXPECT_FALSE(Paddle("POST", c.path, Customer(), reply, error)); });
        EXPECT_STREQ(error, c.error) << c.path;
        // Refusals also trace the raw reply and the finished error line to stderr; replies that
        // are not JSON or never arrive are only checked by their error.
        if (c.reply.status >= 400) {
            EXPECT_THAT(traces, HasSubstr("Paddle error: {")) << c.path;
            EXPECT_THAT(traces, HasSubstr(std::string(c.error) + "\n")) << c.path;
        }
    }
    EXPECT_THAT(FileText("paddle_api.log"), HasSubstr("not json"));
}

// A GET given a body and a POST given none each raise one assertion from paymentApi.cpp. The
// request still goes out, and fails only because the script is empty.
TEST_F(PaymentApiTest, ARequestWithoutTheBodyItsMethodWantsIsReportedAndSentAllTheSame)
{
    ProviderPeer& peer = Serve({});
    ClsJson reply;
    ClsString error;
    std::vector<std::string> const reported = AssertionsDuring([&] {
        EXPECT_FALSE(Stripe("GET", "/v1/customers", Form(), reply, error));
        EXPECT_FALSE(Stripe("POST", "/v1/customers", ClsFormUrlEncoded(), reply, error));
        EXPECT_FALSE(Paddle("GET", "/customers", Customer(), reply, error));
        EXPECT_FALSE(Paddle("POST", "/customers", ClsJson(), reply, error));
    });
    EXPECT_EQ(reported.size(), 4u);
    for (std::string const& line : reported)
        EXPECT_THAT(line, HasSubstr("data/commerce/paymentApi.cpp")) << line;
    std::vector<ProviderRequest> const requests = peer.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // A GET carries no form body even when it was given one.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[3].method, "POST");

    // A Paddle PATCH may go without a body; a Stripe GET without form data is as it should be.
    EXPECT_TRUE(AssertionsDuring([&] {
        EXPECT_FALSE(Paddle("PATCH", "/customers/ctm_1", ClsJson(), reply, error));
        EXPECT_FALSE(Stripe("GET", "/v1/customers", ClsFormUrlEncoded(), reply, error));
    }).empty());
}

} // namespace
