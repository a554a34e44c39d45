// The collectible items: their motion (thrown up, falling at most 2.5 a step, flying to the
// player from the collection line or after a delay, removed below y 640) and what collecting each
// of the eight gives.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The sounds started in the log, by sound index.
std::vector<int> SoundsPlayed() {
    // The tag "audio_play_sound(" is 17 characters long, so substr(17) starts at the first
    // argument. stoi reads the digits there and stops at the first character that is not part of
    // the number, so later arguments do not matter. The result keeps the order of the calls, and a
    // sound started twice appears twice. The log is not emptied here, so a caller clears it before
    // the action it wants to observe.
    std::vector<int> sounds;
    for (const std::string& call : Harness_CallLog()) {
        if (call.rfind("audio_play_sound(", 0) == 0) sounds.push_back(std::stoi(call.substr(17)));
    }
    return sounds;
}

// Expected motion of one kind of item. launch is the vertical speed right after creation, negative
// because y grows downwards, and step is what each running step adds to it. CollectAt also uses
// step, to cancel the fall.
struct Fall {
    int32_t object;
    double launch, step;
    int sound; // at creation, or -1
};
// obj_item_piv has no row because it drifts at a constant speed instead of falling. CollectAt
// relies on that: an object without a row keeps speed 0.
const Fall kFalls[] = {
    {kObject_obj_item_point, -1.7, 0.02, -1},
    {kObject_obj_item_power, -1.7, 0.02, -1},
    {kObject_obj_item_cancel, -0.5, 0.015, -1},
    {kObject_obj_item_bombPiece, -1.7, 0.015, kSound_sfx_bonus_bomb},
    {kObject_obj_item_bomb, -1.7, 0.02, kSound_sfx_bonus_bomb},
    {kObject_obj_item_lifePiece, -1.5, 0.015, kSound_sfx_bonus_life},
    {kObject_obj_item_1up, -1.5, 0.02, kSound_sfx_bonus_life},
};

// The tests share one running game, game_, which is set up once for the suite. SetUp clears
// leftover instances before each test but leaves the globals as the previous test left them, so a
// test that checks exact numbers has to set its globals first.
class GameItems : public GameRoomSuite {
protected:
    // The base set-up comes first because the loop below needs a running game_ to find the control
    // instances in.
    static void SetUpTestSuite() {
        GameRoomSuite::SetUpTestSuite();
        WorldDoubles_InstallItemCollisions();
        // The collection values are read exactly: no multiplier decay or bounds in between.
        for (CInstance* control : game_->Instances(kObject_obj_value_control)) Command_InstanceDestroy(control);
    }
    // Undoes the set-up in reverse: the collision doubles go while the suite's game still exists,
    // then the base ends the suite.
    static void TearDownTestSuite() {
        WorldDoubles_UninstallCollisions();
        GameRoomSuite::TearDownTestSuite();
    }
    // Players, graze boxes and score texts left by an earlier test would make items home, collect
    // them, or be taken for the text of a new collection.
    void SetUp() override {
        for (int32_t object :
             {kObject_player_parent, kObject_obj_graze_hitbox, kObject_obj_text_point, kObject_obj_text_piv}) {
            for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
        }
        // Walks the object indices as a range, so it relies on the item objects being numbered in
        // one block from obj_item_bombPiece to obj_item_power. An item numbered outside that block
        // would survive into the next test.
        for (int32_t object = kObject_obj_item_bombPiece; object <= kObject_obj_item_power; ++object) {
            for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
        }
        // Lets one step pass after the removals, before the test creates anything of its own.
        game_->Run(1);
    }
    // A bare player (the players' parent, without the events of a character): the items home on
    // it, and nothing collects them unless a test puts a graze box there.
    static CInstance* Player(float x, float y) { return game_->Create(kObject_player_parent, x, y); }
};

