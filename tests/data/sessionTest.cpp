/*
 * Tests signing in and session records. Sessions received from the server are stored along with
 * their user if it is missing, and become the current session. Loads, deletes, sets and filters
 * are scoped to what the current session may see. A token is adopted only while its stored timeout
 * lies after an injected clock time. ServerSignInTest plays the server's sign-in path, where new
 * sessions get a token and a timeout and each client uses one of the user's allowed sessions.
 */
#include "tests/data/accountFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"

#include "core/formats/jsonParser.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Two users with three sessions that have no client: two belong to the first user and one to the
// second.
class SessionTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_idAnna = StoreUser("anna");
        m_idBen = StoreUser("ben");
        m_idAnnaFirst = StoreSession(m_idAnna, 0, "ANNAFIRST");
        m_idAnnaSecond = StoreSession(m_idAnna, 0, "ANNASECOND");
        m_idBenOnly = StoreSession(m_idBen, 0, "BENONLY");
    }

    static ClsJson Parse(char const* text)
    {
        ClsJson json;
        ClsString error;
        // An unparsable text fails the test but still returns the empty value.
        EXPECT_TRUE(ClsJsonParser().Parse(text, json, error)) << error;
        return json;
    }

    long long m_idAnna = 0;
    long long m_idBen = 0;
    long long m_idAnnaFirst = 0;
    long long m_idAnnaSecond = 0;
    long long m_idBenOnly = 0;
};

ClsDateTime s_now(2025, 6, 1, 12, 0, 0);
// Given to ClsSession::SetClock so that expiry checks and new timeouts depend on s_now instead of
// the system time.
ClsDateTime FixedNow()
{
    return s_now;
}

