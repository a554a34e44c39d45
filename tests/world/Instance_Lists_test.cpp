// The id hash, depth-ordered insertion, pending lists and creation stamps.
#include "world/Instance_TestObjects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class InstanceLists : public InstanceWorld {};

TEST_F(InstanceLists, IdHashChainsCollidingIdsInOneBucket) {
    objects.AddObject("obj");
    // 100000, 100512 and 101024 share bucket 100000 & 511; 100001 lies in the next one.
    const int32_t ids[] = {100000, 100512, 101024, 100001};
    std::vector<std::unique_ptr<CInstance>> made;
    for (int32_t id : ids) {
        // The unique_ptr owns the instance and the hash merely points to it. The count of 4 below
        // relies on the constructor, given false, not entering the instance in the hash itself.
        made.push_back(std::make_unique<CInstance>(0.0f, 0.0f, id, 0, false));
        InstanceHash_Add(id, made.back().get());
    }
    // 100000 is 195 * 512 + 160, so this is bucket 160. Adding 512 or 1024 to the id leaves the
    // low nine bits alone, while 100001 gives 161.
    int32_t bucket = 100000 & 511;
    EXPECT_EQ(InstanceHash_BucketLength(bucket), 3);
    EXPECT_EQ(InstanceHash_BucketLength(bucket + 1), 1);
    EXPECT_EQ(InstanceHash_Count(), 4);
    for (size_t k = 0; k < made.size(); ++k) EXPECT_EQ(CInstance::Find(ids[k]), made[k].get()) << ids[k];

    // Removing 100512 must join 100000 to 101024; otherwise the lookup of 101024 below would fail
    // although it is still stored.
    InstanceHash_Remove(100512); // the middle of a chain
    EXPECT_EQ(CInstance::Find(100512), nullptr);
    EXPECT_EQ(CInstance::Find(100000), made[0].get());
    EXPECT_EQ(CInstance::Find(101024), made[2].get());
    EXPECT_EQ(InstanceHash_BucketLength(bucket), 2);
    InstanceHash_Remove(101024); // the tail
    // Only 100000 is left in the chain here, so the add must attach to the new end and not to the
    // removed tail.
    InstanceHash_Add(100512, made[1].get());
    EXPECT_EQ(CInstance::Find(100512), made[1].get());

    struct Miss {
        int32_t id;
    };
    // 101536 also falls in bucket 160, so its lookup has to walk the chain to the end and miss.
    // The negative ids need the mask: -100000 & 511 is 352, whereas a remainder by 512 would be
    // -160, outside the table.
    for (Miss miss : {Miss{-1}, Miss{-100000}, Miss{101536}, Miss{0}, Miss{INT32_MIN}}) {
        EXPECT_EQ(CInstance::Find(miss.id), nullptr) << miss.id;
    }
    InstanceHash_Clear();
    EXPECT_EQ(InstanceHash_Count(), 0);
    EXPECT_EQ(CInstance::Find(100000), nullptr);
}

