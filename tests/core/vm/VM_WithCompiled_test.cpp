// With-blocks over a fake instance directory: the visiting order of every kind of target,
// self and other inside and after the block, and the instances that are skipped.
#include "core/Memory_Manager.h"
#include "core/vm/VM_With.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Calls VM_WithBegin, VM_WithNext and VM_WithEnd the way a compiled with-block does, against a
// directory made of three plain lists. The fakes are cast to CInstance pointers and back, so a
// pointer handed to the directory must come from a FakeInstance. VM_WithBegin collects the targets
// and switches self and other, VM_WithNext moves self on, and VM_WithEnd puts both back and drops
// the list. Run wraps that cycle and records who was self and who was other at each visit.
struct FakeInstance {
    int32_t id;
    int32_t object;
    bool marked = false;
    bool deactivated = false;
    WithMembership membership{};
};

CInstance* AsInstance(FakeInstance* fake) {
    return reinterpret_cast<CInstance*>(fake);
}
FakeInstance* AsFake(CInstance* instance) {
    return reinterpret_cast<FakeInstance*>(instance);
}

// Objects: 0 obj_enemy, 1 obj_boss (child of 0), 2 obj_bullet, 3 obj_empty.
class FakeDirectory final : public IWithDirectory {
public:
    std::vector<FakeInstance*> room;        // the room's active list, in order
    std::vector<FakeInstance*> pending;     // object membership pending
    std::vector<FakeInstance*> deactivated; // the deactivated list

    CInstance* FindById(int32_t id) override {
        // Looks in the room without regard to the flags, so a lookup by id relies on IsRunnable to
        // drop marked and deactivated instances.
        for (FakeInstance* i : room)
            if (i->id == id) return AsInstance(i);
        return nullptr;
    }
    bool IsRunnable(const CInstance* instance) override {
        auto* fake = reinterpret_cast<const FakeInstance*>(instance);
        return !fake->marked && !fake->deactivated;
    }
    bool ObjectExists(int32_t objectIndex) override { return objectIndex >= 0 && objectIndex <= 3; }
    void ForEachActive(IWithVisitor& visitor) override {
        for (FakeInstance* i : room)
            if (!visitor.Visit(AsInstance(i))) return;
    }
    // Object 0 also takes in instances of its child object 1; the pending and deactivated lists
    // below compare the index exactly.
    void ForEachOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        for (FakeInstance* i : room)
            if ((i->object == objectIndex || (objectIndex == 0 && i->object == 1)) && !visitor.Visit(AsInstance(i)))
                return;
    }
    void ForEachPendingOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        for (FakeInstance* i : pending)
            if (i->object == objectIndex && !visitor.Visit(AsInstance(i))) return;
    }
    void ForEachDeactivatedOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        for (FakeInstance* i : deactivated)
            if (i->object == objectIndex && !visitor.Visit(AsInstance(i))) return;
    }
    // The mark lives in the fake itself, so it survives from one block to the next within a test.
    WithMembership& Membership(CInstance* instance) override { return AsFake(instance)->membership; }
};

class WithBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = &directory_; });
    }
    void TearDown() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = nullptr; });
    }

    // Runs a with-block the way compiled code does; gives the visited ids with the other
    // each visit saw, and checks that self and other are restored.
    std::vector<std::string> Run(int32_t target, int32_t* count = nullptr) {
        CInstance* self = AsInstance(&me_);
        CInstance* other = AsInstance(&you_);
        std::vector<std::string> seen;
        WithIterator it{};
        // n is the number of instances to visit, 0 when none is found, and -1 for noone, global
        // and local.
        int32_t n = VM_WithBegin(it, self, other, target);
        if (count != nullptr) *count = n;
        // VM_WithBegin has already made the first instance self, so the body runs before the first
        // VM_WithNext.
        if (n > 0) {
            do {
                seen.push_back(std::to_string(AsFake(self)->id) + "/" + std::to_string(AsFake(other)->id));
            } while (VM_WithNext(it, self));
        } else {
            // A block that selects nothing must leave self and other alone and hold no list, even
            // before VM_WithEnd.
            EXPECT_EQ(self, AsInstance(&me_));
            EXPECT_EQ(other, AsInstance(&you_));
            EXPECT_EQ(it.list, nullptr);
        }
        VM_WithEnd(it, self, other);
        EXPECT_EQ(self, AsInstance(&me_));
        EXPECT_EQ(other, AsInstance(&you_));
        EXPECT_EQ(it.list, nullptr);
        return seen;
    }

    FakeDirectory directory_;
    FakeInstance me_{100001, 2};
    FakeInstance you_{100002, 2};
};

using Seen = std::vector<std::string>;
} // namespace

