// The vector data reader over writer-built data: the header and versions, items, fills, meshes,
// frames and masks; gradients and their lookup pixels; bitmap items in every format; the size,
// box, origin and radius a sprite takes; and data that must be refused whole.
#include "core/Memory_Manager.h"
#include "gamefile/GameFile_Vector.h"
#include "gfx/GR_TPage.h"
#include "imageseeds/ImageSeeds_Encoders.h"
#include "resources/Sprite_Class.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gamefile::VectorDef;
using gamefile::VectorFillDef;
using gamefile::VectorItemDef;
using gamefile::VectorMeshDef;
using gamefile::VectorPlacementDef;

// One frame placing item 0, a red rectangle from (20, 40) to (220, 140) twentieths.
VectorDef VectorReadTest_OneRectangle(int32_t version = 6) {
    // Item id 7 differs from its position 0, so a test can tell the id apart from the index that
    // placements use.
    VectorDef vector;
    vector.version = version;
    vector.items.push_back(gamefile::VectorShapeItem(7, gamefile::VectorSolidFill(0xFFFF0000u),
                                                     gamefile::VectorRectangleMesh(20, 40, 220, 140)));
    // Bounds run left, right, top, bottom, while the mesh call above takes its two corners as x,
    // y, x, y. The same rectangle is therefore 20, 220, 40, 140 here and 20, 40, 220, 140 there.
    vector.bounds = {20, 220, 40, 140};
    vector.frames.push_back({{20, 220, 40, 140}, {VectorPlacementDef{}}});
    return vector;
}

// Encodes the definition and parses the bytes at once. The buffer is static so that anything in
// the result that refers into the bytes stays valid after the return. The next call overwrites it,
// so finish with one result before parsing again.
bool VectorReadTest_Parse(const VectorDef& vector, Vector_Parsed* parsed, std::string* error = nullptr) {
    static std::vector<uint8_t> bytes;
    bytes = gamefile::EncodeVectorData(vector);
    std::string ignored;
    // A caller that does not care about the message may leave error null; the parser still gets a
    // real string to write to.
    return Vector_Parse(bytes, parsed, error ? error : &ignored);
}

TEST(VectorRead, ALongHeaderGivesTheTableLengthAndTheVersion) {
    VectorDef vector = VectorReadTest_OneRectangle(6);
    // Sixteen table bytes make the first word 0x80000010. It is stored low byte first, so the flag
    // shows up in byte 3 and the length in byte 0.
    vector.jpeg_tables.assign(16, 0xAB);
    const std::vector<uint8_t> bytes = gamefile::EncodeVectorData(vector);
    ASSERT_EQ(bytes[3], 0x80); // top bit set, 16 in the rest
    ASSERT_EQ(bytes[0], 16);
    Vector_Parsed parsed;
    std::string error;
    ASSERT_TRUE(Vector_Parse(bytes, &parsed, &error)) << error;
    EXPECT_EQ(parsed.version, 6);
    EXPECT_EQ(parsed.jpeg_tables.size(), 16u);
    ASSERT_EQ(parsed.items.size(), 1u);
    EXPECT_EQ(parsed.items[0].id, 7);
}

// The versions tried lie on both sides of each change in the mesh layout: fill edges and offsets
// appear at 5, stroke edges at 6. If the reader expected an array the writer left out, or the
// reverse, everything after it would be read from the wrong place.
TEST(VectorRead, MeshArraysFollowTheVersion) {
    struct Case {
        int32_t version;
        // Serves as the expected number of edges and of offsets, since a rectangle has four of
        // each.
        size_t fill_edges;
    };
    for (const Case& c : {Case{4, 0}, Case{5, 4}, Case{6, 4}, Case{8, 4}}) {
        SCOPED_TRACE(c.version);
        VectorDef vector = VectorReadTest_OneRectangle(c.version);
        // A stroke with its own edges, read from version 6 on.
        VectorMeshDef& mesh = vector.items[0].subshapes[0].meshes[0];
        vector.items[0].subshapes[0].line_colours = {0xFF00FF00u};
        mesh.line = 0;
        mesh.stroke_points = {{0, 0}, {10, 0}, {0, 10}};
        mesh.stroke_triangles = {{0, 1, 2}};
        mesh.stroke_edges = {{0, 1}};
        // One offset for each stroke point. Edge indices are checked against the offsets, so a
        // shorter list could make the edge above invalid.
        mesh.stroke_offsets = {{0, -1}, {0, -1}, {-1, 0}};
        Vector_Parsed parsed;
        std::string error;
        ASSERT_TRUE(VectorReadTest_Parse(vector, &parsed, &error)) << error;
        const Vector_Mesh& read = parsed.items[0].subshapes[0].meshes[0];
        EXPECT_EQ(read.fill_points.size(), 4u);
        // Triangles are read into one flat list of indices, so two triangles give 6 entries. Edges
        // are flat too, two indices each, hence the halving in the checks below.
        EXPECT_EQ(read.fill_triangles.size(), 6u);
        EXPECT_EQ(read.fill_edges.size() / 2, c.fill_edges);
        EXPECT_EQ(read.fill_offsets.size(), c.fill_edges);
        EXPECT_EQ(read.stroke_edges.size() / 2, c.version >= 6 ? 1u : 0u);
        EXPECT_EQ(read.line_index, 0);
        EXPECT_EQ(read.stroke_triangles.size(), 3u);
    }
}

