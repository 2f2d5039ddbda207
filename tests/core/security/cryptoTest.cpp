#include "core/security/crypto.h"
#include "core/system/secureRandom.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct DigestCase {
    std::string message;
    std::string expected;
};

// FIPS 180-4 examples and the empty message.
TEST(CryptoTest, Sha256MatchesPublishedVectors)
{
    DigestCase const cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    };
    for (auto const& c : cases) {
        char out[65];
        EXPECT_TRUE(calculateSHA256(c.message.c_str(), out));
        EXPECT_STREQ(out, c.expected.c_str()) << c.message;
    }
}

// RFC 4231 test cases 1, 2 and 6 (a key longer than the hash's block).
TEST(CryptoTest, HmacSha256MatchesRfc4231)
{
    struct {
        std::string key;
        std::string message;
        std::string expected;
    } const cases[] = {
        { std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };
    for (auto const& c : cases) {
        char out[65];
        EXPECT_TRUE(calculateHMACSHA256(c.message.c_str(), c.key.c_str(), out));
        EXPECT_STREQ(out, c.expected.c_str()) << c.message;
    }
}

TEST(CryptoTest, SaltsAreSixtyFourCharactersOfTheAlphabetAndDiffer)
{
    char first[65];
    char second[65];
    ASSERT_TRUE(generateSalt(first));
    ASSERT_TRUE(generateSalt(second));
    EXPECT_EQ(strlen(first), 64u);
    EXPECT_EQ(strspn(first, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 64u) << first;
    EXPECT_STRNE(first, second);
}

TEST(CryptoTest, ConstantTimeEqualityComparesWholeTexts)
{
    struct {
        char const* a;
        char const* b;
        bool equal;
    } const cases[] = {
        { "", "", true },
        { "abc", "abc", true },
        { "abc", "abd", false },
        { "xbc", "abc", false },
        { "abc", "abcd", false },
        { "abcd", "abc", false },
        { "", "a", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(equalConstantTime(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(CryptoTest, RandomTextDrawsEveryCharacterOfItsAlphabet)
{
    char text[2001];
    ASSERT_TRUE(SecureRandomText(text, 2000, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(strlen(text), 2000u);
    std::set<char> seen(text, text + 2000);
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(*seen.begin(), 'A');
    EXPECT_EQ(*seen.rbegin(), 'Z');
}

class AesTest : public ::testing::Test {
protected:
    void SetUp() override { initAES("0123456789abcdef"); }
    void TearDown() override { initAES(nullptr); }

    static std::vector<unsigned char> Encrypt(char const* text)
    {
        unsigned long length = 0;
        unsigned char const* data = encryptAES(text, length);
        return data == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char>(data, data + length);
    }
};

TEST_F(AesTest, RefusesWithoutKey)
{
    initAES(nullptr);
    EXPECT_FALSE(enabledAES());
    unsigned long length = 99;
    EXPECT_EQ(encryptAES("secret", length), nullptr);
    EXPECT_EQ(length, 0u);
    unsigned char block[16] = {};
    EXPECT_EQ(decryptAES(block, sizeof(block)), nullptr);
}

// The text's terminator always travels with it, so a text of whole blocks takes one more.
TEST_F(AesTest, RoundTripsWholeBlocksWithTheTerminator)
{
    EXPECT_TRUE(enabledAES());
    struct {
        std::string text;
        size_t size;
    } const cases[] = {
        { "", 16 },
        { std::string(15, 'a'), 16 },
        { std::string(16, 'b'), 32 },
        { std::string(31, 'c'), 32 },
        { std::string(32, 'd'), 48 },
        { "Grüße aus der Gemeinde", 32 },
    };
    for (auto const& c : cases) {
        std::vector<unsigned char> cipher = Encrypt(c.text.c_str());
        EXPECT_EQ(cipher.size(), c.size) << c.text;
        EXPECT_EQ(decryptAES(cipher.data(), cipher.size()), c.text);
    }
}

TEST_F(AesTest, OnlyTheFirstSixteenKeyBytesCount)
{
    std::vector<unsigned char> withKey = Encrypt("hymn 42");
    initAES("0123456789abcdef and more");
    EXPECT_EQ(Encrypt("hymn 42"), withKey);
    initAES("0123456789abcdeX");
    EXPECT_NE(Encrypt("hymn 42"), withKey);
    initAES("short");
    std::vector<unsigned char> shortKey = Encrypt("hymn 42");
    initAES("a much longer key");
    initAES("short"); // the rest of the longer key must not linger
    EXPECT_EQ(Encrypt("hymn 42"), shortKey);
}

TEST_F(AesTest, DecryptReadsOnlyWholeBlocksOfItsInput)
{
    std::vector<unsigned char> cipher = Encrypt("seventeen chars!!");
    ASSERT_EQ(cipher.size(), 32u);
    // Exact-size heap copies let the address sanitizer see any read past the end.
    auto ragged = std::make_unique<unsigned char[]>(37);
    memcpy(ragged.get(), cipher.data(), cipher.size());
    memset(ragged.get() + cipher.size(), 0x5a, 5);
    EXPECT_STREQ(decryptAES(ragged.get(), 37), "seventeen chars!!");
    auto truncated = std::make_unique<unsigned char[]>(15);
    memcpy(truncated.get(), cipher.data(), 15);
    EXPECT_STREQ(decryptAES(truncated.get(), 15), "");
}

// Equal plain blocks must not give equal cipher blocks: the chaining is what hides repeated text.
TEST_F(AesTest, ChainsBlocks)
{
    std::vector<unsigned char> cipher = Encrypt(std::string(32, 'd').c_str());
    ASSERT_EQ(cipher.size(), 48u);
    EXPECT_NE(memcmp(cipher.data(), cipher.data() + 16, 16), 0);
}

TEST_F(AesTest, DecryptedBlocksWithoutNulStillEndInTheBuffer)
{
    unsigned char noise[32];
    for (size_t i = 0; i < sizeof(noise); i++)
        noise[i] = static_cast<unsigned char>(0x80 + i);
    char const* plain = decryptAES(noise, sizeof(noise));
    ASSERT_NE(plain, nullptr);
    EXPECT_LE(strlen(plain), sizeof(noise));
}

} // namespace
