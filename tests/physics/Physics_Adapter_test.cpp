// What the adapter over Box2D adds: 32-bit filtering decided by our contact filter, the pre-tests
// of the library's checks (which abort the process in Debian's build), the check hook's reports,
// and springs given as frequency and damping ratio.
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"

#include "core/Error_Runtime.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace physics_adapter_test {

// Collects the texts the check hook hears, and restores the hook the test found.
class PhysicsAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is static and outlives each test, so it is emptied before the hook goes in.
        // Setting a hook returns the one before it, which TearDown puts back.
        Heard().clear();
        saved_ = Physics_SetCheckHook(&Hear);
    }
    void TearDown() override { Physics_SetCheckHook(saved_); }
    // Hear is a static function with no test object to write to, so the list has to be reachable
    // without one.
    static std::vector<std::string>& Heard() {
        static std::vector<std::string> heard;
        return heard;
    }
    static void Hear(bool condition, const char* text) {
        // The hook receives the condition along with the text, so a check that holds must be
        // passed over here.
        if (!condition) Heard().emplace_back(text);
    }

private:
    PhysicsCheckHook saved_ = nullptr;
};

TEST_F(PhysicsAdapterTest, FilteringUsesAllThirtyTwoBitsAndTheGroup) {
    const struct {
        // When both groups are equal and not 0, the sign alone decides. Otherwise each category
        // must share a bit with the other side's mask. In the second case bit 20 is accepted one
        // way, but a's bit 31 is not in b's mask of bit 30, so the pair is refused.
        PhysicsFilterBits a;
        int16_t groupA;
        PhysicsFilterBits b;
        int16_t groupB;
        bool collide;
    } cases[] = {
        {{1u << 31, 1u << 20}, 0, {1u << 20, 1u << 31}, 0, true},  // bits above 16
        {{1u << 31, 1u << 20}, 0, {1u << 20, 1u << 30}, 0, false}, // one mask lacks the other
        {{0, 0}, 0, {1, 0xFFFFFFFFu}, 0, false},                   // no category: nothing
        {{0, 0}, 3, {0, 0}, 3, true},                              // a positive shared group wins
        {{1, 1}, -2, {1, 1}, -2, false},                           // a negative one never collides
        {{1, 1}, 2, {1, 1}, -2, true},                             // different groups: the masks
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhysicsFilter_ShouldCollide(c.a, c.groupA, c.b, c.groupB), c.collide)
            << c.a.category << " " << c.groupA << " " << c.b.category;
}

TEST_F(PhysicsAdapterTest, TheFilterBitsTravelInTheFixturesUserData) {
    b2World world(b2Vec2(0, 10));
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1;
    b2Fixture* fixture = body->CreateFixture(&circle, 0);
    // Box2D's own filter has 16 bits for category and mask, so the top bits of these values would
    // be lost there. The group fits its 16-bit field and is read back from the library's filter
    // data.
    PhysicsFilter_Set(fixture, {0x80000001u, 0x40000002u}, -7);
    const PhysicsFilterBits bits = PhysicsFilter_Bits(fixture);
    EXPECT_EQ(bits.category, 0x80000001u);
    EXPECT_EQ(bits.mask, 0x40000002u);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -7);
}

TEST_F(PhysicsAdapterTest, PolygonsTheLibraryWouldRefuseAreRefusedFirst) {
    const struct {
        // The third case lies on one line. In the fourth the points are 0.001 apart, close enough
        // for the library to merge them into one. The fifth keeps three points, but its area is
        // 0.5 x 1 x 0.0000001 = 0.00000005, below b2_epsilon. The sixth has nine points, one more
        // than the library's limit of eight.
        std::vector<b2Vec2> points;
        bool accepted;
        const char* check;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, ""},
        {{{0, 0}, {1, 0}}, false, "3 <= count && count <= b2_maxPolygonVertices"},
        {{{0, 0}, {1, 0}, {2, 0}}, false, "the polygon is degenerate: its hull has fewer than 3 points"},
        {{{0, 0}, {0.001f, 0}, {0, 0.001f}}, false, "the polygon is degenerate: its hull has fewer than 3 points"},
        {{{0, 0}, {1, 0}, {0.5f, 0.0000001f}}, false, "area > b2_epsilon"},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}},
         false,
         "3 <= count && count <= b2_maxPolygonVertices"},
        {{{0, 0}, {1, 0}, {NAN, 1}}, false, "v.IsValid()"},
    };
    for (const auto& c : cases) {
        Heard().clear();
        EXPECT_EQ(PhysicsCheck_Polygon(c.points.data(), static_cast<int32_t>(c.points.size())), c.accepted) << c.check;
        if (!c.accepted) {
            // One report for each refusal: the tests must stop at the first failed check. This is
            // an ASSERT because the next line reads the first entry.
            ASSERT_EQ(Heard().size(), 1u);
            EXPECT_EQ(Heard()[0], c.check);
        }
    }
}

