// The particle built-ins: the list holds every name with its function, and each call converts
// its arguments by position and reaches its operation. The list is registered here in the
// registration order with the argument counts scripts rely on, and called by name through the
// function table.
#include "particles/Particle_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "particles/Particle_Builtins.h"
#include "particles/Particle_Effects.h"
#include "particles/Particles_Hooks.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "world/Room_Main.h"

#include "support/Hooks_Edit.h"
#include "support/Test_Values.h"
#include <cstring>
#include <strings.h>

namespace {

// The argument count is what the function table is given at registration. It is kept apart from
// the built-in list, whose rows are compared with this table by name and position.
struct Registration {
    const char* name;
    int argc;
};

// Every name in registration order, the layer-only three in their place.
const Registration kRegistrations[] = {
    {"part_type_create", 0},
    {"part_type_destroy", 1},
    {"part_type_exists", 1},
    {"part_type_clear", 1},
    {"part_type_shape", 2},
    {"part_type_sprite", 5},
    {"part_type_size", 5},
    {"part_type_scale", 3},
    {"part_type_life", 3},
    {"part_type_step", 3},
    {"part_type_death", 3},
    {"part_type_speed", 5},
    {"part_type_direction", 5},
    {"part_type_orientation", 6},
    {"part_type_gravity", 3},
    {"part_type_color_mix", 3},
    {"part_type_color_rgb", 7},
    {"part_type_color_hsv", 7},
    {"part_type_color1", 2},
    {"part_type_color2", 3},
    {"part_type_color3", 4},
    {"part_type_color", 4},
    {"part_type_colour_mix", 3},
    {"part_type_colour_rgb", 7},
    {"part_type_colour_hsv", 7},
    {"part_type_colour1", 2},
    {"part_type_colour2", 3},
    {"part_type_colour3", 4},
    {"part_type_colour", 4},
    {"part_type_alpha1", 2},
    {"part_type_alpha2", 3},
    {"part_type_alpha3", 4},
    {"part_type_alpha", 4},
    {"part_type_blend", 2},
    {"part_system_create", 0},
    {"part_system_destroy", 1},
    {"part_system_exists", 1},
    {"part_system_clear", 1},
    {"part_system_draw_order", 2},
    {"part_system_depth", 2},
    {"part_system_position", 3},
    {"part_system_automatic_update", 2},
    {"part_system_automatic_draw", 2},
    {"part_system_update", 1},
    {"part_system_drawit", 1},
    {"part_system_create_layer", 2},
    {"part_system_get_layer", 1},
    {"part_system_layer", 2},
    {"part_particles_create", 5},
    {"part_particles_create_color", 6},
    {"part_particles_create_colour", 6},
    {"part_particles_clear", 1},
    {"part_particles_count", 1},
    {"part_emitter_create", 1},
    {"part_emitter_destroy", 2},
    {"part_emitter_destroy_all", 1},
    {"part_emitter_exists", 2},
    {"part_emitter_clear", 2},
    {"part_emitter_region", 8},
    {"part_emitter_burst", 4},
    {"part_emitter_stream", 4},
    {"effect_create_below", 5},
    {"effect_create_above", 5},
    {"effect_clear", 0},
};

// Looks the name up in the list on each call, so the fixture registers exactly the functions the
// list holds and the alias checks compare the same pointers.
TRoutine ListedFunction(const char* name) {
    return FindInList(Particle_Builtins(), name);
}

// The function table is shared by the tests of a suite, while the particle state and the error
// capture are set up anew for each test. Tests go through the table by name, so a wrong name, a
// wrong argument count or a wrong conversion shows up here.
class BuiltinsTest : public ParticleTest {
protected:
    static void SetUpTestSuite() {
        // The table is global, and the derived layer suite runs this same setup again. Emptying it
        // first means the names are added to an empty table.
        Function_Free();
        for (const Registration& r : kRegistrations)
            ASSERT_TRUE(Function_Add(r.name, ListedFunction(r.name), r.argc, 1));
    }
    static void TearDownTestSuite() { Function_Free(); }
    void SetUp() override {
        ParticleTest::SetUp();
        // The capture starts after the base setup and ends before the base teardown, so it covers
        // the test body and not the base fixture's own work.
        errors_ = std::make_unique<ErrorCapture>();
    }
    void TearDown() override {
        errors_.reset();
        ParticleTest::TearDown();
    }
    // The number result of a built-in called by name (NaN when it is not a number).
    double Call(const char* name, std::vector<RValue> args) {
        // The arguments are moved into the call, so a test builds a fresh list for each one.
        // Built-ins called for their effect go through here too, and their result is simply
        // dropped.
        return TakeNumber(CallAsBytecode(name, std::move(args)));
    }
    // Held by pointer so that the capture can begin in SetUp and end in TearDown, instead of
    // lasting as long as the fixture object.
    std::unique_ptr<ErrorCapture> errors_;
};

// A plain TEST, since comparing the list with the table needs neither a particle state nor
// registered functions.
TEST(ParticleBuiltinList, HoldsEveryNameOnceInRegistrationOrderWithAFunction) {
    const BuiltinImplList list = Particle_Builtins();
    // The count must match before the loop runs, because the loop indexes the expected table by
    // the list's own length.
    ASSERT_EQ(list.count, std::size(kRegistrations));
    for (size_t i = 0; i < list.count; ++i) {
        EXPECT_STREQ(list.rows[i].name, kRegistrations[i].name) << i;
        EXPECT_NE(list.rows[i].function, nullptr) << list.rows[i].name;
    }
    // These names are second spellings of one operation. Comparing the function pointers shows
    // that they share it, so a change to the operation reaches both names.
    EXPECT_EQ(ListedFunction("part_type_color"), ListedFunction("part_type_color3"));
    EXPECT_EQ(ListedFunction("part_type_colour"), ListedFunction("part_type_color3"));
    EXPECT_EQ(ListedFunction("part_type_alpha"), ListedFunction("part_type_alpha3"));
    EXPECT_EQ(ListedFunction("part_particles_create_colour"), ListedFunction("part_particles_create_color"));
}

// Neighbouring arguments get different values where it matters, so a swapped position shows in the
// wrong field. Flags turn true somewhere above 0.4: 0.4 reads as false, while 0.51 and 0.6 read as
// true.
TEST_F(BuiltinsTest, TypeBuiltinsConvertTheirArgumentsByPosition) {
    const int32_t type = static_cast<int32_t>(Call("part_type_create", {}));
    EXPECT_EQ(Call("part_type_exists", {Num(type)}), 1);
    EXPECT_EQ(Call("part_type_exists", {Num(-1)}), 0);
    Call("part_type_sprite", {Num(type), Num(7), Num(0.4), Num(0.6), Num(1)});
    // The pointer is taken once and shows the later changes as they happen. No further type is
    // created while it is in use, and after the type is destroyed the test goes back to asking by
    // id.
    const ParticleType* t = ParticleType_Get(type);
    EXPECT_EQ(t->sprite, 7);
    EXPECT_FALSE(t->animate);
    EXPECT_TRUE(t->stretch);
    EXPECT_TRUE(t->randomFrame);
    Call("part_type_color", {Num(type), Num(1), Num(2), Num(3)});
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_THREE);
    EXPECT_EQ(t->colour[2], 3);
    Call("part_type_alpha", {Num(type), Num(0.1), Num(0.2), Num(0.3)});
    EXPECT_EQ(t->alpha[2], 0.3f);
    // The limits are stored as given: 10.9 becomes 10 and -20.9 becomes -20 instead of -21, and a
    // maximum below the minimum is not swapped or raised. That case is settled when a value is
    // drawn.
    Call("part_type_life", {Num(type), Num(10.9), Num(-20.9)}); // truncated toward zero
    EXPECT_EQ(t->lifeMin, 10);
    EXPECT_EQ(t->lifeMax, -20);
    Call("part_type_orientation", {Num(type), Num(1.5), Num(2.5), Num(3.5), Num(4.5), Num(0.51)});
    EXPECT_EQ(t->orientationWiggle, 4.5f);
    EXPECT_TRUE(t->orientationRelative);
    // Six numbers follow the type id, and the last of them ends up in the third extra slot.
    // Checking that one shows that the long argument list is not shifted.
    Call("part_type_colour_hsv", {Num(type), Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)});
    EXPECT_EQ(t->extra[2], 6);
    Call("part_type_blend", {Num(type), Num(1)});
    EXPECT_TRUE(t->additive);
    // Clearing puts the settings back but keeps the id alive. Destroying the type afterwards is
    // what makes the exists query answer 0.
    Call("part_type_clear", {Num(type)});
    EXPECT_FALSE(t->additive);
    Call("part_type_destroy", {Num(type)});
    EXPECT_EQ(Call("part_type_exists", {Num(type)}), 0);
    EXPECT_TRUE(errors_->Messages().empty());
}

