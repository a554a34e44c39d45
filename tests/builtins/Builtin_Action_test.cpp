// The action library on a writer-built world: the relative flag and its clearing around every
// event, the motion actions, instance, alarm and timeline actions, conditions, score, lives and
// health with their events, the drawing actions through a recording service table, and the
// particle slots.
#include "Builtin_WorldGame.h"

#include "builtins/Builtin_Action.h"
#include "builtins/Builtins_Hooks.h"
#include "core/Support_Random.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"

#include <cmath>

namespace world_test {
namespace {

using Lines = std::vector<std::string>;

// Runs the action built-ins by name against a small world and checks what they leave behind in the
// instance, the global state, the event log or the last error text. The relative flag lasts from
// one call to the next, so a test that turns it on must turn it off before it expects absolute
// values. Drawing actions reach a service table that a test installs itself; its lambdas append
// text lines to this list, which is compared whole at the end. Particle slots, hooks and this list
// outlive a single test, so the fixture clears them around each one.
std::vector<std::string> g_drawn;

// %g drops trailing zeros, so 110.0f is recorded as "110" and the expected strings can be written
// by hand.
std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Draws recorded as text.
ActionServices RecordingServices() {
    // Value-initialised, so an entry that is not assigned below holds its default instead of
    // garbage. The lambdas need no capture because g_drawn has namespace scope.
    ActionServices s{};
    s.drawText = [](float x, float y, const char* text) {
        g_drawn.push_back("text " + F(x) + "," + F(y) + " " + text);
    };
    s.drawRectangle = [](float x1, float y1, float x2, float y2, bool outline) {
        g_drawn.push_back("rectangle " + F(x1) + "," + F(y1) + "," + F(x2) + "," + F(y2) + (outline ? " outline" : ""));
    };
    // Only the order of the four colours is kept; the corners and the outline flag are dropped, so
    // a wrong rectangle would not show in the record.
    s.drawRectangleColour = [](float, float, float, float, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool) {
        g_drawn.push_back("gradient " + std::to_string(c1) + " " + std::to_string(c2) + " " + std::to_string(c3) + " " +
                          std::to_string(c4));
    };
    // The right and bottom edges are left unnamed and unrecorded. The two flags become words, so a
    // swapped pair shows up in the text.
    s.drawHealthbar = [](float x1, float y1, float, float, double amount, uint32_t back, uint32_t mn, uint32_t md,
                         uint32_t mx, int32_t direction, bool showBack, bool showBorder) {
        g_drawn.push_back("health " + F(x1) + "," + F(y1) + " " + F(static_cast<float>(amount)) + " back " +
                          std::to_string(back) + (showBack ? " shown" : " hidden") + " bar " + std::to_string(mn) +
                          "/" + std::to_string(md) + "/" + std::to_string(mx) + " dir " + std::to_string(direction) +
                          (showBorder ? " border" : ""));
    };
    return s;
}

class ActionBuiltins : public WorldGame {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the fixture's own steps run while the
        // world exists.
        WorldGame::SetUp();
        lists.push_back(ActionMotion_Builtins());
        lists.push_back(ActionInstance_Builtins());
        lists.push_back(ActionScore_Builtins());
        lists.push_back(ActionEffect_Builtins());
        g_drawn.clear();
        // ParticleSlotsAreMadeOnFirstUse expects no particle system at its start and depends on
        // this reset.
        Action_ResetParticles();
    }
    void TearDown() override {
        // The whole hook table is copied, one member emptied and the table put back, so the other
        // hooks keep their values.
        BuiltinsHooks builtins = Builtins_Hooks();
        builtins.actions = {};
        Builtins_SetHooks(builtins);
        // The slots are dropped before the systems and types are freed, so no slot is left holding
        // the number of something already gone.
        Action_ResetParticles();
        ParticleSystem_FreeAll();
        ParticleType_FreeAll();
        WorldGame::TearDown();
    }
};

TEST_F(ActionBuiltins, TheRelativeFlagAddsAndIsClearedInsideEveryEvent) {
    self->SetHSpeed(3);
    Call("action_set_relative", {N(1)});
    // Relative adds to the present value: 3 + 2 = 5. With the flag off, the same call further down
    // gives plain 2.
    Call("action_set_hspeed", {N(2)});
    EXPECT_EQ(self->hspeed, 5.0f);
    // An event performed now runs with the flag clear and gives it back afterwards.
    bool inside = true;
    // The flag is sampled from within the handler. As inside starts out true, a handler that is
    // not run at all fails the check too.
    Actions()[Code(kParent, kUser0)] = [&](CInstance*, CInstance*) { inside = Event_ActionRelative(); };
    Event_Perform(self, self, 7, 10);
    EXPECT_FALSE(inside);
    // The caller's flag is back after the event, so the move that follows is still an offset: 100
    // + 5 = 105 and 100 - 5 = 95.
    EXPECT_TRUE(Event_ActionRelative());
    Call("action_move_to", {N(5), N(-5)});
    EXPECT_EQ(self->x, 105.0f);
    EXPECT_EQ(self->y, 95.0f);
    Call("action_set_relative", {N(0)});
    Call("action_set_hspeed", {N(2)});
    EXPECT_EQ(self->hspeed, 2.0f);
    Call("action_move_to", {N(5), N(-5)});
    EXPECT_EQ(self->x, 5.0f);
}

TEST_F(ActionBuiltins, MoveTakesNineKeypadCharacters) {
    self->SetSpeed(4);
    self->SetDirection(10);
    // The string is read in numeric keypad order, bottom row first: index 0 is down-left (225),
    // index 4 the centre, index 7 up (90) and index 8 up-right (45).
    Call("action_move", {S("000000000"), N(9)});
    EXPECT_EQ(self->speed, 4.0f); // no direction: nothing, not even the speed
    Call("action_move", {S("000010000"), N(9)});
    EXPECT_EQ(self->speed, 0.0f); // the centre stops
    EXPECT_EQ(self->direction, 0.0f);
    Call("action_move", {S("000000010"), N(6)});
    EXPECT_EQ(self->speed, 6.0f);
    EXPECT_EQ(self->direction, 90.0f);
    // A string that is not nine characters long is reported as an error.
    Call("action_move", {S("1"), N(6)});
    EXPECT_TRUE(Reported("Wrong argument to action_move()."));
    // With several characters set, one of the marked directions is drawn at random. Indexes 0, 2,
    // 6 and 8 are the diagonals. The loop checks that nothing outside them comes up, not that each
    // one does.
    for (int i = 0; i < 20; ++i) {
        Call("action_move", {S("101000101"), N(2)});
        const float d = self->direction;
        EXPECT_TRUE(d == 225.0f || d == 315.0f || d == 135.0f || d == 45.0f) << d;
    }
}

TEST_F(ActionBuiltins, MotionActions) {
    Call("action_set_motion", {N(90), N(2)});
    // y grows downwards, so direction 90, which is up, gives a negative vspeed.
    EXPECT_EQ(self->vspeed, -2.0f);
    Call("action_set_relative", {N(1)});
    // A relative motion is added as a vector: (0, -2) plus (2, 0) gives hspeed 2 and vspeed -2.
    Call("action_set_motion", {N(0), N(2)});
    EXPECT_EQ(self->hspeed, 2.0f);
    EXPECT_EQ(self->vspeed, -2.0f);
    Call("action_set_gravity", {N(90), N(0.5)});
    // Relative gravity adds strength and direction as separate numbers, not as vectors: 0.5 + 0.25
    // = 0.75, and the angle goes 270 + 90 + 0 = 360 without being wrapped to 0.
    Call("action_set_gravity", {N(0), N(0.25)});
    EXPECT_EQ(self->gravity, 0.75f);
    EXPECT_EQ(self->gravity_direction, 360.0f); // 270 + 90, stored as it is
    Call("action_set_relative", {N(0)});
    Call("action_reverse_xdir");
    EXPECT_EQ(self->hspeed, -2.0f);
    // One pixel beyond the left edge, with hspeed -2 from the reversal above, so the instance is
    // on its way out of the room.
    self->SetPosition(-1, 10);
    // 7 names no wrap direction and leaves x alone, while 0 wraps horizontally and brings the
    // instance in from the far right.
    Call("action_wrap", {N(7)});
    EXPECT_EQ(self->x, -1.0f);
    Call("action_wrap", {N(0)});
    EXPECT_GT(self->x, 600.0f);
    Call("action_move_start");
    EXPECT_EQ(self->x, 100.0f);
    for (int i = 0; i < 30; ++i) {
        // The first number is the horizontal snap, so x must be a multiple of 32. The 0 asks for
        // no vertical snap, which is why y is not checked.
        Call("action_move_random", {N(32), N(0)});
        EXPECT_EQ(std::fmod(self->x, 32.0f), 0.0f);
    }
    Call("action_path_end");
    EXPECT_EQ(self->path_index, -1);
}

TEST_F(ActionBuiltins, MoveRandomWithAnAxisExactlyAsWideAsTheBoxTakesItsLowBoundWithoutADraw) {
    Room_Current()->width = 15; // self's box is 16 wide: the x range is empty
    // Records the second number of the seed's sequence. If the action, started from the same seed,
    // uses exactly one draw, the next number must be that one; a draw spent on the empty x range
    // would shift it.
    Random_SetSeed(5);
    Random_Next(); // the y draw
    const uint32_t after_one_draw = Random_Next();
    Random_SetSeed(5);
    Call("action_move_random", {N(0), N(0)});
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(Random_Next(), after_one_draw);
    // A box wider than the room: the low bound too.
    Room_Current()->width = 4;
    // Moves self away from 0 first, so that the result cannot be left over from the earlier call.
    self->SetPosition(50, 50);
    Call("action_move_random", {N(0), N(0)});
    EXPECT_EQ(self->x, 0.0f);
}

TEST_F(ActionBuiltins, AlarmsTimelinesAndSprites) {
    Call("action_set_relative", {N(1)});
    // An alarm of -1 is off, so there is nothing to add to: plain addition would give 9, but 10 is
    // expected. Once it runs, the next relative call does add, 10 + 10 = 20.
    Call("action_set_alarm", {N(10), N(0)});
    EXPECT_EQ(self->alarm[0], 10); // was -1: set, not added
    Call("action_set_alarm", {N(10), N(0)});
    EXPECT_EQ(self->alarm[0], 20);
    Call("action_set_alarm", {N(10), N(12)}); // no such alarm: ignored
    Call("action_set_relative", {N(0)});
    // The last argument is the mirroring; 3 flips both axes, so scales 2 and 3 are stored as -2
    // and -3.
    Call("action_sprite_transform", {N(2), N(3), N(45), N(3)});
    EXPECT_EQ(self->image_xscale, -2.0f);
    EXPECT_EQ(self->image_yscale, -3.0f);
    EXPECT_EQ(self->image_angle, 45.0f);
    Call("action_sprite_colour", {N(255), N(0.5)});
    EXPECT_EQ(self->image_blend, 255u);
    // The scale given with the sprite replaces the old one, so the mirrored -2 becomes 2.
    Call("action_set_sprite", {N(kHalf), N(2)});
    EXPECT_EQ(self->sprite_index, kHalf);
    EXPECT_EQ(self->image_xscale, 2.0f);
    Call("action_timeline_set", {N(3), N(5), N(0), N(1)});
    EXPECT_EQ(self->timeline_running, 1);
    EXPECT_EQ(self->timeline_loop, 1);
    // Stopping also rewinds: the position goes from 5 back to 0, so a later start would not resume
    // where it was.
    Call("action_timeline_stop");
    EXPECT_EQ(self->timeline_position, 0.0f);
    EXPECT_EQ(self->timeline_running, 0);
}

TEST_F(ActionBuiltins, KillAndCreate) {
    Call("action_kill_object");
    // The second kill must add nothing to the log, because Destroy and CleanUp run once for an
    // instance.
    Call("action_kill_object");
    EXPECT_EQ(Log(), (Lines{"Destroy parent 100001", "CleanUp parent 100001"}));
    Log().clear();
    Call("action_create_object", {N(44), N(0), N(0)});
    EXPECT_TRUE(Reported("Creating instance for non-existing object: 44"));
    // Empties the last error, so the check after the next call can tell silence from the message
    // just reported.
    Error_SetLastText("");
    // Unlike action_create_object, the random form does nothing and reports nothing when none of
    // its candidates exists.
    Call("action_create_object_random", {N(40), N(41), N(42), N(43), N(0), N(0)});
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Error_LastText(), std::string());
    CInstance* child = CInstance::Find(100002);
    Call("action_set_relative", {N(1)});
    // The child acts as self because the first instance has been killed. It stands at x 200, so
    // the relative offset 10 puts the new one at 210, and speed 3 towards 90 gives vspeed -3.
    Call("action_create_object_motion", {N(kWall), N(10), N(0), N(3), N(90)}, child);
    ASSERT_EQ(Log().size(), 2u);
    CInstance* made = CInstance::Find(Room_LastInstanceID());
    EXPECT_EQ(made->x, 210.0f);
    EXPECT_EQ(made->vspeed, -3.0f);
    // kOther is the one candidate that exists, so the result is the same whatever number is drawn.
    Call("action_create_object_random", {N(40), N(kOther), N(42), N(43), N(1), N(1)});
    EXPECT_EQ(CInstance::Find(Room_LastInstanceID())->object_index, kOther);
}

