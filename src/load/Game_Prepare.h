// The prepare steps that follow the second chunk pass: each resource family checks and readies
// what was loaded, in a fixed order, each step logged and, on failure, its message shown.
#pragma once

#include <cstddef>

struct GameData;

struct PrepareStep {
    const char* log;     // start-up log line, written before the step runs
    const char* failure; // shown when the step fails; null for a step that cannot fail
    bool (*run)();
};

// The game the steps prepare (its constants); set by LoadGameData, cleared when the game data is
// freed. Without one the constants step defines nothing.
void PrepareGame_SetGame(const GameData* data);
const GameData* PrepareGame_Game();

// The game's prepare steps in their order: extensions, constants, scripts, timelines, objects,
// rooms, sounds. The extension step runs the hooks' extensionPrepare; the sound step their soundPrepare.
const PrepareStep* PrepareGame_StepTable(size_t* count);

// Runs `steps` in order; stops with false at the first failure after showing its message in a
// message box (Console_ShowMessageBox, under the game's caption).
// After the last step: audio groups, then "InitGraphics() " and "Finished PrepareGame() ".
bool PrepareGame_RunSteps(const PrepareStep* steps, size_t count);

// Runs the game's own table.
bool PrepareGame_Steps();
