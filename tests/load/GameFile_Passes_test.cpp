// The two chunk passes: their exact log lines, the header of every version, empty and unknown
// chunks.
#include "load/Load_Hooks.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

namespace {

using gamefile::Writer;

TEST(GameFilePasses, BothPassesLogEveryStepInOrder) {
    Writer writer;
    // Version 16 has its room order count at word 32, so with one room the header is 34 words
    // long, the 136 bytes logged below.
    writer.Header({.version = 16, .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "main", .bytecode = Bytecode({0xC0050000, 0xA0000000, 0x9D000000, 0})}});
    writer.Variables({.globals = 1, .instances = 0, .locals = 2, .variables = {{.name = "x", .uses = {{0, 0}}}}});
    // An empty chunk still gets its log line in the second pass, with length 0, but is not kept.
    writer.Raw("SPRT", {});
    writer.Strings();
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;

    // The lines up to "ID_STRG" come from the first pass, those from "initialise everything!" on
    // from the second, which logs the chunks in file order. The lengths are those of the bodies:
    // OPTN's 64 are 60 bytes of fixed fields and the count of an empty constants list.
    EXPECT_EQ(console.startup.text, "Get Header Information\n"
                                    "InitVTLFunctions\n"
                                    "Code_Load()\n"
                                    "VARI_Load()\n"
                                    "got 1 global variables\n"
                                    "got 2 instance variables\n"
                                    "got 2 local variables\n"
                                    "ID_STRG\n"
                                    "initialise everything!\n"
                                    "Process Chunk: GEN8   136\n"
                                    "Process Chunk: OPTN   64\n"
                                    "Process Chunk: CODE   44\n"
                                    "Process Chunk: VARI   32\n"
                                    "Process Chunk: SPRT   0\n"
                                    "Process Chunk: STRG   80\n");
    EXPECT_EQ(console.debug.text, "");
    EXPECT_EQ(console.error.text, "");
    EXPECT_EQ(game.data.format_number, 800);
    EXPECT_EQ(game.data.FindKept("SPRT"), nullptr) << "an empty chunk is skipped";
    ASSERT_NE(game.data.FindKept("CODE"), nullptr) << "code is kept for the bytecode preparation";
}

TEST(GameFilePasses, EmptyChunksAreSkippedWhateverTheirTag) {
    Writer writer;
    writer.Header({});
    writer.Raw("OPTN", {});
    // With a body this tag would fail the pass; with none it is skipped before the tag matters.
    writer.Raw("ZZZZ", {});
    writer.Raw("OBJT", {});
    LoadedGame game(writer.Build());
    // A value that is neither the default nor in the file, so that 100 afterwards proves the
    // defaults were set.
    game.data.options.scale = 7;
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_EQ(game.data.options.scale, 100) << "defaults set, the empty options chunk not read";
    // The header is read into its own fields and not kept, so nothing is left in the list.
    EXPECT_TRUE(game.data.kept.empty());
    EXPECT_EQ(console.debug.text, "");
}

TEST(GameFilePasses, UnknownTagFailsThePassWithItsMessage) {
    Writer writer;
    writer.Header({});
    writer.Raw("ZZZZ", {1, 2, 3, 4});
    // Placed after the unknown chunk to show that the failure is remembered while the walk goes
    // on. Its body is a record count of 0.
    writer.Raw("OBJT", {0, 0, 0, 0});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    EXPECT_FALSE(game.Load());
    // Load gives the result of both passes together; first holds that of the first pass alone, so
    // the failure belongs to the second.
    EXPECT_TRUE(game.first) << "the first pass leaves other tags alone";
    // The number is the tag's four bytes read as one word: "Z" is 0x5A, and 0x5A5A5A5A is
    // 1515870810.
    EXPECT_EQ(console.debug.text, "unknown Chunk ZZZZ:1515870810\n");
    EXPECT_NE(game.data.FindKept("OBJT"), nullptr) << "the walk goes on after an unknown tag";
    EXPECT_TRUE(game.data.unknown_chunk);
}

TEST(GameFilePasses, HeaderTagGivesTheFormatNumber) {
    for (const char* tag : {"GEN7", "GENL", "GEN8"}) {
        Writer writer;
        writer.Header({.tag = tag});
        LoadedGame game(writer.Build());
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << tag;
        EXPECT_EQ(game.data.format_number, std::string(tag) == "GEN8" ? 800 : 700) << tag;
        EXPECT_TRUE(game.data.has_header);
    }
}