// Smaller depths come first and equal ones keep insertion order. For depths 0, 10, 5, 10, 5 the
// list grows as 0; 0 1; 0 2 1; 0 2 1 3; 0 2 4 1 3, where id 4 stops behind id 2 because their
// depths are equal.
TEST_F(InstanceLists, DepthInsertionOrder) {
    objects.AddObject("obj");
    struct Case {
        const char* name;
        std::vector<float> depths; // inserted in this order; ids 0.. in the same order
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {"ascending", {1, 2, 3}, {0, 1, 2}},
        {"descending", {3, 2, 1}, {2, 1, 0}},
        {"equal depths: later last", {5, 5, 5}, {0, 1, 2}},
        {"smaller than all becomes first", {0, 10, -10}, {2, 0, 1}},
        {"equal depth among others", {0, 10, 5, 10, 5}, {0, 2, 4, 1, 3}},
        {"negative and fractional", {-0.5f, -1.5f, -0.5f}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        InstanceList list;
        std::vector<std::unique_ptr<CInstance>> made;
        for (size_t k = 0; k < c.depths.size(); ++k) {
            made.push_back(std::make_unique<CInstance>(0.0f, 0.0f, static_cast<int32_t>(k), 0, false));
            made.back()->depth = c.depths[k];
            list.InsertByDepth(made.back().get());
        }
        std::vector<int32_t> forward;
        for (CInstance* i = list.first; i != nullptr; i = i->next) forward.push_back(i->id);
        std::vector<int32_t> backward;
        // Walks the previous links from the end, inserting at the front so that the result reads
        // forwards. A broken back link thus shows up even when the next links are right.
        for (CInstance* i = list.last; i != nullptr; i = i->previous) backward.insert(backward.begin(), i->id);
        EXPECT_EQ(forward, c.order) << c.name;
        EXPECT_EQ(backward, c.order) << c.name;
        EXPECT_EQ(list.count, static_cast<int32_t>(c.depths.size())) << c.name;
        while (list.first != nullptr) list.Remove(list.first);
        // The instances are destroyed before the list, as made is declared after it, so the loop
        // above unlinks them while they still exist.
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.last, nullptr);
    }
}

// The list's depth index against the plain rule (from the end, after the last instance whose
// sorted depth is not greater): thousands of random insertions, removals, appends and emptyings,
// with many equal depths, both zeros and now and then a NaN, in the same order every time.
TEST_F(InstanceLists, IndexedInsertionKeepsThePlainOrderThroughAnySequence) {
    objects.AddObject("obj");
    const float kDepths[] = {-2.0f, -1.0f, -0.0f, 0.0f, 0.5f, 1.0f, 3.0f, 1000.0f};
    // The standard fixes the numbers mt19937 yields but not those of its distributions. Values are
    // therefore reduced with %, and a failing round number can be replayed on any standard
    // library.
    std::mt19937 random(20261212);
    std::vector<std::unique_ptr<CInstance>> pool;
    // Each id equals the position in the pool, which lets it index listed as well.
    for (int32_t k = 0; k < 64; ++k) pool.push_back(std::make_unique<CInstance>(0.0f, 0.0f, k, 0, false));
    InstanceList list;
    std::vector<CInstance*> expected; // the plain rule's order
    std::vector<bool> listed(pool.size(), false);
    int nanSeen = 0;
    for (int round = 0; round < 20000; ++round) {
        CInstance* instance = pool[random() % pool.size()].get();
        const size_t k = static_cast<size_t>(instance->id);
        // A listed instance is removed whatever the action. For an unlisted one, 0 and 1 append, 2
        // inserts a NaN depth and the rest insert a depth from the table. 99 also empties the list
        // after its step.
        const unsigned action = random() % 100;
        if (listed[k]) {
            list.Remove(instance);
            expected.erase(std::find(expected.begin(), expected.end(), instance));
            listed[k] = false;
        } else if (action < 2) {
            // Append ignores depth, so the list may stop being sorted. With sorted depths 1, 5,
            // -1, inserting 2 goes to the very end, because the scan stops at -1; a search that
            // assumes sorted order would differ.
            list.Append(instance);
            expected.push_back(instance);
            listed[k] = true;
        } else {
            const bool unordered = action < 3;
            nanSeen += unordered;
            instance->depth = unordered ? std::nanf("") : kDepths[random() % std::size(kDepths)];
            // The scan moves forward only while a depth is strictly greater. Comparisons with NaN
            // are false, so a NaN instance stays at the end and later stops the scan for others;
            // -0.0 and 0.0 count as equal.
            auto after = expected.end();
            while (after != expected.begin() && (*std::prev(after))->sorted_depth > instance->depth) --after;
            list.InsertByDepth(instance);
            expected.insert(after, instance);
            listed[k] = true;
        }
        if (action >= 99) { // now and then the room empties
            while (list.first != nullptr) list.Remove(list.first);
            expected.clear();
            std::fill(listed.begin(), listed.end(), false);
        }
        std::vector<CInstance*> forward;
        for (CInstance* i = list.first; i != nullptr; i = i->next) forward.push_back(i);
        // Stops at the first difference, since every later round builds on this order.
        ASSERT_EQ(forward, expected) << "round " << round;
        ASSERT_EQ(list.count, static_cast<int32_t>(expected.size()));
        ASSERT_EQ(list.last, expected.empty() ? nullptr : expected.back());
    }
    // At least about half of the picks are unlisted and one in a hundred of those gets a NaN, so
    // 20000 rounds yield roughly 100 or more. The bound of 50 leaves room but catches a sequence
    // that hardly tests them.
    EXPECT_GT(nanSeen, 50) << "the sequence reached unordered depths";
    while (list.first != nullptr) list.Remove(list.first);
}

