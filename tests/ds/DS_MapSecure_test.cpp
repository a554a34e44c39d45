/*
 * Checks the secure text on its own, without maps, files or buffers. The header depends only on
 * the machine id, and encoding places it before the base64 of the text and its closing NUL.
 * Decoding compares the header with the one for the current machine, empties the output when they
 * differ, and otherwise decodes what follows and drops the NUL. The machine id is global, so the
 * fixture sets a fixed one and removes it again after each test.
 */
#include "ds/DS_MapSecure.h"

#include "core/Platform_MachineId.h"
#include "core/Support_Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SecureTextTest : public ::testing::Test {
protected:
    void SetUp() override { Platform_SetMachineIdOverride("12345678-9abc-def0-1234-56789abcdef0"); }
    void TearDown() override { Platform_SetMachineIdOverride(nullptr); }
};

// Expected headers computed independently (splice the code at the chosen position, SHA-1 both,
// interleave the words).
TEST(SecureHeaderTest, KnownHeaders) {
    struct Case {
        std::string id;
        const char* header;
    };
    const Case cases[] = {
        {"12345678-9abc-def0-1234-56789abcdef0",
         "8c867c8e701e07cb79e54eb7d60955db054292197b1f5bab728a1cd3358086bbb47345496bcb11a8"},
        {"NOT SUPPORTED", "4f635e50bb7743cd1249c4ca17664bdccfb84c8db3f5829a041fda4bb6ce7f093421f604138ece42"},
        {"ab", "1058a023640a7ba7dc18a39fc84a191f81d4c24088089da4abed96c2b4a83789964e6bd4e6604b00"},
        // index 2 is a byte above 0x7F: its negative remainder is brought into the id
        {"ab\xfdx", "ba4ef5e3640a7ba7cea55e0ec84a191f046f716388089da4bc4a93ebb4a837896712dcc0e6604b00"},
        // a one-byte id, whose code is "000"
        {"Z", "004009feb15bb1b1ecba5824e743aeae6a3c434dff2184dd993c1af5aeb19c5182671b69a8cea7ff"},
    };
    for (const Case& c : cases) EXPECT_EQ(DS_SecureHeaderFor(c.id), c.header) << c.id;
    // An empty id is replaced by the text "NOT SUPPORTED", so both give the same header.
    EXPECT_EQ(DS_SecureHeaderFor(""), DS_SecureHeaderFor("NOT SUPPORTED"));
}

TEST_F(SecureTextTest, LayoutIsHeaderThenBase64OfTheTextAndItsNul) {
    const std::string text = DS_SecureEncode(R"({ "a": 1.000000 })");
    ASSERT_GT(text.size(), DS_SECURE_HEADER_LENGTH);
    EXPECT_EQ(text.substr(0, DS_SECURE_HEADER_LENGTH), DS_SecureHeader());
    const std::string base64 = text.substr(DS_SECURE_HEADER_LENGTH);
    // The searched set contains a NUL, so its length of 4 is passed explicitly. Without it the set
    // would end at the NUL and the space would not be looked for.
    EXPECT_EQ(base64.find_first_of("\r\n\0 ", 0, 4), std::string::npos);
    char decoded[64] = {};
    const int count = Base64_Decode(base64.c_str(), sizeof decoded, decoded, false);
    EXPECT_EQ(std::string(decoded, static_cast<size_t>(count)), std::string(R"({ "a": 1.000000 })") + '\0');
}

TEST_F(SecureTextTest, HeaderIsTheSameWhateverTheContent) {
    EXPECT_EQ(DS_SecureEncode("{ }").substr(0, 80), DS_SecureEncode(R"({ "k": [ 1, 2 ] })").substr(0, 80));
}

TEST_F(SecureTextTest, RoundTripOnTheSameMachine) {
    // In a raw string the escape stays as six plain characters. The text is carried as it is and
    // not parsed, so it must come back unchanged.
    const std::string json = R"({ "name": "caf\u00e9", "n": 3 })";
    std::string back;
    EXPECT_TRUE(DS_SecureDecode(DS_SecureEncode(json), &back));
    EXPECT_EQ(back, json);
}

TEST_F(SecureTextTest, AnotherMachineOrAChangedHeaderIsRefused) {
    const std::string text = DS_SecureEncode("{ }");
    // The old contents show that a refusal empties the output and does not leave it as it was.
    std::string back = "left";
    Platform_SetMachineIdOverride("another-machine");
    EXPECT_FALSE(DS_SecureDecode(text, &back));
    EXPECT_EQ(back, "");
    Platform_SetMachineIdOverride("12345678-9abc-def0-1234-56789abcdef0");
    // Positions 7 and 8 lie on either side of the join between the first two interleaved words, so
    // digits from both hashes are changed, as well as the first and the last digit.
    for (size_t i : {size_t{0}, size_t{7}, size_t{8}, size_t{40}, size_t{79}}) {
        std::string changed = text;
        changed[i] = changed[i] == '0' ? '1' : '0';
        EXPECT_FALSE(DS_SecureDecode(changed, &back)) << i;
    }
}

TEST_F(SecureTextTest, ShortTextsAndDamagedContent) {
    std::string back;
    EXPECT_FALSE(DS_SecureDecode("", &back));
    // One digit short of the 80 is refused, while the full header alone is accepted below.
    EXPECT_FALSE(DS_SecureDecode(DS_SecureHeader().substr(0, 79), &back));
    // Exactly the header: accepted, and the text is empty (which then parses as nothing).
    EXPECT_TRUE(DS_SecureDecode(DS_SecureHeader(), &back));
    EXPECT_EQ(back, "");
    // Decoding stops at the first character outside the alphabet.
    std::string text = DS_SecureEncode("{ \"abc\": 1 }");
    // The four base64 characters left in front of the asterisk decode to three bytes, so only the
    // opening brace, the space and the first quote come back.
    text.insert(DS_SECURE_HEADER_LENGTH + 4, "*");
    EXPECT_TRUE(DS_SecureDecode(text, &back));
    EXPECT_EQ(back, "{ \"");
}

} // namespace
