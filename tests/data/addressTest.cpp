/*
 * Tests the address record: who may change or delete an address, which addresses a set loads, the
 * error text of each failed write, reading from JSON, enciphered columns on the server, and Sync.
 * The fixture adds the currency, country and region tables on top of the account fixture's. Two
 * helpers store an address and then a user whose idAddress points at it. Each test therefore
 * creates its owners first, then chooses server or client mode and the signed-in user, and only
 * then acts on the record.
 */
#include "tests/data/accountFixture.h"
#include "tests/support/core/statementLog.h"

#include "core/formats/jsonParser.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

class AddressTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // The countries and regions an address refers to, with their seeds.
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
        // Each Upgrade(0, 1) builds a table at its first version. ASSERT_TRUE ends SetUp at the
        // first one that fails, and gtest then skips the test body, so no test runs against part
        // of the schema.
        ASSERT_TRUE(ClsCountry::Upgrade(0, 1));
        ASSERT_TRUE(ClsCountryRegion::Upgrade(0, 1));
    }

    // Fills the fields every stored address gets here. idCountry defaults to 1 and idRegion to 0,
    // and the callers pass a bad value through these to make a write fail.
    static long long StoreAddress(char const* line1, long long idCountry = 1, long long idRegion = 0)
    {
        ClsAddress address;
        address.line1 = line1;
        address.locality = "Springfield";
        address.postalCode = "12345";
        address.idCountry = idCountry;
        address.idRegion = idRegion;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void. A failed insert is recorded as a failure, and the function still returns
        // whatever id the record holds.
        EXPECT_TRUE(address.Insert()) << address.GetError();
        return address.id;
    }

    // A user whose billing address that is.
    static long long StoreOwner(char const* username, long long idAddress)
    {
        // The user takes the fixture's account for this username and then this address as its
        // billing one. Insert sets user.id, which is returned.
        ClsUser user = Account(username);
        user.idAddress = idAddress;
        EXPECT_TRUE(user.Insert()) << user.GetError();
        return user.id;
    }
};

TEST_F(AddressTest, OnlyTheSignedInUsersOwnAddressMayChange)
{
    long long annas = StoreAddress("1 Anna Road");
    long long bens = StoreAddress("2 Ben Road");
    long long anna = StoreOwner("anna", annas);
    StoreOwner("ben", bens);

    // Each case gives the mode, the signed-in user (0 for nobody), the address id (0 for one never
    // stored) and whether update and delete are allowed. For example, a client signed out asking
    // about anna's stored address gets false for both. An unstored address may change on a client
    // but not on the server.
    struct {
        char const* what;
        bool server;
        long long signedIn;
        long long address;
        bool may;
    } const cases[] = {
        { "an unstored address on a client", false, 0, 0, true },
        { "an unstored address on the server", true, 0, 0, false },
        { "a stored address while signed out", false, 0, annas, false },
        { "the user's own address", false, anna, annas, true },
        { "another user's address", false, anna, bens, false },
        { "the user's own address on the server", true, anna, annas, true },
    };
    for (auto const& c : cases) {
        // Mode and sign-in are set again on every pass, so no case carries over the state of the
        // one before it.
        ClsDataObjectBase::setServer(c.server);
        SignIn(c.signedIn);
        ClsAddress address;
        address.id = c.address;
        EXPECT_EQ(address.canUpdate(), c.may) << c.what;
        EXPECT_EQ(address.canDelete(), c.may) << c.what;
        EXPECT_TRUE(address.canInsert()) << c.what;
    }
}

TEST_F(AddressTest, TheSetHoldsAtMostTheSignedInUsersAddress)
{
    long long annas = StoreAddress("1 Anna Road");
    long long bens = StoreAddress("2 Ben Road");
    long long anna = StoreOwner("anna", annas);
    StoreOwner("ben", bens);

    // Both modes must give the same three results.
    for (bool server : { false, true }) {
        ClsDataObjectBase::setServer(server);
        SignIn(anna);
        ClsAddressSet own;
        ASSERT_TRUE(own.Load(ClsString())) << own.GetError();
        EXPECT_EQ(Ids(own), (std::set<long long> { annas })) << server;

        ClsString widened;
        // On its own, "id = <ben's id> OR 1=1" matches every row. The set still yields only anna's
        // address, which shows that the signed-in user's limit holds whatever text the caller
        // passes.
        widened.Format("id = %lld OR 1=1", bens);
        ClsAddressSet escaped;
        ASSERT_TRUE(escaped.Load(widened));
        EXPECT_EQ(Ids(escaped), (std::set<long long> { annas })) << server;

        // Signed out, the load still succeeds, but it returns an empty set.
        SignIn(0);
        ClsAddressSet nobodys;
        ASSERT_TRUE(nobodys.Load(ClsString()));
        EXPECT_TRUE(nobodys.IsEmpty()) << server;
    }
}

