// The physics built-ins through their functions, as the call table calls them: registration, the
// failure texts in their order of checks, the world, fixture, body and joint families' results,
// the particle members' texts and results, and arguments that are not finite numbers.
#include "Physics_TestWorld.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_List.h"
#include "physics/Physics_Adapter.h"

#include <cmath>
#include <limits>

namespace physics_builtins_test {

using namespace physics_test;

using PhysicsBuiltins = PhysicsWorldTest;

// The table is the source of the names here, so a row added without a function fails by its own
// name. The count is asserted first, which makes adding or dropping a row a deliberate change to
// this number as well.
TEST(PhysicsBuiltinsRegistration, EveryPhysicsNameHasItsFunction) {
    const FamilyTable family = Family_Physics();
    ASSERT_EQ(family.count, 98u);
    const BuiltinBinder& binder = Builtin_RunnerBinder();
    for (size_t i = 0; i < family.count; ++i)
        EXPECT_NE(binder.Find(family.rows[i].name), nullptr) << family.rows[i].name << " is not implemented";
    EXPECT_TRUE(binder.Duplicates().empty());
}

// Leaves the fixture's room for one that has no physics world. The room change is only requested
// at first and takes effect in the frame run here, so Run_Frame must come last. Instances and
// bodies of the old room must not be used after this call.
void PhysicsBuiltins_GoToPlainRoom() {
    Run_SetFramePacing(false);
    Run_EndGameRequest(kPlainRoom);
    Run_Frame();
}

TEST_F(PhysicsBuiltins, WithoutARoomOrAWorldTheWorldFamilySaysSo) {
    // physics_world_create is left out of this list because, once there is a room, it does not
    // fail: it makes the missing world, as the end of the test shows.
    const char* const worldNames[] = {"physics_world_gravity", "physics_world_update_speed",
                                      "physics_world_update_iterations"};
    // The room is kept so that it can be put back before the room change below. While no room is
    // current, even physics_world_create has nothing to attach a world to.
    CRunningRoom* room = Room_Current();
    Room_SetCurrent(nullptr);
    for (const char* name : {"physics_world_create", "physics_world_gravity", "physics_world_update_speed",
                             "physics_world_update_iterations"}) {
        ClearReports();
        // One argument list serves all the names. The second value is surplus for those that read
        // only one.
        Call(name, {N(1), N(1)});
        EXPECT_TRUE(ReportedOnly("No room is available to create a physics world for")) << name;
    }
    Room_SetCurrent(room);
    PhysicsBuiltins_GoToPlainRoom();
    ASSERT_EQ(World(), nullptr);
    for (const char* name : worldNames) {
        ClearReports();
        Call(name, {N(1), N(1)});
        EXPECT_TRUE(ReportedOnly("The current room does not have a physics world representation")) << name;
    }
    ClearReports();
    Call("physics_world_draw_debug", {N(1)});
    EXPECT_TRUE(ReportedOnly("The current room does not have a physics world representation"));
    ClearReports();
    // This text starts with the built-in's name, while the world setters and
    // physics_world_draw_debug give the bare sentence. Scripts see the exact text, so the two
    // forms must not be merged.
    Call("physics_pause_enable", {N(1)});
    EXPECT_TRUE(ReportedOnly("physics_pause_enable() The current room does not have a physics world representation"));
    // physics_world_create gives the room its world, with the room's speed.
    ClearReports();
    Call("physics_world_create", {N(0.5)});
    ASSERT_NE(World(), nullptr);
    EXPECT_FLOAT_EQ(World()->Scale(), 0.5f);
    EXPECT_EQ(World()->UpdateSpeed(), 60);
    EXPECT_TRUE(Reports().empty());
}

// A second create must not replace the world, since that would take every body with it. The speed
// set to 90 goes back to 60, the scale becomes 0.25, and the gravity of (3, 4) and the ball's body
// stay as they were.
TEST_F(PhysicsBuiltins, CreatingAWorldInARoomThatHasOneChangesOnlyItsScaleAndSpeed) {
    CPhysicsWorld* world = World();
    CInstance* ball = Make(kBall, 100, 100);
    Call("physics_world_gravity", {N(3), N(4)});
    Call("physics_world_update_speed", {N(90)});
    Call("physics_world_create", {N(0.25)});
    EXPECT_EQ(World(), world);
    EXPECT_FLOAT_EQ(world->Scale(), 0.25f);
    EXPECT_EQ(world->UpdateSpeed(), 60);
    EXPECT_EQ(world->World()->GetGravity(), b2Vec2(3, 4));
    EXPECT_NE(BodyOf(ball), nullptr);
}

TEST_F(PhysicsBuiltins, ScalesAndArgumentsThatAreNotFiniteNumbersAreRefused) {
    const double kInf = std::numeric_limits<double>::infinity();
    // The rows fix the order of checks as well as the texts. 0 and -1 are finite and get as far as
    // the scale check, while NaN is stopped earlier with the other text. 1e300 is finite as a
    // double but far above the largest float, about 3.4e38, so it counts as not finite too.
    const struct {
        const char* name;
        std::vector<double> args;
        const char* text;
    } cases[] = {
        {"physics_world_create", {0}, "physics_world_create: the scale must be a number above 0"},
        {"physics_world_create", {-1}, "physics_world_create: the scale must be a number above 0"},
        {"physics_world_create", {std::nan("")}, "physics_world_create: argument is not a finite number"},
        {"physics_world_gravity", {0, kInf}, "physics_world_gravity: argument is not a finite number"},
        {"physics_world_gravity", {1e300, 0}, "physics_world_gravity: argument is not a finite number"},
        {"physics_particle_create",
         {0, std::nan(""), 0, 0, 0, 0, 1, 0},
         "physics_particle_create: argument is not a finite number"},
        {"physics_joint_set_value", {1, 7, -kInf}, "physics_joint_set_value: argument is not a finite number"},
    };
    // Taken before the refused calls, so that the comparison after the loop shows that none of
    // them changed the gravity in part, for example by setting x before y was checked.
    const b2Vec2 gravity = World()->World()->GetGravity();
    for (const auto& c : cases) {
        ClearReports();
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        Call(c.name, args);
        EXPECT_TRUE(ReportedOnly(c.text)) << c.name;
    }
    EXPECT_FLOAT_EQ(World()->Scale(), 0.1f);
    EXPECT_EQ(World()->World()->GetGravity(), gravity);
    EXPECT_EQ(World()->Particles().Count(), 0);
    // A refused create answers -1 and not 0, because 0 is a valid answer: it is the index of the
    // first particle.
    EXPECT_EQ(Number("physics_particle_create", {N(0), N(kInf), N(0), N(0), N(0), N(0), N(1), N(0)}), -1);
}

// Finite values the library cannot compute with are refused too: a scale of 1e30 would put bodies
// at 1e32 metres, where the library's time-of-impact check fails and ends the process.
TEST_F(PhysicsBuiltins, ValuesBeyondTheWorldsLimitsAreRefused) {
    // One instance with a body is enough: it serves as both ends of the joint below and then as
    // the target of the forces.
    CInstance* box = Make(kLoner, 100, 100);
    ClearReports();
    Call("physics_world_create", {N(1e30)});
    EXPECT_TRUE(ReportedOnly("physics_world_create: argument is out of range"));
    EXPECT_FLOAT_EQ(World()->Scale(), 0.1f);
    ClearReports();
    // 2e10 fits in a float, so it passes the finite check and is stopped by the limit on size,
    // which has its own text.
    Call("physics_world_gravity", {N(0), N(2e10)});
    EXPECT_TRUE(ReportedOnly("physics_world_gravity: argument is out of range"));
    // Within the argument limit, but a place outside the world: the joint is not made.
    ClearReports();
    Call("physics_world_create", {N(1e9)});
    // The anchor of 1e9 pixels at a scale of 1e9 metres per pixel lies at 1e18 metres. Each factor
    // is acceptable alone, so the product has to be checked after the conversion.
    EXPECT_EQ(Number("physics_joint_distance_create", {N(box->id), N(box->id), N(1e9), N(0), N(0), N(0), N(0)}), -1);
    // The scale has to go back to 0.1 before the force calls, or their point at 100 pixels would
    // lie 1e11 metres away.
    Call("physics_world_create", {N(0.1)});
    // A force that would give the body an impossible speed is not applied.
    World()->SetGravity(0, 0);
    // The speed before the forces, to tell at the end whether any of them took effect.
    const b2Vec2 before = BodyOf(box)->body->GetLinearVelocity();
    // A mass of 1e-9 makes ordinary forces extreme: 1e5 divided by 1e-9 is an acceleration of
    // 1e14.
    Call("physics_mass_properties", {N(1e-9), N(0), N(0), N(1e-9)}, box);
    // Each force adds 1e14 m/s in a second at this mass: ten of them reach the limit, the rest wait.
    for (int i = 0; i < 20; ++i) Call("physics_apply_force", {N(100), N(100), N(1e5), N(0)}, box);
    // Ten forces of 1e5 add up to 1e6. The other ten calls leave the sum untouched instead of
    // clamping it or clearing it.
    EXPECT_FLOAT_EQ(BodyOf(box)->forceX, 1e6f);
    // At this mass the impulse alone would change the speed by 9e9 / 1e-9 = 9e18 m/s, so it has to
    // be held back for the speed check after the steps to pass.
    Call("physics_apply_impulse", {N(100), N(100), N(9e9), N(0)}, box);
    Steps(2);
    EXPECT_TRUE(BodyOf(box)->body->GetLinearVelocity().IsValid());
    EXPECT_LE(std::fabs(BodyOf(box)->body->GetLinearVelocity().x), PHYSICS_SPEED_LIMIT);
    // A body that never moved would pass the two checks above, so this one rules out that every
    // force was thrown away.
    EXPECT_NE(BodyOf(box)->body->GetLinearVelocity().x, before.x) << "the first forces were applied";
}

TEST_F(PhysicsBuiltins, FixtureDefinitionsNeedTheirIdAndForShapesTheWorld) {
    // Each setter looks up the fixture before it does anything else, so an unknown id gives the
    // same text for all of them, whether they set a material or a shape.
    const char* const setters[] = {"physics_fixture_set_kinematic",
                                   "physics_fixture_set_awake",
                                   "physics_fixture_set_density",
                                   "physics_fixture_set_restitution",
                                   "physics_fixture_set_friction",
                                   "physics_fixture_set_collision_group",
                                   "physics_fixture_set_sensor",
                                   "physics_fixture_set_linear_damping",
                                   "physics_fixture_set_angular_damping",
                                   "physics_fixture_set_circle_shape",
                                   "physics_fixture_set_box_shape",
                                   "physics_fixture_set_edge_shape",
                                   "physics_fixture_set_polygon_shape",
                                   "physics_fixture_set_chain_shape",
                                   "physics_fixture_add_point"};
    for (const char* name : setters) {
        ClearReports();
        Call(name, {N(-5), N(1), N(1), N(1), N(1)});
        EXPECT_TRUE(ReportedOnly("The physics fixture does not exist")) << name;
    }
    ClearReports();
    // Deleting an unknown id is the exception: it answers 0 and reports nothing, so deleting twice
    // is harmless to a script.
    EXPECT_EQ(Number("physics_fixture_delete", {N(-5)}), 0);
    EXPECT_TRUE(Reports().empty());
    const double id = Number("physics_fixture_create");
    // The group is cut to a signed 16-bit number, as the library's filter stores it: 0x18000 keeps
    // its low bits 0x8000, which read as -32768.
    Call("physics_fixture_set_collision_group", {N(id), N(0x18000)});
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(id))->def.filter.groupIndex, -32768);
    // Shape sizes come in pixels and are stored in metres: 20 pixels at a scale of 0.1 are a
    // radius of 2.
    Call("physics_fixture_set_circle_shape", {N(id), N(20)});
    EXPECT_FLOAT_EQ(PhysicsFixture_Find(static_cast<int32_t>(id))->Shape()->m_radius, 2.0f);
    // The definition holds a circle by now, and a circle takes no points, so the call is refused
    // even though the point itself is ordinary.
    Call("physics_fixture_add_point", {N(id), N(1), N(1)});
    EXPECT_TRUE(
        ReportedOnly("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"));
    // The definition outlives the room: its id is still found below, so the reports are about the
    // missing world and not about a missing fixture. The scale comes from the world, which is why
    // sizes cannot be converted without one.
    PhysicsBuiltins_GoToPlainRoom();
    for (const char* name : {"physics_fixture_set_circle_shape", "physics_fixture_set_box_shape",
                             "physics_fixture_set_edge_shape", "physics_fixture_add_point"}) {
        ClearReports();
        Call(name, {N(id), N(1), N(1), N(1), N(1)});
        EXPECT_TRUE(ReportedOnly("The current room does not have a physics world representation")) << name;
    }
    ClearReports();
    Call("physics_fixture_set_density", {N(id), N(3)});
    EXPECT_TRUE(Reports().empty()) << "the material needs no world";
    // Binding without a world answers -1, the same as binding to nobody, but it also reports. Only
    // the report tells the two apart.
    EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(-3)}), -1);
    EXPECT_TRUE(ReportedOnly("Cannot bind a fixture if no physics world exists for the current room"));
    // Definitions do not belong to a world and stay until deleted, so the test removes its own.
    PhysicsFixture_Delete(static_cast<int32_t>(id));
}