// Checks each row of kFalls at creation, after one step and after 301 steps, then the special case
// of a fast upward speed.
TEST_F(GameItems, ItemsAreThrownUpAndFallAtMostTwoAndAHalf) {
    // No player: nothing homes, not even the cancel item after its delay.
    for (const Fall& fall : kFalls) {
        // Cleared before the creation, so that the sounds read below are those the new item
        // started itself.
        Harness_CallLog().clear();
        // High above the room, where it may fall for 300 steps without leaving the field's bottom.
        CInstance* item = game_->Create(fall.object, 300, -1000);
        EXPECT_FLOAT_EQ(item->vspeed, fall.launch) << fall.object;
        EXPECT_EQ(InstanceNumber(item, kSelf_pausable), 1);
        EXPECT_EQ(InstanceNumber(item, kSelf_homing), 0);
        EXPECT_EQ(InstanceNumber(item, kSelf_val), 0);
        EXPECT_EQ(SoundsPlayed(), fall.sound < 0 ? std::vector<int>{} : std::vector<int>{fall.sound}) << fall.object;
        item->SetHSpeed(4); // a bullet's sideways speed is dropped in the first step
        const float y = item->y;
        game_->Run(1);
        EXPECT_EQ(item->hspeed, 0) << fall.object;
        EXPECT_FLOAT_EQ(item->vspeed, static_cast<float>(fall.launch + fall.step)) << fall.object;
        // The position moves by the speed after the step was added, not by the launch speed: a
        // point item goes from -1.7 to -1.68 and rises 1.68 in its first step.
        EXPECT_FLOAT_EQ(item->y, y + item->vspeed) << fall.object;
        // Long enough for the slowest row: the bomb piece climbs from -1.7 to 2.5 at 0.015 a step,
        // which takes 280 steps. Even at full speed throughout, 301 steps cover about 752 pixels,
        // so an item started at -1000 stays far above the removal height.
        game_->Run(300);
        EXPECT_FLOAT_EQ(item->vspeed, 2.5f) << "the fall is capped";
        Command_InstanceDestroy(item);
    }
    // A homing item that loses its player while rising faster than 2 stops, then falls from rest.
    CInstance* item = game_->Create(kObject_obj_item_point, 300, 300);
    // The speed is set by hand to stand for the one a homing item would have left over. At -3 the
    // next step gives exactly 0, without the 0.02 of a normal fall. At -1.99 the normal fall
    // applies and gives -1.97.
    item->SetVSpeed(-3);
    game_->Run(1);
    EXPECT_EQ(item->vspeed, 0);
    item->SetVSpeed(-1.99f);
    game_->Run(1);
    EXPECT_FLOAT_EQ(item->vspeed, -1.97f) << "rising at 2 or less goes on";
}

