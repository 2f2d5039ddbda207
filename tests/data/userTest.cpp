/*
 * Exercises the user account record against a test database: the order in which validation reports
 * broken rules, what a server insert stores (salted hash, enciphered texts, a capped client
 * allowance), sign-in by salted hash, password changes and resets, JSON reading and writing that
 * depend on server mode and the signed-in user, and the filters and sets scoped to that user.
 * Tests build accounts through the fixture's Account and StoreUser helpers and switch on server
 * mode with ClsDataObjectBase::setServer before the calls whose behaviour depends on it. The
 * static helpers turn JSON text into a ClsJson, a loaded set into a sorted set of usernames, and a
 * username and password into the id that sign-in returns.
 */
#include "tests/data/accountFixture.h"
#include "tests/support/core/httpParameters.h"

#include "core/formats/jsonParser.h"
#include "core/security/crypto.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Adds three stateless static helpers to the account fixture, so each test's data lives only in
// the fixture's database and session.
class UserTest : public AccountFixture {
protected:
    // A parse failure is recorded as a non-fatal expectation carrying the parser's message, and
    // whatever the object then holds is still returned.
    static ClsJson Parse(char const* text)
    {
        ClsJson json;
        ClsString error;
        EXPECT_TRUE(ClsJsonParser().Parse(text, json, error)) << error;
        return json;
    }

    // The std::set makes comparisons independent of load order; the callback returns true for
    // every user.
    static std::set<std::string> Usernames(ClsUserSet const& set)
    {
        std::set<std::string> names;
        set.ForEach([&names](long long, ClsPointer<ClsUser> const& user) {
            names.insert(std::string(user->username));
            return true;
        });
        return names;
    }

    // Gives only the id, which is 0 on any failure as SignInChecksTheSaltedHash shows; the error
    // text is dropped, so callers compare ids alone.
    static long long SignInWith(char const* username, char const* password)
    {
        ClsString error;
        return ClsUser::GetUserIdWithUsernamePassword(username, password, error);
    }
};

// One row of the validation table: the four fields copied onto a fresh user, and the error text
// Validate must leave.
struct ValidateCase {
    char const* username;
    char const* name;
    char const* email;
    char const* password;
    char const* error; // empty: valid
};

TEST_F(UserTest, ValidateNamesTheFirstBrokenRule)
{
    // 26 characters is the longest username accepted and 27 the first refused, matching the upper
    // bound in the message.
    std::string const longest(26, 'a');
    std::string const tooLong(27, 'a');
    // Each row breaks at most one rule and keeps every other field valid, so the expected text
    // shows which rule fired; the rows run in the order Validate checks the fields.
    ValidateCase const cases[] = {
        { "anna", "Anna", "anna@example.org", "secret", "" },
        { "", "Anna", "anna@example.org", "secret", "Please enter a username" },
        { "ab", "Anna", "anna@example.org", "secret", "Username must be between 3 and 26 characters long" },
        { tooLong.c_str(), "Anna", "anna@example.org", "secret", "Username must be between 3 and 26 characters long" },
        { "abc", "Anna", "anna@example.org", "secret", "" },
        { longest.c_str(), "Anna", "anna@example.org", "secret", "" },
        { "12345", "Anna", "anna@example.org", "secret", "" },
        { "a_b-c", "Anna", "anna@example.org", "secret", "" },
        { "_abc", "Anna", "anna@example.org", "secret", "The username must start with a lowercase letter or number." },
        { "abc-", "Anna", "anna@example.org", "secret", "The username must end with a lowercase letter or number." },
        { "Anna", "Anna", "anna@example.org", "secret",
            "Username may contain only lowercase letters, numbers, hyphens (-), or underscores (_)" },
        { "caf\xC3\xA9", "Anna", "anna@example.org", "secret",
            "Username may contain only lowercase letters, numbers, hyphens (-), or underscores (_)" },
        // The characters are checked before the length.
        { "A", "Anna", "anna@example.org", "secret",
            "Username may contain only lowercase letters, numbers, hyphens (-), or underscores (_)" },
        { "anna", "", "anna@example.org", "secret", "Please enter a name" },
        { "anna", "Anna", "", "secret", "Please enter an email address" },
        { "anna", "Anna", "anna.example.org", "secret", "Please enter a valid email address" },
        { "anna", "Anna", "anna example.org", "secret", "Please enter a valid email address" },
        { "anna", "Anna", "anna @example.org", "secret", "Please enter a valid email address without any spaces" },
        { "anna", "Anna", "anna@example.org", "", "Please enter a password" },
        { "anna", "Anna", "anna@example.org", "12345", "Please ensure password is at least 6 chararcters long" },
        { "anna", "Anna", "anna@example.org", "123456", "" },
    };
    // A fresh user for each row keeps an error from one case out of the next.
    for (ValidateCase const& c : cases) {
        ClsUser user;
        user.username = c.username;
        user.name = c.name;
        user.email = c.email;
        user.password = c.password;
        // Validate must return true exactly when the expected error is empty, and GetError must
        // then be empty as well, so a valid row also proves that no message lingers.
        EXPECT_EQ(user.Validate(), *c.error == '\0') << c.username << " " << c.email << " " << c.password;
        EXPECT_STREQ(user.GetError(), c.error) << c.username << " " << c.email << " " << c.password;
    }
}

