// Texture pages and the page-entry bookkeeping of the texture chunk.
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "load/Game_Load.h"
#include "load/Game_PageDecode.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using gamefile::Writer;

int16_t EntryPage(const std::vector<uint8_t>& image, uint32_t entry) {
    int16_t page;
    // The page is a signed 16-bit field 20 bytes into the entry. It is copied out because an
    // offset into a byte buffer need not be aligned for a direct read.
    std::memcpy(&page, image.data() + entry + 20, 2);
    return page;
}

// The parameter says whether the page chunk is written before the entry chunk. Entries must end up
// with the same texture ids either way, so the loader cannot rely on having seen the pages first.
class GameFileTextures : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = [](const uint8_t* png, uint32_t limit, const TexturePageRecord& page) {
            EXPECT_EQ(std::memcmp(png, "\x89PNG", 4), 0);
            EXPECT_GE(limit, 33u);
            // Page 0 has flags 0 and gives 0x10028, whose low 16 bits are 40; page 1 has flags 1
            // and gives 41. The flags thus show in the id which record the hook was called with.
            return static_cast<int32_t>(0x10000 + 40 + page.flags); // only the low 16 bits are kept
        };
        Gamefile_SetHooks(hooks);
    }
    void TearDown() override {
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
    }
};

TEST_P(GameFileTextures, EntriesTakeTheirPageTextureAndOutOfRangeSaysWhat) {
    const bool pages_first = GetParam();
    Writer writer;
    writer.Header({.major = 2});
    // One lambda writes the chunk at either of two places, so the two runs differ in chunk order
    // and in nothing else.
    auto pages = [&] {
        writer.TexturePages({{.flags = 0, .extra = 0, .png = gamefile::FakePng(8, 8)},
                             {.flags = 1, .extra = 5, .png = gamefile::FakePng(16, 16)}});
    };
    if (pages_first) pages();
    // With two pages, 1 and 0 are valid, 2 is the first number past the end and -1 lies below the
    // start. The last two account for the two lines expected on the console.
    writer.PageEntries({{.page = 1}, {.page = 2}, {.page = 0}, {.page = -1}});
    if (!pages_first) pages();
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_EQ(console.debug.text, "what!!!!\nwhat!!!!\n");
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(0)), 41);
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(1)), 2) << "left as it was";
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(2)), 40);
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(3)), -1);
    ASSERT_EQ(game.data.pages.size(), 2u);
    EXPECT_EQ(game.data.pages[1].extra, 5) << "version-2 layout";
    EXPECT_EQ(game.data.pages[1].flags, 1u);
}

INSTANTIATE_TEST_SUITE_P(ChunkOrder, GameFileTextures, testing::Bool());

TEST(GameFileTexturePages, Version1LayoutAndDefaultIds) {
    // No graphics layer: a full load of an earlier test may have installed the program's own.
    auto* const installed = Gamefile_Hooks().createTexturePage;
    GamefileHooks hooks = Gamefile_Hooks();
    hooks.createTexturePage = nullptr;
    Gamefile_SetHooks(hooks);
    // Puts the hook back in a destructor because a failed ASSERT leaves the test early and would
    // skip a plain statement at its end.
    struct Restore {
        decltype(Gamefile_Hooks().createTexturePage) hook;
        ~Restore() {
            // The hooks are read afresh here so that only this one field goes back and changes to
            // the others are kept.
            GamefileHooks hooks = Gamefile_Hooks();
            hooks.createTexturePage = hook;
            Gamefile_SetHooks(hooks);
        }
    } restore{installed};
    Writer writer;
    writer.Header({.major = 1});
    writer.PageEntries({{.page = 1}});
    writer.TexturePages({{.flags = 1, .png = gamefile::FakePng(4, 4)}, {.png = gamefile::FakePng(4, 4)}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    ASSERT_EQ(game.data.pages.size(), 2u);
    EXPECT_EQ(game.data.pages[0].flags, 1u);
    // A page's data field is an offset from the start of the image, not a pointer.
    EXPECT_EQ(std::memcmp(game.image.data() + game.data.pages[1].data, "\x89PNG", 4), 0);
    // The limit counts from the page's data, so the sum of the two must stay within the file.
    EXPECT_LE(game.data.pages[1].data + game.data.pages[1].limit, game.image.size());
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(0)), 1) << "without a graphics layer, id = page index";
    EXPECT_EQ(console.debug.text, "");
}

// A width x height PNG of a pattern that differs per seed.
std::vector<uint8_t> PatternPng(int32_t width, int32_t height, uint8_t seed) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4u);
    // The sum is cut to a byte. The i / 997 term shifts the pattern by one every 997 bytes, so it
    // does not simply repeat every 256. With seed 1 byte 0 is 1, byte 1 is 8 and byte 997 is 69,
    // where it would be 68 without the shift.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + seed + i / 997);
    std::string png;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(GR_EncodePNG(rgba.data(), width, height, &png));
    return std::vector<uint8_t>(png.begin(), png.end());
}