// A bind answers the number that the new fixture got on the instance walked last. Numbers count
// from 0 on each instance, and an instance without a body gets one with its first fixture.
TEST_F(PhysicsBuiltins, BindingWalksTheTargetAndAnswersTheLastNumber) {
    CInstance* first = Make(kPlain, 100, 100);
    CInstance* second = Make(kPlain, 200, 100);
    const double id = Number("physics_fixture_create");
    Call("physics_fixture_set_box_shape", {N(id), N(4), N(4)});
    EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(kBall)}), -1) << "no instances: nothing";
    EXPECT_TRUE(Reports().empty());
    // -2 stands for the other instance, here the second, so the caller itself stays without a
    // body.
    EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(-2)}, first, second), 0);
    EXPECT_EQ(BodyOf(first), nullptr);
    ASSERT_NE(BodyOf(second), nullptr);
    // -3 walks all instances. The first gets its fixture 0 and the second its fixture 1, and the
    // answer of 1 shows that the second was walked last.
    EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(-3)}), 1) << "the second's second fixture";
    ASSERT_NE(BodyOf(first), nullptr);
    // With the second marked, only the first is bound and gets its fixture 1. Had the second been
    // walked too, it would have got number 2 and that would be the answer.
    second->marked = 1;
    EXPECT_EQ(Number("physics_fixture_bind", {N(id), N(-3)}), 1) << "the first's; the marked one is passed";
    second->marked = 0;
    PhysicsFixture_Delete(static_cast<int32_t>(id));
}

