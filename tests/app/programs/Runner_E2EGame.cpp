// The runner with a tiny compiled game linked in, for the end-to-end tests:
// - code entry 0 is a Step event that counts the steps of its instance and, at the step count
//   given by the environment variable E2E_GAME_STEPS (30 when unset or invalid), prints
//   "e2e steps <n>" on standard output and ends the game with the new-room code game_end uses;
// - code entry 1 is a Create event that calls, through the call table, each built-in named in
//   the comma-separated list E2E_GAME_CALLS with the one argument 0;
// - code entry 2 is a Game Start event that writes a text file through the file built-ins,
//   reads it back and prints "e2e file read: <text>", and leaves config.ini open with a change,
//   which the program writes when it ends.
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/VM_Call.h"
#include "world/Event_Dispatch.h"
#include "app/Main_Startup.h"
#include "platform/File_Builtins.h"
#include "world/Run_Main.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultSteps = 30;
int g_stepsWanted = kDefaultSteps;
int g_steps = 0;

void CounterStep(CInstance*, CInstance*) {
    ++g_steps;
    if (g_steps == g_stepsWanted) {
        std::printf("e2e steps %d\n", g_steps);
        std::fflush(stdout);
        Event_SetNewRoom(RUN_CODE_END_GAME);
    }
}

void CallerCreate(CInstance* self, CInstance* other) {
    const char* calls = std::getenv("E2E_GAME_CALLS");
    std::stringstream names(calls != nullptr ? calls : "");
    std::string name;
    while (std::getline(names, name, ',')) {
        int32_t id = -1;
        if (!Function_Find(name.c_str(), &id)) {
            std::printf("e2e no built-in %s\n", name.c_str());
            continue;
        }
        RValue argument = make_real(0);
        RValue* arguments[] = {&argument};
        RValue result = make_undefined();
        VM_CallBuiltin(self, other, result, 1, id, arguments);
        RValue_Free(result);
        std::printf("e2e called %s\n", name.c_str());
    }
    std::fflush(stdout);
}

// Calls a built-in by name as compiled code does; the result is the caller's to release.
RValue Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result = make_undefined();
    if (!Function_Find(name, &id)) return result;
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(pointers.size()), id, pointers.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

void CallForEffect(const char* name, std::vector<RValue> args) {
    RValue result = Call(name, std::move(args));
    RValue_Free(result);
}

void FilesGameStart(CInstance*, CInstance*) {
    RValue writer = Call("file_text_open_write", {make_string("e2e/notes.txt")});
    CallForEffect("file_text_write_string", {writer, make_string("written at game start")});
    CallForEffect("file_text_close", {writer});
    RValue reader = Call("file_text_open_read", {make_string("e2e/notes.txt")});
    RValue text = Call("file_text_read_string", {reader});
    CallForEffect("file_text_close", {reader});
    std::printf("e2e file read: %s\n", is_string(text) && RValue_GetText(text) != nullptr ? RValue_GetText(text) : "");
    std::fflush(stdout);
    RValue_Free(text);
    Direct_ini_open("config.ini");
    Direct_ini_write_real("Settings", "volume", 0.5);
}

const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_counter_Step_0", CounterStep, nullptr},
    {"vtl_Object_obj_caller_Create_0", CallerCreate, nullptr},
    {"vtl_Object_obj_files_Other_2", FilesGameStart, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    if (const char* wanted = std::getenv("E2E_GAME_STEPS")) {
        const int steps = std::atoi(wanted);
        if (steps > 0 && steps <= 100000) g_stepsWanted = steps;
    }
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
