// The options chunk in both layouts.
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

namespace {

using gamefile::OptionsDef;
using gamefile::Writer;

// A copy of the options, which outlives the game they were loaded into, and whether the load
// succeeded.
struct Loaded {
    GameOptions options;
    bool ok;
};

Loaded LoadOptions(const OptionsDef& def, uint8_t version = 16, bool in_a_window = false, uint32_t flags_before = 0) {
    Writer writer;
    writer.Header({.version = version});
    // Two entries, so that a load_image of 1 has something to point at and differs from the first.
    writer.PageEntries({{.page = 0}, {.page = 0}});
    writer.Options(def);
    LoadedGame game(writer.Build(), in_a_window);
    // Set before the load, so that a test can tell the flags the reader writes from those it
    // leaves as they were.
    game.data.options.flags = flags_before;
    ConsoleCapture console;
    bool ok = game.Load();
    GameOptions options = game.data.options;
    // The definition gives an index, but the loaded option holds that entry's offset in the file.
    // A negative index means no image, and the check is skipped.
    if (def.load_image >= 0) {
        EXPECT_EQ(options.load_image, writer.PageEntryOffset(def.load_image));
    }
    return {options, ok};
}

// Every flag either layout can carry, with values that differ from the defaults.
OptionsDef Sample(int layout) {
    // The two @@ settings stand among the ordinary constants, so that leaving them out also tests
    // the order of the rest.
    return {.layout = layout,
            .flags = 0x1 | 0x4 | 0x80 | 0x8000 | 0x200000 | 0x400000 | 0x800000,
            .scale = -1,
            .window_colour = 0x123456,
            .colour_depth = 2,
            .resolution = 4,
            .refresh = 5,
            .sync = 3,
            .priority = 1,
            .load_image = 1,
            .load_alpha = 200,
            .constants = {{"@@SleepMargin", "25"},
                          {"VersionMajor", "3"},
                          {"@@DrawColour", "0xFF"},
                          {"VersionMinor", "14"},
                          {"SCREEN", "640"}}};
}

TEST(GameFileOptions, BothLayoutsReadTheSameOptions) {
    Loaded one = LoadOptions(Sample(1));
    Loaded two = LoadOptions(Sample(2));
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(two.ok);
    // One set of expectations for both results, so a field that just one layout reads correctly
    // shows up here.
    for (const GameOptions& o : {one.options, two.options}) {
        EXPECT_TRUE(o.Has(OPTION_FULL_SCREEN));
        EXPECT_TRUE(o.Has(OPTION_NEW_AUDIO));
        EXPECT_TRUE(o.Has(OPTION_CHANGE_DISPLAY_MODE));
        EXPECT_TRUE(o.Has(OPTION_FREEZE_WHILE_INACTIVE));
        EXPECT_TRUE(o.Has(OPTION_ABORT_ON_ALL_ERRORS));
        EXPECT_TRUE(o.Has(OPTION_MISSING_VARIABLES_ARE_ERRORS));
        EXPECT_TRUE(o.Has(OPTION_VERSION5_FLAG));
        EXPECT_FALSE(o.Has(OPTION_SHOW_CURSOR)) << "read from the chunk, not the default";
        EXPECT_FALSE(o.Has(OPTION_ALT_ENTER));
        EXPECT_EQ(o.scale, -1);
        EXPECT_EQ(o.window_colour, 0x123456u);
        EXPECT_EQ(o.colour_depth, 2);
        EXPECT_EQ(o.resolution, 4);
        EXPECT_EQ(o.refresh, 5);
        EXPECT_EQ(o.sync, 3);
        EXPECT_EQ(o.priority, 1);
        EXPECT_EQ(o.load_alpha, 1) << "stored as 0 or 1";
        EXPECT_TRUE(o.show_errors);
        EXPECT_TRUE(o.sleep_margin_given);
        EXPECT_EQ(o.sleep_margin, 25);
        EXPECT_TRUE(o.draw_colour_given);
        // The text "0xFF" is read as hexadecimal, while the sleep margin's "25" is decimal.
        EXPECT_EQ(o.draw_colour, 255u);
        EXPECT_EQ(o.version_major, 3);
        EXPECT_EQ(o.version_minor, 14);
        // Five constants less the two settings leave VersionMajor, VersionMinor and SCREEN. The
        // version numbers are read as options and stay in the list as well.
        ASSERT_EQ(o.constants.size(), 3u) << "the two @@ settings are not constants";
        EXPECT_EQ(o.constants[0].name, "VersionMajor");
        EXPECT_EQ(o.constants[2].name, "SCREEN");
        EXPECT_EQ(o.constants[2].value, "640");
    }
    // Compares the whole word, so it also catches a stray bit that none of the checks above names.
    EXPECT_EQ(one.options.flags, two.options.flags);
}

TEST(GameFileOptions, UnknownLayoutVersionLeavesTheDefaults) {
    OptionsDef def = Sample(2);
    def.layout_version = 3;
    // The ignored chunk sets no image, so the offset check in LoadOptions has to be switched off.
    def.load_image = -1;
    Loaded loaded = LoadOptions(def);
    ASSERT_TRUE(loaded.ok) << "an ignored options chunk is not a load failure";
    GameOptions defaults;
    Options_SetDefaults(defaults);
    EXPECT_EQ(loaded.options.flags, defaults.flags);
    EXPECT_EQ(loaded.options.scale, 100);
    EXPECT_EQ(loaded.options.window_colour, 0xFFFFFFu);
    EXPECT_TRUE(loaded.options.constants.empty());
    EXPECT_FALSE(loaded.options.sleep_margin_given);
}

TEST(GameFileOptions, DefaultsKeepTheOptionsTheChunkMayLeaveAlone) {
    GameOptions options;
    // The first two must survive the defaults; full screen stands for a flag that must be cleared.
    options.flags = OPTION_NEW_AUDIO | OPTION_SPATIAL_INDEX | OPTION_FULL_SCREEN;
    options.show_errors = false; // as "-noerrors" leaves it
    Options_SetDefaults(options);
    EXPECT_TRUE(options.Has(OPTION_NEW_AUDIO));
    EXPECT_TRUE(options.Has(OPTION_SPATIAL_INDEX));
    EXPECT_FALSE(options.Has(OPTION_FULL_SCREEN));
    EXPECT_TRUE(options.Has(OPTION_SHOW_CURSOR));
    EXPECT_TRUE(options.Has(OPTION_ALT_ENTER));
    EXPECT_TRUE(options.show_errors) << "the defaults undo -noerrors";
    // The default is 255, whereas a value read from the chunk becomes 0 or 1, as the 200 in the
    // sample does.
    EXPECT_EQ(options.load_alpha, 255);
}

TEST(GameFileOptions, Version5FlagOnlyFromVersion5) {
    for (int layout : {1, 2}) {
        OptionsDef def = Sample(layout);
        def.load_image = -1;
        // The same definition is loaded three times. In version 4 the flag stays as it was before
        // the load, first clear and then set; in version 5 it is switched on.
        EXPECT_FALSE(LoadOptions(def, 4).options.Has(OPTION_VERSION5_FLAG)) << layout;
        EXPECT_TRUE(LoadOptions(def, 4, false, OPTION_VERSION5_FLAG).options.Has(OPTION_VERSION5_FLAG))
            << "left unchanged before version 5, layout " << layout;
        EXPECT_TRUE(LoadOptions(def, 5).options.Has(OPTION_VERSION5_FLAG)) << layout;
    }
}

TEST(GameFileOptions, LayoutOneFreezeClearsTheTwoHighFlags) {
    OptionsDef def = Sample(1);
    def.load_image = -1;
    // The sample has the freeze option on. All three flags are set beforehand, so the two that end
    // up clear were cleared by the reader, while the third shows that the rest of the word isn't
    // wiped.
    Loaded loaded = LoadOptions(def, 16, false, 0x1000000 | 0x2000000 | OPTION_SPATIAL_INDEX);
    EXPECT_FALSE(loaded.options.Has(0x1000000));
    EXPECT_FALSE(loaded.options.Has(0x2000000));
    EXPECT_TRUE(loaded.options.Has(OPTION_SPATIAL_INDEX)) << "layout 1 has no word for it";
    OptionsDef two = Sample(2);
    two.load_image = -1;
    // Here the flags come from the chunk, with none set beforehand. Freeze is on in this sample
    // too, yet 0x1000000 stays, so the clearing belongs to layout 1.
    two.flags |= OPTION_SPATIAL_INDEX | 0x1000000;
    EXPECT_TRUE(LoadOptions(two).options.Has(OPTION_SPATIAL_INDEX));
    EXPECT_TRUE(LoadOptions(two).options.Has(0x1000000));
}

TEST(GameFileOptions, InAWindowForcesFullScreenOff) {
    for (int layout : {1, 2}) {
        OptionsDef def = Sample(layout);
        def.load_image = -1;
        // The sample asks for full screen, as the first test shows, so it is the window argument
        // that turns it off.
        EXPECT_FALSE(LoadOptions(def, 16, true).options.Has(OPTION_FULL_SCREEN)) << layout;
    }
}

TEST(GameFileOptions, NoConstantsLeavesTheListEmpty) {
    Loaded loaded = LoadOptions({.layout = 2});
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.options.constants.empty());
    // Without an image the offset is 0, not the -1 that the definition uses.
    EXPECT_EQ(loaded.options.load_image, 0u);
}

} // namespace
