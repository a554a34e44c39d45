// Joints: creation of the nine kinds through the built-ins, their ids, the values codes 0 to 24
// read and write per kind, gear joints and the joints they lean on, and joint records leaving
// with their bodies and worlds.
#include "Physics_TestWorld.h"

#include "physics/Physics_Units.h"
#include "world/Instance_Commands.h"

#include <cmath>
#include <set>

namespace physics_joint_test {

using namespace physics_test;

// Gives each test a world without gravity that holds a ground instance and two boxes, a and b, 100
// pixels apart at the same height. Joints are made, read and written through the script built-ins,
// so the tests see the script's units and ids, then PhysicsJoint_Find leads from an id to the
// record and the library's joint behind it. Ten pixels make a metre here, which is why lengths
// differ by that factor between the two sides. Tests that expect a report clear the earlier ones
// first, because the reports add up over a test.
class PhysicsJoints : public PhysicsWorldTest {
protected:
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        // With no gravity, the bodies move only through their joints and motors. The rope test,
        // which needs a pull, turns it on again for itself.
        World()->SetGravity(0, 0);
        ground = Make(kPlain, 300, 300);
        BindBox(ground, 10, 10, 0);
        a = Make(kPlain, 100, 100);
        BindBox(a, 8, 8, 1);
        b = Make(kPlain, 200, 100);
        BindBox(b, 8, 8, 1);
    }
    // A joint of each kind between a and b (gear: between two revolute joints on the ground).
    double Create(PhysicsJointKind kind) {
        // The numbers passed below are the ones ValueCodesAnswerOnlyForTheirKinds reads back, so a
        // change here has to be made there too.
        const double ia = a->id, ib = b->id;
        switch (kind) {
        case PHYSICS_JOINT_DISTANCE:
            return Number("physics_joint_distance_create", {N(ia), N(ib), N(100), N(100), N(200), N(100), N(0)});
        case PHYSICS_JOINT_ROPE:
            return Number("physics_joint_rope_create", {N(ia), N(ib), N(100), N(100), N(200), N(100), N(150), N(0)});
        // Limits of -45 and 45 degrees with their switch on, then the motor's torque 10, speed 2
        // and switch. They come back through codes 19, 20, 21 and 10.
        case PHYSICS_JOINT_REVOLUTE:
            return Number("physics_joint_revolute_create",
                          {N(ia), N(ib), N(150), N(100), N(-45), N(45), N(1), N(10), N(2), N(1), N(0)});
        case PHYSICS_JOINT_PRISMATIC:
            return Number("physics_joint_prismatic_create",
                          {N(ia), N(ib), N(150), N(100), N(1), N(0), N(-10), N(10), N(1), N(10), N(2), N(1), N(0)});
        // The ground points lie at (100, 0) and (200, 0), straight above a at (100, 100) and b at
        // (200, 100), so each side of the pulley is 100 pixels long. The 1 before the last
        // argument is the ratio.
        case PHYSICS_JOINT_PULLEY:
            return Number("physics_joint_pulley_create",
                          {N(ia), N(ib), N(100), N(0), N(200), N(0), N(0), N(0), N(0), N(0), N(1), N(0)});
        case PHYSICS_JOINT_WHEEL:
            return Number("physics_joint_wheel_create",
                          {N(ia), N(ib), N(150), N(100), N(0), N(1), N(1), N(10), N(2), N(3), N(0.5), N(0)});
        case PHYSICS_JOINT_WELD:
            return Number("physics_joint_weld_create", {N(ia), N(ib), N(150), N(100), N(90), N(3), N(0.5), N(0)});
        // Force comes first and torque second, but their codes run the other way: the 4 reads back
        // as code 24 and the 5 as code 23.
        case PHYSICS_JOINT_FRICTION:
            return Number("physics_joint_friction_create", {N(ia), N(ib), N(150), N(100), N(4), N(5), N(0)});
        // Uses up three ids in a row: both revolute joints, then the gear. The gear deletion test
        // finds the first revolute joint as the gear's id minus 2, so no other joint may be
        // created in between.
        case PHYSICS_JOINT_GEAR: {
            const double one = Number("physics_joint_revolute_create",
                                      {N(ground->id), N(ia), N(100), N(100), N(0), N(0), N(0), N(0), N(0), N(0), N(0)});
            const double two = Number("physics_joint_revolute_create",
                                      {N(ground->id), N(ib), N(200), N(100), N(0), N(0), N(0), N(0), N(0), N(0), N(0)});
            return Number("physics_joint_gear_create", {N(ia), N(ib), N(one), N(two), N(2)});
        }
        }
        // Reached only for a kind without a case. The creators answer -1 for a refused joint as
        // well, so a caller's check for an id above 0 catches both.
        return -1;
    }
    double Get(double id, int code) { return Number("physics_joint_get_value", {N(id), N(code)}); }
    void Set(double id, int code, double value) { Call("physics_joint_set_value", {N(id), N(code), N(value)}); }

