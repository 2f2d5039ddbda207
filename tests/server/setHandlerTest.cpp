// The generic handler of a record set through the dispatcher, on the services of anna (signed in) and the
// catalogue: each request with its status, reason, body, headers and what it leaves in the tables.
#include "tests/server/serverFixture.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <utility>

namespace {

// One request and what it must answer. `Check` reads only `status`, `reason`, `reply` and
// `headers`; `RunAsAnna` reads `changes`, and `what` labels the failure trace.
struct HandlerCase {
    std::string what;
    std::string method;
    std::string target;
    std::string body;
    int status;
    std::string reason;
    std::string reply; // the whole body; "*" followed by a text: a body holding that text
    ServerHeaders headers {}; // each present with that value; "<none>": absent
    bool changes = false; // the tables may change
};

// Status and reason must match exactly. The body is matched exactly or by a contained text.
// Headers are compared only for the names the case lists, so any header it leaves out may hold
// anything.
void Check(HandlerCase const& c, ServerReply const& reply)
{
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.reason, c.reason);
    // A starts-with test for "*". For "*anna service" the text "anna service" may sit anywhere in
    // the body. An empty expected reply is not found by `rfind`, so it falls to the exact branch
    // and demands an empty body, as the OPTIONS cases do.
    if (c.reply.rfind("*", 0) == 0) {
        EXPECT_NE(reply.body.find(c.reply.substr(1)), std::string::npos) << reply.body;
    } else {
        EXPECT_EQ(reply.body, c.reply);
    }
    for (auto const& [name, value] : c.headers)
        EXPECT_EQ(reply.Header(name.c_str()), value) << name;
}

class SetHandlerTest : public ServerFixture {
protected:
    // The single-item path of a service, e.g. id 7 gives "/services/7".
    std::string Item(long long id) const { return "/services/" + std::to_string(id); }
    // A whole service object with no "items" field. A PUT of it leaves the service with no items,
    // while a PATCH of it keeps them. The name is spliced in unescaped, so it must not hold a
    // quote or a backslash.
    std::string AnnaServiceJson(char const* name) const
    {
        return "{\"id\":" + std::to_string(annaService) + ",\"idUser\":" + std::to_string(anna) + ",\"name\":\"" + name
            + "\"}";
    }
    // The count comes back as text, so tests compare it with strings such as "2".
    std::string ItemCount(long long service)
    {
        return Scalar("SELECT count(*) FROM ServiceItems WHERE idService = " + std::to_string(service));
    }
    // Each case as anna, in order; the tables stay as they were unless the case changes them.
    void RunAsAnna(std::span<HandlerCase const> cases)
    {
        // Cases share one database in array order. A case that changes the tables must therefore
        // come after every case that expects the earlier state.
        for (HandlerCase const& c : cases) {
            SCOPED_TRACE(c.what);
            // A snapshot of `Rows()` taken before each request, so a refused request is checked
            // for leaving nothing behind.
            std::string const before = Rows();
            Check(c, Send(c.method, c.target, c.body, annaToken));
            // `changes` only lifts the check; it does not require that anything changed.
            if (!c.changes) {
                EXPECT_EQ(Rows(), before);
            }
        }
    }
};

