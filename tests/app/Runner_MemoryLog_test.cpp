// The allocation log of "-memlog", end to end through the runner executable (headless) with a
// bytecode game and its debug-information file: an allocation made by a script that another
// script called from an event carries the interpreter's call stack, innermost first, each frame
// the number of its code's name and the source line of its running instruction, and is labelled
// with the running code's name rather than with the label the allocating routine pushed; an
// allocation outside the interpreter carries the pushed label and no frame. Every number a record
// uses has had its "NAME" record before it.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The row array_create(1237) makes: one block of 1237 values of 16 bytes.
constexpr uint32_t kArrayBytes = 1237 * 16;

struct MemoryLog_Code {
    const char* name;
    const char* assembly; // the label "at" marks the instruction that stands on line atLine
    const char* source;
    int atLine; // the instructions before "at" stand on line 1
};

// obj_alloc's Create event calls scr_outer, which calls scr_alloc, which makes the array.
const MemoryLog_Code kMemoryLog_Code[] = {
    {"gml_Object_obj_alloc_Create_0", "push.d 5\nconv.d.v\npopz.v\nat:\ncall.i scr_outer 0\npopz.v\n",
     "var five = 5;\n\n// on to the outer script\nscr_outer();\n", 4},
    {"gml_Script_scr_outer", "push.d 7\nconv.d.v\npopz.v\nat:\ncall.i scr_alloc 0\nret.v\n",
     "var seven = 7;\nreturn scr_alloc();\n", 2},
    {"gml_Script_scr_alloc", "push.d 1237\nconv.d.v\nat:\ncall.i array_create 1\nret.v\n",
     "// one row\n\nreturn array_create(1237);\n", 3},
};

// Where line `line` (from 1) of a text begins.
uint32_t MemoryLog_LineStart(const std::string& text, int line) {
    size_t at = 0;
    for (int n = 1; n < line; ++n) at = text.find('\n', at) + 1;
    return static_cast<uint32_t>(at);
}