TEST_F(PhysicsAdapterTest, ChainsNeedSeparatePointsAndLoopsThreeOfThem) {
    const std::vector<b2Vec2> two = {{0, 0}, {1, 0}};
    // The second and third points are only 0.001 apart, which is within the library's tolerance
    // for equal points.
    const std::vector<b2Vec2> repeated = {{0, 0}, {1, 0}, {1, 0.001f}, {0, 1}};
    const std::vector<b2Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(PhysicsCheck_Chain(two.data(), 2, false));
    // The count passed decides, not the size of the vector: one point makes no edge.
    EXPECT_FALSE(PhysicsCheck_Chain(two.data(), 1, false));
    EXPECT_FALSE(PhysicsCheck_Chain(two.data(), 2, true));
    EXPECT_FALSE(PhysicsCheck_Chain(repeated.data(), 4, false));
    EXPECT_TRUE(PhysicsCheck_Chain(square.data(), 4, true));
    // The last point is 0.001 from the first. As a loop the closing edge is too short, while as an
    // open chain that edge does not exist and the same points pass.
    const std::vector<b2Vec2> closedOnItself = {{0, 0}, {1, 0}, {1, 1}, {0, 0.001f}};
    EXPECT_FALSE(PhysicsCheck_Chain(closedOnItself.data(), 4, true)) << "the loop's closing edge";
    EXPECT_TRUE(PhysicsCheck_Chain(closedOnItself.data(), 4, false));
    EXPECT_FALSE(PhysicsCheck_Edge(b2Vec2(1, 1), b2Vec2(1, 1)));
    // One report for each of the five refusals above, and none for the accepted shapes.
    EXPECT_EQ(Heard().size(), 5u);
}

TEST_F(PhysicsAdapterTest, MassDataMustLeaveAnInertiaAboutTheCentre) {
    const struct {
        float mass, cx, cy, inertia;
        bool fixedRotation, accepted;
    } cases[] = {
        {2, 0, 0, 1, false, true},    {2, 1, 0, 1, false, false},    // 1 - 2 x 1 <= 0
        {2, 1, 0, 2, false, false},                                  // exactly 0
        {2, 1, 0, 2.5f, false, true}, {0, 1, 0, 0.5f, false, false}, // a mass of 0 counts as 1
        {2, 1, 0, 1, true, true},                                    // fixed rotation: the inertia is not used
        {2, 5, 0, 0, false, true},                                   // no inertia given
    };
    // The inertia is given about the body's origin, and the library subtracts mass x distance² to
    // move it to the centre. With mass 2 at distance 1, an inertia of 2.5 leaves 0.5 and passes,
    // while 2 leaves 0 and is refused.
    for (const auto& c : cases) {
        b2MassData data;
        data.mass = c.mass;
        data.center.Set(c.cx, c.cy);
        data.I = c.inertia;
        EXPECT_EQ(PhysicsCheck_MassData(data, c.fixedRotation), c.accepted) << c.mass << " " << c.inertia;
    }
}

TEST_F(PhysicsAdapterTest, ABodysMassIsTestedAsTheLibraryWillComputeIt) {
    b2PolygonShape near;
    near.SetAsBox(1, 1);
    b2PolygonShape far;
    // A sliver far from the origin: its inertia about the centre is lost to rounding.
    far.SetAsBox(0.001f, 0.001f, b2Vec2(1000.0f, 1000.0f), 0.0f);
    EXPECT_TRUE(PhysicsCheck_BodyMass({{&near, 1.0f}}, b2_dynamicBody, false));
    // The box has sides of 0.002 and a mass of 0.000004. About the origin its inertia is close to
    // 8, while the part about its own centre is far smaller than the rounding of a float that
    // size.
    EXPECT_FALSE(PhysicsCheck_BodyMass({{&far, 1.0f}}, b2_dynamicBody, false));
    // The same shape passes on a static body, which is not weighed, and below with fixed rotation,
    // which needs no inertia.
    EXPECT_TRUE(PhysicsCheck_BodyMass({{&far, 1.0f}}, b2_staticBody, false));
    EXPECT_TRUE(PhysicsCheck_BodyMass({{&far, 1.0f}}, b2_dynamicBody, true));
    b2PolygonShape flat;
    // A half width of 0 gives an area of 0, so any density above 0 leads to a mass that cannot be
    // computed.
    flat.SetAsBox(0.0f, 1.0f);
    EXPECT_FALSE(PhysicsCheck_BodyMass({{&flat, 1.0f}}, b2_dynamicBody, false));
    EXPECT_TRUE(PhysicsCheck_BodyMass({{&flat, 0.0f}}, b2_dynamicBody, false)) << "weightless parts are not weighed";
}

