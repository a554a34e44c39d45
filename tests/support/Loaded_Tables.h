// What a test that runs the whole load (Code_Load and LoadGameData) leaves behind: the tables the
// load fills, emptied for the next test.
#pragma once

// Empties the code, name and constant tables, the scripts, objects and their event lists, rooms,
// timelines, and every asset table a game file fills (sprites, backgrounds, fonts, paths,
// shaders, extensions, legacy sounds, audio groups, embedded images, page entries).
void LoadedTables_Free();
