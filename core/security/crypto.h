// Digests, salts and the process-wide string cipher: password hashing in the user records and the
// "encrypt"/"decrypt" SQL functions of the database connection.
#pragma once

// Digests are written as 64 lower-case hexadecimal digits and a terminator into out (at least 65 bytes).
// False, with out an empty text, only when the crypto library fails.
bool calculateSHA256(char const* text, char* out);
bool calculateHMACSHA256(char const* message, char const* key, char* out);

// Whether the two texts are equal, taking as long for every text of the same length wherever the first
// difference lies, so that comparing a secret (a password hash) tells an attacker nothing by its timing. The
// lengths themselves are not secret.
bool equalConstantTime(char const* a, char const* b);

// 64 characters of 0-9, A-Z and a-z and a terminator (out holds 65 bytes); false when the system gives no
// random bytes.
bool generateSalt(char* out);

// The string cipher: AES-128-CBC with a fixed initialisation vector, keyed by the first 16 bytes of the key
// text (zero-padded). Its buffers are shared by the whole process: a result stays valid until the next call of
// encryptAES or decryptAES, and calls must not overlap.
// A null key text removes the key: encryptAES and decryptAES refuse until a key is set again.
void initAES(char const* keyText);
bool enabledAES();
// Encrypts the text with its terminator, zero-padded to whole blocks: (strlen / 16 + 1) * 16 bytes, the size
// given back in length. Null (length 0) while no key is set or when the cipher fails.
unsigned char* encryptAES(char const* text, unsigned long& length);
// Decrypts the whole 16-byte blocks among size bytes; the plain text ends at its first NUL and is always
// terminated. Null while no key is set or when the cipher fails.
char* decryptAES(unsigned char const* data, unsigned long size);