TEST(VectorRead, PlacementsKeepTheirColourTransformInBlueGreenRedAlphaOrder) {
    VectorDef vector = VectorReadTest_OneRectangle();
    VectorPlacementDef& placement = vector.frames[0].placements[0];
    placement.multiply = {10, 20, 30, 40}; // red, green, blue, alpha
    placement.add = {1, 2, 3, 4};
    placement.depth = 9;
    placement.clip_depth = 12;
    placement.bounds = {20, 40, 60, 80};
    // The matrix is given row by row with the translation third in each row. The point (1, 1) goes
    // to x = 2 x 1 + 0 x 1 + 100 = 102 and y = 0 x 1 + 3 x 1 + 200 = 203, as checked below.
    placement.matrix = {2, 0, 100, 0, 3, 200, 0, 0, 1};
    Vector_Parsed parsed;
    ASSERT_TRUE(VectorReadTest_Parse(vector, &parsed));
    const Vector_Placement& read = parsed.frames.frames[0].placements[0];
    EXPECT_EQ(read.depth, 9);
    EXPECT_EQ(read.clip_depth, 12);
    // Red and blue change places while green and alpha stay: 10, 20, 30, 40 is read as 30, 20, 10,
    // 40.
    EXPECT_EQ(std::vector<int32_t>(read.multiply, read.multiply + 4), (std::vector<int32_t>{30, 20, 10, 40}));
    EXPECT_EQ(std::vector<int32_t>(read.add, read.add + 4), (std::vector<int32_t>{3, 2, 1, 4}));
    // The fringe's outer add: blue 0, green, red and alpha of the add.
    EXPECT_EQ(std::vector<int32_t>(read.outer_add, read.outer_add + 4), (std::vector<int32_t>{0, 2, 1, 4}));
    // Bounds are scaled to pixels on reading, 20 x 0.05 = 1 and 80 x 0.05 = 4, but the matrix
    // translation checked below stays in the units of the file.
    EXPECT_FLOAT_EQ(read.bounds[0], 1.0f);
    EXPECT_FLOAT_EQ(read.bounds[3], 4.0f);
    EXPECT_FLOAT_EQ(read.matrix.X(1, 1), 102.0f);
    EXPECT_FLOAT_EQ(read.matrix.Y(1, 1), 203.0f);
    EXPECT_FLOAT_EQ(parsed.frames.right, 11.0f); // 220 x 0.05
}

// Neither an unknown fill kind nor an unknown item type is an error. The reader has to step over
// exactly what the writer put out for them, and the ordinary item placed last shows whether it
// did.
TEST(VectorRead, UnknownFillKindsAndItemTypesLoadEmpty) {
    VectorDef vector = VectorReadTest_OneRectangle();
    VectorFillDef odd;
    odd.kind = 9; // no data follows a kind the reader does not know
    vector.items[0].subshapes[0].fills.push_back(odd);
    VectorItemDef empty;
    empty.type = 5;
    empty.id = 3;
    vector.items.push_back(empty);
    vector.items.push_back(gamefile::VectorShapeItem(8, gamefile::VectorSolidFill(0xFF0000FFu),
                                                     gamefile::VectorRectangleMesh(0, 0, 1, 1)));
    Vector_Parsed parsed;
    std::string error;
    ASSERT_TRUE(VectorReadTest_Parse(vector, &parsed, &error)) << error;
    ASSERT_EQ(parsed.items.size(), 3u);
    EXPECT_EQ(parsed.items[0].subshapes[0].fills[1].kind, VECTOR_FILL_MISSING);
    EXPECT_EQ(parsed.items[1].type, VECTOR_ITEM_EMPTY);
    // The id survives even though the item has no content, and the item keeps its place in the
    // list, so the indices of later items do not shift.
    EXPECT_EQ(parsed.items[1].id, 3);
    // The item after them is read in place.
    EXPECT_EQ(parsed.items[2].id, 8);
    EXPECT_EQ(parsed.items[2].subshapes[0].fills[0].colour, 0xFF0000FFu);
}

// Bitmap fills are resolved while the items are read, so only bitmaps that come before the shape
// can be found. The result is a position in the item list, not an id.
TEST(VectorRead, ABitmapFillFindsTheEarlierItemWithItsId) {
    VectorDef vector;
    VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 40;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 1;
    bitmap.data = {1, 2, 3, 4};
    VectorFillDef fill;
    fill.kind = 3;
    fill.bitmap_id = 40;
    VectorFillDef later = fill;
    later.bitmap_id = 41; // defined after the shape: not found
    // The order of the items is the point of this test: bitmap 40 at index 0, the shape at index
    // 1, bitmap 41 at index 2.
    vector.items.push_back(bitmap);
    VectorItemDef shape = gamefile::VectorShapeItem(1, fill, gamefile::VectorRectangleMesh(0, 0, 10, 10));
    shape.subshapes[0].fills.push_back(later);
    vector.items.push_back(shape);
    // The list holds its own copy of the first bitmap, so the definition can be given a new id and
    // added again without changing item 0.
    bitmap.id = 41;
    vector.items.push_back(bitmap);
    Vector_Parsed parsed;
    std::string error;
    ASSERT_TRUE(VectorReadTest_Parse(vector, &parsed, &error)) << error;
    // Id 40 resolves to index 0. Id 41 does exist in the data, but after the shape, so its fill
    // gets -1 and the load still succeeds.
    EXPECT_EQ(parsed.items[1].subshapes[0].fills[0].bitmap_item, 0);
    EXPECT_EQ(parsed.items[1].subshapes[0].fills[1].bitmap_item, -1);
}

