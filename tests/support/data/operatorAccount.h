// The account of the operator that the application tests and benchmarks sign in as.
#pragma once

#include "data/user.h"

inline ClsUser OperatorAccount()
{
    ClsUser user;
    user.username = "operator";
    user.email = "operator@example.org";
    user.password = "password";
    user.name = "Operator";
    user.maxClients = 3;
    return user;
}
