/*
 * Signs storage requests with HMAC-SHA1 under a secret key. secureURL gives a GET link's query
 * parameters, valid for an hour, and secureURL2 gives the value of an Authorization header built
 * from the request's method, content digest, content type, date and extra headers. Both build a
 * newline-separated text that ends in the URL-encoded bucket and object, sign it through Sign, and
 * fail when the signature comes back empty.
 */
#include "core/security/storageSigning.h"

#include "core/base/trace.h"
#include "core/formats/codecs.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mbedtls/md.h>

namespace {

// Base64 of the HMAC-SHA1 of the text under the key; empty when the digest fails.
ClsString Sign(char const* secretKey, ClsString const& text)
{
    // A SHA-1 digest is 20 bytes, so its base64 text is 28 characters.
    unsigned char digest[20];
    int rc = mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA1),
        reinterpret_cast<unsigned char const*>(secretKey), strlen(secretKey),
        reinterpret_cast<unsigned char const*>(static_cast<char const*>(text)), text.Length(), digest);
    if (rc != 0) {
        Trace("Error: HMAC-SHA1 failed: -0x%04x\n", static_cast<unsigned>(-rc));
        return ClsString();
    }
    ClsString signature;
    signature.Attach(base64_encode(digest, sizeof(digest)));
    return signature;
}

} // namespace

bool secureURL(ClsString const& accessKeyId, char const* secretKey, ClsString const& bucket, ClsString const& object,
    ClsString& path, ClsList<ClsHttpParameter>& parameters)
{
    ClsString resource;
    resource.Format("/%s/%s", static_cast<char const*>(bucket), static_cast<char const*>(object));
    resource = encodeURL(resource);
    ClsString expires;
    // Unix seconds now plus 3600: a clock at 1000 gives "4600".
    expires.Format("%lld", static_cast<long long>(time(nullptr)) + 3600);
    ClsString text;
    // The two empty lines stand for the content digest and the content type, which a plain GET
    // leaves empty.
    text.Format("GET\n\n\n%s\n%s", static_cast<char const*>(expires), static_cast<char const*>(resource));
    ClsString signature = Sign(secretKey, text);
    if (signature.IsEmpty())
        return false;
    // path gets the object alone, while the signed resource also holds the bucket.
    path = object;
    parameters.AddTail(ClsHttpParameter { "AWSAccessKeyId", accessKeyId });
    parameters.AddTail(ClsHttpParameter { "Expires", expires });
    parameters.AddTail(ClsHttpParameter { "Signature", signature });
    return true;
}

ClsString secureURL2(ClsString const& accessKeyId, char const* secretKey, ClsString const& method,
    ClsString const& contentMD5, ClsString const& contentType, ClsString const& date, ClsString const& amzHeaders,
    ClsString const& bucket, ClsString const& object)
{
    ClsString resource;
    // Bucket and object are joined with no slash between them: bucket b and object /x give /b/x,
    // whereas secureURL puts one in.
    resource.Format("/%s%s", static_cast<char const*>(bucket), static_cast<char const*>(object));
    resource = encodeURL(resource);
    ClsString text;
    // amzHeaders sits directly before the resource, so any newline after the headers has to come
    // from that text itself.
    text.Format("%s\n%s\n%s\n%s\n%s%s", static_cast<char const*>(method), static_cast<char const*>(contentMD5),
        static_cast<char const*>(contentType), static_cast<char const*>(date), static_cast<char const*>(amzHeaders),
        static_cast<char const*>(resource));
    ClsString signature = Sign(secretKey, text);
    if (signature.IsEmpty())
        return ClsString();
    ClsString authorization;
    authorization.Format("AWS %s:%s", static_cast<char const*>(accessKeyId), static_cast<char const*>(signature));
    return authorization;
}