// The answers without a body differ by kind: the getters give -1, and the calls that act or set
// give 0. All of them report the same text.
TEST_F(PhysicsBuiltins, BodyBuiltinsNeedABodyAndSomeAWorld) {
    CInstance* plain = Make(kPlain, 100, 100);
    const struct {
        const char* name;
        double result;
    } cases[] = {
        {"physics_apply_force", 0},       {"physics_apply_impulse", 0},       {"physics_apply_angular_impulse", 0},
        {"physics_apply_local_force", 0}, {"physics_apply_local_impulse", 0}, {"physics_apply_torque", 0},
        {"physics_mass_properties", 0},   {"physics_test_overlap", 0},        {"physics_get_friction", -1},
        {"physics_get_density", -1},      {"physics_get_restitution", -1},    {"physics_set_friction", 0},
        {"physics_set_density", 0},       {"physics_set_restitution", 0},
    };
    for (const auto& c : cases) {
        ClearReports();
        EXPECT_EQ(Number(c.name, {N(0), N(0), N(0), N(0)}, plain), c.result) << c.name;
        EXPECT_TRUE(ReportedOnly("The instance does not have an associated physics representation")) << c.name;
    }
    ClearReports();
    // Drawing is left out of the table because a missing body is no error for it.
    Call("physics_draw_debug", {}, plain);
    EXPECT_TRUE(Reports().empty()) << "no body: nothing to draw, nothing said";
    // The world exists here but no instance has a fixture to remove, which gives -1 in silence.
    // Without a world the same call also reports, as the test on removing fixtures shows.
    EXPECT_EQ(Number("physics_remove_fixture", {N(-3), N(0)}), -1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(PhysicsBuiltins, ForcesImpulsesAndPropertiesReachTheBody) {
    CInstance* box = Make(kLoner, 100, 100);
    World()->SetGravity(0, 0);
    b2Body* body = BodyOf(box)->body;
    const b2Vec2 centre = body->GetWorldCenter();
    // The impulse is applied at the centre of mass, so it adds no spin and the speed is simply
    // impulse over mass. The centre is in metres and the call takes pixels, hence the factor 10
    // for a scale of 0.1.
    Call("physics_apply_impulse", {N(centre.x * 10), N(centre.y * 10), N(2), N(0)}, box);
    EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f / body->GetMass(), 1e-5f);
    Call("physics_apply_angular_impulse", {N(1)}, box);
    EXPECT_GT(body->GetAngularVelocity(), 0.0f);
    EXPECT_NEAR(Number("physics_get_friction", {N(0)}, box), 0.5, 1e-6);
    // 0 here differs from the -1 given for an instance without a body: the body is there, only the
    // fixture number is unused.
    EXPECT_EQ(Number("physics_get_friction", {N(7)}, box), 0) << "a number that holds no fixture";
    Call("physics_set_density", {N(0), N(4)}, box);
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetDensity(), 4.0f);
    // The box is 1.6 metres on a side, so the mass is 4 * 2.56 = 10.24. Setting a density alone
    // does not update the mass in the library, so the built-in has to have it recalculated.
    EXPECT_NEAR(body->GetMass(), 4.0f * 1.6f * 1.6f, 1e-4f) << "the mass follows the density";
    // Refused: a negative density (the library's own check), and inertia about the centre under 0.
    Physics_InstallErrorHandler();
    ClearReports();
    Call("physics_set_density", {N(0), N(-1)}, box);
    // With the handler installed, a failed library check becomes a report whose text is the
    // checked expression itself, and the process goes on.
    EXPECT_TRUE(ReportedOnly("b2IsValid(density) && density >= 0.0f"));
    ClearReports();
    const float inertia = body->GetInertia();
    // The library subtracts mass times the squared distance of the centre from the inertia given.
    // With mass 1 and inertia 5, a centre more than about 2.2 metres away leaves less than 0.
    Call("physics_mass_properties", {N(1), N(100), N(0), N(5)}, box);
    EXPECT_TRUE(ReportedOnly("m_I > 0.0f"));
    EXPECT_EQ(body->GetInertia(), inertia);
    ClearReports();
    // With the centre at the body's origin nothing is subtracted, so the same inertia of 5 is
    // accepted.
    Call("physics_mass_properties", {N(2), N(0), N(0), N(5)}, box);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_TRUE(Reports().empty());
}

