// Finding and reading the game file: from a named file, from the link record, and the
// debug-information file beside it.
#include "load/Game_Load.h"
#include "load/Load_Hooks.h"
#include "platform/Game_OptionsIni.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using gamefile::Writer;

// A small game the tests here share: one code entry, one function with a single use at offset 0 of
// that entry, and a script of the same name. The second bytecode word, 4 bytes past the use,
// starts at 0 and is where FUNC_PatchChains puts the resolved id.
std::vector<uint8_t> SmallGame() {
    Writer writer;
    writer.Header({.room_order = {0}});
    writer.Code({{.name = "main", .bytecode = Bytecode({0xD9020000, 0})}});
    writer.Functions({.functions = {{.name = "f", .uses = {{0, 0}}}}});
    // "f" is a script, so that the function name resolves.
    writer.Scripts({{.name = "f", .code_id = 0}});
    return writer.Build();
}

// Writes the bytes to the temporary directory, over any file of that name, and returns the full
// path. The open is checked with EXPECT because ASSERT needs a function returning void, so a
// caller gets the path back even when the open failed.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// Frees the game when a test ends, also when an ASSERT leaves the test early or the load failed
// and no image was set.
struct GameDataHolder {
    GameData data;
    ~GameDataHolder() { GameData_Free(data); }
};

TEST(GameFileLoad, ReadsTheNamedFileAndLogsEachStep) {
    std::vector<uint8_t> bytes = SmallGame();
    std::string path = WriteFile("gamefile_load_named.win", bytes);
    // A debug file left beside the game would add its "Process Chunk" lines to the log, which is
    // compared whole below.
    std::remove(Game_DebugFileName(path).c_str());
    GameDataHolder game;
    ConsoleCapture console;
    ASSERT_TRUE(RunnerLoadGame(game.data, {.game_file_name = path}));
    EXPECT_EQ(console.startup.text, "RunnerLoadGame: " + path + "\nRunnerLoadGame() - " + path + "\nReading File " +
                                        path + "\nLoaded File " + path + "(" + std::to_string(bytes.size()) +
                                        ")\nIFF wad found\n");
    ASSERT_EQ(game.data.size, bytes.size());
    EXPECT_TRUE(game.data.owns_image);
    // Dropped so that the next check starts at what the two passes log, not at the reading of the
    // file.
    console.startup.text.clear();
    ASSERT_TRUE(Code_Load(game.data, game.data.image, game.data.size));
    ASSERT_TRUE(LoadGameData(game.data)) << game.data.error;
    // rfind from position 0 is a starts-with test: the order up to the first chunk is fixed, while
    // the sizes and the chunks after it are left open.
    EXPECT_EQ(console.startup.text.rfind("Get Header Information\nInitVTLFunctions\nCode_Load()\nID_STRG\n"
                                         "LoadGameData()\ninitialise everything!\nProcess Chunk: GEN8   ",
                                         0),
              0u)
        << console.startup.text;
    EXPECT_EQ(game.data.functions.size(), 1u);
}

TEST(GameFileLoad, MissingFileFailsSoThatTheProgramCanExitNonZero) {
    std::string path = testing::TempDir() + "gamefile_load_no_such_file.win";
    std::remove(path.c_str());
    GameDataHolder game;
    ConsoleCapture console;
    EXPECT_FALSE(RunnerLoadGame(game.data, {.game_file_name = path}));
    EXPECT_EQ(console.error.text, "FAILED to load File " + path + "\nUnable to find game!!: " + path + "\n");
    EXPECT_EQ(game.data.image, nullptr);
}

// No file is tried here, so the "FAILED to load File" line of the missing-file case is absent and
// the path in the message is empty.
TEST(GameFileLoad, NoNameAndNothingEmbeddedFails) {
    GameDataHolder game;
    ConsoleCapture console;
    EXPECT_FALSE(RunnerLoadGame(game.data, {.headless = true}));
    EXPECT_EQ(console.error.text, "Unable to find game!!: \n");
}