TEST_F(InstanceLists, PendingListsApplyInOrderActivationsObjectChangesDepths) {
    int32_t a = objects.AddObject("obj_a");
    int32_t b = objects.AddObject("obj_b");
    objects.objects[static_cast<size_t>(b)].settings.depth = -5.0f;
    CInstance* first = Spawn(a);
    CInstance* second = Spawn(a);
    CInstance* third = Spawn(a);
    ASSERT_EQ(ActiveIds(), (std::vector<int32_t>{first->id, second->id, third->id}));
    // Drops whatever the spawns logged, so the comparison below sees only the application of the
    // lists.
    objects.log.clear();

    // The lambda passed as applier captures nothing, so it reaches the log through this static
    // pointer, which is set again on each run.
    static std::vector<std::string>* s_log;
    s_log = &objects.log;
    Instance_SetActivationApplier([](CInstance* i) { s_log->push_back("activate " + std::to_string(i->id)); });

    third->SetDepth(-1.0f);  // depth list: third
    second->ChangeObject(b); // object list: second; depth list: third, second
    Instance_PendingActivations().Append(first);
    second->SetDepth(-10.0f); // already listed: not again
    EXPECT_EQ(Instance_PendingDepthChanges().count, 2);
    // Nothing moves before the lists are applied.
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{first->id, second->id, third->id}));

    Instance_ApplyPendingLists();
    // The activation comes first, then the move from obj_a to obj_b. Depth changes log nothing;
    // their effect shows in the order checked next.
    EXPECT_EQ(objects.log, (std::vector<std::string>{"activate 100000", "remove obj_a 100001", "add obj_b 100001"}));
    // The depths are now -10 for second, -1 for third and 0 for first. Second's later SetDepth
    // wins over the -5 of obj_b although it was listed only once.
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{second->id, third->id, first->id}));
    EXPECT_EQ(Instance_PendingActivations().count, 0);
    EXPECT_EQ(Instance_PendingObjectChanges().count, 0);
    EXPECT_EQ(Instance_PendingDepthChanges().count, 0);
    EXPECT_EQ(active.count, 3);
}

TEST_F(InstanceLists, DeactivatedInstancesKeepTheirPlaceOnDepthChange) {
    objects.AddObject("obj");
    CInstance* a = Spawn(0);
    CInstance* b = Spawn(0);
    a->deactivated = 1;
    a->SetDepth(100.0f);
    b->SetDepth(-100.0f);
    Instance_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{b->id, a->id}));
    // The order alone would not prove the rule, because a at depth 100 would also follow b. The
    // unchanged sorted depth shows that a was not placed again.
    EXPECT_EQ(a->sorted_depth, 0.0f);
    EXPECT_EQ(active.count, 2);
}