// Follows the homing flag through its life: unset with the player half a pixel below the line, set
// with the player exactly on it at y 160, and kept when the player moves down, disappears or is
// replaced.
TEST_F(GameItems, FromTheCollectionLineEveryItemFliesToThePlayer) {
    CInstance* player = Player(400, 160.5f);
    CInstance* item = game_->Create(kObject_obj_item_point, 100, 300);
    game_->Run(1);
    EXPECT_EQ(InstanceNumber(item, kSelf_homing), 0) << "below the line";
    player->SetPosition(400, 160);
    game_->Run(1);
    EXPECT_EQ(InstanceNumber(item, kSelf_homing), 1);
    EXPECT_FLOAT_EQ(item->speed, 10);
    // Straight at the player: direction and 10 pixels a step.
    const double dx = 400 - item->xprevious, dy = 160 - item->yprevious;
    // The flight is measured from xprevious and yprevious, the place the item aimed from. Here
    // that is about (100, 298.32), so the offset to the player is (300, -138.32), its length about
    // 330.35, and the step about (9.08, -4.19).
    EXPECT_NEAR(item->x - item->xprevious, 10 * dx / std::hypot(dx, dy), 1e-3);
    EXPECT_NEAR(item->y - item->yprevious, 10 * dy / std::hypot(dx, dy), 1e-3);
    // Once homing, it follows the player down again.
    player->SetPosition(50, 400);
    game_->Run(1);
    EXPECT_EQ(InstanceNumber(item, kSelf_homing), 1);
    // Directions are in degrees, counterclockwise with y pointing down, hence the minus sign on
    // the vertical offset. The player is now below the item, so atan2 returns a negative angle and
    // 360 brings it into the range 0 to 360: about -119 becomes 241.
    EXPECT_NEAR(item->direction, std::atan2(-(400 - item->yprevious), 50 - item->xprevious) * 180 / M_PI + 360, 1e-3);
    // The player is about 121 pixels away, some 13 steps at speed 10, so the item has long
    // arrived. It keeps moving 10 pixels a step around the target and there is no graze box to
    // collect it, which is why the tolerance is one step's length.
    game_->Run(60);
    EXPECT_NEAR(item->x, 50, 10);
    EXPECT_NEAR(item->y, 400, 10);
    // Without a player it falls again, and homes when one comes back.
    Command_InstanceDestroy(player);
    game_->Run(1);
    EXPECT_EQ(item->hspeed, 0);
    EXPECT_LE(item->vspeed, 2.5f);
    Player(300, 450);
    game_->Run(1);
    // The new player stands at y 450, well below the line, so this speed can only come from the
    // homing flag having survived the time without a player.
    EXPECT_FLOAT_EQ(item->speed, 10) << "still homing";
}

// The player stays at y 416, below the collection line, so only the item's own timer can start the
// homing.
TEST_F(GameItems, CancelAndValueItemsHomeFromTheirFifteenthUnpausedStep) {
    Player(320, 416);
    CInstance* cancel = game_->Create(kObject_obj_item_cancel, 100, 100);
    CInstance* piv = game_->Create(kObject_obj_item_piv, 500, 100);
    // The value item starts with its drift speed already set. Its direction is not fixed by the
    // test, so it is stored and compared later.
    EXPECT_FLOAT_EQ(piv->speed, 0.5f);
    const float pivDirection = piv->direction;
    game_->Run(10);
    PauseWithKey(*game_);
    game_->Run(4);
    // The timer still reads 10 after the paused steps, so they do not count towards the delay.
    // Four running steps then take it to 14 without homing, and the fifteenth sets the flag.
    EXPECT_EQ(InstanceNumber(cancel, kSelf_timer), 10);
    CloseMenus(*game_);
    game_->Run(4);
    EXPECT_EQ(InstanceNumber(cancel, kSelf_timer), 14);
    EXPECT_EQ(InstanceNumber(cancel, kSelf_homing), 0);
    EXPECT_FLOAT_EQ(piv->speed, 0.5f) << "drifting, never falling";
    EXPECT_FLOAT_EQ(piv->direction, pivDirection);
    game_->Run(1);
    EXPECT_EQ(InstanceNumber(cancel, kSelf_homing), 1) << "wherever the player is";
    EXPECT_EQ(InstanceNumber(piv, kSelf_homing), 1);
    EXPECT_FLOAT_EQ(cancel->speed, 10);
    EXPECT_FLOAT_EQ(piv->speed, 10);
}

// Only the lower edge removes an item. One placed above the room and one 200 pixels to the left of
// it both stay.
TEST_F(GameItems, ItemsFarBelowTheFieldAreRemovedButNotThoseAboveIt) {
    CInstance* low = game_->Create(kObject_obj_item_point, 300, 639);
    // The step adds 0.02 to reach the cap of 2.5, so the item goes from 639 to 641.5 and crosses
    // 640 within a single step.
    low->SetVSpeed(2.48f);
    CInstance* high = game_->Create(kObject_obj_item_point, 300, -300);
    CInstance* side = game_->Create(kObject_obj_item_power, -200, 300);
    // The ids are copied while the instances exist, because a pointer to a removed instance must
    // not be read afterwards.
    const int32_t lowId = low->id, highId = high->id, sideId = side->id;
    game_->Run(1);
    EXPECT_FALSE(Alive(*game_, lowId)) << "below 640 after its move";
    game_->Run(20);
    EXPECT_TRUE(Alive(*game_, highId));
    EXPECT_TRUE(Alive(*game_, sideId));
}