TEST_F(UserTest, TheServerStoresASaltedHashEncipheredTextsAndThreeClients)
{
    // With the key set, the username column is stored enciphered, which the decrypt() query below
    // reads back.
    ClsDatabase::SetKey("server key");
    // Server mode is set before Insert, which then salts and hashes the password, lowers the
    // client allowance and reaches the payment step.
    ClsDataObjectBase::setServer(true);
    ClsUser user = Account("anna");
    // Set above the allowance so the test shows Insert replacing it: 50 comes back as 3.
    user.maxClients = 50;
    // The welcome follows the payment customer, which needs a Stripe key: without one the account is kept all the
    // same, unwelcomed.
    ASSERT_TRUE(user.Insert()) << user.GetError();
    // Insert succeeded yet left the payment message in GetError, so callers must check the return
    // value rather than rely on an empty error.
    EXPECT_STREQ(user.GetError(), "No Stripe key found");

    // The salt is 64 characters, and the object's password must equal encryptPassword of the typed
    // text with that salt, so the typed text itself is not kept.
    EXPECT_EQ(user.salt.Length(), 64u);
    EXPECT_EQ(std::string(user.password), std::string(ClsUser::encryptPassword("password", user.salt)));
    EXPECT_EQ(user.maxClients, 3);
    // The queries read the stored row directly: the password column holds the same hash as the
    // object, while the username column differs from the plain name until it is passed through
    // decrypt.
    std::string const row = " FROM Users WHERE id = " + std::to_string(user.id);
    EXPECT_EQ(Database().Scalar("SELECT password" + row), std::string(user.password));
    EXPECT_NE(Database().Scalar("SELECT username" + row), "anna");
    EXPECT_EQ(Database().Scalar("SELECT decrypt(username)" + row), "anna");

    // Loading by id must give a record equal to the inserted one, and the lookups by username and
    // by email must both find its id.
    ClsUser loaded;
    ASSERT_TRUE(loaded.Load(user.id));
    EXPECT_FALSE(loaded != user);
    EXPECT_EQ(ClsUser::GetUserIdWithUsername("anna"), user.id);
    EXPECT_EQ(ClsUser::GetUserIdWithEmail("anna@example.org"), user.id);

    // Two accounts never share a salt.
    ClsUser other = Account("ben");
    ASSERT_TRUE(other.Insert());
    EXPECT_NE(std::string(other.salt), std::string(user.salt));
}

