// The global built-in variables' state, hooks and registration order.
#include "world/Variable_Global_BuiltIn.h"
#include "world/World_Hooks.h"

#include "core/Console_Output.h"
#include "gamefile/Game_Data.h"
#include "world/Variable_Global_Tables.h"

#include <string>

namespace {

// The single copy behind Variable_GlobalState; the accessors in the theme tables read it through
// that function.
GlobalVariableState s_state;
// How many built-in variables were registered before the global ones; 0 until
// BuiltinVars_RegisterGlobal has run.
int32_t s_boundary = 0;

// The registration order; the theme tables hold the accessors.
// clang-format off
const char* const kGlobalOrder[] = {
    "argument_relative", "argument", "argument0", "argument1", "argument2", "argument3", "argument4",
    "argument5", "argument6", "argument7", "argument8", "argument9", "argument10", "argument11",
    "argument12", "argument13", "argument14", "argument15", "argument_count", "debug_mode",
    "pointer_invalid", "pointer_null", "undefined", "room", "room_first", "room_last", "transition_kind",
    "transition_steps", "score", "lives", "health", "game_id", "game_guid", "game_display_name",
    "game_project_name", "game_save_id", "working_directory", "temp_directory", "program_directory",
    "instance_count", "instance_id", "room_width", "room_height", "room_caption", "room_speed",
    "room_persistent", "background_color", "background_showcolor", "background_colour",
    "background_showcolour", "background_visible", "background_foreground", "background_index",
    "background_x", "background_y", "background_width", "background_height", "background_htiled",
    "background_vtiled", "background_xscale", "background_yscale", "background_hspeed",
    "background_vspeed", "background_blend", "background_alpha", "view_enabled", "view_current",
    "view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport",
    "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed",
    "view_vspeed", "view_object", "view_surface_id", "view_camera", "mouse_x", "mouse_y",
    "mouse_button", "mouse_lastbutton", "keyboard_key", "keyboard_lastkey", "keyboard_lastchar",
    "keyboard_string", "cursor_sprite", "show_score", "show_lives", "show_health", "caption_score",
    "caption_lives", "caption_health", "fps", "fps_real", "current_time", "current_year",
    "current_month", "current_day", "current_weekday", "current_hour", "current_minute",
    "current_second", "event_type", "event_number", "event_object", "event_action", "secure_mode",
    "error_occurred", "error_last", "application_surface", "font_texture_page_size",
};
// clang-format on

} // namespace

// Returns a reference, so callers change the shared state in place.
GlobalVariableState& Variable_GlobalState() {
    return s_state;
}

// The captions are counted strings, so their references are given up before the assignment
// overwrites the pointers. The assignment also drops the game identity and the working directory,
// so those have to be set again after a reset.
void Variable_GlobalState_Reset() {
    RefString_Unref(s_state.caption_score);
    RefString_Unref(s_state.caption_lives);
    RefString_Unref(s_state.caption_health);
    s_state = GlobalVariableState{};
}

// Copies what the built-in variables need from the game header. Names missing there become empty
// text, so readers of the state need no null test. Only bit 0 of the debug byte counts: 2 gives
// debug_mode 1, while 3 gives 0.
void Variable_Global_SetGameIdentity(const GameHeader& header) {
    // Bit 0 of the header's first byte marks a game built without debugging.
    s_state.debug_mode = (header.debug & 1) == 0 ? 1 : 0;
    s_state.game_id = header.game_id;
    s_state.display_name = header.display_name != nullptr ? header.display_name : "";
    s_state.project_name = header.game_name != nullptr ? header.game_name : "";
}

void Run_InitWorkingDirectory(const char* gamePath) {
    // Only the first call has an effect; later ones return here until the state is reset, whatever
    // path they pass.
    if (s_state.working_directory_made) return;
    s_state.working_directory_made = true;
    std::string path = gamePath != nullptr ? gamePath : "";
    size_t separator = path.rfind('/');
    // A backslash is looked for only when the path contains no forward slash.
    if (separator == std::string::npos) separator = path.rfind('\\');
    if (separator == std::string::npos) {
        // A bare file name has no directory part: the variable stays empty and nothing is printed,
        // yet the work counts as done.
        s_state.working_directory.clear();
        return;
    }
    // The + 1 keeps the separator, so games/demo/data.bin gives games/demo/ and a file name can be
    // appended directly.
    s_state.working_directory = path.substr(0, separator + 1);
    const std::string rule(73, '#');
    g_DebugConsole->Output("%s\n", rule.c_str());
    g_DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", s_state.working_directory.c_str());
    g_DebugConsole->Output("%s\n", rule.c_str());
}

// Takes whichever kind of slash comes last, and cuts before it: /opt/demo/run gives /opt/demo,
// without the trailing separator that working_directory keeps.
std::string Variable_Global_ProgramDirectory(const std::string& executablePath) {
    size_t separator = executablePath.find_last_of("/\\");
    if (separator == std::string::npos) return "";
    // The directory part keeps its separator; the variable drops it.
    return executablePath.substr(0, separator);
}

// Registers the global variables in a fixed sequence: note the boundary, add the tables, mark the
// arguments, then let the platform add its own.
void BuiltinVars_RegisterGlobal() {
    // Must be read before anything is registered here, or the boundary would count global
    // variables too.
    s_boundary = Variable_BuiltIn_Count();
    const BuiltInVariableTable tables[] = {VariableGlobal_ArgumentTable(), VariableGlobal_RoomTable(),
                                           VariableGlobal_BackgroundTable(), VariableGlobal_GameTable(),
                                           VariableGlobal_InputTable()};
    // The names in kGlobalOrder decide the order and the tables supply the accessors, so the order
    // of the tables array does not set the order of the variables.
    BuiltIn_RegisterInOrder(kGlobalOrder, static_cast<int32_t>(sizeof kGlobalOrder / sizeof kGlobalOrder[0]), tables,
                            static_cast<int32_t>(sizeof tables / sizeof tables[0]));
    // Needs the argument names to be registered already, because it finds their ids by name.
    VariableGlobal_MarkArguments();
    // The hook is optional. Running it last puts whatever it registers after the common variables,
    // so it does not shift their positions.
    if (World_Hooks().globals.registerPlatform != nullptr) World_Hooks().globals.registerPlatform();
}

int32_t BuiltinVars_GlobalBoundary() {
    return s_boundary;
}