    CInstance* ground = nullptr;
    CInstance* a = nullptr;
    CInstance* b = nullptr;
};

// The loops below create one joint per entry, all on the same a and b and all alive together. The
// gear entry brings two revolute joints of its own, so nine entries make eleven joints.
const PhysicsJointKind kKinds[] = {PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_PRISMATIC, PHYSICS_JOINT_DISTANCE,
                                   PHYSICS_JOINT_PULLEY,   PHYSICS_JOINT_GEAR,      PHYSICS_JOINT_WHEEL,
                                   PHYSICS_JOINT_WELD,     PHYSICS_JOINT_FRICTION,  PHYSICS_JOINT_ROPE};

TEST_F(PhysicsJoints, EveryKindIsMadeWithTheNextIdAndItsKind) {
    double last = 0;
    for (PhysicsJointKind kind : kKinds) {
        const double id = Create(kind);
        // Greater, not exactly one more: the gear's two revolute joints take ids between the
        // previous kind's and its own. Starting from 0 also makes a refused creation, -1, fail
        // here.
        ASSERT_GT(id, last) << kind;
        last = id;
        const CPhysicsJoint* record = PhysicsJoint_Find(static_cast<int32_t>(id));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, kind);
    }
    EXPECT_TRUE(Reports().empty());
}