// A count of 2.9 makes two particles, while 10.7 and 20.2 arrive as floats with their fractions.
// The colour variant then appends a third particle at index 2, with its colour in the fifth
// argument and its number in the sixth.
TEST_F(BuiltinsTest, ParticleNumbersAreTruncatedButPositionsAreNot) {
    const double system = Call("part_system_create", {});
    const double type = Call("part_type_create", {});
    Call("part_particles_create", {Num(system), Num(10.7), Num(20.2), Num(type), Num(2.9)});
    ASSERT_EQ(Call("part_particles_count", {Num(system)}), 2);
    EXPECT_EQ(ParticleAt(static_cast<int32_t>(system), 1).x, 10.7f);
    EXPECT_EQ(ParticleAt(static_cast<int32_t>(system), 1).y, 20.2f);
    Call("part_particles_create_colour", {Num(system), Num(0), Num(0), Num(type), Num(0xFF), Num(1)});
    EXPECT_EQ(ParticleAt(static_cast<int32_t>(system), 2).colour, 0xFF);
    Call("part_particles_clear", {Num(system)});
    EXPECT_EQ(Call("part_particles_count", {Num(system)}), 0);
}

// Ids and queries have different neutral answers: creating an emitter or asking for a layer gives
// -1, while counts and exists queries give 0. Updating a destroyed system and drawing a negative
// id do nothing, and neither the debug text nor the error text gains a line.
TEST_F(BuiltinsTest, MissingSystemsAnswerTheirNeutralValuesWithoutAReport) {
    const double system = Call("part_system_create", {});
    Call("part_system_destroy", {Num(system)});
    EXPECT_EQ(Call("part_system_exists", {Num(system)}), 0);
    EXPECT_EQ(Call("part_particles_count", {Num(system)}), 0);
    EXPECT_EQ(Call("part_emitter_create", {Num(system)}), -1);
    EXPECT_EQ(Call("part_emitter_exists", {Num(system), Num(0)}), 0);
    EXPECT_EQ(Call("part_system_get_layer", {Num(system)}), -1);
    Call("part_system_update", {Num(system)});
    Call("part_system_drawit", {Num(-5)});
    EXPECT_TRUE(DebugText().empty());
    EXPECT_TRUE(ErrorText().empty());
}

