// The fixture of the checkout and payment tests: the provider fixture's peer and keys over a database upgraded
// in server mode, a small catalogue (two products in one price band, two plans with a coupon each), and a buyer
// signed in with customers at both services and an address in a country of the chosen service.
#pragma once

#include "core/formats/formUrlEncoded.h"
#include "core/system/dateinterval.h"
#include "data/data.h"
#include "data/order.h"
#include "tests/data/commerce/providerFixture.h"

#include <string>
#include <vector>

class OrderFixture : public ProviderFixture {
protected:
    // The seeded countries the addresses are in.
    static constexpr char const* kStripeCountry = "GB";
    static constexpr char const* kPaddleCountry = "AU";

    void SetUp() override
    {
        ProviderFixture::SetUp();
        // The account fixture made its tables in the client's form; the server's come with the whole upgrade.
        Database().Execute("DROP TABLE Sessions; DROP TABLE Clients; DROP TABLE Users; DROP TABLE Addresses;");
        ClsDataObjectBase::setServer(true);
        ClsDatabase::SetKey("order tests field key");
        ClsString error;
        ASSERT_TRUE(UpgradeDatabase(error)) << error;
        std::string const month = static_cast<char const*>(ClsDateInterval(0, 1, 0).GetString());
        std::string const year = static_cast<char const*>(ClsDateInterval(1, 0, 0).GetString());
        Database().Execute("UPDATE Countries SET provider = 1 WHERE code = 'GB';"
                           "UPDATE Countries SET provider = 3 WHERE code = 'AU';"
                           "INSERT INTO Subscribables VALUES (1, 'Songs', '', '', 1), (2, 'More songs', '', '', 2);"
                           "INSERT INTO PriceBands VALUES (1, 'Standard');"
                           // Pounds with codes at both services; dollars priced inline at Stripe; rand at neither.
                           "INSERT INTO PriceBandItems VALUES (1, 1, 2, 1, 'price_gbp', 'pri_gbp', 3.5),"
                           "(2, 1, 1, 1, '', 'pri_usd', 4.995), (3, 1, 1, 2, '', 'pri_usd', 4.994),"
                           "(4, 1, 6, 1, '', '', 0);"
                           "INSERT INTO Products VALUES (1, 'Hymns & Songs', '', '', 1), (2, 'Carols', '', '', 1);"
                           "INSERT INTO Plans VALUES (1, 1, 1, '"
            + month + "', 9.99, 'plan_month', 'pri_month'), (2, 2, 1, '" + year
            + "', 99, 'plan_year', 'pri_year');"
              "INSERT INTO Coupons VALUES (1, 1, 0, 0, 0, 'Month off', 'coupon_month'),"
              "(2, 2, 0, 0, 0, 'Year off', 'coupon_year');");
        buyer = StoreBuyer("ann", kStripeCountry);
    }

    // A buyer with an address in the country (none for an empty code, one without a country for "-"), signed
    // in; with customers unless told.
    long long StoreBuyer(char const* username, char const* country, bool customers = true, long long idRegion = 0)
    {
        ClsUser user = Account(username);
        user.name = "Ann Lee";
        if (customers) {
            user.stripeID = "cus_A";
            user.paddleID = "ctm_A";
        }
        if (*country || idRegion) {
            ClsAddress address;
            address.line1 = "1 Main St";
            address.locality = "Springfield";
            address.postalCode = "90001";
            address.idRegion = idRegion;
            bool const countryless = std::string(country) == "-";
            if (!countryless)
                address.idCountry = std::stoll(
                    Database().Scalar(std::string("SELECT id FROM Countries WHERE code = '") + country + "'"));
            // The schema would refuse an address without a country, as the server never stores one.
            if (countryless)
                Database().Execute("PRAGMA foreign_keys = OFF");
            EXPECT_TRUE(address.Insert()) << address.GetError();
            if (countryless)
                Database().Execute("PRAGMA foreign_keys = ON");
            user.idAddress = address.id;
        }
        EXPECT_TRUE(user.InsertInternal()) << user.GetError();
        SignIn(user.id);
        return user.id;
    }

    struct Line {
        long long idProduct = 0;
        long long idSubscribable = 0;
        long long idPlan = 0;
    };

    // The signed-in buyer's order as a client sends it, with figures of its own that the server must not take.
    ClsOrder Order(
        long long idCurrency, std::vector<Line> const& lines, char const* successURL = "https://example.org/paid")
    {
        ClsOrder order;
        order.idUser = ClsSession::GetCurrentSession()->idUser;
        order.idCurrency = idCurrency;
        order.amount = 0.01;
        order.status = ClsOrder::statusPaid;
        order.successURL = successURL;
        order.cancelURL = "https://example.org/cancel";
        for (Line const& line : lines) {
            ClsPointer<ClsOrderItem> item(new ClsOrderItem);
            item->idUser = order.idUser;
            item->idProduct = line.idProduct;
            item->idSubscribable = line.idSubscribable;
            item->idPlan = line.idPlan;
            item->externalID = "sub_someone_else";
            item->idCurrency = idCurrency;
            item->amount = 0.01;
            order.items.AddTail(item);
        }
        return order;
    }

    // A form's fields as "name=value", decoded, in order.
    static std::vector<std::string> Fields(std::string const& body)
    {
        ClsFormUrlEncoded form;
        EXPECT_TRUE(form.FromString(body.c_str()));
        std::vector<std::string> fields;
        for (ClsHttpParameter const& field : form)
            fields.push_back(std::string(field.name) + "=" + std::string(field.value));
        return fields;
    }

    static std::vector<std::string> Calls(std::vector<ProviderRequest> const& requests)
    {
        std::vector<std::string> calls;
        for (ProviderRequest const& request : requests)
            calls.push_back(request.method + " " + request.path);
        return calls;
    }

    std::string Scalar(std::string const& sql) { return Database().Scalar(sql); }

    long long buyer = 0;
};
