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

// A registration stored under a number this computer cannot use, which a server gave before it bounded the numbers it
// gives, is no registration: it goes with every session signed in on it, so that the computer registers again as one
// that never has, at its start or at its next sign-in. The number is kept for MoveServicesIntoOwnRange. False when the
// database cannot be changed, and then the registration stays; either way told says what happened, in words for the
// operator.
[[nodiscard]] bool ForgetUnusableRegistration(long long number, ClsString& told);

// Once this computer has a number of its own, the services it made before it registered
// (ClsService::MoveOutOfServerRange) and those it numbered under a number it could not use
// (ClsService::MoveOutOfRangeOf) move into its range, before a download can bring rows of the same ids. True when
// nothing needed moving, or while the computer has no number to move them to.
[[nodiscard]] bool MoveServicesIntoOwnRange();

// Stores the computer a sign-in registered as this computer's one registration: one the start-up batch stored
// while the sign-in was under way gives way to it, as the session names the sign-in's. Joins the caller's
// transaction; false when it cannot be stored.
[[nodiscard]] bool StoreRegistration(ClsClient const& computer);