// The cases walk the item handler's checks in the order it meets them, and each expects the answer
// of the first check it fails. The renaming PUT comes last, because the GETs before it expect the
// name "anna service".
TEST_F(SetHandlerTest, ItemRequestsFollowTheirStepsToTheFirstFailure)
{
    std::string const item = Item(annaService);
    // An item accepts no POST, unlike the collection.
    std::string const allowItem = "GET, HEAD, PUT, PATCH, DELETE, OPTIONS, TRACE";
    // The path "/services/<id>abc" still names the item, since only its leading digits count as
    // the id. An absent item answers 404 with "no-cache" on GET but with no Cache-Control on
    // DELETE.
    HandlerCase const cases[] = {
        { "GET of an own item", "GET", item, "", 200, "OK", "*\"name\":\"anna service\"",
            { { "Content-Type", "application/json" }, { "Cache-Control", "no-cache" } } },
        { "an item path that starts with the id", "GET", item + "abc", "", 200, "OK", "*anna service" },
        { "a path of letters", "GET", "/services/abc", "", 400, "Bad Request", "Bad Request",
            { { "Cache-Control", "<none>" } } },
        { "GET of an absent item", "GET", "/services/999", "", 404, "Not Found", "Not Found",
            { { "Cache-Control", "no-cache" } } },
        { "DELETE of an absent item", "DELETE", "/services/999", "", 404, "Not Found", "Not Found",
            { { "Cache-Control", "<none>" } } },
        { "HEAD of an item", "HEAD", item, "", 405, "Method Not Allowed", "Method Not Allowed" },
        { "TRACE of an item", "TRACE", item, "", 405, "Method Not Allowed", "Method Not Allowed" },
        { "OPTIONS of an item", "OPTIONS", item, "", 200, "OK", "", { { "Allow", allowItem } } },
        { "PUT of another id", "PUT", item, "{\"id\":999,\"name\":\"x\"}", 400, "Bad Request", "Bad Request" },
        { "PUT without an id", "PUT", item, "{\"name\":\"x\"}", 400, "Bad Request", "Bad Request" },
        { "PUT with an id of letters", "PUT", item, "{\"id\":\"abc\",\"name\":\"x\"}", 400, "Bad Request",
            "Bad Request" },
        { "PUT of a body that is no JSON", "PUT", item, "{name: x", 400, "Bad Request", "Bad Request" },
        { "PATCH of a body that is no JSON", "PATCH", item, "not json", 400, "Bad Request", "Bad Request" },
        { "PATCH giving the service away", "PATCH", item,
            "{\"id\":" + std::to_string(annaService) + ",\"idUser\":" + std::to_string(ben) + ",\"name\":\"x\"}", 403,
            "Forbidden", "Forbidden" },
        { "PUT of an own item", "PUT", item, AnnaServiceJson("renamed"), 200, "OK", "*\"name\":\"renamed\"",
            { { "Content-Type", "application/json" }, { "Cache-Control", "<none>" } }, true },
    };
    // No case here is marked as changing the tables except the final PUT, so any other write fails
    // the snapshot comparison.
    RunAsAnna(cases);
    // The renaming PUT must have been committed, not only echoed in its reply.
    EXPECT_EQ(Scalar("SELECT name FROM Services WHERE id = " + std::to_string(annaService)), "renamed");
}