// Codes 7 to 24 answer for these kinds only; the rest answer 0.
TEST_F(PhysicsJoints, ValueCodesAnswerOnlyForTheirKinds) {
    const std::map<int, std::set<PhysicsJointKind>> answering = {
        {7, {PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_PRISMATIC, PHYSICS_JOINT_WHEEL}},
        {8, {PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_WELD}},
        {9, {PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_WHEEL}},
        {10, {PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_WHEEL}},
        {11, {PHYSICS_JOINT_PRISMATIC, PHYSICS_JOINT_WHEEL}},
        {12, {PHYSICS_JOINT_PRISMATIC, PHYSICS_JOINT_WHEEL}},
        {13, {PHYSICS_JOINT_PRISMATIC}},
        {14, {PHYSICS_JOINT_PRISMATIC}},
        {15, {PHYSICS_JOINT_DISTANCE, PHYSICS_JOINT_PULLEY}},
        {16, {PHYSICS_JOINT_PULLEY}},
        {17, {PHYSICS_JOINT_DISTANCE, PHYSICS_JOINT_WHEEL, PHYSICS_JOINT_WELD}},
        {18, {PHYSICS_JOINT_DISTANCE, PHYSICS_JOINT_WHEEL, PHYSICS_JOINT_WELD}},
        {19, {PHYSICS_JOINT_REVOLUTE}},
        {20, {PHYSICS_JOINT_REVOLUTE}},
        {21, {PHYSICS_JOINT_REVOLUTE}},
        {22, {PHYSICS_JOINT_ROPE}},
        {23, {PHYSICS_JOINT_FRICTION}},
        {24, {PHYSICS_JOINT_FRICTION}},
    };
    std::map<PhysicsJointKind, double> ids;
    for (PhysicsJointKind kind : kKinds) ids[kind] = Create(kind);
    Steps(3); // some motion, so that speeds, torques and forces are not all zero by chance
    for (const auto& [code, kinds] : answering) {
        for (PhysicsJointKind kind : kKinds) {
            // Only the kinds missing from a code's set are checked. A listed kind may rightly
            // answer 0 as well, so its values are tested one by one after the loop.
            if (kinds.count(kind) == 0) {
                EXPECT_EQ(Get(ids[kind], code), 0.0) << "code " << code << " kind " << kind;
            }
        }
    }
    // What the creators gave, read back in the script's units.
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_REVOLUTE], 19), -45.0, 1e-4);
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_REVOLUTE], 20), 45.0, 1e-4);
    // Values that pass through a conversion of degrees or pixels are compared with a tolerance.
    // Those stored as given, such as this switch, are compared exactly.
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_REVOLUTE], 21), 1.0);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_REVOLUTE], 10), 10.0);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_PRISMATIC], 14), 10.0);
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_ROPE], 22), 150.0, 1e-3);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_WHEEL], 18), 3.0);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_WHEEL], 17), 0.5);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_FRICTION], 24), 4.0);
    EXPECT_EQ(Get(ids[PHYSICS_JOINT_FRICTION], 23), 5.0);
    // The weld was given 90 degrees but answers in radians with the sign turned, about -1.5708.
    // The revolute limits above, by contrast, come back in degrees with their sign kept.
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_WELD], 8), -PHYSICS_PI / 2, 1e-6);
    // Codes 15 and 16 are the lengths of the pulley's two sides, from (100, 0) down to (100, 100)
    // and from (200, 0) down to (200, 100).
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_PULLEY], 15), 100.0, 1e-3);
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_PULLEY], 16), 100.0, 1e-3);
    // Codes 0 and 2 give the x of the first and second anchor, 100 and 200 as passed to the
    // creator.
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_DISTANCE], 0), 100.0, 1e-3);
    EXPECT_NEAR(Get(ids[PHYSICS_JOINT_DISTANCE], 2), 200.0, 1e-3);
}

// Every code set on every kind: those a kind takes read back, the others change nothing.
TEST_F(PhysicsJoints, ValueCodesSetOnlyWhatTheirKindsHave) {
    // code -> (kinds that take it, value set, value read back)
    struct Settable {
        std::set<PhysicsJointKind> kinds;
        double set, read;
    };
    // A code can be readable without being settable: 15 answers for a pulley too, but only a
    // distance joint takes it, and 8, 9, 13 and 16 are missing altogether. The revolute limits are
    // written in code order, (-45, 45) to (-90, 45) to (-90, 30), and stay in order throughout,
    // which the check for no reports at the end relies on.
    const std::map<int, Settable> settable = {
        {7, {{PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_PRISMATIC, PHYSICS_JOINT_WHEEL}, 1.5, 1.5}},
        {10, {{PHYSICS_JOINT_REVOLUTE, PHYSICS_JOINT_WHEEL}, 7, 7}},
        {14, {{PHYSICS_JOINT_PRISMATIC}, 6, 6}},
        {15, {{PHYSICS_JOINT_DISTANCE}, 5, 50}}, // metres in, pixels out
        {17, {{PHYSICS_JOINT_DISTANCE, PHYSICS_JOINT_WHEEL, PHYSICS_JOINT_WELD}, 0.25, 0.25}},
        {18, {{PHYSICS_JOINT_DISTANCE, PHYSICS_JOINT_WHEEL, PHYSICS_JOINT_WELD}, 4, 4}},
        {19, {{PHYSICS_JOINT_REVOLUTE}, -90, -90}},
        {20, {{PHYSICS_JOINT_REVOLUTE}, 30, 30}},
        {21, {{PHYSICS_JOINT_REVOLUTE}, 0.5, 0}}, // 0.5 is not above 0.5
        {22, {{PHYSICS_JOINT_ROPE}, 4, 40}},
        {23, {{PHYSICS_JOINT_FRICTION}, 2, 2}},
        {24, {{PHYSICS_JOINT_FRICTION}, 3, 3}},
    };
    for (PhysicsJointKind kind : kKinds) {
        const double id = Create(kind);
        for (int code = 0; code <= 24; ++code) {
            // No step is taken in this test, so a value that differs afterwards was changed by the
            // write and not by motion.
            const double before = Get(id, code);
            auto found = settable.find(code);
            const bool takes = found != settable.end() && found->second.kinds.count(kind) != 0;
            // 123 is a number that no creator above was given, so a write that wrongly got through
            // would show.
            Set(id, code, takes ? found->second.set : 123.0);
            if (takes) {
                EXPECT_NEAR(Get(id, code), found->second.read, 1e-4) << "code " << code << " kind " << kind;
            } else if (code != 4 && code != 5 && code != 6 && code != 9 && code != 13) {
                // Codes 4, 5, 6, 9 and 13 are written like the others, but what they read
                // afterwards is not compared.
                EXPECT_EQ(Get(id, code), before) << "code " << code << " kind " << kind;
            }
        }
    }
    EXPECT_TRUE(Reports().empty());
}

