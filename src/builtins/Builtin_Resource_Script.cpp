// The script members of the resource family (names, existence, source text, script_execute)
// and the two asset look-ups by name.
#include "builtins/Builtin_Resource.h"

#include "core/Constant_Table.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"

#include <cstring>

namespace {

// Implements the script built-ins and the two asset look-ups as routines that write their answer
// into result, and lists them in two tables handed out at the end. The routines store a default
// number before using any argument, so a call with none still leaves a defined result. Only
// script_execute runs a script: it works on copies of the arguments and replaces result once the
// script has returned. The limit of 16 counts the script index too.
constexpr int SCRIPT_EXECUTE_MAX_ARGUMENTS = 16;

BUILTIN_ROUTINE(F_ScriptName) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) RValue_SetString(result, Script_Name(ZOGetInt32(args, 0)));
}

BUILTIN_ROUTINE(F_ScriptExists) {
    RValue_SetReal(result, 0.0);
    // Only the number is written, because the line above has already made result a real.
    if (argc >= 1) result.real = Script_Exists(ZOGetInt32(args, 0)) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_ScriptGetText) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const CScript* script = Script_Data(ZOGetInt32(args, 0));
    // An index without script data gives an empty string, while a call without arguments keeps the
    // number 0.
    RValue_SetString(result, script != nullptr ? script->GetText() : "");
}

// Runs script argument 0 with the arguments after it (at most 15). A call without a script
// index names no script.
BUILTIN_ROUTINE(F_ScriptExecute) {
    RValue_SetReal(result, 0.0);
    const int32_t index = argc >= 1 ? ZOGetInt32(args, 0) : -1;
    if (!Script_Exists(index)) {
        Error_ReportRuntime("Trying to execute non-existing script.", false);
        return;
    }
    // The script index is not passed on: argc 3 gives a count of 2, and argc 20 is cut to 16 and
    // gives 15.
    const int count = (argc > SCRIPT_EXECUTE_MAX_ARGUMENTS ? SCRIPT_EXECUTE_MAX_ARGUMENTS : argc) - 1;
    RValue copies[SCRIPT_EXECUTE_MAX_ARGUMENTS - 1];
    // Copying from i + 1 skips the index and leaves the caller's own arguments out of what the
    // script consumes.
    for (int i = 0; i < count; ++i) copies[i] = RValue_Copy(args[i + 1]);
    RValue local = make_undefined();
    // The script consumes the copies.
    const bool ran = Script_Perform(index, self, other, count, local, copies);
    // A failed run is reported, but the steps below still hand over whatever local holds.
    if (!ran) Error_ReportRuntime(Error_LastText(), false);
    // What result holds is released before it is overwritten. Nothing here frees local, since its
    // value passes to the caller.
    RValue_Free(result);
    result = local;
}

BUILTIN_ROUTINE(F_AssetGetIndex) {
    RValue_SetReal(result, -1.0);
    // The -1 stays as the answer unless the look-up writes a value into result.
    if (argc >= 1) Code_Constant_Find(ZOGetString(args, 0), result);
}

// The kinds asset_get_type searches, in its order, with the type number each answers.
struct AssetType {
    AssetKind kind;
    int32_t type;
};
// The first match wins, so the order matters: a name used by both a script and a room answers 6,
// not 3. Both sound kinds answer 2.
constexpr AssetType kAssetTypes[] = {
    {AssetKind::Object, 0},     {AssetKind::Sprite, 1}, {AssetKind::Sound, 2},   {AssetKind::AudioSound, 2},
    {AssetKind::Background, 4}, {AssetKind::Path, 5},   {AssetKind::Font, 7},    {AssetKind::Timeline, 8},
    {AssetKind::Script, 6},     {AssetKind::Room, 3},   {AssetKind::Shader, 10},
};

BUILTIN_ROUTINE(F_AssetGetType) {
    RValue_SetReal(result, -1.0);
    if (argc < 1) return;
    const char* name = ZOGetString(args, 0);
    if (name == nullptr) return;
    for (const AssetType& asset : kAssetTypes) {
        AssetFinder finder = Code_Constant_AssetFinder(asset.kind);
        // A kind without a finder is skipped. Index 0 is a valid hit, hence the test for 0 or
        // more.
        if (finder != nullptr && finder(name) >= 0) {
            result.real = asset.type;
            return;
        }
    }
}

const BuiltinImpl kScriptBuiltins[] = {
    {"script_name", F_ScriptName},        {"script_exists", F_ScriptExists},   {"script_get_name", F_ScriptName},
    {"script_get_text", F_ScriptGetText}, {"script_execute", F_ScriptExecute},
};

const BuiltinImpl kAssetBuiltins[] = {
    {"asset_get_index", F_AssetGetIndex},
    {"asset_get_type", F_AssetGetType},
};

} // namespace

BuiltinImplList ScriptResource_Builtins() {
    return MakeBuiltinImplList(kScriptBuiltins);
}
BuiltinImplList AssetResource_Builtins() {
    return MakeBuiltinImplList(kAssetBuiltins);
}