// The collection answers differently from an item. HEAD and TRACE get 400 here rather than 405,
// DELETE gets 403, and the Allow list names POST but not DELETE.
TEST_F(SetHandlerTest, CollectionRequestsFollowTheirStepsToTheFirstFailure)
{
    // Compared exactly, so the order and spacing of methods in the header matter.
    std::string const allowCollection = "GET, HEAD, POST, PUT, PATCH, OPTIONS, TRACE";
    // Bad JSON, an array where one object is due, another user's owner and a catalogue target each
    // stop a POST. A PUT needs an array of objects, since any other body would empty the set.
    HandlerCase const cases[] = {
        { "GET of the collection", "GET", "/services/", "", 200, "OK", "*anna service",
            { { "Content-Type", "application/json" }, { "Cache-Control", "no-cache" } } },
        { "GET with a filter the record refuses", "GET", "/services/?colour=red", "", 400, "Bad Request",
            "Bad Request" },
        { "DELETE of the collection", "DELETE", "/services/", "", 403, "Forbidden", "Forbidden" },
        { "HEAD of the collection", "HEAD", "/services/", "", 400, "Bad Request", "Bad Request" },
        { "TRACE of the collection", "TRACE", "/services/", "", 400, "Bad Request", "Bad Request" },
        { "OPTIONS of the collection", "OPTIONS", "/services/", "", 200, "OK", "", { { "Allow", allowCollection } } },
        { "POST of a body that is no JSON", "POST", "/services/", "name=x", 400, "Bad Request", "Bad Request" },
        { "POST of an array", "POST", "/services/", "[{\"name\":\"x\"}]", 400, "Bad Request", "Bad Request" },
        { "POST of another user's service", "POST", "/services/",
            "{\"idUser\":" + std::to_string(ben) + ",\"name\":\"x\"}", 403, "Forbidden", "Forbidden" },
        { "POST to a catalogue", "POST", "/currencies/", "{\"name\":\"Gold\"}", 403, "Forbidden", "Forbidden" },
        // Anything but an array would read as no services, and the PUT would delete them.
        { "PUT of an object", "PUT", "/services/", "{}", 400, "Bad Request", "Bad Request" },
        { "PUT of null", "PUT", "/services/", "null", 400, "Bad Request", "Bad Request" },
        { "PUT of a number", "PUT", "/services/", "5", 400, "Bad Request", "Bad Request" },
        { "PUT of an array of numbers", "PUT", "/services/", "[5]", 400, "Bad Request", "Bad Request" },
        { "PUT with a bad filter", "PUT", "/services/?colour=red", "[]", 400, "Bad Request", "Bad Request" },
        { "PATCH with a bad filter", "PATCH", "/services/?id=x", "[]", 400, "Bad Request", "Bad Request" },
        { "PATCH of a catalogue", "PATCH", "/currencies/", "[{\"id\":1,\"name\":\"Gold\"}]", 403, "Forbidden",
            "Forbidden" },
        { "POST of an own service", "POST", "/services/",
            "{\"idUser\":" + std::to_string(anna) + ",\"name\":\"anna new\",\"items\":[{},{}]}", 200, "OK",
            "*\"name\":\"anna new\"", { { "Content-Type", "application/json" }, { "Cache-Control", "no-cache" } },
            true },
    };
    // Only the last POST is marked as changing the tables; it adds a service named "anna new".
    RunAsAnna(cases);
    // The two empty objects in that POST's "items" must each become a row, giving a count of "2".
    EXPECT_EQ(Scalar("SELECT count(*) FROM ServiceItems WHERE idService IN (SELECT id FROM Services WHERE name = "
                     "'anna new')"),
        "2");
}

// Five POSTs beside the fixture's one service give anna six services. A PUT of "[]" would delete
// all six and is refused. A PUT keeping one deletes five and is taken.
TEST_F(SetHandlerTest, ACollectionPutDeletesAtMostFiveRows)
{
    // `ASSERT_EQ` ends the test at the first failed POST, so the deletion counts below never run
    // on fewer than six services.
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(
            Send("POST", "/services/", "{\"idUser\":" + std::to_string(anna) + ",\"name\":\"more\"}", annaToken).status,
            200);
    // Six of anna's services, and a PUT that keeps none of them.
    std::string const before = Rows();
    // 403 leaves every row in place: a refused collection PUT deletes nothing, not even the first
    // five.
    ServerReply refused = Send("PUT", "/services/", "[]", annaToken);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(Rows(), before);

    // The one element keeps the fixture's service under its stored id and name.
    ServerReply five = Send("PUT", "/services/", "[" + AnnaServiceJson("anna service") + "]", annaToken);
    EXPECT_EQ(five.status, 200) << five.body;
    // The trailing comma stops a longer id that begins with the same digits from matching.
    EXPECT_NE(five.body.find("\"id\":" + std::to_string(annaService) + ","), std::string::npos) << five.body;
    // Anna's six services are now one.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Services WHERE idUser = " + std::to_string(anna)), "1");
    // Ben's row is untouched, because a collection PUT removes only the caller's rows.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Services WHERE idUser = " + std::to_string(ben)), "1");
}

// One element renames an existing service; the other has no id and gets one from the server.
TEST_F(SetHandlerTest, ACollectionPatchAnswersTheRowsAsCommittedWithTheirNewIds)
{
    ServerReply reply = Send("PATCH", "/services/",
        "[" + AnnaServiceJson("anna renamed") + ",{\"idUser\":" + std::to_string(anna) + ",\"name\":\"anna added\"}]",
        annaToken);
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The new row's id is read back from the table, so the reply can be checked against what was
    // actually stored.
    std::string const added = Scalar("SELECT id FROM Services WHERE name = 'anna added'");
    // Stops the test when `Scalar` answers "<error>", so the searches below never take that text
    // for an id.
    ASSERT_NE(added, "<error>");
    // The reply carries the committed id of the new row, not the id-less object that was sent.
    EXPECT_NE(reply.body.find("\"id\":" + added + ","), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("anna renamed"), std::string::npos) << reply.body;
    // No element of the reply is left without an id.
    EXPECT_EQ(reply.body.find("\"id\":null"), std::string::npos) << reply.body;
    // The reply holds only the caller's rows.
    EXPECT_EQ(reply.body.find("ben"), std::string::npos) << reply.body;
    // A PATCH that leaves out a service's items keeps them.
    EXPECT_EQ(ItemCount(annaService), "2");
}