TEST(SessionTokenTest, TokensAreTwentyCapitalLettersAndDiffer)
{
    std::set<std::string> tokens;
    for (int i = 0; i < 50; i++) {
        ClsString token = ClsSession::generateToken();
        // Every token has 20 letters, all capitals, and the set shows no two of the 50 are equal.
        ASSERT_EQ(token.Length(), 20u);
        EXPECT_EQ(strspn(token, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 20u) << token;
        tokens.insert(std::string(token));
    }
    EXPECT_EQ(tokens.size(), 50u);
}

TEST_F(SessionTest, ASessionWithoutAClientIsStoredAsNullAndReadsBackAsZero)
{
    long long idClient = StoreClient("Mac");
    long long withClient = StoreSession(m_idAnna, idClient, "WITHCLIENT");
    // Passing 0 for the client stores NULL, not 0.
    EXPECT_EQ(Database().Scalar("SELECT idClient FROM Sessions WHERE id = " + std::to_string(m_idAnnaFirst)), "NULL");

    SignIn(m_idAnna);
    for (long long id : { m_idAnnaFirst, withClient }) {
        ClsSession session;
        session.id = id;
        // The 99 preset shows that Load overwrites idClient, turning NULL into 0.
        session.idClient = 99;
        ASSERT_TRUE(session.Load()) << id;
        EXPECT_EQ(session.idClient, id == withClient ? idClient : 0);
    }
}

TEST_F(SessionTest, InsertStoresTheReceivedUserWhenMissingAndMakesTheSessionCurrent)
{
    ClsSession received;
    ASSERT_TRUE(received.FromJson(Parse(R"({"id": 77, "value": "RECEIVEDTOKENABCDEFG", "idUser": 12,
        "idClient": null, "timeout": 47000.5, "user": {"id": 12, "username": "carl", "email": "carl@example.org",
        "name": "Carl", "idAddress": null, "maxClients": 3}})")));
    // Insert stores the missing user before the session row, and the session becomes the current
    // one.
    ASSERT_TRUE(received.Insert()) << received.GetError();
    EXPECT_EQ(Database().Scalar("SELECT name FROM Users WHERE id = 12"), "Carl");
    EXPECT_EQ(Database().Scalar("SELECT value FROM Sessions WHERE id = 77"), "RECEIVEDTOKENABCDEFG");

    ClsSession* current = ClsSession::GetCurrentSession();
    EXPECT_EQ(current->id, 77);
    EXPECT_EQ(current->idUser, 12);
    EXPECT_STREQ(current->value, "RECEIVEDTOKENABCDEFG");
    EXPECT_EQ(current->user.Get(), received.user.Get()); // shared, not copied

    // A user already stored is not written again: the session's user takes the stored fields.
    ClsSession again;
    ASSERT_TRUE(again.FromJson(Parse(R"({"id": 78, "value": "SECONDTOKEN", "idUser": 12, "timeout": 47001,
        "user": {"id": 12, "username": "carl", "name": "Stale name"}})")));
    // The user is already stored, so Insert leaves it unwritten and takes the stored name over the
    // stale one received.
    ASSERT_TRUE(again.Insert()) << again.GetError();
    EXPECT_STREQ(again.user->name, "Carl");
    EXPECT_EQ(Database().Scalar("SELECT name FROM Users WHERE id = 12"), "Carl");
}

// An account that bought a plan has a billing address, which no client ever downloads: its sign-in still stores
// the user.
TEST_F(SessionTest, InsertStoresAReceivedUserWithoutAnAddressThisDatabaseLacks)
{
    ClsSession received;
    ASSERT_TRUE(received.FromJson(Parse(R"({"id": 77, "value": "RECEIVEDTOKENABCDEFG", "idUser": 12,
        "timeout": 47000.5, "user": {"id": 12, "username": "carl", "email": "carl@example.org", "name": "Carl",
        "idAddress": 4, "stripeID": "cus_carl", "maxClients": 5}})")));
    // The received address id is stored as NULL and the other fields are kept, so a missing
    // address doesn't block the user.
    ASSERT_TRUE(received.Insert()) << received.GetError();
    EXPECT_EQ(
        Database().Scalar("SELECT ifnull(idAddress, 'NULL') || ' ' || maxClients FROM Users WHERE id = 12"), "NULL 5");
    EXPECT_EQ(ClsSession::GetCurrentSession()->id, 77);
}

// One scoped-load case: who is signed in, whether the current session has an id, which session row
// is asked for, and whether Load finds it.
struct LoadCase {
    char const* what;
    bool hasCurrentId; // the current session is the row of Anna's first session
    char const* user; // the current session's user: "anna", "ben" or "" for nobody
    char const* target; // "annaFirst", "annaSecond" or "benOnly"
    bool found;
};

TEST_F(SessionTest, LoadFindsOnlyRowsTheCurrentSessionMaySee)
{
    LoadCase const cases[] = {
        { "the restored session itself", true, "anna", "annaFirst", true },
        { "with a current id, another row of the same user", true, "anna", "annaSecond", false },
        { "signed in without an id, a row of the user", false, "anna", "annaSecond", true },
        { "signed in, another user's row", false, "anna", "benOnly", false },
        { "signed out", false, "", "annaFirst", false },
    };
    for (LoadCase const& c : cases) {
        std::string user(c.user);
        std::string target(c.target);
        // SignIn takes the user, the client and the current session's id, in that order.
        SignIn(user == "anna" ? m_idAnna : user == "ben" ? m_idBen : 0, 0, c.hasCurrentId ? m_idAnnaFirst : 0);
        ClsSession session;
        session.id = target == "annaFirst" ? m_idAnnaFirst : target == "annaSecond" ? m_idAnnaSecond : m_idBenOnly;
        EXPECT_EQ(session.Load(), c.found) << c.what;
        if (c.found) {
            ASSERT_TRUE(session.user) << c.what;
            // Load fills the user as well; the fixture names each user "Name of" plus the
            // username.
            EXPECT_STREQ(session.user->name, "Name of anna") << c.what;
        } else {
            // A failed Load leaves the token empty.
            EXPECT_TRUE(session.value.IsEmpty()) << c.what;
        }
    }
}

TEST_F(SessionTest, TheSavedSessionIsRestoredByLoadingTheCurrentSessionItself)
{
    ClsSession* current = ClsSession::GetCurrentSession();
    // Loading the current session object itself needs only its id, even though a signed-out
    // session finds no rows in the test above.
    current->id = m_idAnnaSecond;
    ASSERT_TRUE(current->Load());
    EXPECT_EQ(current->idUser, m_idAnna);
    EXPECT_STREQ(current->value, "ANNASECOND");
    ASSERT_TRUE(current->user);
    EXPECT_STREQ(current->user->username, "anna");
}

TEST_F(SessionTest, DeleteRemovesOnlyTheSignedInUsersRowsAndSignsOutEitherWay)
{
    SignIn(m_idAnna, 0, m_idAnnaFirst);
    ClsSession bens;
    bens.id = m_idBenOnly;
    // Deleting another user's session still returns true but leaves the row. Either way the
    // current session is signed out.
    EXPECT_TRUE(bens.Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions WHERE id = " + std::to_string(m_idBenOnly)), "1");
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
    EXPECT_EQ(ClsSession::GetCurrentSession()->id, 0);

    SignIn(m_idAnna, 0, m_idAnnaFirst);
    ClsSession annas;
    annas.id = m_idAnnaSecond;
    EXPECT_TRUE(annas.Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions WHERE idUser = " + std::to_string(m_idAnna)), "1");
    EXPECT_EQ(ClsSession::GetCurrentSession()->idUser, 0);
}

struct AdoptCase {
    char const* token;
    bool adopted;
};

TEST_F(SessionTest, ATokenIsAdoptedOnlyWhileItsSessionHasNotExpired)
{
    ClsSession::SetClock(&FixedNow);
    // Valid until one second after the fixed clock time.
    long long valid = StoreSession(m_idBen, 0, "VALIDTOKEN", ClsDateTime(2025, 6, 1, 12, 0, 1));
    StoreSession(m_idBen, 0, "EXPIREDTOKEN", ClsDateTime(2025, 5, 31, 12, 0, 0));
    // A timeout equal to the clock time is already expired, so the timeout must lie strictly after
    // it.
    StoreSession(m_idBen, 0, "ENDSNOWTOKEN", s_now);
    StoreSession(m_idBen, 0, "NOTIMEOUTTOKEN", ClsDateTime());
    // A computer registered past the bound before the server chose every number: its ids wrap into another's range.
    ClsClient wrapping;
    // 2^32 + 1 is the first id that client number 1 would hand out, past the bound a computer's
    // number must stay under.
    wrapping.id = 4294967297LL;
    wrapping.name = "Mac";
    ASSERT_TRUE(wrapping.Insert()) << wrapping.GetError();
    StoreSession(m_idBen, wrapping.id, "PASTTHEBOUNDTOKEN", ClsDateTime(2025, 6, 1, 12, 0, 1));

    AdoptCase const cases[] = {
        { "VALIDTOKEN", true },
        { "EXPIREDTOKEN", false },
        { "ENDSNOWTOKEN", false },
        { "NOTIMEOUTTOKEN", false },
        { "PASTTHEBOUNDTOKEN", false },
        { "UNKNOWNTOKEN", false },
        { "", false },
        { "x' OR '1'='1", false },
    };
    for (AdoptCase const& c : cases) {
        // Signed in as someone with a user record, so that what adopting leaves behind shows.
        SignIn(m_idAnna, 0, m_idAnnaFirst);
        // A non-null user shows that adoption clears the held user whether it succeeds or fails.
        ClsSession::GetCurrentSession()->user = ClsPointer<ClsUser>(new ClsUser);
        EXPECT_EQ(ClsSession::SetCurrentSessionWithValue(c.token), c.adopted) << c.token;
        ClsSession const* current = ClsSession::GetCurrentSession();
        EXPECT_FALSE(current->user) << c.token;
        if (c.adopted) {
            EXPECT_EQ(current->id, valid);
            EXPECT_EQ(current->idUser, m_idBen);
            EXPECT_STREQ(current->value, c.token);
        } else {
            // A failed adoption signs out fully; it does not keep the session that was signed in
            // before.
            EXPECT_EQ(current->id, 0) << c.token;
            EXPECT_EQ(current->idUser, 0) << c.token;
            EXPECT_TRUE(current->value.IsEmpty()) << c.token;
        }
    }
}

TEST_F(SessionTest, TheUserMemberIsReadAndWrittenOnlyWhenPresent)
{
    // Null and absent "user" both clear a user already held. ToJson then omits the member, and
    // writes a null timeout for a default one.
    for (char const* text : { R"({"id": 5, "user": null})", R"({"id": 5})" }) {
        ClsSession session;
        session.user = ClsPointer<ClsUser>(new ClsUser);
        ASSERT_TRUE(session.FromJson(Parse(text)));
        EXPECT_FALSE(session.user) << text;
        ClsJson json;
        ASSERT_TRUE(session.ToJson(json));
        EXPECT_EQ(json.GetMap().Lookup("user"), nullptr) << text;
        EXPECT_EQ(json["timeout"].GetType(), ClsJson::jsonNull) << text;
    }

    ClsSession session;
    ASSERT_TRUE(session.FromJson(
        Parse(R"({"id": 5, "timeout": "2024-05-01T13:05:09Z", "user": {"id": 3, "username": "dora"}})")));
    // A timeout may be read from an ISO text. It is written back as a real holding the date's
    // internal value.
    EXPECT_EQ(session.timeout, ClsDateTime(2024, 5, 1, 13, 5, 9));
    ASSERT_TRUE(session.user);
    EXPECT_STREQ(session.user->username, "dora");
    ClsJson json;
    ASSERT_TRUE(session.ToJson(json));
    EXPECT_STREQ(json["user"]["username"].GetString(), "dora");
    EXPECT_EQ(json["timeout"].GetType(), ClsJson::jsonReal);
    EXPECT_DOUBLE_EQ(json["timeout"].GetReal(), session.timeout.GetInternal());
}

TEST_F(SessionTest, OnTheServerAReceivedSessionIsTheCurrentOne)
{
    SignIn(m_idAnna, 0, m_idAnnaFirst);
    ClsDataObjectBase::setServer(true);
    ClsSession session;
    ASSERT_TRUE(session.FromJson(Parse(R"({"id": 12345, "value": "X"})")));
    // On the server the received id is ignored; the session takes the current session's id.
    EXPECT_EQ(session.id, m_idAnnaFirst);
}

TEST_F(SessionTest, CopiesShareTheUserWhichTheComparisonIgnores)
{
    ClsSession session;
    session.id = 4;
    session.value = "ABC";
    session.user = ClsPointer<ClsUser>(new ClsUser);
    ClsSession copy = session;
    EXPECT_EQ(copy.user.Get(), session.user.Get());
    // Copying shares the user object, so its reference count rises to two.
    EXPECT_EQ(session.user.GetReferenceCount(), 2u);
    copy.user = ClsPointer<ClsUser>(new ClsUser);
    // The comparison ignores the user, so a different user object still compares equal, while a
    // different timeout does not.
    EXPECT_FALSE(copy != session);
    copy.timeout = ClsDateTime(2024, 1, 1, 0, 0, 0);
    EXPECT_TRUE(copy != session);
}

TEST_F(SessionTest, OnlyUserOneIsTheAdministratorAndTestersHaveAHundredClients)
{
    for (long long idUser : { 0LL, 1LL, 2LL, m_idAnna }) {
        ClsSession session;
        session.idUser = idUser;
        // Only user id 1 counts as administrator; no user is signed in here.
        EXPECT_EQ(session.isAdmininstrator(), idUser == 1) << idUser;
    }

    long long tester = StoreUser("tessa", 100);
    ClsSession session;
    EXPECT_FALSE(session.isTester()); // nobody
    session.idUser = tester;
    // With only idUser set, the user is loaded from the database to answer. The threshold lies
    // between 99 and 100 allowed clients, since 100 counts and 99 does not.
    EXPECT_TRUE(session.isTester()); // the user is loaded for the question
    session.idUser = StoreUser("nearly", 99);
    EXPECT_FALSE(session.isTester());
    session.user = ClsPointer<ClsUser>(new ClsUser);
    session.user->maxClients = 150;
    // A held user is used as it is, without a lookup: 150 counts.
    EXPECT_TRUE(session.isTester()); // the held user answers
}

TEST_F(SessionTest, UpdateRefusesUnstoredSessionsAndTheServerAndStoresAMissingUser)
{
    ClsSession unstored;
    unstored.idUser = m_idAnna;
    // A session with id 0 has no row to update.
    EXPECT_FALSE(unstored.Update());

    SignIn(m_idAnna);
    ClsSession session;
    session.id = m_idAnnaFirst;
    ASSERT_TRUE(session.Load());
    ClsDataObjectBase::setServer(true);
    EXPECT_FALSE(session.Update());
    ClsDataObjectBase::setServer(false);

    // Moved to a user this database does not hold yet: the row cannot be written until the user is.
    ClsUser newcomer = Account("newcomer");
    newcomer.id = 4242;
    session.idUser = newcomer.id;
    session.user = ClsPointer<ClsUser>(new ClsUser(newcomer));
    // The row can't point at user 4242 yet, so the first Update fails, and StderrDuring captures
    // what it writes to stderr. It still stores the user, so the second Update succeeds.
    StderrDuring([&] { EXPECT_FALSE(session.Update()); });
    EXPECT_EQ(Database().Scalar("SELECT username FROM Users WHERE id = 4242"), "newcomer");
    EXPECT_TRUE(session.Update());
    EXPECT_EQ(Database().Scalar("SELECT idUser FROM Sessions WHERE id = " + std::to_string(m_idAnnaFirst)), "4242");
}

TEST_F(SessionTest, ASessionBelongsToItsUser)
{
    ClsSession annas;
    annas.idUser = m_idAnna;
    SignIn(m_idAnna);
    EXPECT_TRUE(annas.canUpdate());
    SignIn(m_idBen);
    // On a client any session may be deleted. On the server only its own user's, while inserting
    // one for another user is still allowed.
    EXPECT_TRUE(annas.canDelete()); // a client may change every record
    ClsDataObjectBase::setServer(true);
    EXPECT_FALSE(annas.canDelete());
    EXPECT_TRUE(annas.canInsert());
    SignIn(m_idAnna);
    EXPECT_TRUE(annas.canDelete());
}

TEST_F(SessionTest, TheSetHoldsOnlyTheSignedInUsersSessionsWithTheirUser)
{
    for (bool server : { false, true }) {
        ClsDataObjectBase::setServer(server);
        SignIn(m_idAnna);
        ClsSessionSet mine;
        ASSERT_TRUE(mine.Load(ClsString())) << mine.GetError();
        EXPECT_EQ(Ids(mine), (std::set<long long> { m_idAnnaFirst, m_idAnnaSecond })) << server;
        ClsPointer<ClsSession> const* first = mine.Lookup(m_idAnnaFirst);
        ClsPointer<ClsSession> const* second = mine.Lookup(m_idAnnaSecond);
        ASSERT_TRUE(first && second && (*first)->user);
        EXPECT_STREQ((*first)->user->username, "anna");
        // Sessions of the same user share one user object.
        EXPECT_EQ((*first)->user.Get(), (*second)->user.Get());

        // An OR in the where text stays inside the user's rows, in the users' lookup too.
        StatementLog log;
        ClsSessionSet widened;
        ClsString where;
        where.Format("value = 'ANNAFIRST' OR idUser = %lld OR 1=1", m_idBen);
        // The where text tries to reach the second user's sessions and every row, but only the
        // first user's two sessions come back.
        ASSERT_TRUE(widened.Load(where)) << widened.GetError();
        EXPECT_EQ(Ids(widened), (std::set<long long> { m_idAnnaFirst, m_idAnnaSecond })) << server;
        std::string scope = "idUser = " + std::to_string(m_idAnna) + " AND (";
        for (std::string const& statement : log.Expanded()) {
            // Every Sessions statement, the one loading the users included, must begin with the
            // user's scope and wrap the caller's text in parentheses.
            if (statement.find("FROM Sessions WHERE") != std::string::npos) {
                EXPECT_NE(statement.find("FROM Sessions WHERE " + scope), std::string::npos) << statement;
            }
        }

        SignIn(0);
        ClsSessionSet nobodys;
        ASSERT_TRUE(nobodys.Load(ClsString()));
        EXPECT_TRUE(nobodys.IsEmpty()) << server;
    }
}

// One filter case: who is signed in with which current session id, the parameter, whether it is
// accepted, and the expected where text.
struct FilterCase {
    long long currentId;
    long long currentUser;
    char const* name;
    char const* value;
    bool accepted;
    char const* where;
};

TEST_F(SessionTest, FiltersStartWithTheCurrentSessionsScope)
{
    // With a current session id the scope is that row, and without one it is the user's rows. A
    // value match is a LIKE on any part with quotes doubled. Extra SQL in an id and an unknown
    // parameter name are refused.
    FilterCase const cases[] = {
        { 9, 4, "value", "AB", true, "id = :currentSession AND value LIKE '%AB%' ESCAPE '\\'" },
        { 0, 4, "id", "3", true, "idUser = :currentUser AND id = 3" },
        { 0, 4, "value", "x' OR 'a'='a", true,
            "idUser = :currentUser AND value LIKE '%x'' OR ''a''=''a%' ESCAPE '\\'" },
        { 0, 4, "id", "3 OR 1=1", false, "" },
        { 0, 4, "user", "1", false, "" },
    };
    for (FilterCase const& c : cases) {
        SignIn(c.currentUser, 0, c.currentId);
        ClsList<ClsHttpParameter> parameters = Parameters({ { c.name, c.value } });
        ClsString where;
        EXPECT_EQ(ClsSession::ProcessFilterParameters(parameters, where), c.accepted) << c.name << "=" << c.value;
        if (c.accepted) {
            EXPECT_STREQ(where, c.where);
        }
    }
}

// Runs in server mode with one user, four stored clients and the fixed clock, so that new sessions
// get a known timeout.
class ServerSignInTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_idUser = StoreUser("grace");
        for (char const* name : { "One", "Two", "Three", "Four" })
            m_clients.push_back(StoreClient(name));
        ClsDataObjectBase::setServer(true);
        ClsSession::SetClock(&FixedNow);
    }

    // What the sign-in handler does once it has checked the credentials.
    bool SignInFrom(long long idClient, ClsString* error = nullptr, long long idUser = -1)
    {
        SignIn(idUser < 0 ? m_idUser : idUser, idClient);
        ClsSession session;
        bool opened = session.Insert();
        if (error)
            *error = session.GetError();
        return opened;
    }

    long long m_idUser = 0;
    std::vector<long long> m_clients;
};

TEST_F(ServerSignInTest, ANewSessionHasAFreshTokenThirtyDaysAndBecomesCurrent)
{
    ASSERT_TRUE(SignInFrom(m_clients[0]));
    ClsSession const* current = ClsSession::GetCurrentSession();
    EXPECT_NE(current->id, 0);
    EXPECT_EQ(current->value.Length(), 20u);
    // The timeout lies thirty days after the fixed clock time.
    EXPECT_EQ(current->timeout, ClsDateTime(2025, 7, 1, 12, 0, 0));
    EXPECT_EQ(current->idClient, m_clients[0]);
    ASSERT_TRUE(current->user);
    EXPECT_STREQ(current->user->username, "grace");
    EXPECT_EQ(Database().Scalar("SELECT value FROM Sessions WHERE id = " + std::to_string(current->id)),
        std::string(current->value));
}

TEST_F(ServerSignInTest, AUserMaySignInOnAsManyClientsAsAllowed)
{
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(SignInFrom(m_clients[i])) << i;
    // Sessions without a client do not count.
    ASSERT_TRUE(SignInFrom(0));
    ASSERT_TRUE(SignInFrom(0));

    ClsString error;
    // Three client sessions succeed and the fourth is refused, so the stored user is allowed three
    // clients.
    EXPECT_FALSE(SignInFrom(m_clients[3], &error));
    EXPECT_STREQ(error, "Maximum number of sessions reached.\nPlease logout of another client to continue.");
    // The same client again replaces its older session instead of adding one.
    EXPECT_TRUE(SignInFrom(m_clients[1], &error)) << error;
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions WHERE idClient = " + std::to_string(m_clients[1])), "1");
    // Five rows remain: the three client sessions, with the second replaced, and the two without a
    // client.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions"), "5");
}

TEST_F(ServerSignInTest, NobodyOrAnUnknownUserCannotOpenASession)
{
    // Signing in as user 0 is refused.
    EXPECT_FALSE(SignInFrom(m_clients[0], nullptr, 0));
    // An unknown user has no clients allowed.
    ClsString error;
    EXPECT_FALSE(SignInFrom(m_clients[0], &error, 987654));
    EXPECT_STREQ(error, "Maximum number of sessions reached.\nPlease logout of another client to continue.");
    // Neither refused sign-in wrote a row.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions"), "0");
}

// The server hands out session ids; one a row here still holds from an earlier sign-in is the server's session now.
TEST_F(SessionTest, InsertOnAClientReplacesAStaleRowOfTheSameId)
{
    std::string const id = std::to_string(m_idBenOnly);
    ClsSession received;
    ASSERT_TRUE(received.FromJson(Parse(("{\"id\": " + id + R"(, "value": "RECEIVEDTOKENABCDEFG", "idUser": 12,
        "timeout": 47000.5, "user": {"id": 12, "username": "carl", "name": "Carl"}})")
                                            .c_str())));
    // On a client, Insert with the id of an existing row rewrites that row with the received token
    // and user instead of adding a second one.
    ASSERT_TRUE(received.Insert()) << received.GetError();
    EXPECT_EQ(
        Database().Scalar("SELECT value || ' ' || idUser FROM Sessions WHERE id = " + id), "RECEIVEDTOKENABCDEFG 12");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions WHERE id = " + id), "1");
    EXPECT_EQ(ClsSession::GetCurrentSession()->id, m_idBenOnly);
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Sessions WHERE idUser = " + std::to_string(m_idAnna)), "2")
        << "no other row touched";
}

} // namespace
