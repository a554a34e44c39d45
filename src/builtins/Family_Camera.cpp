// The camera family: cameras, then the view getters and setters.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// Each row gives a built-in's name, its argument count and a third field that is 1 in every row
// here. The 33 camera rows come first, setters before getters; then 14 view rows, each view getter
// taking one argument and its matching setter two, in the same field order: camera, visible, the
// four port values, surface id.
const FamilyRow kCameraRows[] = {
    {"camera_create", 0, 1},
    {"camera_create_view", 4, 1},
    {"camera_destroy", 1, 1},
    {"camera_apply", 1, 1},
    {"camera_get_active", 0, 1},
    {"camera_get_default", 0, 1},
    {"camera_set_default", 1, 1},
    {"camera_set_view_mat", 2, 1},
    {"camera_set_proj_mat", 2, 1},
    {"camera_set_update_script", 2, 1},
    {"camera_set_begin_script", 2, 1},
    {"camera_set_end_script", 2, 1},
    {"camera_set_view_pos", 3, 1},
    {"camera_set_view_size", 3, 1},
    {"camera_set_view_speed", 3, 1},
    {"camera_set_view_border", 3, 1},
    {"camera_set_view_angle", 2, 1},
    {"camera_set_view_target", 2, 1},
    {"camera_get_view_mat", 1, 1},
    {"camera_get_proj_mat", 1, 1},
    {"camera_get_update_script", 1, 1},
    {"camera_get_begin_script", 1, 1},
    {"camera_get_end_script", 1, 1},
    {"camera_get_view_x", 1, 1},
    {"camera_get_view_y", 1, 1},
    {"camera_get_view_width", 1, 1},
    {"camera_get_view_height", 1, 1},
    {"camera_get_view_speed_x", 1, 1},
    {"camera_get_view_speed_y", 1, 1},
    {"camera_get_view_border_x", 1, 1},
    {"camera_get_view_border_y", 1, 1},
    {"camera_get_view_angle", 1, 1},
    {"camera_get_view_target", 1, 1},
    {"view_get_camera", 1, 1},
    {"view_get_visible", 1, 1},
    {"view_get_xport", 1, 1},
    {"view_get_yport", 1, 1},
    {"view_get_wport", 1, 1},
    {"view_get_hport", 1, 1},
    {"view_get_surface_id", 1, 1},
    {"view_set_camera", 2, 1},
    {"view_set_visible", 2, 1},
    {"view_set_xport", 2, 1},
    {"view_set_yport", 2, 1},
    {"view_set_wport", 2, 1},
    {"view_set_hport", 2, 1},
    {"view_set_surface_id", 2, 1},
};
} // namespace

// Builds the family named "Camera" from the 47 rows above.
FamilyTable Family_Camera() {
    return MakeFamilyTable("Camera", kCameraRows);
}