TEST_F(InstanceLists, CreationStampRule) {
    objects.AddObject("obj");
    Instance_SetStampCounter(7);
    CInstance* before = Spawn(0);
    // Spawning leaves the counter at 7; BeginStage returns that value and moves on to 8. What is
    // spawned from here on is outside stage 7 but inside the next one.
    uint64_t stage = Instance_BeginStage();
    EXPECT_EQ(stage, 7u);
    EXPECT_EQ(Instance_StampCounter(), 8u);
    CInstance* during = Spawn(0);
    EXPECT_TRUE(Instance_InStage(before, stage));
    EXPECT_FALSE(Instance_InStage(during, stage));
    EXPECT_TRUE(Instance_InStage(during, Instance_BeginStage()));
    // Unsigned comparison: a stamp near the top of the range is not taken for a small one.
    during->creation_stamp = UINT64_MAX;
    EXPECT_FALSE(Instance_InStage(during, 5));
}

TEST_F(InstanceLists, InstanceCreatedDuringStepGetsEndStepNotStep) {
    int32_t spawner = objects.AddObject("obj_spawner");
    int32_t bullet = objects.AddObject("obj_bullet");
    std::vector<std::string> runs;
    // The handlers hold runs by reference, so they may only be called while this test body is
    // running.
    objects.AddHandler(spawner, 3, 0, [&](CInstance* self, CInstance*) {
        runs.push_back("step spawner " + std::to_string(self->id));
        Spawn(bullet);
    });
    objects.AddHandler(bullet, 3, 0,
                       [&](CInstance* self, CInstance*) { runs.push_back("step bullet " + std::to_string(self->id)); });
    objects.AddHandler(bullet, 3, 2, [&](CInstance* self, CInstance*) {
        runs.push_back("end step bullet " + std::to_string(self->id));
    });
    objects.AddHandler(spawner, 3, 2, [&](CInstance* self, CInstance*) {
        runs.push_back("end step spawner " + std::to_string(self->id));
    });
    // Behind the spawner, the bullet lies where a walk along the list would still reach it during
    // the same step. Its absence from the step entries therefore comes from the stamp, not from
    // its position.
    objects.objects[static_cast<size_t>(bullet)].settings.depth = 10.0f; // placed after the spawner
    Spawn(spawner);

    Event_PerformStage(3, 0);
    Event_PerformStage(3, 2);
    EXPECT_EQ(runs,
              (std::vector<std::string>{"step spawner 100000", "end step spawner 100000", "end step bullet 100001"}));
}

} // namespace

namespace {

TEST_F(InstanceLists, DeletedInstanceLeavesThePendingLists) {
    int32_t a = objects.AddObject("obj_a");
    int32_t b = objects.AddObject("obj_b");
    CInstance* kept = Spawn(a);
    // Created with plain new because the test itself deletes it midway, while three pending lists
    // still point to it.
    auto* doomed = new CInstance(0.0f, 0.0f, 5, a, true);
    doomed->ChangeObject(b);
    doomed->SetDepth(3.0f);
    Instance_PendingActivations().Append(doomed);
    kept->SetDepth(-2.0f);
    delete doomed;
    // The change to obj_b was only pending, so the destructor must take the instance out of
    // obj_a's list.
    EXPECT_EQ(objects.objects[static_cast<size_t>(a)].instances, std::vector<CInstance*>{kept});
    EXPECT_EQ(Instance_PendingObjectChanges().count, 0);
    EXPECT_EQ(Instance_PendingActivations().count, 0);
    ASSERT_EQ(Instance_PendingDepthChanges().count, 1);
    EXPECT_EQ(Instance_PendingDepthChanges().items[0], kept);
    // Any pointer to the deleted instance left in a list would be followed here.
    Instance_ApplyPendingLists();
    EXPECT_EQ(kept->sorted_depth, -2.0f);
    // Listed again after the application.
    kept->SetDepth(1.0f);
    // An instance is listed once per application, so applying must also reset what marks it as
    // listed; otherwise this second change would be lost.
    EXPECT_EQ(Instance_PendingDepthChanges().count, 1);
}

} // namespace