// The debug-information file: for each code entry a debug table {bytecode offset, source position}
// (offset 0 on line 1, the "at" instruction on its line) and its source text.
std::vector<uint8_t> MemoryLog_DebugFile() {
    std::vector<uint8_t> out;
    const auto word = [&out](uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const auto setWord = [&out](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    const auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
    const uint32_t count = std::size(kMemoryLog_Code);
    // A chunk's body: the count, then one slot per code entry that the caller fills in.
    struct Chunk {
        size_t start, slots;
    };
    const auto begin = [&](const char* name) {
        Chunk chunk{out.size(), 0};
        tag(name);
        word(0);
        word(count);
        chunk.slots = out.size();
        for (uint32_t i = 0; i < count; ++i) word(0);
        return chunk;
    };
    const auto end = [&](const Chunk& chunk) {
        setWord(chunk.start + 4, static_cast<uint32_t>(out.size() - chunk.start - 8));
    };
    tag("FORM");
    word(0);

    const Chunk tables = begin("DBGI");
    for (uint32_t i = 0; i < count; ++i) {
        const MemoryLog_Code& code = kMemoryLog_Code[i];
        setWord(tables.slots + 4 * i, static_cast<uint32_t>(out.size()));
        word(4); // two pairs
        word(0);
        word(MemoryLog_LineStart(code.source, 1));
        word(gamefile::Assemble(code.assembly).labels.at("at"));
        word(MemoryLog_LineStart(code.source, code.atLine));
    }
    end(tables);

    // Each slot of the source texts names a word that holds where the text lies.
    const Chunk scripts = begin("SCPT");
    std::vector<size_t> holders;
    for (uint32_t i = 0; i < count; ++i) {
        setWord(scripts.slots + 4 * i, static_cast<uint32_t>(out.size()));
        holders.push_back(out.size());
        word(0);
    }
    for (uint32_t i = 0; i < count; ++i) {
        setWord(holders[i], static_cast<uint32_t>(out.size()));
        const std::string text = kMemoryLog_Code[i].source;
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        while (out.size() % 4 != 0) out.push_back(0);
    }
    end(scripts);
    setWord(4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

std::vector<uint8_t> MemoryLog_Game() {
    std::vector<runner_bytecode_game::CodeText> code;
    for (const MemoryLog_Code& entry : kMemoryLog_Code) code.push_back({.name = entry.name, .text = entry.assembly});
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_memlog", .room_order = {0}},
         .code = code,
         .scripts = {{.name = "scr_outer", .code_id = 1}, {.name = "scr_alloc", .code_id = 2}},
         .objects = {{.name = "obj_alloc", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_alloc", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

// An "ALLC" record with its numbers turned into the texts of their "NAME" records.
struct MemoryLog_Alloc {
    uint32_t size = 0;
    std::string label; // "" for -1
    std::vector<std::pair<std::string, int32_t>> frames;
};

// Reads the log's records in order. A number that no earlier "NAME" record gave fails the test.
std::vector<MemoryLog_Alloc> MemoryLog_Read(const std::string& bytes) {
    std::vector<std::string> names;
    std::vector<MemoryLog_Alloc> allocs;
    const auto u32 = [&bytes](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    const auto named = [&names](uint32_t number) {
        if (number < names.size()) return names[number];
        ADD_FAILURE() << "the number " << int32_t(number) << " is used before its NAME record";
        return std::string("?");
    };
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::string tag = bytes.substr(at, 4);
        const uint32_t length = u32(at + 4);
        const size_t body = at + 8;
        if (body + length > bytes.size()) {
            ADD_FAILURE() << "a record runs past the end of the log";
            break;
        }
        if (tag == "NAME") {
            names.push_back(bytes.substr(body, length));
        } else if (tag == "ALLC") {
            MemoryLog_Alloc alloc;
            alloc.size = u32(body + 8);
            const uint32_t label = u32(body + 16);
            if (label != 0xFFFFFFFFu) alloc.label = named(label);
            const uint32_t frames = u32(body + 20);
            EXPECT_EQ(length, 24 + 8 * frames);
            for (uint32_t f = 0; f < frames && 24 + 8 * f + 8 <= length; ++f)
                alloc.frames.emplace_back(named(u32(body + 24 + 8 * f)), int32_t(u32(body + 28 + 8 * f)));
            allocs.push_back(std::move(alloc));
        }
        at = body + length;
    }
    EXPECT_EQ(at, bytes.size()) << "the log ends inside a record";
    return allocs;
}

class RunnerMemoryLog : public runner_process::ProgramInFolderTest {
protected:
    RunnerMemoryLog() : ProgramInFolderTest("runner", "runner_memlog") {}
};

TEST_F(RunnerMemoryLog, AnAllocationInBytecodeCarriesTheCallStackAndTheRunningCodesLabel) {
    Write("memlog.win", MemoryLog_Game());
    Write("memlog.zodebug", MemoryLog_DebugFile());
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder, {"-headless", "-output", "out.txt", "-memlog", "alloc.log", "-game", "memlog.win"},
        {"XDG_DATA_HOME=" + folder + "/data"});
    ASSERT_EQ(result.exitCode, 0) << Read("out.txt") << result.output;

    const std::vector<MemoryLog_Alloc> allocs = MemoryLog_Read(Read("alloc.log"));
    ASSERT_FALSE(allocs.empty()) << "the log holds no allocation";
    const MemoryLog_Alloc* row = nullptr;
    const MemoryLog_Alloc* wadFile = nullptr;
    for (const MemoryLog_Alloc& alloc : allocs) {
        if (alloc.size == kArrayBytes) {
            EXPECT_EQ(row, nullptr) << "one block of the array's size";
            row = &alloc;
        }
        if (alloc.label == "WAD file" && wadFile == nullptr) wadFile = &alloc;
    }
    ASSERT_NE(row, nullptr) << "no allocation of the array's row";
    EXPECT_EQ(row->label, "gml_Object_obj_alloc_Create_0") << "the running code's name, not the array's own label";
    EXPECT_EQ(row->frames,
              (std::vector<std::pair<std::string, int32_t>>{
                  {"gml_Script_scr_alloc", 3}, {"gml_Script_scr_outer", 2}, {"gml_Object_obj_alloc_Create_0", 4}}));
    // The game file is read before any code runs.
    ASSERT_NE(wadFile, nullptr) << "no allocation while the game file was read";
    EXPECT_TRUE(wadFile->frames.empty());
}

} // namespace
