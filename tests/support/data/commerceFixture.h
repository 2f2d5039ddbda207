// The fixture of the tests that write records in server mode: the record fixture (tests/support/data/recordFixture.h)
// with the server's commerce started, as the server starts it, and the mail queue without mails or a test sink, and
// support told of no feedback yet, before and after each test.
#pragma once

#include "data/commerce/commerce.h"
#include "data/commerce/emailer.h"
#include "data/feedback.h"
#include "tests/support/data/recordFixture.h"

class CommerceFixture : public RecordFixture {
protected:
    void SetUp() override
    {
        ResetCommerceState();
        RecordFixture::SetUp();
        StartCommerce();
    }
    void TearDown() override
    {
        RecordFixture::TearDown();
        ResetCommerceState();
    }

private:
    static void ResetCommerceState()
    {
        StopCommerce();
        ClsEmailer::SetSinkForTesting(nullptr);
        ClsEmailer::Free();
        ForgetFeedbackNotices();
    }
};