// --- refused data ---------------------------------------------------------------------------------

struct VectorReadTest_Damage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It changes
    // the definition before encoding, which keeps the bytes well formed apart from the one bad
    // value.
    void (*damage)(VectorDef&);
    // Part of the error text that must appear, so that a case cannot pass by being refused for
    // some other reason.
    const char* said;
};

// Each case breaks one rule in a rectangle that would otherwise parse, then checks the refusal,
// its message and that no items or frames are left in the result.
TEST(VectorRead, BadIndicesAndLengthsRefuseTheWholeData) {
    const VectorReadTest_Damage cases[] = {
        {"triangle names a missing point",
         [](VectorDef& v) {
             // The rectangle has four points, numbered 0 to 3, so 4 is the first index out of
             // range.
             v.items[0].subshapes[0].meshes[0].fill_triangles[1] = {0, 2, 4};
         },
         "fill triangle index 4"},
        {"triangle index beyond 16 bits",
         [](VectorDef& v) {
             // 65538 cut down to 16 bits would be 2, a valid point. The range check must therefore
             // see the full value before any narrowing.
             v.items[0].subshapes[0].meshes[0].fill_triangles[0] = {0, 1, 65536 + 2};
         },
         "fill triangle index 65538"},
        {"edge names a point without an offset",
         [](VectorDef& v) {
             auto& mesh = v.items[0].subshapes[0].meshes[0];
             // Point 2 still exists among the four fill points but no longer has an offset, so
             // only a check against the number of offsets catches this edge.
             mesh.fill_offsets.resize(2);
             mesh.fill_edges = {{1, 2}};
         },
         "fill edge index 2"},
        {"stroke triangle names a missing point",
         [](VectorDef& v) {
             auto& mesh = v.items[0].subshapes[0].meshes[0];
             // A valid line colour and line index are set up first, so that the stroke triangle is
             // the only thing wrong. With a single stroke point, index 1 is just past the end.
             v.items[0].subshapes[0].line_colours = {0xFFFFFFFFu};
             mesh.line = 0;
             mesh.stroke_points = {{0, 0}};
             mesh.stroke_triangles = {{0, 0, 1}};
         },
         "stroke triangle index 1"},
        {"mesh fill index past the fills", [](VectorDef& v) { v.items[0].subshapes[0].meshes[0].fill = 1; },
         "mesh fill index 1"},
        {"mesh line index past the line colours", [](VectorDef& v) { v.items[0].subshapes[0].meshes[0].line = 0; },
         "mesh line index 0"},
        {"placement names a missing item", [](VectorDef& v) { v.frames[0].placements[0].item = 1; },
         "placement item index 1"},
        {"negative placement item", [](VectorDef& v) { v.frames[0].placements[0].item = -1; },
         "placement item index -1"},
        {"masks too large for the image limits",
         [](VectorDef& v) {
             // The mask has only 40,000 cells in all, so it is the width, not the area, that goes
             // over the limit.
             v.mask_width = 20000;
             v.mask_height = 2;
             v.masks = {{0x00}};
         },
         "too large"},
        {"many masks of the largest size",
         [](VectorDef& v) {
             // One such mask has 67,108,864 cells, and two need 134,217,728 from just two bytes of
             // mask data. The refusal has to come from the declared sizes, before room is made for
             // them.
             v.mask_width = 8192;
             v.mask_height = 8192;
             v.masks = {{0x00}, {0x00}};
         },
         "2 masks of 8192 x 8192"},
    };
    for (const VectorReadTest_Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rectangle for each case, so that the damage does not add up from one case to the
        // next.
        VectorDef vector = VectorReadTest_OneRectangle();
        c.damage(vector);
        Vector_Parsed parsed;
        std::string error;
        EXPECT_FALSE(VectorReadTest_Parse(vector, &parsed, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        // The result must be empty after a refusal, so a caller can never pick up items or frames
        // from data that was only partly good.
        EXPECT_TRUE(parsed.items.empty());
        EXPECT_TRUE(parsed.frames.frames.empty());
    }
}

// Counts and lengths that say more than is left: each word of the data in turn is made huge, and
// every cut of the data is read; nothing may be read past the end (the sanitizers watch) and a cut
// is always refused.
TEST(VectorRead, EveryCutAndEveryHugeWordIsReadInsideTheData) {
    // The data is built to hold many kinds of record at once: version 8 meshes, a solid and a
    // gradient fill, a bitmap item, a placement and a 4 x 4 mask. The cuts and huge words then
    // land in all of them.
    VectorDef vector = VectorReadTest_OneRectangle(8);
    vector.items[0].subshapes[0].fills.push_back(
        gamefile::VectorGradientFill(1, {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}}, gamefile::kVectorIdentity, 0));
    VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 9;
    vector.items.push_back(bitmap);
    vector.mask_width = vector.mask_height = 4;
    vector.masks = {gamefile::VectorRunLengthMask(std::vector<uint8_t>(16, 1))};
    const std::vector<uint8_t> whole = gamefile::EncodeVectorData(vector);
    Vector_Parsed parsed;
    std::string error;
    // The undamaged data has to parse first; otherwise the refusals below would prove nothing
    // about the cuts.
    ASSERT_TRUE(Vector_Parse(whole, &parsed, &error)) << error;
    for (size_t size = 0; size < whole.size(); ++size) {
        // Each cut gets a vector of its own instead of a shorter view of the whole, so that a read
        // past the cut also leaves the allocation and the sanitizers can see it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(size));
        EXPECT_FALSE(Vector_Parse(cut, &parsed, &error)) << size;
    }
    for (size_t at = 0; at + 4 <= whole.size(); at += 4) {
        // The three values stress different mistakes: the largest positive 32-bit number, one that
        // reads as -1 when signed, and 0x40000000, which times 4 wraps to 0 in 32 bits. A huge
        // word may also land on a colour or coordinate and still be valid data, so the return
        // value is ignored.
        for (uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x40000000u}) {
            std::vector<uint8_t> damaged = whole;
            // Written low byte first, the same order in which the data stores its words.
            for (int b = 0; b < 4; ++b) damaged[at + size_t(b)] = uint8_t(huge >> (8 * b));
            (void)Vector_Parse(damaged, &parsed, &error);
        }
    }
}

