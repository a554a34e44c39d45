// The runner with a tiny compiled game linked in, for the end-to-end tests: code entry 0 is a
// Step event that counts the steps of its instance and, at the step count given by the
// environment variable E2E_GAME_STEPS (30 when unset or invalid), prints "e2e steps <n>" on
// standard output and ends the game with the new-room code game_end uses.
//
// With E2E_GAME_BYTECODE set the compiled table stays out (the game file's bytecode runs) and
// the built-in e2e_print(value) prints "e2e value <text form of value>" on standard output.
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Value_Text.h"
#include "world/Event_Dispatch.h"
#include "app/Main_Startup.h"
#include "world/Run_Main.h"

#include <cstdio>
#include <cstdlib>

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

void F_E2EPrint(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TextBuilder text;
    if (argc > 0) TextBuilder_AppendValue(text, args[0]);
    std::printf("e2e value %s\n", TextBuilder_Text(text));
    std::fflush(stdout);
    TextBuilder_Free(text);
    RValue_SetReal(result, 0);
}

const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_counter_Step_0", CounterStep, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    if (const char* wanted = std::getenv("E2E_GAME_STEPS")) {
        const int steps = std::atoi(wanted);
        if (steps > 0 && steps <= 100000) g_stepsWanted = steps;
    }
    if (std::getenv("E2E_GAME_BYTECODE") != nullptr)
        Function_Add("e2e_print", F_E2EPrint, 1, 0);
    else
        Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
