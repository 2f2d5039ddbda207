#include "core/security/storageSigning.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string>
#include <vector>

namespace {

char const* const AccessKey = "AKIAIOSFODNN7EXAMPLE";
char const* const SecretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

// The signature computed independently, with OpenSSL.
std::string ReferenceSignature(std::string const& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), SecretKey, static_cast<int>(strlen(SecretKey)),
        reinterpret_cast<unsigned char const*>(text.data()), text.size(), digest, &length);
    unsigned char encoded[64];
    int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(encoded), n);
}

// The storage service's own published examples of signed requests.
TEST(StorageSigning, AuthorizationHeaderMatchesThePublishedExample)
{
    ClsString header = secureURL2(
        AccessKey, SecretKey, "GET", "", "", "Tue, 27 Mar 2007 19:36:42 +0000", "", "johnsmith", "/photos/puppy.jpg");
    EXPECT_EQ(header, "AWS AKIAIOSFODNN7EXAMPLE:bWq2s1WEIj+Ydj0vQ697zp+IXMU=");
    EXPECT_EQ(ReferenceSignature("GET\n\n\n1175139620\n/johnsmith/photos/puppy.jpg"), "NpgCjnDzrM+WFzoENXmpNDUsSn8=");
}

TEST(StorageSigning, AHeaderSignsTheEncodedResourceAndTheAmzHeaders)
{
    ClsString header = secureURL2(AccessKey, SecretKey, "PUT", "c8fdb181845a4ca6b8fec737b3581d76", "text/plain",
        "Thu, 17 Nov 2005 18:49:58 GMT", "x-amz-meta-author:foo@bar.com\n", "quotes", "/my song.mp3");
    std::string expected = std::string("AWS ") + AccessKey + ":"
        + ReferenceSignature("PUT\nc8fdb181845a4ca6b8fec737b3581d76\ntext/plain\nThu, 17 Nov 2005 18:49:58 GMT\n"
                             "x-amz-meta-author:foo@bar.com\n/quotes/my%20song.mp3");
    EXPECT_EQ(header, expected.c_str());
}

TEST(StorageSigning, PresignedQueryIsValidForAnHour)
{
    ClsString path("old");
    ClsList<ClsHttpParameter> parameters;
    long long before = static_cast<long long>(time(nullptr));
    ASSERT_TRUE(secureURL(AccessKey, SecretKey, "johnsmith", "photos/my puppy.jpg", path, parameters));
    long long after = static_cast<long long>(time(nullptr));
    EXPECT_EQ(path, "photos/my puppy.jpg");

    std::vector<std::pair<std::string, std::string>> read;
    for (auto* node = parameters.GetHead(); node; node = node->next)
        read.emplace_back(std::string(node->data.name), std::string(node->data.value));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], (std::pair<std::string, std::string>("AWSAccessKeyId", AccessKey)));
    EXPECT_EQ(read[1].first, "Expires");
    EXPECT_EQ(read[2].first, "Signature");
    long long expires = std::atoll(read[1].second.c_str());
    EXPECT_GE(expires, before + 3600);
    EXPECT_LE(expires, after + 3600);
    EXPECT_EQ(read[2].second, ReferenceSignature("GET\n\n\n" + read[1].second + "\n/johnsmith/photos/my%20puppy.jpg"));
}

} // namespace
