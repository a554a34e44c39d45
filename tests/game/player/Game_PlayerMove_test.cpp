// The main player's movement in a running game: speeds by shot type and focus, the unit
// direction of diagonals, the held counters and releases, the movement rectangles, the focus
// ramp, and the orbs flying to the formation of each power band.
#include "game/player/Player_Fixture.h"

#include <cmath>

namespace {

// The tests use ufspeed without focus and fspeed with it, both in pixels a step.
struct Kind {
    const char* name;
    int32_t object;
    double ufspeed, fspeed;
};
const Kind kKinds[3] = {{"A", kObject_obj_player_velkaA, 4.7, 2.5},
                        {"B", kObject_obj_player_velkaB, 4.2, 2.25},
                        {"C", kObject_obj_player_velkaC, 4.2, 2.25}};

// x after one step of `step` from x, as the position is kept (single precision).
float Moved(float x, double step) {
    // The sum is made in double and rounded to float once per step, as the position is. Computing
    // 320 - 3 * 4.7 in one go could round differently and fail an exact comparison.
    return static_cast<float>(static_cast<double>(x) + step);
}

// The tests place a player, hold keys or set replay flags, and compare its position, held counters
// and orb offsets after a counted number of steps. Most start from a settled player, one whose
// held counters have already left the 0 of creation; a test that passes false to Spawn looks at
// the steps before that.
class PlayerMove : public PlayerFixture {};

TEST_F(PlayerMove, TheFirstStepAfterCreationReleasesEveryDirectionAndDoesNotMove) {
    // The Create event leaves the held counters at 0, so the first step clears both axes.
    CInstance* player = Spawn(kObject_obj_player_velkaB, 320, 300, false);
    // A counter of 0 means held, so right and down, which aren't pressed, count as released on
    // this step and clear their axes, taking the new left and up with them. Left goes from 0 to 1,
    // not from -1 to 0 as it does from rest.
    Hold({kLeft, kUp});
    Steps(1);
    EXPECT_EQ(player->x, 320);
    EXPECT_EQ(player->y, 300);
    EXPECT_EQ(Player_Number(player, kSelf_lheld), 1);
    EXPECT_EQ(Player_Number(player, kSelf_rheld), -1);
    EXPECT_EQ(Player_Number(player, kSelf_dheld), -1);
    Steps(1);
    EXPECT_NEAR(player->x, 320 - 4.2 / std::sqrt(2.0), 1e-4);
}

TEST_F(PlayerMove, OneDirectionMovesByTheSpeedAndADiagonalByTheSpeedOverRootTwo) {
    for (const Kind& kind : kKinds) {
        for (bool focus : {false, true}) {
            const double speed = focus ? kind.fspeed : kind.ufspeed;
            CInstance* player = Spawn(kind.object, 320, 300);
            if (focus) {
                Hold({kLeft, kShift});
            } else {
                Hold({kLeft});
            }
            // The expected position is carried along step by step, so its rounding builds up just
            // as the player's does and the comparison can be exact.
            float x = 320;
            for (int step = 0; step < 3; ++step) {
                Steps(1);
                x = Moved(x, -speed);
                EXPECT_EQ(player->x, x) << kind.name << " focus " << focus << " step " << step;
                EXPECT_EQ(player->y, 300);
            }

            player = Spawn(kind.object, 320, 300);
            if (focus) {
                Hold({kLeft, kUp, kShift});
            } else {
                Hold({kLeft, kUp});
            }
            Steps(2);
            // For type A without focus this is 4.7 / 1.4142 = 3.3234 on each axis, so two steps
            // cover 6.6468.
            const double axis = speed / std::sqrt(2.0);
            EXPECT_NEAR(player->x, 320 - 2 * axis, 1e-4) << kind.name << " focus " << focus;
            EXPECT_NEAR(player->y, 300 - 2 * axis, 1e-4) << kind.name << " focus " << focus;
        }
    }
}

TEST_F(PlayerMove, OppositeKeysKeepTheFirstDirectionAndAReleaseClearsItsAxisOnce) {
    CInstance* player = Spawn(kObject_obj_player_velkaA, 320, 300);
    Hold({kLeft});
    Steps(1);
    EXPECT_EQ(Player_Number(player, kSelf_lheld), 0) << "0 on the first held step";
    // Right is counted although it doesn't move the player: its counter goes from -1 to 0 and then
    // 1 in these two steps, while left carries on for a total of three moves.
    Hold({kLeft, kRight});
    Steps(2);
    EXPECT_FLOAT_EQ(player->x, 320 - 3 * 4.7) << "left held first wins";
    EXPECT_EQ(Player_Number(player, kSelf_rheld), 1);
    // Letting go of left clears the sideways displacement after it was worked out, so right,
    // though held, moves the player only from the next step on.
    Hold({kRight});
    Steps(1);
    EXPECT_FLOAT_EQ(player->x, 320 - 3 * 4.7) << "no sideways move on the release step";
    EXPECT_EQ(Player_Number(player, kSelf_lheld), -1);
    Steps(1);
    EXPECT_FLOAT_EQ(player->x, 320 - 3 * 4.7 + 4.7);

    // Left released after left and up: the remaining axis is normalised with the old diagonal.
    player = Spawn(kObject_obj_player_velkaA, 320, 300);
    Hold({kLeft, kUp});
    Steps(3);
    const float y = player->y, x = player->x;
    Hold({kLeft});
    Steps(1);
    // The old displacement is 3.3234 on each axis. One more unit to the left makes 4.3234, and the
    // length with the old upward part is 5.4532, so the step is 4.3234 / 5.4532 * 4.7 = 3.7263.
    // The upward part is cleared only afterwards, which is why y doesn't change.
    EXPECT_NEAR(x - player->x, 3.7263, 1e-4);
    EXPECT_EQ(player->y, y);
    EXPECT_EQ(Player_Number(player, kSelf_uheld), -1);
    EXPECT_EQ(Player_Number(player, kSelf_nheld), 1) << "only the settling step had no sideways key";
}

TEST_F(PlayerMove, ThePositionStaysInsideTheRectangleOfItsShotType) {
    struct Case {
        int32_t object;
        float x, y;
        int key;
        float boundX, boundY;
    };
    // Each start lies at most 10 pixels from its bound. Six steps at the slowest speed cover 25.2,
    // so the player would end well outside without the limit.
    const Case cases[] = {
        {kObject_obj_player_velkaA, 40, 300, kLeft, 31, 300},
        {kObject_obj_player_velkaA, 435, 300, kRight, 443, 300},
        {kObject_obj_player_velkaA, 320, 25, kUp, 320, 18},
        {kObject_obj_player_velkaA, 320, 455, kDown, 320, 462},
        {kObject_obj_player_velkaB, 40, 300, kLeft, 31, 300},
        {kObject_obj_player_velkaC, 110, 300, kLeft, 100, 300},
        {kObject_obj_player_velkaC, 530, 300, kRight, 540, 300},
        {kObject_obj_player_velkaC, 320, 30, kUp, 320, 20},
        {kObject_obj_player_velkaC, 320, 450, kDown, 320, 460},
    };
    for (const Case& c : cases) {
        CInstance* player = Spawn(c.object, c.x, c.y);
        Hold({c.key});
        Steps(6);
        EXPECT_EQ(player->x, c.boundX) << "object " << c.object << " key " << c.key;
        EXPECT_EQ(player->y, c.boundY) << "object " << c.object << " key " << c.key;
        const InstanceSlot axis = c.key == kLeft || c.key == kRight ? kSelf_hori : kSelf_vert;
        // The limit acts on the position alone. The displacement stays at full speed, so it can't
        // be used to tell whether the player really moved.
        EXPECT_NEAR(std::fabs(Player_Number(player, axis)), c.object == kObject_obj_player_velkaA ? 4.7 : 4.2, 1e-9)
            << "the displacement is kept at the bound";
    }
}

TEST_F(PlayerMove, FocusRampCountsUpWithoutLimitAndFallsBackThroughSevenToZero) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    Hold({kShift});
    Steps(10);
    EXPECT_EQ(Player_Number(player, kSelf_focusTime), 10);
    Hold({});
    // The first step without focus drops 10 straight to 7, and from there it falls by one a step.
    // The second 0 shows that the count stops there.
    for (double expected : {7, 6, 5, 4, 3, 2, 1, 0, 0}) {
        Steps(1);
        EXPECT_EQ(Player_Number(player, kSelf_focusTime), expected);
    }
}

