// The dispatcher: which path reaches which resource, the body limits, the request's session and nothing after it,
// the uploads, hostile filter values on every filter of every resource, and the access of every caller to anna's
// rows on every resource.
#include "core/formats/codecs.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/commerce/emailer.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/report.h"
#include "data/reset.h"
#include "data/settings.h"
#include "data/subscribable.h"
#include "data/subscription.h"
#include "server/uploads.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/fakeClock.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <span>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Adds one helper to ServerFixture: a listing of the stored uploads, which the upload tests count
// and inspect.
class DispatcherTest : public ServerFixture {
protected:
    // Uses the error_code overload, so a missing folder gives an empty list instead of throwing.
    // The order of the entries is unspecified, so a caller may rely on front() only once it has
    // checked that exactly one file exists.
    std::vector<std::filesystem::path> Uploads() const
    {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(uploadsFolder, ignored))
            files.push_back(entry.path());
        return files;
    }
};

// The resource is the first segment exactly as written, matched case-sensitively. Anything after
// the id is ignored, so "/currencies/1/more" still answers 200. An empty segment, a doubled slash,
// a dot segment or a longer name answers 404 with the body "Not Found".
TEST_F(DispatcherTest, ThePathsFirstSegmentNamesTheResource)
{
    struct {
        char const* target;
        int status;
    } const cases[] = {
        { "/settings/", 200 },
        { "/settings", 200 },
        { "/currencies/1", 200 },
        { "/currencies/1/more", 200 },
        { "/", 404 },
        { "/orders/", 200 },
        { "/orderItems/", 404 },
        { "/Settings/", 404 },
        { "/settingsx/", 404 },
        { "/../settings/", 404 },
        { "//settings/", 404 },
        { "/slides/", 404 },
        { "/songs/", 404 },
    };
    for (auto const& c : cases) {
        ServerReply reply = Send("GET", c.target, "", annaToken);
        EXPECT_EQ(reply.status, c.status) << c.target;
        if (c.status == 404) {
            EXPECT_EQ(reply.body, "Not Found") << c.target;
        }
    }
}

// A read's statements share one transaction, which ends with the read whatever its answer, or the writes after it
// would never be committed.
TEST_F(DispatcherTest, EachReadsTransactionEndsWithTheRead)
{
    // sqlite3_get_autocommit is nonzero only while no transaction is open. Checking it after each
    // request shows that the read closed its transaction on every answer: a bad id, a missing row,
    // an unknown resource and a success.
    sqlite3* connection = ClsDatabase::GetSingleton()->GetConnection();
    for (char const* method : { "GET", "HEAD" }) {
        for (char const* target : { "/services/", "/services/?id=x", "/services/999", "/nothing/", "/settings/" }) {
            (void)Send(method, target, "", annaToken);
            EXPECT_NE(sqlite3_get_autocommit(connection), 0) << method << " " << target;
        }
    }
}

// A user is planted in the current session before each request. The answer must come from the
// token alone, and the session must be reset to 0 afterwards.
TEST_F(DispatcherTest, TheSessionIsTheRequestsAloneAndBlankAfterIt)
{
    ClsSession::GetCurrentSession()->idUser = ben;
    ServerReply reply = Send("GET", "/users/", "", annaToken);
    EXPECT_TRUE(reply.Mentions("anna"));
    EXPECT_FALSE(reply.Mentions("ben"));
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
    // The session before the request is not the request's either.
    ClsSession::GetCurrentSession()->idUser = ben;
    // Without a token, or with an unknown one, the planted user must not be used, so the user list
    // comes back empty.
    EXPECT_EQ(Send("GET", "/users/").body, "[]");
    EXPECT_EQ(Send("GET", "/users/", "", "NOSUCHTOKENNOSUCHTOK").body, "[]");
}

