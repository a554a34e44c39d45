/*
 * Tests the built-in image table, its registration calls and the DXT5 decoder. The table is a
 * little-endian blob holding a count, then a size and an offset per image, with offsets measured
 * from the table's start. The helpers parse the blob themselves, so the library's answers are
 * compared with a second reading of the same bytes, and Decode turns images into RGBA for the
 * shape and font tests. GR_BuiltinImages_Set changes state that Count, Get and Contains answer
 * from, so tests using those calls register a table first. The decoder tests build small DDS files
 * in memory and need no table.
 */
#include "gfx/Image_Table.h"
#include "gfx/Image_Table_Dds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds the value from single bytes, so neither the address alignment nor the host's byte order
// matters. The casts come before the shifts because p[3] << 24 on a plain int could reach the sign
// bit.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Entry n takes 8 bytes after the 4-byte count: its size at 4 + n * 8 and its offset at 8 + n * 8.
// For image 2 those are bytes 20 and 24. There is no range check, so n must be below the table's
// count.
const uint8_t* ImageData(uint32_t n) {
    return GR_BuiltinImages_Table + Read32(GR_BuiltinImages_Table + 8 + n * 8);
}
uint32_t ImageSize(uint32_t n) {
    return Read32(GR_BuiltinImages_Table + 4 + n * 8);
}

// A decoded image: rows of width pixels, four bytes per pixel with alpha last. A default one is 0
// x 0 and empty, in which case Alpha must not be called but the counting methods return 0.
struct Decoded {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // In a 64-pixel-wide image, (3, 1) reads byte (1 * 64 + 3) * 4 + 3 = 271. Coordinates are not
    // checked against the image size.
    int Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }

    // Pixels whose alpha exceeds the threshold.
    int CountAbove(int threshold) const {
        // The comparison is strict, so a threshold of 254 counts fully opaque pixels alone.
        // Starting at byte 3 and stepping by 4 visits just the alpha bytes.
        int count = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) count += rgba[i] > threshold;
        return count;
    }
    int MaxAlpha() const {
        int best = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) best = std::max(best, static_cast<int>(rgba[i]));
        return best;
    }
    // Largest alpha of the pixels whose centres lie at least `radius` from the image centre.
    int MaxAlphaBeyond(float radius) const {
        // Pixel centres sit at +0.5, so the middle of a 64 x 64 image falls between pixels 31 and
        // 32, and pixel (32, 32) is about 0.71 away from it. The result is 0 when no pixel is as
        // far out as the radius.
        int best = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (std::hypot(x + 0.5f - width / 2.0f, y + 0.5f - height / 2.0f) >= radius)
                    best = std::max(best, Alpha(static_cast<int>(x), static_cast<int>(y)));
        return best;
    }
};

Decoded Decode(uint32_t n) {
    Decoded d;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void. After a failure the caller still gets a Decoded, so tests that index pixels
    // check the width or size first where it matters.
    EXPECT_TRUE(GR_DDS_DecodeDXT5(ImageData(n), ImageSize(n), &d.width, &d.height, &d.rgba)) << "image " << n;
    return d;
}

// A DDS header for a DXT5 surface followed by the given blocks.
std::vector<uint8_t> DdsFile(uint32_t width, uint32_t height, const std::vector<uint8_t>& blocks) {
    // 128 bytes are the 4-byte magic plus the 124-byte DDS header, whose own size goes in at
    // offset 4. Fields that are not set below stay zero.
    std::vector<uint8_t> file(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x81007);
    put(12, height);
    put(16, width);
    // The pixel format block starts at offset 76 with its own size, 32. The flag value 4 at offset
    // 80 says that the four-character code at 84 is valid; RefusesFilesItCannotRead breaks these
    // fields one at a time.
    put(76, 32);
    put(80, 4);
    std::memcpy(file.data() + 84, "DXT5", 4);
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

} // namespace

// ---- table layout --------------------------------------------------------------------------------

