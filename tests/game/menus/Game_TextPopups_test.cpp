// The text popups: the text entry (one take per press, Shift and Space, Backspace, the
// accepted keys and the limits) on the replay-name popup opened from the options menu, the
// name it stores, and the load popup's cancel and refusal of names that give no file.
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A variable that holds no text gives a marker instead, so it cannot pass for an empty name and
// the failure message shows what was wrong.
std::string Text(CInstance* instance, InstanceSlot slot) {
    const RValue& value = GameHarness::Variable(instance, slot);
    return is_string(value) ? RValue_GetText(value) : "<not a text>";
}

// The title room with the options menu in the title menu's place.
class NamePopup : public TitleRoomSuite {
protected:
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
        // The title menu would read the same keys as the options menu, so it goes first; the step
        // run below lets the swap settle.
        for (CInstance* menu : game->Instances(kObject_obj_menu_beta)) Command_InstanceDestroy(menu);
        options = game->Create(kObject_obj_menu_options, 240, 288);
        game->Run(1);
    }
    void TearDown() override {
        // A test may end with the popup open, so both kinds of instance are cleared for the next
        // one.
        for (int32_t object : {kObject_obj_menu_options, kObject_obj_popup_replayName}) {
            for (CInstance* instance : game->Instances(object)) Command_InstanceDestroy(instance);
        }
        game->Run(1);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
    // "Replay Name" confirmed; the popup open and its key state clear.
    CInstance* Open() {
        // Entry 7 of the options menu is the one that opens the name popup. A missing popup comes
        // back as nullptr, which callers must check; a popup that fails to open is recorded as a
        // failure but still returned.
        Variable_Instance_Set(options, kSelf_menuPos, make_real(7));
        ReleaseKeys(*game, {kZ});
        CInstance* popup = Only(*game, kObject_obj_popup_replayName);
        if (popup == nullptr) return nullptr;
        EXPECT_TRUE(RunUntilOpen(*game, popup));
        game->Run(1);
        return popup;
    }

    CInstance* options = nullptr;
};

