// ClsReset, a password reset on the server: a request for an account's e-mail address mails the user a link
// with a fresh token, and a completion that brings the token back with a new password sets it. Both stages
// arrive as a reset's Insert(); the table Resets exists only on the server. ClsResetSet lists the signed-in
// user's own requests.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsReset : public ClsDataObject<ClsReset> {
public:
    static ClsRecordDescription<ClsReset> const& Description();

    // Anyone may ask for a reset: proving access to the mailbox is the point.
    bool canInsert() override { return true; }

    // The stored request of this id; false when there is none.
    [[nodiscard]] bool Load();
    // On the server: without a value, mails a new token and stores the request (see ForgetMails); with one, checks it
    // and sets the new password. Outside server mode false at once, with nothing done.
    [[nodiscard]] bool Insert() override;
    // A stored request is changed only by a completion's Insert().
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    // 20 capital letters from the secure generator; empty when the system gives no random bytes.
    static ClsString generateToken();
    // A request mails its token only when no request mailed the same address (in any case) within five
    // minutes; the later ones are answered alike, but neither mailed nor stored. This forgets the mails sent,
    // as at the server's start.
    static void ForgetMails();

    // The token is read from a completion but never written back: JSON of a request would otherwise hand
    // anyone the token of any account.
    ClsString value; // 20 capital letters; empty in a new request
    ClsString email; // the account's address, stored as given
    bool done = false; // the new password has been set with this request
    ClsDateTime timeout; // valid until then, UTC
    ClsString password; // the new password of a completion; read from JSON, neither stored nor written

private:
    bool Request();
    bool TakeIdUnstored();
    bool Complete();
};

class ClsResetSet : public ClsDataObjectSet<ClsReset> {
public:
    using ClsDataObjectSet<ClsReset>::Load;
    // The requests made for the signed-in user's own address that match; nothing while nobody is signed in.
    [[nodiscard]] bool Load(ClsString const& where) override;
};