TEST_F(ActionBuiltins, Conditions) {
    // A die with one side or fewer cannot miss, which keeps these two checks free of chance.
    EXPECT_EQ(Number("action_if_dice", {N(1)}), 1);
    EXPECT_EQ(Number("action_if_dice", {N(0.5)}), 1);
    // The third argument picks the comparison: 0 equal, 1 less, 2 greater, 3 less or equal. An
    // unknown number such as 9 still gives true for equal values. Strings are compared as text.
    EXPECT_EQ(Number("action_if_variable", {N(3), N(3), N(3)}), 1);
    EXPECT_EQ(Number("action_if_variable", {N(3), N(4), N(1)}), 1);
    EXPECT_EQ(Number("action_if_variable", {S("b"), S("a"), N(2)}), 1);
    EXPECT_EQ(Number("action_if_variable", {N(3), N(3), N(9)}), 1);
    // action_if hands its argument back as it came, a string included, instead of turning it into
    // 0 or 1.
    RValue& copied = Call("action_if", {S("kept")});
    EXPECT_STREQ(RValue_GetText(copied), "kept");
    // Instances of child objects count for the parent: self and the child make 2, so "equal to 2"
    // holds and "less than 2" does not.
    EXPECT_EQ(Number("action_if_number", {N(kParent), N(2), N(0)}), 1);
    EXPECT_EQ(Number("action_if_number", {N(kParent), N(2), N(1)}), 0);
    EXPECT_EQ(Number("action_if_object", {N(kChild), N(200), N(100)}), 1);
    // The last argument chooses what blocks the place: 1 counts all instances, 0 just solid ones.
    // The child at (200, 100) is not solid, so the answers differ.
    EXPECT_EQ(Number("action_if_empty", {N(200), N(100), N(1)}), 0);
    EXPECT_EQ(Number("action_if_empty", {N(200), N(100), N(0)}), 1);
    EXPECT_EQ(Number("action_if_collision", {N(200), N(100), N(1)}), 1);
    self->SetPosition(32, 48);
    EXPECT_EQ(Number("action_if_aligned", {N(16), N(16)}), 1);
    EXPECT_EQ(Number("action_if_aligned", {N(5), N(16)}), 0);
    EXPECT_EQ(Number("action_if_previous_room"), 0);
    EXPECT_EQ(Number("action_if_next_room"), 1);
}

