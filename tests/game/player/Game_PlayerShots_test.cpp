// The three shot patterns called as the player calls them: for (power, burst counter, focus,
// mode) the exact shots created (object, start, direction, speed, image angle, sideways speed)
// and the shot sounds, in the order made.
#include "game/player/Player_TestSupport.h"

#include "Game_Code.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every expected start is an offset from this point: the object 43 shots at x 192 and 208 are 8 to
// either side, and the first orb offset (-20, 4) gives (180, 304).
constexpr float kShooterX = 200, kShooterY = 300;

// What the global mode holds during the call: the text "write" for live play, "read" for a replay,
// or the number 5 for a value that is not text at all.
enum class Mode { Live, Replay, NotText };

// One call of a shot script: the power, counter and focus it sees, and the lines Fire must return
// for it. The two focus sources are separate so that a case can set them against each other and
// show which one the script reads.
struct ShotCase {
    const char* name;
    double pwr;
    double counter;
    bool keyFocus; // the keyboard's focus key held
    Mode mode;
    double repFocus; // repCurrent[6] while a replay plays
    // Sounds and shots in the order they are made. The comparison is exact, so a changed order
    // fails just as a missing shot does.
    std::vector<std::string> made;
};

// All tests of the suite share one running game, since nothing is restarted between cases. Fire
// therefore sets every input a script depends on before each call and picks out the new shots by
// comparing instance ids, so that shots of earlier cases do not mix in.
class PlayerShots : public testing::Test {
protected:
    static void SetUpTestSuite() {
        game = new GameHarness(Player_Options());
        started = game->Start();
        // When the game did not start, shooter stays null and SetUp fails every test with the
        // game's log instead of letting it run on a null pointer.
        if (!started) return;
        Player_Spy({"instance_create", "audio_play_sound"});
        // The scripts fire from the position of the instance they are called on, so any instance
        // at a known point will do and no player object with its own steps gets in the way.
        shooter = game->Create(kObject_obj_resetVar, kShooterX, kShooterY);
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started && shooter != nullptr) << game->Log(); }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    // The orb table handed to the script: four distinct offsets.
    static Local Orbs() {
        // No two rows are alike, so the start of a shot tells which orb fired it: from (200, 300)
        // the rows give (180, 304), (220, 306), (188, 276) and (212, 274).
        static constexpr double kOffsets[4][2] = {{-20, 4}, {20, 6}, {-12, -24}, {12, -26}};
        Local orbs;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 2; ++column) {
                game::SetElementOf(orbs.rv(), ArrayIndex(row, column), Local(kOffsets[row][column]));
            }
        }
        return orbs;
    }

    // Calls the script as the player does and lists the sounds and shots, in order.
    static std::vector<std::string> Fire(CompiledScript script, const ShotCase& c) {
        if (c.keyFocus) {
            game->KeyDown(kShift);
        } else {
            game->KeyUp(kShift);
        }
        // One frame runs between the key change and the script, and the globals are written only
        // after it, so nothing that happens in that frame can overwrite them.
        game->Run(1);
        Player_SetGlobal(kGlobal_pwr, c.pwr);
        Player_SetGlobalAt(kGlobal_repCurrent, 6, c.repFocus);
        Local mode = c.mode == Mode::Live ? Local("write") : c.mode == Mode::Replay ? Local("read") : Local(5.0);
        Variable_Global_Set(kGlobal_mode, mode.rv());

        // The ids are taken and the log is cleared right before the call, after the frame above,
        // so both the new instances and the logged calls belong to this call alone.
        const std::vector<int32_t> before = Player_Ids();
        Harness_CallLog().clear();
        // No frame runs after this, so the shots are read exactly as the script left them, before
        // any Step or movement of their own.
        game::Script(script, shooter, shooter, c.counter, Orbs());
        const std::vector<Made> made = Player_MadeSince(before);

        std::vector<std::string> lines;
        size_t next = 0;
        // Merges two sources into one ordered list: the log gives the order of sounds and
        // creations, and each logged creation takes the next new instance. This holds only as long
        // as Player_MadeSince lists the instances in the order they were created.
        for (const std::string& call : Player_Calls({"instance_create(", "audio_play_sound("})) {
            if (call.rfind("audio_play_sound(", 0) == 0) {
                lines.push_back(call);
                continue;
            }
            // More logged creations than new instances gives a readable line that cannot match any
            // expectation, instead of a read past the end of the list.
            if (next >= made.size()) {
                lines.push_back("no instance for " + call);
                continue;
            }
            const Made& m = made[next++];
            char text[120];
            // The short form is used only for speed 16 with the picture along the direction, so an
            // expected line like "34 (200, 300) 88" checks those two as well. Anything else gets
            // the "still" form, including busters that do have a sideways speed.
            if (m.speed == 16 && m.imageAngle == m.direction) {
                std::snprintf(text, sizeof text, "%d (%g, %g) %g", m.object, m.x, m.y, m.direction);
            } else {
                // A shot that only had its direction set keeps a speed of 0 (sideways -0 reads as 0).
                std::snprintf(text, sizeof text, "%d (%g, %g) still hspeed %g", m.object, m.x, m.y,
                              m.hspeed == 0 ? 0.0f : m.hspeed);
            }
            lines.push_back(text);
        }
        // Puts live play back, so that frames run before the next case do not see a replay or a
        // mode that is a number.
        Local write("write");
        Variable_Global_Set(kGlobal_mode, write.rv());
        return lines;
    }

    // Uses EXPECT and the case name, so one wrong case does not hide the results of those after
    // it.
    static void Check(CompiledScript script, const std::vector<ShotCase>& cases) {
        for (const ShotCase& c : cases) EXPECT_EQ(Fire(script, c), c.made) << c.name;
    }

    static inline GameHarness* game = nullptr;
    static inline bool started = false;
    static inline CInstance* shooter = nullptr;
};