// Limits given lower above upper, at creation or by setting one of them, fail the check
// "lower <= upper", which the hook reports; the record keeps the script's values and the library
// holds them in order.
TEST_F(PhysicsJoints, LimitsInTheWrongOrderAreReportedAndKeepTheScriptsValues) {
    // The library's failed checks reach Reports through this handler, so it is installed before
    // the first bad joint is made.
    Physics_InstallErrorHandler();
    const double revolute = Number("physics_joint_revolute_create",
                                   {N(a->id), N(b->id), N(150), N(100), N(60), N(-30), N(1), N(0), N(0), N(0), N(0)});
    ASSERT_GT(revolute, 0);
    EXPECT_TRUE(ReportedOnly("lower <= upper ")) << "revolute creation";
    EXPECT_NEAR(Get(revolute, 19), 60.0, 1e-4);
    EXPECT_NEAR(Get(revolute, 20), -30.0, 1e-4);
    // The cast holds because the record was made by the revolute creator. It looks past the
    // record, which still answers 60 and -30, at the limits the solver works with.
    const auto* joint = static_cast<const b2RevoluteJoint*>(PhysicsJoint_Find(static_cast<int32_t>(revolute))->joint);
    EXPECT_LE(joint->GetLowerLimit(), joint->GetUpperLimit());
    Steps(2);
    EXPECT_EQ(Reports().size(), 1u) << "reported once, when given";

    ClearReports();
    const double prismatic = Number("physics_joint_prismatic_create", {N(a->id), N(b->id), N(150), N(100), N(1), N(0),
                                                                       N(10), N(-10), N(1), N(10), N(2), N(1), N(0)});
    ASSERT_GT(prismatic, 0);
    EXPECT_TRUE(ReportedOnly("lower <= upper ")) << "prismatic creation";
    const auto* slide = static_cast<const b2PrismaticJoint*>(PhysicsJoint_Find(static_cast<int32_t>(prismatic))->joint);
    // The script gave 10 and -10 pixels. The library holds them swapped and in metres, -1 and 1.
    EXPECT_FLOAT_EQ(slide->GetLowerLimit(), -1.0f);
    EXPECT_FLOAT_EQ(slide->GetUpperLimit(), 1.0f);

    // Setting one limit past the other: (-45, 45) -> (60, 45) is reported, (60, 90) is in order.
    ClearReports();
    const double set = Create(PHYSICS_JOINT_REVOLUTE);
    EXPECT_TRUE(Reports().empty());
    // Only the limit that is set changes: the upper one still reads 45 afterwards, which leaves
    // the pair out of order until code 20 is raised.
    Set(set, 19, 60);
    EXPECT_TRUE(ReportedOnly("lower <= upper ")) << "lower set above upper";
    EXPECT_NEAR(Get(set, 19), 60.0, 1e-4);
    EXPECT_NEAR(Get(set, 20), 45.0, 1e-4);
    ClearReports();
    Set(set, 20, 90);
    EXPECT_TRUE(Reports().empty()) << "back in order";
    Set(set, 20, 60);
    EXPECT_TRUE(Reports().empty()) << "equal limits are in order";
}