TEST_F(ActionBuiltins, LivesAndHealthRaiseTheirEventsOnceWhenTheyRunOut) {
    Variable_GlobalState().lives = 3;
    // The event is raised when the value crosses from above zero to zero or below, here 3 to 0.
    // Going on from 0 to -1 is no crossing, so the second call logs nothing.
    Call("action_set_life", {N(0)});
    EXPECT_EQ(Log(), (Lines{"NoLives parent 100001", "NoLives child 100002"}));
    Log().clear();
    Call("action_set_life", {N(-1)});
    EXPECT_TRUE(Log().empty());
    Variable_GlobalState().health = 100;
    Call("action_set_relative", {N(1)});
    // 100 - 150 = -50: the value is stored without being limited at 0, and passing zero in one
    // jump still raises the event.
    Call("action_set_health", {N(-150)});
    EXPECT_EQ(Variable_GlobalState().health, -50.0);
    EXPECT_EQ(Log(), (Lines{"NoHealth parent 100001", "NoHealth child 100002"}));
    Call("action_set_score", {N(12)});
    // The flag is still on, so 12 + 30 = 42.
    Call("action_set_score", {N(30)});
    EXPECT_EQ(Variable_GlobalState().score, 42);
    Call("action_set_relative", {N(0)});
    EXPECT_EQ(Number("action_if_score", {N(42), N(0)}), 1);
    EXPECT_EQ(Number("action_if_life", {N(0), N(1)}), 1);
    EXPECT_EQ(Number("action_if_health", {N(-50), N(3)}), 1);
    Call("action_set_caption", {N(1), S("Points "), N(0), S("Lives "), N(1), S("Health ")});
    EXPECT_EQ(Variable_GlobalState().show_score_set, 1);
    // The lives caption is stored even though its show flag is 0.
    EXPECT_STREQ(Variable_GlobalState().caption_lives->text, "Lives ");
}