TEST_F(DispatcherTest, ABodyOverTheLimitTouchesNothingButAnUploadIsTaken)
{
    // One byte over the limit. Every known resource answers 413 before it reads anything. The
    // unknown resource answers 404, so the resource is checked before the body size.
    std::string const big(ClsServerDispatcher::s_nBodyLimit + 1, ' ');
    std::string const before = Rows();
    for (char const* target : { "/services/", "/feedbacks/", "/appEvents/", "/nothing/" }) {
        ServerReply reply = Send("POST", target, big, annaToken);
        EXPECT_EQ(reply.status, std::string(target) == "/nothing/" ? 404 : 413) << target;
    }
    // big.substr(1) is exactly s_nBodyLimit bytes. That size is read, and the whitespace-only body
    // then fails as 400 rather than 413.
    EXPECT_EQ(Send("POST", "/services/", big.substr(1), annaToken).status, 400) << "at the limit the body is read";
    EXPECT_EQ(Rows(), before);

    // The support staff learn of each upload by mail.
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("email_address_support", "support@example.org"));
    std::vector<std::string> notices;
    // The recipient and the text are joined by "|", so a later check can test the recipient as a
    // prefix of the whole notice.
    ClsEmailer::SetSinkForTesting([&](ClsString const&, ClsString const& to, ClsString const& text) {
        notices.push_back(std::string(to) + "|" + std::string(text));
        return true;
    });
    // The explicit length 7 keeps the embedded NUL, which the char pointer constructor would stop
    // at. The upload is longer than the body limit and is still stored, so uploads are exempt from
    // it.
    std::string upload = big + std::string("PK\0\x03 zip", 7);
    // No token is sent. The given filename climbs two folders up, and it is only reported in the
    // notice, never used as the stored name.
    ServerReply stored
        = Send("POST", "/emailFile?filename=..%2F..%2Fevil.sh&subject=Application%20Diagnostics", upload);
    EXPECT_EQ(stored.status, 200);
    ASSERT_EQ(Uploads().size(), 1u);
    std::filesystem::path const file = Uploads().front();
    // The server's own name: the time it came and eight letters.
    EXPECT_EQ(file.extension(), ".zip");
    // 22 characters in all: 14 for the time and 8 letters.
    EXPECT_EQ(file.stem().string().size(), 14u + 8u) << file;
    EXPECT_EQ(std::filesystem::file_size(file), upload.size());
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Only the owner may read or write the stored file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists("../evil.sh"));
    // A different peer address, so the quiet time of the first upload's address does not hold back
    // this notice. Without it, only one notice would arrive.
    EXPECT_EQ(Send("POST", "/emailFile", "x", annaToken, {}, "198.51.100.4").status, 200) << "signed in or not";
    // A GET stores nothing, which is why the count below is 2 and not 3.
    EXPECT_EQ(Send("GET", "/emailFile").status, 405);
    EXPECT_EQ(Uploads().size(), 2u);

    ASSERT_EQ(notices.size(), 2u);
    // rfind with position 0 is a starts-with test: the notice went to the support address set
    // above.
    EXPECT_EQ(notices[0].rfind("support@example.org|", 0), 0u) << notices[0];
    // The first notice carries the subject, the server's stored name, the caller's filename
    // decoded from the query, and a sign-in status of none.
    for (std::string const& part : { std::string("\nSubject: PsalmLantern Application Diagnostics\n"),
             "<li><b>Stored as</b> : uploads/" + file.filename().string() + "</li>",
             std::string("<li><b>File name</b> : ../../evil.sh</li>"),
             std::string("<li><b>Account</b> : not signed in</li>") })
        EXPECT_NE(notices[0].find(part), std::string::npos) << part << "\n" << notices[0];
    EXPECT_NE(notices[1].find("\nSubject: PsalmLantern upload\n"), std::string::npos) << notices[1];
    // The second upload was signed in, so its notice names anna's user id.
    EXPECT_NE(notices[1].find("(user " + std::to_string(anna) + ")</li>"), std::string::npos) << notices[1];
}

