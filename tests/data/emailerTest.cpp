/*
 * Tests of the mailer's test sink. With no sink installed, SendEmail fails and reports the mail as
 * lost on standard error. With a sink, the sink receives from, to and text unchanged, and its
 * return value becomes the result of SendEmail. TearDown clears the sink and frees the instance so
 * no test inherits either.
 */
#include "data/emailer.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class EmailerTest : public testing::Test {
protected:
    void TearDown() override
    {
        ClsEmailer::SetSinkForTesting(nullptr);
        ClsEmailer::Free();
    }
};

TEST_F(EmailerTest, WithoutASinkAMailIsReportedLost)
{
    EXPECT_EQ(StderrDuring([] {
        EXPECT_FALSE(
            ClsEmailer::GetSingleton()->SendEmail("from@example.org", "to@example.org", "Subject: x\n\nbody\n"));
    }),
        "Error: Emailer failed to add email to queue. Email lost\n");
}

TEST_F(EmailerTest, TheSinkGetsTheMailWholeAndDecidesTheResult)
{
    for (bool accepts : { true, false }) {
        SCOPED_TRACE(accepts);
        std::string seen;
        ClsEmailer::SetSinkForTesting([&](ClsString const& from, ClsString const& to, ClsString const& text) {
            seen = std::string(from) + "|" + std::string(to) + "|" + std::string(text);
            return accepts;
        });
        // A new instance uses the sink installed before it.
        ClsEmailer::Free();
        EXPECT_EQ(StderrDuring([&] {
            EXPECT_EQ(ClsEmailer::GetSingleton()->SendEmail("a@example.org", "b@example.org", "text\n"), accepts);
        }),
            accepts ? "" : "Error: Emailer failed to add email to queue. Email lost\n");
        EXPECT_EQ(seen, "a@example.org|b@example.org|text\n");
    }
}

} // namespace
