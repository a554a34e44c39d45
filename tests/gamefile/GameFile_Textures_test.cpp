// Texture pages and the page-entry bookkeeping of the texture chunk.
#include "support/GameFile_Fixture.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

namespace {

using gamefile::Writer;

// The page index is a signed 16-bit field at byte 20 of a page entry.
int16_t EntryPage(const std::vector<uint8_t>& image, uint32_t entry) {
    int16_t page;
    std::memcpy(&page, image.data() + entry + 20, 2);
    return page;
}

class GameFileTextures : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_CreateTexturePage = [](const uint8_t* png, uint32_t limit, const TexturePageRecord& page) {
            EXPECT_EQ(std::memcmp(png, "\x89PNG", 4), 0);
            EXPECT_GE(limit, 33u);
            return static_cast<int32_t>(0x10000 + 40 + page.flags);  // only the low 16 bits are kept
        };
    }
    // Cleared so the hook does not reach tests that expect no creator.
    void TearDown() override { g_CreateTexturePage = nullptr; }
};

TEST_P(GameFileTextures, EntriesTakeTheirPageTextureAndOutOfRangeSaysWhat) {
    // The parameter puts the page chunk before or after the entries, and results must not depend
    // on that order.
    const bool pages_first = GetParam();
    Writer writer;
    writer.Header({.major = 2});
    auto pages = [&] {
        writer.TexturePages({{.flags = 0, .extra = 0, .png = gamefile::FakePng(8, 8)},
                             {.flags = 1, .extra = 5, .png = gamefile::FakePng(16, 16)}});
    };
    if (pages_first) pages();
    // There are only two pages, so pages 2 and -1 are out of range.
    writer.PageEntries({{.page = 1}, {.page = 2}, {.page = 0}, {.page = -1}});
    if (!pages_first) pages();
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    // Each of the two out-of-range entries prints one line and keeps its value.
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

// Layout 1 with no creator installed, so no debug output. Each page's data and limit must lie
// inside the image.
TEST(GameFileTexturePages, Version1LayoutAndDefaultIds) {
    Writer writer;
    writer.Header({.major = 1});
    writer.PageEntries({{.page = 1}});
    writer.TexturePages({{.flags = 1, .png = gamefile::FakePng(4, 4)}, {.png = gamefile::FakePng(4, 4)}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    ASSERT_EQ(game.data.pages.size(), 2u);
    EXPECT_EQ(game.data.pages[0].flags, 1u);
    EXPECT_EQ(std::memcmp(game.image.data() + game.data.pages[1].data, "\x89PNG", 4), 0);
    EXPECT_LE(game.data.pages[1].data + game.data.pages[1].limit, game.image.size());
    EXPECT_EQ(EntryPage(game.image, writer.PageEntryOffset(0)), 1) << "without a graphics layer, id = page index";
    EXPECT_EQ(console.debug.text, "");
}

}  // namespace