// Each pair is an orb's offset from the player, x first, with negative y above. The row number is
// the orb's index, and rows beyond the list aren't checked.
struct OrbCase {
    const char* name;
    int32_t object;
    double pwr;
    bool focus;
    std::vector<std::pair<double, double>> orbs; // the rows in use, at rest
};

TEST_F(PlayerMove, OrbsSettleOnTheFormationOfThePowerBandAndFocus) {
    // The bands begin at 32, 64, 96 and 128 power with one to four orbs. 127.5 still gives three,
    // so power isn't rounded up into the next band.
    const OrbCase cases[] = {
        {"A one orb", kObject_obj_player_velkaA, 32, false, {{0, 24}}},
        {"A two orbs", kObject_obj_player_velkaA, 64, true, {{-24, 0}, {24, 0}}},
        {"A three orbs", kObject_obj_player_velkaA, 96, false, {{-24, 0}, {24, 0}, {0, 24}}},
        {"A four orbs, focused", kObject_obj_player_velkaA, 128, true, {{-24, 0}, {24, 0}, {-16, 24}, {16, 24}}},
        {"B three orbs, focused", kObject_obj_player_velkaB, 127.5, true, {{-24, 0}, {24, 0}, {0, 24}}},
        {"B four orbs", kObject_obj_player_velkaB, 128, false, {{-24, 0}, {24, 0}, {-16, 24}, {16, 24}}},
        {"B four orbs, focused", kObject_obj_player_velkaB, 128, true, {{-24, 0}, {24, 0}, {0, 24}, {0, -24}}},
        {"C one orb, focused", kObject_obj_player_velkaC, 32, true, {{0, -24}}},
        {"C two orbs", kObject_obj_player_velkaC, 64, false, {{-24, 0}, {24, 0}}},
        {"C two orbs, focused", kObject_obj_player_velkaC, 64, true, {{-8, -24}, {8, -24}}},
        {"C three orbs, focused", kObject_obj_player_velkaC, 96, true, {{-16, -24}, {16, -24}, {0, -32}}},
        {"C four orbs", kObject_obj_player_velkaC, 128, false, {{-24, 0}, {24, 0}, {-16, -24}, {16, -24}}},
        {"C four orbs, focused", kObject_obj_player_velkaC, 128, true, {{-16, -24}, {16, -24}, {8, -32}, {-8, -32}}},
    };
    for (const OrbCase& c : cases) {
        CInstance* player = Spawn(c.object);
        Player_SetGlobal(kGlobal_pwr, c.pwr);
        // An unfocused case holds no key and releases none, so it relies on Spawn starting with no
        // keys down after a focused one.
        if (c.focus) Hold({kShift});
        // At eight pixels a step, twelve steps allow 96 pixels of flight, enough for the orbs to
        // come to rest so that exact comparison works.
        Steps(12);
        for (size_t k = 0; k < c.orbs.size(); ++k) {
            EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(k, 0)), c.orbs[k].first)
                << c.name << " orb " << k;
            EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(k, 1)), c.orbs[k].second)
                << c.name << " orb " << k;
        }
    }
}