// --- gradients --------------------------------------------------------------------------------

TEST(VectorGradient, ColoursBetweenStopsFollowTheIntegerBlend) {
    Vector_Fill fill;
    fill.stops = {{0, 0xFF000000u}, {255, 0x80FF40C8u}};
    // t = 128: each channel p x 128 / 256 + 128 x q / 256.
    const uint32_t mid = Vector_GradientColour(fill, 128);
    // In numbers, alpha is 127 + 64 = 191. The colour channels of the first stop are 0, so only
    // the second stop counts there: red 127, green 32, blue 100.
    EXPECT_EQ(mid >> 24, (255u * 128 / 256) + (128u * 0x80 / 256));
    EXPECT_EQ(mid >> 16 & 0xFF, 128u * 0xFF / 256);
    EXPECT_EQ(mid >> 8 & 0xFF, 128u * 0x40 / 256);
    EXPECT_EQ(mid & 0xFF, 128u * 0xC8 / 256);
    EXPECT_EQ(Vector_GradientColour(fill, 0), 0xFF000000u);
    // The last stop must come through exactly. A weight of 255 out of 256 would already turn its
    // red from 255 into 255 x 255 / 256 = 254.
    EXPECT_EQ(Vector_GradientColour(fill, 255), 0x80FF40C8u);
    // Ratios are clamped to 0..255.
    EXPECT_EQ(Vector_GradientColour(fill, 900), 0x80FF40C8u);
    EXPECT_EQ(Vector_GradientColour(fill, -5), 0xFF000000u);

    Vector_Fill inner;
    // Two stops at the same ratio leave a span of zero between them, which cannot be divided by to
    // find a blend weight.
    inner.stops = {{100, 0xFF112233u}, {100, 0xFF445566u}, {200, 0xFF778899u}};
    EXPECT_EQ(Vector_GradientColour(inner, 50), 0xFF112233u);  // below the first stop
    EXPECT_EQ(Vector_GradientColour(inner, 100), 0xFF112233u); // equal ratios: t = 0 keeps the earlier stop
    EXPECT_EQ(Vector_GradientColour(inner, 250), 0xFF778899u); // past the last stop
    // A fill without stops gives fully transparent black instead of reading a first stop that is
    // not there.
    EXPECT_EQ(Vector_GradientColour(Vector_Fill{}, 10), 0u);
}

TEST(VectorGradient, LookupPixelsOfLinearAndRadialGradients) {
    Vector_Fill fill;
    fill.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels = Vector_GradientPixels(fill, &width, &height);
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 1);
    // The linear lookup is one row in which the column is the ratio itself, so each pixel equals
    // the colour computed for that ratio.
    for (int32_t i : {0, 1, 100, 255}) EXPECT_EQ(pixels[size_t(i)], Vector_GradientColour(fill, i)) << i;

    fill.gradient_kind = VECTOR_GRADIENT_RADIAL;
    pixels = Vector_GradientPixels(fill, &width, &height);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 64);
    // Pixels are stored row by row, so the index is y x 64 + x. The centre is at (31, 31) with a
    // radius of 31: column 62 of that row reaches ratio 255, and column 63 would give 263 and is
    // clamped.
    EXPECT_EQ(pixels[31 * 64 + 31], Vector_GradientColour(fill, 0));
    // (0, 0): sqrt(1922) / 31 x 255 = 360, clamped to 255.
    EXPECT_EQ(pixels[0], Vector_GradientColour(fill, 255));
    // (31 + 10, 31): ratio truncate(10 / 31 x 255) = 82.
    EXPECT_EQ(pixels[31 * 64 + 41], Vector_GradientColour(fill, 82));

    // An unknown gradient kind gives no pixels at all; it does not fall back to one of the two
    // known kinds.
    fill.gradient_kind = 7;
    EXPECT_TRUE(Vector_GradientPixels(fill, &width, &height).empty());
}