TEST_F(UserTest, TheServerRefusesInvalidEntriesAndNamesOrAddressesInUse)
{
    ClsDataObjectBase::setServer(true);
    ClsUser first = Account("anna");
    ASSERT_TRUE(first.Insert());

    // Each row changes only the username or the email of a fresh account: a taken username, a
    // taken email, the same email in another letter case, and an uppercase username, whose
    // character rule is reported instead of a clash.
    struct {
        char const* username;
        char const* email;
        char const* error;
    } const cases[] = {
        { "anna", "other@example.org", "Username is already used" },
        { "other", "anna@example.org", "Email is already used" },
        { "other", "ANNA@Example.org", "Email is already used" },
        { "Other", "other@example.org",
            "Username may contain only lowercase letters, numbers, hyphens (-), or underscores (_)" },
    };
    for (auto const& c : cases) {
        ClsUser user = Account(c.username);
        user.email = c.email;
        // Every row must fail; the count below then shows that none of them reached the table.
        EXPECT_FALSE(user.Insert()) << c.username;
        EXPECT_STREQ(user.GetError(), c.error);
    }
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Users"), "1");
}

TEST_F(UserTest, SignInChecksTheSaltedHash)
{
    ClsDataObjectBase::setServer(true);
    ClsUser user = Account("anna");
    user.password = "correct horse";
    ASSERT_TRUE(user.Insert());

    // Every failure gives id 0, and the messages tell a wrong or empty password apart from an
    // unknown or blank username; the successful row must leave the error empty.
    struct {
        char const* username;
        char const* password;
        long long id;
        char const* error;
    } const cases[] = {
        { "anna", "correct horse", user.id, "" },
        { "anna", "correct hors", 0, "Incorrect password" },
        { "anna", "", 0, "Incorrect password" },
        { "nobody", "correct horse", 0, "Username not found" },
        { "", "correct horse", 0, "Username cannot be blank" },
    };
    for (auto const& c : cases) {
        ClsString error;
        EXPECT_EQ(ClsUser::GetUserIdWithUsernamePassword(c.username, c.password, error), c.id) << c.password;
        EXPECT_STREQ(error, c.error) << c.password;
    }
}

TEST_F(UserTest, AnUpdateStoresTheHashItHoldsAndANewPasswordGoesThroughSetPassword)
{
    ClsDataObjectBase::setServer(true);
    ClsUser user = Account("anna");
    ASSERT_TRUE(user.Insert());
    // Kept to show that a plain Update writes the hash the object already holds rather than
    // hashing it again.
    ClsString const hash = user.password;

    user.name = "Anna Maria";
    ASSERT_TRUE(user.Update()) << user.GetError();
    // The unchanged hash in the table, and the original password still signing in, show that
    // Update did not re-hash.
    EXPECT_EQ(Database().Scalar("SELECT password FROM Users"), std::string(hash));
    EXPECT_EQ(SignInWith("anna", "password"), user.id);

    // A password as long as a hash is hashed like any other: none is ever stored as typed.
    std::string const longPassword(80, 'p');
    // SetPassword draws a new salt each time, and the new hash reaches the table only through the
    // Update that follows.
    ClsString const oldSalt = user.salt;
    ASSERT_TRUE(user.SetPassword(longPassword.c_str()));
    EXPECT_NE(std::string(user.salt), std::string(oldSalt));
    ASSERT_TRUE(user.Update());
    EXPECT_NE(Database().Scalar("SELECT password FROM Users"), longPassword);
    EXPECT_EQ(SignInWith("anna", longPassword.c_str()), user.id);
    // Once the new hash is stored, the old password stops working.
    EXPECT_EQ(SignInWith("anna", "password"), 0);

    // A second change shows that SetPassword works again on an account whose salt it has already
    // replaced.
    ASSERT_TRUE(user.SetPassword("ten chars!"));
    ASSERT_TRUE(user.Update());
    EXPECT_EQ(SignInWith("anna", "ten chars!"), user.id);
}

