// ClsFeedbackItem, one field of a submitted feedback form: its name and the text entered. The items travel
// inside their feedback (data/feedback.h) and are stored with it, on the server only, and never changed.
#pragma once

#include "core/storage/dataObject.h"

class ClsFeedbackItem : public ClsDataObject<ClsFeedbackItem> {
public:
    static ClsRecordDescription<ClsFeedbackItem> const& Description();

    // A stored field is never changed or removed.
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    long long idFeedback = 0;
    ClsString name; // as "Feedback"
    ClsString value; // may span several lines
};

class ClsFeedbackItemSet : public ClsDataObjectSet<ClsFeedbackItem> { };

// A feedback's fields in form order.
class ClsFeedbackItemList : public ClsDataObjectList<ClsFeedbackItem> { };