// --- bitmaps ------------------------------------------------------------------------------------

using image_encoders::Bytes;

// A 2 x 2 image: red, green / blue, half-transparent white, as the decoders give it.
const uint32_t kVectorReadTest_Pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};

// Unpacks the test pixels into separate bytes in the order red, green, blue, alpha. For example,
// 0x80FFFFFF becomes FF FF FF 80, or FF FF FF FF when opaque is set.
Bytes VectorReadTest_Rgba(bool opaque) {
    Bytes rgba;
    for (uint32_t pixel : kVectorReadTest_Pixels) {
        rgba.push_back(uint8_t(pixel >> 16));
        rgba.push_back(uint8_t(pixel >> 8));
        rgba.push_back(uint8_t(pixel));
        rgba.push_back(opaque ? 0xFF : uint8_t(pixel >> 24));
    }
    return rgba;
}

// A flat 8 x 8 JPEG of one colour (JPEG keeps flat blocks nearly exact).
Bytes VectorReadTest_Jpeg() {
    Bytes samples;
    // 64 pixels of three samples each. With full alpha the colour is 0xFF2080E0, the value the
    // JPEG cases expect.
    for (int i = 0; i < 64; ++i) samples.insert(samples.end(), {0x20, 0x80, 0xE0});
    return image_encoders::EncodeJPEG(8, 8, 3, samples);
}

Bytes VectorReadTest_Deflate(const Bytes& bytes) {
    // The size is passed both ways: compress reads it as the room available and writes back the
    // number of bytes used. The buffer starts at the worst case and is cut to that number
    // afterwards, so no stray bytes follow the stream.
    uLongf size = compressBound(uLong(bytes.size()));
    Bytes packed(size);
    compress(packed.data(), &size, bytes.data(), uLong(bytes.size()));
    packed.resize(size);
    return packed;
}

// Compares the four channels one at a time, alpha included. They are turned into int first, since
// an unsigned difference below zero would wrap to a huge number. A tolerance of 0 asks for equal
// pixels.
bool VectorReadTest_Near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) return false;
    return true;
}