TEST_F(UserTest, APasswordIsResetByEMailWithTheUsersSalt)
{
    ClsDataObjectBase::setServer(true);
    ClsUser user = Account("anna");
    ASSERT_TRUE(user.Insert());

    // The reset finds the account by email, so afterwards sign-in by username works with the new
    // password and no longer with the old one.
    EXPECT_TRUE(ClsUser::UpdateUserPasswordWithEmail("anna@example.org", "new password"));
    EXPECT_EQ(SignInWith("anna", "new password"), user.id);
    EXPECT_EQ(SignInWith("anna", "password"), 0);
    // An unknown email and an empty email are both refused with false.
    EXPECT_FALSE(ClsUser::UpdateUserPasswordWithEmail("nobody@example.org", "new password"));
    EXPECT_FALSE(ClsUser::UpdateUserPasswordWithEmail("", "new password"));
    // An empty password would store the hash of the salt alone.
    EXPECT_FALSE(ClsUser::UpdateUserPasswordWithEmail("anna@example.org", ""));
    // The refused empty password leaves the previous hash in place: empty does not sign in, while
    // the earlier new password still does.
    EXPECT_EQ(SignInWith("anna", ""), 0);
    EXPECT_EQ(SignInWith("anna", "new password"), user.id);
}

TEST_F(UserTest, PaymentCustomersAndMailAreKeptUpOnlyOnTheServer)
{
    // Outside server mode, Insert, Update and both payment steps return true with customer ids set
    // and no keys configured.
    ClsUser user = Account("anna");
    user.stripeID = "cus_1";
    user.paddleID = "ctm_1";
    ASSERT_TRUE(user.Insert());
    EXPECT_TRUE(user.Update());
    EXPECT_TRUE(user.ProcessStripe());
    EXPECT_TRUE(user.ProcessPaddle());

    ClsDataObjectBase::setServer(true);
    ClsUser customer = user;
    customer.name = "Anna Maria";
    // In server mode the same Update on a copy with a customer id fails, and the error names the
    // missing key.
    EXPECT_FALSE(customer.Update());
    EXPECT_STREQ(customer.GetError(), "No Stripe key found");
    // The row was written before the customer was to be updated.
    EXPECT_EQ(Database().Scalar("SELECT name FROM Users"), "Anna Maria");

    // With the first customer id cleared, Update gets past that step and stops at the second
    // provider's missing key, which shows the order the steps run in.
    customer.stripeID = "";
    EXPECT_FALSE(customer.Update());
    EXPECT_STREQ(customer.GetError(), "No Paddle API key found");
    EXPECT_TRUE(customer.InsertPaddle()); // it has one already
    // Creating a first customer fails for a user without a customer id while no key is configured.
    EXPECT_FALSE(customer.InsertStripe());
}

TEST_F(UserTest, JsonCarriesThePasswordOnlyWhereItMayTravel)
{
    // The same text is read three times: in client mode, in server mode with nobody signed in, and
    // with user 77 signed in.
    char const* received = R"({"id": 40, "username": "anna", "password": "typed", "salt": "pepper",
        "idAddress": null, "maxClients": 3})";
    ClsUser user;
    // Client mode takes every field as sent, id and password included, and writes them back,
    // keeping a null idAddress as JSON null.
    ASSERT_TRUE(user.FromJson(Parse(received)));
    EXPECT_EQ(user.id, 40);
    EXPECT_STREQ(user.password, "typed");
    ClsJson written;
    ASSERT_TRUE(user.ToJson(written));
    EXPECT_STREQ(written["password"].GetString(), "typed");
    EXPECT_EQ(written["idAddress"].GetType(), ClsJson::jsonNull);

    ClsDataObjectBase::setServer(true);
    // A registration carries its password; a request of a signed-in user changes that user and no password.
    ClsUser registration;
    ASSERT_TRUE(registration.FromJson(Parse(received)));
    // With nobody signed in, the id in the text is ignored and reads as 0, while password and salt
    // are taken as sent.
    EXPECT_EQ(registration.id, 0);
    EXPECT_STREQ(registration.password, "typed");
    EXPECT_STREQ(registration.salt, "pepper");

    SignIn(77);
    ClsUser change;
    // Once signed in, the id comes from the session rather than from the text, and password and
    // salt are not read.
    ASSERT_TRUE(change.FromJson(Parse(received)));
    EXPECT_EQ(change.id, 77);
    EXPECT_TRUE(change.password.IsEmpty());
    EXPECT_TRUE(change.salt.IsEmpty());

    // A hash is set to show that ToJson in this state leaves password and salt out as keys
    // altogether, not as empty strings, while other fields are still written.
    change.password = "hash";
    ASSERT_TRUE(change.ToJson(written));
    EXPECT_EQ(written.GetMap().Lookup("password"), nullptr);
    EXPECT_EQ(written.GetMap().Lookup("salt"), nullptr);
    EXPECT_STREQ(written["username"].GetString(), "anna");
}

