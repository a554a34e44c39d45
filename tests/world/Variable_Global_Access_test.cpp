// The room, score, lives and health, caption, error, input, folder and clock variables.
#include "core/Memory_Manager.h"
#include "platform/File_TempDirectory.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"
#include "world/Event_Dispatch.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_TestSupport.h"

#include <cstring>

namespace {

using GlobalRoom = GlobalVariableTest;

// room reads the running room's index; a write is the room command, rounded: the switch waits
// for the end of the frame, and a room that does not exist ends the game.
TEST_F(GlobalRoom, RoomWritesGoThroughTheRoomCommandRounded) {
    // Room 3 is the running room in this fixture. It stays so through the test, because a write
    // only sets the pending room that Event_NewRoom returns.
    EXPECT_EQ(GetNumber("room"), 3.0);
    struct Case {
        double value;
        int32_t newRoom;
    };
    // Halves go to the even neighbour: 2.5 asks for room 2 while 3.5 asks for room 4. 0.4 becomes
    // 0, which is a valid room.
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{0.4, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(Set("room", c.value));
        EXPECT_EQ(Event_NewRoom(), c.newRoom);
        EXPECT_EQ(GetNumber("room"), 3.0) << "the room changes at the end of the frame";
    }
    EXPECT_TRUE(log.errors.empty());
    ConsoleCapture capture;
    // The write itself still succeeds. The failure shows in the pending room, which becomes the
    // fatal end code, and in the text on the error console.
    EXPECT_TRUE(Set("room", 6.0));
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
    EXPECT_NE(capture.error.text.find("Unexisting room number: 6"), std::string::npos) << capture.error.text;
}

TEST_F(GlobalRoom, FirstAndLastRoomComeFromTheRoomOrder) {
    // The order differs from the numbering on purpose: room_first is 4, the head of the order, and
    // not 1, the lowest index. An empty order gives -1.
    Room_LoadOrder({4, 1, 6});
    EXPECT_EQ(GetNumber("room_first"), 4.0);
    EXPECT_EQ(GetNumber("room_last"), 6.0);
    Room_LoadOrder({});
    EXPECT_EQ(GetNumber("room_first"), -1.0);
}

TEST_F(GlobalRoom, RoomTransitionKindAndErrorFlagConvertTheirValueByKind) {
    // A string is written by its number, as for every other variable, not by its payload bits.
    ConsoleCapture capture;
    RValue text = make_string("1");
    EXPECT_TRUE(Set("room", text));
    EXPECT_EQ(Event_NewRoom(), 1);
    EXPECT_TRUE(Set("error_occurred", text));
    EXPECT_TRUE(g_ErrorState.errorOccurred);
    // The string is accepted here as well, but this variable holds 0 whatever is written to it.
    EXPECT_TRUE(Set("transition_kind", text));
    EXPECT_EQ(GetNumber("transition_kind"), 0.0);
    RValue_Free(text);
    EXPECT_TRUE(log.errors.empty());
    // A pointer has no number: the conversion reports it and goes on with 0, never reading
    // the payload's bits as a double.
    EXPECT_TRUE(Set("room", make_ptr(reinterpret_cast<void*>(static_cast<intptr_t>(0x4000000000000000)))));
    // The payload used above is the bit pattern of the double 2.0. Reading it as a number would
    // ask for room 2, so a pending room of 0 shows that the conversion was used.
    EXPECT_EQ(Event_NewRoom(), 0);
    // One error in total, from the pointer; the log was still empty after the string writes.
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(Set("error_occurred", make_int32(0)));
    EXPECT_FALSE(g_ErrorState.errorOccurred);
}

TEST_F(GlobalRoom, TransitionKindLogsAndStaysZero) {
    ConsoleCapture capture;
    EXPECT_TRUE(Set("transition_kind", 3.0));
    EXPECT_EQ(GetNumber("transition_kind"), 0.0);
    EXPECT_EQ(capture.debug.text, "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                                  "SV_TransitionKind() .\n");
    // transition_steps ignores its value in the same way. The log text is compared before this
    // write, so the check above covers transition_kind alone.
    EXPECT_TRUE(Set("transition_steps", 9.0));
    EXPECT_EQ(GetNumber("transition_steps"), 0.0);
}

TEST_F(GlobalRoom, InstanceIdCountsFromTheHeadOfTheActiveList) {
    // Spawn order matters: a is made first and is expected at position 0, b at position 1.
    CInstance* a = Spawn(0);
    CInstance* b = Spawn(0);
    EXPECT_EQ(GetNumber("instance_count"), 2.0);
    EXPECT_EQ(GetNumber("instance_id", 0), a->id);
    EXPECT_EQ(GetNumber("instance_id", 1), b->id);
    // Positions outside the list, and a read with no index at all, give -4 instead of an instance
    // id.
    for (int32_t index : {2, -1, ARRAY_INDEX_NONE}) EXPECT_EQ(GetNumber("instance_id", index), -4.0) << index;
}

TEST_F(GlobalRoom, SizePersistenceAndCaption) {
    // Both sizes end in a half and round to the even side: 640.5 drops to 640 and 481.5 rises to
    // 482.
    Set("room_width", 640.5);
    Set("room_height", 481.5);
    EXPECT_EQ(room->width, 640);
    EXPECT_EQ(room->height, 482);
    // Exactly 0.5 does not set this flag. error_occurred, tested further down, does count 0.5 as
    // set.
    Set("room_persistent", 0.5);
    EXPECT_EQ(GetNumber("room_persistent"), 0.0);
    Set("room_persistent", 1.5);
    EXPECT_EQ(GetNumber("room_persistent"), 1.0);

    RValue caption = make_string("Stage 1");
    EXPECT_TRUE(Set("room_caption", caption));
    // The caption's own reference is freed before the read, so the room has to hold on to the text
    // by itself.
    RValue_Free(caption);
    EXPECT_EQ(GetText("room_caption"), "Stage 1");
    // A number is not turned into text: 12 clears the caption, and the write still reports
    // success.
    EXPECT_TRUE(Set("room_caption", 12.0));
    EXPECT_TRUE(room->caption.empty());
    EXPECT_EQ(GetText("room_caption"), "");
}

TEST_F(GlobalRoom, WithoutARunningRoomReadsZeroAndRefusesWrites) {
    // Takes away the fixture's running room. Reads then fall back to 0, while writes return false
    // because there is no room to store into.
    Room_SetCurrent(nullptr);
    EXPECT_EQ(GetNumber("room_width"), 0.0);
    EXPECT_EQ(GetNumber("background_x", 0), 0.0);
    EXPECT_FALSE(Set("room_width", 10.0));
    EXPECT_FALSE(Set("room_speed", 30.0));
    EXPECT_FALSE(Set("background_x", 1.0, 0));
}

TEST_F(GlobalRoom, RoomSpeedBelowOneIsRefusedWithTheMessage) {
    ConsoleCapture capture;
    room->speed = 30;
    // A refused write returns false, leaves the speed at 30 and prints a message that is not
    // marked fatal, so the game can go on.
    EXPECT_FALSE(Set("room_speed", 0.4));
    EXPECT_EQ(room->speed, 30);
    EXPECT_NE(capture.error.text.find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_EQ(capture.error.text.find("FATAL"), std::string::npos);
    EXPECT_FALSE(Set("room_speed", -5.0));
    // The limit applies to the rounded value: 0.6 becomes 1 and is accepted, where 0.4 became 0.
    EXPECT_TRUE(Set("room_speed", 0.6));
    EXPECT_EQ(GetNumber("room_speed"), 1.0);
}

TEST_F(GlobalRoom, RoomSpeedIsTheGameTimersRateInGameSpeedMode) {
    room->speed = 30;
    // The timer gets 60 and the room 30, so each read below tells which of the two it came from.
    // Both switches have to be on before the timer answers.
    Run_GameSpeedTimer().SetFPS(60.0);
    // Without version-2 mode, or without the game's speed, room_speed is the room's.
    Run_SetHasGameSpeed(true);
    EXPECT_EQ(GetNumber("room_speed"), 30.0);
    Run_SetGameInfo(RunGameInfo{.version2 = true});
    Run_SetHasGameSpeed(false);
    EXPECT_EQ(GetNumber("room_speed"), 30.0);
    Run_SetHasGameSpeed(true);
    EXPECT_EQ(GetNumber("room_speed"), 60.0);
    EXPECT_TRUE(Set("room_speed", 50.5));
    // The timer takes the rate unrounded, 50.5, unlike the room's whole-number speed. The room's
    // own 30 stays as it was.
    EXPECT_EQ(Run_GameSpeedTimer().GetFPS(), 50.5);
    EXPECT_EQ(GetNumber("room_speed"), 50.5);
    EXPECT_EQ(room->speed, 30);
}

TEST_F(GlobalRoom, BackgroundsClampTheirIndexAndConvertByField) {
    // An index past the end falls back to background 0, not to the last one, on writes and reads
    // alike. Index 7 is still in range and keeps its own slot.
    EXPECT_TRUE(Set("background_x", 12.25, 9));
    EXPECT_EQ(room->backgrounds[0].x, 12.25f);
    EXPECT_EQ(GetNumber("background_x", 9), 12.25);
    EXPECT_TRUE(Set("background_y", 1.0 / 3.0, 7));
    // One third has no exact float, so the expected value is narrowed the same way. 12.25 above is
    // exact and needs no such care.
    EXPECT_EQ(room->backgrounds[7].y, static_cast<float>(1.0 / 3.0));
    // The flags need more than 0.5: 0.5 leaves them off, 1.5 turns them on, and a negative value
    // does not count as set even though it isn't zero.
    Set("background_visible", 0.5, 3);
    EXPECT_EQ(room->backgrounds[3].visible, false);
    Set("background_visible", -1.0, 3); // the plain flag rule
    EXPECT_EQ(room->backgrounds[3].visible, false);
    Set("background_htiled", 0.5, 3);
    EXPECT_EQ(room->backgrounds[3].tile_x, false);
    Set("background_vtiled", 0.5, 3);
    EXPECT_EQ(GetNumber("background_vtiled", 3), 0.0);
    Set("background_htiled", 1.5, 3);
    EXPECT_EQ(room->backgrounds[3].tile_x, true);
    Set("background_hspeed", -2.5, 2);
    EXPECT_EQ(room->backgrounds[2].speed_x, -2.5f);
    Set("background_yscale", 3.0, 2);
    EXPECT_EQ(GetNumber("background_yscale", 2), 3.0);
    Set("background_blend", 255.5, 1);
    // The blend is stored as a whole number, so 255.5 becomes 256.
    EXPECT_EQ(room->backgrounds[1].blend, 256u);
    // The two spellings share one value: a write through colour is read back through color, and
    // the next pair does it the other way round.
    Set("background_colour", 16711680.0);
    EXPECT_EQ(GetNumber("background_color"), 16711680.0);
    Set("background_showcolor", 1.0);
    EXPECT_EQ(GetNumber("background_showcolour"), 1.0);
}

TEST_F(GlobalRoom, BackgroundSizeComesFromTheResourceItNames) {
    // Background 2 of three is 64 x 32 through its page entry; background 6 does not exist.
    TPageEntry entry{};
    entry.untrimmed_width = 64;
    entry.untrimmed_height = 32;
    Background_Reset();
    for (int i = 0; i < 3; ++i) Background_AddEmpty();
    Background_Data(2)->LoadFromChunk(SBackgroundRecord{.entry = &entry});
    // Slot 4 of the room names resource 2. The sizes are looked up through that index at each
    // read, so pointing the slot at 6, beyond the three resources, gives 0 and not the earlier 64.
    room->backgrounds[4].index = 2;
    EXPECT_EQ(GetNumber("background_width", 4), 64.0);
    EXPECT_EQ(GetNumber("background_height", 4), 32.0);
    room->backgrounds[4].index = 6;
    EXPECT_EQ(GetNumber("background_width", 4), 0.0);
    // The entry is a local of this test and its address was handed to the resource, so the table
    // is emptied before the test ends.
    Background_Reset();
}

using GlobalScore = GlobalVariableTest;

TEST_F(GlobalScore, LivesRunningOutPerformsNoMoreLivesOnce) {
    // The value is rounded first, and the event is performed when lives go from above zero to zero
    // or less. From 1 to 0.4 stores 0 and performs it; from 0 to -1 stores -1 but performs
    // nothing, as the lives had already run out.
    struct Case {
        double from, to;
        bool performed;
        int32_t stored;
    } cases[] = {{1, 0, true, 0},  {0, -1, false, -1}, {1, 0.4, true, 0},
                 {3, 2, false, 2}, {0, 5, false, 5},   {2, 0.5, true, 0}};
    int performed = 0;
    objects.AddHandler(0, EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES, [&](CInstance*, CInstance*) { ++performed; });
    // The other event adds 100, so performing the wrong one can't pass for a single correct call.
    objects.AddHandler(0, EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH, [&](CInstance*, CInstance*) { performed += 100; });
    Spawn(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // The starting value goes straight into the state. Setting it through the variable could
        // perform the event itself.
        Variable_GlobalState().lives = static_cast<int32_t>(c.from);
        performed = 0;
        EXPECT_TRUE(Set("lives", c.to));
        EXPECT_EQ(GetNumber("lives"), c.stored);
        EXPECT_EQ(performed, c.performed ? 1 : 0);
    }
}

TEST_F(GlobalScore, HealthIsUnroundedAndRunningOutPerformsNoMoreHealth) {
    struct Case {
        double from, to;
        // Health is compared as written. From 10 to 0.4 is still above zero and performs nothing,
        // though the same 0.4 would use up the last life. From 0.5 to -0.25 crosses zero and does.
        bool performed;
    } cases[] = {{10, 0, true}, {0, -5, false}, {10, 0.4, false}, {0.5, -0.25, true}, {-1, 3, false}};
    int performed = 0;
    objects.AddHandler(0, EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH, [&](CInstance*, CInstance*) { ++performed; });
    objects.AddHandler(0, EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES, [&](CInstance*, CInstance*) { performed += 100; });
    Spawn(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Variable_GlobalState().health = c.from;
        performed = 0;
        EXPECT_TRUE(Set("health", c.to));
        EXPECT_EQ(GetNumber("health"), c.to);
        EXPECT_EQ(performed, c.performed ? 1 : 0);
    }
}

TEST_F(GlobalScore, NoMoreLivesReachesEveryInstanceThroughTheDispatcher) {
    int performed = 0;
    objects.AddHandler(0, EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES, [&](CInstance*, CInstance*) { ++performed; });
    Spawn(0);
    Spawn(0);
    // Lives must start above zero here, or the write of 0 would not count as running out.
    Variable_GlobalState().lives = 1;
    Set("lives", 0.0);
    // One call for each of the two instances. The later write of -1 starts from 0, so the total
    // stays at 2.
    EXPECT_EQ(performed, 2);
    Set("lives", -1.0);
    EXPECT_EQ(performed, 2);
}

TEST_F(GlobalScore, ScoreAndShowFlags) {
    Set("score", 2.5);
    EXPECT_EQ(GetNumber("score"), 2.0);
    // Writing the score leaves this mark alone; the write to show_score just below turns it to 1.
    EXPECT_EQ(Variable_GlobalState().show_score_set, 0);
    Set("show_score", 1.0);
    EXPECT_EQ(GetNumber("show_score"), 1.0);
    EXPECT_EQ(Variable_GlobalState().show_score_set, 1);
    Set("show_lives", 0.5);
    EXPECT_EQ(GetNumber("show_lives"), 0.0);
    // 0.51 is just enough to set a show flag, while 0.5 above was not.
    Set("show_health", 0.51);
    EXPECT_EQ(GetNumber("show_health"), 1.0);
    Set("cursor_sprite", 4.5);
    EXPECT_EQ(GetNumber("cursor_sprite"), 4.0);
}

TEST_F(GlobalScore, CaptionsKeepACountedReferenceAndRefuseOtherKindsAsText) {
    for (const char* name : {"caption_score", "caption_lives", "caption_health"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetText(name), "");
        RValue text = make_string("Points: ");
        EXPECT_TRUE(Set(name, text));
        // One reference belongs to the local value and one to the variable, so the text is shared
        // and not copied.
        EXPECT_EQ(text.str->refCount, 2);
        EXPECT_EQ(GetText(name), "Points: ");
        // Any kind that is not a string leaves no caption; the old one is released.
        for (RValue other : {make_real(5), make_ptr(reinterpret_cast<void*>(0x1234)), make_undefined()}) {
            EXPECT_TRUE(Set(name, other));
            EXPECT_EQ(text.str->refCount, 1);
            EXPECT_EQ(GetText(name), "");
            // Puts the caption back so that the next kind has one to release again. After the last
            // round it also leaves the text in place for the check that follows the free.
            EXPECT_TRUE(Set(name, text));
        }
        RValue_Free(text);
        EXPECT_EQ(GetText(name), "Points: "); // the variable's reference keeps the text
    }
}

TEST_F(GlobalScore, ErrorLastTakesOnlyStrings) {
    RValue text = make_string("it broke");
    EXPECT_TRUE(Set("error_last", text));
    RValue_Free(text);
    EXPECT_EQ(GetText("error_last"), "it broke");
    // As with the captions, a number clears the text instead of becoming "42", and the write is
    // still accepted.
    EXPECT_TRUE(Set("error_last", 42.0));
    EXPECT_EQ(GetText("error_last"), "");
}

TEST_F(GlobalScore, ErrorOccurredComparesTheValueUnrounded) {
    struct Case {
        // The flag is set from 0.5 upward, with 0.5 included: 0.49 leaves it off. Negative values
        // count as off.
        double value;
        bool flag;
    } cases[] = {{0.5, true}, {0.49, false}, {1, true}, {-3, false}};
    for (const Case& c : cases) {
        Set("error_occurred", c.value);
        EXPECT_EQ(g_ErrorState.errorOccurred, c.flag) << c.value;
        EXPECT_EQ(GetNumber("error_occurred"), c.flag ? 1.0 : 0.0);
    }
}

TEST_F(GlobalScore, FontPageSizeIsA64BitValueStoredIn32Bits) {
    RValue out = Get("font_texture_page_size");
    // The kind is checked first because the later reads take the i64 member directly, which holds
    // the value only for this kind. Writes accept a real as well as a 64-bit integer.
    EXPECT_EQ(RValue_Kind(out), VALUE_INT64);
    EXPECT_TRUE(Set("font_texture_page_size", 1024.0));
    out = Get("font_texture_page_size");
    EXPECT_EQ(out.i64, 1024);
    EXPECT_TRUE(Set("font_texture_page_size", make_int64(4096)));
    EXPECT_EQ(Variable_GlobalState().font_texture_page_size, 4096);
}

TEST_F(GlobalScore, EventVariablesReadTheEventBeingPerformed) {
    // The three fields are the event's type, number and object, in that order.
    Event_SetCurrent({7, 10, 0});
    EXPECT_EQ(GetNumber("event_type"), 7.0);
    EXPECT_EQ(GetNumber("event_number"), 10.0);
    EXPECT_EQ(GetNumber("event_object"), 0.0);
    g_ErrorContext.actionNumber = 2;
    EXPECT_EQ(GetNumber("event_action"), 2.0);
    // The action number is global state, so it goes back to 0 here and does not leak into later
    // tests.
    g_ErrorContext.actionNumber = 0;
}

using GlobalInput = GlobalVariableTest;

// The hook is a plain function with no test object to write to, so it leaves its result here. -1
// is no byte value and means the hook was not called.
int32_t s_lastChar = -1;
void KeepLastChar(int32_t byte) {
    s_lastChar = byte;
}
// The hook returns one 16-bit character. Reading keyboard_lastchar turns 0xE9 into UTF-8, hence
// the two bytes C3 A9 expected below.
uint16_t LastCharE() {
    return 0xE9;
}
std::string s_keyboard;
void KeepKeyboard(const char* text) {
    s_keyboard = text != nullptr ? text : "<none>";
}

TEST_F(GlobalInput, LastCharWritesTheFirstByteOfAStringOnly) {
    // Starts from a copy of the current hooks, so those not replaced here keep their value.
    GlobalVariableHooks hooks = World_Hooks().globals;
    hooks.setLastChar = &KeepLastChar;
    hooks.lastChar = &LastCharE;
    hooks.setKeyboardString = &KeepKeyboard;
    ReplaceWorldHooks(&WorldHooks::globals, hooks);
    // The first text begins with a two-byte character, and only its first byte, C3 or 195, is
    // passed on, not the character itself.
    struct Case {
        const char* text;
        int32_t byte;
    } cases[] = {{"\xC3\xA9t\xC3\xA9", 195}, {"A", 65}, {"", 0}};
    for (const Case& c : cases) {
        s_lastChar = -1;
        RValue text = make_string(c.text);
        EXPECT_TRUE(Set("keyboard_lastchar", text));
        RValue_Free(text);
        EXPECT_EQ(s_lastChar, c.byte) << c.text;
    }
    s_lastChar = -1;
    // A number is accepted but never reaches the hook, so the -1 set just before is still there.
    EXPECT_TRUE(Set("keyboard_lastchar", 65.0));
    EXPECT_EQ(s_lastChar, -1);
    EXPECT_EQ(GetText("keyboard_lastchar"), "\xC3\xA9");

    // For keyboard_string, unlike keyboard_lastchar, a number does reach the hook, as a null text.
    Set("keyboard_string", 5.0);
    EXPECT_EQ(s_keyboard, "<none>");
    RValue typed = make_string("typed");
    Set("keyboard_string", typed);
    RValue_Free(typed);
    EXPECT_EQ(s_keyboard, "typed");
}

TEST_F(GlobalInput, WithoutInputHooksTheVariablesReadZero) {
    for (const char* name : {"mouse_x", "mouse_y", "mouse_button", "keyboard_key", "view_xview"})
        EXPECT_EQ(GetNumber(name), 0.0) << name;
    EXPECT_EQ(GetText("keyboard_string"), "");
}

using GlobalFolders = GlobalVariableTest;

TEST_F(GlobalFolders, WorkingDirectoryIsMadeOnceFromTheLastSeparator) {
    // The separator is kept at the end of the directory. In the third path a forward slash is
    // present and wins, so the later backslash is taken as part of the file name. A path with no
    // separator gives an empty directory and logs nothing.
    struct Case {
        const char* path;
        const char* directory;
        bool logged;
    } cases[] = {{"/games/shooter/data.win", "/games/shooter/", true},
                 {"C:\\games\\data.win", "C:\\games\\", true},
                 {"/games/a\\b.win", "/games/", true},
                 {"data.win", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The directory is made once per state, so each case needs a fresh one.
        Variable_GlobalState_Reset();
        ConsoleCapture capture;
        Run_InitWorkingDirectory(c.path);
        EXPECT_EQ(GetText("working_directory"), c.directory);
        std::string rule(73, '#');
        std::string expected =
            c.logged ? rule + "\n####!!!!$$$$$$ pwd - " + c.directory + "\n" + rule + "\n" : std::string();
        EXPECT_EQ(capture.debug.text, expected);
        // A second call changes nothing, not even after "data.win", whose directory is empty: an
        // empty result counts as made.
        Run_InitWorkingDirectory("/elsewhere/game.win");
        EXPECT_EQ(GetText("working_directory"), c.directory);
    }
}

// temp_directory reads the folder the runner made for this run.
TEST_F(GlobalFolders, TempDirectoryIsTheRunsOwnFolder) {
    // Init has to come before the read, and Delete at the end removes the folder again.
    TempDirectory_Init();
    const std::string folder = TempDirectory_Get();
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(GetText("temp_directory"), folder);
    TempDirectory_Delete();
}

// game_save_id reads the save area the program names; without a program there is none.
TEST_F(GlobalFolders, GameSaveIdIsTheSaveAreaTheProgramNames) {
    EXPECT_EQ(GetText("game_save_id"), "");
    GlobalVariableHooks hooks = World_Hooks().globals;
    hooks.saveId = [] { return std::string("/data/Shrine/"); };
    ReplaceWorldHooks(&WorldHooks::globals, hooks);
    EXPECT_EQ(GetText("game_save_id"), "/data/Shrine/");
}

TEST_F(GlobalFolders, ProgramDirectoryDropsTheTrailingSeparator) {
    // Cut at the last separator like the working directory, but here the separator goes too.
    EXPECT_EQ(Variable_Global_ProgramDirectory("/opt/game/runner"), "/opt/game");
    EXPECT_EQ(Variable_Global_ProgramDirectory("C:\\game\\runner.exe"), "C:\\game");
    EXPECT_EQ(Variable_Global_ProgramDirectory("runner"), "");
    // The real path depends on where the tests run, so only its shape is checked.
    std::string program = GetText("program_directory");
    EXPECT_FALSE(program.empty());
    EXPECT_NE(program.back(), '/');
}

void FixedTime(std::tm* out) {
    *out = std::tm{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 stand for December 2026. The
    // variables have to add these offsets; the weekday, counted from Sunday as 0, is passed on
    // unchanged.
    out->tm_year = 126;
    out->tm_mon = 11;
    out->tm_mday = 12;
    out->tm_wday = 6;
    out->tm_hour = 5;
    out->tm_min = 30;
    out->tm_sec = 59;
}

TEST_F(GlobalFolders, CalendarVariablesReadTheCurrentTime) {
    GlobalVariableHooks hooks = World_Hooks().globals;
    hooks.currentTime = &FixedTime;
    ReplaceWorldHooks(&WorldHooks::globals, hooks);
    struct Case {
        const char* name;
        double value;
    } cases[] = {{"current_year", 2026}, {"current_month", 12},  {"current_day", 12},   {"current_weekday", 6},
                 {"current_hour", 5},    {"current_minute", 30}, {"current_second", 59}};
    for (const Case& c : cases) EXPECT_EQ(GetNumber(c.name), c.value) << c.name;
}

TEST_F(GlobalFolders, CurrentTimeIsWholeMillisecondsSinceStart) {
    TestClock clock;
    // The clock counts microseconds. 2999 gives 2 and not 3, since the rest is cut off, not
    // rounded.
    clock.now = 2999;
    EXPECT_EQ(GetNumber("current_time"), 2.0);
    clock.now = 1234567;
    EXPECT_EQ(GetNumber("current_time"), 1234.0);
}

} // namespace