TEST_F(AddressTest, FailedWritesNameTheirReason)
{
    ClsAddress unstored;
    // With id 0 the update fails before any statement runs, and the error text names that reason.
    EXPECT_FALSE(unstored.Update());
    EXPECT_STREQ(unstored.GetError(), "No id to update address");

    // The failing statements below write to standard error. Their output is captured here and read
    // back and discarded further down, so it stays out of the test log.
    testing::internal::CaptureStderr();
    ClsAddress nowhere;
    nowhere.idCountry = 9999; // no such country
    EXPECT_FALSE(nowhere.Insert());
    EXPECT_STREQ(nowhere.GetError(), "Failed to insert address");

    long long used = StoreAddress("1 Anna Road");
    StoreOwner("anna", used);
    ClsAddress address;
    ASSERT_TRUE(address.Load(used));
    address.idRegion = 9999; // no such region
    EXPECT_FALSE(address.Update());
    EXPECT_STREQ(address.GetError(), "Failed to update address");
    // Its user still refers to it.
    EXPECT_FALSE(address.Delete());
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(address.GetError(), "Failed to delete address");
    // The failed update and the failed delete both leave the single stored row in place.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Addresses"), "1");
}

TEST_F(AddressTest, JsonKeysDifferFromColumnsAndNoRegionIsStoredAsNull)
{
    ClsJson json;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse(
        R"({"id": null, "line1": "1 Anna Road", "line2": "", "locality": "Perth",
        "postalCode": "6000", "idRegion": null, "idCountry": 13, "paddleID": "add_1"})",
        json, error));
    ClsAddress address;
    // FromJson reads the key postalCode into the field that is stored in column postal_code. A
    // JSON null for idRegion leaves no region.
    ASSERT_TRUE(address.FromJson(json));
    EXPECT_STREQ(address.postalCode, "6000");
    EXPECT_EQ(address.idCountry, 13);
    ASSERT_TRUE(address.Insert()) << address.GetError();
    std::string const row = " FROM Addresses WHERE id = " + std::to_string(address.id);
    EXPECT_EQ(Database().Scalar("SELECT postal_code" + row), "6000");
    // Scalar gives the text NULL for an SQL NULL, so an absent region is stored as NULL, not as 0.
    EXPECT_EQ(Database().Scalar("SELECT id_region" + row), "NULL");
    EXPECT_EQ(Database().Scalar("SELECT id_country" + row), "13");
}

TEST_F(AddressTest, TheServerEnciphersTheFourLines)
{
    // The key is set before server mode is switched on, so the insert below already enciphers the
    // texts.
    ClsDatabase::SetKey("server key");
    ClsDataObjectBase::setServer(true);
    long long id = StoreAddress("1 Anna Road");
    std::string const row = " FROM Addresses WHERE id = " + std::to_string(id);
    EXPECT_NE(Database().Scalar("SELECT line1" + row), "1 Anna Road");
    EXPECT_NE(Database().Scalar("SELECT postal_code" + row), "12345");
    ClsAddress loaded;
    // Loading deciphers the texts back into the plain values that were stored.
    ASSERT_TRUE(loaded.Load(id));
    EXPECT_STREQ(loaded.line1, "1 Anna Road");
    EXPECT_STREQ(loaded.locality, "Springfield");
    EXPECT_STREQ(loaded.postalCode, "12345");
}

TEST_F(AddressTest, SyncRewritesTheRowWithoutATransactionOfItsOwn)
{
    long long id = StoreAddress("1 Anna Road");
    ClsAddress stored;
    ASSERT_TRUE(stored.Load(id));
    // The copy keeps the id, so Sync updates the same row.
    ClsAddress moved = stored;
    moved.line1 = "2 Anna Road";
    StatementLog log;
    // The log records only statements issued after it is constructed. Exactly one UPDATE and no
    // BEGIN means Sync runs inside whatever transaction the caller has open.
    EXPECT_TRUE(stored.Sync(moved));
    EXPECT_EQ(log.Count("BEGIN"), 0u);
    EXPECT_EQ(log.Count("UPDATE Addresses"), 1u);
    EXPECT_EQ(Database().Scalar("SELECT line1 FROM Addresses"), "2 Anna Road");
    // Sync writes the other record's values to the row but leaves the record it is called on
    // unchanged.
    EXPECT_STREQ(stored.line1, "1 Anna Road");
}

} // namespace
