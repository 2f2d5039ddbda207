// ClsUser, an account of the product's server, and ClsUserSet. On the client a user is the signed-in
// account as the server sent it, or a registration on its way to the server; on the server the same class
// keeps the accounts, with salted password hashes and the customers of the payment services.
#pragma once

#include "core/storage/dataObject.h"

class ClsUser : public ClsDataObject<ClsUser> {
public:
    static ClsRecordDescription<ClsUser> const& Description();

    bool canInsert() override { return true; }
    // The signed-in user may change their own account.
    bool canChange() override;

    // The stored row of that id; false, with the record unchanged, when there is none.
    [[nodiscard]] bool Load(long long id);
    // The first broken rule of the entries goes into the error text.
    bool Validate() const;

    // On the server: checked, stored with a new salted hash, given a Stripe customer and welcomed by mail.
    [[nodiscard]] bool Insert() override;
    // Stores the record without a transaction of its own; on the server the password is hashed first and
    // the username and e-mail must be free.
    [[nodiscard]] bool InsertInternal();
    // On the server: checked (the username and e-mail still free for this user), stored, and the payment
    // customers kept up to date.
    [[nodiscard]] bool Update() const override;
    // Stores the fields as they are: a password is hashed only by SetPassword.
    [[nodiscard]] bool UpdateInternal() const;
    // On the server the id is the signed-in user's, a password is read only with a registration, and the
    // allowance, payment customers and billing address keep what the record held.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;

    // The signed-in user's own row first ("id = ..."), then the conditions of the parameters.
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where);

    // A fresh salt and the hash of the plain password with it; false when no salt could be had.
    bool SetPassword(ClsString const& plain);

    // The server's commerce (data/commerce/userCustomers.cpp), which only the server links; Insert and Update reach
    // it through data/commerceSteps.h.
    // The user's customer at Stripe, with the billing address: created (its id stored in stripeID and the row)
    // or, when stripeID is set, updated. Outside server mode true at once, without a request. False with the
    // reason in the error text.
    bool ProcessStripe();
    // The same at Paddle, the customer (paddleID) and then its billing address (the address's paddleID); a
    // customer created before the address failed keeps its stored id.
    bool ProcessPaddle();
    // Queues the welcome mail to the user's address; the queue's result. Server mode only.
    bool SendEmail();
    // The customer only where there is none yet.
    [[nodiscard]] bool InsertStripe();
    [[nodiscard]] bool InsertPaddle();

    // On the client: forgets a billing address this database does not hold. No request downloads addresses, and
    // a user naming one not stored here could not be stored at all; the client never sends the user back except
    // as a new sign-up, so nothing is lost.
    void ForgetAddressNotStored();

    // Testers may sign in on 100 clients or more.
    bool isTester() const { return maxClients >= 100; }

    // 64 characters of 0-9, A-Z and a-z; empty when the system gives no random bytes.
    static ClsString generateSalt();
    // The SHA-256 of the password followed by the salt, as 64 lower-case hexadecimal digits.
    static ClsString encryptPassword(ClsString const& password, ClsString const& salt);
    // Account look-ups; 0 (or false) at once for an empty argument, and when there is no such user.
    static long long GetUserIdWithUsername(ClsString const& username);
    static long long GetUserIdWithEmail(ClsString const& email);
    // The credential check of sign-in: the user's id, or 0 with the reason in error.
    static long long GetUserIdWithUsernamePassword(
        ClsString const& username, ClsString const& password, ClsString& error);
    // Stores the hash of the new password with the user's salt. False for an empty e-mail address or
    // password: the hash of the salt alone would let anyone who knows the username in.
    [[nodiscard]] static bool UpdateUserPasswordWithEmail(ClsString const& email, ClsString const& password);

    ClsString username; // unique; lower-case letters, digits, '_' and '-'
    ClsString email; // unique
    // On the server the salted hash; in a registration the password as typed; never traced.
    ClsString password;
    ClsString salt; // on the server 64 characters; empty on the client
    ClsString name; // display name
    long long idAddress = 0; // the billing address; 0 = none
    ClsString stripeID; // the customer at Stripe; empty until created
    ClsString paddleID; // the customer at Paddle; empty until created
    long maxClients = 0; // clients that may be signed in at once

private:
    struct ServerOwned {
        long long idAddress;
        ClsString stripeID;
        ClsString paddleID;
        long maxClients;
    };
    // The username and e-mail belong to no other user.
    bool NamesStayUnique() const;
};

class ClsUserSet : public ClsDataObjectSet<ClsUser> {
public:
    using ClsDataObjectSet<ClsUser>::Load;
    // Every matching user; in server mode only the signed-in user's own row.
    [[nodiscard]] bool Load(ClsString const& where) override;
    // Every matching row without the session's scope, for the server's own handlers.
    [[nodiscard]] bool LoadAll(ClsString const& where);
};