TEST_F(BuiltinsTest, SystemAndEmitterBuiltinsReachTheirOperations) {
    const double system = Call("part_system_create", {});
    // One system is created in this test, so the pointer stays good to the end, even across
    // part_system_clear, which resets the system in place.
    const ParticleSystem* s = ParticleSystem_Get(static_cast<int32_t>(system));
    Call("part_system_depth", {Num(system), Num(-12.5)});
    Call("part_system_position", {Num(system), Num(3.5), Num(4.5)});
    // 0.2 reads as false, so the system is switched to drawing its newest particles first.
    Call("part_system_draw_order", {Num(system), Num(0.2)});
    Call("part_system_automatic_update", {Num(system), Num(0)});
    Call("part_system_automatic_draw", {Num(system), Num(0)});
    EXPECT_EQ(s->depth, -12.5f);
    EXPECT_EQ(s->y, 4.5f);
    EXPECT_FALSE(s->oldToNew);
    EXPECT_FALSE(s->automaticUpdate);
    EXPECT_FALSE(s->automaticDraw);
    const double type = Call("part_type_create", {});
    const double emitter = Call("part_emitter_create", {Num(system)});
    EXPECT_EQ(Call("part_emitter_exists", {Num(system), Num(emitter)}), 1);
    // The four region bounds come before the two codes. Shape 2 is the diamond and distribution 1
    // the gaussian, as the checks below confirm.
    Call("part_emitter_region", {Num(system), Num(emitter), Num(1), Num(2), Num(3), Num(4), Num(2), Num(1)});
    // With both draws at 0.5 the gaussian gets x = (0.5 - 0.5) x 6 = 0, and 0.5 < exp(0) accepts
    // it at once. The burst and the stream therefore need no scripted numbers.
    random.defaultFraction = 0.5; // every draw the middle: the diamond accepts its centre
    EXPECT_EQ(s->emitters[0].shape, PS_SHAPE_DIAMOND);
    EXPECT_EQ(s->emitters[0].distribution, PS_DISTR_GAUSSIAN);
    // A burst makes its particles during the call, so the count is 4 straight away. A stream only
    // stores its type and number, and its 2 particles appear with the next update, which brings
    // the count to 6.
    Call("part_emitter_burst", {Num(system), Num(emitter), Num(type), Num(4)});
    EXPECT_EQ(ParticleSystem_Count(static_cast<int32_t>(system)), 4);
    Call("part_emitter_stream", {Num(system), Num(emitter), Num(type), Num(2)});
    Call("part_system_update", {Num(system)}); // by hand, automatic update being off
    EXPECT_EQ(ParticleSystem_Count(static_cast<int32_t>(system)), 6);
    // Clearing the emitter stops its stream but leaves the emitter in place, so it can still be
    // destroyed by its id on the next line.
    Call("part_emitter_clear", {Num(system), Num(emitter)});
    EXPECT_EQ(s->emitters[0].streamNumber, 0);
    Call("part_emitter_destroy", {Num(system), Num(emitter)});
    EXPECT_EQ(Call("part_emitter_exists", {Num(system), Num(emitter)}), 0);
    Call("part_emitter_create", {Num(system)});
    Call("part_emitter_destroy_all", {Num(system)});
    EXPECT_TRUE(s->emitters.empty());
    // Depth had been set to -12.5 and automatic drawing switched off. Clearing brings both back to
    // their starting values while the system itself lives on.
    Call("part_system_clear", {Num(system)});
    EXPECT_EQ(s->depth, 0.0f);
    EXPECT_TRUE(s->automaticDraw);
}

