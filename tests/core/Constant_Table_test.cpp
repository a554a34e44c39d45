// The constant table: the built-in set in both modes, name resolution (assets before
// constants, case rules), name validity and game constants with their values.
#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Script_Table.h"
#include "core/Value_Model.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Filled by the message-box hook that SetUp installs, one entry per box.
std::vector<std::string> s_boxes;

class ConstantTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Constants and scripts live in global tables, so both are emptied before a test as well
        // as after it.
        Code_Constant_FreeAll();
        Script_Free();
        s_boxes.clear();
        test_support::ChangeCoreHooks([](CoreHooks& core) {
            // No asset finders and no platform constants.
            core.constants = {};
            // The message boxes shown: the text, after its caption when one was given.
            core.console.messageBox = [](const char* caption, const char* text) {
                s_boxes.emplace_back(caption != nullptr ? std::string(caption) + "\n" + text : text);
                // Reports the box as shown, so the text isn't sent to the error console as well.
                return true;
            };
        });
    }
    void TearDown() override {
        Code_Constant_FreeAll();
        Script_Free();
        test_support::ChangeCoreHooks([](CoreHooks& core) {
            core.constants = {};
            core.console.messageBox = nullptr;
        });
    }
};

// The number a name resolves to (NaN when it does not resolve to a number).
double Resolve(const char* name) {
    RValue value = make_undefined();
    bool found = Code_Constant_Find(name, value);
    // NaN equals nothing, itself included. An EXPECT_EQ against it therefore fails for a missing
    // name, and a plain comparison such as Resolve(name) == 12 is simply false.
    double number = found && is_number(value) ? value.real : std::nan("");
    RValue_Free(value);
    return number;
}
} // namespace

TEST_F(ConstantTable, BuiltinSetCountsAndConditionalRows) {
    // One row per way of building the set, with the number of constants it must hold.
    struct Mode {
        bool version2;
        bool steam;
        int32_t count;
    };
    // Leaving version 2 mode takes away 34 constants (462 to 428), and the steam flag takes away 2
    // (462 to 460).
    for (Mode mode : {Mode{true, false, 462}, Mode{false, false, 428}, Mode{true, true, 460}}) {
        Code_Constant_FreeAll();
        Code_Constant_Init(mode.version2, mode.steam);
        EXPECT_EQ(Code_Constant_Count(), mode.count) << mode.version2 << mode.steam;
        EXPECT_EQ(Resolve("ev_clean_up"), 12);
        // Comparing the truth of the match with the flag checks both directions in one line: the
        // name must have its value in version 2 mode and must not resolve to it otherwise.
        EXPECT_EQ(Resolve("ev_cleanup") == 12, mode.version2);
        EXPECT_EQ(Resolve("tf_anisotropic") == 2, mode.version2);
        EXPECT_EQ(Resolve("ev_global_gesture_rotate_end") == 76, mode.version2);
        EXPECT_EQ(Resolve("dll_stdcall") == 1, !mode.steam);
    }
}

