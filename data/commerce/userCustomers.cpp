// ClsUser's side of the payment services and its welcome mail: the customer at Stripe, the customer and its
// billing address at Paddle, each created once and updated from then on, and the mail a new account gets.
#include "core/base/directories.h"
#include "core/formats/codecs.h"
#include "core/formats/formUrlEncoded.h"
#include "core/formats/json.h"
#include "core/net/httpMessage.h"
#include "core/storage/recordset.h"
#include "data/address.h"
#include "data/commerce/mailText.h"
#include "data/commerce/paymentApi.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/settings.h"
#include "data/user.h"

namespace {

// The billing address as the services take it: all empty for a user without one.
struct ClsBillingAddress {
    ClsString line1;
    ClsString line2;
    ClsString city;
    ClsString postalCode;
    // Set when the address has a region, so the region is sent only then.
    bool hasRegion = false;
    ClsString region; // the region's code
    ClsString country; // the country's code
    // The address row's id, where a new Paddle address id is stored.
    long long id = 0;
    ClsString paddleID;
};

// The user's address with its region's and country's codes; false with the reason when one cannot be loaded.
bool LoadBillingAddress(long long idAddress, ClsBillingAddress& billing, ClsString& error)
{
    // A user without an address gets the all-empty billing and no error.
    if (idAddress == 0)
        return true;
    ClsAddress address;
    if (!address.Load(idAddress)) {
        error = "Could not load address";
        return false;
    }
    ClsCountryRegion region;
    // The region is loaded only for an address that names one; otherwise region stays as
    // constructed.
    if (address.idRegion != 0 && !region.Load(address.idRegion)) {
        error = "Could not load country region";
        return false;
    }
    ClsCountry country;
    if (!country.Load(address.idCountry)) {
        error = "Could not load country";
        return false;
    }
    // The braced values follow the struct's member order, with locality filling city.
    billing = { address.line1, address.line2, address.locality, address.postalCode, address.idRegion != 0, region.code,
        country.code, address.id, address.paddleID };
    return true;
}

// Writes one id column of one row.
bool StoreId(char const* sql, ClsString const& value, long long id)
{
    ClsRecordset update;
    // The chain stops at the first failing step and reports only false; each caller writes its own
    // error text.
    return update.Prepare(sql) && update.Bind(0, value) && update.Bind(1, id, false) && update.Execute(true);
}

ClsJson Text(ClsString const& value)
{
    return CreateJsonString(value);
}

// The id of what a Paddle create made, from the reply's "data" object; empty when it has none.
ClsString CreatedPaddleId(ClsJson const& reply)
{
    ClsJson const& created = reply["data"]["id"];
    return created.GetType() == ClsJson::jsonNull ? ClsString() : created.GetString();
}

} // namespace

// Creates the user's Stripe customer when stripeID is empty and updates it otherwise, sending
// name, email and the billing address; a process that is not the server returns true without a
// request. Every address field is sent, empty for a user without an address, but the state only
// with a region.
bool ClsUser::ProcessStripe()
{
    if (!isServer())
        return true;
    ClsBillingAddress address;
    if (!LoadBillingAddress(idAddress, address, m_strError))
        return false;
    ClsFormUrlEncoded form;
    form.Add("name", name);
    form.Add("email", email);
    form.Add("address[line1]", address.line1);
    form.Add("address[line2]", address.line2);
    form.Add("address[city]", address.city);
    form.Add("address[postal_code]", address.postalCode);
    if (address.hasRegion)
        form.Add("address[state]", address.region);
    form.Add("address[country]", address.country);
    ClsHttpRequest request;
    request.method = "POST";
    // A stripeID of "X" posts to "/v1/customers/X", Stripe's update; with no stripeID it posts to
    // "/v1/customers", a create.
    request.path = stripeID.HasContent() ? "/v1/customers/" + stripeID : ClsString("/v1/customers");
    ClsJson reply;
    ClsString error;
    if (!stripeApiRequest(request, form, reply, error)) {
        m_strError = error;
        return false;
    }
    // An update needs nothing from the reply.
    if (stripeID.HasContent())
        return true;
    ClsJson const& created = reply["id"];
    if (created.GetType() == ClsJson::jsonNull) {
        m_strError = "Failed to find customer id";
        return false;
    }
    stripeID = created.GetString();
    if (!StoreId("UPDATE Users SET stripeID = ? WHERE id = ?", stripeID, id)) {
        m_strError = "Failed to save customer id from Stripe";
        return false;
    }
    return true;
}