TEST_F(PlayerMove, OrbsFlyStraightAtEightPixelsAStepAndUnusedOrbsStay) {
    CInstance* player = Spawn(kObject_obj_player_velkaA, 320, 416, false);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(3, 0)), 16) << "created in the four-orb formation";
    Player_SetGlobal(kGlobal_pwr, 32);
    // Orb 0 goes from (-24, 0) to (0, 24), about 33.9 pixels, which takes five of these eight
    // steps.
    Steps(8);
    ASSERT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 0)), 0);
    ASSERT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 1)), 24);
    // A second orb joins: orb 0 flies from (0, 24) toward (-24, 0) at direction 135.
    Player_SetGlobal(kGlobal_pwr, 64);
    // Eight pixels at 135 degrees are 5.656854 on each axis: x goes from 0 to -5.656854 and y from
    // 24 to 18.343146.
    Steps(1);
    EXPECT_NEAR(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 0)), -5.656854, 1e-5);
    EXPECT_NEAR(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 1)), 18.343146, 1e-5);
    Steps(3);
    EXPECT_NEAR(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 0)), -22.627417, 1e-4);
    EXPECT_NEAR(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 1)), 1.372583, 1e-4);
    // After four steps 32 of the 33.94 pixels are flown. The rest is shorter than a full step, so
    // the orb is put exactly on its target instead of passing it.
    Steps(1);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 0)), -24);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 1)), 0);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(1, 0)), 24) << "orb 1 never left its place";
    // Orbs 2 and 3 stayed where the Create event put them.
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(2, 0)), -16);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(3, 1)), 24);
    // Below 32 nothing moves.
    Player_SetGlobal(kGlobal_pwr, 31);
    // Replaces the whole array, then fills in two values that belong to no formation, so any
    // movement of those orbs would show.
    Player_SetSelf(player, kSelf_orbPos, 0);
    game::SetElementOf(Variable_Instance_Ref(player, kSelf_orbPos), ArrayIndex(0, 0), Local(5.0));
    game::SetElementOf(Variable_Instance_Ref(player, kSelf_orbPos), ArrayIndex(3, 1), Local(7.0));
    Steps(3);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(0, 0)), 5);
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(3, 1)), 7);
}

TEST_F(PlayerMove, DuringAReplayTheRecordedFlagsMoveAndFocusTheKeysDoNot) {
    CInstance* player = Spawn(kObject_obj_player_velkaC, 320, 300);
    SetMode("read");
    // The indexes follow the order of the recorded flags, with 0 for left and 6 for focus.
    Player_SetGlobalAt(kGlobal_repCurrent, 0, 1); // left
    Player_SetGlobalAt(kGlobal_repCurrent, 6, 1); // focus
    Hold({kRight});
    Steps(6);
    EXPECT_FLOAT_EQ(player->x, 320 - 6 * 2.25);
    // Power isn't set in this test, so the four-orb formation depends on the power Spawn gives.
    // Orb 3 rests at (-8, -32) only when focused; unfocused it would be at (16, -24).
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(3, 0)), -8) << "the focused formation";
    EXPECT_EQ(Player_Element(player, kSelf_orbPos, ArrayIndex(3, 1)), -32);
    EXPECT_EQ(Player_Number(player, kSelf_rheld), -1) << "the held key is not read";
    SetMode("write");
}

} // namespace
