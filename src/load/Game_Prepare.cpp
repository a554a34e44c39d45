/*
 * Runs a fixed table of prepare steps over the loaded game and logs each one to the start-up
 * console. PrepareGame_Steps hands the table to PrepareGame_RunSteps, which calls the steps'
 * function pointers in turn and stops at the first failure that has a message. The one piece of
 * mutable state here is the game pointer, which the constants step reads, so PrepareGame_SetGame
 * has to come before the run. Steps that belong to the program are looked up in the load hooks
 * when they run, with a logging substitute where the hook is null.
 */
#include "load/Game_Prepare.h"

#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Script_Table.h"
#include "gamefile/Game_Data.h"
#include "load/Load_Hooks.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <vector>

namespace {

// The game whose constants the constants step defines.
const GameData* s_game = nullptr;

// The steps the program installs (extensions, sounds, audio groups), in a run without them (the
// load folder's own tests): they say so on the start-up console and succeed.
bool StandIn_Extension_Prepare() {
    g_StartupConsole->Output("stand-in Extension_Prepare\n");
    return true;
}
bool Extension_PrepareStep() {
    return Load_Hooks().extensionPrepare != nullptr ? Load_Hooks().extensionPrepare() : StandIn_Extension_Prepare();
}

// The game's constants of the options chunk, in file order; the first invalid name fails.
bool Game_Constant_Prepare() {
    if (s_game == nullptr) return true;
    const std::vector<GameOptionConstant>& constants = s_game->options.constants;
    std::vector<ConstantText> texts;
    texts.reserve(constants.size());
    // Taken by reference on purpose: the texts only point into the strings owned by s_game, and
    // pointers into a loop copy would dangle before Code_Constant_Prepare reads them.
    for (const GameOptionConstant& constant : constants)
        texts.push_back({constant.name.c_str(), constant.value.c_str()});
    return Code_Constant_Prepare(texts.data(), texts.size());
}
bool StandIn_Sound_Prepare() {
    g_StartupConsole->Output("stand-in Sound_Prepare\n");
    return true;
}
void StandIn_AudioGroups_Prepare() {
    g_StartupConsole->Output("stand-in AudioGroup_PrepareDefault\n");
}
bool Sound_PrepareStep() {
    return Load_Hooks().soundPrepare != nullptr ? Load_Hooks().soundPrepare() : StandIn_Sound_Prepare();
}

// Rooms need nothing further once loaded.
bool Room_Prepare() {
    return true;
}

const PrepareStep kSteps[] = {
    {"Extension_Prepare() \n", "Failed to prepare extension packages.", Extension_PrepareStep},
    {"Code_Constant_Prepare() \n", "Failed to define the constants.", Game_Constant_Prepare},
    {"Script_Prepare() \n", "Failed to compile the scripts.", Script_Prepare},
    {"TimeLine_Prepare() \n", "Failed to compile the actions in the time lines.", TimeLine_Prepare},
    {"Object_Prepare() \n", "Failed to compile the actions in the objects.", Object_Prepare},
    {"Room_Prepare() \n", nullptr, Room_Prepare},
    {"Sound_Prepare() \n", "Failed to prepare the sounds.", Sound_PrepareStep},
};

} // namespace

void PrepareGame_SetGame(const GameData* data) {
    s_game = data;
}

const GameData* PrepareGame_Game() {
    return s_game;
}

const PrepareStep* PrepareGame_StepTable(size_t* count) {
    *count = sizeof kSteps / sizeof kSteps[0];
    return kSteps;
}

bool PrepareGame_RunSteps(const PrepareStep* steps, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const PrepareStep& step = steps[i];
        g_StartupConsole->Output("%s", step.log);
        // A step without a message counts as passed even if it returns false, so the run goes on
        // to the next step.
        if (step.run() || step.failure == nullptr) continue;
        Console_ShowMessageBox(nullptr, step.failure);
        return false;
    }
    // Reached only when no step stopped the run; after a failure the audio groups stay unprepared.
    if (Load_Hooks().audioGroupsPrepareDefault != nullptr)
        Load_Hooks().audioGroupsPrepareDefault();
    else
        StandIn_AudioGroups_Prepare();
    g_StartupConsole->Output("InitGraphics() \n");
    g_StartupConsole->Output("Finished PrepareGame() \n");
    return true;
}

bool PrepareGame_Steps() {
    size_t count;
    const PrepareStep* steps = PrepareGame_StepTable(&count);
    return PrepareGame_RunSteps(steps, count);
}