// The caller's fixtures are tested as if the caller stood at the given place and angle; the caller
// itself is not moved. At 150 the boxes, 16 pixels wide, are 50 pixels apart and miss each other.
TEST_F(PhysicsBuiltins, OverlapTestsPlaceTheCallersFixturesAgainstTheTargets) {
    CInstance* a = Make(kLoner, 100, 100);
    CInstance* b = Make(kLoner, 200, 100);
    EXPECT_EQ(Number("physics_test_overlap", {N(200), N(100), N(0), N(b->id)}, a), 1);
    EXPECT_EQ(Number("physics_test_overlap", {N(150), N(100), N(0), N(b->id)}, a), 0);
    EXPECT_EQ(Number("physics_test_overlap", {N(100), N(100), N(0), N(-1)}, a), 1) << "itself where it is";
    // An object as the target matches when one of its instances overlaps. Here it is b, since the
    // caller's own body is still at 100.
    EXPECT_EQ(Number("physics_test_overlap", {N(200), N(100), N(0), N(kLoner)}, a), 1);
}

// The answer is 1 when the number was found and removed, and 0 when the body no longer holds it.
// Without a world it is -1, with the same text that binding uses.
TEST_F(PhysicsBuiltins, RemovingFixturesTellsAboutTheLastInstance) {
    CInstance* a = Make(kLoner, 100, 100);
    Make(kPlain, 200, 100);
    EXPECT_EQ(Number("physics_remove_fixture", {N(a->id), N(0)}), 1);
    EXPECT_EQ(Number("physics_remove_fixture", {N(a->id), N(0)}), 0);
    PhysicsBuiltins_GoToPlainRoom();
    EXPECT_EQ(Number("physics_remove_fixture", {N(-3), N(0)}), -1);
    EXPECT_TRUE(ReportedOnly("Cannot bind a fixture if no physics world exists for the current room"));
}

