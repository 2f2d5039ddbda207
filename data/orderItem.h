// The lines of the server's orders: what each checkout buys. The client only creates the table, so that the
// schema is the same everywhere.
#pragma once

class ClsOrderItem {
public:
    [[nodiscard]] static bool Upgrade(long from, long to);
};
