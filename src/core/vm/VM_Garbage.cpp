/*
 * Finds script objects that nothing reachable holds, and either releases them or answers for one
 * of them. Roots come from the global object, the hooks of other owners and the interpreter's
 * running frames; each sets bytes in one shared mark array, indexed by an object's registry index.
 * The sweep then reads that array, so every root must be marked before it starts. A separate
 * lookup tells whether a name is one of the fixed list of global built-in variables.
 */
#include "core/vm/VM_Garbage.h"

#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Frame.h"

#include <cstring>

namespace {

// clang-format off
constexpr const char* kGlobalBuiltIns[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "vantrel_version", "health", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview",
};
// clang-format on

// What the running interpreter holds: locals objects and stack values of every frame.
void MarkRunningFrames(uint8_t* marks, int32_t length) {
    // Walks from the current frame outward through `older`, because suspended outer frames still
    // need their objects when control returns to them.
    for (VMFrame* frame = g_pCurrentVMFrame; frame != nullptr; frame = frame->older) {
        if (frame->locals != nullptr) frame->locals->MarkReachable(marks, length);
        // A frame's call records carry locals of their own; without this step, objects held only
        // there would look unreachable and be released in mid-run.
        for (const VMCallRecord& call : frame->calls)
            if (call.locals != nullptr) call.locals->MarkReachable(marks, length);
        // The stack grows downward, so live items run from `sp` to `capacity - 1`: with capacity
        // 100 and sp 97, slots 97, 98 and 99 are marked.
        if (frame->stack != nullptr)
            for (int32_t i = frame->sp; i < frame->capacity; ++i) RValue_MarkReachable(frame->stack[i], marks, length);
    }
}

} // namespace

bool VM_CollectGarbage(ZOObjectBase* object) {
    if (!ObjectBase_ScriptObjectMode()) return false;
    // The pass follows the last one of any collector: objects stamped by an earlier pass (pooled
    // objects keep their stamp) must not count as reached in this one.
    const uint32_t pass = ObjectBase_CollectorPass() + 1;
    // The pass number skips 0 on wraparound: after 0xFFFFFFFF the sum is 0 and 1 is stored.
    ObjectBase_SetCollectorPass(pass == 0 ? 1 : pass);
    const int32_t capacity = ObjectRegistry_Capacity();
    // An empty registry still asks for one byte, so a null result means failed allocation and not
    // a zero-sized request.
    auto* marks = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<size_t>(capacity > 0 ? capacity : 1), __FILE__, __LINE__, true));
    if (marks == nullptr) return false;
    std::memset(marks, 0, static_cast<size_t>(capacity > 0 ? capacity : 1));

    if (ZOObjectBase* global = Variable_GlobalObject()) global->MarkReachable(marks, capacity);
    const CoreHooks& hooks = Core_Hooks();
    // A null hook adds no marks, so objects held only by that owner then count as unreachable.
    if (hooks.vm.garbageRoots.markInstances != nullptr) hooks.vm.garbageRoots.markInstances(marks, capacity);
    MarkRunningFrames(marks, capacity);
    if (hooks.vm.garbageRoots.markContainers != nullptr) hooks.vm.garbageRoots.markContainers(marks, capacity);
    if (hooks.scriptObjects.markLibraryRoots != nullptr) hooks.scriptObjects.markLibraryRoots(marks, capacity);

    bool result = false;
    if (object != nullptr) {
        const int32_t index = object->m_registryIndex;
        // An object whose index lies outside the array, such as -1, can have no mark and counts as
        // unreachable; the range tests must come first to keep the read in bounds.
        result = index < 0 || index >= capacity || marks[index] == 0;
    } else {
        for (int32_t i = 0; i < capacity; ++i) {
            if (marks[i] != 0) continue;
            ZOObjectBase* candidate = ObjectRegistry_Get(i);
            // Empty slots give null. The slot is looked up afresh at each index, so one emptied by
            // an earlier release is skipped.
            if (candidate == nullptr || candidate->m_objectKind == OBJECT_KIND_INSTANCE) continue;
            ZOObjectBase_Release(candidate);
        }
    }
    MemoryManager::Free(marks);
    return result;
}

// Compares whole names, case included, one entry after another; a null name gives false.
bool Variable_IsGlobalBuiltIn(const char* name) {
    if (name == nullptr) return false;
    for (const char* entry : kGlobalBuiltIns)
        if (std::strcmp(entry, name) == 0) return true;
    return false;
}
