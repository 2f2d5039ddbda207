#include "core/security/crypto.h"

#include "core/base/trace.h"
#include "core/system/secureRandom.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

void WriteHex(unsigned char const* digest, unsigned int length, char* out)
{
    for (unsigned int i = 0; i < length; i++)
        snprintf(out + 2 * i, 3, "%02x", digest[i]);
    out[2 * length] = '\0';
}

// Stored cipher texts depend on this vector as much as on the key, so it must never change.
unsigned char const s_iv[16]
    = { 0x3c, 0x91, 0x5e, 0x07, 0xa2, 0x4b, 0xd8, 0x16, 0x6f, 0xe3, 0x29, 0x80, 0x5a, 0xc4, 0x1d, 0x77 };

char s_szUserKey[128];
bool s_enabled = false;
unsigned char* s_szText = nullptr;
unsigned long s_textAllocLength = 0;
unsigned char* s_szEncrypt = nullptr;
unsigned long s_encryptAllocLength = 0;

// Grows a shared buffer to at least size bytes; it never shrinks, so later calls of the same size reuse it.
bool Reserve(unsigned char*& buffer, unsigned long& allocLength, unsigned long size)
{
    if (allocLength >= size)
        return true;
    void* grown = realloc(buffer, size);
    if (grown == nullptr) {
        Trace("Error: cipher could not allocate %lu bytes\n", size);
        return false;
    }
    buffer = static_cast<unsigned char*>(grown);
    allocLength = size;
    return true;
}

// One pass of the cipher over whole blocks, without padding: the callers size and pad the input themselves.
bool RunCipher(bool encrypt, unsigned char const* in, unsigned long size, unsigned char* out)
{
    if (size > INT_MAX) {
        Trace("Error: AES-128-CBC input of %lu bytes is too long\n", size);
        return false;
    }
    unsigned char key[16];
    memcpy(key, s_szUserKey, sizeof(key));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int final = 0;
    bool ok = ctx != nullptr && EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, s_iv, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_CipherUpdate(ctx, out, &written, in, static_cast<int>(size)) == 1
        && EVP_CipherFinal_ex(ctx, out + written, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        Trace("Error: AES-128-CBC failed\n");
    return ok;
}

} // namespace

bool calculateSHA256(char const* text, char* out)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text, strlen(text), digest, &length, EVP_sha256(), nullptr) != 1) {
        out[0] = '\0';
        return false;
    }
    WriteHex(digest, length, out);
    return true;
}

bool calculateHMACSHA256(char const* message, char const* key, char* out)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, strlen(key),
            reinterpret_cast<unsigned char const*>(message), strlen(message), digest, sizeof(digest), &length)
        == nullptr) {
        out[0] = '\0';
        return false;
    }
    WriteHex(digest, static_cast<unsigned int>(length), out);
    return true;
}

bool equalConstantTime(char const* a, char const* b)
{
    size_t length = strlen(a);
    if (length != strlen(b))
        return false;
    return CRYPTO_memcmp(a, b, length) == 0;
}

bool generateSalt(char* out)
{
    return SecureRandomText(out, 64, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

void initAES(char const* keyText)
{
    if (keyText == nullptr) {
        memset(s_szUserKey, 0, sizeof(s_szUserKey));
        s_enabled = false;
        return;
    }
    // Only the first 16 bytes make the key; the rest of the buffer just keeps the text terminated.
    strncpy(s_szUserKey, keyText, sizeof(s_szUserKey) - 1);
    s_szUserKey[sizeof(s_szUserKey) - 1] = '\0';
    s_enabled = true;
}

bool enabledAES()
{
    return s_enabled;
}

unsigned char* encryptAES(char const* text, unsigned long& length)
{
    length = 0;
    if (!s_enabled)
        return nullptr;
    unsigned long textLength = strlen(text);
    unsigned long size = (textLength / 16 + 1) * 16;
    if (!Reserve(s_szText, s_textAllocLength, size) || !Reserve(s_szEncrypt, s_encryptAllocLength, size))
        return nullptr;
    memcpy(s_szText, text, textLength);
    memset(s_szText + textLength, 0, size - textLength);
    if (!RunCipher(true, s_szText, size, s_szEncrypt))
        return nullptr;
    length = size;
    return s_szEncrypt;
}

char* decryptAES(unsigned char const* data, unsigned long size)
{
    if (!s_enabled)
        return nullptr;
    size -= size % 16;
    // One byte beyond the blocks so that a plain text without its own NUL still ends inside the buffer.
    if (!Reserve(s_szText, s_textAllocLength, size + 1))
        return nullptr;
    if (size > 0 && !RunCipher(false, data, size, s_szText))
        return nullptr;
    s_szText[size] = '\0';
    return reinterpret_cast<char*>(s_szText);
}