TEST_F(NamePopup, TextEntryTable) {
    // The table keeps a pointer into this string, so it has to outlive the cases.
    const std::string kThirty(30, 'i');
    struct Case {
        const char* name;
        const char* before;
        int modifier; // 0: none
        std::initializer_list<int> keys;
        // A nullptr stands for the one result too long to write out: thirty-one letters i.
        const char* after;
    };
    // Some rows mark the edges of what is accepted. Codes 65 to 91 are taken, so 91 gives a
    // bracket while 64 and 92 do nothing. With Space held, A and 1 add no characters of their own
    // and the name gains three spaces. A name of thirty still grows to thirty-one, which is the
    // limit.
    const Case cases[] = {
        {"letters in lower case", "", 0, {kA, kB, kC}, "abc"},
        {"digits", "", 0, {kOne, 48, 57}, "109"},
        {"Shift gives capitals, digits unchanged", "", kShift, {kA, kOne, kB}, "A1B"},
        {"a held Space appends a space for each key", "x", kSpace, {kA, kOne}, "x   "},
        {"space", "a", 0, {kSpace, kB}, "a b"},
        {"code 91 appends [", "", 0, {91}, "["},
        {"backspace on a longer name", "abc", 0, {kBackspace}, "ab"},
        {"backspace on one character", "a", 0, {kBackspace}, ""},
        {"backspace on nothing", "", 0, {kBackspace, kBackspace}, ""},
        {"keys without an action", "ab", 0, {188, 112, 37, 17, 9, 92, 64}, "ab"},
        {"the same letter twice, released between", "", 0, {kA, kA}, "aa"},
        {"thirty characters take one more", kThirty.c_str(), 0, {kI}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* popup = Open();
        ASSERT_NE(popup, nullptr);
        ::game::SetSelf(popup, kSelf_str, c.before);
        if (c.modifier != 0) {
            TypeKeysHolding(*game, c.modifier, c.keys);
        } else {
            TypeKeys(*game, c.keys);
        }
        const std::string expected = c.after != nullptr ? c.after : std::string(31, 'i');
        EXPECT_EQ(Text(popup, kSelf_str), expected);
        // Destroying the popup skips its own closing, which would have handed the options menu
        // back. It is reactivated here by hand, or the next Open could not confirm its entry.
        Command_InstanceDestroy(popup);
        options->SetDeactivated(false);
        game->Run(1);
    }
}

TEST_F(NamePopup, AKeyHeldIsTakenOnceAndTheThirtySecondCharacterNever) {
    CInstance* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The key is down for five steps and up in the sixth, so a key taken once per step would give
    // five letters, and the sixth step shows lastKey returning to 0.
    game->Press(kA, game->StepCount(), game->StepCount() + 5);
    game->Run(6);
    EXPECT_EQ(Text(popup, kSelf_str), "a");
    EXPECT_EQ(Number(popup, kSelf_lastKey), 0) << "every key let go";
    // With Shift held throughout, a second press of the same letter is not taken.
    TypeKeysHolding(*game, kShift, {kB, kB});
    // Only one B is added because Shift keeps a key down between the two presses. In the table,
    // the same letter typed twice with nothing held is taken twice.
    EXPECT_EQ(Text(popup, kSelf_str), "aB");
    ::game::SetSelf(popup, kSelf_str, std::string(31, 'i').c_str());
    // At thirty-one characters another letter is refused, one more than the thirty that the table
    // shows can still grow.
    TypeKeys(*game, {kI});
    EXPECT_EQ(Text(popup, kSelf_str), std::string(31, 'i'));
    TypeKeys(*game, {kBackspace});
    EXPECT_EQ(Text(popup, kSelf_str), std::string(30, 'i')) << "Backspace still works at the limit";
}

TEST_F(NamePopup, KeysDuringTheOpeningAreNotTaken) {
    Variable_Instance_Set(options, kSelf_menuPos, make_real(7));
    ReleaseKeys(*game, {kZ});
    CInstance* popup = Only(*game, kObject_obj_popup_replayName);
    ASSERT_NE(popup, nullptr);
    TypeKeys(*game, {kA});
    // The timer is still below 10, which proves that the letter was typed while the popup was
    // opening.
    EXPECT_LT(Number(popup, kSelf_timer), 10);
    EXPECT_TRUE(options->deactivated) << "the options menu is hidden from the popup's first step";
    ASSERT_TRUE(RunUntilOpen(*game, popup));
    game->Run(1);
    // The early letter was dropped, not kept back until the popup opened.
    EXPECT_EQ(Text(popup, kSelf_str), "");
}

TEST_F(NamePopup, EnterStoresTheNameWithASpaceAndHandsBackTheOptions) {
    struct Case {
        std::initializer_list<int> keys;
        const char* stored;
    };
    // The stored name gets a space at its end, so an empty entry is stored as a single space and
    // not as an empty text.
    const Case cases[] = {{{kA, kB, kC}, "abc "}, {{}, " "}};
    for (const Case& c : cases) {
        CInstance* popup = Open();
        ASSERT_NE(popup, nullptr);
        ::game::SetGlobal(kGlobal_mode, "read");
        TypeKeys(*game, c.keys);
        // Enter is pressed directly for one step, so that the steps to the popup's end can be
        // counted exactly from the press.
        game->Press(kEnter, game->StepCount(), game->StepCount() + 1);
        game->Run(1);
        EXPECT_EQ(game->GlobalText(kGlobal_repName), c.stored);
        EXPECT_EQ(Number(popup, kSelf_closeFlag), 1);
        EXPECT_FALSE(options->deactivated);
        // With the step of the press this makes nine, and the popup is still there. The mode
        // seeded as read must also be unchanged, because it turns to write only when the popup
        // goes in the tenth step.
        game->Run(8);
        EXPECT_TRUE(Alive(*game, popup));
        EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
        game->Run(1);
        EXPECT_FALSE(Alive(*game, popup)) << "destroyed in the tenth step from the press";
        EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
        EXPECT_EQ(Number(options, kSelf_menuPos), 7) << "the options menu is kept, on its entry";
    }
}

TEST_F(NamePopup, EscapeKeepsTheOldName) {
    ::game::SetGlobal(kGlobal_repName, "Old ");
    CInstance* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The typed letter is thrown away with the popup: Escape stores nothing, but it hands back the
    // options menu just as Enter does.
    TypeKeys(*game, {kA, kEscape});
    EXPECT_EQ(game->GlobalText(kGlobal_repName), "Old ");
    EXPECT_FALSE(options->deactivated);
    game->Run(9);
    EXPECT_FALSE(Alive(*game, popup));
}

TEST_F(NamePopup, DrawsTheTitleHelpAndTypedText) {
    CInstance* popup = Open();
    ASSERT_NE(popup, nullptr);
    TypeKeys(*game, {kA});
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CountCalls("draw_text(200, 120, \"Replay Name Entry\")"), 1);
    EXPECT_EQ(CountCalls("draw_text(200, 140, \"Please enter your username#to appear on your replays.#Press Enter "
                         "when you're finished.#Press Escape to quit.\")"),
              1);
    EXPECT_EQ(CountCalls("draw_text(201, 301, \"a\")"), 1);
    // The load popup draws its error text at this place, so the prefix would catch any such line
    // whatever its wording.
    EXPECT_EQ(CallsStartingWith("draw_text(200, 280").size(), 0u) << "no error line";
}

