// Game files for the end-to-end runs whose code is bytecode. Each code entry is assembled from its
// text; the strings it pushes go into the game file's string table first (the other chunks add
// their texts only when the file is built), at the very indices the assembly gives them. Every
// use of a variable or a function in any entry is wired into its record, so that the loader's
// occurrence chains reach each instruction that names it. The rest of the file is as the test
// says, in the order header, options, code, variables, functions, scripts, shaders, texture pages,
// page entries, sprites, sounds, backgrounds, paths, fonts, timelines, objects, rooms.
//
//     const std::vector<uint8_t> image = runner_bytecode_game::Build({
//         .header = {.game_name = "e2e_demo", .room_order = {0}},
//         .code = {{.name = "gml_Object_obj_demo_Create_0", .text = "push.v global.u\npopz.v\n"}},
//         .variables = {.globals = 1, .variables = {{.name = "u", .scope = -5, .id = 0}}},
//         .objects = {{.name = "obj_demo", .events = {{0, 0, {0}}}}},
//         .rooms = {{.name = "rm_demo", .instances = {{.object = 0, .id = 100001}}}}});
#pragma once

#include "gamefile/GameFile_Bytecode.h"
#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace runner_bytecode_game {

// A code entry: its name, its assembly text, and where its code starts inside its block.
struct CodeText {
    std::string name{};
    std::string text{};
    uint32_t start_offset = 0;
};

struct Game {
    gamefile::HeaderDef header{};
    gamefile::OptionsDef options{};
    std::vector<CodeText> code{};
    // The variable records without their uses, which come from the assembly. No variable chunk
    // when there are none.
    gamefile::VariablesDef variables{};
    std::vector<gamefile::ScriptDef> scripts{}; // no chunk when empty
    std::vector<gamefile::ShaderDef> shaders{}; // no chunk when empty
    // Sprites and the pages their frames are cut from; no chunks when there are no sprites.
    std::vector<gamefile::TexturePageDef> pages{};
    std::vector<gamefile::PageEntryDef> entries{};
    std::vector<gamefile::SpriteDef> sprites{};
    // No chunk for a kind without any.
    std::vector<gamefile::SoundDef> sounds{};
    std::vector<gamefile::BackgroundDef> backgrounds{};
    std::vector<gamefile::PathDef> paths{};
    std::vector<gamefile::FontDef> fonts{};
    std::vector<gamefile::TimelineDef> timelines{};
    std::vector<gamefile::ObjectDef> objects{};
    std::vector<gamefile::RoomDef> rooms{};
};

