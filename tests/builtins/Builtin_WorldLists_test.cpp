// The implementation lists of the world built-ins and the action library against the names the
// families register (copied here by hand as an independent list): every name provided once, no
// name provided twice, and nothing provided that no family registers.
#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Math.h"
#include "builtins/Builtin_Resource.h"
#include "builtins/Builtin_World.h"
#include "gfx/GR_ScreenSave.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The Game family in registration order, without the geometry tests (the Math lists hold them)
// and sleep (the Misc built-ins hold it).
// clang-format off
const char* const kGameNames[] = {
    "move_random", "place_free", "place_empty", "place_meeting", "place_snapped", "move_snap", "move_towards_point",
    "move_contact", "move_contact_solid", "move_contact_all", "move_outside_solid", "move_outside_all", "move_bounce",
    "move_bounce_solid", "move_bounce_all", "move_wrap", "motion_set", "motion_add", "distance_to_point",
    "distance_to_object", "path_start", "path_end", "mp_linear_step", "mp_linear_path", "mp_linear_step_object",
    "mp_linear_path_object", "mp_potential_settings", "mp_potential_step", "mp_potential_path",
    "mp_potential_step_object", "mp_potential_path_object", "mp_grid_create", "mp_grid_destroy", "mp_grid_clear_all",
    "mp_grid_clear_cell", "mp_grid_clear_rectangle", "mp_grid_add_cell", "mp_grid_get_cell", "mp_grid_add_rectangle",
    "mp_grid_add_instances", "mp_grid_path", "mp_grid_draw", "mp_grid_to_ds_grid", "collision_point",
    "collision_rectangle", "collision_circle", "collision_ellipse", "collision_line", "instance_find",
    "instance_exists", "instance_number", "instance_position", "instance_nearest", "instance_furthest",
    "instance_place", "instance_create", "instance_create_depth", "instance_create_layer", "instance_copy",
    "instance_change", "instance_destroy", "instance_sprite", "position_empty", "position_meeting",
    "position_destroy", "position_change", "instance_id_get", "instance_deactivate_all", "instance_deactivate_object",
    "instance_deactivate_region", "instance_activate_all", "instance_activate_object", "instance_activate_region",
    "instance_deactivate_region_special", "room_goto", "room_goto_previous", "room_goto_next", "room_previous",
    "room_next", "room_restart", "game_end", "game_restart", "game_load", "game_save", "game_save_buffer",
    "game_load_buffer", "transition_define", "transition_exists"};
// clang-format on

// clang-format off
const char* const kActionNames[] = {
    "action_path_old", "action_set_sprite", "action_draw_font", "action_draw_font_old", "action_fill_color",
    "action_fill_colour", "action_line_color", "action_line_colour", "action_highscore", "action_set_relative",
    "action_move", "action_set_motion", "action_set_hspeed", "action_set_vspeed", "action_set_gravity",
    "action_set_friction", "action_move_point", "action_move_to", "action_move_start", "action_move_random",
    "action_snap", "action_wrap", "action_reverse_xdir", "action_reverse_ydir", "action_move_contact",
    "action_bounce", "action_path", "action_path_end", "action_path_position", "action_path_speed",
    "action_linear_step", "action_potential_step", "action_kill_object", "action_create_object",
    "action_create_object_motion", "action_create_object_random", "action_change_object", "action_kill_position",
    "action_sprite_set", "action_sprite_transform", "action_sprite_color", "action_sprite_colour", "action_sound",
    "action_end_sound", "action_if_sound", "action_another_room", "action_current_room", "action_previous_room",
    "action_next_room", "action_if_previous_room", "action_if_next_room", "action_set_alarm", "action_sleep",
    "action_set_timeline", "action_set_timeline_position", "action_set_timeline_speed", "action_timeline_set",
    "action_timeline_start", "action_timeline_pause", "action_timeline_stop", "action_message", "action_show_info",
    "action_show_video", "action_end_game", "action_restart_game", "action_save_game", "action_load_game",
    "action_replace_sprite", "action_replace_sound", "action_replace_background", "action_if_empty",
    "action_if_collision", "action_if", "action_if_number", "action_if_object", "action_if_question",
    "action_if_dice", "action_if_mouse", "action_if_aligned", "action_execute_script", "action_inherited",
    "action_if_variable", "action_draw_variable", "action_set_score", "action_if_score", "action_draw_score",
    "action_highscore_show", "action_highscore_clear", "action_set_life", "action_if_life", "action_draw_life",
    "action_draw_life_images", "action_set_health", "action_if_health", "action_draw_health", "action_set_caption",
    "action_partsyst_create", "action_partsyst_destroy", "action_partsyst_clear", "action_parttype_create_old",
    "action_parttype_create", "action_parttype_color", "action_parttype_colour", "action_parttype_life",
    "action_parttype_speed", "action_parttype_gravity", "action_parttype_secondary", "action_partemit_create",
    "action_partemit_destroy", "action_partemit_burst", "action_partemit_stream", "action_cd_play", "action_cd_stop",
    "action_cd_pause", "action_cd_resume", "action_cd_present", "action_cd_playing", "action_set_cursor",
    "action_webpage", "action_draw_sprite", "action_draw_background", "action_draw_text",
    "action_draw_text_transformed", "action_draw_rectangle", "action_draw_gradient_hor", "action_draw_gradient_vert",
    "action_draw_ellipse", "action_draw_ellipse_gradient", "action_draw_line", "action_draw_arrow", "action_color",
    "action_colour", "action_font", "action_fullscreen", "action_snapshot", "action_effect"};
// clang-format on