TEST_F(DispatcherTest, TextThatIsNotUtf8IsRefusedWhereverItComesIn)
{
    // The start of a new service body, which each case completes with bad bytes. stored is the
    // same for a PUT, carrying the row's id.
    std::string const service = "{\"idUser\":" + std::to_string(anna) + ",\"name\":\"";
    std::string const stored
        = "{\"id\":" + std::to_string(annaService) + ",\"idUser\":" + std::to_string(anna) + ",\"name\":\"";
    struct {
        char const* what;
        char const* method;
        std::string target;
        std::string body;
        ServerHeaders headers;
    } const cases[] = {
        { "a body's stray byte", "POST", "/services/", service + "Sunday \xFF\"}", {} },
        { "a body's sequence cut short", "PATCH", "/services/", "[" + service + "Caf\xC3\"}]", {} },
        { "a body's encoded surrogate", "PUT", "/services/" + std::to_string(annaService), stored + "\xED\xA0\x80\"}",
            {} },
        { "a body's overlong form", "PATCH", "/feedbacks/", "[{\"name\":\"\xC0\xAF\"}]", {} },
        { "a parameter's value", "GET", "/services/?name=%FF", "", {} },
        { "a parameter's name", "GET", "/services/?\xC3=1", "", {} },
        { "the computer a sign-in registers", "POST", "/sessions/", "{}",
            { { "username", "anna" }, { "password", password }, { "client", "Laptop \xE2\x82" } } },
        { "another header", "GET", "/settings/", "", { { "X-Note", "\xFE" } } },
    };
    std::string const before = Rows();
    for (auto const& c : cases) {
        // Each case is a different way in for text: the body of a POST, PATCH or PUT, a query
        // value or name, the sign-in's client header, or any other header. All must answer the
        // same 400 and store nothing.
        SCOPED_TRACE(c.what);
        ServerReply reply = Send(c.method, c.target, c.body, annaToken, c.headers);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, "Text is not UTF-8");
    }
    EXPECT_EQ(Rows(), before);

    // Valid multibyte text, up to four-byte sequences, is accepted.
    EXPECT_EQ(Send("POST", "/services/", service + "Erntedank \xC3\xA4 \xF0\x9F\x8E\xB5\"}", annaToken).status, 200);
    // An upload's body is a file, whatever its bytes.
    EXPECT_EQ(Send("POST", "/emailFile?filename=crash.zip", "PK\x03\x04\xFF\xFE\xC3", annaToken).status, 200);
}

// A text stored before the server refused such text, or by hand, still comes out as UTF-8: one byte of it would
// make a strict client refuse the whole reply.
TEST_F(DispatcherTest, AStoredTextThatIsNotUtf8IsAnsweredAsUtf8)
{
    // Writes the name through SQL directly, around the server's own check, so that the stored text
    // holds bytes that are not valid UTF-8.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ClsString("UPDATE Services SET name = CAST(X'616E6E61FF20C3' AS TEXT) WHERE id = ") + ClsString(annaService)));
    for (std::string const& target : { std::string("/services/"), "/services/" + std::to_string(annaService) }) {
        ServerReply reply = Send("GET", target, "", annaToken);
        EXPECT_EQ(reply.status, 200) << target;
        // The whole reply must pass the UTF-8 check, with the bad bytes replaced as the expected
        // text shows, on both the list and the single row.
        EXPECT_TRUE(ClsString(reply.body.c_str()).IsUtf8()) << reply.body;
        EXPECT_NE(reply.body.find("\"name\":\"anna\xEF\xBF\xBD \xEF\xBF\xBD\""), std::string::npos) << reply.body;
    }
}

// Support hears of an address's uploads once in the quiet time, however many it sends; another address is heard
// of meanwhile, and the first again once the time has passed, with how many it sent meanwhile.
TEST_F(DispatcherTest, AnAddressesUploadsAreAnnouncedOnceInTheQuietTime)
{
    // Time moves only when Advance is called, so the quiet window is counted exactly.
    FakeClock clock;
    std::vector<std::string> notices;
    ClsEmailer::SetSinkForTesting([&](ClsString const&, ClsString const&, ClsString const& text) {
        notices.push_back(std::string(text));
        return true;
    });
    // Trace: the first upload from one address sends notice 1. At +1000 ms, and at a total of
    // quiet minus 1000 ms, nothing new is sent. Another address is announced at once (2). One more
    // second brings the first address to exactly uploadNoticeQuietMs since its notice, and notice
    // 3 goes out, counting the 2 uploads held back.
    struct {
        char const* peer;
        unsigned long long after; // ms since the last upload
        size_t notices;
    } const cases[] = {
        { "192.0.2.7", 0, 1 },
        { "192.0.2.7", 1000, 1 },
        { "192.0.2.7", uploadNoticeQuietMs - 2000, 1 },
        { "198.51.100.4", 0, 2 },
        { "192.0.2.7", 1000, 3 },
    };
    for (auto const& c : cases) {
        clock.Advance(c.after);
        // No token and an empty body: an upload needs neither.
        EXPECT_EQ(Send("POST", "/emailFile", "", std::string(), {}, c.peer).status, 200);
        EXPECT_EQ(notices.size(), c.notices) << c.peer << " after " << c.after;
    }
    // Holding back a notice never holds back the file.
    EXPECT_EQ(Uploads().size(), std::size(cases)) << "every upload is stored";
    EXPECT_NE(notices.front().find("Uploads from the same address within 10 minutes are stored without a notice."),
        std::string::npos)
        << notices.front();
    EXPECT_NE(notices.back().find("2 more uploads from the same address were stored without a notice since the last"),
        std::string::npos)
        << notices.back();
}

