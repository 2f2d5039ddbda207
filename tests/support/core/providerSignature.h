// The signature headers the payment services put on their events, made as the services make them: HMAC-SHA256
// with the endpoint's secret over the time, a separator and every byte of the body, in lower-case hex. Stripe's
// "Stripe-Signature" is "t=<time>,v1=<hex>", Paddle's "Paddle-Signature" "ts=<time>;h1=<hex>".
#pragma once

#include <ctime>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string>

inline std::string HexHmacSha256(std::string const& key, std::string const& message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<unsigned char const*>(message.data()),
        message.size(), digest, &length);
    std::string hex;
    char const* digits = "0123456789abcdef";
    for (unsigned int i = 0; i < length; i++) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

inline long long SignatureNow()
{
    return static_cast<long long>(time(nullptr));
}

// With a second, older signature scheme's entry, which a receiver must pass over.
inline std::string StripeSignature(std::string const& body, std::string const& secret, long long at = SignatureNow())
{
    std::string const t = std::to_string(at);
    return "t=" + t + ",v1=" + HexHmacSha256(secret, t + "." + body) + ",v0=0000";
}

inline std::string PaddleSignature(std::string const& body, std::string const& secret, long long at = SignatureNow())
{
    std::string const ts = std::to_string(at);
    return "ts=" + ts + ";h1=" + HexHmacSha256(secret, ts + ":" + body);
}