TEST_F(UserTest, OnTheServerARequestNeverSetsTheAllowanceCustomersOrAddress)
{
    // Every protected field is sent with a value that differs from the stored one.
    char const* received = R"({"username": "anna", "password": "typed", "idAddress": 9, "stripeID": "cus_other",
        "paddleID": "ctm_other", "maxClients": 99})";
    ClsDataObjectBase::setServer(true);
    ClsUser registration;
    ASSERT_TRUE(registration.FromJson(Parse(received)));
    // On a registration the protected fields stay at their defaults, 0 or empty.
    EXPECT_EQ(registration.idAddress, 0);
    EXPECT_TRUE(registration.stripeID.IsEmpty());
    EXPECT_TRUE(registration.paddleID.IsEmpty());
    EXPECT_EQ(registration.maxClients, 0);

    SignIn(77);
    // The fields set beforehand stand for a loaded record; FromJson must keep them while still
    // taking the username from the text.
    ClsUser stored;
    stored.id = 77;
    stored.idAddress = 3;
    stored.stripeID = "cus_own";
    stored.paddleID = "ctm_own";
    stored.maxClients = 5;
    ASSERT_TRUE(stored.FromJson(Parse(received)));
    EXPECT_EQ(stored.idAddress, 3);
    EXPECT_STREQ(stored.stripeID, "cus_own");
    EXPECT_STREQ(stored.paddleID, "ctm_own");
    EXPECT_EQ(stored.maxClients, 5);
    EXPECT_STREQ(stored.username, "anna");
}

TEST_F(UserTest, OnTheServerAnUpdateKeepsUsernamesAndAddressesUnique)
{
    ClsDataObjectBase::setServer(true);
    ClsUser anna = Account("anna");
    ASSERT_TRUE(anna.Insert());
    ClsUser ben = Account("ben");
    ASSERT_TRUE(ben.Insert());

    // The case-only change to ben's own address is stored, so the uniqueness check skips the row
    // being updated; each row reloads ben from the table first.
    struct {
        char const* username;
        char const* email;
        char const* error; // empty: stored
    } const cases[] = {
        { "anna", "ben@example.org", "Username is already used" },
        { "ben", "anna@example.org", "Email is already used" },
        { "ben", "Anna@EXAMPLE.org", "Email is already used" },
        { "ben", "Ben@example.org", "" },
        { "ben", "ben@example.org", "" },
        { "benjamin", "benjamin@example.org", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.username);
        ClsUser change;
        ASSERT_TRUE(change.Load(ben.id));
        change.username = c.username;
        change.email = c.email;
        // Update returns true only where no error is expected, and on failure its message must
        // match.
        EXPECT_EQ(change.Update(), *c.error == '\0') << change.GetError();
        if (*c.error != '\0') {
            EXPECT_STREQ(change.GetError(), c.error);
        }
    }
    // anna's address must survive every attempt to take it.
    ClsUser loaded;
    ASSERT_TRUE(loaded.Load(anna.id));
    EXPECT_STREQ(loaded.email, "anna@example.org");
}

