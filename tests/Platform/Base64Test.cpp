// Base64: exact encodings, round trips of every length class, and the decoder's limits.
#include "Platform/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Encode(const std::string& bytes)
{
    // Room for the characters and the final zero: 1 byte gives 1 + 4 = 5, just enough for "Zg=="
    // and its zero, and 4 bytes give 5 + 4 = 9 for eight characters. The return below reads up to
    // that zero.
    std::vector<char> out(4 * bytes.size() / 3 + 4, 'X');
    Base64_Encode(bytes.data(), int32_t(bytes.size()), out.data());
    return out.data();
}
} // namespace

TEST(Base64, EncodesTheStandardVectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\x00\x01", "//4AAQ=="},
    };
    for (const auto& [plain, encoded] : cases)
    {
        // The last case holds a zero byte in its middle, where strlen would stop after two, so its
        // length of 4 is given by hand.
        const std::string bytes(plain, plain[0] == '\xFF' ? 4 : std::strlen(plain));
        EXPECT_EQ(Encode(bytes), encoded);
    }
}

TEST(Base64, EncodeWritesExactlyTheCharactersAndOneZero)
{
    char out[12];
    std::memset(out, '#', sizeof out);
    Base64_Encode("abc", 3, out);
    // The explicit length of 5 brings the terminator into the comparison, and the "#" after it
    // shows where writing stopped.
    EXPECT_EQ(std::string(out, 5), std::string("YWJj\0", 5));
    EXPECT_EQ(out[5], '#');

    std::memset(out, '#', sizeof out);
    Base64_Encode("ab", 2, out);
    EXPECT_EQ(std::string(out, 5), std::string("YWI=\0", 5));
    EXPECT_EQ(out[5], '#');
}

TEST(Base64, RoundTripsEveryLengthAndByteValue)
{
    std::string bytes;
    // The string grows by one byte at the end of each round, so round n tests length n. The factor
    // 37 is odd, so 256 rounds in a row append every byte value once.
    for (int n = 0; n < 300; ++n)
    {
        const std::string text = Encode(bytes);
        std::vector<char> decoded(bytes.size() + 2, '#');
        const int32_t count = Base64_Decode(text.c_str(), int32_t(decoded.size()), decoded.data(), true);
        ASSERT_EQ(count, int32_t(bytes.size())) << "length " << n;
        EXPECT_EQ(std::string(decoded.data(), bytes.size()), bytes) << "length " << n;
        EXPECT_EQ(decoded[bytes.size()], '\0');
        bytes.push_back(char(n * 37 + 11));
    }
}

TEST(Base64, DecodeWritesAtMostSizeLessOne)
{
    unsigned char out[10];
    std::memset(out, '#', sizeof out);
    // Size 3 leaves room for two bytes. When the text fills that room no zero follows, although
    // one is asked for: out[2] keeps its "#".
    EXPECT_EQ(Base64_Decode("YWJj", 3, out, true), 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], '#');

    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64_Decode("YWJj", 10, out, true), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("abc\0", 4));
    EXPECT_EQ(out[4], '#');

    std::memset(out, '#', sizeof out);
    // With the last argument false the count is the same, but no zero is written behind the bytes.
    EXPECT_EQ(Base64_Decode("YWJj", 10, out, false), 3);
    EXPECT_EQ(out[3], '#');

    std::memset(out, '#', sizeof out);
    // Sizes 0 and 1 leave no room, so even the requested zero is omitted. A null text with room to
    // spare does get its zero.
    EXPECT_EQ(Base64_Decode("YWJj", 0, out, true), 0);
    EXPECT_EQ(Base64_Decode("YWJj", 1, out, true), 0);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(Base64_Decode(nullptr, 10, out, true), 0);
    EXPECT_EQ(out[0], '\0');
}

TEST(Base64, DecodeStopsAtPaddingOrAnUnknownCharacter)
{
    struct Case
    {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"YWI=", "ab"},        // padding ends the text
        {"YQ==YWJj", "a"},     // nothing after the first "="
        {"YWJj\nYWJj", "abc"}, // a line break is outside the alphabet
        {"YWJjY", "abc"},      // a lone trailing character gives no byte
        {"YWJjYW", "abca"},    // two characters give one byte
        {"YWJjYWI", "abcab"},  // three give two
        {"-_", ""},            // the URL-safe alphabet is not this one
    };
    for (const Case& c : cases)
    {
        char out[32];
        // 32 bytes hold more than the longest result, so each stop comes from the text and not
        // from the size.
        const int32_t count = Base64_Decode(c.text, sizeof out, out, true);
        EXPECT_EQ(std::string(out, size_t(count)), c.bytes) << c.text;
        EXPECT_EQ(out[count], '\0') << c.text;
    }
}
