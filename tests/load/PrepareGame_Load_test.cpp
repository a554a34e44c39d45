// What loading a game hands to the rest of the runner: the allocation log's context labels
// (the game file's block, each chunk's loader) and the options that set runner-wide state.
#include "core/Memory_Manager.h"
#include "core/Support_Timer.h"
#include "gamefile/Gamefile_Hooks.h"
#include "load/Game_Load.h"
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using gamefile::Writer;
using object_test::TableGame;

// The process id keeps test processes running at the same time from sharing a file.
std::string TempPath(const char* name) {
    return testing::TempDir() + "prepare_load_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened yields an empty string, so a missing log shows up as failed
// searches.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The "NAME" record of a label in an allocation log.
std::string NameRecord(const std::string& label) {
    // The record is the tag, a 32-bit length with the lowest byte first, then the label. For "WAD
    // file" the length bytes are 8, 0, 0, 0. Searching with the length included keeps a longer
    // label with the same beginning from matching.
    std::string record = "NAME";
    const auto length = static_cast<uint32_t>(label.size());
    for (int i = 0; i < 4; ++i) record += static_cast<char>((length >> (8 * i)) & 0xFF);
    return record + label;
}

TEST(PrepareGameLoad, TheGameFileAndEachChunkAreNamedInTheAllocationLog) {
    Writer writer;
    writer.Header({});
    writer.Objects({{.name = "obj"}});
    writer.TexturePages({{.png = gamefile::FakePng(4, 4)}});
    const std::vector<uint8_t> bytes = writer.Build();
    const std::string game = TempPath("game.win");
    // The stream is a temporary, closed at the end of this statement, so the whole game is on disk
    // before RunnerLoadGame opens it.
    std::ofstream(game, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string log = TempPath("memlog.bin");

    // The texture loader allocates through the memory manager, as the graphics layer's does.
    GamefileHooks hooks = Gamefile_Hooks();
    hooks.createTexturePage = [](const uint8_t*, uint32_t, const TexturePageRecord&) {
        // Freed at once, so the hook leaves no block behind for the test to release.
        MEM_FREE(MEM_ALLOC(300));
        return int32_t{5};
    };
    Gamefile_SetHooks(hooks);
    const bool slot = MemoryManager::ThreadSlot();
    ConsoleCapture console;
    GameData data;
    ASSERT_TRUE(MemoryManager::OpenLog(log.c_str()));
    MemoryManager::SetThreadSlot(true);
    // The results are kept in variables instead of asserted here, because an early return would
    // leave the log open and the thread slot and texture hook changed. A failed stage skips the
    // later ones, and the clean-up below still runs.
    const bool read = RunnerLoadGame(data, {.game_file_name = game});
    const bool first = read && Code_Load(data, data.image, data.size);
    const bool second = first && LoadGameData(data);
    // The log is closed before it is read back.
    MemoryManager::CloseLog();
    MemoryManager::SetThreadSlot(slot);
    hooks = Gamefile_Hooks();
    hooks.createTexturePage = nullptr;
    Gamefile_SetHooks(hooks);
    GameData_Free(data);
    Object_Free();
    EXPECT_TRUE(second) << data.error;

    const std::string written = ReadFile(log);
    EXPECT_NE(written.find(NameRecord("WAD file")), std::string::npos);
    EXPECT_NE(written.find(NameRecord("TXTR")), std::string::npos);
    std::remove(game.c_str());
    std::remove(log.c_str());
}

TEST(PrepareGameLoad, TheSleepMarginConstantSetsTheFrameSleepMargin) {
    struct Case {
        const char* what;
        gamefile::OptionsDef options;
        int margin;
    };
    // In the last row the constant is present but its layout version is not one that gets read, so
    // the margin stays at 10.
    const Case cases[] = {
        {"layout 2", {.constants = {{"@@SleepMargin", "3"}, {"other", "1"}}}, 3},
        {"layout 1", {.layout = 1, .constants = {{"@@SleepMargin", "7"}}}, 7},
        {"no constant", {.constants = {{"other", "1"}}}, 10},
        {"unread layout version", {.layout_version = 3, .constants = {{"@@SleepMargin", "3"}}}, 10},
    };
    const int saved = Timing_GetSleepMargin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so that a value left by the one before cannot pass: without it the
        // third case would still see 7 from the second.
        Timing_SetSleepMargin(10);
        TableGame game([&c](Writer& writer) { writer.Options(c.options); });
        ASSERT_TRUE(game.loaded) << game.Error();
        EXPECT_EQ(Timing_GetSleepMargin(), c.margin);
    }
    Timing_SetSleepMargin(saved);
}

} // namespace