TEST_F(ConstantTable, BuiltinValues) {
    Code_Constant_Init(true, false);
    struct Expect {
        const char* name;
        double value;
    };
    // clang-format off
    const Expect cases[] = {
        {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
        {"true", 1}, {"false", 0}, {"pi", 3.1415927410125732}, {"pr_trianglefan", 6},
        {"c_red", 255}, {"c_orange", 4235519}, {"c_silver", 12632256}, {"bm_src_colour", 3},
        {"bm_inv_src_color", 4}, {"bm_inv_src_colour", 4}, {"bm_dest_colour", 9}, {"bm_src_alpha_sat", 11},
        {"se_equalizer", 64}, {"mb_any", -1}, {"mb_middle", 3}, {"vk_enter", 13}, {"vk_f12", 123},
        {"vk_numpad9", 105}, {"vk_ralt", 165}, {"gp_face1", 32769}, {"gp_axisrv", 32788},
        {"ev_pre_create", 14}, {"ev_gesture", 13}, {"ev_global_release", 13},
        {"ev_joystick1_button8", 28}, {"ev_joystick2_button1", 36}, {"ev_global_middle_release", 58},
        {"ev_mouse_wheel_down", 61}, {"ev_user15", 25}, {"ev_close_button", 30}, {"ev_step_end", 2},
        {"ev_gui", 64}, {"ev_system_event", 75}, {"cr_size_all", -22}, {"cr_size_nesw", -6},
        {"pt_shape_snow", 13}, {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7},
        {"phy_joint_frequency", 18}, {"ugc_match_ControllerBindings", 11}, {"timezone_utc", 1},
    };
    // clang-format on
    for (const Expect& e : cases) EXPECT_EQ(Resolve(e.name), e.value) << e.name;
    // The expected pi is the single-precision value widened to double. This line proves that the
    // two literals differ as doubles, so the check above really tells one from the other.
    EXPECT_NE(3.1415927410125732, 3.141592653589793);
}

TEST_F(ConstantTable, PlatformConstantsFollowTheBuiltinOnes) {
    // Code_Constant_Init runs this hook, so it must be installed before that call.
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.constants.platform = [] { Code_Constant_AddReal("os_linux", 6); }; });
    Code_Constant_Init(false, false);
    // The 428 built-in constants of this mode plus the one added by the platform hook.
    EXPECT_EQ(Code_Constant_Count(), 429);
    EXPECT_EQ(Resolve("os_linux"), 6);
}

TEST_F(ConstantTable, FindIsExactLookupIgnoresCase) {
    Code_Constant_Init(true, false);
    EXPECT_EQ(Resolve("c_red"), 255);
    RValue value = make_undefined();
    // A failed Find doesn't leave the value alone: it held undefined and now holds the number -1.
    // Callers must go by the return value, since -1 is also the real value of constants such as
    // "self".
    EXPECT_FALSE(Code_Constant_Find("C_RED", value));
    EXPECT_EQ(value.kind, VALUE_REAL);
    EXPECT_EQ(value.real, -1);
    // Lookup returns a pointer to the value, or null for an unknown name, and accepts any case.
    const RValue* looked = Code_Constant_Lookup("C_RED");
    ASSERT_NE(looked, nullptr);
    EXPECT_EQ(looked->real, 255);
    EXPECT_EQ(Code_Constant_Lookup("c_crimson"), nullptr);
    EXPECT_FALSE(Code_Constant_Find(nullptr, value));
}

TEST_F(ConstantTable, AssetsComeFirstInKindOrderThenLaterConstantsHideEarlier) {
    Code_Constant_Init(true, false);
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        // A finder answers with the asset's index, or -1 for a name it doesn't know. This one and
        // the object finder below both claim "c_red", which is a built-in constant as well.
        core.constants.assetFinders[static_cast<int>(AssetKind::Sprite)] = [](const char* n) -> int32_t {
            return std::strcmp(n, "c_red") == 0 ? 3 : -1;
        };
    });
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.constants.assetFinders[static_cast<int>(AssetKind::Object)] = [](const char* n) -> int32_t {
            return std::strcmp(n, "c_red") == 0 || std::strcmp(n, "obj_hero") == 0 ? 9 : -1;
        };
    });
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.constants.assetFinders[static_cast<int>(AssetKind::Shader)] = [](const char* n) -> int32_t {
            // Index 0 is a real asset, so a resolver that took 0 for "not found" would fail on
            // this shader.
            return std::strcmp(n, "sh_glow") == 0 ? 0 : -1;
        };
    });
    // Three answers compete for this name: sprite 3, object 9 and constant 255. The sprite finder
    // comes first in kind order, so 3 wins.
    EXPECT_EQ(Resolve("c_red"), 3);
    EXPECT_EQ(Resolve("obj_hero"), 9);
    EXPECT_EQ(Resolve("sh_glow"), 0);

    ScriptRecord scripts[] = {{"scr_move", 0}, {"scr_fire", 1}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 2));
    EXPECT_EQ(Resolve("scr_fire"), 1); // scripts resolve through the script table

    // Adding a name that exists already is allowed. The lookup then gives the newer value, 99
    // instead of the built-in 13.
    Code_Constant_AddReal("vk_enter", 99);
    EXPECT_EQ(Resolve("vk_enter"), 99);
}