// Three writes in a row to one service, with the item count checked after each: 2 items stay, then
// 1, then 0.
TEST_F(SetHandlerTest, APatchThatLeavesOutTheItemsKeepsThemAndAPutReplacesThem)
{
    std::string const item = Item(annaService);
    ServerReply patched = Send("PATCH", item, AnnaServiceJson("anna patched"), annaToken);
    ASSERT_EQ(patched.status, 200) << patched.body;
    EXPECT_EQ(ItemCount(annaService), "2");
    // The PATCH reply shows the kept items, not an empty list.
    EXPECT_NE(patched.body.find("\"items\":[{"), std::string::npos) << patched.body;

    std::string withItem = AnnaServiceJson("anna patched");
    // The insertion goes just before the closing brace, turning `{..."name":"anna patched"}` into
    // `{...,"items":[{}]}`. The one new item then replaces the two stored ones.
    withItem.insert(withItem.size() - 1, ",\"items\":[{}]");
    ASSERT_EQ(Send("PATCH", item, withItem, annaToken).status, 200);
    EXPECT_EQ(ItemCount(annaService), "1");

    // A PUT without "items" leaves the service with none.
    ASSERT_EQ(Send("PUT", item, AnnaServiceJson("anna put"), annaToken).status, 200);
    EXPECT_EQ(ItemCount(annaService), "0");
}

TEST_F(SetHandlerTest, ANewRowTakesAnIdOnlyFromTheCallersOwnComputer)
{
    // Ids are (computer << 32) + n: the first new service anna's computer makes.
    std::string const annas = std::to_string((annaClient << 32) + 1);
    // Ben's computer's first id, used further down as the only one of these ids that ben may give.
    std::string const bens = std::to_string((benClient << 32) + 1);
    // The tail of a service object owned by ben; each case puts "{\"id\":" and an id before it.
    std::string const service = ",\"idUser\":" + std::to_string(ben) + ",\"name\":\"squat\"}";
    // A service of ben's whose first item's id follows; each case closes it.
    std::string const item = "{\"idUser\":" + std::to_string(ben) + ",\"name\":\"squat\",\"items\":[{\"id\":";
    std::string const before = Rows();
    // Each write below is ben's attempt to create a service or item under an id he may not take.
    // This includes 12345, which lies below 2^32 and so carries computer part 0. It also includes
    // anna's stored item id, named inside ben's own service.
    struct {
        char const* method;
        std::string target;
        std::string body;
    } const cases[] = {
        { "POST", "/services/", "{\"id\":" + annas + service },
        { "PATCH", "/services/", "[{\"id\":" + annas + service + "]" },
        { "PUT", "/services/", "[{\"id\":" + annas + service + "]" },
        { "POST", "/services/", "{\"id\":12345" + service },
        { "POST", "/services/", item + annas + "}]}" },
        { "PATCH", "/services/", "[" + item + annas + "}]}]" },
        // Anna's stored items are hers, whoever names them.
        { "PUT", "/services/" + std::to_string(benService),
            "{\"id\":" + std::to_string(benService) + ",\"name\":\"squat\",\"items\":[{\"id\":"
                + Scalar("SELECT min(id) FROM ServiceItems WHERE idService = " + std::to_string(annaService)) + "}]}" },
    };
    // Each attempt gets a bare 400 "Bad Request".
    for (auto const& [method, target, body] : cases) {
        SCOPED_TRACE(body);
        ServerReply reply = Send(method, target, body, benToken);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, "Bad Request");
    }
    // A single snapshot after all cases: none of the attempts wrote anything.
    EXPECT_EQ(Rows(), before);

    // The same body under an id from ben's own computer is taken.
    ServerReply own = Send("POST", "/services/", "{\"id\":" + bens + service, benToken);
    EXPECT_EQ(own.status, 200) << own.body;
    // Anna may use the id she makes (`annas`) for a service and for an item alike, since the two
    // tables hold separate ids.
    ServerReply synced = Send("PATCH", "/services/",
        "[{\"id\":" + annas + ",\"idUser\":" + std::to_string(anna) + ",\"name\":\"new\",\"items\":[{\"id\":" + annas
            + "}]}]",
        annaToken);
    EXPECT_EQ(synced.status, 200) << synced.body;
    // The service made under anna's id belongs to her.
    EXPECT_EQ(Scalar("SELECT idUser FROM Services WHERE id = " + annas), std::to_string(anna));
    // The new item sits in the service made in the same request.
    EXPECT_EQ(Scalar("SELECT idService FROM ServiceItems WHERE id = " + annas), annas);
    // A change sends the stored items back with the ids they have.
    ServerReply kept = Send("GET", Item(annaService), "", annaToken);
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(Send("PUT", Item(annaService), kept.body, annaToken).status, 200);
    EXPECT_EQ(ItemCount(annaService), "2");
}