// Three checks run in a fixed order: the first instance, the second instance, then whether both
// have bodies. Each round makes the earlier checks pass, so that the next one is the one that
// reports.
TEST_F(PhysicsBuiltins, JointCreatorsFindTheirInstancesInOrder) {
    CInstance* plain = Make(kPlain, 100, 100);
    CInstance* ball = Make(kBall, 200, 100);
    const struct {
        const char* name;
        int args;
    } creators[] = {
        {"physics_joint_distance_create", 7},  {"physics_joint_rope_create", 8},
        {"physics_joint_revolute_create", 11}, {"physics_joint_prismatic_create", 13},
        {"physics_joint_pulley_create", 12},   {"physics_joint_wheel_create", 12},
        {"physics_joint_gear_create", 5},      {"physics_joint_weld_create", 8},
        {"physics_joint_friction_create", 7},
    };
    for (const auto& c : creators) {
        // The remaining arguments are plain ones, because none of these failures gets as far as
        // reading them.
        std::vector<RValue> args(static_cast<size_t>(c.args), N(1));
        ClearReports();
        args[0] = N(kSensor); // an object without instances
        EXPECT_EQ(Number(c.name, args), -1) << c.name;
        EXPECT_TRUE(ReportedOnly("Unable to find instance: 3")) << c.name;
        ClearReports();
        args = std::vector<RValue>(static_cast<size_t>(c.args), N(1));
        // The first instance must be a real one now, or its own failure would hide the second
        // lookup.
        args[0] = N(ball->id);
        args[1] = N(123456);
        EXPECT_EQ(Number(c.name, args), -1) << c.name;
        EXPECT_TRUE(ReportedOnly("Unable to find instance: 123456")) << c.name;
        ClearReports();
        args = std::vector<RValue>(static_cast<size_t>(c.args), N(1));
        args[0] = N(ball->id);
        args[1] = N(plain->id);
        EXPECT_EQ(Number(c.name, args), -1) << c.name;
        // The rope joint reports under a name that differs from the one it is called by, so it
        // needs its own expected text.
        const std::string name =
            std::string(c.name) == "physics_joint_rope_create" ? "physics_rope_distance_create" : c.name;
        EXPECT_TRUE(ReportedOnly(name + ": An instance does not have an associated physics representation")) << c.name;
    }
    ClearReports();
    // Both instances have bodies, so the gear gets past the instance checks and fails on the first
    // of the two joints it is to connect.
    EXPECT_EQ(Number("physics_joint_gear_create", {N(ball->id), N(ball->id), N(424242), N(1), N(1)}), -1);
    EXPECT_TRUE(ReportedOnly("A joint does not exist"));
    PhysicsBuiltins_GoToPlainRoom();
    ClearReports();
    EXPECT_EQ(Number("physics_joint_delete", {N(1)}), 0);
    EXPECT_TRUE(ReportedOnly("The current room does not have a physics world representation"));
}