// The scripts play this before they create shots, so it stands first in each volley that has a
// sound.
const std::string kSound = "audio_play_sound(21, 10, 0)";

// Lets the expectations be put together from named volleys while keeping the order of the parts.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The cases fit one level per 32 power: 31.5 is level 0, 64 level 2, 127.5 level 3 and 128 full
// power. The value just below 32 already counts as level 1, so the script forgives a tiny rounding
// shortfall that an exact comparison would not.
TEST_F(PlayerShots, ShotTypeAMainVolleyByLevelAndOrbFanByFocusAndMode) {
    // The order is that of creation, not of angle: the six shots of level 2 come first, then the
    // two outermost at 73 and 108.
    const std::vector<std::string> main8 = {"34 (200, 300) 78", "34 (200, 300) 83", "43 (192, 300) 90",
                                            "43 (208, 300) 90", "34 (200, 300) 98", "34 (200, 300) 103",
                                            "34 (200, 300) 73", "34 (200, 300) 108"};
    // Below 90 leans right and above 90 leans left. With focus the left orb fires at 85 to 87 and
    // the right one at 95 to 97, so the fans cross toward the middle; without focus they open
    // outward.
    const std::vector<std::string> fanIn = {"44 (180, 304) 85", "44 (180, 304) 86", "44 (180, 304) 87",
                                            "44 (220, 306) 95", "44 (220, 306) 96", "44 (220, 306) 97"};
    const std::vector<std::string> fanOut = {"44 (180, 304) 105", "44 (180, 304) 110", "44 (180, 304) 115",
                                             "44 (220, 306) 75",  "44 (220, 306) 70",  "44 (220, 306) 65"};
    // The counters are chosen to separate two rhythms: at full power 0 and 24 give main and orb
    // volleys, 6 the main volley alone and 8 the orb volley alone. The sound belongs to the main
    // volley, so counter 8 is silent.
    Check(
        vtl_Script_player_shot_velkaA,
        {
            {"level 0", 31.5, 0, false, Mode::Live, 0, {kSound, "34 (200, 300) 88", "34 (200, 300) 92"}},
            {"a hair under 32 is level 1",
             32 - 1e-11,
             0,
             false,
             Mode::Live,
             0,
             {kSound, "34 (200, 300) 83", "34 (200, 300) 88", "34 (200, 300) 92", "34 (200, 300) 97"}},
            {"level 2",
             64,
             0,
             false,
             Mode::Live,
             0,
             {kSound, "34 (200, 300) 78", "34 (200, 300) 83", "43 (192, 300) 90", "43 (208, 300) 90",
              "34 (200, 300) 98", "34 (200, 300) 103"}},
            {"level 3 never fires an orb volley", 127.5, 8, true, Mode::Live, 0, {}},
            {"level 3 main volley", 127.5, 0, false, Mode::Live, 0, Join({{kSound}, main8})},
            {"full power, focused: main then orb volley", 128, 0, true, Mode::Live, 0, Join({{kSound}, main8, fanIn})},
            {"full power, counter 8: orb volley alone, no sound", 128, 8, false, Mode::Live, 0, fanOut},
            {"full power, counter 6: main volley alone", 128, 6, true, Mode::Live, 0, Join({{kSound}, main8})},
            {"replay: the recorded focus, not the key", 128, 24, false, Mode::Replay, 1,
             Join({{kSound}, main8, fanIn})},
            {"replay: a held key does not focus", 128, 8, true, Mode::Replay, 0, fanOut},
            {"a mode that is no text is live play", 128, 8, true, Mode::NotText, 0, fanIn},
            {"power -1 fires nothing", -1, 0, true, Mode::Live, 0, {}},
            {"power above 128 fires nothing", 129, 0, true, Mode::Live, 0, {}},
        });
}