TEST_F(WithBlocks, OrderOverEveryKindOfTarget) {
    FakeInstance a{100010, 0}, b{100011, 1}, c{100012, 0}, bullet{100013, 2};
    // Visits go backwards through this order. Object 0 matches a, b and c, b being of the child
    // object, so they are seen as c, b, a; me_ and you_ stand in the room and take part in
    // WITH_ALL.
    directory_.room = {&me_, &a, &b, &you_, &c, &bullet};
    struct Case {
        const char* what;
        int32_t target;
        int32_t count;
        Seen seen;
    };
    // 99999 is looked up as an object index and 100011 as an instance id.
    const Case cases[] = {
        {"self", WITH_SELF, 1, {"100001/100001"}},
        {"self (-6)", -6, 1, {"100001/100001"}},
        {"other", WITH_OTHER, 1, {"100002/100001"}},
        {"all, last first",
         WITH_ALL,
         6,
         {"100013/100001", "100012/100001", "100002/100001", "100011/100001", "100010/100001", "100001/100001"}},
        {"noone", WITH_NOONE, -1, {}},
        {"global", -5, -1, {}},
        {"local", -7, -1, {}},
        {"below -7", -8, 0, {}},
        {"object with a child object", 0, 3, {"100012/100001", "100011/100001", "100010/100001"}},
        {"object without instances", 3, 0, {}},
        {"object index that does not exist", 99999, 0, {}},
        {"instance id", 100011, 1, {"100011/100001"}},
        {"unknown instance id", 100999, 0, {}},
    };
    for (const Case& c : cases) {
        int32_t count = 12345;
        EXPECT_EQ(Run(c.target, &count), c.seen) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

TEST_F(WithBlocks, InstancesCreatedABCAreSeenCBA) {
    FakeInstance a{100020, 2}, b{100021, 2}, c{100022, 2};
    // me_ and you_ are of object 2 as well but are not in the room, so they are not visited.
    directory_.room = {&a, &b, &c};
    EXPECT_EQ(Run(2), (Seen{"100022/100001", "100021/100001", "100020/100001"}));
}

TEST_F(WithBlocks, MarkedAndDeactivatedInstancesAreSkipped) {
    FakeInstance a{100030, 2}, gone{100031, 2}, asleep{100032, 2};
    gone.marked = true;
    asleep.deactivated = true;
    directory_.room = {&a, &gone, &asleep};
    EXPECT_EQ(Run(2), Seen{"100030/100001"});
    // FindById does find this id; the instance is dropped because it is marked.
    EXPECT_EQ(Run(100031), Seen{});
    EXPECT_EQ(Run(100032), Seen{});
    a.deactivated = true;
    int32_t count = -9;
    // With a deactivated too, nothing in the room can run: the count is 0, not the -1 of a refused
    // target.
    EXPECT_EQ(Run(WITH_ALL, &count), Seen{});
    EXPECT_EQ(count, 0);
}

TEST_F(WithBlocks, PendingAndDeactivatedListsJoinOnceEachAtTheirLastPlace) {
    FakeInstance a{100040, 2}, b{100041, 2}, late{100042, 2}, childPending{100043, 1}, listed{100044, 2};
    directory_.room = {&a, &b};
    directory_.pending = {&late, &a, &childPending}; // a appended again: it moves to this place
    // listed is in the deactivated list but its own flag is false, so IsRunnable lets it through.
    directory_.deactivated = {&listed};
    // Collection order: b, late, a, listed (childPending's object differs exactly).
    EXPECT_EQ(Run(2), (Seen{"100044/100001", "100040/100001", "100042/100001", "100041/100001"}));
    // A second block finds the same instances again (the membership marks are per pass).
    EXPECT_EQ(Run(2).size(), 4u);
}

TEST_F(WithBlocks, NestedBlocksRestoreInReverseOrder) {
    FakeInstance a{100050, 2}, b{100051, 0};
    directory_.room = {&a, &b};
    CInstance* self = AsInstance(&me_);
    CInstance* other = AsInstance(&you_);
    std::vector<std::string> seen;
    WithIterator outer{};
    // Object 2 selects a alone, and the inner block over object 0 selects b, so the single visit
    // has b as self and a as other: 100051/100050.
    if (VM_WithBegin(outer, self, other, 2) > 0) {
        do {
            WithIterator inner{};
            if (VM_WithBegin(inner, self, other, 0) > 0) {
                do {
                    seen.push_back(std::to_string(AsFake(self)->id) + "/" + std::to_string(AsFake(other)->id));
                } while (VM_WithNext(inner, self));
            }
            // The inner block must end before the outer VM_WithNext, which moves the outer self
            // on; after it self is a and other is me_ again.
            VM_WithEnd(inner, self, other);
            EXPECT_EQ(self, AsInstance(&a));
            EXPECT_EQ(other, AsInstance(&me_));
        } while (VM_WithNext(outer, self));
    }
    VM_WithEnd(outer, self, other);
    EXPECT_EQ(seen, Seen{"100051/100050"});
    EXPECT_EQ(self, AsInstance(&me_));
    EXPECT_EQ(other, AsInstance(&you_));
}

TEST_F(WithBlocks, WithoutADirectoryOnlySelfAndOtherSelectAnything) {
    // Self and other come from the caller, so they need no directory; even the id of me_ finds
    // nothing without one.
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = nullptr; });
    EXPECT_EQ(Run(WITH_SELF).size(), 1u);
    EXPECT_EQ(Run(WITH_OTHER).size(), 1u);
    EXPECT_TRUE(Run(WITH_ALL).empty());
    EXPECT_TRUE(Run(0).empty());
    EXPECT_TRUE(Run(100001).empty());
}