TEST(ImageTable, HasSixteenDxt5ImagesBackToBackFrom0x100) {
    ASSERT_EQ(Read32(GR_BuiltinImages_Table), GR_BUILTIN_IMAGE_COUNT);
    // Running offset: each image must start exactly where the previous one ended, so a gap or an
    // overlap shows up at the first entry it affects.
    uint32_t expected_offset = 0x100;
    for (uint32_t n = 0; n < GR_BUILTIN_IMAGE_COUNT; ++n) {
        const bool font = n == GR_BUILTIN_IMAGE_DEBUG_FONT;
        // DXT5 stores 16 bytes per 4 x 4 block, which is one byte per pixel. So 64 * 64 + 128
        // header bytes = 4224, and the font's 256 * 128 + 128 = 32896.
        EXPECT_EQ(ImageSize(n), font ? 32896u : 4224u) << n;
        EXPECT_EQ(Read32(GR_BuiltinImages_Table + 8 + n * 8), expected_offset) << n;
        const uint8_t* image = ImageData(n);
        EXPECT_EQ(std::memcmp(image, "DDS ", 4), 0) << n;
        EXPECT_EQ(std::memcmp(image + 84, "DXT5", 4), 0) << n;
        EXPECT_EQ(Read32(image + 16), font ? 256u : 64u) << "width of " << n;
        EXPECT_EQ(Read32(image + 12), font ? 128u : 64u) << "height of " << n;
        // A mip count of 0 or 1 both describe a file with a single level.
        EXPECT_LE(Read32(image + 28), 1u) << "one level only, " << n;
        expected_offset += ImageSize(n);
    }
    // The table ends with the last image's last byte, with nothing after it.
    EXPECT_EQ(GR_BuiltinImages_TableSize, expected_offset);
}

TEST(ImageTable, EveryImageIsWhiteWithItsShapeInAlpha) {
    for (uint32_t n = 0; n < GR_BUILTIN_IMAGE_COUNT; ++n) {
        const Decoded d = Decode(n);
        ASSERT_EQ(d.rgba.size(), static_cast<size_t>(d.width) * d.height * 4);
        for (size_t i = 0; i < d.rgba.size(); i += 4) {
            // The AND of the three colour bytes is 255 only if each of them is 255, so one check
            // covers red, green and blue.
            ASSERT_EQ(d.rgba[i] & d.rgba[i + 1] & d.rgba[i + 2], 255) << "image " << n << " pixel " << i / 4;
        }
    }
}

// ---- registration ----------------------------------------------------------------------------------

TEST(ImageTable, RegisteredTableCoversEveryImageAndNothingElse) {
    ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
    EXPECT_EQ(GR_BuiltinImages_Count(), GR_BUILTIN_IMAGE_COUNT);
    const uintptr_t start = reinterpret_cast<uintptr_t>(GR_BuiltinImages_Table);
    // The addresses just outside the table are computed as integers, since forming a pointer
    // before the start of an array is undefined in C++. Contains treats the table as a half-open
    // range: the first byte belongs to it, the byte at start + size does not.
    EXPECT_FALSE(GR_BuiltinImages_Contains(reinterpret_cast<const void*>(start - 1)));
    EXPECT_TRUE(GR_BuiltinImages_Contains(GR_BuiltinImages_Table));
    for (uint32_t n = 0; n < GR_BUILTIN_IMAGE_COUNT; ++n) {
        EXPECT_TRUE(GR_BuiltinImages_Contains(ImageData(n))) << n;
        EXPECT_TRUE(GR_BuiltinImages_Contains(ImageData(n) + ImageSize(n) - 1)) << "last byte of " << n;
    }
    EXPECT_FALSE(GR_BuiltinImages_Contains(reinterpret_cast<const void*>(start + GR_BuiltinImages_TableSize)));
    EXPECT_FALSE(GR_BuiltinImages_Contains(nullptr));
}