// The two names differ only in the system they fill. The star lands in the lower one, and the
// flare and the spark together bring the upper one to 2.
TEST_F(BuiltinsTest, EffectBuiltinsChooseTheSystemBelowOrAbove) {
    Call("effect_create_below", {Num(EF_STAR), Num(1), Num(2), Num(0), Num(0xFF)});
    Call("effect_create_above", {Num(EF_FLARE), Num(1), Num(2), Num(2), Num(0xFF)});
    Call("effect_create_above", {Num(EF_SPARK), Num(1), Num(2), Num(1), Num(0xFF)});
    EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 1);
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 2);
    Call("effect_clear", {});
    EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 0);
}

// A wrong kind does not stop the built-in: the getter reports it, hands back 0, and the operation
// runs with that. The string "3" is not parsed as a number. Positions in the messages count from 1
// and include the type id, and the last word tells integer getters from float getters.
TEST_F(BuiltinsTest, WrongArgumentKindsAreReportedByTheGettersAndReadAsZero) {
    const double type = Call("part_type_create", {});
    Call("part_type_shape", {Num(type), make_array()});
    ASSERT_EQ(errors_->Messages().size(), 1u);
    EXPECT_EQ(errors_->Messages()[0], "part_type_shape argument 2 incorrect type (array) expecting a Number (ZOGI32)");
    EXPECT_EQ(ParticleType_Get(static_cast<int32_t>(type))->shape, 0);
    Call("part_type_size", {Num(type), Num(1), Num(2), make_string("3"), Num(4)});
    ASSERT_EQ(errors_->Messages().size(), 2u);
    EXPECT_EQ(errors_->Messages()[1], "part_type_size argument 4 incorrect type (string) expecting a Number (ZOGF)");
    EXPECT_EQ(ParticleType_Get(static_cast<int32_t>(type))->sizeIncrease, 0.0f);
}

// A call with fewer arguments than a built-in reads changes nothing and reads nothing past them.
TEST_F(BuiltinsTest, ShortCallsDoNothing) {
    const double system = Call("part_system_create", {});
    const double type = Call("part_type_create", {});
    Call("part_particles_create", {Num(system), Num(0), Num(0), Num(type)});
    // One of the two limits is given, and it is not applied on its own: the minimum keeps the 100
    // of a new type. Built-ins with a result still answer, as the layer creation without arguments
    // does with -1.
    Call("part_type_life", {Num(type), Num(5)});
    Call("part_emitter_region", {Num(system), Num(0)});
    EXPECT_EQ(ParticleSystem_Count(static_cast<int32_t>(system)), 0);
    EXPECT_EQ(ParticleType_Get(static_cast<int32_t>(type))->lifeMin, 100);
    EXPECT_EQ(Call("part_system_create_layer", {}), -1);
}

// --- the layer-only built-ins, in version-2 mode against stand-ins of the layer system ---------