TEST_F(PhysicsJoints, ADistanceJointIsRigidWithoutAFrequencyAndSpringyWithOne) {
    const double id = Create(PHYSICS_JOINT_DISTANCE);
    auto* joint = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(static_cast<int32_t>(id))->joint);
    // The creator takes no frequency, so the joint starts rigid, with equal minimum and maximum
    // length.
    EXPECT_EQ(joint->GetMinLength(), joint->GetMaxLength());
    // Stiffness alone would not make a spring: Box2D applies it only while the minimum length is
    // below the maximum, so setting a frequency has to open that range too. Going back to 0 has to
    // undo both.
    Set(id, 18, 2);
    EXPECT_LT(joint->GetMinLength(), joint->GetMaxLength());
    EXPECT_GT(joint->GetStiffness(), 0.0f);
    Set(id, 18, 0);
    EXPECT_EQ(joint->GetMinLength(), joint->GetMaxLength());
    EXPECT_EQ(joint->GetStiffness(), 0.0f);
}

TEST_F(PhysicsJoints, ARopeLetsItsBodiesNoFurtherApartThanItsLength) {
    World()->SetGravity(0, 10);
    // Both anchors sit at the positions of their instances, so the distance between the bodies is
    // the rope's own length. From (300, 300) to (100, 100) it is about 283 pixels, against a rope
    // of 250.
    const double id =
        Number("physics_joint_rope_create", {N(ground->id), N(a->id), N(300), N(300), N(100), N(100), N(250), N(0)});
    ASSERT_GT(id, 0);
    // a hangs from the ground on a 25 metre rope; it starts 28 metres away and swings in.
    Steps(180);
    // Body positions are in metres, hence 25 and not 250 below. The 0.2 allows for the solver
    // letting the rope stretch a little, and the lower bound of 20 shows that a still hangs near
    // the rope's end.
    const b2Vec2 d = BodyOf(a)->body->GetPosition() - BodyOf(ground)->body->GetPosition();
    EXPECT_LE(d.Length(), 25.0f + 0.2f);
    EXPECT_GT(d.Length(), 20.0f);
}

TEST_F(PhysicsJoints, AJointOfAnInstanceWithItselfIsRefused) {
    Physics_InstallErrorHandler();
    // The id -1 stands for the calling instance, here a, passed as the last argument. Both ends
    // therefore become the same body.
    EXPECT_EQ(Number("physics_joint_distance_create", {N(-1), N(-1), N(0), N(0), N(10), N(0), N(0)}, a), -1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("def->bodyA != def->bodyB"), std::string::npos);
    ClearReports();
    // The bodies differ this time, and it is the ratio of 0, the argument before the last, that
    // fails the check.
    EXPECT_EQ(Number("physics_joint_pulley_create",
                     {N(a->id), N(b->id), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0)}),
              -1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("ratio > b2_epsilon"), std::string::npos);
    // Neither refused joint may leave a record behind.
    EXPECT_EQ(PhysicsJoint_Count(), 0);
}

