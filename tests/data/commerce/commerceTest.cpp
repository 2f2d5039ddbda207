// The records' server steps as the commerce hands them over: a server write that needs the commerce fails, and
// says so, while it is not started, and runs once it is.
#include "data/commerce/commerce.h"
#include "tests/data/commerce/orderFixture.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CommerceTest : public OrderFixture { };

TEST_F(CommerceTest, AnOrderIsRefusedWithoutTheCommerceAndCheckedOutWithIt)
{
    ProviderPeer& peer = Serve({ { "POST /v1/checkout/sessions", { 200, R"({"id": "cs_test_1"})" } } });
    StopCommerce();
    ClsOrder refused = Order(2, { { 1, 1, 0 } });
    std::vector<std::string> reports = AssertionsDuring([&] { EXPECT_FALSE(refused.Insert()); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "commerce started @ data/commerceSteps.cpp");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Orders") + "|" + Scalar("SELECT count(*) FROM OrderItems"), "0|0");
    EXPECT_TRUE(peer.Requests().empty());

    StartCommerce();
    ClsOrder order = Order(2, { { 1, 1, 0 } });
    ASSERT_TRUE(order.Insert()) << order.GetError();
    EXPECT_EQ(Calls(peer.Requests()), std::vector<std::string> { "POST /v1/checkout/sessions" });
    EXPECT_STREQ(order.stripeCheckoutSessionID, "cs_test_1");
}

} // namespace