TEST_F(ActionBuiltins, DrawingGoesThroughTheServicesWithRelativeCoordinates) {
    // With no services installed, the action reports itself as not implemented and draws nothing,
    // so this call leaves no line in g_drawn.
    Call("action_draw_rectangle", {N(0), N(0), N(10), N(10), N(1)});
    EXPECT_EQ(errors.Only(), "action_draw_rectangle: not implemented");
    BuiltinsHooks builtins = Builtins_Hooks();
    builtins.actions = RecordingServices();
    Builtins_SetHooks(builtins);
    Variable_GlobalState().score = 12;
    Call("action_set_relative", {N(1)});
    Call("action_draw_rectangle", {N(0), N(0), N(10), N(10), N(1)});
    Call("action_draw_score", {N(1), N(2), S("Score: ")});
    Call("action_set_relative", {N(0)});
    // action_draw_text turns # into a line break, recorded as \r, whereas action_draw_variable
    // passes its text on unchanged.
    Call("action_draw_text", {S("one#two"), N(5), N(6)});
    Call("action_draw_variable", {S("a#b"), N(5), N(6)});
    // The colours go clockwise from the top left corner. Left 10 and right 20 become 10 20 20 10;
    // top 10 and bottom 20 become 10 10 20 20.
    Call("action_draw_gradient_hor", {N(0), N(0), N(1), N(1), N(10), N(20)});
    Call("action_draw_gradient_vert", {N(0), N(0), N(1), N(1), N(10), N(20)});
    Variable_GlobalState().health = 40;
    // Back colour 0 means no background, and bar colour 0 means the red, yellow and green scale
    // (255, 65535, 65280). In the next call back 3 gives a visible grey and bar 25 gives 0 for all
    // three colours.
    Call("action_draw_health", {N(0), N(0), N(100), N(8), N(0), N(0)});
    Call("action_draw_health", {N(0), N(0), N(100), N(8), N(3), N(25)});
    EXPECT_EQ(g_drawn, (Lines{"rectangle 100,100,110,110 outline", "text 101,102 Score: 12", "text 5,6 one\rtwo",
                              "text 5,6 a#b", "gradient 10 20 20 10", "gradient 10 10 20 20",
                              "health 0,0 40 back 0 hidden bar 255/65535/65280 dir 0 border",
                              "health 0,0 40 back 12632256 shown bar 0/0/0 dir 0 border"}));
}