// Makes or updates the Paddle customer from email and name, then, for a user with an address, the
// customer's billing address, each by PATCH when its Paddle id is known and by POST otherwise. The
// customer comes first because the address path is built from paddleID, which a create has just
// filled.
bool ClsUser::ProcessPaddle()
{
    if (!isServer())
        return true;
    ClsBillingAddress address;
    if (!LoadBillingAddress(idAddress, address, m_strError))
        return false;
    ClsJson customer = CreateJsonObject();
    customer["email"] = Text(email);
    customer["name"] = Text(name);
    ClsHttpRequest request;
    request.method = paddleID.HasContent() ? "PATCH" : "POST";
    request.path = paddleID.HasContent() ? "/customers/" + paddleID : ClsString("/customers");
    ClsJson reply;
    ClsString error;
    if (!paddleApiRequest(request, customer, reply, error)) {
        m_strError = error;
        return false;
    }
    if (paddleID.IsEmpty()) {
        ClsString const created = CreatedPaddleId(reply);
        if (created.IsEmpty()) {
            m_strError = "Failed to receive Paddle transaction id";
            return false;
        }
        paddleID = created;
        // Stored before the address step, so a failure there still keeps the customer id, and a
        // later run patches the customer instead of creating it.
        if (!StoreId("UPDATE Users SET paddleID = ? WHERE id = ?", paddleID, id)) {
            m_strError = "Failed to save customer id from Paddle";
            return false;
        }
    }
    if (idAddress == 0)
        return true;

    ClsJson billing = CreateJsonObject();
    billing["description"] = Text("Billing Address");
    billing["first_line"] = Text(address.line1);
    billing["second_line"] = Text(address.line2);
    billing["city"] = Text(address.city);
    billing["postal_code"] = Text(address.postalCode);
    if (address.hasRegion)
        billing["region"] = Text(address.region);
    billing["country_code"] = Text(address.country);
    ClsHttpRequest addressRequest;
    ClsString const addresses = "/customers/" + paddleID + "/addresses";
    addressRequest.method = address.paddleID.HasContent() ? "PATCH" : "POST";
    // With an address paddleID of "A" and customer "C", the path is "/customers/C/addresses/A";
    // without an address id it is "/customers/C/addresses".
    addressRequest.path = address.paddleID.HasContent() ? addresses + "/" + address.paddleID : addresses;
    ClsJson addressReply;
    if (!paddleApiRequest(addressRequest, billing, addressReply, error)) {
        m_strError = error;
        return false;
    }
    if (address.paddleID.HasContent())
        return true;
    ClsString const created = CreatedPaddleId(addressReply);
    if (created.IsEmpty()) {
        m_strError = "Failed to receive Paddle transaction id";
        return false;
    }
    // The new id goes to the Addresses row whose id LoadBillingAddress kept.
    if (!StoreId("UPDATE Addresses SET paddleID = ? WHERE id = ?", created, address.id)) {
        m_strError = "Failed to save address id from Paddle";
        return false;
    }
    return true;
}

// Queues the welcome mail to the user's email, from the support address setting, with links to the
// subscription and store pages on g_host. It returns false with its text when the queue refuses
// the mail.
bool ClsUser::SendEmail()
{
    ClsString const host = g_host;
    // The name is the user's own entry: escaped, so that no markup or link of theirs rides on the product's mail.
    ClsString const body = "<!doctype html>\n<html>\n<body>\n<h2 style=\"color:#4798F2\">Welcome to PsalmLantern</h2>"
                           "<br>\nDear "
        + HtmlEscape(name)
        + "<br><br>\nThank you for creating your new PsalmLantern account.<br><br>\nYou will need to setup one of "
          "our music subscriptions at:<br><br>\n<a href=\"https://"
        + host + "/subscription\">https://" + host
        + "/subscription</a><br><br>\nYou can also search our song library at:<br><br>\n<a href=\"https://" + host
        + "/store\">https://" + host + "/store</a><br><br>\nkind regards,<br>\nThe PsalmLantern Team\n</body>\n</html>";
    if (QueueMail(SettingText("email_address_support"), ClsString(), email, "Welcome to PsalmLantern", body))
        return true;
    m_strError = "Failed to send welcome email";
    return false;
}

// Only a user without a Stripe customer reaches ProcessStripe, so an existing customer is left
// unchanged here, unlike a direct ProcessStripe call.
bool ClsUser::InsertStripe()
{
    return stripeID.HasContent() || ProcessStripe();
}

// The same rule holds for Paddle: a known paddleID skips both the customer request and the address
// request.
bool ClsUser::InsertPaddle()
{
    return paddleID.HasContent() || ProcessPaddle();
}
