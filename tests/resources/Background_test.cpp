// Backgrounds: the BGND reader in both record layouts, the table, images added and replaced at
// run time, copies that take their own pixels, the drawing back ends and URL loads.
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "ds/Async_Requests.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "imageseeds/ImageSeeds_Encoders.h"
#include "resources/Background_Main.h"
#include "resources/Resources_Hooks.h"
#include "support/Chunk_Input_Fixture.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Tests the background table by loading hand-made chunks, adding images at run time and reading
// back sizes, pixels, textures and drawn quads. A built chunk carries its bytes, where its body
// lies and which record layout it uses; Load hands these to the reader, which fills the global
// table the tests then query by index. Loaded page entries point into the image bytes, so the
// image must outlive their use. The fixtures empty the table around each test, and a file-based
// one adds a temporary folder. URL loads run against a fake client and a fake map service, with
// the test itself playing the part of the finished download.
struct BuiltBackgrounds {
    std::vector<uint8_t> image;
    uint32_t body = 0, length = 0;
    uint32_t entry = 0;
    bool version2 = false;
};

// Makes a whole file with one page entry, so a definition can refer to entry 0 or to none. That
// entry is a 6 x 4 cut at (2, 2) on the page, placed at (1, 2) inside a 10 x 8 image. The offsets
// are asked for after Build, once the file is laid out.
BuiltBackgrounds Build(const std::vector<gamefile::BackgroundDef>& backgrounds, bool version2) {
    gamefile::Writer writer;
    writer.Header({.major = version2 ? 2 : 1});
    const int section = writer.Backgrounds(backgrounds);
    writer.PageEntries({{.x = 2,
                         .y = 2,
                         .width = 6,
                         .height = 4,
                         .target_x = 1,
                         .target_y = 2,
                         .target_width = 6,
                         .target_height = 4,
                         .full_width = 10,
                         .full_height = 8,
                         .page = 0}});
    writer.Strings();
    BuiltBackgrounds built;
    built.image = writer.Build();
    built.body = writer.BodyOffset(section);
    // A chunk's length is stored in the four bytes just before its body.
    std::memcpy(&built.length, built.image.data() + built.body - 4, 4);
    built.entry = writer.PageEntryOffset(0);
    built.version2 = version2;
    return built;
}

// The layout flag is passed along by hand, since the input is made from the chunk's range alone
// and the file header that holds the version is not consulted here.
bool Load(BuiltBackgrounds& built, std::string* error) {
    ChunkInput input = Chunk_InputOver(built.image, "BGND", built.body, built.length);
    input.version2 = built.version2;
    return Background_LoadChunk(input, error);
}

// Low byte first, the order the format stores words in, whatever the host's own order is.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A version-2 chunk at the start of its own image: a tile set of 3 tiles of 2 frames each
// (frames 0..5) and a record of tile-set data version 1, then a page entry and the names.
BuiltBackgrounds Version2Chunk() {
    // Byte plan: the count and two record offsets take 12 bytes, record 0 takes 88 (14 words, an
    // 8-byte length, 6 frame words), record 1 takes 24, the page entry 24, and the names follow at
    // 148. Adding a field means changing these sums as well, because the offsets are written
    // before the data they point to.
    std::vector<uint8_t> b;
    PutWord(b, 2);
    PutWord(b, 12);
    PutWord(b, 12 + 88);
    const uint32_t entry = 12 + 88 + 24, names = entry + 24;
    // Record 0: name, flags, entry, data version 2, the set, an unread word, the frame length.
    for (uint32_t word : {names, 0u, 0u, 1u, entry, 2u, 16u, 8u, 2u, 1u, 4u, 2u, 3u, 0u}) PutWord(b, word);
    // Larger than 32 bits on purpose: the high word is 28 and the low word has its top bit set, so
    // a reader that drops the high half or sign-extends the low one gets a different number.
    const uint64_t length = 123456789012ull;
    PutWord(b, uint32_t(length));
    PutWord(b, uint32_t(length >> 32));
    // Frames are stored tile by tile, so tile 2, frame 1 is at 2 * 2 + 1 = 5, and as the values
    // count up it also reads 5.
    for (uint32_t frame = 0; frame < 6; ++frame) PutWord(b, frame);
    // Record 1: data version 1, no set.
    for (uint32_t word : {names + 3, 0u, 0u, 0u, 0u, 1u}) PutWord(b, word);
    // The entry is eleven 16-bit fields, 22 bytes. The last is the page, and the two before it are
    // the full size of 64 x 16 that the background reports.
    const int16_t fields[11] = {0, 0, 64, 16, 0, 0, 64, 16, 64, 16, 0};
    for (int16_t field : fields) {
        b.push_back(uint8_t(field));
        b.push_back(uint8_t(uint16_t(field) >> 8));
    }
    // Pads the 22-byte entry to 24 so that the names start exactly where the records say.
    b.resize(names, 0);
    // The explicit length keeps the zero inside the literal, which ends "ts" and puts "old" at
    // names + 3; the push after the loop ends "old".
    for (char c : std::string("ts\0old", 6)) b.push_back(uint8_t(c));
    b.push_back(0);
    BuiltBackgrounds built;
    built.image = b;
    // The image is nothing but the chunk body, so offsets in the chunk and in the image are the
    // same. The length takes in the entry and names too.
    built.body = 0;
    built.length = uint32_t(b.size());
    built.version2 = true;
    return built;
}

class BackgroundTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Background_Reset();
    }
    // Queued quads are flushed while their textures still exist, then the backgrounds go, then the
    // remaining textures, and the device last. Another order would leave something referring to
    // what is already gone.
    void TearDown() override {
        GR_Batch_Flush();
        Background_Shutdown();
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    std::vector<GR_QuadVertex> Drawn() { return gfx::test::TakeDrawnQuads(m_device); }
};

// --- the chunk ------------------------------------------------------------------------------------------

TEST_F(BackgroundTest, Version1RecordsHaveNoTileSet) {
    gamefile::BackgroundDef sky{.name = "bg_sky", .transparent = true, .smooth = false, .preload = true, .entry = 0};
    gamefile::BackgroundDef gap{.name = "bg_gap"};
    gamefile::BackgroundDef bare{.name = "bg_bare"};
    BuiltBackgrounds built = Build({sky, gap, bare}, false);
    const uint32_t empty = 0;
    // The body starts with the count, then one offset per slot, so slot 1's offset is at byte 8. A
    // zero there marks the slot empty without shifting its neighbours: the count stays 3 and
    // "bg_bare" keeps index 2.
    std::memcpy(built.image.data() + built.body + 8, &empty, 4); // slot 1 is empty
    std::string error;
    ASSERT_TRUE(Load(built, &error)) << error;
    ASSERT_EQ(Background_Count(), 3);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_EQ(Background_Find("bg_bare"), 2);
    const CBackground* background = Background_Data(0);
    EXPECT_EQ(background->GetWidth(), 10); // the entry's untrimmed size
    EXPECT_EQ(background->GetHeight(), 8);
    EXPECT_TRUE(background->GetTransparent());
    EXPECT_TRUE(background->GetPreload());
    // Comparing addresses shows that the entry is used in place in the file image and not copied.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(background->GetPageEntry()), built.image.data() + built.entry);
    EXPECT_EQ(background->TileSet().tileCount, 0);
    EXPECT_EQ(background->TileSet().tileWidth, 0);
    // A record without a page entry still loads, with size 0.
    EXPECT_EQ(Background_Data(2)->GetWidth(), 0);
}

TEST_F(BackgroundTest, Version2RecordsCarryTheirTileSet) {
    BuiltBackgrounds built = Version2Chunk();
    std::string error;
    ASSERT_TRUE(Load(built, &error)) << error;
    const SBackgroundRecord& set = Background_Data(0)->TileSet();
    EXPECT_EQ(set.tileWidth, 16);
    EXPECT_EQ(set.borderY, 1);
    EXPECT_EQ(set.tileColumns, 4);
    EXPECT_EQ(set.frameLength, 123456789012ll);
    EXPECT_EQ(Background_Data(0)->TileFrame(2, 1), 5u);
    // Tiles run from 0 to 2, so tile 3 has no frames and the lookup answers 0 instead of reading
    // past the table.
    EXPECT_EQ(Background_Data(0)->TileFrame(3, 0), 0u); // out of range
    EXPECT_EQ(Background_Data(1)->TileSet().tileCount, 0);
    EXPECT_EQ(Background_Find("old"), 1);
    EXPECT_EQ(Background_Data(0)->GetWidth(), 64);
}