// Collects one item at (200, y): the item is held still through its Step, so it is collected
// where it was put.
struct ItemsCollected {
    // text points to an instance that belongs to the game and is null when no text is shown.
    // Whoever collects several items in a row has to destroy it, or the next call may find the old
    // one.
    std::vector<int> sounds;
    CInstance* text = nullptr;
};
// The graze box follows the player: a bare player holds it at (200, y + playerDy). A player on or
// above the collection line draws the item to itself (from its own place: 10 pixels to the right).
ItemsCollected CollectAt(GameHarness& game, int32_t object, float y, double homing, float playerDy = 0) {
    // Player and graze box are created before the item, so everything needed for the collection is
    // in place when the single step runs.
    CInstance* player = game.Create(kObject_player_parent, 200, y + playerDy);
    game.Create(kObject_obj_graze_hitbox, 200, y);
    CInstance* item = game.Create(object, 200, y);
    const int32_t id = item->id;
    item->SetSpeed(0);
    for (const Fall& fall : kFalls) {
        // The Step event adds the fall before the move, so starting at minus one step ends at 0:
        // for a power item, -0.02 + 0.02. The item is then collected at exactly y, which matters
        // because the points depend on the height.
        if (fall.object == object) item->SetVSpeed(static_cast<float>(-fall.step));
    }
    Variable_Instance_Set(item, kSelf_homing, make_real(homing));
    // Cleared after the creation, so the sound a bomb or life item makes when it appears is not
    // counted as a sound of collecting it.
    Harness_CallLog().clear();
    game.Run(1);
    ItemsCollected result;
    // A non-fatal check, so the clean-up below still runs when the item was not collected.
    EXPECT_FALSE(Alive(game, id)) << object << " collected";
    result.sounds = SoundsPlayed();
    for (int32_t text : {kObject_obj_text_point, kObject_obj_text_piv}) {
        // The last instance found wins, and value texts are looked at after point texts.
        for (CInstance* shown : game.Instances(text)) result.text = shown;
    }
    // Box and player are removed so that they cannot attract or collect the item of the next call.
    for (CInstance* box : game.Instances(kObject_obj_graze_hitbox)) Command_InstanceDestroy(box);
    Command_InstanceDestroy(player);
    return result;
}