// ---- particles ---------------------------------------------------------------------------------------------

TEST_F(PhysicsBuiltins, EveryParticleMemberWithoutAWorldSaysItsNameAndTheValueOnesAnswerMinusOne) {
    PhysicsBuiltins_GoToPlainRoom();
    // The names come from the family table, so a new particle member is tested without an entry
    // here. It only needs one if its reported name or its answer departs from the rules below.
    const FamilyTable family = Family_Physics();
    int particleMembers = 0;
    for (size_t i = 0; i < family.count; ++i) {
        const std::string name = family.rows[i].name;
        if (name.rfind("physics_particle_", 0) != 0) continue;
        ++particleMembers;
        // Most members report the name they are called by. The getters of the five settings drop
        // the "get_", so physics_particle_get_radius reports physics_particle_radius().
        std::string reported = name;
        if (name == "physics_particle_draw" || name == "physics_particle_draw_ext") reported = "physics_particles_draw";
        if (name == "physics_particle_get_data") reported = "physics_particle_data";
        for (const char* setting : {"max_count", "radius", "density", "damping", "gravity_scale"}) {
            if (name == std::string("physics_particle_get_") + setting)
                reported = std::string("physics_particle_") + setting;
        }
        // Members that give a value answer -1 without a world and the others answer 0, so a script
        // can tell a failure from a count of 0.
        const bool returns = name == "physics_particle_create" || name == "physics_particle_get_group_flags" ||
                             name == "physics_particle_count" || name.find("_get_data") != std::string::npos ||
                             name == "physics_particle_group_end" || name == "physics_particle_group_count" ||
                             name.rfind("physics_particle_group_get_", 0) == 0 ||
                             name.rfind("physics_particle_get_", 0) == 0;
        ClearReports();
        const double value =
            Number(name.c_str(), std::vector<RValue>(static_cast<size_t>(family.rows[i].argCount), N(1)));
        EXPECT_EQ(value, returns ? -1.0 : 0.0) << name;
        EXPECT_TRUE(ReportedOnly(reported + "() The current room does not have a physics world representation"))
            << name;
    }
    // Guards the loop itself: if the prefix matched nothing, every check above would be skipped
    // and the test would still pass.
    EXPECT_EQ(particleMembers, 44);
}

