// The instance built-ins on a writer-built world: the order of the lifecycle events, destroying
// with and without the Destroy event, changing object, copying, finding and counting with
// pending changes, deactivation by object and by region, and the fast entries.
#include "Builtin_WorldGame.h"

#include "world/Instance_Queries.h"

namespace world_test {
namespace {

using Lines = std::vector<std::string>;

// An array value of numbers in its first row.
RValue ArrayOf(std::initializer_list<double> numbers) {
    // The caller owns the returned array and frees it with RValue_Free, as the region test with
    // keep and force arrays does.
    RValue array = make_array();
    int32_t index = 0;
    for (double n : numbers) RefArray_SetValue(array, make_real(n), index++);
    return array;
}

// The tests count on two instances being there from the start: self, a parent with id 100001, and
// a child with id 100002.
class InstanceBuiltins : public WorldGame {};

// The log must hold both events in this order, tagged with the new id. An unknown object gives -1
// and runs no event at all.
TEST_F(InstanceBuiltins, CreateRunsPreCreateThenCreateOnTheNewInstance) {
    const double id = Number("instance_create", {N(50), N(60), N(kChild)});
    ASSERT_GE(id, 100011);
    const std::string tag = " " + std::to_string(static_cast<int>(id));
    EXPECT_EQ(Log(), (Lines{"PreCreate child" + tag, "Create child" + tag}));
    CInstance* made = CInstance::Find(static_cast<int32_t>(id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 50);
    EXPECT_EQ(made->create_done, 1);
    // The new instance is found by every selection at once.
    EXPECT_EQ(Number("instance_number", {N(kChild)}), 2);

    Log().clear();
    EXPECT_EQ(Number("instance_create", {N(0), N(0), N(42)}), -1);
    EXPECT_TRUE(Reported("Creating instance for non-existing object: 42"));
    EXPECT_TRUE(Log().empty());

    // The depth loses its fraction toward zero, so -30.7 becomes -30 and not -31.
    const double deep = Number("instance_create_depth", {N(1), N(2), N(-30.7), N(kWall)});
    EXPECT_EQ(CInstance::Find(static_cast<int32_t>(deep))->depth, -30.0f);
    EXPECT_EQ(Number("instance_create_depth", {N(1), N(2), N(0), N(99)}), -1);
}

// Both forms return -4, unlike the -1 for an unknown object. A layer number leaves its message in
// the debug output, while a layer name raises a report.
TEST_F(InstanceBuiltins, CreateOnAMissingLayerGivesNoone) {
    EXPECT_EQ(Number("instance_create_layer", {N(0), N(0), N(7), N(kParent)}), -4);
    EXPECT_NE(game.console.debug.text.find("Specified layer does not exist"), std::string::npos);
    EXPECT_EQ(Number("instance_create_layer", {N(0), N(0), S("Instances"), N(kParent)}), -4);
    EXPECT_TRUE(Reported("instance_create_layer :: specified layer \"Instances\" does not exist"));
}

// Destroying only marks the instance. instance_exists answers 0 at once, but Find still returns
// the object, so code running in the same frame can go on reading it. The mark also keeps a second
// call, by self or by id, from running the events again.
TEST_F(InstanceBuiltins, DestroyRunsDestroyThenCleanUpOnceAndLeavesTheInstanceReadable) {
    Call("instance_destroy");
    EXPECT_EQ(Log(), (Lines{"Destroy parent 100001", "CleanUp parent 100001"}));
    EXPECT_EQ(self->marked, 1);
    Log().clear();
    Call("instance_destroy");
    Call("instance_destroy", {N(100001)});
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Number("instance_exists", {N(100001)}), 0);
    EXPECT_EQ(CInstance::Find(100001), self); // removed only by the frame loop
}

TEST_F(InstanceBuiltins, DestroyWithoutTheEventRunsOnlyCleanUp) {
    CInstance* child = CInstance::Find(100002);
    // The second argument 0 skips the Destroy event, and destroy_done stays 0 to show that it
    // never ran.
    Call("instance_destroy", {N(100002), N(0)});
    EXPECT_EQ(Log(), (Lines{"CleanUp child 100002"}));
    EXPECT_EQ(child->marked, 1);
    EXPECT_EQ(child->destroy_done, 0);
    // An object target reaches the descendants.
    CInstance* a = Create(kParent, 0, 0);
    // The child matches this target too, but it is already marked and gets no second round of
    // events.
    Call("instance_destroy", {N(kParent)});
    EXPECT_EQ(Log(), (Lines{"Destroy parent 100001", "CleanUp parent 100001", "Destroy parent " + std::to_string(a->id),
                            "CleanUp parent " + std::to_string(a->id)}));
}

TEST_F(InstanceBuiltins, DestroyInsideItsOwnDestroyEventDoesNotRepeatIt) {
    // The third argument of Call is the instance that acts as self, so the event destroys the very
    // instance it runs on. Without a guard this would start the Destroy event again without end.
    Actions()[Code(kParent, kDestroy)] = [this](CInstance* me, CInstance*) { Call("instance_destroy", {}, me); };
    Call("instance_destroy");
    EXPECT_EQ(Log(), (Lines{"Destroy parent 100001", "CleanUp parent 100001"}));
}

// The id survives the change: all four events carry 100001, the first two under the old object and
// the last two under the new one.
TEST_F(InstanceBuiltins, ChangeWithEventsEndsTheOldObjectAndStartsTheNewOne) {
    Call("instance_change", {N(kWall), N(1)});
    EXPECT_EQ(Log(),
              (Lines{"Destroy parent 100001", "CleanUp parent 100001", "PreCreate wall 100001", "Create wall 100001"}));
    EXPECT_EQ(self->object_index, kWall);
    // The solid flag comes from the new object, not from the state the instance had before.
    EXPECT_EQ(self->solid, 1);
    Log().clear();
    Call("instance_change", {N(kOther), N(0)});
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(self->object_index, kOther);
    // Counted under its new object while the change waits, but not under a parent of it.
    EXPECT_EQ(Number("instance_number", {N(kOther)}), 1);
    // An unknown target is reported and leaves the instance on its present object.
    Call("instance_change", {N(77), N(1)});
    EXPECT_TRUE(Reported("Asking to change into non-existing object: 77"));
    EXPECT_EQ(self->object_index, kOther);
}

// A change waits as pending until the lists are updated. The test mixes such a change with a
// deactivated and a destroyed instance, and checks which of them each selection still counts.
TEST_F(InstanceBuiltins, NumberFindAndExistsSeePendingChangesButNotDestroyedOrDeactivated) {
    CInstance* child = CInstance::Find(100002);
    CInstance* p2 = Create(kParent, 10, 10);
    CInstance* bare = Create(kBare, 10, 10);
    Call("instance_change", {N(kChild), N(0)}, bare); // a bare instance becomes a child
    // The listed child 100002 plus the pending bare instance. Under the parent, self, the child
    // and p2 make 3.
    EXPECT_EQ(Number("instance_number", {N(kChild)}), 2);
    EXPECT_EQ(Number("instance_number", {N(kParent)}), 3); // descendants listed; the pending change not
    // Pending instances come after the listed ones: index 0 is 100002 and index 1 the changed
    // instance.
    EXPECT_EQ(Number("instance_find", {N(kChild), N(1)}), bare->id);
    EXPECT_EQ(Number("instance_find", {N(kChild), N(2)}), -4);

    Call("instance_deactivate_object", {N(p2->id)});
    Call("instance_destroy", {N(child->id)});
    // With p2 deactivated and the child destroyed, only self is left under the parent. Over all
    // instances (-3) the changed one counts as well, which gives 2.
    EXPECT_EQ(Number("instance_number", {N(kParent)}), 1);
    EXPECT_EQ(Number("instance_number", {N(-3)}), 2);
    EXPECT_EQ(Number("instance_exists", {N(p2->id)}), 0);
    EXPECT_EQ(Number("instance_find", {N(kParent), N(0)}), 100001);
    EXPECT_EQ(Number("instance_find", {N(-3), N(1)}), bare->id);
    EXPECT_EQ(Number("instance_number", {N(-1)}), 1);
    // -2 selects the other instance. With none passed the count is 0; with bare passed as the
    // other it is 1.
    EXPECT_EQ(Number("instance_number", {N(-2)}), 0);
    EXPECT_EQ(Number("instance_number", {N(-2)}, self, bare), 1);
    EXPECT_EQ(Number("instance_exists", {N(-4)}), 0);
}

TEST_F(InstanceBuiltins, CopyTakesTheStateAndAnIdOfItsOwn) {
    self->SetSpeed(3);
    *self->GetSlotRef(0) = make_real(12);
    // Argument 0 copies without events and argument 1 runs PreCreate and Create on the copy. Both
    // take the speed and the variable slots.
    const double plain = Number("instance_copy", {N(0)});
    EXPECT_TRUE(Log().empty());
    CInstance* copy = CInstance::Find(static_cast<int32_t>(plain));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, self);
    EXPECT_EQ(copy->speed, 3.0f);
    EXPECT_EQ(copy->GetSlotRef(0)->real, 12.0);
    // The copy must not take over the original's id, or a lookup of 100001 would find the wrong
    // instance.
    EXPECT_EQ(CInstance::Find(100001), self);
    const double evented = Number("instance_copy", {N(1)});
    const std::string tag = " " + std::to_string(static_cast<int>(evented));
    EXPECT_EQ(Log(), (Lines{"PreCreate parent" + tag, "Create parent" + tag}));
    // Self, the child and the two copies.
    EXPECT_EQ(Number("instance_number", {N(kParent)}), 4);
}

TEST_F(InstanceBuiltins, DeactivateAllWithNotMeKeepsTheCaller) {
    CInstance* a = Create(kWall, 300, 300);
    Call("instance_deactivate_all", {N(1)});
    EXPECT_EQ(self->deactivated, 0);
    EXPECT_EQ(a->deactivated, 1);
    EXPECT_EQ(CInstance::Find(100002)->deactivated, 1);
    // The flags change at once, but the room's active list follows only here. It then holds just
    // the caller, and after activation and a second update all three instances.
    UpdateActiveLists();
    EXPECT_EQ(Room_Current()->active.count, 1);
    Call("instance_activate_all");
    UpdateActiveLists();
    EXPECT_EQ(Room_Current()->active.count, 3);
}

TEST_F(InstanceBuiltins, RegionsCountTouchingEdgesAsInside) {
    // Boxes: self (100..115, 100..115), child (200..215, 100..115), bare at (400, 400) without a box.
    CInstance* child = CInstance::Find(100002);
    CInstance* bare = Create(kBare, 400, 400);
    // The region ends exactly at the child's left edge.
    Call("instance_deactivate_region", {N(0), N(0), N(200), N(200), N(1), N(0)});
    EXPECT_EQ(self->deactivated, 1);
    EXPECT_EQ(child->deactivated, 1); // touching counts as inside
    Call("instance_activate_all");
    // With the inside flag 0 the region selects what lies outside it. The child only touches the
    // edge at x = 200, counts as inside and is therefore left alone.
    Call("instance_deactivate_region", {N(0), N(0), N(200), N(200), N(0), N(0)});
    EXPECT_EQ(self->deactivated, 0);
    EXPECT_EQ(child->deactivated, 0);
    Call("instance_activate_all");
    // This settles the earlier changes, so that the next call starts from up-to-date lists.
    UpdateActiveLists();
    Call("instance_deactivate_region", {N(0), N(0), N(150), N(150), N(1), N(1)});
    EXPECT_EQ(self->deactivated, 0); // not-me puts the caller back
    EXPECT_EQ(Instance_PendingActivations().count, 2);

    // Activation by region tests an instance without sprite or mask by its position.
    Call("instance_deactivate_all", {N(0)});
    // The region runs from 390 to 400 on both axes, so the position (400, 400) just touches its
    // corner and counts as inside.
    Call("instance_activate_region", {N(390), N(390), N(10), N(10), N(1)});
    EXPECT_EQ(bare->deactivated, 0);
    Call("instance_deactivate_all", {N(0)});
    // One pixel past the position, the region no longer holds it. The inside flag 0 then selects
    // the same instance, because it lies outside.
    Call("instance_activate_region", {N(401), N(390), N(10), N(10), N(1)});
    EXPECT_EQ(bare->deactivated, 1);
    Call("instance_activate_region", {N(401), N(390), N(10), N(10), N(0)});
    EXPECT_EQ(bare->deactivated, 0);
}

// The seventh argument lists what to keep and the eighth what to force. An entry may be an object
// or an instance id: kChild and kParent are objects, the wall is given by its id.
TEST_F(InstanceBuiltins, RegionSpecialForcesAndKeepsByArray) {
    CInstance* child = CInstance::Find(100002);
    CInstance* wall = Create(kWall, 500, 400);
    RValue force = ArrayOf({kChild});
    RValue keep = ArrayOf({static_cast<double>(wall->id)});
    // Inside true over the whole room: everything would go, the kept wall stays; the child is
    // forced (it would go anyway); self goes.
    Call("instance_deactivate_region_special",
         {N(0), N(0), N(640), N(480), N(1), N(0), RValue_Copy(keep), RValue_Copy(force)});
    EXPECT_EQ(wall->deactivated, 0);
    EXPECT_EQ(child->deactivated, 1);
    EXPECT_EQ(self->deactivated, 1);
    Call("instance_activate_all");
    // Inside false around the child alone: forced by its parent object even though it lies inside.
    RValue by_parent = ArrayOf({kParent});
    // The region spans 190 to 230 by 90 to 130 and holds the child's whole box, so without the
    // force array the child would stay active. The 0 in place of the keep array means that nothing
    // is kept.
    Call("instance_deactivate_region_special", {N(190), N(90), N(40), N(40), N(0), N(1), N(0), RValue_Copy(by_parent)});
    EXPECT_EQ(child->deactivated, 1);
    EXPECT_EQ(self->deactivated, 0); // forced too, then put back by not-me
    EXPECT_EQ(wall->deactivated, 1); // outside the region
    // The calls were given copies, so these three arrays still belong to the test.
    RValue_Free(force);
    RValue_Free(keep);
    RValue_Free(by_parent);
}

TEST_F(InstanceBuiltins, ActivateObjectReachesDescendantsAndSelf) {
    CInstance* child = CInstance::Find(100002);
    Call("instance_deactivate_object", {N(kParent)});
    EXPECT_EQ(self->deactivated, 1);
    EXPECT_EQ(child->deactivated, 1);
    // Both instances leave the active list here, so the activations below have to reach instances
    // that are no longer listed.
    UpdateActiveLists();
    Call("instance_activate_object", {N(-1)});
    EXPECT_EQ(self->deactivated, 0);
    Call("instance_activate_object", {N(kParent)});
    EXPECT_EQ(child->deactivated, 0);
}

// Indexes count from 0. One past the end and a negative index both give -4.
TEST_F(InstanceBuiltins, IdGetWalksTheActiveList) {
    EXPECT_EQ(Number("instance_id_get", {N(0)}), 100001);
    EXPECT_EQ(Number("instance_id_get", {N(1)}), 100002);
    EXPECT_EQ(Number("instance_id_get", {N(2)}), -4);
    EXPECT_EQ(Number("instance_id_get", {N(-1)}), -4);
}

TEST_F(InstanceBuiltins, SpriteAndPositionCommands) {
    Call("instance_sprite", {N(kHalf)});
    EXPECT_EQ(self->sprite_index, kHalf);
    Call("instance_sprite", {N(12)});
    EXPECT_TRUE(Reported("Setting instance to non-existing sprite: 12"));
    // The precise sprite is solid in its left half only.
    Call("position_destroy", {N(112), N(105)});
    // The point lies 12 pixels into self's box, which starts at x = 100 and is 16 wide, so it
    // falls in the empty right half and hits nothing.
    EXPECT_EQ(self->marked, 0);
    // x = 204 lies in the child's box from 200 to 215. The last argument 0 makes the change
    // silent, so the log compared below holds only the events of the destruction, under the new
    // object wall.
    Call("position_change", {N(204), N(105), N(kWall), N(0)});
    EXPECT_EQ(CInstance::Find(100002)->object_index, kWall);
    Call("position_destroy", {N(204), N(105)});
    EXPECT_EQ(Log(), (Lines{"Destroy wall 100002", "CleanUp wall 100002"}));
}

// The direct functions must give the same events, return values and special ids as the calls by
// name.
TEST_F(InstanceBuiltins, FastEntriesBehaveAsTheirBuiltins) {
    const int32_t id = Direct_instance_create(5, 6, kOther);
    EXPECT_EQ(Log(), (Lines{"PreCreate other " + std::to_string(id), "Create other " + std::to_string(id)}));
    EXPECT_EQ(Direct_instance_create(0, 0, 500), -1);
    EXPECT_TRUE(Direct_instance_exists(self, nullptr, id));
    EXPECT_EQ(Direct_instance_number(self, nullptr, kParent), 2);
    EXPECT_EQ(Direct_instance_number(self, nullptr, -1), 1);
    Log().clear();
    Direct_instance_change(CInstance::Find(id), kBare, true);
    // Destroy and CleanUp for the old object, then PreCreate and Create for the new one.
    EXPECT_EQ(Log().size(), 4u);
    Log().clear();
    RValue target = make_real(id), flag = make_real(0);
    // Arguments travel as an array of pointers with a count. The second value 0 skips the Destroy
    // event, as in the call by name.
    RValue* args[] = {&target, &flag};
    Direct_instance_destroy(self, nullptr, 2, args);
    EXPECT_EQ(Log(), (Lines{"CleanUp bare " + std::to_string(id)}));
    Log().clear();
    // No arguments means the calling instance itself, so the null array is not read.
    Direct_instance_destroy(self, nullptr, 0, nullptr);
    EXPECT_EQ(Log(), (Lines{"Destroy parent 100001", "CleanUp parent 100001"}));
    EXPECT_FALSE(Direct_instance_exists(self, nullptr, -1));
}

} // namespace
} // namespace world_test