TEST_F(SetHandlerTest, NoBodyWritesItemsIntoAnotherAccountsRows)
{
    // Ben's bodies name anna's service or feedback as their items' owner; "<item>" stands for one of ben's stored
    // service items, which the earlier cases change.
    std::string const annas = std::to_string(annaService);
    // The id and owner of ben's service, without braces, so each case can add fields around them.
    std::string const service = "\"id\":" + std::to_string(benService) + ",\"idUser\":" + std::to_string(ben);
    // A new item that claims anna's service as its owner.
    std::string const newItem = "{\"idService\":" + annas + "}";
    // One of ben's stored items that claims anna's service as its owner.
    std::string const movedItem = "{\"id\":<item>,\"idService\":" + annas + "}";
    // A feedback item that claims anna's feedback as its owner.
    std::string const field = "{\"idFeedback\":" + std::to_string(annaFeedback) + ",\"name\":\"a\",\"value\":\"b\"}";
    struct {
        char const* method;
        std::string target;
        std::string body;
    } const cases[] = {
        { "PATCH", Item(benService), "{" + service + ",\"items\":[" + movedItem + "]}" },
        { "PUT", "/services/", "[{" + service + ",\"name\":\"b\",\"items\":[" + movedItem + "," + newItem + "]}]" },
        { "PATCH", "/services/", "[{" + service + ",\"name\":\"b\",\"items\":[" + movedItem + "," + newItem + "]}]" },
        { "PUT", Item(benService), "{" + service + ",\"name\":\"b\",\"items\":[" + movedItem + "," + newItem + "]}" },
        { "PATCH", "/services/",
            "[{\"idUser\":" + std::to_string(ben) + ",\"name\":\"c\",\"items\":[" + newItem + "]}]" },
        { "POST", "/services/", "{\"idUser\":" + std::to_string(ben) + ",\"name\":\"d\",\"items\":[" + newItem + "]}" },
        { "POST", "/feedbacks/", "{\"name\":\"e\",\"items\":[" + field + "]}" },
        { "PATCH", "/feedbacks/", "[{\"name\":\"f\",\"items\":[" + field + "]}]" },
    };
    // A fingerprint of anna's rows: the ids of her service's items, then the count of her
    // feedback's items. Any change to either part shows as a different string.
    auto annasItems = [this] {
        return Scalar("SELECT group_concat(id) FROM ServiceItems WHERE idService = " + std::to_string(annaService))
            + "|" + Scalar("SELECT count(*) FROM FeedbackItems WHERE idFeedback = " + std::to_string(annaFeedback));
    };
    std::string const before = annasItems();
    for (auto const& [method, target, body] : cases) {
        std::string sent = body;
        // Read again for every case, because earlier PUTs replace ben's items and so change which
        // ids he holds.
        std::string const stored
            = Scalar("SELECT min(id) FROM ServiceItems WHERE idService = " + std::to_string(benService));
        // The 6 is the length of "<item>". Every occurrence is replaced, not only the first.
        for (size_t at; (at = sent.find("<item>")) != std::string::npos;)
            sent.replace(at, 6, stored);
        SCOPED_TRACE(std::string(method) + " " + target + " " + sent);
        ServerReply reply = Send(method, target, sent, benToken);
        // Each write is taken (200), but the item it carries lands in ben's rows rather than
        // anna's.
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(annasItems(), before);
        // No write left an item whose service does not exist.
        EXPECT_EQ(Scalar("SELECT count(*) FROM ServiceItems WHERE idService NOT IN (SELECT id FROM Services)"), "0");
    }
    // Counts every feedback item after both feedback cases, not just those of anna's feedback.
    EXPECT_EQ(Scalar("SELECT count(*) FROM FeedbackItems"), "2") << "the fields are ben's feedbacks'";
}