TEST(GameFileLoad, EmbeddedImageComesThroughTheLinkRecordAsAWritableCopy) {
    // Static, so that the lambda below can use it without a capture.
    static const std::vector<uint8_t> embedded = SmallGame();
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = [](CodeLinkRecord* link) {
        link->image = embedded.data();
        link->image_size = static_cast<uint32_t>(embedded.size());
        link->function_count = 548;
    };
    Load_SetHooks(load);
    GameDataHolder game;
    ConsoleCapture console;
    // The result is kept and asserted after the hook is taken out again. An ASSERT returning
    // before that would leave the hook set for the tests that follow.
    bool loaded = RunnerLoadGame(game.data, {.game_file_name = "ignored.win"});
    load = Load_Hooks();
    load.gameCodeFillLink = nullptr;
    Load_SetHooks(load);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(console.startup.text.find("RunnerLoadGame() - "), std::string::npos);
    EXPECT_NE(console.startup.text.find("Reading File " + game.data.file_name + "\nIFF wad found\n"), std::string::npos)
        << console.startup.text;
    EXPECT_NE(game.data.file_name, "ignored.win") << "the executable's own path";
    // A different address with equal bytes: the game works on its own copy, which the patching
    // below writes to.
    ASSERT_NE(game.data.image, embedded.data());
    ASSERT_EQ(game.data.size, embedded.size());
    EXPECT_EQ(std::memcmp(game.data.image, embedded.data(), embedded.size()), 0);
    EXPECT_EQ(game.data.link->function_count, 548);
    ASSERT_TRUE(Code_Load(game.data, game.data.image, game.data.size));
    ASSERT_TRUE(LoadGameData(game.data));
    // Every function gets the id 42, which goes into the operand words of the loaded image. The
    // same operand in the embedded bytes must still be 0 afterwards.
    ASSERT_TRUE(FUNC_PatchChains(game.data, [](const FunctionRecord&, int32_t* id) {
        *id = 42;
        return true;
    }));
    EXPECT_EQ(ImageU32(embedded, game.data.functions[0].first + 4), 0u) << "the embedded bytes stay untouched";
}

// Each body starts with one word that is not part of the kept data: DBGI has 8 bytes and leaves 4,
// SCPT has 4 and leaves none, INST has 12 and leaves 8, its first word being the instance count 3.
std::vector<uint8_t> DebugFile() {
    Writer writer;
    writer.Raw("DBGI", {2, 0, 0, 0, 9, 9, 9, 9});
    writer.Raw("SCPT", {1, 0, 0, 0});
    writer.Raw("INST", {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    return writer.Build();
}

TEST(GameFileLoad, DebugFileBesideTheGameIsKept) {
    std::string path = WriteFile("gamefile_load_debug.win", SmallGame());
    WriteFile("gamefile_load_debug.zodebug", DebugFile());
    GameDataHolder game;
    ConsoleCapture console;
    ASSERT_TRUE(RunnerLoadGame(game.data, {.game_file_name = path}));
    EXPECT_NE(console.startup.text.find("RunnerLoadGame() - " + path +
                                        "\nProcess Chunk: DBGI   8\nProcess Chunk: SCPT   4\n"
                                        "Process Chunk: INST   12\nReading File "),
              std::string::npos)
        << console.startup.text;
    ASSERT_NE(game.data.debug_image, nullptr);
    EXPECT_EQ(game.data.debug_info.length, 4u) << "the body after its first word";
    // The offset counts from the start of the debug image and points past the first word, so it
    // finds the first 9 and not the 2.
    EXPECT_EQ(game.data.debug_image[game.data.debug_info.offset], 9);
    EXPECT_EQ(game.data.debug_scripts.length, 0u);
    EXPECT_EQ(game.data.debug_instance_count, 3u);
    EXPECT_EQ(game.data.debug_instances.length, 8u);
}

TEST(GameFileLoad, DebugFileWithAWrongLengthIsIgnored) {
    std::vector<uint8_t> debug = DebugFile();
    // The word at 4, after the form magic, is the length of the whole file's contents; 3 no longer
    // matches the size. The game itself must load all the same, with none of the debug chunks
    // walked.
    SetImageU32(debug, 4, 3);
    std::string path = WriteFile("gamefile_load_baddebug.win", SmallGame());
    WriteFile("gamefile_load_baddebug.zodebug", debug);
    GameDataHolder game;
    ConsoleCapture console;
    ASSERT_TRUE(RunnerLoadGame(game.data, {.game_file_name = path}));
    EXPECT_EQ(game.data.debug_image, nullptr);
    EXPECT_EQ(console.startup.text.find("Process Chunk"), std::string::npos);
}

TEST(GameFileLoad, FileNamesBesideTheGame) {
    struct Case {
        const char* game;
        const char* debug;
        const char* ini;
    };
    // The debug name replaces the last extension, so "b.c.win" gives "b.c.zodebug", and a dot in a
    // directory is no extension: "v1.2/data" just gets one added. The options file goes into the
    // game's directory, cut at either kind of slash but joined with a forward one.
    const Case cases[] = {
        {"/games/bullet/data.win", "/games/bullet/data.zodebug", "/games/bullet/options.ini"},
        {"/games/v1.2/data", "/games/v1.2/data.zodebug", "/games/v1.2/options.ini"},
        {"data.win", "data.zodebug", "options.ini"},
        {"C:\\games\\data.win", "C:\\games\\data.zodebug", "C:\\games/options.ini"},
        {"/a/b.c.win", "/a/b.c.zodebug", "/a/options.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Game_DebugFileName(c.game), c.debug) << c.game;
        EXPECT_EQ(Game_OptionsIniName(c.game), c.ini) << c.game;
    }
}

} // namespace