TEST_F(GameItems, ScoreItemsGivePointsValueMultiplierAndTheChain) {
    // The numbers up to counter are the state before the collection; those from score to
    // bonusTimer are the state expected after it.
    struct Case {
        const char* what;
        int32_t object;
        float y;
        double homing, value, multiplier, pwr, bonusPt, counter;
        // afterwards
        double score, valueAfter, multiplierAfter, multTimer, pwrAfter, bonusPtAfter, bonusPwAfter, bonusTimer;
        int32_t text; // -1: none
        // The number the text displays, which the text instance carries in its image_angle.
        double shown;
        float playerDy = 0; // the player's place below the item
    };
    // Points come out in whole tens. A point item gives the full value when homing; otherwise 5000
    // at y 320 and 3330 at y 480 agree with 10000 x 160 / y, where 3333.3 appears as 3330.
    // Likewise a cancel at x1.25 gives 120, not 125. A power item adds 0.32 power and may
    // overshoot 128, as 127.9 becomes 128.22. At exactly 128 it raises the value by 10 instead of
    // the score, while at 128.22 it still scores 10. The cancel counter raises the value when it
    // goes from 19 to 20.
    const Case cases[] = {
        {"point above the line", kObject_obj_item_point, 100, 0, 10000, 1, 128, 0, 0, 10000, 10000, 1, 50, 128, 1, 0,
         120, kObject_obj_text_point, 10000},
        {"point low in the field", kObject_obj_item_point, 320, 0, 10000, 1, 128, 0, 0, 5000, 10000, 1, 50, 128, 0, 0,
         120, kObject_obj_text_point, 5000},
        {"point at the bottom", kObject_obj_item_point, 480, 0, 10000, 1, 128, 0, 0, 3330, 10000, 1, 50, 128, 0, 0, 120,
         kObject_obj_text_point, 3330},
        {"point on the line", kObject_obj_item_point, 160, 0, 10000, 1, 128, 0, 0, 10000, 10000, 1, 50, 128, 1, 0, 120,
         kObject_obj_text_point, 10000},
        {"point homing", kObject_obj_item_point, 320, 1, 10000, 1, 128, 0, 0, 10000, 10000, 1, 50, 128, 1, 0, 120,
         kObject_obj_text_point, 10000},
        {"point with a chain running", kObject_obj_item_point, 320, 0, 10000, 1, 128, 1, 0, 5000, 10000, 1, 50, 128, 2,
         0, 120, kObject_obj_text_point, 5000},
        {"point at x1.25", kObject_obj_item_point, 100, 0, 10000, 1.25, 128, 0, 0, 12500, 10000, 1.25, 50, 128, 1, 0,
         120, kObject_obj_text_point, 12500},
        {"power below full", kObject_obj_item_power, 300, 0, 10000, 1, 64, 0, 0, 10, 10000, 1, 50, 64.32, 0, 0, 120,
         kObject_obj_text_point, 10},
        {"power bringing full power", kObject_obj_item_power, 300, 0, 10000, 1, 127.9, 0, 0, 10, 10000, 1, 50, 128.22,
         0, 0, 120, kObject_obj_text_point, 10},
        {"power past full power", kObject_obj_item_power, 300, 0, 10000, 1, 128.22, 0, 0, 10, 10000, 1, 50, 128.22, 0,
         0, 120, kObject_obj_text_point, 10},
        {"power at full power", kObject_obj_item_power, 100, 0, 10000, 1, 128, 0, 0, 0, 10010, 1, 50, 128, 0, 1, 120,
         kObject_obj_text_piv, 10},
        // The player just below the line: the item on the line does not home.
        {"power on the line: strict",
         kObject_obj_item_power,
         160,
         0,
         10000,
         1,
         128,
         0,
         0,
         0,
         10010,
         1,
         50,
         128,
         0,
         0,
         120,
         kObject_obj_text_piv,
         10,
         0.5f},
        {"power on the line, chain running", kObject_obj_item_power, 160, 0, 10000, 1, 128, 2, 0, 0, 10010, 1, 50, 128,
         2, 1, 120, kObject_obj_text_piv, 10},
        {"cancel", kObject_obj_item_cancel, 300, 0, 10000, 1, 128, 0, 0, 100, 10000, 1.0001, 51, 128, 0, 0, 7, -1, 0},
        {"cancel at x1.25", kObject_obj_item_cancel, 300, 0, 10000, 1.25, 128, 0, 0, 120, 10000, 1.2501, 51, 128, 0, 0,
         7, -1, 0},
        {"the 20th cancel", kObject_obj_item_cancel, 300, 0, 10000, 1, 128, 0, 19, 100, 10010, 1.0001, 51, 128, 0, 0, 7,
         -1, 0},
        {"piv", kObject_obj_item_piv, 300, 0, 10000, 1, 128, 0, 0, 1000, 10010, 1.005, 60, 128, 0, 0, 7,
         kObject_obj_text_piv, 10},
        // 1000 x 2.005 / 10 is just below 200.5 in double precision.
        {"piv at x2", kObject_obj_item_piv, 300, 0, 10000, 2, 128, 0, 0, 2000, 10010, 2.005, 60, 128, 0, 0, 7,
         kObject_obj_text_piv, 10},
        {"piv at x2.5", kObject_obj_item_piv, 300, 0, 10000, 2.5, 128, 0, 0, 2500, 10010, 2.505, 60, 128, 0, 0, 7,
         kObject_obj_text_piv, 10},
    };
    for (const Case& c : cases) {
        // Every global the checks read is set again for each row, so no row depends on the one
        // before. The timers start at 50 and 7 so that an untouched timer can be told from one
        // that was set or extended: a cancel takes multTimer from 50 to 51 and leaves bonusTimer
        // at 7.
        SetBuiltinGlobal("score", 0);
        SetGlobalNumber(kGlobal_value, c.value);
        SetGlobalNumber(kGlobal_multiplier, c.multiplier);
        SetGlobalNumber(kGlobal_multTimer, 50);
        SetGlobalNumber(kGlobal_pwr, c.pwr);
        SetGlobalNumber(kGlobal_bonusPt, c.bonusPt);
        SetGlobalNumber(kGlobal_bonusPw, 0);
        SetGlobalNumber(kGlobal_bonusTimer, 7);
        SetGlobalNumber(kGlobal_counter, c.counter);
        const ItemsCollected got = CollectAt(*game_, c.object, c.y, c.homing, c.playerDy);
        EXPECT_EQ(game_->BuiltinGlobal("score"), c.score) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_value), c.valueAfter) << c.what;
        // Compared with a small tolerance because sums such as 1 + 0.0001 are not exact in binary.
        // The power below has a wider one for the same reason.
        EXPECT_DOUBLE_EQ(game_->GlobalNumber(kGlobal_multiplier), c.multiplierAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_multTimer), c.multTimer) << c.what;
        EXPECT_NEAR(game_->GlobalNumber(kGlobal_pwr), c.pwrAfter, 1e-9) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusPt), c.bonusPtAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusPw), c.bonusPwAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusTimer), c.bonusTimer) << c.what;
        EXPECT_EQ(got.sounds, std::vector<int>{kSound_sfx_item_collect}) << c.what;
        if (c.text < 0) {
            EXPECT_EQ(got.text, nullptr) << c.what;
        } else {
            // Stops the whole test when there is no text, since the next lines would read through
            // a null pointer. The remaining rows are then skipped.
            ASSERT_NE(got.text, nullptr) << c.what;
            EXPECT_EQ(got.text->object_index, c.text) << c.what;
            EXPECT_EQ(got.text->image_angle, c.shown) << c.what;
            // An item that homes on a player standing at its own place has direction 0, to the
            // right, and moves 10 pixels before it is collected, so its text appears at 210. An
            // item that does not home stays at 200. With playerDy 0.5 on the line the player is at
            // 160.5, so 200 is expected.
            EXPECT_EQ(got.text->x, c.y + c.playerDy <= 160 || c.homing == 1 ? 210 : 200) << c.what;
            EXPECT_EQ(got.text->y, c.y) << c.what;
            // Without this the next CollectAt could return this text, and a row that expects none
            // would fail.
            Command_InstanceDestroy(got.text);
        }
    }
    // Leaves the shared game at full power for later tests, whatever the last row used.
    SetGlobalNumber(kGlobal_pwr, 128);
}