TEST_F(SetHandlerTest, ANameLongerThanItsFieldTakesIsRefusedOnEveryWrite)
{
    // The name is `s_nLongestName` characters of "é", each two bytes in UTF-8. Its byte length is
    // therefore twice the bound, while it stays within the bound in characters.
    std::string longest;
    for (unsigned long i = 0; i < ClsService::s_nLongestName; i++)
        longest += "\xC3\xA9"; // two bytes, one character
    // One character more than the bound.
    std::string const tooLong = longest + "e";
    std::string const service = "\"id\":" + std::to_string(annaService) + ",\"idUser\":" + std::to_string(anna);
    std::string const newService = "\"idUser\":" + std::to_string(anna);
    std::string const account = "\"id\":" + std::to_string(anna) + ",\"username\":\"anna\"";
    // 250 + 6 = 256 characters, past the 254 that the refusal names.
    std::string const address = std::string(250, 'a') + "@x.org";
    // The expected refusal texts are fixed strings, so they must change along with the bounds they
    // name.
    struct {
        char const* method;
        std::string target;
        std::string body;
        char const* token;
        char const* reason;
    } const cases[] = {
        { "POST", "/services/", "{" + newService + ",\"name\":\"" + tooLong + "\"}", annaToken,
            "name is longer than 200 characters" },
        { "PUT", Item(annaService), "{" + service + ",\"name\":\"" + tooLong + "\"}", annaToken,
            "name is longer than 200 characters" },
        { "PATCH", Item(annaService), "{" + service + ",\"name\":\"" + tooLong + "\"}", annaToken,
            "name is longer than 200 characters" },
        { "PATCH", "/services/", "[{" + service + ",\"name\":\"" + tooLong + "\"}]", annaToken,
            "name is longer than 200 characters" },
        { "PUT", "/services/", "[{" + service + ",\"name\":\"x\"},{" + newService + ",\"name\":\"" + tooLong + "\"}]",
            annaToken, "name is longer than 200 characters" },
        { "PATCH", "/users/" + std::to_string(anna),
            "{" + account + ",\"email\":\"anna@example.org\",\"name\":\"" + tooLong + "\"}", annaToken,
            "name is longer than 200 characters" },
        { "PATCH", "/users/" + std::to_string(anna), "{" + account + ",\"email\":\"" + address + "\",\"name\":\"x\"}",
            annaToken, "email is longer than 254 characters" },
        { "POST", "/users/",
            "{\"username\":\"carl\",\"email\":\"carl@example.org\",\"password\":\"secret1\",\"name\":\"" + tooLong
                + "\"}",
            "", "name is longer than 200 characters" },
    };
    std::string const before = Rows();
    for (auto const& [method, target, body, token, reason] : cases) {
        SCOPED_TRACE(std::string(method) + " " + target);
        ServerReply reply = Send(method, target, body, token);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, reason);
    }
    // None of the writes left a trace, not even the first element of the collection PUT.
    EXPECT_EQ(Rows(), before);

    // A name of exactly the bound is taken and stored byte for byte.
    ServerReply fits = Send("PATCH", Item(annaService), "{" + service + ",\"name\":\"" + longest + "\"}", annaToken);
    EXPECT_EQ(fits.status, 200) << fits.body;
    EXPECT_EQ(Scalar("SELECT name FROM Services WHERE id = " + std::to_string(annaService)), longest);
}

