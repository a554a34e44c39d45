// Every reader of the second pass reports through the walk: a damaged chunk fails the load with
// the reader's own message, named once after its chunk, on the error console once. A list that
// runs past its chunk has one text whichever reader finds it (GameFile_DamagedLists_test.cpp runs
// every kind of damaged list through every chunk that has one).
#include "gfx/GR_TPage.h"
#include "load/Game_Load.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gamefile::Writer;

struct ReaderCase {
    const char* tag;
    bool new_audio;
    std::vector<uint8_t> body;
    const char* detail; // what the reader says; the load names the chunk before it
};

// A count of 5 records in a body of 4 bytes.
const std::vector<uint8_t> kFiveInNone = {5, 0, 0, 0};

// A game file of a header and one chunk.
std::vector<uint8_t> OneChunk(const char* tag, const std::vector<uint8_t>& body) {
    Writer writer;
    writer.Header({});
    writer.Raw(tag, body);
    return writer.Build();
}

TEST(GameFileChunkReaders, ADamagedChunkFailsTheLoadWithItsReadersMessageNamedOnce) {
    const ReaderCase cases[] = {
        {"OPTN", false, kFiveInNone, "too short for its layout"},
        {"LANG", false, {1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0}, "3 languages of 2 entries do not fit in 12 bytes"},
        {"EXTN", false, kFiveInNone, "count 5 runs past the chunk"},
        {"SOND", false, kFiveInNone, "count 5 runs past the chunk"},
        {"SOND", true, kFiveInNone, "count 5 runs past the chunk"},
        {"AGRP", true, kFiveInNone, "count 5 runs past the chunk"},
        {"BGND", false, kFiveInNone, "count 5 runs past the chunk"},
        {"PATH", false, kFiveInNone, "count 5 runs past the chunk"},
        {"FONT", false, kFiveInNone, "count 5 runs past the chunk"},
        {"TMLN", false, kFiveInNone, "count 5 runs past the chunk"},
        {"OBJT", false, kFiveInNone, "count 5 runs past the chunk"},
        {"ROOM", false, kFiveInNone, "count 5 runs past the chunk"},
        {"TPAG", false, kFiveInNone, "count 5 runs past the chunk"},
        {"TXTR", false, kFiveInNone, "count 5 runs past the chunk"},
        {"AUDO", false, kFiveInNone, "count 5 runs past the chunk"},
        {"AUDO", true, kFiveInNone, "count 5 runs past the chunk"},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.new_audio ? " (new audio)" : ""));
        LoadedGame game(OneChunk(c.tag, c.body));
        // The defaults leave the new-audio option as it is, so the second pass sees it.
        if (c.new_audio) game.data.options.flags |= OPTION_NEW_AUDIO;
        ConsoleCapture console;
        EXPECT_FALSE(game.Load());
        EXPECT_TRUE(game.first);
        EXPECT_EQ(game.data.error, std::string(c.tag) + " chunk: " + c.detail);
        EXPECT_EQ(console.error.text, std::string("Game file error in chunk ") + c.tag + ": " + c.detail + "\n");
    }
}

TEST(GameFileChunkReaders, AudioGroupsAreLeftToTheAudioSystem) {
    LoadedGame game(OneChunk("AGRP", kFiveInNone));
    ConsoleCapture console;
    EXPECT_TRUE(game.Load()) << "the legacy sound table reads no audio groups: " << game.data.error;
    EXPECT_EQ(console.error.text, "");
}

// Sprites and embedded images are read once the walk has listed the page entries.
TEST(GameFileChunkReaders, TheSpriteChunkFailsTheLoadOnceTheWalkIsOver) {
    LoadedGame game(OneChunk("SPRT", kFiveInNone));
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_FALSE(Game_LoadPageResources(game.data));
    EXPECT_EQ(game.data.error, "SPRT chunk: count 5 runs past the chunk");
    EXPECT_EQ(console.error.text, "Game file error in chunk SPRT: count 5 runs past the chunk\n");
    GR_PageEntry_ClearTable();
}

TEST(GameFileChunkReaders, ADamagedEmbeddedImageTableLoadsWithoutImages) {
    LoadedGame game(OneChunk("EMBI", {2, 0, 0, 0, 0, 0, 0, 0}));
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_TRUE(Game_LoadPageResources(game.data));
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EXPECT_EQ(game.data.error, "");
    EXPECT_EQ(console.error.text, "");
    GR_PageEntry_ClearTable();
}

} // namespace