// Covers the conversions at the limits of 10 lives and 10 bombs: pieces into whole items, life
// items into bombs when the lives are full, and points when nothing more fits.
TEST_F(GameItems, StockItemsAddBombsAndLivesUpToTheirLimits) {
    struct Case {
        const char* what;
        int32_t object;
        double lives, bombs, bombPiece, lifePiece;
        // afterwards
        double livesAfter, bombsAfter, bombPieceAfter, lifePieceAfter, score, bonusPw;
        std::vector<int> sounds;
    };
    const int collect = kSound_sfx_item_collect, bomb = kSound_sfx_bombget, life = kSound_sfx_extend;
    // Three bomb pieces make a bomb and reset the count. At 10 bombs a bomb or a bomb piece gives
    // 50000 points and leaves the piece count alone. At 10 lives a life piece counts as a bomb
    // piece, so 2 pieces and 5 bombs become 0 pieces and 6 bombs. A 1up at full lives gives a bomb
    // at 7 bombs, but 100000 points already at 8 and 9, although the bomb limit is 10.
    const Case cases[] = {
        {"bomb piece", kObject_obj_item_bombPiece, 10, 3, 0, 0, 10, 3, 1, 0, 0, 5, {collect}},
        {"third bomb piece", kObject_obj_item_bombPiece, 10, 9, 2, 0, 10, 10, 0, 0, 0, 5, {collect, bomb}},
        {"bomb piece at full bombs", kObject_obj_item_bombPiece, 10, 10, 0, 0, 10, 10, 0, 0, 50000, 5, {collect}},
        {"bomb", kObject_obj_item_bomb, 10, 9, 1, 0, 10, 10, 1, 0, 0, 5, {collect, bomb}},
        {"bomb at full bombs", kObject_obj_item_bomb, 10, 10, 1, 0, 10, 10, 1, 0, 50000, 5, {collect}},
        {"life piece", kObject_obj_item_lifePiece, 5, 3, 0, 0, 5, 3, 0, 1, 0, 10, {collect}},
        {"last life piece", kObject_obj_item_lifePiece, 5, 3, 0, 2, 6, 3, 0, 0, 0, 10, {collect, life}},
        {"life piece at full lives", kObject_obj_item_lifePiece, 10, 5, 1, 2, 10, 5, 2, 2, 0, 10, {collect}},
        {"life piece making a bomb", kObject_obj_item_lifePiece, 10, 5, 2, 0, 10, 6, 0, 0, 0, 10, {collect, bomb}},
        {"life piece, all full", kObject_obj_item_lifePiece, 10, 10, 1, 1, 10, 10, 1, 1, 100000, 10, {collect}},
        {"1up", kObject_obj_item_1up, 9, 3, 0, 0, 10, 3, 0, 0, 0, 10, {collect, life}},
        {"1up at full lives", kObject_obj_item_1up, 10, 7, 0, 0, 10, 8, 0, 0, 0, 10, {collect, bomb}},
        {"1up at full lives and 8 bombs", kObject_obj_item_1up, 10, 8, 0, 0, 10, 8, 0, 0, 100000, 10, {collect}},
        {"1up at full lives and 9 bombs", kObject_obj_item_1up, 10, 9, 0, 0, 10, 9, 0, 0, 100000, 10, {collect}},
    };
    // The number of life pieces that make a life. The row starting with 2 pieces therefore reaches
    // 3, gains a life and goes back to 0.
    SetGlobalNumber(kGlobal_lifePieceNum, 3);
    for (const Case& c : cases) {
        SetBuiltinGlobal("score", 0);
        SetBuiltinGlobal("lives", c.lives);
        SetGlobalNumber(kGlobal_bombs, c.bombs);
        SetGlobalNumber(kGlobal_bombPiece, c.bombPiece);
        SetGlobalNumber(kGlobal_lifePiece, c.lifePiece);
        SetGlobalNumber(kGlobal_bonusPw, 0);
        SetGlobalNumber(kGlobal_bonusTimer, 100);
        // Item and player are both at y 300, below the collection line, so nothing homes.
        const ItemsCollected got = CollectAt(*game_, c.object, 300, 0);
        EXPECT_EQ(game_->BuiltinGlobal("lives"), c.livesAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bombs), c.bombsAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bombPiece), c.bombPieceAfter) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_lifePiece), c.lifePieceAfter) << c.what;
        EXPECT_EQ(game_->BuiltinGlobal("score"), c.score) << c.what;
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusPw), c.bonusPw) << c.what;
        // The timer starts each row at 100 and must end at 180, which rules out adding to it.
        EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusTimer), 180) << c.what;
        // The order counts: the collect sound comes first, then the sound of the bomb or life
        // gained.
        EXPECT_EQ(got.sounds, c.sounds) << c.what;
    }
    SetBuiltinGlobal("lives", 10);
    // The chain's timer is assigned: a point item right after a stock item sets it back to 120.
    CollectAt(*game_, kObject_obj_item_bomb, 300, 0);
    EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusTimer), 180);
    // The shorter time replaces the longer one, so the timer is not kept at the larger of the two.
    CollectAt(*game_, kObject_obj_item_point, 300, 0);
    EXPECT_EQ(game_->GlobalNumber(kGlobal_bonusTimer), 120);
}