// Assembly that pushes one value: a number, a text, a global variable, the result of a call (its
// arguments are pushed last first, as the call takes them).
inline std::string PushNumber(const std::string& number) {
    return "push.d " + number + "\nconv.d.v\n";
}
inline std::string PushText(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\n";
}
inline std::string PushGlobal(const std::string& name) {
    return "push.v global." + name + "\n";
}
inline std::string Call(const std::string& name, const std::vector<std::string>& args) {
    std::string code;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) code += *arg;
    return code + "call.i " + name + " " + std::to_string(args.size()) + "\n";
}
// show_debug_message(label + string(value)).
inline std::string Show(const std::string& label, const std::string& value) {
    return PushText(label) + value + "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}

using Uses = std::map<std::string, std::vector<uint32_t>> gamefile::Bytecode::*;

// Where the entries use `name` (their variable or their function uses), entry by entry.
inline std::vector<gamefile::Occurrence> Occurrences(const std::vector<gamefile::Bytecode>& code, Uses uses,
                                                     const std::string& name) {
    std::vector<gamefile::Occurrence> found;
    for (size_t entry = 0; entry < code.size(); ++entry)
        if (auto at = (code[entry].*uses).find(name); at != (code[entry].*uses).end())
            for (uint32_t byte : at->second) found.push_back({static_cast<int>(entry), byte});
    return found;
}

// The game's variable records with their uses. A name the code uses that no record declares
// would be left with an empty operand: the test's game is wrong, and says so.
inline gamefile::VariablesDef WireVariables(const Game& game, const std::vector<gamefile::Bytecode>& code) {
    gamefile::VariablesDef variables = game.variables;
    for (gamefile::VariableDef& variable : variables.variables)
        variable.uses = Occurrences(code, &gamefile::Bytecode::variableUses, variable.name);
    for (size_t entry = 0; entry < code.size(); ++entry)
        for (const auto& [name, uses] : code[entry].variableUses)
            if (std::none_of(variables.variables.begin(), variables.variables.end(),
                             [&name](const gamefile::VariableDef& variable) { return variable.name == name; }))
                ADD_FAILURE() << game.code[entry].name << " uses the undeclared variable " << name;
    return variables;
}

// One record for each function the code calls, in name order.
inline gamefile::FunctionsDef WireFunctions(const std::vector<gamefile::Bytecode>& code) {
    std::set<std::string> called;
    for (const gamefile::Bytecode& entry : code)
        for (const auto& [name, uses] : entry.functionUses) called.insert(name);
    gamefile::FunctionsDef functions;
    for (const std::string& name : called)
        functions.functions.push_back(
            {.name = name, .uses = Occurrences(code, &gamefile::Bytecode::functionUses, name)});
    return functions;
}

// Gives the game one sprite, `name`: a white square of `size` pixels with a box over all of it, on a
// page of its own.
inline void AddWhiteSquareSprite(Game& game, const std::string& name, int16_t size) {
    game.pages = {
        {.png = gamefile::RawTexturePage(size, size, std::vector<uint32_t>(size_t(size) * size, 0xFFFFFFFFu))}};
    game.entries = {{.width = size,
                     .height = size,
                     .target_width = size,
                     .target_height = size,
                     .full_width = size,
                     .full_height = size}};
    gamefile::SpriteDef sprite{
        .name = name, .width = size, .height = size, .bbox_right = size - 1, .bbox_bottom = size - 1, .precise = 0};
    sprite.entries = {0};
    game.sprites = {sprite};
}

// The game file.
inline std::vector<uint8_t> Build(const Game& game) {
    gamefile::Writer writer;
    // push.s names a string by its index in the file's table: the texts go into the writer's pool
    // as the assembler meets them, each once.
    gamefile::BytecodeSymbols symbols;
    symbols.stringIndex = [&writer](const std::string& text) { return writer.Text(text).index; };
    std::vector<gamefile::Bytecode> code;
    std::vector<gamefile::CodeDef> entries;
    for (const CodeText& entry : game.code) {
        code.push_back(gamefile::Assemble(entry.text, symbols));
        entries.push_back({.name = entry.name, .bytecode = code.back().bytes, .start_offset = entry.start_offset});
    }
    writer.Header(game.header);
    writer.Options(game.options);
    writer.Code(entries);
    const gamefile::VariablesDef variables = WireVariables(game, code);
    if (!variables.variables.empty()) writer.Variables(variables);
    writer.Functions(WireFunctions(code));
    if (!game.scripts.empty()) writer.Scripts(game.scripts);
    if (!game.shaders.empty()) writer.Shaders(game.shaders);
    if (!game.sprites.empty()) {
        writer.TexturePages(game.pages);
        writer.PageEntries(game.entries);
        writer.Sprites(game.sprites);
    }
    if (!game.sounds.empty()) writer.Sounds(game.sounds);
    if (!game.backgrounds.empty()) writer.Backgrounds(game.backgrounds);
    if (!game.paths.empty()) writer.Paths(game.paths);
    if (!game.fonts.empty()) writer.Fonts(game.fonts);
    if (!game.timelines.empty()) writer.Timelines(game.timelines);
    writer.Objects(game.objects);
    writer.Rooms(game.rooms);
    return writer.Build();
}

} // namespace runner_bytecode_game