TEST_F(BackgroundTest, ChunksThatLieAreRefused) {
    gamefile::BackgroundDef plain{.name = "bg", .entry = 0};
    struct Fault {
        const char* name;
        bool version2;
        std::function<void(BuiltBackgrounds&)> damage;
        const char* message;
    };
    // Reads a word at an offset from the start of the image. At body + 4 that is the offset of
    // record 0, whose first word is in turn the offset of its name.
    auto word = [](BuiltBackgrounds& b, size_t at) {
        uint32_t value;
        std::memcpy(&value, b.image.data() + at, 4);
        return value;
    };
    auto set = [](BuiltBackgrounds& b, size_t at, uint32_t value) { std::memcpy(b.image.data() + at, &value, 4); };
    // Each entry breaks one word of a good chunk. The record fault points 4 bytes before the
    // chunk's end, where no record fits. In the version-2 record, byte 16 is the page entry, byte
    // 44 the frames per tile and byte 48 the tile count. With 0x7FFFFFFF tiles of 2 frames at 4
    // bytes, the table size taken in 32 bits would wrap to -8, so the check has to hold up against
    // overflow as well as plain excess.
    const Fault faults[] = {
        {"count", false, [&](BuiltBackgrounds& b) { set(b, b.body, 1000000); }, "runs past the chunk"},
        {"record", false, [&](BuiltBackgrounds& b) { set(b, b.body + 4, b.body + b.length - 4); }, "runs past"},
        {"name", false, [&](BuiltBackgrounds& b) { set(b, word(b, b.body + 4), 0xFFFFFFF0u); }, "name offset"},
        {"entry", false, [&](BuiltBackgrounds& b) { set(b, word(b, b.body + 4) + 16, 3); }, "does not hold"},
        {"tile table", true, [&](BuiltBackgrounds& b) { set(b, word(b, b.body + 4) + 48, 0x7FFFFFFF); },
         "tile-frame table"},
        {"negative tiles", true, [&](BuiltBackgrounds& b) { set(b, word(b, b.body + 4) + 44, 0xFFFFFFFFu); },
         "tile-frame table"},
    };
    for (const Fault& fault : faults) {
        // A fresh chunk for each fault keeps one fault's damage out of the next.
        BuiltBackgrounds built = fault.version2 ? Version2Chunk() : Build({plain}, false);
        fault.damage(built);
        std::string error;
        EXPECT_FALSE(Load(built, &error)) << fault.name;
        // The message says what is wrong; the load names the chunk, once.
        EXPECT_EQ(error.find("BGND chunk"), std::string::npos) << error;
        EXPECT_NE(error.find(fault.message), std::string::npos) << fault.name << ": " << error;
        // A refused chunk leaves no slots behind, not even for a record that came before the bad
        // one.
        EXPECT_EQ(Background_Count(), 0);
    }
}

// --- the table and run-time images ---------------------------------------------------------------------

TEST_F(BackgroundTest, DeletedBackgroundsAreGoneForGood) {
    // Deleting empties the slot but does not remove it: the count is still 1 at the end. The dead
    // index is then refused as a source: a second delete and an assign return false, a duplicate
    // returns -1, and the old name is no longer found.
    const int32_t index = Background_AddEmpty();
    EXPECT_STREQ(Background_GetName(index), "__newbackground0");
    EXPECT_TRUE(Background_Delete(index));
    EXPECT_FALSE(Background_Delete(index));
    EXPECT_STREQ(Background_GetName(index), "<undefined>");
    EXPECT_EQ(Background_Find("__newbackground0"), -1);
    EXPECT_EQ(Background_Duplicate(index), -1);
    EXPECT_FALSE(Background_Assign(index, index));
    EXPECT_EQ(Background_Count(), 1);
}

