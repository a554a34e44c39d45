#include "core/Support_Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// RFC 4648, section 10.
struct Vector {
    const char* data;
    const char* text;
};
const Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

std::string Encode(const void* data, size_t length) {
    // Exactly the room the encoder is promised, so the sanitizer sees any overrun.
    std::vector<char> out(Base64_EncodedSize(length));
    Base64_Encode(data, length, out.data());
    EXPECT_EQ(out.back(), '\0');
    return out.data();
}

// Decodes into a buffer of exactly `size` bytes; answers the returned count and the bytes.
std::pair<int, std::vector<unsigned char>> Decode(const char* text, int size, bool terminate) {
    std::vector<unsigned char> out(static_cast<size_t>(size), 0xAA);
    const int count = Base64_Decode(text, size, out.data(), terminate);
    return {count, out};
}
} // namespace

TEST(SupportBase64, EncodesRfc4648Vectors) {
    for (const Vector& v : kRfc4648) EXPECT_EQ(Encode(v.data, std::strlen(v.data)), v.text) << v.data;
}

TEST(SupportBase64, DecodesRfc4648Vectors) {
    for (const Vector& v : kRfc4648) {
        const size_t length = std::strlen(v.data);
        auto [count, out] = Decode(v.text, static_cast<int>(length) + 1, true);
        EXPECT_EQ(count, static_cast<int>(length)) << v.text;
        EXPECT_EQ(std::memcmp(out.data(), v.data, length + 1), 0) << v.text << " (data and terminator)";
    }
}

TEST(SupportBase64, UsesPlusAndSlashForHighSextets) {
    const unsigned char bytes[] = {0xFB, 0xEF, 0xFF, 0xFE};
    EXPECT_EQ(Encode(bytes, sizeof bytes), "++///g==");
    auto [count, out] = Decode("++///g==", 5, false);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(out.data(), bytes, 4), 0);
}

TEST(SupportBase64, RoundTripsEveryLengthAndByte) {
    std::vector<unsigned char> data(256);
    for (int i = 0; i < 256; ++i) data[i] = static_cast<unsigned char>(255 - i);
    for (size_t length = 0; length <= data.size(); length += 1) {
        const std::string text = Encode(data.data(), length);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        auto [count, out] = Decode(text.c_str(), static_cast<int>(length) + 1, false);
        ASSERT_EQ(count, static_cast<int>(length));
        EXPECT_EQ(std::memcmp(out.data(), data.data(), length), 0) << length;
    }
}

TEST(SupportBase64, DecodingStopsAtBadInputAndKeepsEarlierGroups) {
    const struct {
        const char* text;
        const char* data;
    } cases[] = {
        {"Zm9v!YmFy", "foo"}, // a character outside the alphabet ends the text
        {"Zm9vYmFy\nZm9v", "foobar"},
        {"Zm9v YmFy", "foo"},
        {"Zm=9v", "f"},       // the first '=' ends it, even mid-text
        {"Zm9vYg", "foob"},   // missing padding: a final group of two characters
        {"Zm9vYmE", "fooba"}, // and of three
        {"Zm9vY", "foo"},     // a lone final character carries no whole byte
        {"!Zm9v", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const size_t length = std::strlen(c.data);
        auto [count, out] = Decode(c.text, 16, true);
        EXPECT_EQ(count, static_cast<int>(length)) << c.text;
        EXPECT_EQ(std::memcmp(out.data(), c.data, length + 1), 0) << c.text;
        EXPECT_EQ(out[length + 1], 0xAA) << c.text << ": nothing after the terminator";
    }
}

TEST(SupportBase64, DecodingHonoursTheSize) {
    // At most size - 1 data bytes; a terminator only when asked for.
    auto [count, out] = Decode("Zm9vYmFy", 3, true);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out, (std::vector<unsigned char>{'f', 'o', 0}));

    std::tie(count, out) = Decode("Zm9vYmFy", 4, false);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out, (std::vector<unsigned char>{'f', 'o', 'o', 0xAA}));

    std::tie(count, out) = Decode("Zm9vYmFy", 1, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out, (std::vector<unsigned char>{0}));

    unsigned char untouched = 0xAA;
    EXPECT_EQ(Base64_Decode("Zm9v", 0, &untouched, true), 0);
    EXPECT_EQ(Base64_Decode("Zm9v", -5, &untouched, true), 0);
    EXPECT_EQ(Base64_Decode(nullptr, 1, &untouched, true), 0);
    EXPECT_EQ(untouched, 0xAA);
}