// clang-format off
const char* const kResourceNames[] = {
    "path_name", "path_exists", "path_get_name", "path_get_length", "path_get_time", "path_get_kind",
    "path_get_closed", "path_get_precision", "path_get_number", "path_get_point_x", "path_get_point_y",
    "path_get_point_speed", "path_get_x", "path_get_y", "path_get_speed", "path_set_kind", "path_set_closed",
    "path_set_precision", "path_add", "path_duplicate", "path_assign", "path_append", "path_delete",
    "path_add_point", "path_insert_point", "path_change_point", "path_delete_point", "path_clear_points",
    "path_reverse", "path_mirror", "path_flip", "path_rotate", "path_rescale", "path_shift", "timeline_name",
    "timeline_exists", "timeline_get_name", "timeline_add", "timeline_delete", "timeline_moment_clear",
    "timeline_clear", "timeline_moment_add", "timeline_moment_add_script", "timeline_size", "timeline_max_moment",
    "script_name", "script_exists", "script_get_name", "script_get_text", "script_execute", "asset_get_index",
    "asset_get_type"};
// clang-format on

std::multiset<std::string> Provided(std::initializer_list<BuiltinImplList> lists) {
    // A multiset keeps repeats, which is what makes "provided once" testable: a name in two rows
    // counts twice here and once in the expected names, so the two differ. The order of rows and
    // lists plays no part.
    std::multiset<std::string> names;
    for (const BuiltinImplList& list : lists)
        for (size_t i = 0; i < list.count; ++i) {
            // A row without a function is reported by its name and still counted, so one bad row
            // does not also show up as a missing name. It has to be EXPECT, because ASSERT returns
            // without a value and cannot be used in a function that returns one.
            EXPECT_NE(list.rows[i].function, nullptr) << list.rows[i].name;
            // Stored as std::string, so names are compared by their text and not by the address of
            // the literal.
            names.insert(list.rows[i].name);
        }
    return names;
}

// Taking the array by reference lets N be deduced from the table, 136 for kActionNames and 52 for
// kResourceNames, so no count is passed along. A plain pointer parameter would lose the size, and
// std::begin and std::end would not compile.
template <size_t N>
std::multiset<std::string> Expected(const char* const (&names)[N]) {
    // Also a multiset, so a name written twice by hand in a table is not quietly merged but makes
    // the comparison fail.
    return std::multiset<std::string>(std::begin(names), std::end(names));
}

// Equality works both ways: a name no list provides, a name the table lacks and a name provided
// twice each fail. A geometry test or sleep turning up in these lists would fail as an extra name.
TEST(WorldBuiltinLists, TheGameFamilyIsProvidedOnce) {
    // These are the same five lists the WorldGame fixture searches, so a list added to the family
    // belongs in both places.
    EXPECT_EQ(Provided({Motion_Builtins(), MotionPlanning_Builtins(), Collision_Builtins(), Instance_Builtins(),
                        Room_Builtins()}),
              Expected(kGameNames));
}

TEST(WorldBuiltinLists, EveryActionIsProvidedOnce) {
    // Pins the size of the table itself. Without it, a name removed from both the table and the
    // lists would go unnoticed, because the comparison below would still match. The u suffix keeps
    // the comparison with the unsigned result of sizeof free of mixed signs.
    EXPECT_EQ(sizeof kActionNames / sizeof kActionNames[0], 136u);
    // Both spellings count as names of their own: action_color and action_colour each need a row,
    // and so do the fill, line, sprite and parttype pairs.
    EXPECT_EQ(
        Provided({ActionMotion_Builtins(), ActionInstance_Builtins(), ActionScore_Builtins(), ActionEffect_Builtins()}),
        Expected(kActionNames));
}

TEST(WorldBuiltinLists, ResourceMembersAndScreenSaves) {
    // The table's 52 names are 34 for paths, 11 for timelines, 5 for scripts and 2 for assets. The
    // four lists are compared as one set, so a name sitting in the wrong one of them is not
    // noticed here.
    EXPECT_EQ(Provided({PathResource_Builtins(), TimelineResource_Builtins(), ScriptResource_Builtins(),
                        AssetResource_Builtins()}),
              Expected(kResourceNames));
    // The parentheses around the second set are needed: the preprocessor does not treat braces as
    // grouping, so the comma between the two names would otherwise split the macro's arguments.
    EXPECT_EQ(Provided({ScreenSave_Builtins()}), (std::multiset<std::string>{"screen_save", "screen_save_part"}));
}

// The tests above compare one family at a time and cannot see a clash between families, such as an
// action and a resource function with the same name. This one puts the lists together and counts.
TEST(WorldBuiltinLists, NoNameIsProvidedByTwoLists) {
    // The math, random, string and geometry lists appear only in this test and are checked for
    // repeats and null functions, not against a table of names. A new list has to be added here,
    // or its clashes stay unseen.
    std::multiset<std::string> all = Provided(
        {Motion_Builtins(),        MotionPlanning_Builtins(), Collision_Builtins(),        Instance_Builtins(),
         Room_Builtins(),          ActionMotion_Builtins(),   ActionInstance_Builtins(),   ActionScore_Builtins(),
         ActionEffect_Builtins(),  PathResource_Builtins(),   TimelineResource_Builtins(), ScriptResource_Builtins(),
         AssetResource_Builtins(), ScreenSave_Builtins(),     MathArrays_Builtins(),       Random_Builtins(),
         MathNumbers_Builtins(),   MathVectors_Builtins(),    String_Builtins(),           StringEdit_Builtins(),
         Geometry_Builtins()});
    // Walks the distinct names, so a clash is reported once; walking the multiset itself would
    // report a name with a count of 2 twice.
    for (const std::string& name : std::set<std::string>(all.begin(), all.end()))
        EXPECT_EQ(all.count(name), 1u) << name;
}

} // namespace
