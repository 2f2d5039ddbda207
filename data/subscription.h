// The server's subscriptions of users to plans. The client only creates the table, so that the schema is the
// same everywhere; coupons count a user's live rows on the server.
#pragma once

class ClsSubscription {
public:
    [[nodiscard]] static bool Upgrade(long from, long to);
};