TEST_F(PhysicsBuiltins, ParticleMembersWorkInPixelsAndAnswerAsTheyShould) {
    EXPECT_EQ(Number("physics_particle_count"), 0);
    EXPECT_EQ(Number("physics_particle_create", {N(0), N(100), N(100), N(0), N(0), N(255), N(1), N(3)}), 0);
    EXPECT_FLOAT_EQ(World()->Particles().Position(0).x, 10.0f);
    // A list of five numbers makes two points: no region, nothing deleted.
    const int32_t list = DS_ListCreate();
    // The sixth number, added further down, completes the triangle (90, 90), (110, 90), (110,
    // 110). The particle at (100, 100) lies on its long side and counts as inside.
    for (double v : {90.0, 90.0, 110.0, 90.0, 110.0}) DS_ListTable().Get(list)->Add(make_real(v));
    Call("physics_particle_delete_region_poly", {N(list)});
    EXPECT_EQ(World()->Particles().Flags(0), 0u);
    DS_ListTable().Get(list)->Add(make_real(110.0));
    Call("physics_particle_delete_region_poly", {N(list)});
    // Deleting only marks the particle. It keeps its index until a later step, which is why its
    // flags can still be read here and its data below.
    EXPECT_EQ(World()->Particles().Flags(0), PHYSICS_PARTICLE_ZOMBIE);
    ClearReports();
    Call("physics_particle_delete_region_poly", {N(list + 100)});
    EXPECT_TRUE(ReportedOnly("Data structure with index does not exist."));
    DS_ListTable().Destroy(list);
    // The data built-in answers -1 even when it wrote.
    const int buffer = Buffer_Create(16, eBuffer_Grow, 1);
    EXPECT_EQ(Number("physics_particle_get_data", {N(buffer), N(16)}), -1);
    int32_t category = 0;
    // The buffer starts with the category of particle 0, the 3 given as the last argument when it
    // was created.
    std::memcpy(&category, Buffer_Get(buffer)->GetData(), 4);
    EXPECT_EQ(category, 3);
    ClearReports();
    EXPECT_EQ(Number("physics_particle_get_data", {N(buffer + 50), N(16)}), -1);
    EXPECT_TRUE(ReportedOnly("Illegal Buffer Index"));
    // Buffers outlive the room and the world, so the table is emptied before the next test.
    Buffer_FreeTable();
    // Settings: the radius in pixels, the rest as they are.
    Call("physics_particle_set_radius", {N(8)});
    EXPECT_FLOAT_EQ(World()->Particles().radius, 0.8f);
    EXPECT_NEAR(Number("physics_particle_get_radius"), 8.0, 1e-5);
    Call("physics_particle_set_gravity_scale", {N(0.5)});
    EXPECT_EQ(Number("physics_particle_get_gravity_scale"), 0.5);
    // Both ends of the range are tried: 0.04 pixels are 0.004 metres, above 0 but still too small,
    // and 2e8 pixels are 2e7 metres. A refused value keeps the last good radius of 0.8.
    for (const double radius : {0.0, -3.0, 0.04, 2e8}) {
        ClearReports();
        Call("physics_particle_set_radius", {N(radius)});
        EXPECT_TRUE(ReportedOnly("physics_particle_set_radius: the radius is out of range")) << radius;
        EXPECT_FLOAT_EQ(World()->Particles().radius, 0.8f) << radius;
    }
    // A group: the circle call reads its first argument only.
    Call("physics_particle_group_begin",
         {N(0), N(0), N(200), N(200), N(0), N(0), N(0), N(0), N(0xFFFFFF), N(1), N(1), N(0)});
    Call("physics_particle_group_circle", {N(30), N(99999)});
    EXPECT_EQ(Number("physics_particle_group_end"), 0);
    // Only a lower bound, because the exact number depends on how closely the circle is filled.
    EXPECT_GT(Number("physics_particle_group_count", {N(0)}), 10);
    // The centre comes back in pixels at the place given to the begin call, so metres do not leak
    // out to the script.
    EXPECT_NEAR(Number("physics_particle_group_get_centre_x", {N(0)}), 200.0, 1e-3);
    EXPECT_EQ(Number("physics_particle_group_count", {N(5)}), 0) << "a free slot";
    // Drawing with a sprite that does not exist draws nothing and says nothing.
    ClearReports();
    Call("physics_particle_draw", {N(0), N(0), N(77), N(0)});
    EXPECT_TRUE(Reports().empty());
}

} // namespace physics_builtins_test