TEST_F(ConstantTable, NameValidity) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A valid name has only letters, digits and underscores and doesn't start with a digit. Empty
    // and null texts are refused rather than read.
    const Case cases[] = {{"", false}, {nullptr, false}, {"9lives", false},   {"max-hp", false}, {"_a1", true},
                          {"A", true}, {"_", true},      {"big boss", false}, {"hp_MAX", true}};
    for (const Case& c : cases) EXPECT_EQ(Code_Constant_IsValidName(c.text), c.valid) << (c.text ? c.text : "null");
}

TEST_F(ConstantTable, GameConstantsAreTrimmedAndTakeTheirValues) {
    // The built-in set must be there first, because RED_TOO takes its value from the constant
    // c_red.
    Code_Constant_Init(true, false);
    // clang-format off
    const ConstantText constants[] = {
        {"  MAX_LIVES \t", "5"},     {"SPEED", " 2.5 "},     {"MASK", "$ff"},
        {"HEXED", "0x10"},           {"ON", "true"},         {"TITLE", "\"Star Run\""},
        {"RED_TOO", "c_red"},        {"LATER", "MAX_LIVES"}, {"WORDS", "hello there"},
        // Bytes of UTF-8 characters (0x80 and up) are text, not blanks: the trim keeps them.
        {"CAFE", " caf\xC3\xA9 "},
    };
    // clang-format on
    ASSERT_TRUE(Code_Constant_Prepare(constants, sizeof constants / sizeof constants[0]));
    // The name was given with blanks and a tab around it and is found without them.
    EXPECT_EQ(Resolve("MAX_LIVES"), 5);
    EXPECT_EQ(Resolve("SPEED"), 2.5);
    // Both hexadecimal forms are numbers: "$ff" gives 255 and "0x10" gives 16.
    EXPECT_EQ(Resolve("MASK"), 255);
    EXPECT_EQ(Resolve("HEXED"), 16);
    EXPECT_EQ(Resolve("ON"), 1);
    EXPECT_EQ(Resolve("RED_TOO"), 255);
    // LATER names a constant from an earlier row of the same list and takes its value, so each row
    // can build on those before it.
    EXPECT_EQ(Resolve("LATER"), 5);
    RValue value = make_undefined();
    ASSERT_TRUE(Code_Constant_Find("TITLE", value));
    ASSERT_TRUE(is_string(value));
    // The quotes mark the text as a string and are not part of it.
    EXPECT_STREQ(RValue_GetText(value), "Star Run");
    // Text that is neither a number nor a known name nor quoted is kept as a string, inner blank
    // included.
    ASSERT_TRUE(Code_Constant_Find("WORDS", value));
    ASSERT_TRUE(is_string(value));
    EXPECT_STREQ(RValue_GetText(value), "hello there");
    ASSERT_TRUE(Code_Constant_Find("CAFE", value));
    ASSERT_TRUE(is_string(value));
    EXPECT_STREQ(RValue_GetText(value), "caf\xC3\xA9");
    RValue_Free(value);
    // No row may have raised a complaint about its name.
    EXPECT_TRUE(s_boxes.empty());
}

TEST_F(ConstantTable, AnInvalidGameConstantNameStopsPreparation) {
    // The bad name stands between two good ones, to show what happens to the rows before and after
    // it.
    const ConstantText constants[] = {{"GOOD", "1"}, {" 2BAD ", "2"}, {"NEVER", "3"}};
    EXPECT_FALSE(Code_Constant_Prepare(constants, 3));
    ASSERT_EQ(s_boxes.size(), 1u);
    // The message shows the name with its trailing blank, hence the two spaces before "is".
    EXPECT_EQ(s_boxes[0], "Constant name 2BAD  is not valid.");
    // Constants added before the bad name stay in the table; the rows after it are not reached.
    EXPECT_EQ(Resolve("GOOD"), 1);
    EXPECT_TRUE(std::isnan(Resolve("NEVER")));
}