TEST_F(BackgroundTest, ColourBackgroundKeepsTheSizeAskedFor) {
    CBackground* background = Background_Data(Background_AddEmpty());
    // The asked-for width of -5 is reported back unchanged, while the bitmap behind it is raised
    // to 1 pixel, so a real texture can still be made.
    background->CreateColour(-5, 3, 0x00FF00, false);
    EXPECT_EQ(background->GetWidth(), -5);
    ASSERT_NE(background->GetBitmap(), nullptr);
    EXPECT_EQ(background->GetBitmap()->GetWidth(), 1);
    EXPECT_TRUE(GR_Texture_Exists(background->GetTextureId()));
    ASSERT_TRUE(background->OwnsPageEntry());
    // The background's own entry must name its own texture, because drawing goes through the
    // entry.
    EXPECT_EQ(background->GetPageEntry()->texture, background->GetTextureId());
    EXPECT_EQ(background->GetTexture(), background->GetTextureId());
}

TEST_F(BackgroundTest, StretchingToNothingDrawsNothing) {
    CBackground* background = Background_Data(Background_AddEmpty());
    background->CreateColour(4, 4, 0xFFFFFF, false);
    // A zero width and a negative height are each enough to drop the draw; neither mirrors the
    // image.
    background->DrawStretched(0, 0, 0, 10, 0xFFFFFF, 1);
    background->DrawStretched(0, 0, 10, -1, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty());
    // The counterpart with a real size shows that the empty result above came from the sizes. Two
    // triangles make 6 vertices, and the third is the far corner: 10 + 8 = 18, 20 + 2 = 22.
    background->DrawStretched(10, 20, 8, 2, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x, 18.0f);
    EXPECT_FLOAT_EQ(v[2].y, 22.0f);
}