TEST_F(UserTest, OnTheServerOnlyTheSignedInUserMayChangeTheirAccount)
{
    ClsUser user;
    user.id = 12;
    EXPECT_TRUE(user.canUpdate()); // a client may change every record
    ClsDataObjectBase::setServer(true);
    // In server mode anyone may insert, but updating or deleting needs the signed-in user to have
    // the record's id.
    EXPECT_TRUE(user.canInsert());
    EXPECT_FALSE(user.canUpdate());
    SignIn(12);
    EXPECT_TRUE(user.canUpdate());
    EXPECT_TRUE(user.canDelete());
    SignIn(13);
    EXPECT_FALSE(user.canDelete());
    // Nobody signed in is nobody's owner, not the owner of an unstored user.
    SignIn(0);
    ClsUser unstored;
    // With nobody signed in (0) and an unstored user (id 0), the matching zeros still do not allow
    // an update.
    EXPECT_FALSE(unstored.canUpdate());
}

TEST_F(UserTest, FiltersFindOnlyTheSignedInUsersRow)
{
    // Both names contain "ann", so only the scoping to the signed-in user keeps annabel out of the
    // result.
    long long anna = StoreUser("anna");
    StoreUser("annabel");
    SignIn(anna);

    // A partial username becomes a LIKE on the decrypted column, placed after the current-user
    // condition and joined with AND; the value is wrapped in % for a substring match, with
    // backslash as the escape character.
    ClsList<ClsHttpParameter> parameters = Parameters({ { "username", "ann" } });
    ClsString where;
    ASSERT_TRUE(ClsUser::ProcessFilterParameters(parameters, where));
    EXPECT_EQ(std::string(where), "id = :currentUser AND decrypt(username) LIKE '%ann%' ESCAPE '\\'");
    ClsUserSet found;
    ASSERT_TRUE(found.Load(parameters));
    EXPECT_EQ(Usernames(found), (std::set<std::string> { "anna" }));

    // Filtering by email, or by an id that carries SQL text, makes Load fail with "Bad Request".
    for (auto const& [name, value] : { std::pair { "email", "anna" }, std::pair { "id", "1 OR 1=1" } }) {
        ClsUserSet none;
        EXPECT_FALSE(none.Load(Parameters({ { name, value } }))) << name;
        EXPECT_STREQ(none.GetError(), "Bad Request");
    }
}

TEST_F(UserTest, TheSetIsScopedToTheSignedInUserOnlyOnTheServer)
{
    long long anna = StoreUser("anna");
    long long ben = StoreUser("ben");
    SignIn(anna);
    ClsUserSet all;
    // Without server mode, Load ignores the signed-in user and returns both rows.
    ASSERT_TRUE(all.Load(ClsString()));
    EXPECT_EQ(Usernames(all), (std::set<std::string> { "anna", "ben" }));

    ClsDataObjectBase::setServer(true);
    ClsString widened;
    // This condition tries to reach other rows, yet the server still returns only the signed-in
    // anna.
    widened.Format("id = %lld OR 1=1", ben);
    ClsUserSet own;
    ASSERT_TRUE(own.Load(widened)) << own.GetError();
    EXPECT_EQ(Usernames(own), (std::set<std::string> { "anna" }));

    // Signed out on the server, the load succeeds but returns nothing.
    SignIn(0);
    ClsUserSet nobodys;
    ASSERT_TRUE(nobodys.Load(ClsString()));
    EXPECT_TRUE(nobodys.IsEmpty());

    // The server's own handlers look past the session, and read the texts through the cipher.
    ClsDatabase::SetKey("server key");
    StoreUser("carl");
    ClsUserSet everyone;
    // LoadAll ignores the session scope: with the key set, all three stored users load, carl
    // included.
    ASSERT_TRUE(everyone.LoadAll(ClsString()));
    EXPECT_EQ(Usernames(everyone).count("carl"), 1u);
    EXPECT_EQ(everyone.GetCount(), 3u);
}

} // namespace
