// ClsFeedback, one submitted form (the settings screens' feedback, named "App Feedback") with its fields as
// ClsFeedbackItems. The client only posts its JSON; the server stores it with its fields in one transaction
// and sends a notification mail about it. prettyName turns a field's name into the mail's label.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"
#include "data/feedbackItem.h"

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

    // The notification mail to support about this feedback. Mail sending is not built yet: it says so in the
    // error text and gives false, so no mail pretends to go out.
    bool SendEmail();

    long long idUser = 0; // the sender; 0 = anonymous
    ClsString name; // the form's name
    ClsDateTime datetime; // when the server stored it
    ClsFeedbackItemList items; // in form order, compared pairwise; copies share the item records
};

class ClsFeedbackSet : public ClsDataObjectSet<ClsFeedback> {
public:
    using ClsDataObjectSet<ClsFeedback>::Load;
    // The signed-in user's feedbacks that match, each with its fields in form order.
    [[nodiscard]] bool Load(ClsString const& where) override;
};

// The label of a field name: "firstName" gives "First Name", "email" "Email"; a name that begins with a
// capital gets a leading blank ("Feedback" gives " Feedback").
ClsString prettyName(ClsString const& name);