// Three parts with rhythms of their own are checked alone and together. At level 3, counter 4
// gives just the homing pair, while counter 60 gives the main fan, the homing pair and the busters
// in that order.
TEST_F(PlayerShots, ShotTypeBVolleysByLevelCounterAndFocus) {
    const std::vector<std::string> fan = {"34 (200, 300) 75", "34 (200, 300) 85", "34 (200, 300) 95",
                                          "34 (200, 300) 105"};
    // Homing shots are created with a direction only, so they read as still here; their speed of
    // 16 comes later from their own steps.
    const std::vector<std::string> homing2 = {"46 (180, 304) still hspeed 0", "46 (220, 306) still hspeed 0"};
    // Builds the lines for upper orb rows 2 and 3, at (188, 276) and (212, 274). The speeds are
    // sideways only; the rise comes from the buster's own gravity after its creation.
    auto busters = [](int row, std::vector<double> speeds) {
        std::vector<std::string> lines;
        for (double speed : speeds) {
            char text[80];
            std::snprintf(text, sizeof text, "47 (%g, %g) still hspeed %g", row == 2 ? 188.0 : 212.0,
                          row == 2 ? 276.0 : 274.0, speed);
            lines.push_back(text);
        }
        return lines;
    };
    Check(
        vtl_Script_player_shot_velkaB,
        {
            {"level 0 pair", 31.5, 0, false, Mode::Live, 0, {kSound, "34 (190, 300) 90", "34 (210, 300) 90"}},
            {"level 1 counter 0: main and homing",
             32,
             0,
             false,
             Mode::Live,
             0,
             {kSound, "34 (200, 300) 90", "34 (200, 300) 85", "34 (200, 300) 95", "46 (180, 304) still hspeed 0"}},
            {"level 1 counter 8: homing alone", 32, 8, false, Mode::Live, 0, {"46 (180, 304) still hspeed 0"}},
            {"level 1 counter 12: main alone",
             32,
             12,
             false,
             Mode::Live,
             0,
             {kSound, "34 (200, 300) 90", "34 (200, 300) 85", "34 (200, 300) 95"}},
            {"level 2 counter 20: two upright busters",
             64,
             20,
             true,
             Mode::Live,
             0,
             {"47 (180, 304) still hspeed 0", "47 (220, 306) still hspeed 0"}},
            {"level 2 counter 40: homing and busters", 64, 40, false, Mode::Live, 0,
             Join({homing2, {"47 (180, 304) still hspeed 0", "47 (220, 306) still hspeed 0"}})},
            {"level 3 counter 4: two homing", 96, 4, false, Mode::Live, 0, homing2},
            {"level 3 counter 60, not focused", 127.5, 60, false, Mode::Live, 0,
             Join({{kSound}, fan, homing2, busters(2, {-3, -1, 1, 3})})},
            {"full power, focused", 128, 0, true, Mode::Live, 0,
             Join(
                 {{kSound}, fan, homing2, busters(2, {-0.75, -0.4, 0.4, 0.75}), busters(3, {-0.75, -0.4, 0.4, 0.75})})},
            {"replay focus flag, key up", 128, 20, false, Mode::Replay, 1,
             Join({homing2, busters(2, {-0.75, -0.4, 0.4, 0.75}), busters(3, {-0.75, -0.4, 0.4, 0.75})})},
            {"power 130 fires nothing", 130, 0, true, Mode::Live, 0, {}},
        });
    // These are left on the shooter by the last case that fired the fan: it starts at 75 and adds
    // 10 after each of 4 shots, so the angle ends at 115. The cases after it fire no fan and leave
    // both values alone.
    EXPECT_EQ(Player_Number(shooter, kSelf_angle), 115) << "the fan leaves the player's angle";
    EXPECT_EQ(Player_Number(shooter, kSelf_i), 4);
}