TEST_F(SetHandlerTest, AnAccountHoldsNoMoreServicesAndItemsThanItsBounds)
{
    std::string const annas = std::to_string(anna);
    // The lambdas hold `annas` by reference and are used only within the test's scope.
    auto services = [this, &annas] { return Scalar("SELECT count(*) FROM Services WHERE idUser = " + annas); };
    auto items = [this, &annas] {
        return Scalar("SELECT count(*) FROM ServiceItems WHERE idService IN (SELECT id FROM Services WHERE idUser = "
            + annas + ")");
    };
    // Anna's one service, and as many more as leave room for one.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(ClsService::s_nMostServices - 2)
            + ") INSERT INTO Services(id, idUser, name) SELECT 1000000 + i, " + annas + ", 'seeded ' || i FROM n")
            .c_str()));
    std::string const newService = "{\"idUser\":" + annas + ",\"name\":\"one more\"}";
    // This POST fills the account to its bound.
    ServerReply last = Send("POST", "/services/", newService, annaToken);
    EXPECT_EQ(last.status, 200) << last.body;
    std::string const full = std::to_string(ClsService::s_nMostServices);
    ASSERT_EQ(services(), full);
    // Both the single POST and the collection PATCH are refused at the bound.
    for (auto const& [method, body] :
        { std::pair { "POST", newService }, std::pair { "PATCH", "[" + newService + "]" } }) {
        ServerReply refused = Send(method, "/services/", body, annaToken);
        EXPECT_EQ(refused.status, 400) << method;
        EXPECT_EQ(refused.body, "An account holds at most 10000 services") << method;
    }
    EXPECT_EQ(services(), full);
    // Ben can still add a service while anna's account is full.
    EXPECT_EQ(
        Send("POST", "/services/", "{\"idUser\":" + std::to_string(ben) + ",\"name\":\"b\"}", benToken).status, 200)
        << "the bound is each account's";

    // Room for one more service, and as many items as leave room for one, in a service of their own beside the two
    // of anna's first.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DELETE FROM Services WHERE id = 1000002"));
    // Seeds `s_nMostItems` - 3 items into seeded service 1000001. With the fixture service's two
    // items, that leaves the account one item short of its bound.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(ClsService::s_nMostItems - 3)
            + ") INSERT INTO ServiceItems(id, idService, sequence) SELECT 2000000 + i, 1000001, i FROM n")
            .c_str()));
    // Builds "{\"id\":a},{\"id\":b}" for the service's stored items, so the PATCH below keeps them
    // rather than replacing them.
    std::string const kept = Scalar("SELECT group_concat('{\"id\":' || id || '}') FROM ServiceItems WHERE idService = "
        + std::to_string(annaService));
    std::string const service = "{\"id\":" + std::to_string(annaService) + ",\"idUser\":" + annas + ",\"name\":\"s\"";
    // The stored items plus one new item bring the account to its item bound.
    ServerReply lastItem = Send("PATCH", Item(annaService), service + ",\"items\":[" + kept + ",{}]}", annaToken);
    EXPECT_EQ(lastItem.status, 200) << lastItem.body;
    std::string const allItems = std::to_string(ClsService::s_nMostItems);
    ASSERT_EQ(items(), allItems);
    // All current items plus one new item: one past the bound, and deleting none.
    std::string const more = service + ",\"items\":[" + kept + ",{\"id\":"
        + Scalar("SELECT max(id) FROM ServiceItems WHERE idService = " + std::to_string(annaService)) + "},{}]}";
    std::string const before = Rows();
    // Each write would add one item past the bound. The POST also has room for its service, so it
    // is refused for its item alone.
    for (auto const& [method, target, body] : { std::tuple { "PUT", Item(annaService), more },
             std::tuple { "PATCH", std::string("/services/"), "[" + more + "]" },
             std::tuple { "POST", std::string("/services/"), "{\"idUser\":" + annas + ",\"items\":[{}]}" } }) {
        ServerReply refused = Send(method, target, body, annaToken);
        EXPECT_EQ(refused.status, 400) << method;
        EXPECT_EQ(refused.body, "An account holds at most 100000 songs, slides and folders in its services") << method;
    }
    // All three refusals leave the tables as they were.
    EXPECT_EQ(Rows(), before);
}