// room_order_word is the index, counted in words from the start of the header's body, of the room
// order's count; the room numbers follow it.
struct HeaderCase {
    int version;
    uint32_t room_order_word;
};

TEST(GameFileHeader, EveryVersionPlacesItsFieldsAndRoomOrder) {
    // The count moves back as versions add fields before it: ten words at version 8, one for the
    // display name at 10, two each for value3 at 11 and function_mask at 12, and one each for
    // steam_id at 13 and debugger_port at 14.
    const HeaderCase cases[] = {{5, 15},  {7, 15},  {8, 25},  {9, 25},  {10, 26}, {11, 28},
                                {12, 30}, {13, 31}, {14, 32}, {15, 32}, {16, 32}};
    for (const HeaderCase& c : cases) {
        Writer writer;
        // Every field is given a value whatever the version, so a field the version lacks must
        // come back as its default and not as what was asked for here.
        int header = writer.Header({.debug = 1,
                                    .version = static_cast<uint8_t>(c.version),
                                    .config = "Release",
                                    .last_instance_id = 100123,
                                    .last_tile_id = 10000042,
                                    .game_id = 77,
                                    .value1 = 0x1122334455667788ull,
                                    .game_name = "bullets",
                                    .width = 800,
                                    .height = 600,
                                    .info_flags = 0x8021,
                                    .display_name = "Bullets!",
                                    .value3 = 9,
                                    .function_mask = 0xF0,
                                    .steam_id = 480,
                                    .debugger_port = 6510,
                                    .room_order = {3, 1, 2}});
        std::vector<uint8_t> bytes = writer.Build();
        // Checks the written image first: the count of the three rooms must lie at the expected
        // word, or the reading below would prove nothing about the layout.
        EXPECT_EQ(ImageU32(bytes, writer.BodyOffset(header) + 4 * c.room_order_word), 3u) << c.version;
        LoadedGame game(std::move(bytes));
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << c.version << " " << game.data.error;
        const GameHeader& h = game.data.header;
        const int v = c.version;
        EXPECT_EQ(h.version, v);
        EXPECT_EQ(h.debug, 1);
        EXPECT_STREQ(h.config, "Release");
        EXPECT_STREQ(h.game_name, "bullets");
        EXPECT_EQ(h.last_instance_id, 100123);
        EXPECT_EQ(h.last_tile_id, 10000042);
        EXPECT_EQ(h.game_id, 77);
        EXPECT_EQ(h.value1, 0x1122334455667788ull);
        EXPECT_EQ(h.room_order, (std::vector<int32_t>{3, 1, 2})) << v;
        // Fields newer than the header's version read as 0, except that display_name is null and
        // function_mask has all its bits set.
        EXPECT_EQ(h.width, v >= 8 ? 800 : 0) << v;
        EXPECT_EQ(h.info_flags, v >= 8 ? 0x8021u : 0u) << v;
        EXPECT_EQ(h.ScriptObjects(), v >= 8) << v;
        if (v >= 10) {
            EXPECT_STREQ(h.display_name, "Bullets!");
        } else {
            EXPECT_EQ(h.display_name, nullptr);
        }
        EXPECT_EQ(h.value3, v >= 11 ? 9u : 0u) << v;
        EXPECT_EQ(h.function_mask, v >= 12 ? 0xF0u : ~0ull) << v;
        EXPECT_EQ(h.steam_id, v >= 13 ? 480 : 0) << v;
        EXPECT_EQ(h.debugger_port, v >= 14 ? 6510 : 0) << v;
        EXPECT_EQ(h.NewFormats(), v > 14) << v;
        EXPECT_FALSE(h.has_game_speed);
    }
}

TEST(GameFileHeader, GameSpeedOnlyInVersion2ModeFromVersion14) {
    struct Case {
        uint8_t version;
        int32_t major;
        bool has_speed;
    };
    // Both conditions are needed: version 13 fails on the version, major 1 on the mode. The speed
    // 30.5 is exact in binary, so it can be compared with ==.
    for (Case c : {Case{16, 2, true}, Case{14, 2, true}, Case{13, 2, false}, Case{16, 1, false}}) {
        Writer writer;
        writer.Header({.version = c.version, .major = c.major, .room_order = {0, 1}, .game_speed = 30.5f});
        LoadedGame game(writer.Build());
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << game.data.error;
        EXPECT_EQ(game.data.header.Version2Mode(), c.major >= 2);
        EXPECT_EQ(game.data.header.has_game_speed, c.has_speed) << int(c.version) << " " << c.major;
        if (c.has_speed) {
            EXPECT_EQ(game.data.header.game_speed, 30.5f);
        }
        // The room order must read the same whether or not a speed is present.
        EXPECT_EQ(game.data.header.room_order, (std::vector<int32_t>{0, 1}));
    }
}

