/*
 * Checks the colour conversions against tables of inputs and exact results, each row traced by
 * hand or picked for an edge. Two layouts of a packed colour meet here: script colours keep red in
 * the lowest byte, while GR_Colour_ToHSV and GR_RGB_Pack keep it in bits 16 to 23. GR_Triple
 * carries three bytes between the packed forms and the HSV ones. The conversions are also run as
 * pairs, there and back, so a swapped channel in one of them shows.
 */
#include "gfx/Colour_Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

GR_Triple Triple(uint8_t a, uint8_t b, uint8_t c) {
    return {{a, b, c}};
}

// Non-fatal checks, so one failure still reports the other two bytes; `what` names the table row.
void ExpectTriple(const GR_Triple& actual, const GR_Triple& expected, const char* what) {
    EXPECT_EQ(actual.byte[0], expected.byte[0]) << what;
    EXPECT_EQ(actual.byte[1], expected.byte[1]) << what;
    EXPECT_EQ(actual.byte[2], expected.byte[2]) << what;
}

} // namespace

// ---- packing -----------------------------------------------------------------------------------

TEST(ColourConvert, MakeColourPacksLowBytesRedFirst) {
    // The last row has channels outside 0..255. Just the low eight bits count: 0x1FF and -1 both
    // give 0xFF and 0x100 gives 0, hence 0x00FFFF.
    struct Case {
        int32_t red, green, blue;
        uint32_t expected;
    } cases[] = {
        {255, 0, 0, 0x0000FF},        {0, 255, 0, 0x00FF00},        {0, 0, 255, 0xFF0000},
        {0x12, 0x34, 0x56, 0x563412}, {0x1FF, -1, 0x100, 0x00FFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(GR_MakeColour(c.red, c.green, c.blue), c.expected) << c.red;
}

TEST(ColourConvert, AlphaToByteTruncatesAndClamps) {
    // The byte is alpha times 255 with the fraction dropped: 0.999 gives 254.7 and so 254, 0.5
    // gives 127.5 and so 127. The 1e30 rows and NaN fit no integer type, and converting such a
    // float directly is undefined in C++, so they need defined results of their own.
    struct Case {
        float alpha;
        uint8_t expected;
    } cases[] = {
        {1.5f, 255}, {1.0f, 255}, {0.999f, 254}, {0.5f, 127},  {0.2f, 51},
        {0.0f, 0},   {-0.1f, 0},  {-1e30f, 0},   {1e30f, 255}, {kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GR_Alpha_ToByte(c.alpha), c.expected) << c.alpha;
}

TEST(ColourConvert, ToARGBReordersChannelsUnderTheAlpha) {
    EXPECT_EQ(GR_Colour_ToARGB(GR_MakeColour(255, 0, 0), 255), 0xFFFF0000u);
    // 0x563412 is red 0x12, green 0x34, blue 0x56; red moves up to bits 16 to 23 and blue down to
    // the lowest byte.
    EXPECT_EQ(GR_Colour_ToARGB(0x563412, 0x80), 0x80123456u);
    EXPECT_EQ(GR_Colour_ToARGB(0xFF563412, 0), 0x00123456u) << "top byte of the script colour is ignored";
}

TEST(ColourConvert, ToARGBfTruncatesThenClampsTheAlpha) {
    struct Case {
        uint32_t colour;
        float alpha;
        uint32_t expected;
    } cases[] = {
        {0x0000FF, 0.5f, 0x7FFF0000},          {0x00FF00, 1.0f, 0xFF00FF00}, {0x00FF00, 2.0f, 0xFF00FF00},
        {0x00FF00, 1e30f, 0xFF00FF00},         {0xFF0000, 0.0f, 0x000000FF}, {0xFF0000, -0.5f, 0x000000FF},
        {0xFF0000, -1e30f, 0x000000FF},        {0xFF0000, kNaN, 0x000000FF}, {0x563412, 0.999f, 0xFE123456},
        {0x563412, 1.0f / 255.0f, 0x01123456},
    };
    for (const Case& c : cases) EXPECT_EQ(GR_Colour_ToARGBf(c.colour, c.alpha), c.expected) << c.alpha;
}

TEST(ColourConvert, SetAlphaReplacesOnlyTheTopByte) {
    // Unlike GR_Colour_ToARGB, the low 24 bits keep their order.
    EXPECT_EQ(GR_Colour_SetAlpha(0x12345678, 0xAB), 0xAB345678u);
    EXPECT_EQ(GR_Colour_SetAlpha(0xFFFFFFFF, 0), 0x00FFFFFFu);
}

// ---- merging -----------------------------------------------------------------------------------

TEST(ColourConvert, MergeMixesEachChannelAndRoundsToEven) {
    // Each channel is c1 + (c2 - c1) * factor, rounded with ties to even and cut to eight bits.
    // "ties to even" has 2.5, 1.5 and 0.5, giving 2, 2 and 0. A factor outside 0..1 is not
    // clamped: factor 2 gives 510, whose low byte is 0xFE, and -1 gives -255, whose low byte is 1.
    struct Case {
        const char* name;
        uint32_t colour1, colour2;
        float factor;
        uint32_t expected;
    } cases[] = {
        {"half way up", 0x000000, 0x0000FF, 0.5f, 0x000080},
        {"half way down", 0x0000FF, 0x000000, 0.5f, 0x000080},
        {"ties to even", 0x000000, 0x050301, 0.5f, 0x020200},
        {"factor 0", 0x123456, 0xABCDEF, 0.0f, 0x123456},
        {"factor 1", 0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {"channels apart", 0x0000FF, 0xFF0000, 0.25f, 0x4000BF},
        {"top bytes dropped", 0xFF000000, 0xFF000000, 0.3f, 0x000000},
        {"factor 2 wraps", 0x000000, 0x0000FF, 2.0f, 0x0000FE},
        {"negative wraps", 0x000000, 0x0000FF, -1.0f, 0x000001},
        {"huge factor", 0x000000, 0x0000FF, 1e30f, 0x000000},
        {"NaN factor", 0x0000FF, 0x0000FF, kNaN, 0x000000},
    };
    // Three entry points share one table, so a change to one must be made to the others too.
    for (const Case& c : cases) {
        EXPECT_EQ(GR_Colour_Merge(c.colour1, c.colour2, c.factor), c.expected) << c.name;
        EXPECT_EQ(GR_MergeColour(c.colour1, c.colour2, c.factor), c.expected) << c.name;
        EXPECT_EQ(GR_Colour_MergeRGB(c.colour1, c.colour2, c.factor), c.expected) << c.name;
    }
}

// ---- HSV ---------------------------------------------------------------------------------------

TEST(ColourConvert, ToHSVOfKnownColours) {
    // A hue byte is degrees * 255 / 360: green at 120 gives 85, blue at 240 gives 170. Magenta
    // comes out at -60 before the turn is added; 300 degrees is 212.5 on this scale and 213 is
    // expected. Greys have no hue and black would divide by a maximum of zero, so both must give
    // hue and saturation 0.
    struct Case {
        const char* name;
        uint32_t rgb; // red in bits 16..23
        GR_Triple expected;
    } cases[] = {
        {"red", 0xFF0000, Triple(0, 255, 255)},     {"green", 0x00FF00, Triple(85, 255, 255)},
        {"blue", 0x0000FF, Triple(170, 255, 255)},  {"magenta (negative hue)", 0xFF00FF, Triple(213, 255, 255)},
        {"black", 0x000000, Triple(0, 0, 0)},       {"white", 0xFFFFFF, Triple(0, 0, 255)},
        {"grey", 0x808080, Triple(0, 0, 128)},      {"dark red", 0x800000, Triple(0, 255, 128)},
        {"orange", 0xFF8000, Triple(21, 255, 255)}, {"pale", 0xFF8080, Triple(0, 127, 255)},
    };
    for (const Case& c : cases) ExpectTriple(GR_Colour_ToHSV(c.rgb), c.expected, c.name);
}

TEST(ColourConvert, GetHSVReadsAScriptColour) {
    ExpectTriple(GR_Colour_GetHSV(GR_MakeColour(255, 0, 0)), Triple(0, 255, 255), "red");
    // Script blue is 0xFF0000, which GR_Colour_ToHSV would read as red; hue 170 shows that the
    // channels are swapped first.
    ExpectTriple(GR_Colour_GetHSV(GR_MakeColour(0, 0, 255)), Triple(170, 255, 255), "blue");
    ExpectTriple(GR_Colour_GetHSV(GR_MakeColour(255, 128, 0)), Triple(21, 255, 255), "orange");
}

TEST(ColourConvert, HSVToRGBOfKnownTriples) {
    // Hue 43 is 60.7 degrees, just inside sector 1, where red falls as the hue grows: 255 * (1 -
    // 0.0118) is 252. With saturation 0 the hue of 123 has no effect.
    struct Case {
        const char* name;
        GR_Triple hsv, expected_rgb;
    } cases[] = {
        {"hue 255 is 360 degrees", Triple(255, 255, 255), Triple(255, 0, 0)},
        {"hue 0", Triple(0, 255, 255), Triple(255, 0, 0)},
        {"green", Triple(85, 255, 255), Triple(0, 255, 0)},
        {"blue", Triple(170, 255, 255), Triple(0, 0, 255)},
        {"sector 1", Triple(43, 255, 255), Triple(252, 255, 0)},
        {"grey", Triple(123, 0, 128), Triple(128, 128, 128)},
        {"half saturation", Triple(0, 128, 255), Triple(255, 127, 127)},
        {"black", Triple(40, 255, 0), Triple(0, 0, 0)},
    };
    for (const Case& c : cases) ExpectTriple(GR_HSV_ToRGB(c.hsv), c.expected_rgb, c.name);
}

TEST(ColourConvert, MakeColourHSVGivesAScriptColour) {
    EXPECT_EQ(GR_MakeColourHSV(Triple(255, 255, 255)), GR_MakeColour(255, 0, 0));
    EXPECT_EQ(GR_MakeColourHSV(Triple(170, 255, 255)), GR_MakeColour(0, 0, 255));
    EXPECT_EQ(GR_MakeColourHSV(Triple(43, 255, 255)), GR_MakeColour(252, 255, 0));
}

TEST(ColourConvert, HSVRoundTripKeepsPrimaryAndGreyColours) {
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x000000u, 0x404040u, 0xFFFFFFu}) {
        EXPECT_EQ(GR_MakeColourHSV(GR_Colour_GetHSV(colour)), colour) << std::hex << colour;
    }
    // Hue bytes are 360/255 degrees apart, so yellow (60 degrees) comes back as hue 43,
    // which is 60.7 degrees.
    EXPECT_EQ(GR_MakeColourHSV(GR_Colour_GetHSV(0x00FFFF)), 0x00FFFCu);
}

// ---- triples -----------------------------------------------------------------------------------

TEST(ColourConvert, TriplesFillInOrderAndPackFirstHighest) {
    GR_Triple t;
    GR_RGB_Set(&t, 1, 2, 3);
    ExpectTriple(t, Triple(1, 2, 3), "RGB set");
    EXPECT_EQ(GR_RGB_Pack(t), 0x010203u);
    // The arguments land in reverse: the first goes to byte 2 and the last to byte 0, the opposite
    // of GR_RGB_Set.
    GR_HSV_Set(&t, 1, 2, 3);
    ExpectTriple(t, Triple(3, 2, 1), "HSV set");
    EXPECT_EQ(GR_RGB_Pack(t), 0x030201u);
    // An RGB triple packs into the layout that GR_Colour_ToHSV reads.
    ExpectTriple(GR_Colour_ToHSV(GR_RGB_Pack(GR_HSV_ToRGB(Triple(85, 255, 255)))), Triple(85, 255, 255), "pack");
}
