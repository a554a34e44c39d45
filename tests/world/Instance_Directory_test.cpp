// Variable access and with-blocks over real instances: ids are looked up in the id hash,
// marked and deactivated instances are skipped, object scopes use the objects' lists.
#include "world/Instance_TestObjects.h"

#include "core/Compiled_Code.h"
#include "core/Error_Runtime.h"
#include "core/Variable_Access.h"
#include "core/Variable_Ids.h"

#include <string>
#include <vector>

namespace {

// Reads in this file pass the bare slot, 2, while writes pass the full variable id,
// VARIABLE_SLOT_BASE + 2. The two forms are not interchangeable.
constexpr int32_t kHp = 2;
constexpr int32_t kHpId = VARIABLE_SLOT_BASE + kHp;

std::vector<std::string> s_directoryErrors;
// The reporter is a plain function without access to the fixture, so messages go to a vector at
// namespace scope. It outlives each test, which is why SetUp empties it.
void DirectoryCollectError(const char* message) {
    s_directoryErrors.emplace_back(message);
}

// Objects are numbered in the order they are added: obj_enemy 0, its child obj_boss 1, obj_empty
// 2. The case tables use these numbers and the ids 100000 to 100002 directly, so adding or
// spawning anything earlier in SetUp would shift them.
class InstanceDirectory : public InstanceWorld {
protected:
    ErrorReporter savedReporter = nullptr;
    int32_t enemy = -1, boss = -1, empty = -1;
    CInstance* e1 = nullptr;
    CInstance* e2 = nullptr;
    CInstance* b1 = nullptr;

    void SetUp() override {
        InstanceWorld::SetUp();
        s_directoryErrors.clear();
        savedReporter = Error_SetReporter(&DirectoryCollectError);
        enemy = objects.AddObject("obj_enemy");
        boss = objects.AddObject("obj_boss", enemy);
        empty = objects.AddObject("obj_empty");
        e1 = Spawn(enemy);
        e2 = Spawn(enemy);
        b1 = Spawn(boss);
        // Values come from the id: 100000 holds 1, 100001 holds 2 and 100002 holds 3, so a value
        // read back tells which instance answered. Writing through the slot pointer keeps the
        // setup independent of Variable_SetValue.
        for (CInstance* i : {e1, e2, b1}) *i->GetSlotRef(kHp) = make_real(i->id - INSTANCE_ID_FIRST + 1);
    }
    void TearDown() override {
        Error_SetReporter(savedReporter);
        InstanceWorld::TearDown();
    }
    double Hp(CInstance* i) { return i->GetSlotRef(kHp)->real; }
};

TEST_F(InstanceDirectory, ReadsByIdAndObject) {
    struct Case {
        const char* name;
        int32_t scope;
        bool found;
        double hp;
    };
    const Case cases[] = {
        {"instance id", 100001, true, 2},          {"boss by id", 100002, true, 3},
        {"unknown id", 100077, false, 0},          {"object: first of its list", 0, true, 1},
        {"object without instances", 2, false, 0}, {"object that does not exist", 9, false, 0},
        {"all: first active", SCOPE_ALL, true, 1},
    };
    for (const Case& c : cases) {
        RValue out = make_undefined();
        EXPECT_EQ(Variable_GetSlot(c.scope, kHp, ARRAY_INDEX_NONE, out), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(out.real, c.hp) << c.name;
        }
        RValue_Free(out);
    }
    // A marked instance is no longer found by its id or its object.
    e1->marked = 1;
    // With e1 marked, object 0 now answers with e2, hence the 2 below. ASSERT stops the test
    // before out.real is read from a value that was never filled in.
    RValue out = make_undefined();
    EXPECT_FALSE(Variable_GetSlot(100000, kHp, ARRAY_INDEX_NONE, out));
    ASSERT_TRUE(Variable_GetSlot(0, kHp, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 2);
    // A deactivated one is still read by id, but not through its object.
    e2->deactivated = 1;
    ASSERT_TRUE(Variable_GetSlot(100001, kHp, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 2);
    RValue_Free(out);
}

TEST_F(InstanceDirectory, WritesReachEveryMatchingInstance) {
    EXPECT_TRUE(Variable_SetValue(100002, kHpId, ARRAY_INDEX_NONE, make_real(50)));
    EXPECT_EQ(Hp(b1), 50);
    EXPECT_TRUE(Variable_SetValue(enemy, kHpId, ARRAY_INDEX_NONE, make_real(7)));
    EXPECT_EQ(Hp(e1), 7);
    EXPECT_EQ(Hp(e2), 7);
    // Three instances at 9 each give the 27 checked next.
    EXPECT_TRUE(Variable_SetValue(SCOPE_ALL, kHpId, ARRAY_INDEX_NONE, make_real(9)));
    EXPECT_EQ(Hp(e1) + Hp(e2) + Hp(b1), 27);
    // No message so far means that the two failing writes below account for the whole error list,
    // in their order. Only the object index has a name to report.
    EXPECT_TRUE(s_directoryErrors.empty());

    EXPECT_FALSE(Variable_SetValue(100050, kHpId, ARRAY_INDEX_NONE, make_real(1)));
    EXPECT_FALSE(Variable_SetValue(empty, kHpId, ARRAY_INDEX_NONE, make_real(1)));
    EXPECT_EQ(s_directoryErrors,
              (std::vector<std::string>{"Unable to find any instance for object index '100050'",
                                        "Unable to find any instance for object index '2' name 'obj_empty'"}));
}

TEST_F(InstanceDirectory, WithBlocksVisitRealInstances) {
    struct Case {
        const char* name;
        int32_t target;
        std::vector<int32_t> visited; // ids - 100000, in body order
    };
    const Case cases[] = {
        {"all", WITH_ALL, {2, 1, 0}}, {"object with its descendants", 0, {2, 1, 0}},
        {"child object", 1, {2}},     {"instance id", 100001, {1}},
        {"unknown id", 100099, {}},   {"object without instances", 2, {}},
        {"noone", WITH_NOONE, {}},    {"missing object", 40, {}},
    };
    CInstance* outerSelf = e1;
    CInstance* outerOther = e2;
    for (const Case& c : cases) {
        std::vector<int32_t> visited;
        // WithBlock rebinds these two variables while it runs, so each row works on fresh copies.
        // Inside the body other must be the outer self, and afterwards both must be back to their
        // old values, even when nothing was visited.
        CInstance* self = outerSelf;
        CInstance* other = outerOther;
        for (WithBlock with(self, other, c.target); with.Running(); with.Next()) {
            visited.push_back(self->id - INSTANCE_ID_FIRST);
            EXPECT_EQ(other, outerSelf) << c.name;
        }
        EXPECT_EQ(visited, c.visited) << c.name;
        EXPECT_EQ(self, outerSelf) << c.name;
        EXPECT_EQ(other, outerOther) << c.name;
    }
    // Marked and deactivated instances are skipped.
    e2->marked = 1;
    b1->deactivated = 1;
    std::vector<int32_t> visited;
    CInstance* self = outerSelf;
    CInstance* other = outerOther;
    for (WithBlock with(self, other, WITH_ALL); with.Running(); with.Next())
        visited.push_back(self->id - INSTANCE_ID_FIRST);
    // The braces make a vector with one element, the offset 0 of e1, not an empty one.
    EXPECT_EQ(visited, std::vector<int32_t>{0});
}

} // namespace