// The load popup opened from the title menu's "Replay".
class LoadPopup : public NamePopup {
protected:
    // This replaces the base fixture's SetUp, so options stays nullptr and Open cannot be used in
    // these tests. The popup is reached from the title menu instead, which is created only if the
    // room has none.
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        if (game->Instances(kObject_obj_menu_beta).empty()) game->Create(kObject_obj_menu_beta, 320, 288);
        title = Only(*game, kObject_obj_menu_beta);
        ASSERT_NE(title, nullptr);
        // Entry 3 is Replay, which opens the load popup when confirmed.
        Variable_Instance_Set(title, kSelf_menuPos, make_real(3));
        ReleaseKeys(*game, {kZ});
        popup = Only(*game, kObject_obj_popup_replay);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(RunUntilOpen(*game, popup));
        game->Run(1);
    }
    void TearDown() override {
        for (CInstance* instance : game->Instances(kObject_obj_popup_replay)) Command_InstanceDestroy(instance);
        game->Run(1);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
    CInstance* title = nullptr;
    CInstance* popup = nullptr;
};

TEST_F(LoadPopup, EscapeClosesInTenStepsWithTheTitleMenuBack) {
    ::game::SetGlobal(kGlobal_mode, "write");
    EXPECT_TRUE(title->deactivated);
    // The timing matches the name popup: the title menu is back in the step of the press, the
    // popup lives through nine steps and is gone in the tenth. Its end sets the mode to read,
    // hence the opposite value seeded above.
    game->Press(kEscape, game->StepCount(), game->StepCount() + 1);
    game->Run(1);
    EXPECT_FALSE(title->deactivated);
    game->Run(8);
    EXPECT_TRUE(Alive(*game, popup));
    game->Run(1);
    EXPECT_FALSE(Alive(*game, popup));
    EXPECT_EQ(game->GlobalText(kGlobal_mode), "read");
    EXPECT_EQ(game->Room(), kRoom_rm_menu);
}

TEST_F(LoadPopup, ANameWithoutAFileShowsTheErrorAndStays) {
    // An empty name and a name without a file are both refused. One popup serves both passes,
    // since a refusal leaves it open with the title menu still hidden.
    for (std::initializer_list<int> keys : {std::initializer_list<int>{}, std::initializer_list<int>{kA, kB}}) {
        TypeKeys(*game, keys);
        TypeKeys(*game, {kEnter});
        EXPECT_EQ(Number(popup, kSelf_errorFlag), 1);
        EXPECT_EQ(Number(popup, kSelf_closeFlag), 0);
        EXPECT_TRUE(title->deactivated);
        // The log is cleared after the refusal, so the count shows the error line drawn once in a
        // single step.
        Harness_CallLog().clear();
        game->Run(1);
        EXPECT_EQ(CountCalls("draw_text(200, 280, \"Error: File name invalid\")"), 1);
        EXPECT_EQ(game->Room(), kRoom_rm_menu);
    }
}

} // namespace
