// The compiled code's sources, generated from the same description as the game file.
#include "Build_Fail.h"
#include "Build_Game.h"

#include <sstream>

namespace gamebuild {
namespace {

constexpr const char* kGeneratedNote =
    "// Written by the game builder (tools/gamebuild) from the game's description; change the\n"
    "// description, not this file.\n";

bool IsScript(const std::string& function) {
    return function.rfind("vtl_Script_", 0) == 0;
}

// Both generated files take their parameter lists from these two strings, so the declarations in
// the header and in the link source cannot drift apart.
const char* kEventSignature = "(CInstance* self, CInstance* other)";
const char* kScriptSignature = "(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)";

// One enum of index constants: `prefix` + name = index.
template <typename Row>
void IndexEnum(std::ostringstream& out, const char* type, const char* prefix, const std::vector<Row>& rows) {
    // The value is the row's own index, not its position in the list, so gaps in the numbering
    // survive.
    out << "enum " << type << " : int32_t {\n";
    for (const Row& row : rows) out << "    " << prefix << row.name << " = " << row.index << ",\n";
    out << "};\n\n";
}

void NameEnum(std::ostringstream& out, const char* type, const char* prefix, const std::vector<std::string>& names,
              size_t first) {
    // Here the value is the position plus `first`: with `first` 3, the names a and b get 3 and 4.
    // The names are pasted in as they are, so prefix and name together must form a C++ identifier.
    out << "enum " << type << " : int32_t {\n";
    for (size_t i = 0; i < names.size(); ++i) out << "    " << prefix << names[i] << " = " << first + i << ",\n";
    out << "};\n\n";
}

// A text as a C++ string literal.
std::string Quoted(const std::string& text) {
    // Only quotes and backslashes are escaped, so a"b comes out as "a\"b". Other characters are
    // copied unchanged, which means the text must not contain a line break.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// Returns the header's text and writes no file itself. Its numbers must match the tables made by
// GenerateLinkSource, so both have to be called with the same description and build result.
std::string GenerateHeader(const GameDescription& game, const BuildResult& built) {
    std::ostringstream out;
    out << kGeneratedNote
        << "//\n// The game's resource indices and variable slots as the compiled code names them, the slots of\n"
        << "// its built-in call table, and the declarations of its compiled functions.\n"
        << "#pragma once\n\n#include \"core/Value_RValue.h\"\n\n#include <cstdint>\n\n"
        << "class CInstance;\nstruct CodeLinkRecord;\n\n";
    // These enums are unscoped and share one namespace; the prefixes keep an object and a sprite
    // of the same name apart.
    IndexEnum(out, "ObjectIndex", "kObject_", game.objects);
    IndexEnum(out, "SpriteIndex", "kSprite_", game.sprites);
    IndexEnum(out, "BackgroundIndex", "kBackground_", game.backgrounds);
    IndexEnum(out, "FontIndex", "kFont_", game.fonts);
    IndexEnum(out, "SoundIndex", "kSound_", game.sounds);
    IndexEnum(out, "RoomIndex", "kRoom_", game.rooms);
    NameEnum(out, "ScriptIndex", "kScript_", game.scripts, 0);
    NameEnum(out, "GlobalSlot", "kGlobal_", game.globals, 0);
    // Instance variables are numbered on from the globals: with 3 globals the first instance
    // variable is slot 3. GenerateLinkSource joins the two lists in the same order, and a change
    // to one must be made in the other.
    NameEnum(out, "InstanceSlot", "kSelf_", game.instances, game.globals.size());
    // The call names carry no prefix, so this enum is scoped to keep them from clashing with
    // functions or constants of the same name. Each value is also the call's position in
    // g_functions.
    out << "// Slots of the built-in call table, in the order of the reference list.\nenum class CallSlot : int32_t "
           "{\n";
    for (size_t i = 0; i < game.calls.size(); ++i) out << "    " << game.calls[i] << " = " << i << ",\n";
    out << "};\n\n";
    out << "constexpr int32_t kCompiledFunctionCount = " << built.compiled_functions.size() << ";\n\n";
    out << "// The compiled functions, in code-entry order.\n";
    for (const std::string& function : built.compiled_functions) {
        if (IsScript(function)) {
            out << "RValue& " << function << kScriptSignature << ";\n";
        } else {
            out << "void " << function << kEventSignature << ";\n";
        }
    }
    out << "\n// Hands the runner the embedded game file, the compiled function table and the reference lists.\n"
        << "void GameCode_FillLink(CodeLinkRecord* link);\n";
    return out.str();
}

std::string GenerateLinkSource(const GameDescription& game, const BuildResult& built, const std::string& image_path) {
    // The path ends up inside an assembler string that is itself inside a C++ string. A quote, a
    // backslash or a line break would end or alter one of the two, so such a path is refused
    // instead of escaped.
    for (char c : image_path) {
        if (c == '"' || c == '\\' || c == '\n') Fail("the game file's path cannot be embedded: " + image_path);
    }
    const std::vector<std::string>& functions = built.compiled_functions;
    std::ostringstream out;
    out << kGeneratedNote
        << "//\n// The link between the runner and the compiled game: the game file embedded in the executable,\n"
        << "// the compiled function table in code-entry order, and the variable and built-in reference\n"
        << "// lists. A compiled function that no linked source defines yet is taken by a stand-in that\n"
        << "// reports, when run, that it is not written yet (the declarations below are weak for that).\n"
        << "#include \"core/Code_Entry.h\"\n#include \"core/Error_Runtime.h\"\n#include \"core/vm/VM_StackTrace.h\"\n"
        << "#include \"gamefile/Game_Data.h\"\n\n#include <cstdint>\n#include <iterator>\n\n";
    // A weak function that nobody defines does not stop the link; its address is simply null,
    // which FillTable tests for. Once a linked source defines the function, that definition is
    // used with no change here.
    for (const std::string& function : functions) {
        out << (IsScript(function) ? "RValue& " : "void ") << function
            << (IsScript(function) ? kScriptSignature : kEventSignature) << " __attribute__((weak));\n";
    }
    out << "void GameCode_FillLink(CodeLinkRecord* link);\n\n";
    // The assembler copies the game file into read-only data at build time. The two labels mark
    // its first byte and the byte after its last, so their difference is the size. `.previous`
    // returns to the section the compiler was using, and extern "C" keeps the label names
    // unmangled.
    out << "// The game file, from the builder's output.\n"
        << "asm(\".section .rodata.game_image,\\\"a\\\"\\n\"\n"
        << "    \".balign 16\\n\"\n"
        << "    \"game_image_begin:\\n\"\n"
        << "    \".incbin \\\"" << image_path << "\\\"\\n\"\n"
        << "    \"game_image_end:\\n\"\n"
        << "    \".previous\\n\");\n"
        << "extern \"C\" const uint8_t game_image_begin[];\nextern \"C\" const uint8_t game_image_end[];\n\n";
    out << "namespace {\n\n"
        << "void NotWritten(const char* name) {\n"
        << "    Error_Runtime(\"the compiled function %s is not written yet\", name);\n}\n\n";
    for (size_t i = 0; i < functions.size(); ++i) {
        if (IsScript(functions[i])) {
            out << "RValue& Missing" << i
                << "(CInstance*, CInstance*, RValue& result, int, RValue**) {\n    NotWritten(" << Quoted(functions[i])
                << ");\n    return result;\n}\n";
        } else {
            out << "void Missing" << i << "(CInstance*, CInstance*) {\n    NotWritten(" << Quoted(functions[i])
                << ");\n}\n";
        }
    }
    out << "\n// Variable slots: the globals, then the instance variables.\nVariableRef g_variables[] = {\n";
    // The position in this joined list is the slot number that the kGlobal_ and kSelf_ constants
    // stand for.
    std::vector<std::string> slots = game.globals;
    slots.insert(slots.end(), game.instances.begin(), game.instances.end());
    for (const std::string& name : slots) out << "    {" << Quoted(name) << ", 0},\n";
    // The extra record is the end mark, and the pointer list has room for it too: 3 globals and 2
    // instance variables give 6 of each. It also keeps the arrays from being empty when the game
    // has no variables.
    out << "    {nullptr, 0},\n};\nVariableRef* g_variableList[" << slots.size() + 1 << "];\n\n";
    out << "FunctionRef g_functions[] = {\n";
    // Written in the order of game.calls, the same order that numbers CallSlot in the header.
    for (const std::string& name : game.calls) out << "    {" << Quoted(name) << ", -1},\n";
    out << "    {nullptr, -1},\n};\nFunctionRef* g_functionList[" << game.calls.size() + 1 << "];\n\n";
    // C++ has no arrays of size zero, so a game without functions still gets one entry. The link
    // then receives a null table and a count of 0.
    out << "CompiledCodeEntry g_table[" << std::max<size_t>(functions.size(), 1) << "];\n\n";
    // Entry i belongs to compiled function i, so the order must not change. An event's function
    // goes in the second field and a script's in the third, with the other left null; their
    // pointer types differ, so they cannot share a field.
    out << "void FillTable() {\n";
    for (size_t i = 0; i < functions.size(); ++i) {
        const std::string& f = functions[i];
        if (IsScript(f)) {
            out << "    g_table[" << i << "] = {" << Quoted(f) << ", nullptr, " << f << " != nullptr ? " << f
                << " : Missing" << i << "};\n";
        } else {
            out << "    g_table[" << i << "] = {" << Quoted(f) << ", " << f << " != nullptr ? " << f << " : Missing"
                << i << ", nullptr};\n";
        }
    }
    out << "}\n\n}  // namespace\n\n";
    // Fills the table first, then sets every id back to its starting value (0 for variables, -1
    // for functions) and points the lists at the records, so a repeated call starts afresh. The
    // loops stop one short of the array size to leave out the end mark, whose place in the pointer
    // list becomes null.
    out << "void GameCode_FillLink(CodeLinkRecord* link) {\n"
        << "    FillTable();\n"
        << "    // Each list ends with a null entry; the last record of each array is its end mark.\n"
        << "    for (size_t i = 0; i + 1 < std::size(g_variables); ++i) {\n"
        << "        g_variables[i].id = 0;\n"
        << "        g_variableList[i] = &g_variables[i];\n    }\n"
        << "    g_variableList[std::size(g_variables) - 1] = nullptr;\n"
        << "    for (size_t i = 0; i + 1 < std::size(g_functions); ++i) {\n"
        << "        g_functions[i].id = -1;\n"
        << "        g_functionList[i] = &g_functions[i];\n    }\n"
        << "    g_functionList[std::size(g_functions) - 1] = nullptr;\n"
        << "    link->image = game_image_begin;\n"
        << "    link->image_size = static_cast<uint32_t>(game_image_end - game_image_begin);\n"
        << "    link->global_count = " << slots.size() << ";\n"
        << "    link->instance_count = " << slots.size() << ";\n"
        << "    link->function_count = " << functions.size() << ";\n"
        << "    link->variables = g_variableList;\n"
        << "    link->functions = g_functionList;\n"
        << "    link->function_table = " << (functions.empty() ? "nullptr" : "g_table") << ";\n"
        << "    link->stack_trace_head = &g_pStackTraceHead;\n}\n";
    return out.str();
}

} // namespace gamebuild