TEST_F(PhysicsAdapterTest, BodyDefinitionsNeedFiniteValuesAndNonNegativeDamping) {
    b2BodyDef def;
    EXPECT_TRUE(PhysicsCheck_BodyDef(def));
    def.linearDamping = -1;
    EXPECT_FALSE(PhysicsCheck_BodyDef(def));
    // Made valid again, so that the second refusal can only come from the position.
    def.linearDamping = 0;
    def.position.Set(INFINITY, 0);
    EXPECT_FALSE(PhysicsCheck_BodyDef(def));
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[0], "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
    EXPECT_EQ(Heard()[1], "bd->position.IsValid()");
}

// The reason for the pre-tests: Debian's library aborts on a failed check.
void PhysicsAdapter_SetDegeneratePolygon() {
    b2PolygonShape polygon;
    const b2Vec2 line[3] = {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0)};
    polygon.Set(line, 3);
}

TEST(PhysicsAdapterDeathTest, TheLibraryAbortsOnADegeneratePolygon) {
    // In this style the child process starts the test program anew instead of continuing from a
    // bare fork, which is more reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in the child, so the abort ends that process and the remaining tests go on.
    EXPECT_DEATH(PhysicsAdapter_SetDegeneratePolygon(), "");
}

TEST_F(PhysicsAdapterTest, TheReportingHookSaysTheChecksTextAsANonFatalError) {
    ConsoleCapture console;
    Error_ResetState();
    // Replaces the fixture's recording hook for this test, so the failure goes to the console and
    // not to the list. TearDown restores the hook from before the test.
    Physics_InstallErrorHandler();
    Physics_CheckFailed("lower <= upper");
    // A condition that holds must stay silent, which is why exactly one report is expected below.
    Physics_ReportError(true, "never reported");
    const std::vector<std::string> reports = ConsoleErrorReports(console.error.text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("lower <= upper \n"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find("FATAL"), std::string::npos);
    // Clears the error state that the report left behind, so that later tests do not start with
    // it.
    Error_ResetState();
}

TEST_F(PhysicsAdapterTest, WithoutTheHookAFailedCheckSaysNothing) {
    ConsoleCapture console;
    // With no hook set, a failed check must return quietly and not call through the null pointer.
    Physics_SetCheckHook(nullptr);
    Physics_CheckFailed("lower <= upper");
    EXPECT_TRUE(console.error.text.empty());
}

TEST_F(PhysicsAdapterTest, SpringsAreStiffnessAndDampingOfTheBodiesMasses) {
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* a = world.CreateBody(&def);
    b2Body* b = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1;
    a->CreateFixture(&circle, 1);
    b->CreateFixture(&circle, 1);
    // Both start at -1, so the zeros expected for a frequency of 0 show that the function wrote
    // them.
    float stiffness = -1, damping = -1;
    PhysicsSpring_Linear(0.0f, 0.5f, a, b, &stiffness, &damping);
    EXPECT_EQ(stiffness, 0.0f);
    EXPECT_EQ(damping, 0.0f);
    PhysicsSpring_Linear(2.0f, 0.5f, a, b, &stiffness, &damping);
    // Both bodies weigh pi: the pair's mass is pi / 2, omega = 4 pi.
    const float mass = b2_pi / 2.0f, omega = 2.0f * b2_pi * 2.0f;
    // Stiffness is mass x omega², about 248.05 here, and damping is 2 x mass x ratio x omega,
    // about 19.74. The stiffness is the larger number and gets the wider tolerance.
    EXPECT_NEAR(stiffness, mass * omega * omega, 1e-3f);
    EXPECT_NEAR(damping, 2.0f * mass * 0.5f * omega, 1e-4f);
}

} // namespace physics_adapter_test