// The filters of a resource's records, named by the resource.
struct FilterSet {
    // The resource's name as it appears in the path.
    char const* resource;
    // The rules of T's description, viewed and not copied.
    std::span<ClsFilterRule const> rules;
};

// Pairs a path's resource name with the filter rules that T's description declares.
template <typename T> FilterSet Filters(char const* resource)
{
    return { resource, T::Description().filters };
}

TEST_F(DispatcherTest, HostileFilterValuesAreRefusedOrQuotedOnEveryFilter)
{
    FilterSet const sets[] = {
        Filters<ClsClient>("clients"),
        Filters<ClsSession>("sessions"),
        Filters<ClsCurrency>("currencies"),
        Filters<ClsCountry>("countries"),
        Filters<ClsCountryRegion>("countryRegions"),
        Filters<ClsSubscribable>("subscribables"),
        Filters<ClsPriceBand>("priceBands"),
        Filters<ClsPlan>("plans"),
        Filters<ClsUser>("users"),
        Filters<ClsSubscription>("subscriptions"),
        Filters<ClsService>("services"),
        Filters<ClsAppEvent>("appEvents"),
        Filters<ClsFeedback>("feedbacks"),
        Filters<ClsReport>("reports"),
        Filters<ClsReset>("resets"),
    };
    // Parameters that no description lists. They are checked on tablePermissions and clients as
    // well.
    static ClsFilterRule const s_others[] = {
        { "table", "", ClsFilterValue::text },
        { "all", "", ClsFilterValue::text },
    };
    // Values that close quotes, add conditions or parentheses, inject LIKE wildcards, chain
    // statements or hide text after a NUL. The explicit length 9 keeps the NUL. The plain "anna"
    // checks that ben cannot find anna's rows by naming her.
    std::string const hostile[] = {
        "' OR '1'='1",
        "1 OR 1=1",
        "1) OR (1=1",
        "%' OR idUser <> '0",
        "\" OR \"\"=\"",
        "1; DELETE FROM Users",
        std::string("1\0 OR 1=1", 9),
        "anna",
    };
    std::string const before = Rows();
    int requests = 0;
    // The value is encoded with its explicit length, so the NUL survives into the query. Every
    // value goes through GET and through PATCH, the latter with an empty array body, and is sent
    // as ben.
    auto check = [&](std::string const& resource, char const* parameter) {
        for (std::string const& value : hostile) {
            std::string const query = "/" + resource + "/?" + parameter + "="
                + std::string(encodeURIComponent(ClsString(value.data(), static_cast<unsigned long>(value.size()))));
            for (char const* method : { "GET", "PATCH" }) {
                SCOPED_TRACE(std::string(method) + " " + query);
                ServerReply reply = Send(method, query, method == std::string("GET") ? "" : "[]", benToken);
                requests++;
                // Refusal or an answer are both acceptable. What must never happen is anna's data
                // in the reply.
                EXPECT_TRUE(reply.status == 200 || reply.status == 400 || reply.status == 403) << reply.status;
                // The reports' own handler spells it in lower case.
                if (reply.status == 400) {
                    EXPECT_TRUE(reply.body == "Bad Request" || reply.body == "Bad request") << reply.body;
                }
                EXPECT_FALSE(reply.Mentions("anna")) << reply.body;
            }
        }
    };
    for (FilterSet const& set : sets) {
        for (ClsFilterRule const& rule : set.rules)
            check(set.resource, rule.parameter);
    }
    check("tablePermissions", s_others[0].parameter);
    check("clients", s_others[1].parameter);
    // Guards against the checks passing with nothing checked, for instance if the filter lists
    // came back empty.
    EXPECT_GT(requests, 500);
    // No injected value changed any row, PATCH included.
    EXPECT_EQ(Rows(), before);
}

