// A user's customers at the payment services against a loopback peer: what is created, what is updated, which
// ids are written back, and what a failure leaves behind.
#include "tests/data/commerce/providerFixture.h"
#include "tests/support/core/assertions.h"

#include "core/formats/jsonParser.h"
#include "data/commerce/emailer.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// When the user has no address, name and email are sent with every address field empty. %5B and
// %5D are brackets, %40 is the at sign, and + is a space.
constexpr char s_noAddressForm[] = "name=Ann+Lee&email=ann%40example.org&address%5Bline1%5D=&address%5Bline2%5D=&"
                                   "address%5Bcity%5D=&address%5Bpostal_code%5D=&address%5Bcountry%5D=";

class UserCustomersTest : public ProviderFixture {
protected:
    void SetUp() override
    {
        ProviderFixture::SetUp();
        // The currency, country and region tables are filled so stored addresses can name US with
        // CA, and AU.
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
        ASSERT_TRUE(ClsCountry::Upgrade(0, 1));
        ASSERT_TRUE(ClsCountryRegion::Upgrade(0, 1));
        // Server mode is on so that ProcessStripe and ProcessPaddle send requests; the first test
        // shows that they send none outside it.
        ClsDataObjectBase::setServer(true);
        ClsDatabase::SetKey("server key");
    }

    // A user stored without the customer a server's insert would make.
    static ClsUser Stored(long long idAddress = 0, char const* username = "ann")
    {
        ClsUser user = Account(username);
        user.name = "Ann Lee";
        user.idAddress = idAddress;
        // InsertInternal stores the user, and both customer columns read empty afterwards, so only
        // the calls in each test decide which ids get written.
        EXPECT_TRUE(user.InsertInternal()) << user.GetError();
        return user;
    }

    // An address in California, or in Australia without a region.
    long long StoreAddress(bool region, char const* paddleID = "")
    {
        ClsAddress address;
        address.line1 = "1 Main St";
        address.line2 = "Suite 2";
        address.locality = "Springfield";
        address.postalCode = "90001";
        // The country id is looked up by its code rather than assumed.
        address.idCountry = std::stoll(
            Database().Scalar(std::string("SELECT id FROM Countries WHERE code = '") + (region ? "US" : "AU") + "'"));
        if (region)
            address.idRegion
                = std::stoll(Database().Scalar("SELECT id FROM CountryRegions WHERE code = 'CA' AND idCountry = "
                    + std::to_string(address.idCountry)));
        // An address paddleID marks it as already known, so it is updated rather than created (see
        // the known-customer test).
        address.paddleID = paddleID;
        EXPECT_TRUE(address.Insert()) << address.GetError();
        return address.id;
    }

    std::string Column(char const* table, char const* column, long long id)
    {
        // Returns the column as text. The checks rely on an unset id reading as an empty string.
        return Database().Scalar(
            std::string("SELECT ") + column + " FROM " + table + " WHERE id = " + std::to_string(id));
    }

    // Reduces requests to "METHOD path" strings so a whole sequence compares as one vector.
    static std::vector<std::string> Calls(std::vector<ProviderRequest> const& requests)
    {
        std::vector<std::string> calls;
        for (ProviderRequest const& request : requests)
            calls.push_back(request.method + " " + request.path);
        return calls;
    }

    static ClsJson Json(std::string const& text)
    {
        ClsJson json;
        ClsString error;
        // A body that does not parse fails the test and prints the text.
        EXPECT_TRUE(ClsJsonParser().Parse(text.c_str(), json, error)) << text;
        return json;
    }
};

TEST_F(UserCustomersTest, OutsideServerModeNoRequestIsMade)
{
    ProviderPeer& peer = Serve({});
    ClsUser user = Stored();
    // Server mode is turned off only after the user is stored.
    ClsDataObjectBase::setServer(false);
    // Both calls return true without sending a request.
    EXPECT_TRUE(user.ProcessStripe());
    EXPECT_TRUE(user.ProcessPaddle());
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(UserCustomersTest, AStripeCustomerIsCreatedWithTheAddressAndItsIdStored)
{
    struct Case {
        char const* name;
        int address; // 0 none, 1 with a region, 2 without
        char const* form;
    } const cases[] = {
        { "no address", 0, s_noAddressForm },
        { "with a region", 1,
            "name=Ann+Lee&email=ann%40example.org&address%5Bline1%5D=1+Main+St&address%5Bline2%5D=Suite+2&"
            "address%5Bcity%5D=Springfield&address%5Bpostal_code%5D=90001&address%5Bstate%5D=CA&"
            "address%5Bcountry%5D=US" },
        { "without a region", 2,
            "name=Ann+Lee&email=ann%40example.org&address%5Bline1%5D=1+Main+St&address%5Bline2%5D=Suite+2&"
            "address%5Bcity%5D=Springfield&address%5Bpostal_code%5D=90001&address%5Bcountry%5D=AU" },
    };
    // Every create is answered with cus_N1, and the id is written back both to the object and to
    // the row.
    ProviderPeer& peer = Serve({ { "POST /v1/customers", { 200, R"({"id": "cus_N1", "object": "customer"})" } } });
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Case 0 stores no address; cases 1 and 2 store an address with or without a region.
        ClsUser user = Stored(c.address ? StoreAddress(c.address == 1) : 0);
        ASSERT_TRUE(user.ProcessStripe()) << user.GetError();
        EXPECT_STREQ(user.stripeID, "cus_N1");
        EXPECT_EQ(Column("Users", "stripeID", user.id), "cus_N1");
        // The check that each case finds exactly one request shows that each read returns only the
        // requests made since the last one.
        std::vector<ProviderRequest> const requests = peer.Requests();
        ASSERT_EQ(Calls(requests), std::vector<std::string> { "POST /v1/customers" });
        // The region case adds address[state]=CA before the country, and the other case leaves
        // state out.
        EXPECT_EQ(requests[0].body, c.form);
        // Users are cleared so each case starts with no stored user.
        Database().Execute("DELETE FROM Users");
    }
}