TEST(VectorBitmap, EveryFormatGivesItsPixels) {
    const Bytes jpeg = VectorReadTest_Jpeg();
    ASSERT_FALSE(jpeg.empty());
    // The JPEG split where its frame starts: the tables end with EOI, the image starts with SOI.
    size_t frame = 2;
    while (frame + 1 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    // The search above starts after the two bytes of SOI and stops at the marker FF C0 that opens
    // a baseline frame. All before it goes into the tables and the rest into the image, so the
    // decoder must join the two to get a whole JPEG.
    Bytes tables(jpeg.begin(), jpeg.begin() + ptrdiff_t(frame));
    tables.insert(tables.end(), {0xFF, 0xD9});
    Bytes image = {0xFF, 0xD8};
    image.insert(image.end(), jpeg.begin() + ptrdiff_t(frame), jpeg.end());

    image_encoders::PNGImage png;
    png.width = png.height = 2;
    png.rows = VectorReadTest_Rgba(false);
    const Bytes png_bytes = image_encoders::EncodePNG(png);
    image_encoders::GIFImage gif_image;
    gif_image.screenWidth = gif_image.screenHeight = gif_image.width = gif_image.height = 2;
    gif_image.globalColours = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0xFF, 0xFF, 0xFF}};
    gif_image.indices = {0, 1, 2, 3};
    const Bytes gif = image_encoders::EncodeGIF(gif_image);
    // Palette indices, rows padded to 4 bytes; entries red, green, blue, alpha.
    const Bytes indices = {0, 1, 0, 0, 2, 3, 0, 0};
    // The same 16 bytes serve as palette and as raw pixels. Palette entry i is test pixel i, so
    // the indices 0, 1, 2, 3 produce the same four pixels as the raw data.
    const Bytes palette = VectorReadTest_Rgba(false);
    const Bytes raw = VectorReadTest_Rgba(false);
    const uint32_t flat = 0xFF2080E0u;

    struct Case {
        int32_t format;
        Bytes data, alpha, palette;
        // When set, the shared JPEG tables are passed along with the data; otherwise the data has
        // to decode by itself.
        bool with_tables;
        std::vector<uint32_t> expected;
        int tolerance;
    };
    const std::vector<uint32_t> four(std::begin(kVectorReadTest_Pixels), std::end(kVectorReadTest_Pixels));
    // A GIF colour has no partial alpha, so the last pixel comes back as opaque white and not half
    // transparent.
    const std::vector<uint32_t> opaque_gif = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // Format 0 appears twice, once split from its tables and once as a complete JPEG. In format 2
    // the separate plane supplies alpha 0x40 while the colour stays 0x2080E0, so the colour is not
    // multiplied by the alpha.
    const std::vector<Case> cases = {
        {0, image, {}, {}, true, std::vector<uint32_t>(64, flat), 8},
        {0, jpeg, {}, {}, false, std::vector<uint32_t>(64, flat), 8},
        {1, jpeg, {}, {}, false, std::vector<uint32_t>(64, flat), 8},
        {2, jpeg, VectorReadTest_Deflate(Bytes(64, 0x40)), {}, false, std::vector<uint32_t>(64, 0x402080E0u), 8},
        {3, png_bytes, {}, {}, false, four, 0},
        {4, gif, {}, {}, false, opaque_gif, 0},
        {5, indices, {}, palette, false, four, 0},
        {8, indices, {}, palette, false, four, 0},
        {6, raw, {}, {}, false, four, 0},
        {7, raw, {}, {}, false, four, 0},
        {9, raw, {}, {}, false, four, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Vector_BitmapSource source;
        source.format = c.format;
        // The source says 2 x 2 even for the 8 x 8 JPEGs, which must still give 64 pixels. For
        // those the size comes from the image itself, not from these fields.
        source.width = source.height = 2;
        source.data = c.data;
        source.alpha = c.alpha;
        source.palette = c.palette;
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = Vector_DecodeBitmap(
            source, c.with_tables ? std::span<const uint8_t>(tables) : std::span<const uint8_t>(), &width, &height);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // pixels by the decoded count.
        ASSERT_EQ(pixels.size(), c.expected.size());
        EXPECT_EQ(size_t(width) * size_t(height), c.expected.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_TRUE(VectorReadTest_Near(pixels[i], c.expected[i], c.tolerance))
                << std::hex << pixels[i] << " at " << i << ", expected " << c.expected[i];
    }
}

TEST(VectorBitmap, UndecodablePixelsGiveNothingAndReadNothingOutside) {
    const Bytes jpeg = VectorReadTest_Jpeg();
    struct Case {
        const char* name;
        int32_t format;
        Bytes data, alpha, palette;
    };
    // Many of the cases miss by very little: an alpha plane of 63 or 65 bytes where 64 pixels need
    // 64, index 4 in a palette of four entries, 15 raw bytes where 2 x 2 pixels need 16.
    const Case cases[] = {
        {"alpha plane inflating short", 2, jpeg, VectorReadTest_Deflate(Bytes(63, 0x40)), {}},
        {"alpha plane inflating long", 2, jpeg, VectorReadTest_Deflate(Bytes(65, 0x40)), {}},
        {"alpha plane not a zlib stream", 2, jpeg, Bytes(12, 0x55), {}},
        {"palette index past the palette", 5, {0, 1, 0, 0, 2, 4, 0, 0}, {}, VectorReadTest_Rgba(false)},
        {"palette indices short", 8, {0, 1, 0, 0, 2}, {}, VectorReadTest_Rgba(false)},
        {"raw data short", 6, Bytes(15, 0xFF), {}, {}},
        {"format above 9", 10, Bytes(16, 0xFF), {}, {}},
        {"negative format", -1, Bytes(16, 0xFF), {}, {}},
        {"not a PNG", 3, Bytes(16, 0x89), {}, {}},
        {"not a GIF", 4, Bytes(16, 0x47), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector_BitmapSource source;
        source.format = c.format;
        source.width = source.height = 2;
        // Exact-size copies, so that any read past them is a read past an allocation.
        const Bytes data = c.data, alpha = c.alpha, palette = c.palette;
        source.data = data;
        source.alpha = alpha;
        source.palette = palette;
        // Starting from -1 shows that the decoder itself sets both sizes to 0 when it fails.
        int32_t width = -1, height = -1;
        EXPECT_TRUE(Vector_DecodeBitmap(source, {}, &width, &height).empty());
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    Vector_BitmapSource huge;
    huge.format = 6;
    // 2^20 x 2^20 is 2^40 pixels. Multiplied in 32 bits that wraps to 0, which would agree with
    // the empty data, so the size has to be worked out in a wider type or limited first.
    huge.width = 1 << 20;
    huge.height = 1 << 20;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(Vector_DecodeBitmap(huge, {}, &width, &height).empty());
}

// --- a sprite taking the data ---------------------------------------------------------------------

class VectorSpriteLoad : public gfx::test::RecordingGraphics {};

TEST_F(VectorSpriteLoad, AFileWithoutMasksIsNotPreciseAndIsSizedByItsBounds) {
    VectorDef vector = VectorReadTest_OneRectangle();
    vector.bounds = {-40, 250, -20, 130}; // pixels -2, 12.5, -1, 6.5
    const std::vector<uint8_t> bytes = gamefile::EncodeVectorData(vector);
    CSprite sprite;
    std::string error;
    ASSERT_TRUE(sprite.LoadVector(bytes, 3, 4, &error)) << error;
    EXPECT_EQ(sprite.frame_count, 1);
    EXPECT_FALSE(sprite.precise);
    EXPECT_FALSE(sprite.masks_ready);
    // The size is the right and bottom edge cut to whole pixels, 12.5 to 12 and 6.5 to 6. It is
    // counted from 0, not from the left edge at -2, which would have given 14.
    EXPECT_EQ(sprite.width, 12);
    EXPECT_EQ(sprite.height, 6);
    // The sprite's box runs left, top, right, bottom, unlike the left, right, top, bottom of the
    // definition.
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{-2, -1, 12, 6}));
    EXPECT_EQ(sprite.origin_x, 3);
    EXPECT_EQ(sprite.origin_y, 4);
    EXPECT_TRUE(sprite.transparent);
    EXPECT_TRUE(sprite.preload);
    EXPECT_EQ(sprite.bbox_mode, SPRITE_BBOX_AUTOMATIC);
    // The farthest box corner from (3, 4) is (12, -1): sqrt(81 + 25) = 10.29, truncated.
    EXPECT_EQ(sprite.bounding_radius, 10);
}

TEST_F(VectorSpriteLoad, AFileWithMasksIsPreciseAndTakesTheMaskSize) {
    VectorDef vector = VectorReadTest_OneRectangle();
    vector.mask_width = 6;
    vector.mask_height = 2;
    vector.masks = {gamefile::VectorRunLengthMask({0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1})};
    CSprite sprite;
    // Turned off beforehand to show that the load switches it on when masks are present.
    sprite.precise = false;
    ASSERT_TRUE(sprite.LoadVector(gamefile::EncodeVectorData(vector), 0, 0));
    EXPECT_TRUE(sprite.precise);
    // The definition's bounds would make the sprite 11 pixels wide (220 / 20), but the mask size
    // takes precedence.
    EXPECT_EQ(sprite.width, 6);
    EXPECT_EQ(sprite.height, 2);
    ASSERT_TRUE(sprite.masks_ready);
    ASSERT_EQ(sprite.masks.size(), 1u);
    // The run-length data is unpacked to one byte per pixel, row by row: the first six values are
    // the upper row, the last six the lower.
    EXPECT_EQ(sprite.masks[0], (std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    // The last two arguments are the point. The mask cell at (1, 0) is set and hits; the one at
    // (0, 0) is clear and misses.
    EXPECT_TRUE(sprite.CollidePoint(0, nullptr, 0, 0, 1, 1, 0, 1, 0));
    EXPECT_FALSE(sprite.CollidePoint(0, nullptr, 0, 0, 1, 1, 0, 0, 0));
}

TEST_F(VectorSpriteLoad, AGameFileSpriteKeepsItsRecordBoxUnlessPrecise) {
    VectorDef vector = VectorReadTest_OneRectangle();
    vector.bounds = {0, 200, 0, 100};
    const std::vector<uint8_t> bytes = gamefile::EncodeVectorData(vector);
    for (bool precise : {false, true}) {
        SCOPED_TRACE(precise);
        CSprite sprite;
        // With this flag set, the load treats the values already in the sprite as the ones to
        // keep, so they must be filled in before the call.
        sprite.vector_from_game_file = true;
        sprite.precise = precise;
        sprite.bbox = Sprite_Rect{1, 2, 3, 4};
        sprite.bbox_mode = SPRITE_BBOX_MANUAL;
        sprite.preload = false;
        sprite.origin_x = 7;
        ASSERT_TRUE(sprite.LoadVector(bytes, 9, 9));
        EXPECT_EQ(sprite.precise, precise);
        // The mode and the preload flag stay as the record had them in both passes, whereas a
        // sprite loaded without the flag ends up automatic and preloaded.
        EXPECT_EQ(sprite.bbox_mode, SPRITE_BBOX_MANUAL);
        EXPECT_FALSE(sprite.preload);
        // A precise sprite takes its box from the bounds, 200 / 20 = 10 and 100 / 20 = 5, and its
        // origin from the arguments. One that is not precise keeps both from the record.
        EXPECT_EQ(sprite.bbox, precise ? (Sprite_Rect{0, 0, 10, 5}) : (Sprite_Rect{1, 2, 3, 4}));
        EXPECT_EQ(sprite.origin_x, precise ? 9 : 7);
        // The box decides the size of the sprite all the same.
        EXPECT_EQ(sprite.width, 10);
    }
}

TEST_F(VectorSpriteLoad, GradientAndBitmapTexturesAreMadeAtLoadAndFreedWithTheData) {
    VectorDef vector = VectorReadTest_OneRectangle();
    vector.items[0].subshapes[0].fills.push_back(
        gamefile::VectorGradientFill(1, {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}}));
    VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 3;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 2;
    bitmap.data = VectorReadTest_Rgba(false);
    // The copy also keeps id 3, so the list holds two items with the same id. The lookup further
    // down must return the first of them.
    VectorItemDef broken = bitmap;
    broken.data.resize(7); // short raw data: no texture
    vector.items.push_back(bitmap);
    vector.items.push_back(broken);
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVector(gamefile::EncodeVectorData(vector), 0, 0));
    // Fill 0 is the solid red of the rectangle, so the gradient is fill 1. Both texture numbers
    // are copied out now because Clear empties the items they are stored in.
    const int32_t lookup = sprite.vector_items[0].subshapes[0].fills[1].texture;
    const int32_t pixels = sprite.vector_items[1].texture;
    ASSERT_TRUE(GR_Texture_Exists(lookup));
    ASSERT_TRUE(GR_Texture_Exists(pixels));
    // 64 is the width of the radial lookup; a linear one would be 256 wide.
    EXPECT_EQ(GR_Texture_Entry(lookup)->width, 64);
    EXPECT_EQ(sprite.vector_items[1].width, 2);
    // Pixels that cannot be decoded, here 7 bytes of the 16 needed, cost only this item its
    // texture. The load as a whole still succeeds.
    EXPECT_EQ(sprite.vector_items[2].texture, -1);
    EXPECT_EQ(sprite.vector_items[0].subshapes[0].fills[0].texture, -1); // a solid fill has none
    EXPECT_EQ(sprite.FindVectorItem(3), &sprite.vector_items[1]);
    EXPECT_EQ(sprite.FindVectorItem(4), nullptr);
    // Clear must release the textures before it drops the items, since the items hold the texture
    // numbers.
    sprite.Clear();
    EXPECT_FALSE(GR_Texture_Exists(lookup));
    EXPECT_FALSE(GR_Texture_Exists(pixels));
    EXPECT_TRUE(sprite.vector_items.empty());
    EXPECT_EQ(sprite.vector_frames, nullptr);
}

TEST_F(VectorSpriteLoad, BadDataLeavesTheSpriteWithoutVectorData) {
    VectorDef vector = VectorReadTest_OneRectangle();
    // The definition has a single item, so index 4 points past the list and the parser refuses
    // everything.
    vector.frames[0].placements[0].item = 4;
    CSprite sprite;
    std::string error;
    EXPECT_FALSE(sprite.LoadVector(gamefile::EncodeVectorData(vector), 0, 0, &error));
    EXPECT_NE(error.find("placement item index 4"), std::string::npos) << error;
    EXPECT_FALSE(sprite.HasVectorData());
    // An empty span is an ordinary refusal as well.
    EXPECT_FALSE(sprite.LoadVector(std::span<const uint8_t>(), 0, 0, &error));
}

// --- the shape collision test ----------------------------------------------------------------------

class VectorCollision : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        // The base class goes first, so that the recording graphics are set up before the sprite
        // loads.
        RecordingGraphics::SetUp();
        // Item 5: a square of 0..200 twentieths (10 pixels) with a stroke around the outside.
        VectorDef vector;
        VectorItemDef square = gamefile::VectorShapeItem(5, gamefile::VectorSolidFill(0xFFFFFFFFu),
                                                         gamefile::VectorRectangleMesh(0, 0, 200, 200));
        VectorMeshDef& mesh = square.subshapes[0].meshes[0];
        square.subshapes[0].line_colours = {0xFF000000u};
        mesh.line = 0;
        // In pixels the stroke triangle is (10, 0), (20, 0), (20, 10), outside the filled square.
        // A point there tells a fill test from one that also counts strokes.
        mesh.stroke_points = {{200, 0}, {400, 0}, {400, 200}};
        mesh.stroke_triangles = {{0, 1, 2}};
        vector.items.push_back(square);
        // A bitmap without pixels, there only so that id 6 names an item that is not a shape.
        VectorItemDef bitmap;
        bitmap.type = 2;
        bitmap.id = 6;
        vector.items.push_back(bitmap);
        // The frame places nothing. The collision test names its item by id, so it needs no
        // placement.
        vector.frames.push_back({});
        ASSERT_TRUE(m_sprite.LoadVector(gamefile::EncodeVectorData(vector), 0, 0));
    }
    CSprite m_sprite;
};