TEST_F(ActionBuiltins, DrawingSpritesAndMissingOnes) {
    Call("action_draw_sprite", {N(9), N(0), N(0), N(-1)});
    EXPECT_TRUE(Reported("Trying to draw a non-existing sprite."));
    Variable_GlobalState().lives = 0;
    Error_SetLastText("");
    // Sprite 9 is missing here as well, but with no lives left there is no image to draw and no
    // error is raised.
    Call("action_draw_life_images", {N(0), N(0), N(9)});
    EXPECT_EQ(Error_LastText(), std::string());
}

TEST_F(ActionBuiltins, ParticleSlotsAreMadeOnFirstUse) {
    EXPECT_EQ(Action_ParticleSystem(), -1);
    // Setting a property of slot 3 is enough to create both the particle system and the type
    // behind the slot; no create action is needed first.
    Call("action_parttype_life", {N(3), N(10), N(20)});
    ASSERT_NE(Action_ParticleSystem(), -1);
    const int32_t type = Action_ParticleTypeSlot(3);
    ASSERT_GE(type, 0);
    EXPECT_EQ(ParticleType_Get(type)->lifeMin, 10);
    EXPECT_EQ(ParticleType_Get(type)->lifeMax, 20);
    // Emitters differ from types: a burst from an empty emitter slot is an error and emits
    // nothing, as the count of 0 confirms.
    Call("action_partemit_burst", {N(2), N(3), N(5)});
    EXPECT_TRUE(Reported("The particle emitter must first be created."));
    EXPECT_EQ(ParticleSystem_Count(Action_ParticleSystem()), 0);
    Call("action_partemit_create", {N(2), N(0), N(0), N(10), N(0), N(10)});
    const int32_t emitter = Action_EmitterSlot(2);
    EXPECT_GE(emitter, 0);
    Call("action_partemit_burst", {N(2), N(3), N(5)});
    EXPECT_EQ(ParticleSystem_Count(Action_ParticleSystem()), 5);
    Call("action_partemit_destroy", {N(2)});
    EXPECT_EQ(Action_EmitterSlot(2), -1);
    // A destroyed slot returns to -1 and can be filled again by another create.
    Call("action_partemit_create", {N(2), N(0), N(0), N(10), N(0), N(10)});
    EXPECT_GE(Action_EmitterSlot(2), 0);
    // A new numbering: the old type is kept but slot 0 makes a new one.
    Call("action_partsyst_create", {N(5)});
    EXPECT_EQ(Action_ParticleTypeSlot(3), -1);
    EXPECT_EQ(Action_EmitterSlot(2), -1);
    Call("action_parttype_create", {N(0), N(1), N(-1), N(1), N(2), N(0)});
    // The old type still exists under its number, so the type made for slot 0 must get a different
    // one.
    EXPECT_NE(Action_ParticleTypeSlot(0), type);
    EXPECT_TRUE(ParticleType_Exists(type));
    // Numbers outside 0..15 touch nothing.
    Call("action_parttype_life", {N(16), N(1), N(2)});
    Call("action_parttype_secondary", {N(0), N(-5), N(1), N(99), N(1)});
    Call("action_partemit_create", {N(40), N(0), N(0), N(1), N(0), N(1)});
    // The same message was reported earlier in this test, so it is cleared to prove that the
    // stream call raises it anew.
    Error_SetLastText("");
    Call("action_partemit_stream", {N(-3), N(0), N(1)});
    EXPECT_TRUE(Reported("The particle emitter must first be created."));
    EXPECT_EQ(Action_ParticleTypeSlot(16), -1);
    Call("action_partsyst_destroy");
    EXPECT_EQ(Action_ParticleSystem(), -1);
}

TEST_F(ActionBuiltins, WithoutACdBackEndThereIsNoDrive) {
    // Playing without a drive is ignored silently: no error is recorded, and both queries answer
    // 0.
    Call("action_cd_play", {N(1), N(3)});
    EXPECT_EQ(Number("action_cd_present"), 0);
    EXPECT_EQ(Number("action_cd_playing"), 0);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(ActionBuiltins, RoomAndGameActions) {
    // The room actions only store a request. The current room stays kRoom0 throughout, which is
    // why action_current_room asks for kRoom0 right after kRoom1 was requested.
    Call("action_next_room");
    EXPECT_EQ(Event_NewRoom(), kRoom1);
    Call("action_current_room");
    EXPECT_EQ(Event_NewRoom(), kRoom0);
    // Ending and restarting use the same request value, with special codes in place of a room
    // number.
    Call("action_end_game");
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_GAME);
    Call("action_restart_game");
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_RESTART_GAME);
    Call("action_previous_room");
    EXPECT_TRUE(Reported("Moving to previous room before the first room."));
}

} // namespace
} // namespace world_test