// The pixels of a page's device texture (B, G, R, A rows), read through a lock.
std::vector<uint8_t> DeviceBytes(const STexture* record) {
    gfx::LockedRect locked;
    // A missing texture or a failed lock gives an empty result, which can never equal the pixels
    // of a decoded picture, so the comparison fails instead of passing by accident.
    if (!record->texture || !record->texture->Lock(0, nullptr, &locked, gfx::kLockReadOnly)) return {};
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < record->texture->Height(); ++y) {
        // Rows are found by the pitch, which may be wider than the pixels; just width * 4 bytes of
        // each are copied, so padding never enters the comparison.
        const auto* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        bytes.insert(bytes.end(), row, row + size_t(record->texture->Width()) * 4u);
    }
    record->texture->Unlock(0);
    return bytes;
}

// The game loaded as the program loads it, with the recording device as its graphics device.
class PageTextures : public testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        GR_Texture_DeleteAll();
        GamefileHooks hooks = Gamefile_Hooks();
        // The hook is cleared so that the load puts in the graphics layer's own, as it does when
        // the program runs.
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
    }
    void TearDown() override {
        // Pending drawing, the page-entry table and the textures go before GR_Shutdown, since the
        // textures belong to the device that it takes away.
        GR_Batch_Flush();
        GR_PageEntry_ClearTable();
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        GameData_Free(data);
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    // The image is taken by reference because the loader writes the texture ids into its page
    // entries and the tests read them there afterwards.
    bool Load(std::vector<uint8_t>& image) { return Code_Load(data, image.data(), image.size()) && LoadGameData(data); }
    GameData data;
};

TEST_F(PageTextures, EveryPageIsOnTheDeviceOnceTheGameHasLoadedAndADamagedOneIsToldThere) {
    // A small page, a page garbled after its header, and a page of a megabyte.
    std::vector<std::vector<uint8_t>> pngs = {PatternPng(16, 8, 1), PatternPng(64, 32, 2), PatternPng(512, 512, 3)};
    // The first 60 bytes and the last 12 are left alone, so the header can still be read and the
    // damage lies in the body. XOR with a value other than zero changes each byte it touches.
    for (size_t i = 60; i + 12 < pngs[1].size(); i += 5) pngs[1][i] ^= 0x5A;
    Writer writer;
    writer.Header({.major = 1});
    writer.TexturePages({{.png = pngs[0]}, {.png = pngs[1]}, {.png = pngs[2]}});
    // No entry names page 0, so finding it on the device shows that pages are made without waiting
    // for an entry to use them.
    writer.PageEntries({{.width = 4, .height = 4, .page = 2}, {.width = 4, .height = 4, .page = 1}});
    std::vector<uint8_t> image = writer.Build();
    ConsoleCapture console;
    ASSERT_TRUE(Load(image)) << data.error;
    // The whole text is compared, so a second report or a message about either good page would
    // fail here too.
    EXPECT_EQ(console.error.text, "CreateTexture failed - 8876017c\n") << "told once, while the game loaded";
    ASSERT_EQ(data.pages.size(), 3u);
    for (size_t page = 0; page < 3; ++page) {
        const STexture* record = GR_Texture_Get(data.pages[page].texture);
        ASSERT_NE(record, nullptr) << "page " << page;
        if (page == 1) {
            EXPECT_EQ(record->texture, nullptr) << "the damaged page has no device texture";
            continue;
        }
        SDecodedImage decoded;
        // The expected pixels come from the PNG bytes the test made, not from the loaded image.
        ASSERT_TRUE(GR_DecodePNG(pngs[page].data(), pngs[page].size(), &decoded));
        ASSERT_NE(record->texture, nullptr) << "page " << page << " was left for later";
        EXPECT_EQ(record->source, nullptr) << "page " << page;
        EXPECT_EQ(DeviceBytes(record), decoded.bgra) << "page " << page;
    }
    // The entries name the pages' textures.
    EXPECT_EQ(EntryPage(image, writer.PageEntryOffset(0)), data.pages[2].texture);
    // The entry of the damaged page still takes its texture id: the record exists, it just has no
    // device texture.
    EXPECT_EQ(EntryPage(image, writer.PageEntryOffset(1)), data.pages[1].texture);
}