TEST_F(SetHandlerTest, ANumberNoColumnHoldsIsRefused)
{
    std::string const before = Rows();
    // Numbers no column holds: 1e400 and -1e400 are out of a double's range, 9223372036854775808
    // is 2^63, and 1e19 is also above the largest 64-bit signed integer.
    for (char const* number : { "1e400", "-1e400", "9223372036854775808", "1e19" }) {
        SCOPED_TRACE(number);
        std::string const service
            = "{\"idUser\":" + std::to_string(anna) + ",\"name\":\"big\",\"items\":[{\"sequence\":" + number + "}]}";
        // Both POST and collection PATCH refuse each number.
        EXPECT_EQ(Send("POST", "/services/", service, annaToken).status, 400);
        EXPECT_EQ(Send("PATCH", "/services/", "[" + service + "]", annaToken).status, 400);
    }
    EXPECT_EQ(Rows(), before);
    std::string const largest
        = "{\"idUser\":" + std::to_string(anna) + ",\"name\":\"big\",\"items\":[{\"sequence\":9223372036854775807}]}";
    // 9223372036854775807 = 2^63 - 1, the largest 64-bit signed integer, is stored.
    EXPECT_EQ(Send("POST", "/services/", largest, annaToken).status, 200) << "the largest integer fits";
}

TEST_F(SetHandlerTest, ACollectionWriteWithoutASessionTakesOneElement)
{
    std::string const account = "{\"username\":\"carl\",\"email\":\"carl@example.org\",\"password\":\"secret1\","
                                "\"name\":\"Carl\"}";
    std::string const other = "{\"username\":\"dora\",\"email\":\"dora@example.org\",\"password\":\"secret1\","
                              "\"name\":\"Dora\"}";
    std::string const feedback = "{\"name\":\"hello\"}";
    // Without a token, a two-element write to a collection gets 400 whether it is a PATCH or a
    // PUT, for users and for feedbacks alike.
    std::string const before = Rows();
    for (auto const& [target, body] : { std::pair { "/users/", "[" + account + "," + other + "]" },
             std::pair { "/feedbacks/", "[" + feedback + "," + feedback + "]" } }) {
        for (char const* method : { "PATCH", "PUT" }) {
            SCOPED_TRACE(std::string(method) + " " + target);
            ServerReply reply = Send(method, target, body);
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(reply.body, "Bad Request");
        }
    }
    EXPECT_EQ(Rows(), before);
    // A single element is taken without a session, here signing carl up.
    ServerReply signedUp = Send("PATCH", "/users/", "[" + account + "]");
    EXPECT_EQ(signedUp.status, 200) << signedUp.body;
    EXPECT_EQ(Scalar("SELECT count(*) FROM Users"), "4");
    // The same two-element body is taken once the request carries anna's session.
    EXPECT_EQ(Send("PATCH", "/feedbacks/", "[" + feedback + "," + feedback + "]", annaToken).status, 200)
        << "signed in, a sync takes its whole set";
}

TEST_F(SetHandlerTest, AnItemPutChangesOnlyARowTheCallerMaySee)
{
    // Ben's own user id in the body made the record his as written, and his rights then covered anna's row.
    std::string const before = Rows();
    // Ben's PUT names anna's service and gives his own id as its owner. The answer is 404, as if
    // the row were absent, and no row changes.
    ServerReply reply = Send("PUT", Item(annaService),
        "{\"id\":" + std::to_string(annaService) + ",\"idUser\":" + std::to_string(ben) + ",\"name\":\"taken\"}",
        benToken);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.reason, "Not Found");
    EXPECT_EQ(Rows(), before);
}

} // namespace