TEST_F(PhysicsJoints, GearJointsNeedRevoluteOrPrismaticJointsAndGoBeforeThem) {
    const double gear = Create(PHYSICS_JOINT_GEAR);
    ASSERT_GT(gear, 0);
    const double distance = Create(PHYSICS_JOINT_DISTANCE);
    const double revolute = Create(PHYSICS_JOINT_REVOLUTE);
    // One unsuitable joint is enough for a refusal: the second is a revolute joint, but the first
    // is a distance joint.
    EXPECT_EQ(Number("physics_joint_gear_create", {N(a->id), N(b->id), N(distance), N(revolute), N(1)}), -1);
    // The gear leans on its first joint: deleting that joint takes the gear with it.
    const int32_t first = static_cast<int32_t>(gear) - 2;
    ASSERT_NE(PhysicsJoint_Find(first), nullptr);
    // A Box2D gear joint keeps pointers to the two joints it couples and must be destroyed before
    // them, so deleting either one has to remove the gear first.
    Call("physics_joint_delete", {N(first)});
    EXPECT_EQ(PhysicsJoint_Find(first), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear)), nullptr);
    // Stepping afterwards would run into a gear left in the world with a joint that is gone.
    Steps(2);
    // Destroying the ground, which holds the second revolute joint a new gear leans on, takes that
    // gear too (the gear itself hangs on a and b).
    const double again = Create(PHYSICS_JOINT_GEAR);
    ASSERT_GT(again, 0);
    Physics_DestroyInstanceBody(ground);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(again)), nullptr);
    Steps(2);
}

TEST_F(PhysicsJoints, JointsLeaveWithTheirBodiesAndTheirWorld) {
    const double one = Create(PHYSICS_JOINT_DISTANCE);
    const double two = Create(PHYSICS_JOINT_WELD);
    // Joins the ground and b, so it has to outlive a and go only with the world.
    const double other =
        Number("physics_joint_distance_create", {N(ground->id), N(b->id), N(300), N(300), N(200), N(100), N(0)});
    // Destroying only marks the instance. Its body and joints are gone once the marked instances
    // have been removed.
    Command_InstanceDestroy(a);
    Room_Current()->RemoveMarkedInstances();
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(one)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(two)), nullptr);
    ASSERT_NE(PhysicsJoint_Find(static_cast<int32_t>(other)), nullptr);
    Run_SetFramePacing(false);
    // The request takes effect in the frame run next, which ends the old world and with it the
    // last joint.
    Run_EndGameRequest(kPlainRoom);
    Run_Frame();
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(other)), nullptr);
    EXPECT_EQ(PhysicsJoint_Count(), 0);
}

TEST_F(PhysicsJoints, AccessToAJointThatDoesNotExistIsReported) {
    // All three get the same three arguments, though only the setter needs the third. Each must
    // answer 0 as well as report.
    for (const char* name : {"physics_joint_enable_motor", "physics_joint_get_value", "physics_joint_set_value"}) {
        ClearReports();
        EXPECT_EQ(Number(name, {N(987654), N(1), N(1)}), 0.0) << name;
        EXPECT_TRUE(ReportedOnly("A joint does not exist")) << name;
    }
    ClearReports();
    // A script may still hold the id of a joint that went with its body or with another joint, so
    // deleting it again has to be harmless.
    Call("physics_joint_delete", {N(987654)});
    EXPECT_TRUE(Reports().empty()) << "deleting an unknown id is silent";
}

TEST_F(PhysicsJoints, MotorsAreSwitchedForTheKindsThatHaveThem) {
    const double id = Create(PHYSICS_JOINT_REVOLUTE);
    auto* joint = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(static_cast<int32_t>(id))->joint);
    // The joint was created with its motor on, so it is switched off first to make the later
    // switching on a real change.
    Call("physics_joint_enable_motor", {N(id), N(0)});
    EXPECT_FALSE(joint->IsMotorEnabled());
    // Put to sleep by hand, because a sleeping body is not simulated and the motor would turn
    // nothing: enabling the motor has to wake it.
    BodyOf(a)->body->SetAwake(false);
    Call("physics_joint_enable_motor", {N(id), N(1)});
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_TRUE(BodyOf(a)->body->IsAwake());
    const double weld = Create(PHYSICS_JOINT_WELD);
    // A weld has no motor, and the call passes over it without a report, unlike a call with an
    // unknown id.
    Call("physics_joint_enable_motor", {N(weld), N(1)});
    EXPECT_TRUE(Reports().empty());
}

} // namespace physics_joint_test