// At the levels with lasers the sound has a rhythm of its own: at level 2, counter 6 gives the
// sound without any shot, counter 30 adds a laser, and counter 4 at level 3 gives needles in
// silence.
TEST_F(PlayerShots, ShotTypeCPairsLasersAndNeedlesByLevelCounterAndFocus) {
    auto needles = [](std::vector<double> angles) {
        // Each orb fires two needles, 4 to either side of it: 180 gives 176 and 184, 220 gives 216
        // and 224, then the upper orbs 188 and 212 follow. A list of fewer angles uses the first
        // starts in this order, so two needles both come from the left orb.
        static constexpr double kStart[8][2] = {{176, 304}, {184, 304}, {216, 306}, {224, 306},
                                                {184, 276}, {192, 276}, {208, 274}, {216, 274}};
        std::vector<std::string> lines;
        // The table has eight starts, so a case may list at most eight angles.
        for (size_t n = 0; n < angles.size(); ++n) {
            char text[80];
            std::snprintf(text, sizeof text, "53 (%g, %g) %g", kStart[n][0], kStart[n][1], angles[n]);
            lines.push_back(text);
        }
        return lines;
    };
    const std::vector<std::string> pair = {"34 (190, 300) 90", "34 (210, 300) 90"};
    // Focus changes two things at full power: the needles go straight up instead of fanning from
    // 95 to 85 at the lower orbs, and a single laser in the middle replaces the pair at x 196 and
    // 204.
    Check(vtl_Script_player_shot_velkaC,
          {
              {"level 0 pair", 31.5, 0, false, Mode::Live, 0, Join({{kSound}, pair})},
              {"level 1 counter 4: two straight needles", 32, 4, true, Mode::Live, 0, needles({90, 90})},
              {"level 1 counter 0: sound, pair, needles", 32, 0, false, Mode::Live, 0,
               Join({{kSound}, pair, needles({90, 90})})},
              {"level 2 counter 6: the sound alone", 64, 6, false, Mode::Live, 0, {kSound}},
              {"level 2 counter 30: sound and one laser", 64, 30, false, Mode::Live, 0, {kSound, "51 (200, 300) 90"}},
              {"level 2 counter 0, not focused", 64, 0, false, Mode::Live, 0,
               Join({{kSound, "51 (200, 300) 90"}, needles({93, 90, 90, 87})})},
              {"level 3 counter 4, not focused", 127.5, 4, false, Mode::Live, 0, needles({93, 90, 90, 87, 93, 87})},
              {"full power focused", 128, 0, true, Mode::Live, 0,
               Join({{kSound, "51 (200, 300) 90"}, needles({90, 90, 90, 90, 90, 90, 90, 90})})},
              {"full power not focused", 128, 0, false, Mode::Live, 0,
               Join({{kSound, "51 (196, 300) 90", "51 (204, 300) 90"}, needles({95, 93, 87, 85, 90, 90, 90, 90})})},
              {"replay focus flag with the key up", 128, 60, false, Mode::Replay, 1,
               Join({{kSound, "51 (200, 300) 90"}, needles({90, 90, 90, 90, 90, 90, 90, 90})})},
              {"replay without the flag, key held", 128, 4, true, Mode::Replay, 0,
               needles({95, 93, 87, 85, 90, 90, 90, 90})},
              {"power -1 fires nothing", -1, 0, false, Mode::Live, 0, {}},
          });
}

} // namespace
