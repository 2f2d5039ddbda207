// ClsFeedback, one submitted form (the settings screens' feedback, named "App Feedback") with its fields as
// ClsFeedbackItems. The client only posts its JSON; the server stores it with its fields in one transaction
// and sends a notification mail about it. prettyName turns a field's name into the mail's label.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"
#include "data/feedbackItem.h"

class ClsMailedText;
class ClsUser;

class ClsFeedback : public ClsDataObject<ClsFeedback> {
public:
    static ClsRecordDescription<ClsFeedback> const& Description();

    // Anyone may send an anonymous feedback, and a user one of their own.
    bool canInsert() override;
    // Stamps datetime and stores the feedback with all its fields, or nothing; once stored, the
    // notification mail goes out. The result is the store's: a mail that fails leaves its reason in the
    // error text.
    [[nodiscard]] bool Insert() override;
    // A stored feedback is never changed or removed.
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    // Queues the notification mail about this feedback from "email_address_noreply" to
    // "email_address_support", its reply address the sender's (an "email" field's, else the account's); the
    // queue's result. False with "Cannot load user" when the sending account cannot be loaded. A feedback of an
    // account, or sent without one from an address, announced within the quiet time is held back (true, nothing
    // queued), and the account's or address's next mail says how many were (data/commerce/supportNotices.h). The
    // server's commerce (data/commerce/feedbackMail.cpp), which only the server links; Insert reaches it through
    // data/commerceSteps.h.
    bool SendEmail();
    // The most bytes of the form's texts (its name, its fields' names and values) a notification mail shows: a form
    // may be as long as a request's body, and its mail waits in the server's memory until it is sent.
    static constexpr unsigned long s_nMailedText = 64UL << 10;

    long long idUser = 0; // the sender; 0 = anonymous
    ClsString name; // the form's name
    ClsDateTime datetime; // when the server stored it
    ClsFeedbackItemList items; // in form order, compared pairwise; copies share the item records

private:
    // The mail's HTML: the form's name as shown, the sender's name (a "name" field's, else the account's), the
    // account, the fields as far as mailed (data/commerce/feedbackMail.cpp) has room for them, and the closing HTML
    // given.
    ClsString MailBody(ClsUser const& user, ClsString const& form, ClsString const& sender, ClsMailedText& mailed,
        ClsString const& closing) const;
};

class ClsFeedbackSet : public ClsDataObjectSet<ClsFeedback> {
public:
    using ClsDataObjectSet<ClsFeedback>::Load;
    // The signed-in user's feedbacks that match, each with its fields in form order.
    [[nodiscard]] bool Load(ClsString const& where) override;
};

// Forgets which addresses' feedback support was mailed about, as a new server starts; for the tests. The server's
// commerce, as SendEmail.
void ForgetFeedbackNotices();

// The label of a field name: "firstName" gives "First Name", "email" "Email"; a name that begins with a
// capital gets a leading blank ("Feedback" gives " Feedback").
ClsString prettyName(ClsString const& name);
