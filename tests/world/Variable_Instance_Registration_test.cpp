// Registration of the built-in variables: every name at its id (instance variables first,
// then the globals), which ones take writes, and the instance/global boundary.
#include "core/Variable_BuiltIn.h"
#include "support/Hooks_Edit.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// clang-format off
const std::vector<std::string> kInstanceNames = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed",
    "friction", "gravity", "gravity_direction", "object_index", "id", "alarm", "solid", "visible",
    "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
    "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
    "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend",
    "image_speed", "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed",
    "path_scale", "path_orientation", "path_endaction", "timeline_index", "timeline_position",
    "timeline_speed", "timeline_running", "timeline_loop", "async_load", "event_data", "phy_rotation",
    "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
    "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
    "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y",
    "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "layer"};
// clang-format on

// clang-format off
const std::set<std::string> kInstanceReadOnly = {
    "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "image_number",
    "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index", "async_load",
    "event_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic",
    "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
    "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
    "display_aa", "delta_time", "webgl_enabled"};
// clang-format on

// clang-format off
const std::vector<std::string> kGlobalNames = {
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
    "error_occurred", "error_last", "application_surface", "font_texture_page_size"};
// clang-format on

const std::set<std::string> kGlobalReadOnly = {"argument_relative", "argument_count",    "debug_mode",
                                               "pointer_invalid",   "pointer_null",      "undefined",
                                               "room_first",        "room_last",         "game_id",
                                               "game_guid",         "game_display_name", "game_project_name",
                                               "game_save_id",      "working_directory", "temp_directory",
                                               "program_directory", "instance_count",    "instance_id",
                                               "background_width",  "background_height", "view_current",
                                               "mouse_x",           "mouse_y",           "fps",
                                               "fps_real",          "current_time",      "current_year",
                                               "current_month",     "current_day",       "current_weekday",
                                               "current_hour",      "current_minute",    "current_second",
                                               "event_type",        "event_number",      "event_object",
                                               "event_action",      "secure_mode",       "application_surface"};

// Counts the calls of RegisterPlatform. It outlives a single test, so the test that uses it sets
// it to 0 first.
int s_platformRegistrations = 0;
// Stands in for a platform's own registration. The variable has neither getter nor setter because
// only its place in the table is examined and its value is never read. It must not be installed
// for the other tests: they expect a getter on each record and a table without extra names.
void RegisterPlatform() {
    ++s_platformRegistrations;
    Variable_BuiltIn_Add("os_type", nullptr, nullptr);
}

// Fixture that builds the table of built-in variables and nothing else. No rooms, objects or
// instances are needed, because the tests look at names, ids and records and never call a getter
// or setter. The registrars go in before the table is initialised, since initialising calls them,
// and TearDown undoes both along with the platform hook.
class VariableRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        BuiltinVars_InstallRegistrars();
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        // Drops the platform hook even if the test that set it failed halfway. Otherwise os_type
        // would be added to the next table and upset its count.
        ReplaceWorldHooks(&WorldHooks::globals, GlobalVariableHooks{});
        Variable_BuiltIn_Free();
        // The registrars are stored in the shared core hooks, so they are removed to keep them
        // from filling a table in some other test.
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
    }
};