// Item and graze box overlap from the start, but no score may come from that while the game is
// paused.
TEST_F(GameItems, AnItemTouchedWhilePausedIsCollectedOnTheFirstRunningStep) {
    SetBuiltinGlobal("score", 0);
    SetGlobalNumber(kGlobal_value, 10000);
    SetGlobalNumber(kGlobal_multiplier, 1);
    game_->Create(kObject_player_parent, 200, 100); // holds the graze box where the item is
    game_->Create(kObject_obj_graze_hitbox, 200, 100);
    CInstance* item = game_->Create(kObject_obj_item_point, 200, 100);
    item->SetVSpeed(0);
    const int32_t id = item->id;
    // The pause comes before any explicit running step, because the overlap would collect the item
    // in the first one.
    PauseWithKey(*game_);
    game_->Run(2);
    EXPECT_TRUE(Alive(*game_, id));
    EXPECT_EQ(game_->BuiltinGlobal("score"), 0);
    CloseMenus(*game_);
    game_->Run(1);
    EXPECT_FALSE(Alive(*game_, id));
    // The player is above the collection line, so the item gives the full value: 10000 x 1.
    EXPECT_EQ(game_->BuiltinGlobal("score"), 10000);
    EXPECT_TRUE(game_->Errors().empty()) << game_->Log();
}

