// The script "resource" object of script-object mode: the names of the game's assets of every
// kind with their indices, built once the game is loaded. It lives with the load, its only caller,
// which sees every table it lists.
#pragma once

// Builds the global "resource" object: every asset's name with its index (attribute bits 1),
// objects, sprites, sounds, audio assets, backgrounds, paths, fonts, timelines, scripts, rooms
// and shaders in that order (a later kind wins a name); added to the global object with
// attribute bits 1.
void JS_CreateResourceObject();
