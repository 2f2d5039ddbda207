// Signing in as the operator (operatorAccount.h) in the tests of the application and its screens.
#pragma once

#include "data/session.h"
#include "tests/support/data/operatorAccount.h"

#include <gtest/gtest.h>

// Stores the operator's account in the open database and signs in as it with the session token given; the
// user's id.
inline long long SignInAsNewUser(char const* token = "")
{
    ClsUser user = OperatorAccount();
    EXPECT_TRUE(user.Insert()) << user.GetError();
    ClsSession session;
    session.idUser = user.id;
    session.value = token;
    ClsSession::SetCurrentSession(session);
    return user.id;
}