// A search finds the caller's text as written, its "%" and "_" included; a page of text is no search.
TEST_F(DispatcherTest, AContainsSearchFindsTheValueAsWritten)
{
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ClsString("UPDATE Services SET name = 'anna: 50% off_' WHERE id = ") + ClsString(annaService)));
    // Trace against "anna: 50% off_": "%25" is an encoded %. "%25%25" asks for "%%" and finds
    // nothing. "5_%25" and "a_na" find nothing, so "_" is not a one-character wildcard. "an%25a"
    // finds nothing, so "%" is not a wildcard either.
    struct {
        char const* value;
        int status;
        bool found;
    } const cases[] = {
        { "50%25%20off_", 200, true },
        { "anna", 200, true },
        { "%25", 200, true },
        { "%25%25", 200, false },
        { "_", 200, true },
        { "5_%25", 200, false },
        { "a_na", 200, false },
        { "an%25a", 200, false },
    };
    for (auto const& c : cases) {
        ServerReply const reply = Send("GET", std::string("/services/?name=") + c.value, "", annaToken);
        EXPECT_EQ(reply.status, c.status) << c.value;
        EXPECT_EQ(reply.Mentions("50% off_"), c.found) << c.value << ": " << reply.body;
    }
    // A search value of 257 characters is refused.
    EXPECT_EQ(Send("GET", "/services/?name=" + std::string(257, 'a'), "", annaToken).status, 400);
}

// Anna's row on each resource; the catalogue's first row where the rows are nobody's.
struct Target {
    char const* resource;
    long long id;
    // Whether the resource's rows belong to a user. Where they do not, the id is the first
    // catalogue row, or 0 for settings.
    bool owned;
};

TEST_F(DispatcherTest, NoCallerReadsOrChangesAnotherUsersRow)
{
    Target const targets[] = {
        { "clients", annaClient, true },
        { "sessions", annaSession, true },
        { "users", anna, true },
        { "subscriptions", annaSubscription, true },
        { "services", annaService, true },
        { "appEvents", annaEvent, true },
        { "feedbacks", annaFeedback, true },
        { "resets", annaReset, true },
        { "settings", 0, false },
        { "currencies", 1, false },
        { "countries", 1, false },
        { "countryRegions", 1, false },
        { "subscribables", 1, false },
        { "priceBands", 1, false },
        { "plans", 1, false },
        { "tablePermissions", 1, false },
        { "reports", 1, false },
    };
    // Callers other than anna: no token, an expired session of anna's, and another user.
    struct Caller {
        char const* who;
        char const* token;
    } const others[] = {
        { "nobody", "" },
        { "an expired session of anna's", expiredToken },
        { "ben", benToken },
    };
    for (Target const& target : targets) {
        std::string const id = std::to_string(target.id);
        std::string const collection = "/" + std::string(target.resource) + "/";
        // The same body goes with every request. It tries to reassign the row to ben and carries
        // the fields of several resources, so each resource's parser finds something to apply.
        std::string const body = "{\"id\":" + id + ",\"idUser\":" + std::to_string(ben)
            + ",\"name\":\"taken\",\"email\":\"taken@example.org\",\"username\":\"taken\",\"value\":\"taken\"}";
        for (Caller const& caller : others) {
            struct {
                char const* method;
                std::string target;
            } const requests[] = {
                { "GET", collection + id },
                { "GET", collection },
                { "PUT", collection + id },
                { "PATCH", collection + id },
                { "DELETE", collection + id },
            };
            for (auto const& request : requests) {
                SCOPED_TRACE(std::string(caller.who) + ": " + request.method + " " + request.target);
                // Rows are snapshotted per request, so the failure points at the exact request
                // that changed something.
                std::string const before = Rows();
                ServerReply reply = Send(request.method, request.target, body, caller.token);
                EXPECT_FALSE(reply.Mentions("anna")) << reply.body;
                // A GET of the collection may answer 200 with other rows or none. A write, though,
                // must never succeed.
                if (request.method != std::string("GET")) {
                    EXPECT_NE(reply.status, 200) << reply.body;
                }
                EXPECT_EQ(Rows(), before);
            }
        }
        // Catalogue rows belong to nobody, so there is no owner whose own access could be checked.
        if (!target.owned)
            continue;
        SCOPED_TRACE(std::string("anna: ") + target.resource);
        // The owner still reads her row and sees it in the list. This proves the ids are real and
        // the refusals above are meaningful.
        ServerReply item = Send("GET", collection + id, "", annaToken);
        EXPECT_EQ(item.status, 200);
        EXPECT_TRUE(item.Mentions("anna")) << item.body;
        EXPECT_TRUE(Send("GET", collection, "", annaToken).Mentions("anna"));
    }
}

} // namespace
