// Unguessable bytes and texts from the system's secure generator: salts, session tokens, reset values and
// temporary file names all come from here, never from rand().
#pragma once

#include <cstddef>

// Fills length bytes; false (with an "Error:" trace) only when the system cannot give them.
bool SecureRandomBytes(void* out, size_t length);

// Writes count characters drawn uniformly from the alphabet, then a terminator (out holds count + 1 bytes).
// The alphabet must not be empty and holds at most 256 characters. False when no random bytes could be had;
// out is then an empty text.
bool SecureRandomText(char* out, size_t count, char const* alphabet);
