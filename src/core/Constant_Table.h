// Named constants of script code and the resolution of asset and constant names.
//
// The table is two parallel arrays (name copies and values) that grow one entry per
// addition; names need not be unique and look-ups search from the last entry back, so a
// later definition hides an earlier one. Asset names are resolved through the resource
// tables' finders, which each resource kind installs; assets come before constants.
#pragma once

#include "core/Value_RValue.h"

#include <cstddef>
#include <cstdint>

// The order in which Code_Constant_Find tries the asset kinds.
enum class AssetKind : int {
    Sprite,
    Sound,
    Object,
    AudioSound,
    Background,
    Path,
    Font,
    Timeline,
    Script,
    Room,
    Shader,
    Count,
};
constexpr int ASSET_KIND_COUNT = static_cast<int>(AssetKind::Count);

// Name -> index of an asset of one kind, or -1.
using AssetFinder = int32_t (*)(const char* name);
// The finders are core's hooks `constants.assetFinders`, one per kind (null: that kind has no
// names). Scripts are found through the script table unless another finder is given.
// The finder in use for a kind (the script table's for scripts when none is installed); null
// when the kind has no names.
AssetFinder Code_Constant_AssetFinder(AssetKind kind);

// Registers the built-in constants in their fixed order. The version-2 rows are added only
// in version-2 mode, "dll_cdecl" and "dll_stdcall" only without the Steam flag; then the
// platform's constants through its hook.
void Code_Constant_Init(bool version2Mode, bool steam);
using PlatformConstantsHook = void (*)(); // core's hook `constants.platform`

void Code_Constant_Add(const char* name, const RValue& value);
void Code_Constant_AddReal(const char* name, double number);
bool Code_Constant_IsValidName(const char* text);

// A game or extension constant: the name trimmed of characters of code 32 or less and its
// value read from the value text (see Code_Constant_ParseValue). An invalid name shows
// "Constant name %s  is not valid." in a message box (Console_ShowMessageBox) and answers false.
bool Code_Constant_Define(const char* name, const char* valueText);
// The value of a constant's value text: a decimal number, "$" or "0x" hexadecimal, true or
// false, a quoted string ("..." or '...'), or the name of an asset or constant defined
// before; any other text is kept as a string of the trimmed text.
RValue Code_Constant_ParseValue(const char* valueText);

struct ConstantText {
    const char* name;
    const char* value;
};
// Defines the game's constants in order; the first failure stops with false.
bool Code_Constant_Prepare(const ConstantText* constants, size_t count);

// Asset names first (kinds in AssetKind order), then constants from the last added back
// (exact comparison). The out value is -1 when nothing is found.
bool Code_Constant_Find(const char* name, RValue& out);
// The value of the last constant of that name, ignoring case; null when none.
const RValue* Code_Constant_Lookup(const char* name);
int32_t Code_Constant_Count();
// The name and value of constant i in table order (null outside the table).
const char* Code_Constant_NameAt(int32_t i);
const RValue* Code_Constant_ValueAt(int32_t i);
void Code_Constant_FreeAll();

// The built-in constants table, for the start-up registration and its tests.
enum ConstantGroup : uint8_t {
    CONSTANT_ALWAYS,
    CONSTANT_V2,       // version-2 mode only
    CONSTANT_NO_STEAM, // only without the Steam flag
};
struct BuiltinConstant {
    const char* name;
    double value;
    ConstantGroup group;
};
extern const BuiltinConstant g_BuiltinConstants[];
extern const size_t g_BuiltinConstantCount;
