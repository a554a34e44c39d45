/*
 * Builds a script object that maps asset names to indices and hangs it on the global object as
 * "resource". A table of function pointers gives the asset kinds the same three operations, so one
 * double loop can walk them all. The asset tables and the global object have to exist beforehand;
 * without a global object nothing is built.
 */
#include "load/Game_ResourceObject.h"

#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "gfx/GR_Shader.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "scriptobjects/JS_Object.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <string>

namespace {

// How one asset kind is walked: count bounds the indices tried, and name is asked only for an
// index that exists has accepted.
struct JS_Object_AssetKind {
    int32_t (*count)();
    bool (*exists)(int32_t index);
    std::string (*name)(int32_t index);
};

// Turns a null name into an empty one, which the loop skips; a std::string must not be built from
// null.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}
int32_t ScriptCount() {
    return Script_Number();
}
int32_t AudioCount() {
    return Audio_GetNameCount();
}
bool AudioNamed(int32_t index) {
    return Audio_Exists(index) && Audio_GetNameAt(index) != nullptr;
}
std::string ShaderName(int32_t index) {
    const SShader* shader = Shader_Data(index);
    return shader != nullptr ? Text(shader->name) : "";
}

// Row order settles name clashes: if object 3 and room 5 share a name, the room row writes later
// and the property ends as 5.
const JS_Object_AssetKind kJS_Object_AssetKinds[] = {
    {Object_Count, Object_Exists, [](int32_t i) { return Text(Object_Name(i)); }},
    {Sprite_Count, Sprite_Exists, [](int32_t i) { return Text(Sprite_GetName(i)); }},
    {Sound_Count, Sound_Exists, Sound_GetName},
    {AudioCount, AudioNamed, [](int32_t i) { return Text(Audio_GetNameAt(i)); }},
    {Background_Count, Background_Exists, [](int32_t i) { return Text(Background_GetName(i)); }},
    {Path_Count, Path_Exists, [](int32_t i) { return Text(Path_GetName(i)); }},
    {Font_Count, Font_Exists, [](int32_t i) { return Text(Font_GetName(i)); }},
    {TimeLine_Count, TimeLine_Exists, [](int32_t i) { return Text(TimeLine_GetName(i)); }},
    {ScriptCount, Script_Exists, [](int32_t i) { return Text(Script_Name(i)); }},
    {Room_Count, Room_Exists, [](int32_t i) { return Text(Room_GetName(i)); }},
    {Shader_Count, Shader_Exists, ShaderName},
};

} // namespace

void JS_CreateResourceObject() {
    ZOObjectBase* global = Variable_GlobalObject();
    if (global == nullptr) return;
    ZOObjectBase* resource = JS_NewPlainObject();
    for (const JS_Object_AssetKind& kind : kJS_Object_AssetKinds) {
        const int32_t count = kind.count();
        for (int32_t i = 0; i < count; ++i) {
            // Gaps are passed over without renumbering: with a count of 4 and index 2 free, the
            // properties hold 0, 1 and 3.
            if (!kind.exists(i)) continue;
            const std::string name = kind.name(i);
            if (name.empty()) continue;
            JS_SetProperty(resource, name.c_str(), make_real(i), JS_ATTR_ENUMERABLE);
        }
    }
    JS_SetObjectProperty(global, "resource", resource, JS_ATTR_ENUMERABLE);
}
