// The start-up's registration of the built-in families: the header read by the first pass
// decides the mode, and the table is filled again from empty on every pass.
#include "app/Main_Functions.h"

#include "core/Function_Table.h"
#include "gamefile/Game_Data.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

namespace {

bool Registered(const char* name) {
    int32_t id = -1;
    return Function_Find(name, &id);
}

TEST(MainFunctions, TheHeaderChoosesWhichNamesAreRegistered) {
    struct Case {
        int32_t major;
        int formatNumber;
        bool instanceCreate; // version-1 mode only
        bool joystick;       // version-1 mode only
        bool gesture;        // version-2 mode only
        bool spriteAddAlpha; // below format level 800 only
    };
    const Case cases[] = {
        {1, 800, true, true, false, false},
        {2, 800, false, false, true, false},
        {1, 700, true, true, false, true},
    };
    for (const Case& c : cases) {
        Function_Free();
        GameData data;
        data.header.major = c.major;
        data.format_number = c.formatNumber;
        ConsoleCapture console;
        ASSERT_TRUE(Main_InitVTLFunctions(data));
        EXPECT_EQ(Registered("instance_create"), c.instanceCreate) << c.major;
        EXPECT_EQ(Registered("joystick_exists"), c.joystick) << c.major;
        EXPECT_EQ(Registered("gesture_drag_time"), c.gesture) << c.major;
        EXPECT_EQ(Registered("sprite_add_alpha"), c.spriteAddAlpha) << c.formatNumber;
        EXPECT_TRUE(Registered("ds_list_create"));
        EXPECT_TRUE(Registered("layer_get_id"));
    }
    Function_Free();
}

TEST(MainFunctions, EveryPassFillsTheTableFromEmptyWithTheSameIds) {
    Function_Free();
    GameData data;
    data.format_number = 800;
    ConsoleCapture console;
    ASSERT_TRUE(Main_InitVTLFunctions(data));
    const int32_t count = Function_Count();
    int32_t first = -1;
    ASSERT_TRUE(Function_Find("buffer_create", &first));
    Function_Free();
    ASSERT_TRUE(Main_InitVTLFunctions(data));
    int32_t again = -1;
    ASSERT_TRUE(Function_Find("buffer_create", &again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(Function_Count(), count);
    Function_Free();
}

} // namespace
