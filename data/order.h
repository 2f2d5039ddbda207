// The server's orders: one row per checkout a user starts. The client only creates the table, so that the
// schema is the same everywhere; the order records themselves live on the server.
#pragma once

class ClsOrder {
public:
    [[nodiscard]] static bool Upgrade(long from, long to);
};