TEST(GameFileHeader, InAWindowClearsFullScreen) {
    Writer writer;
    // Bit 0 is the full-screen flag: 0x1003 becomes 0x1002, with the other bits untouched.
    writer.Header({.info_flags = 0x1003});
    LoadedGame game(writer.Build(), /*in_a_window=*/true);
    ConsoleCapture console;
    ASSERT_TRUE(game.Load());
    EXPECT_EQ(game.data.header.info_flags, 0x1002u);
}

TEST(GameFileHeader, FirstPassRegistersBuiltInsOnceTheHeaderIsKnown) {
    // Static, so that the hook's lambda can reach them without captures. The count is set back to
    // 0 because statics outlive a run of the test when it is repeated.
    static int calls;
    static bool version2;
    calls = 0;
    LoadHooks load = Load_Hooks();
    load.initVTLFunctions = [](GameData& data) {
        ++calls;
        // Taken while the hook runs: it is true only if the header, with its major version 2, was
        // read before the registration.
        version2 = data.header.Version2Mode();
        return true;
    };
    Load_SetHooks(load);
    Writer writer;
    writer.Header({.major = 2});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    bool loaded = game.Load();
    // Taken out before the first ASSERT, so that a failure here cannot leave the hook set for
    // later tests.
    load = Load_Hooks();
    load.initVTLFunctions = nullptr;
    Load_SetHooks(load);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(calls, 1) << "only the first pass registers the built-in families";
    EXPECT_TRUE(version2);
}

TEST(GameFileHeader, AFailedRegistrationFailsTheFirstPassNamingTheHeader) {
    LoadHooks load = Load_Hooks();
    // Stands for a registration that fails. The error must carry the tag of the header chunk,
    // since the hook is called while that chunk is handled.
    load.initVTLFunctions = [](GameData&) { return false; };
    Load_SetHooks(load);
    Writer writer;
    writer.Header({});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    const bool loaded = game.Load();
    load = Load_Hooks();
    load.initVTLFunctions = nullptr;
    Load_SetHooks(load);
    EXPECT_FALSE(loaded);
    EXPECT_NE(game.data.error.find("GEN8 chunk"), std::string::npos) << game.data.error;
}

// The window and back buffer are made at the header's size: a size no device can make fails the
// load instead of asking for gigabytes.
TEST(GameFileHeader, WindowSizesADeviceCannotMakeFailTheLoadNamingTheHeader) {
    struct Case {
        int32_t width, height;
        bool loads;
    };
    // Both ends of 1..16384 are allowed, and each side is checked by itself: 16385 x 480 fails on
    // the width alone, 640 x 0 on the height alone.
    const Case cases[] = {{640, 480, true}, {1, 1, true},     {16384, 16384, true}, {0, 480, false},
                          {640, 0, false},  {-5, 480, false}, {16385, 480, false},  {100000, 80000, false}};
    for (const Case& c : cases) {
        Writer writer;
        writer.Header({.width = c.width, .height = c.height});
        LoadedGame game(writer.Build());
        ConsoleCapture console;
        EXPECT_EQ(game.Load(), c.loads) << c.width << " x " << c.height;
        if (!c.loads) {
            EXPECT_EQ(game.data.error, "GEN8 chunk: window size " + std::to_string(c.width) + " x " +
                                           std::to_string(c.height) + " is outside 1..16384");
        }
    }
    // Headers before version 8 carry no window size.
    Writer old;
    // The same zeros that fail a newer header pass here, because version 7 has no size fields to
    // check.
    old.Header({.version = 7, .width = 0, .height = 0});
    LoadedGame game(old.Build());
    ConsoleCapture console;
    EXPECT_TRUE(game.Load()) << game.data.error;
}

TEST(GameFilePasses, FormMagicInEitherByteOrder) {
    Writer writer;
    writer.Header({});
    std::vector<uint8_t> bytes = writer.Build();
    // Turns round just the four magic bytes; the chunk tags and lengths stay as written and must
    // still be read.
    std::memcpy(bytes.data(), "MROF", 4);
    LoadedGame game(std::move(bytes));
    ConsoleCapture console;
    EXPECT_TRUE(game.Load()) << game.data.error;
}

} // namespace