TEST(ImageTable, GetGivesEachImageAndNothingPastTheCount) {
    ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
    for (uint32_t n = 0; n < GR_BUILTIN_IMAGE_COUNT; ++n) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(GR_BuiltinImages_Get(n, &data, &size)) << n;
        EXPECT_EQ(data, ImageData(n));
        EXPECT_EQ(size, ImageSize(n));
    }
    // The largest index matters because n * 8 + 8 wraps to 0 in 32 bits, so an entry address
    // computed before the range check would land back inside the table.
    for (uint32_t n : {GR_BUILTIN_IMAGE_COUNT, GR_BUILTIN_IMAGE_COUNT + 1, 0xFFFFFFFFu}) {
        // Both outputs start with values a failed Get must not leave behind, so the checks below
        // prove that it clears them.
        const uint8_t* data = GR_BuiltinImages_Table;
        uint32_t size = 1;
        EXPECT_FALSE(GR_BuiltinImages_Get(n, &data, &size)) << n;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST(ImageTable, TablesThatDoNotFitAreRefused) {
    // Each case breaks one bound. Two entries need 4 + 2 * 8 = 20 bytes but 12 are given; an
    // 8-byte image at offset 12 ends at 20 in a 15-byte table; and 0xFFFFFFF8 + 0x10 wraps to 8 in
    // 32 bits, which would seem to fit in 16 bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the count", {1, 0}},
        {"entries past the end", {2, 0, 0, 0, 4, 0, 0, 0, 12, 0, 0, 0}},
        {"image past the end", {1, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0, 0xAA, 0xBB, 0xCC}},
        {"offset wraps 32 bits", {1, 0, 0, 0, 0x10, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The real table goes in again before each case, so that there is something to lose: a
        // refused Set must also drop the table registered earlier, leaving a count of 0.
        ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
        EXPECT_FALSE(GR_BuiltinImages_Set(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(GR_BuiltinImages_Count(), 0u) << c.name;
        EXPECT_FALSE(GR_BuiltinImages_Contains(c.bytes.data())) << c.name;
        EXPECT_FALSE(GR_BuiltinImages_Contains(GR_BuiltinImages_Table)) << c.name;
    }
    EXPECT_FALSE(GR_BuiltinImages_Set(nullptr, 100));

    // A well-formed small table: the extent reaches the end of its last image.
    const std::vector<uint8_t> small = {1, 0, 0, 0, 3, 0, 0, 0, 12, 0, 0, 0, 7, 8, 9, 0xEE};
    // The 3-byte image at offset 12 covers bytes 12 to 14. Byte 15 is part of the buffer handed
    // over but not of the extent, so Contains must reject it.
    ASSERT_TRUE(GR_BuiltinImages_Set(small.data(), small.size()));
    EXPECT_TRUE(GR_BuiltinImages_Contains(small.data() + 14));
    EXPECT_FALSE(GR_BuiltinImages_Contains(small.data() + 15));
    // Registration outlives the test, and small is about to be destroyed, so the real table is put
    // back.
    ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
}

// ---- the particle shapes ---------------------------------------------------------------------------

namespace {

// One pixel and the inclusive range its alpha must fall in. The ranges leave room for block
// compression where an edge or gradient is not exact.
struct TableProbe {
    int x, y;
    int min, max;
};

// What a shape must look like without fixing every pixel: a few probes, a cap on alpha, a range
// for the inked area and a radius outside which nothing is drawn.
struct ShapeCase {
    const char* name;
    std::vector<TableProbe> probes;
    int max_alpha;            // no pixel brighter
    int min_count, max_count; // pixels with alpha above 16
    float clear_beyond;       // every pixel centred this far from the centre is clear
};

// The order is significant, as entry i is compared with image GR_BUILTIN_IMAGE_FIRST_SHAPE + i.
// Equal counts mean an exact area: the square spans 4 to 59 both ways, 56 * 56 = 3136 pixels, and
// the line is 56 * 8 = 448.
const ShapeCase kShapes[14] = {
    {"pixel", {{31, 31, 250, 255}, {32, 32, 250, 255}, {29, 31, 0, 0}, {34, 32, 0, 0}}, 255, 16, 16, 4},
    {"disk", {{32, 32, 250, 255}, {32, 6, 250, 255}, {32, 4, 100, 200}, {32, 2, 0, 0}}, 255, 2200, 2700, 29.5f},
    {"square",
     {{32, 32, 255, 255}, {4, 4, 255, 255}, {59, 59, 255, 255}, {3, 32, 0, 0}, {32, 60, 0, 0}},
     255,
     3136,
     3136,
     40.0f},
    {"line",
     {{32, 32, 255, 255}, {4, 28, 255, 255}, {59, 35, 255, 255}, {32, 27, 0, 0}, {32, 36, 0, 0}, {3, 32, 0, 0}},
     255,
     448,
     448,
     28.5f},
    {"star", {{32, 32, 220, 232}, {32, 6, 220, 232}, {43, 15, 0, 0}, {20, 15, 0, 0}}, 232, 700, 1300, 30.5f},
    {"circle", {{32, 4, 250, 255}, {32, 32, 0, 0}, {32, 10, 0, 0}, {32, 2, 0, 0}}, 255, 250, 500, 29.5f},
    {"ring", {{32, 32, 0, 0}, {32, 5, 250, 255}, {32, 12, 120, 230}, {32, 1, 0, 16}}, 255, 1800, 2700, 31.0f},
    {"sphere", {{32, 32, 235, 255}, {32, 18, 60, 130}, {32, 3, 0, 0}}, 255, 1200, 2500, 28.0f},
    {"flare", {{32, 32, 255, 255}, {32, 29, 250, 255}, {32, 22, 60, 180}, {32, 3, 0, 8}}, 255, 300, 1800, 30.0f},
    {"spark", {{32, 32, 250, 255}, {32, 16, 40, 160}, {16, 32, 40, 160}, {40, 20, 0, 0}}, 255, 80, 600, 30.0f},
    {"explosion", {{32, 32, 200, 255}, {2, 2, 0, 0}}, 255, 1000, 3000, 30.0f},
    {"cloud", {{2, 2, 0, 0}}, 118, 300, 2800, 31.0f},
    {"smoke", {{32, 32, 180, 220}, {32, 18, 80, 150}, {32, 4, 0, 8}}, 220, 1500, 2500, 28.0f},
    {"snow", {{32, 32, 255, 255}, {32, 21, 150, 255}, {37, 23, 0, 0}}, 255, 150, 500, 17.0f},
};

} // namespace

TEST(ImageTable, ParticleShapesHaveTheirCharacter) {
    for (int shape = 0; shape < 14; ++shape) {
        const ShapeCase& c = kShapes[shape];
        const Decoded d = Decode(GR_BUILTIN_IMAGE_FIRST_SHAPE + shape);
        ASSERT_EQ(d.width, 64u);
        // Probes come first, since they tell where a shape is wrong; the checks after the corners
        // only tell that its total ink or reach is off.
        for (const TableProbe& p : c.probes) {
            EXPECT_GE(d.Alpha(p.x, p.y), p.min) << c.name << " at " << p.x << "," << p.y;
            EXPECT_LE(d.Alpha(p.x, p.y), p.max) << c.name << " at " << p.x << "," << p.y;
        }
        for (auto corner : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
            EXPECT_EQ(d.Alpha(corner.first, corner.second), 0) << c.name << " corner";
        EXPECT_LE(d.MaxAlpha(), c.max_alpha) << c.name;
        EXPECT_GE(d.CountAbove(16), c.min_count) << c.name;
        EXPECT_LE(d.CountAbove(16), c.max_count) << c.name;
        EXPECT_EQ(d.MaxAlphaBeyond(c.clear_beyond), 0) << c.name;
    }
}

TEST(ImageTable, SoftShapesFadeOutwards) {
    // Sphere and smoke fall off from the centre: alpha never rises along a ray outwards
    // (allowing a little for the block compression and the smoke's mottling).
    for (auto [image, slack] : {std::pair{8u, 6}, std::pair{13u, 16}}) {
        // The slack applies to each one-pixel step up column 32, not to the whole ray. The literal
        // image numbers are the kShapes positions plus one: sphere is entry 7 and image 8, smoke
        // entry 12 and image 13.
        const Decoded d = Decode(image);
        for (int y = 31; y > 2; --y) EXPECT_LE(d.Alpha(32, y - 1), d.Alpha(32, y) + slack) << image << " y " << y;
    }
    // The ring does the opposite inside its rim: clear centre, rising to the rim.
    const Decoded ring = Decode(7);
    // The walk stops at row 8, before the ring's outer edge, where alpha drops again.
    for (int y = 31; y > 8; --y) EXPECT_GE(ring.Alpha(32, y - 1) + 6, ring.Alpha(32, y)) << "ring y " << y;
}

TEST(ImageTable, ExplosionAndCloudAreIrregular) {
    // Around a circle a round blob would be even; these shapes must not be.
    for (auto [image, radius, min_spread] : {std::tuple{11u, 16.0f, 80}, std::tuple{12u, 16.0f, 30}}) {
        const Decoded d = Decode(image);
        int low = 255, high = 0;
        for (int step = 0; step < 64; ++step) {
            // 64 samples around a circle of radius 16 stay within pixels 16 to 48, well inside the
            // image. A round blob would give nearly equal values and a spread close to 0.
            const float angle = static_cast<float>(step) * 6.2831853f / 64.0f;
            const int a = d.Alpha(static_cast<int>(32 + radius * std::cos(angle)),
                                  static_cast<int>(32 + radius * std::sin(angle)));
            low = std::min(low, a);
            high = std::max(high, a);
        }
        EXPECT_GE(high - low, min_spread) << "image " << image;
    }
}

TEST(ImageTable, ShapesAreAllDifferent) {
    std::vector<Decoded> images;
    // The loop ends before the font, which has a different size. Image 0 is included although it
    // is not one of the particle shapes.
    for (uint32_t n = 0; n < GR_BUILTIN_IMAGE_DEBUG_FONT; ++n) images.push_back(Decode(n));
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a].rgba, images[b].rgba) << a << " vs " << b;
    EXPECT_EQ(images[0].CountAbove(254), 64 * 64) << "the spare image is opaque";
}

// ---- the debug font ------------------------------------------------------------------------------

TEST(ImageTable, DebugFontGlyphsLieInsideTheImage) {
    constexpr int kGlyphs = GR_DEBUG_FONT_LAST_CHAR - GR_DEBUG_FONT_FIRST_CHAR + 1;
    // Pins the range to characters 32 to 136, which the literal 105 and 136 in the next test
    // depend on.
    static_assert(kGlyphs == 105);
    for (int k = 0; k < kGlyphs; ++k) {
        // A glyph is four bytes: left, top, advance width and height in the font image. The sums
        // below are computed as int, so a glyph may end exactly at 256 without wrapping.
        const uint8_t* g = GR_BuiltinImages_DebugFontGlyphs[k];
        EXPECT_GT(g[2], 0) << "advance of " << k + 32;
        EXPECT_LE(g[0] + g[2], 256) << k + 32;
        EXPECT_LE(g[1] + g[3], 128) << k + 32;
        EXPECT_EQ(g[3], 13) << k + 32;
    }
    // The overlay's line height is the height of '@' plus 2.
    EXPECT_EQ(GR_BuiltinImages_DebugFontGlyphs['@' - 32][3] + 2, 15);
}

TEST(ImageTable, DebugFontInkStaysInsideItsGlyphs) {
    const Decoded font = Decode(GR_BUILTIN_IMAGE_DEBUG_FONT);
    ASSERT_EQ(font.width, 256u);
    ASSERT_EQ(font.height, 128u);
    // Maps each pixel to the glyph whose cell covers it, or -1. The first pass claims the cells
    // and catches overlaps; the second looks up the owner of each inked pixel.
    std::vector<int> owner(256 * 128, -1);
    for (int k = 0; k < 105; ++k) {
        const uint8_t* g = GR_BuiltinImages_DebugFontGlyphs[k];
        for (int y = g[1]; y < g[1] + g[3]; ++y)
            for (int x = g[0]; x < g[0] + g[2]; ++x) {
                EXPECT_EQ(owner[y * 256 + x], -1) << "glyphs " << k + 32 << " overlap";
                owner[y * 256 + x] = k;
            }
    }
    std::vector<int> ink(105, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            if (font.Alpha(x, y) == 0) continue;
            // Must be fatal, because the next line would index ink with -1. Even the faintest
            // alpha counts as ink, so compression may not bleed out of a cell.
            ASSERT_NE(owner[y * 256 + x], -1) << "ink outside every glyph at " << x << "," << y;
            ++ink[owner[y * 256 + x]];
        }
    EXPECT_EQ(ink[0], 0) << "space draws nothing";
    for (int c = 33; c <= 136; ++c) EXPECT_GT(ink[c - 32], 0) << "character " << c << " draws nothing";
}

TEST(ImageTable, DebugFontGlyphsAreDistinctAndLegible) {
    const Decoded font = Decode(GR_BUILTIN_IMAGE_DEBUG_FONT);
    auto bitmap = [&](int c) {
        const uint8_t* g = GR_BuiltinImages_DebugFontGlyphs[c - 32];
        // Yields 6 x 13 = 78 bits for any glyph. Columns at or past the advance are recorded as 0
        // without reading the image, so a narrow glyph does not pick up its neighbour's ink.
        std::vector<uint8_t> bits;
        for (int y = g[1]; y < g[1] + g[3]; ++y)
            for (int x = g[0]; x < g[0] + 6; ++x) bits.push_back(x < g[0] + g[2] && font.Alpha(x, y) > 128);
        return bits;
    };
    for (int a = 33; a <= 126; ++a)
        for (int b = a + 1; b <= 126; ++b)
            EXPECT_NE(bitmap(a), bitmap(b)) << static_cast<char>(a) << " vs " << static_cast<char>(b);

    // '|' is one full-height column; '-' one row across the middle; '.' a single dot on the baseline.
    const uint8_t* bar = GR_BuiltinImages_DebugFontGlyphs['|' - 32];
    EXPECT_EQ(bar[2], 2);
    for (int row = 0; row < 13; ++row) {
        // Inked rows are 2 to 8 of the 13-row cell, with row 8 the baseline. On the other rows the
        // check only asks for an alpha other than 255.
        const bool inked = row >= 2 && row <= 8;
        EXPECT_EQ(font.Alpha(bar[0], bar[1] + row) == 255, inked) << "'|' row " << row;
        EXPECT_EQ(font.Alpha(bar[0] + 1, bar[1] + row), 0) << "'|' spacing column, row " << row;
    }
    const uint8_t* dash = GR_BuiltinImages_DebugFontGlyphs['-' - 32];
    EXPECT_EQ(dash[2], 6);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(font.Alpha(dash[0] + x, dash[1] + 5), 255) << "'-' column " << x;
    const uint8_t* dot = GR_BuiltinImages_DebugFontGlyphs['.' - 32];
    EXPECT_EQ(dot[2], 2);
    EXPECT_EQ(font.Alpha(dot[0], dot[1] + 8), 255);
    // Descenders reach below the baseline row (row 8): 'g' does, 'a' does not.
    const uint8_t* g = GR_BuiltinImages_DebugFontGlyphs['g' - 32];
    const uint8_t* a = GR_BuiltinImages_DebugFontGlyphs['a' - 32];
    // Counts inked pixels in row 10, two rows below the baseline, over five columns.
    int g_below = 0, a_below = 0;
    for (int x = 0; x < 5; ++x) {
        g_below += font.Alpha(g[0] + x, g[1] + 10) > 0;
        a_below += font.Alpha(a[0] + x, a[1] + 10) > 0;
    }
    EXPECT_GT(g_below, 0);
    EXPECT_EQ(a_below, 0);
}

// ---- the DXT5 reader -------------------------------------------------------------------------------

TEST(ImageTableDds, DecodesBothAlphaModesAndTheColourPalette) {
    // Pixels 0..7 take alpha indices 0..7, pixels 8..15 index 0; colour indices 0,1,2,3 repeating.
    uint64_t alpha_bits = 0;
    // Indices take 3 bits each with pixel 0 lowest, giving 0xFAC688 here. They are stored low byte
    // first in bytes 2 to 7, after the two alpha endpoints.
    for (int i = 0; i < 8; ++i) alpha_bits |= static_cast<uint64_t>(i) << (3 * i);
    std::vector<uint8_t> block(16, 0);
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(alpha_bits >> (8 * i));
    block[8] = 0x00; // red in RGB565: 0xF800
    block[9] = 0xF8;
    block[10] = 0x1F; // blue: 0x001F
    block[11] = 0x00;
    // 0xE4 is binary 11 10 01 00, and the lowest two bits belong to the leftmost pixel.
    for (int i = 12; i < 16; ++i) block[i] = 0xE4; // indices 0, 1, 2, 3 per row

    // With a0 > a1 indices 2 to 7 blend in sevenths: index 2 is 6 * 255 / 7 = 218, rounded down.
    // Otherwise 2 to 5 blend in fifths, (4 * 40 + 90) / 5 = 50, and 6 and 7 are fixed at 0 and
    // 255.
    struct Case {
        const char* name;
        uint8_t a0, a1;
        int expected[8];
    } cases[] = {
        {"eight levels", 255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {"six levels", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"six levels, inner", 40, 90, {40, 90, 50, 60, 70, 80, 0, 255}},
    };
    for (const Case& c : cases) {
        block[0] = c.a0;
        block[1] = c.a1;
        const std::vector<uint8_t> file = DdsFile(4, 4, block);
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(GR_DDS_DecodeDXT5(file.data(), file.size(), &w, &h, &rgba)) << c.name;
        ASSERT_EQ(w, 4u);
        ASSERT_EQ(h, 4u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(rgba[i * 4 + 3], c.expected[i]) << c.name << " pixel " << i;
        for (int i = 8; i < 16; ++i) EXPECT_EQ(rgba[i * 4 + 3], c.a0) << c.name << " pixel " << i;
    }
    // Indices 2 and 3 are the endpoints mixed two to one: (2 * 255 + 0) / 3 = 170 red with 85
    // blue, then the reverse.
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> file = DdsFile(4, 4, block);
    ASSERT_TRUE(GR_DDS_DecodeDXT5(file.data(), file.size(), &w, &h, &rgba));
    for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(rgba[i * 4 + ch], colours[i % 4][ch]) << "pixel " << i << " channel " << ch;
}

TEST(ImageTableDds, PartialBlocksAreClippedToTheImage) {
    // 6 x 5 pixels need 2 x 2 blocks; only the covered pixels are written.
    std::vector<uint8_t> blocks(64, 0);
    // Equal endpoints with zero indices make each block one flat alpha: 10, 20, 30 and 40 in row
    // order. The four corner pixels of the image then show which block each was read from.
    for (int b = 0; b < 4; ++b) blocks[b * 16] = blocks[b * 16 + 1] = static_cast<uint8_t>(10 * (b + 1));
    const std::vector<uint8_t> file = DdsFile(6, 5, blocks);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(GR_DDS_DecodeDXT5(file.data(), file.size(), &w, &h, &rgba));
    ASSERT_EQ(rgba.size(), 6u * 5u * 4u);
    EXPECT_EQ(rgba[(0 * 6 + 0) * 4 + 3], 10);
    EXPECT_EQ(rgba[(0 * 6 + 5) * 4 + 3], 20);
    EXPECT_EQ(rgba[(4 * 6 + 0) * 4 + 3], 30);
    EXPECT_EQ(rgba[(4 * 6 + 5) * 4 + 3], 40);
}

TEST(ImageTableDds, RefusesFilesItCannotRead) {
    const std::vector<uint8_t> good = DdsFile(8, 8, std::vector<uint8_t>(64, 0));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only, cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"blocks cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bad magic", good},
        {"other format", good},
        {"no four-character code", good},
        {"zero width", good},
        {"huge height", good},
        {"bad header size", good},
    };
    // The patches address cases by position, so the order of the list above must match. Each one
    // damages a single header field of an otherwise readable file.
    cases[3].bytes[0] = 'X';
    std::memcpy(cases[4].bytes.data() + 84, "DXT1", 4);
    cases[5].bytes[80] = 0x40;
    std::memset(cases[6].bytes.data() + 16, 0, 4);
    // A height of 0xFFFFFFFF plus 3, as in rounding up to whole blocks, wraps to 2 in 32 bits and
    // would ask for no blocks at all.
    std::memset(cases[7].bytes.data() + 12, 0xFF, 4);
    cases[8].bytes[4] = 100;
    for (const Case& c : cases) {
        // Non-zero starting values show that a refusal resets the width and empties the pixels.
        uint32_t w = 7, h = 7;
        std::vector<uint8_t> rgba(3, 1);
        EXPECT_FALSE(GR_DDS_DecodeDXT5(c.bytes.data(), c.bytes.size(), &w, &h, &rgba)) << c.name;
        EXPECT_EQ(w, 0u) << c.name;
        EXPECT_TRUE(rgba.empty()) << c.name;
    }
    // The unpatched file must decode, otherwise the refusals above could have some other cause.
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(GR_DDS_DecodeDXT5(good.data(), good.size(), &w, &h, &rgba));
}