std::vector<std::string> g_placed;

class LayerBuiltinsTest : public BuiltinsTest {
protected:
    void SetUp() override {
        BuiltinsTest::SetUp();
        Room_SetCurrent(&room_);
        RunGameInfo info;
        info.version2 = true;
        Run_SetGameInfo(info);
        g_placed.clear();
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers,
                          RoomLayerLookup{[](CRunningRoom*, int32_t id, RoomLayerRef* out) {
                                              // On a miss the lookup returns false and leaves the
                                              // output untouched, so the caller must go by the
                                              // result and not by the reference it passed in.
                                              if (id != 4) return false;
                                              *out = RoomLayerRef{nullptr, 4, 25};
                                              return true;
                                          },
                                          [](CRunningRoom*, const char* name, RoomLayerRef* out) {
                                              // The comparison ignores case, which is what lets a
                                              // script's "sPARKS" find the layer.
                                              if (strcasecmp(name, "Sparks") != 0) return false;
                                              *out = RoomLayerRef{nullptr, 4, 25};
                                              return true;
                                          }});
        // The current hooks are copied and only the layer part is replaced, so the other particle
        // hooks keep working as they were.
        ParticlesHooks particles = Particles_Hooks();
        particles.layers = ParticleLayerElements{[](CRunningRoom*, const RoomLayerRef& layer, int32_t) {
                                                     g_placed.push_back("layer " + std::to_string(layer.id));
                                                     // The answer is the length of the list after the
                                                     // entry was added, so successive placements get the
                                                     // distinct element ids 1, 2 and so on.
                                                     return static_cast<int32_t>(g_placed.size());
                                                 },
                                                 [](CRunningRoom*, int32_t depth, int32_t) {
                                                     g_placed.push_back("depth " + std::to_string(depth));
                                                     return static_cast<int32_t>(g_placed.size());
                                                 },
                                                 [](CRunningRoom*, int32_t) {}};
        Particles_SetHooks(particles);
    }
    void TearDown() override {
        Particle_Init();
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers, {});
        Room_SetCurrent(nullptr);
        BuiltinsTest::TearDown();
    }
    CRunningRoom room_;
};

// The second argument means persistent, and the stored flag is its opposite: 1 gives a system that
// is not destroyed at room end. The system ids run 0 and 1.
TEST_F(LayerBuiltinsTest, LayersAreFoundByNameInAnyCaseOrById) {
    const double byName = Call("part_system_create_layer", {make_string("sPARKS"), Num(1)});
    ASSERT_EQ(byName, 0);
    EXPECT_EQ(Call("part_system_get_layer", {Num(byName)}), 4);
    EXPECT_FALSE(ParticleSystem_Get(0)->destroyAtRoomEnd);
    const double byId = Call("part_system_create_layer", {Num(4)});
    EXPECT_EQ(byId, 1);
    EXPECT_TRUE(ParticleSystem_Get(1)->destroyAtRoomEnd); // persistent is false unless given
    EXPECT_EQ(Call("part_system_create_layer", {make_string("Smoke"), Num(1)}), -1);
    EXPECT_EQ(Call("part_system_create_layer", {Num(5)}), -1);
    // Two entries for four calls: an unknown name and an unknown id answer -1 before anything is
    // placed.
    EXPECT_EQ(g_placed, (std::vector<std::string>{"layer 4", "layer 4"}));
}

// The answer is -1 whether the move worked or not, so success can only be seen by asking for the
// layer afterwards.
TEST_F(LayerBuiltinsTest, MovingASystemToALayerAnswersMinusOneEvenWhenItMoved) {
    const double system = Call("part_system_create", {});
    EXPECT_EQ(Call("part_system_get_layer", {Num(system)}), -1);
    EXPECT_EQ(Call("part_system_layer", {Num(system), make_string("sparks")}), -1);
    EXPECT_EQ(Call("part_system_get_layer", {Num(system)}), 4);
    EXPECT_EQ(Call("part_system_layer", {Num(system), Num(99)}), -1); // not found: nothing happens
    EXPECT_EQ(Call("part_system_get_layer", {Num(system)}), 4);
    // An ordinary system is first placed by its depth, 0, and the move adds a placement on layer
    // 4. The failed move to layer 99 leaves no entry.
    EXPECT_EQ(g_placed, (std::vector<std::string>{"depth 0", "layer 4"}));
}

} // namespace
