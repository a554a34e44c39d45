// The Windows 8 family: stubs on this platform.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// One row for each function name, followed by the two other FamilyRow fields. Across the rows the
// first number ranges from 0 to 8, and the second is 0 in every row.
const FamilyRow kWin8Rows[] = {
    {"win8_livetile_tile_notification", 4, 0},
    {"win8_livetile_tile_clear", 0, 0},
    {"win8_livetile_badge_notification", 1, 0},
    {"win8_livetile_badge_clear", 0, 0},
    {"win8_livetile_queue_enable", 1, 0},
    {"win8_appbar_enable", 1, 0},
    {"win8_appbar_add_element", 6, 0},
    {"win8_appbar_remove_element", 1, 0},
    {"win8_share_image", 3, 0},
    {"win8_share_screenshot", 2, 0},
    {"win8_share_file", 3, 0},
    {"win8_share_url", 3, 0},
    {"win8_share_text", 3, 0},
    {"win8_settingscharm_add_entry", 2, 0},
    {"win8_settingscharm_add_html_entry", 3, 0},
    {"win8_settingscharm_add_xaml_entry", 4, 0},
    {"win8_settingscharm_set_xaml_property", 4, 0},
    {"win8_settingscharm_get_xaml_property", 3, 0},
    {"win8_settingscharm_remove_entry", 1, 0},
    {"win8_search_enable", 1, 0},
    {"win8_search_disable", 0, 0},
    {"win8_search_add_suggestions", 1, 0},
    {"win8_device_touchscreen_available", 0, 0},
    {"win8_secondarytile_pin", 8, 0},
    {"win8_secondarytile_delete", 1, 0},
    {"win8_secondarytile_badge_notification", 2, 0},
    {"win8_livetile_notification_begin", 1, 0},
    {"win8_livetile_notification_secondary_begin", 2, 0},
    {"win8_livetile_notification_expiry", 1, 0},
    {"win8_livetile_notification_tag", 1, 0},
    {"win8_livetile_notification_text_add", 1, 0},
    {"win8_livetile_notification_image_add", 1, 0},
    {"win8_livetile_notification_end", 0, 0},
};
} // namespace

// Builds the family's table under the name "Win8" from all 33 rows. The array is passed by name
// with no separate count, so a row added to kWin8Rows needs no other change here.
FamilyTable Family_Win8() {
    return MakeFamilyTable("Win8", kWin8Rows);
}
