// The game builder: turns a game's description into everything the build needs from it.
//
//   - the game file (a FORM image: header, options, sounds, audio groups, sprites, backgrounds,
//     fonts, scripts, objects, rooms, texture pages, audio data and the rest, in one fixed order);
//   - the side files written beside the executable: "audiogroup<n>.dat" for every audio group
//     above 0 that has sounds, and "<name>.ogg" for every music sound;
//   - the compiled code's view of the same tables: a header of index and slot constants and the
//     declarations of every compiled function, and a source with the compiled function table in
//     code-entry order, the variable and built-in reference lists and the link record filler
//     that hands the embedded game file to the runner.
//
// Code entries: the scripts first, in script order; then each object's events in object order,
// within an object by event type and then sub-number.
#pragma once

#include "Build_Description.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gamebuild {

struct BuiltFile {
    std::string name; // file name, no folder
    std::vector<uint8_t> bytes;
};

struct BuildResult {
    std::vector<uint8_t> game_file;
    std::vector<BuiltFile> side_files;
    std::vector<std::string> compiled_functions; // names in code-entry order
};

// Checks the description (indices, names, references) and builds the game file and side files.
// A fault ends the build with a message (Fail).
BuildResult BuildGame(const GameDescription& game);

// The compiled code's sources. `header_name` is how the link source includes the header;
// `image_path` is the game file that the link source embeds.
std::string GenerateHeader(const GameDescription& game, const BuildResult& built);
std::string GenerateLinkSource(const GameDescription& game, const BuildResult& built, const std::string& image_path);

// The compiled function name of an object's event: vtl_Object_<object>_<Type>_<sub>.
std::string EventFunctionName(const std::string& object, const EventAsset& event);

} // namespace gamebuild
