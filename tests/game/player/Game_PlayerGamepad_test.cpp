// The main player on gamepad 0 (controller 1): with the keyboard codes of the default settings
// the pad's standard layout moves, shoots, bombs and focuses; a gamepad constant in the settings
// is asked as it is; the keyboard still shoots; the lean and the shot patterns' focus read the
// pad too; left and right pressed together cancel for that step.
#include "game/player/Player_Fixture.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t kPadFace1 = 32769, kPadFace2 = 32770, kPadFace3 = 32771, kPadShoulderR = 32774;
constexpr int32_t kPadLeft = 32783, kPadRight = 32784;

class PlayerGamepad : public PlayerFixture {
protected:
    static CInstance* OnPad(int32_t object) {
        CInstance* player = Spawn(object, 320, 300);
        Player_InstallPad();
        Player_SetGlobal(kGlobal_controller, 1);
        return player;
    }
};

TEST_F(PlayerGamepad, TheStandardLayoutMovesAndTheArrowKeysDoNot) {
    CInstance* player = OnPad(kObject_obj_player_velkaA);
    Hold({kRight});
    Player_Pad().held = {kPadLeft};
    Steps(2);
    EXPECT_FLOAT_EQ(player->x, 320 - 2 * 4.7);
    Player_Pad().held = {kPadShoulderR};
    Player_Pad().axisV = -0.9; // the left stick up
    Hold({});
    Steps(3);
    // Focused by the right shoulder; on the first step up is normalised with the old leftward
    // displacement before left's release clears it.
    EXPECT_NEAR(player->y, 300 - 2.5 / std::sqrt(4.7 * 4.7 + 1) - 2 * 2.5, 1e-4);
    EXPECT_FLOAT_EQ(player->x, 320 - 2 * 4.7);
    EXPECT_EQ(Player_Number(player, kSelf_focusTime), 3);
    Player_Pad().axisV = -0.3;
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_uheld), -1) << "a stick inside the dead zone holds nothing";
}

TEST_F(PlayerGamepad, ShotAndBombAnswerToThePadsFaceButtonsAndToTheKeyboard) {
    CInstance* player = OnPad(kObject_obj_player_velkaC);
    Player_Pad().held = {kPadFace1};
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19);
    Player_Pad().held = {};
    Steps(25);
    Hold({kZ});
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19) << "the keyboard still shoots";
    Hold({});
    DropShields();
    Steps(1);
    Player_Pad().held = {kPadFace2};
    Steps(1);
    EXPECT_EQ(Of(kObject_obj_velkaC_bomb).size(), 1u);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2);
}

TEST_F(PlayerGamepad, AGamepadConstantInTheSettingsIsAskedAsItIs) {
    CInstance* player = OnPad(kObject_obj_player_velkaA);
    Player_SetGlobalAt(kGlobal_control, 4, kPadFace3);
    Player_Pad().held = {kPadFace1};
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 0) << "the layout's button no longer shoots";
    Player_Pad().held = {kPadFace3};
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19);
}

TEST_F(PlayerGamepad, InKeyboardModeThePadIsAskedWithTheKeyCodeAndReadsNothing) {
    CInstance* player = Spawn(kObject_obj_player_velkaA, 320, 300);
    Player_InstallPad();
    Player_Pad().held = {kPadFace1, kPadLeft, kPadShoulderR};
    Steps(2);
    EXPECT_EQ(player->x, 320);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 0);
    Player_Pad().held = {90}; // a pad whose button 90 reads held answers the shot control
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_firedelay), 19);
}

TEST_F(PlayerGamepad, LeftAndRightPressedTogetherCancelForThatStep) {
    CInstance* player = OnPad(kObject_obj_player_velkaB);
    Player_Pad().held = {kPadLeft, kPadRight};
    Player_Pad().pressed = {kPadLeft, kPadRight};
    Steps(1);
    EXPECT_EQ(player->x, 320);
    EXPECT_EQ(Player_Number(player, kSelf_lheld), -1);
    EXPECT_EQ(Player_Number(player, kSelf_rheld), -1);
    Player_Pad().pressed = {};
    Steps(1);
    EXPECT_EQ(player->x, 320) << "both held from a standstill: no sideways movement";
    EXPECT_EQ(Player_Number(player, kSelf_lheld), 0);
}

TEST_F(PlayerGamepad, TheLeanAndTheShotFocusFollowThePad) {
    OnPad(kObject_obj_player_velkaC);
    Player_Pad().held = {kPadLeft, kPadShoulderR, kPadFace1};
    Hold({kRight});
    Harness_CallLog().clear();
    Steps(1);
    const std::vector<std::string> draws = Player_Calls({"draw_sprite_ext("});
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].rfind("draw_sprite_ext(" + std::to_string(kSprite_spr_velka_lstart) + ", 0,", 0), 0u)
        << draws[0];
    // Full power, first burst step, focused on the pad: one laser straight from the player.
    EXPECT_EQ(Of(kObject_obj_velka_shot_laser).size(), 1u);
}

} // namespace