// Page records that name the same image bytes are one page's pixels: one texture serves them
// all, decoded once, so that a list naming one image many times costs it once.
TEST_F(PageTextures, PagesOverTheSameBytesShareOneTextureDecodedOnce) {
    const std::vector<uint8_t> first = PatternPng(32, 16, 7), second = PatternPng(16, 16, 8);
    Writer writer;
    writer.Header({.major = 1});
    // Records 2 and 3 are written with the opposite pictures to those they are pointed at below.
    // If the loader ignored the changed offsets, page 2 would show the second picture and the
    // comparison at the end would fail.
    const int chunk =
        writer.TexturePages({{.png = first}, {.png = second}, {.png = second}, {.flags = 3, .png = first}});
    std::vector<uint8_t> image = writer.Build();
    // Records 2 and 3 are made to name the bytes of records 0 and 1 (each record: flags, data).
    const auto word = [&image](size_t at) {
        uint32_t value;
        std::memcpy(&value, image.data() + at, 4);
        return value;
    };
    // The list starts 8 bytes into the chunk with its count, and the record offsets follow. The
    // check for 4 makes sure the position is right before anything is overwritten.
    const size_t list = writer.ChunkOffset(chunk) + 8;
    ASSERT_EQ(word(list), 4u);
    // Two steps lead to the value: list + 4 holds the offset of record 0, and 4 bytes into that
    // record, after the flags, is the offset of its PNG.
    const uint32_t data0 = word(word(list + 4) + 4), data1 = word(word(list + 8) + 4);
    std::memcpy(image.data() + word(list + 12) + 4, &data0, 4);
    std::memcpy(image.data() + word(list + 16) + 4, &data1, 4);
    // The two passes are called apart here, since the queue has to be counted after the first and
    // before the second uses it.
    ASSERT_TRUE(Code_Load(data, image.data(), image.size())) << data.error;
    // Four records over two distinct data offsets queue two pictures.
    EXPECT_EQ(PageDecode_QueuedCount(), 2);
    ASSERT_TRUE(LoadGameData(data)) << data.error;
    ASSERT_EQ(data.pages.size(), 4u);
    EXPECT_EQ(data.pages[2].texture, data.pages[0].texture);
    EXPECT_EQ(data.pages[3].texture, data.pages[1].texture);
    EXPECT_NE(data.pages[0].texture, data.pages[1].texture);
    EXPECT_EQ(data.pages[3].flags, 3u) << "each record keeps its own fields";
    const STexture* record = GR_Texture_Get(data.pages[2].texture);
    ASSERT_NE(record, nullptr);
    SDecodedImage decoded;
    ASSERT_TRUE(GR_DecodePNG(first.data(), first.size(), &decoded));
    EXPECT_EQ(DeviceBytes(record), decoded.bgra);
}

// The first pass starts decoding the pages; what the loader makes of a page is what its bytes at
// load time decode to, whether they changed since the first pass or not.
TEST_F(PageTextures, PagesDecodedAheadGiveWhatTheBytesAtLoadTimeGive) {
    struct Case {
        const char* name;
        bool garbleBeforeFirstPass, garbleAfterFirstPass;
        bool damaged;
        int taken; // pages the loader took from the decoding ahead
    };
    // The first page never changes and is always taken. The second is taken only when its bytes
    // are the same in both passes, so the count is 2 when the two garble flags agree and 1 when
    // they differ. Whether it ends up damaged follows the second flag alone.
    const Case cases[] = {
        {"unchanged", false, false, false, 2},
        {"damaged after the first pass", false, true, true, 1},
        {"mended after the first pass", true, false, false, 1},
        {"damaged throughout", true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> good = PatternPng(64, 48, 5), other = PatternPng(32, 32, 6);
        std::vector<uint8_t> bad = good;
        for (size_t i = 60; i + 12 < bad.size(); i += 7) bad[i] ^= 0x33;
        Writer writer;
        writer.Header({.major = 1});
        writer.TexturePages({{.png = other}, {.png = c.garbleBeforeFirstPass ? bad : good}});
        std::vector<uint8_t> image = writer.Build();
        const std::vector<uint8_t>& written = c.garbleBeforeFirstPass ? bad : good;
        // The page is found by searching the image for its complete PNG, so the test needs no
        // knowledge of where the writer put it.
        const auto page = std::search(image.begin(), image.end(), written.begin(), written.end());
        ASSERT_NE(page, image.end());
        const size_t at = size_t(page - image.begin());
        ASSERT_TRUE(Code_Load(data, image.data(), image.size())) << data.error;
        const std::vector<uint8_t>& now = c.garbleAfterFirstPass ? bad : good;
        // The damaged copy has the length of the good one, so the overwrite fits exactly and the
        // page's address and size do not change between the passes.
        std::copy(now.begin(), now.end(), image.begin() + std::ptrdiff_t(at));
        // The capture starts after the first pass, so the text compared below belongs to the
        // second.
        ConsoleCapture console;
        ASSERT_TRUE(LoadGameData(data)) << data.error;
        EXPECT_EQ(PageDecode_TakenCount(), c.taken);
        EXPECT_EQ(console.error.text, c.damaged ? "CreateTexture failed - 8876017c\n" : "");
        ASSERT_EQ(data.pages.size(), 2u);
        const STexture* record = GR_Texture_Get(data.pages[1].texture);
        ASSERT_NE(record, nullptr);
        if (c.damaged) {
            EXPECT_EQ(record->texture, nullptr);
        } else {
            SDecodedImage decoded;
            // The good picture is the right one in both undamaged cases, including the mended one,
            // where the first pass saw the damaged bytes.
            ASSERT_TRUE(GR_DecodePNG(good.data(), good.size(), &decoded));
            EXPECT_EQ(DeviceBytes(record), decoded.bgra);
        }
        // Every round loads into the same data, so the game and its textures are released before
        // the next begins.
        GameData_Free(data);
        GR_Texture_DeleteAll();
    }
}

} // namespace