TEST_F(BackgroundTest, DuplicatingAPageBackgroundTakesItsPixelsAndKeepsItsSize) {
    // A 16 x 16 page whose texels count up; the entry cuts 6 x 4 at (2, 2) out of a 10 x 8 image.
    std::vector<uint32_t> pixels(16 * 16);
    // Each texel holds its own index, row * 16 + column, under full alpha, so a copied pixel tells
    // where it came from.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i);
    const int32_t page =
        GR_Texture_CreateFromPixels(16, 16, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
    BuiltBackgrounds built = Build({{.name = "bg_page", .entry = 0}}, false);
    int16_t texture = int16_t(page);
    // The page number is the last of the entry's eleven 16-bit fields, at byte 20. The file says
    // page 0, and this points it at the texture just made.
    std::memcpy(built.image.data() + built.entry + 20, &texture, 2);
    std::string error;
    ASSERT_TRUE(Load(built, &error)) << error;
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GE(copy, 1);
    CBackground* background = Background_Data(copy);
    ASSERT_NE(background->GetBitmap(), nullptr);
    const CBitmap32& bitmap = *background->GetBitmap();
    EXPECT_EQ(bitmap.GetWidth(), 10);
    EXPECT_EQ(bitmap.GetHeight(), 8);
    // The trimmed part sits at (1, 2); the border is transparent.
    EXPECT_EQ(bitmap.GetData()[0], 0u);
    // Image pixel (1, 2) comes from page texel (2, 2), which is 2 * 16 + 2 = 34. The next line
    // checks the opposite corner: (6, 5) comes from (7, 5), which is 87. Together they pin both
    // the offset and the extent of the cut.
    EXPECT_EQ(bitmap.GetData()[2 * 10 + 1], 0xFF000000u | (2 * 16 + 2));
    EXPECT_EQ(bitmap.GetData()[5 * 10 + 6], 0xFF000000u | (5 * 16 + 7));
    EXPECT_TRUE(background->OwnsPageEntry());
    EXPECT_TRUE(GR_Texture_Exists(background->GetTextureId()));
    EXPECT_EQ(background->GetWidth(), 10);
    // The source keeps its shared entry.
    EXPECT_FALSE(Background_Data(0)->OwnsPageEntry());
    GR_Texture_Free(page);
}

class BackgroundFileTest : public BackgroundTest {
protected:
    void SetUp() override {
        BackgroundTest::SetUp();
        // The process id in the name keeps test runs going on at the same time out of each other's
        // files.
        m_folder = std::filesystem::temp_directory_path() / ("runner_background_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        BackgroundTest::TearDown();
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = m_folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    // Makes a one-colour PNG. The shifts 16, 8, 0, 24 take red, green, blue and alpha out of
    // 0xAARRGGBB in PNG's byte order, so 0xFFFF0000 is written as 255, 0, 0, 255.
    static std::vector<uint8_t> Png(int width, int height, uint32_t argb) {
        image_encoders::PNGImage image{width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
        for (int i = 0; i < width * height; ++i)
            for (int shift : {16, 8, 0, 24}) image.rows.push_back(uint8_t(argb >> shift));
        return image_encoders::EncodePNG(image);
    }
    std::filesystem::path m_folder;
};

TEST_F(BackgroundFileTest, AddingFromAFile) {
    const std::string path = Write("red.png", Png(3, 2, 0xFFFF0000u));
    const int32_t index = Background_Add(path.c_str(), false, false, false);
    ASSERT_GE(index, 0);
    const CBackground* background = Background_Data(index);
    EXPECT_EQ(background->GetWidth(), 3);
    ASSERT_NE(background->GetBitmap(), nullptr);
    EXPECT_EQ(background->GetBitmap()->GetData()[0], 0xFFFF0000u);
    // A file that exists nowhere makes no slot.
    const int32_t count = Background_Count();
    // A missing file and a null name are turned down before a slot is made, which is why the count
    // must not move.
    EXPECT_EQ(Background_Add((m_folder / "missing.png").c_str(), false, false, false), -1);
    EXPECT_EQ(Background_AddAlpha((m_folder / "missing.png").c_str(), false), -1);
    EXPECT_EQ(Background_Add(nullptr, false, false, false), -1);
    EXPECT_EQ(Background_Count(), count);
    // A file that does not decode still gives its slot, empty, and a log line.
    ConsoleCapture capture;
    const std::string junk = Write("junk.png", {1, 2, 3, 4, 5});
    const int32_t empty = Background_Add(junk.c_str(), false, false, false);
    // Unlike a missing file, an undecodable one uses up the next index, so a valid index does not
    // mean there is a bitmap.
    EXPECT_EQ(empty, count);
    EXPECT_EQ(Background_Data(empty)->GetBitmap(), nullptr);
    EXPECT_NE(capture.debug.text.find("Failed to decode background data in " + junk), std::string::npos);
}

TEST_F(BackgroundFileTest, AFailedReplaceKeepsTheOldImage) {
    const int32_t index = Background_Add(Write("green.png", Png(2, 2, 0xFF00FF00u)).c_str(), false, false, false);
    const int32_t texture = Background_Data(index)->GetTextureId();
    ASSERT_TRUE(GR_Texture_Exists(texture));
    ConsoleCapture capture;
    // Two ways to fail: a file that breaks off inside the PNG signature, and one that is not
    // there. In both, the old texture, entry and pixels must survive, so the new image has to be
    // decoded before the old one is let go.
    EXPECT_FALSE(Background_Replace(index, Write("bad.png", {0x89, 'P', 'N', 'G', 0}).c_str(), false, false, false));
    EXPECT_FALSE(Background_Replace(index, (m_folder / "none.png").c_str(), false, false, false));
    const CBackground* background = Background_Data(index);
    EXPECT_EQ(background->GetTextureId(), texture);
    EXPECT_TRUE(GR_Texture_Exists(texture));
    EXPECT_EQ(background->GetPageEntry()->texture, texture);
    EXPECT_EQ(background->GetBitmap()->GetData()[0], 0xFF00FF00u);
    // A good one replaces it.
    EXPECT_TRUE(Background_Replace(index, Write("blue.png", Png(4, 1, 0xFF0000FFu)).c_str(), false, false, false));
    EXPECT_EQ(Background_Data(index)->GetWidth(), 4);
    EXPECT_EQ(Background_Data(index)->GetBitmap()->GetData()[0], 0xFF0000FFu);
}

TEST_F(BackgroundFileTest, AlphaLoadsKeepAlphaAndKeyTheBottomLeftColour) {
    // Bottom-left is half-transparent red; the rest is half-transparent green.
    image_encoders::PNGImage image{2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
    // Rows run from the top, four bytes a pixel, so the red bottom-left pixel is the third, index
    // 2. It gives the key colour and its alpha drops to 0, while green keeps 128 rather than being
    // made opaque.
    image.rows = {0, 255, 0, 128, 0, 255, 0, 128, 255, 0, 0, 128, 0, 255, 0, 128};
    const int32_t index = Background_AddAlpha(Write("alpha.png", image_encoders::EncodePNG(image)).c_str(), false);
    ASSERT_GE(index, 0);
    const uint32_t* pixels = Background_Data(index)->GetBitmap()->GetData();
    EXPECT_EQ(pixels[0] >> 24, 128u);
    EXPECT_EQ(pixels[2] >> 24, 0u);
    EXPECT_TRUE(Background_Data(index)->GetTransparent());
}

// --- URL loads -----------------------------------------------------------------------------------------

std::map<std::string, std::string> g_MapEntries;
// Stands in for the map store with a single map of fixed id 7. Creating clears the old entries, so
// the checks see just what the latest callback wrote.
int32_t MapCreate() {
    g_MapEntries.clear();
    return 7;
}
void MapDestroy(int32_t) {}
bool MapExists(int32_t id) {
    return id == 7;
}
bool MapAddReal(int32_t, const char* key, double value) {
    // Goes through an integer so that 404 is kept as "404" and not "404.000000".
    g_MapEntries[key] = std::to_string(int64_t(value));
    return true;
}
bool MapAddString(int32_t, const char* key, const char* value) {
    g_MapEntries[key] = value;
    return true;
}
const AsyncMapService kMaps{MapCreate, MapDestroy, MapExists, MapAddReal, MapAddString, nullptr};

HTTP_REQ_CONTEXT* g_Request = nullptr;
// Starts no transfer: it keeps the request so the test can set a status and run the completion
// callback when it likes. Returning true tells the caller that the request is under way.
bool FakeGet(const char* url, int32_t (*done)(HTTP_REQ_CONTEXT*, void*, int32_t*), void (*cleanup)(HTTP_REQ_CONTEXT*),
             void* userData) {
    g_Request = new HTTP_REQ_CONTEXT(url, 0, done, cleanup, userData, true);
    return true;
}

TEST_F(BackgroundTest, AUrlGivesItsSlotAtOnceAndA404LeavesItEmpty) {
    Async_SetMapService(&kMaps);
    // The current hooks are copied and one member is changed, so the others stay as they were when
    // the set is put back.
    ResourcesHooks resources = Resources_Hooks();
    resources.httpGet = FakeGet;
    Resources_SetHooks(resources);
    const int32_t index = Background_Add("http://example.invalid/bg.png", true, false, false);
    ASSERT_EQ(index, 0);
    ASSERT_NE(g_Request, nullptr);
    // The index is handed out while the download is still pending, so callers can hold a
    // background that has no image yet.
    EXPECT_EQ(Background_Data(index)->GetBitmap(), nullptr);
    g_Request->httpStatus = 404;
    int32_t map = -1;
    // Plays the client's part by calling the completion callback with the request's own user data.
    // The map id starts at -1 and must come back as 7, the id the fake service hands out.
    EXPECT_EQ(g_Request->processCallback(g_Request, g_Request->userData, &map), 60);
    EXPECT_EQ(map, 7);
    EXPECT_EQ(g_MapEntries["filename"], "http://example.invalid/bg.png");
    EXPECT_EQ(g_MapEntries["id"], "0");
    EXPECT_EQ(g_MapEntries["http_status"], "404");
    EXPECT_EQ(g_MapEntries["status"], "-1");
    EXPECT_EQ(Background_Data(index)->GetBitmap(), nullptr);
    Async_ResetRequests();
    // The pointer is dropped once the requests are reset, so that nothing later goes through it.
    g_Request = nullptr;
    resources = Resources_Hooks();
    resources.httpGet = nullptr;
    Resources_SetHooks(resources);
    // Without an HTTP client the slot is still made.
    ConsoleCapture capture;
    // The first load's empty slot 0 is still taken, so this one gets index 1.
    EXPECT_EQ(Background_Add("https://example.invalid/x.png", false, false, false), 1);
    // The service is taken out again so that later tests do not write into this map.
    Async_SetMapService(nullptr);
}

} // namespace