TEST_F(UserCustomersTest, AKnownStripeCustomerIsUpdatedAndAFailedOneLeavesNoId)
{
    // The update path answers with a different id, and the create path answers with no id.
    ProviderPeer& peer = Serve({ { "POST /v1/customers/cus_9", { 200, R"({"id": "cus_other"})" } },
        { "POST /v1/customers", { 200, R"({"object": "customer"})" } } });
    ClsUser known = Stored();
    known.stripeID = "cus_9";
    ASSERT_TRUE(known.ProcessStripe()) << known.GetError();
    // The known id stays cus_9 even though the reply named another.
    EXPECT_STREQ(known.stripeID, "cus_9");
    // Nothing is read from the reply or written to the row.
    EXPECT_EQ(Column("Users", "stripeID", known.id), "");
    std::vector<ProviderRequest> requests = peer.Requests();
    ASSERT_EQ(Calls(requests), std::vector<std::string> { "POST /v1/customers/cus_9" });
    EXPECT_EQ(requests[0].body, s_noAddressForm);

    // With stripeID cleared, the call sends a create whose reply has no id, so it fails and
    // nothing is stored.
    known.stripeID = "";
    EXPECT_FALSE(known.ProcessStripe());
    EXPECT_STREQ(known.GetError(), "Failed to find customer id");
    EXPECT_STREQ(known.stripeID, "");
    EXPECT_EQ(Column("Users", "stripeID", known.id), "");

    // The copy points at an address id that is not stored, and both services fail to load it.
    ClsUser lost = known;
    lost.idAddress = 9999;
    EXPECT_FALSE(lost.ProcessStripe());
    EXPECT_STREQ(lost.GetError(), "Could not load address");
    EXPECT_FALSE(lost.ProcessPaddle());
    EXPECT_STREQ(lost.GetError(), "Could not load address");
    // The only new request is the create at the call above, so the address failures sent nothing.
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST_F(UserCustomersTest, APaddleCustomerIsCreatedThenItsAddress)
{
    // The Paddle paths have no /v1 prefix, and the creates answer 201 with the id nested under
    // data.
    ProviderPeer& peer = Serve({ { "POST /customers", { 201, R"({"data": {"id": "ctm_1"}})" } },
        { "POST /customers/ctm_1/addresses", { 201, R"({"data": {"id": "add_1"}})" } } });
    ClsUser bare = Stored();
    ASSERT_TRUE(bare.ProcessPaddle()) << bare.GetError();
    EXPECT_STREQ(bare.paddleID, "ctm_1");
    EXPECT_EQ(Column("Users", "paddleID", bare.id), "ctm_1");
    std::vector<ProviderRequest> requests = peer.Requests();
    ASSERT_EQ(Calls(requests), std::vector<std::string> { "POST /customers" });
    ClsJson const customer = Json(requests[0].body);
    // Without an address the body holds only email and name.
    EXPECT_EQ(customer.GetMap().GetCount(), 2u);
    EXPECT_STREQ(customer["email"].GetString(), "ann@example.org");
    EXPECT_STREQ(customer["name"].GetString(), "Ann Lee");
    Database().Execute("DELETE FROM Users");

    // Each pass stores a fresh address and user, so both creates are sent again.
    for (bool region : { true, false }) {
        SCOPED_TRACE(region);
        long long const idAddress = StoreAddress(region);
        ClsUser user = Stored(idAddress);
        ASSERT_TRUE(user.ProcessPaddle()) << user.GetError();
        EXPECT_EQ(Column("Addresses", "paddleID", idAddress), "add_1");
        requests = peer.Requests();
        ASSERT_EQ(Calls(requests), (std::vector<std::string> { "POST /customers", "POST /customers/ctm_1/addresses" }));
        ClsJson const address = Json(requests[1].body);
        EXPECT_STREQ(address["description"].GetString(), "Billing Address");
        EXPECT_STREQ(address["first_line"].GetString(), "1 Main St");
        EXPECT_STREQ(address["second_line"].GetString(), "Suite 2");
        EXPECT_STREQ(address["city"].GetString(), "Springfield");
        EXPECT_STREQ(address["postal_code"].GetString(), "90001");
        EXPECT_STREQ(address["country_code"].GetString(), region ? "US" : "AU");
        // Without a region the body has 6 members, so the key is left out and reading it gives
        // null.
        EXPECT_EQ(address["region"].GetType(), region ? ClsJson::jsonString : ClsJson::jsonNull);
        if (region) {
            EXPECT_STREQ(address["region"].GetString(), "CA");
        }
        EXPECT_EQ(address.GetMap().GetCount(), region ? 7u : 6u);
        Database().Execute("DELETE FROM Users");
    }
}

TEST_F(UserCustomersTest, AKnownPaddleCustomerAndAddressAreUpdated)
{
    // Both updates use PATCH, and the customer reply names another id that must be ignored.
    ProviderPeer& peer = Serve({ { "PATCH /customers/ctm_7", { 200, R"({"data": {"id": "ctm_other"}})" } },
        { "PATCH /customers/ctm_7/addresses/add_7", { 200, R"({"data": {}})" } } });
    long long const idAddress = StoreAddress(true, "add_7");
    ClsUser user = Stored(idAddress);
    user.paddleID = "ctm_7";
    ASSERT_TRUE(user.ProcessPaddle()) << user.GetError();
    EXPECT_STREQ(user.paddleID, "ctm_7");
    // The update path writes nothing back: the user's column stays empty and the address keeps
    // add_7.
    EXPECT_EQ(Column("Users", "paddleID", user.id), "");
    EXPECT_EQ(Column("Addresses", "paddleID", idAddress), "add_7");
    EXPECT_EQ(Calls(peer.Requests()),
        (std::vector<std::string> { "PATCH /customers/ctm_7", "PATCH /customers/ctm_7/addresses/add_7" }));
}

TEST_F(UserCustomersTest, AFailedAddressKeepsTheCustomerItFollows)
{
    // The customer create succeeds, and the address create is refused with a Paddle error body.
    ProviderPeer& peer = Serve({ { "POST /customers", { 201, R"({"data": {"id": "ctm_2"}})" } },
        { "POST /customers/ctm_2/addresses",
            { 400,
                R"({"error": {"code": "invalid_field", "detail": "Bad address"}, "meta": {"request_id": "r1"}})" } } });
    long long const idAddress = StoreAddress(false);
    ClsUser user = Stored(idAddress);
    StderrDuring([&] { EXPECT_FALSE(user.ProcessPaddle()); });
    // The error text is made from the error code, the detail and the request id.
    EXPECT_STREQ(user.GetError(), "Paddle Error [invalid_field]; Bad address (request_id: r1)");
    // The customer id is stored even though the address then failed.
    EXPECT_EQ(Column("Users", "paddleID", user.id), "ctm_2");
    // The address keeps no id because its create failed.
    EXPECT_EQ(Column("Addresses", "paddleID", idAddress), "");
    EXPECT_EQ(peer.Requests().size(), 2u);

    // A create reply without the id: nothing is stored, and the address is not tried.
    ProviderPeer& empty = Serve({ { "POST /customers", { 201, R"({"data": {}})" } } });
    ClsUser other = Stored(idAddress, "other");
    Database().Execute("UPDATE Users SET paddleID = '' WHERE id = " + std::to_string(other.id));
    EXPECT_FALSE(other.ProcessPaddle());
    EXPECT_STREQ(other.GetError(), "Failed to receive Paddle transaction id");
    // Only the customer create was sent, because the address is tried only after a customer id
    // comes back.
    EXPECT_EQ(Calls(empty.Requests()), std::vector<std::string> { "POST /customers" });
}

TEST_F(UserCustomersTest, ANewAccountGetsItsCustomerThenItsWelcome)
{
    std::vector<std::string> welcomed;
    // The sink replaces sending, records each recipient and reports success.
    ClsEmailer::SetSinkForTesting([&](ClsString const&, ClsString const& to, ClsString const&) {
        welcomed.emplace_back(to);
        return true;
    });
    Serve({ { "POST /v1/customers", { 200, R"({"id": "cus_W"})" } } });
    ClsUser user = Account("wendy");
    // A full Insert, unlike InsertInternal, makes the Stripe customer and then sends the welcome.
    ASSERT_TRUE(user.Insert()) << user.GetError();
    EXPECT_EQ(Column("Users", "stripeID", user.id), "cus_W");
    EXPECT_EQ(welcomed, std::vector<std::string> { "wendy@example.org" });

    // Without a customer there is no welcome, and the account is kept.
    ASSERT_TRUE(ClsSettings::GetSingleton()->Set("stripe_key", ""));
    ClsUser unwelcomed = Account("xena");
    ASSERT_TRUE(unwelcomed.Insert());
    EXPECT_STREQ(unwelcomed.GetError(), "No Stripe key found");
    EXPECT_EQ(welcomed.size(), 1u);
}

} // namespace