TEST_F(VectorCollision, PointsInAndOutOfARotatedScaledShape) {
    struct Case {
        float x, y, angle, xscale, yscale, px, py;
        bool hit;
    };
    // The point can be taken back into the shape's own space, where the square covers 0 to 10.
    // With x scale 2, 118 gives 18 / 2 = 9, a hit, and 121 gives 10.5, a miss. Turned by 90
    // degrees with scale 3, the stretched side runs upwards: y 75 is 25 / 3 = 8.3, a hit, and y 65
    // is 35 / 3 = 11.7, a miss. With scale -1, -5 becomes 5.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 5, 5, true},
        {0, 0, 0, 1, 1, 15, 5, false}, // on the stroke only
        {0, 0, 0, 1, 1, -1, 5, false},
        {100, 50, 0, 2, 1, 118, 55, true},
        {100, 50, 0, 2, 1, 121, 55, false},
        // Turned 90 degrees counter-clockwise on screen: the square lies above and right of (x, y).
        {100, 100, 90, 1, 1, 105, 95, true},
        {100, 100, 90, 1, 1, 105, 105, false},
        {100, 100, 90, 3, 1, 105, 75, true},
        {100, 100, 90, 3, 1, 105, 65, false},
        {0, 0, 0, -1, 1, -5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " angle " << c.angle << " scale " << c.xscale
                                          << " point " << c.px << "," << c.py);
        EXPECT_EQ(m_sprite.CollisionShape(5, c.x, c.y, c.angle, c.xscale, c.yscale, c.px, c.py), c.hit);
    }
}

// Three ways of having no shape to test: an id that is not in the list, an id that belongs to a
// bitmap, and a sprite that never loaded vector data. Each is a plain miss. The point (5, 5) in
// the last case would hit the fixture's own item 5.
TEST_F(VectorCollision, AMissingOrNonShapeItemNeverHits) {
    EXPECT_FALSE(m_sprite.CollisionShape(99, 0, 0, 0, 1, 1, 5, 5));
    EXPECT_FALSE(m_sprite.CollisionShape(6, 0, 0, 0, 1, 1, 0, 0));
    CSprite bitmap;
    EXPECT_FALSE(bitmap.CollisionShape(5, 0, 0, 0, 1, 1, 5, 5));
}

} // namespace