// A variable's id is its position in the order of registration. The 85 instance names take ids 0
// to 84, from x to layer, and the globals follow from 85 on. A variable that is added, removed or
// moved shifts the ids behind it, so the lists above must change in the same place as the
// registration.
TEST_F(VariableRegistration, EveryNameHasItsIdInOrderAndTheTableHasNothingElse) {
    std::vector<std::string> expected = kInstanceNames;
    expected.insert(expected.end(), kGlobalNames.begin(), kGlobalNames.end());
    // Comparing the counts first catches names the lists do not know, which the loop over the
    // expected names would miss. It also ends the test before the loop can ask for ids past the
    // end of a shorter table.
    ASSERT_EQ(Variable_BuiltIn_Count(), static_cast<int32_t>(expected.size()));
    for (size_t id = 0; id < expected.size(); ++id) {
        SCOPED_TRACE(expected[id]);
        EXPECT_STREQ(Variable_BuiltIn_Name(static_cast<int32_t>(id)), expected[id].c_str());
        // The name map finds the first registration of a name: every name must be unique.
        EXPECT_EQ(Variable_BuiltIn_Find(expected[id].c_str()), static_cast<int32_t>(id));
        // Each variable can be read, even those that refuse writes, so a missing getter is an
        // error for all of them.
        EXPECT_NE(Variable_BuiltIn_Get(static_cast<int32_t>(id))->getter, nullptr);
    }
}

// A record states its writability twice, by canSet and by having a setter. The two must agree: a
// writable variable has both, and a read-only one has false and a null setter. Making a variable
// writable therefore also means taking it out of the read-only set above.
TEST_F(VariableRegistration, ExactlyTheReadOnlyVariablesRefuseWrites) {
    // The assertion inside returns from this lambda only, so a missing record ends the check of
    // one list while the other list is still checked.
    auto check = [](const std::vector<std::string>& names, const std::set<std::string>& readOnly) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const RVariableRoutine* record = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name.c_str()));
            ASSERT_NE(record, nullptr);
            bool expectWritable = readOnly.count(name) == 0;
            EXPECT_EQ(record->canSet, expectWritable);
            EXPECT_EQ(record->setter != nullptr, expectWritable);
        }
    };
    check(kInstanceNames, kInstanceReadOnly);
    check(kGlobalNames, kGlobalReadOnly);
}

// The boundary is the id of the first global, argument_relative, and equals the number of instance
// names, here 85. Ids below it are variables of an instance and ids from it on are globals, so a
// new instance variable has to be registered before argument_relative to fall on the right side.
TEST_F(VariableRegistration, TheBoundaryIsTheFirstGlobalVariable) {
    EXPECT_EQ(BuiltinVars_GlobalBoundary(), static_cast<int32_t>(kInstanceNames.size()));
    EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), BuiltinVars_GlobalBoundary());
    // The built-in ids must stay below 10000; the names listed above use 203 of them.
    EXPECT_LT(Variable_BuiltIn_Count(), 10000);
}

// Both spellings are entries of their own with different ids, but they lead to the same functions.
// A value written under one name is therefore read back under the other, and a change to one pair
// of functions serves both.
TEST_F(VariableRegistration, ColourSpellingsShareOneGetterAndSetter) {
    const char* pairs[][2] = {{"background_color", "background_colour"},
                              {"background_showcolor", "background_showcolour"}};
    for (const auto& pair : pairs) {
        const RVariableRoutine* a = Variable_BuiltIn_Get(Variable_BuiltIn_Find(pair[0]));
        const RVariableRoutine* b = Variable_BuiltIn_Get(Variable_BuiltIn_Find(pair[1]));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->getter, b->getter);
        EXPECT_EQ(a->setter, b->setter);
    }
}

TEST_F(VariableRegistration, ThePlatformRegistersItsVariablesAfterTheGlobals) {
    GlobalVariableHooks hooks{};
    hooks.registerPlatform = &RegisterPlatform;
    // The hook is read while the table is being initialised, so it has to be set before the second
    // call of Variable_BuiltIn_Init below.
    ReplaceWorldHooks(&WorldHooks::globals, hooks);
    s_platformRegistrations = 0;
    // SetUp has already built a table without the platform's variable, and this call builds it
    // anew instead of adding to it. That is why os_type gets id 203, right behind the 85 instance
    // variables and 118 globals; appended to the old table it would come out as 406.
    Variable_BuiltIn_Init();
    EXPECT_EQ(s_platformRegistrations, 1);
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), static_cast<int32_t>(kInstanceNames.size() + kGlobalNames.size()));
}

} // namespace
