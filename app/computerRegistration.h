// This computer's registration with the server: the computer it registers as, and the number the server gives it,
// which numbers the range of every id the computer makes. The data manager's start-up batch registers it; a
// computer that could not reach the server then registers with its first sign-in (the sign-in form). Loop thread
// only (the database's thread).
#pragma once

#include "data/client.h"

// A computer as this one registers: the program's name for it and a new identity of random letters.
ClsClient NewComputer();

// Whether this computer can take the number a server's reply gives it: past ClsDatabase::kHighestClientId, or
// below 1, its ids, (number << 32) + n, would fall in the range of another computer or of the server. When it
// cannot, refusal says so in words for the operator.
bool CanTakeNumber(long long number, ClsString& refusal);

// Stores the computer a sign-in registered as this computer's one registration: one the start-up batch stored
// while the sign-in was under way gives way to it, as the session names the sign-in's. Joins the caller's
// transaction; false when it cannot be stored.
[[nodiscard]] bool StoreRegistration(ClsClient const& computer);