// A run of the game room with items, a pause and a screen shake, hashed step by step.
std::vector<uint64_t> HashesOfAGameRoomRun() {
    // The run has a game of its own instead of the suite's, so the doubles have to be attached to
    // it here, and both runs start from a fresh game.
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    std::vector<uint64_t> hashes;
    // An empty result stands for a failed start; the test notices it by the size. The collision
    // doubles are not installed yet at this point, so there is nothing to undo.
    if (!game.Start()) return hashes;
    WorldDoubles_RecordSounds();
    WorldDoubles_InstallItemCollisions();
    game.RequestRoom(kRoom_rm_game);
    game.Run(150);
    for (int n = 0; n < 4; ++n) game.Create(kObject_obj_item_piv, 100 + 50 * n, 200);
    game.Create(kObject_obj_item_cancel, 300, 300);
    game.Create(kObject_obj_item_point, 320, 380);
    game.Press(27, 170, 171);
    for (int step = 0; step < 60; ++step) {
        // Halfway through, the menus are closed and the shake is switched on, so the hashes
        // compare steps both before and after that change.
        if (step == 30) {
            CloseMenus(game);
            Variable_Global_Set(kGlobal_screenShake, make_real(1));
        }
        game.Run(1);
        // One hash for each step instead of one at the end, so a difference shows at which step
        // two runs part.
        hashes.push_back(game.WorldHash());
    }
    // Uninstalled while the local game still exists; it is destroyed on return.
    WorldDoubles_UninstallCollisions();
    return hashes;
}

TEST(GameItemsRuns, TwoRunsOfTheGameRoomHashAlikeStepByStep) {
    const std::vector<uint64_t> first = HashesOfAGameRoomRun();
    // Must be fatal: two failed starts would give two empty lists that compare equal, and front()
    // below must not be called on an empty vector.
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(HashesOfAGameRoomRun(), first);
    // Guards against a hash that does not react to the world, which would make the comparison
    // above pass without proving anything.
    EXPECT_NE(first.front(), first.back());
}

} // namespace
