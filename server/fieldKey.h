// The key of the field cipher: the server enciphers users' names and e-mail addresses and the lines of their
// addresses with the SQL function encrypt() (ClsDatabase::SetKey), whose key lives in a file of its own beside
// the database. The first start writes it; a key file that others may read is refused, since with it and a copy
// of the database every enciphered text can be read.
#pragma once

#include "core/base/string2.h"

// Reads the key from the file, or, when there is none, writes a new one (64 random letters and digits, readable
// and writable by the owner alone) and reads that. False with the reason in error when the file cannot be made
// or read, is too short to be a key, or its group or others may read it.
[[nodiscard]] bool ReadFieldKey(ClsString const& path, ClsString& key, ClsString& error);

// Whether the file may be read by its owner alone; false with the reason in error when its group or others may
// read it, or it cannot be looked at.
[[nodiscard]] bool IsPrivateToOwner(ClsString const& path, ClsString& error);
