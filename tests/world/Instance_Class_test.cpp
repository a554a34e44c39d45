// Instances: defaults, object settings, the registry slot, object change and copying.
#include "world/Instance_TestObjects.h"

#include "core/Value_RValue.h"

#include <cmath>
#include <memory>

namespace {

// Adds nothing to the base fixture, which supplies the object table, its log and Spawn; the
// separate name only groups the tests.
class InstanceClass : public InstanceWorld {};

TEST_F(InstanceClass, ConstructorDefaults) {
    // Index 0 has to exist before the spawn below, because the constructor turns the object index
    // -1 into 0.
    int32_t plain = objects.AddObject("obj_plain");
    ASSERT_EQ(plain, 0);
    // A value other than zero tells a stamp taken from the counter apart from a field left at
    // zero. The constructor reads 41 and must leave the counter at 41.
    Instance_SetStampCounter(41);
    // Two unequal coordinates, one of them negative, show up any mix of x and y in the start and
    // previous positions, which are filled from the same pair.
    CInstance* i = Spawn(-1, 12.5f, -3.0f);

    // The name is carried along only to be printed, so that a failure inside the shared loop still
    // tells which field differs.
    struct FloatField {
        const char* name;
        float value;
        float expected;
    };
    // clang-format off
    const FloatField floats[] = {
        {"image_index", i->image_index, 0.0f},   {"image_speed", i->image_speed, 1.0f},
        {"image_xscale", i->image_xscale, 1.0f}, {"image_yscale", i->image_yscale, 1.0f},
        {"image_angle", i->image_angle, 0.0f},   {"image_alpha", i->image_alpha, 1.0f},
        {"x", i->x, 12.5f},                      {"y", i->y, -3.0f},
        {"xstart", i->xstart, 12.5f},            {"ystart", i->ystart, -3.0f},
        {"xprevious", i->xprevious, 12.5f},      {"yprevious", i->yprevious, -3.0f},
        {"direction", i->direction, 0.0f},       {"speed", i->speed, 0.0f},
        {"friction", i->friction, 0.0f},         {"gravity_direction", i->gravity_direction, 270.0f},
        {"gravity", i->gravity, 0.0f},           {"hspeed", i->hspeed, 0.0f},
        {"vspeed", i->vspeed, 0.0f},             {"path_position", i->path_position, 0.0f},
        {"path_speed", i->path_speed, 0.0f},     {"path_scale", i->path_scale, 1.0f},
        {"path_orientation", i->path_orientation, 0.0f},
        {"timeline_position", i->timeline_position, 0.0f},
        {"timeline_speed", i->timeline_speed, 1.0f},
    };
    // clang-format on
    for (const FloatField& f : floats) EXPECT_EQ(f.value, f.expected) << f.name;

    // Both numbers are 64 bits wide so that flags, the unsigned colour and the creation stamp fit
    // one table without loss.
    struct IntField {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    const IntField ints[] = {
        {"object_index (-1 becomes 0)", i->object_index, 0},
        {"id", i->id, INSTANCE_ID_FIRST},
        {"image_blend", i->image_blend, 0xFFFFFF},
        {"path_index", i->path_index, -1},
        {"path_endaction", i->path_endaction, 0},
        {"timeline_index", i->timeline_index, -1},
        {"timeline_running", i->timeline_running, 0},
        {"timeline_loop", i->timeline_loop, 0},
        {"mouse_state", i->mouse_state, 2},
        {"layer", i->layer, -1},
        {"on_layer", i->on_layer, 0},
        {"marked", i->marked, 0},
        {"deactivated", i->deactivated, 0},
        {"destroy_done", i->destroy_done, 0},
        {"create_done", i->create_done, 0},
        {"carried_over", i->carried_over, 0},
        {"outside_room", i->outside_room, 0},
        {"last_collision_pass", i->last_collision_pass, -1},
        {"bbox_dirty", i->bbox_dirty, 1},
        {"creation_stamp (counter not advanced)", static_cast<int64_t>(i->creation_stamp), 41},
        {"object kind", i->m_objectKind, OBJECT_KIND_INSTANCE},
        {"slot count", i->SlotCount(), 8},
    };
    for (const IntField& f : ints) EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(Instance_StampCounter(), 41u);
    // An alarm that is not set holds -1, not 0.
    for (int a = 0; a < INSTANCE_ALARM_COUNT; ++a) EXPECT_EQ(i->alarm[a], -1) << a;
    EXPECT_FALSE(i->collision_node.IsLinked());
    // A node outside any list points at itself instead of at null, in both directions; this line
    // checks one link and the next line the other.
    EXPECT_EQ(i->collision_node.next, &i->collision_node);
    EXPECT_EQ(i->refresh_node.previous, &i->refresh_node);
    // Checked before GetSlotRef is called for a valid slot, since that call hands out storage that
    // can be written to.
    EXPECT_FALSE(i->HasSlotArray());
    RValue* slot = i->GetSlotRef(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->kind, VALUE_UNSET);
    // With 8 slots the valid numbers are 0 to 7, so 8 is the first one past the end and gives
    // null.
    EXPECT_EQ(i->GetSlotRef(8), nullptr);
}

TEST_F(InstanceClass, TakesTheObjectsSettingsAndJoinsItsLists) {
    int32_t wall = objects.AddObject("obj_wall");
    // The values go in by position, so reordering the fields of the settings would silently change
    // what is fed here. They are set before the spawn because the constructor reads them.
    objects.objects[0].settings = {-1, 7, -25.0f, true, false, true, false};
    CInstance* i = Spawn(wall);
    EXPECT_EQ(i->mask_index, 7);
    EXPECT_EQ(i->depth, -25.0f);
    EXPECT_EQ(i->solid, 1);
    EXPECT_EQ(i->visible, 0);
    EXPECT_EQ(i->persistent, 1);
    // Comparing the whole list proves that the constructor files the instance once and under this
    // object.
    EXPECT_EQ(objects.objects[0].instances, std::vector<CInstance*>{i});
    EXPECT_EQ(i->object, objects.Lookup(wall));

    // An object that does not exist leaves the defaults and no object record.
    auto orphan = std::make_unique<CInstance>(0.0f, 0.0f, 999999, 5, true);
    EXPECT_EQ(orphan->object, nullptr);
    // The missing index 5 is kept as given, unlike -1 above, so code that needs the object must
    // test the pointer and not the index.
    EXPECT_EQ(orphan->object_index, 5);
    EXPECT_EQ(orphan->depth, 0.0f);
    EXPECT_EQ(orphan->visible, 0);
}

TEST_F(InstanceClass, RegistrySlotIsHeldForLifeAndFreedOnDelete) {
    objects.AddObject("obj");
    // Counts are compared with this starting value, so the test does not depend on what else the
    // registry holds.
    int32_t before = ObjectRegistry_Count();
    auto* i = new CInstance(0.0f, 0.0f, 100, 0, true);
    // Copied now because the instance cannot be read after the delete, while the slot still has to
    // be looked up.
    int32_t index = i->m_registryIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(ObjectRegistry_Get(index), i);
    EXPECT_EQ(ObjectRegistry_Count(), before + 1);
    delete i;
    EXPECT_EQ(ObjectRegistry_Get(index), nullptr);
    EXPECT_EQ(ObjectRegistry_Count(), before);
    // The destructor also takes the instance out of its object's list, which would otherwise keep
    // a dangling pointer.
    EXPECT_TRUE(objects.objects[0].instances.empty());
}

TEST_F(InstanceClass, ChangingTwiceRemembersTheFirstObjectUntilRefiled) {
    int32_t a = objects.AddObject("obj_a");
    int32_t b = objects.AddObject("obj_b");
    int32_t c = objects.AddObject("obj_c");
    objects.objects[static_cast<size_t>(c)].settings.depth = 40.0f;
    objects.objects[static_cast<size_t>(c)].settings.solid = true;
    CInstance* i = Spawn(a);
    // Drops whatever the setup logged, so the comparison below sees only the refiling.
    objects.log.clear();

    i->ChangeObject(b);
    i->ChangeObject(c);
    EXPECT_EQ(i->object_index, c);
    // The instance is still filed under obj_a after both changes. Remembering obj_b instead would
    // make the later removal search a list the instance never joined.
    EXPECT_EQ(i->previous_object, objects.Lookup(a));
    EXPECT_EQ(i->solid, 1);                              // settings at once
    EXPECT_EQ(i->depth, 40.0f);                          // depth at once, re-sorted later
    EXPECT_EQ(Instance_PendingObjectChanges().count, 1); // listed once
    EXPECT_EQ(Instance_PendingDepthChanges().count, 1);  // listed once
    EXPECT_TRUE(objects.log.empty());                    // lists untouched until applied

    Instance_ApplyPendingLists();
    // obj_b does not appear at all: two changes collapse into one move from the first object to
    // the last.
    EXPECT_EQ(objects.log, (std::vector<std::string>{"remove obj_a 100000", "add obj_c 100000"}));
    EXPECT_EQ(i->previous_object, nullptr);
    EXPECT_EQ(Instance_PendingObjectChanges().count, 0);
    EXPECT_EQ(Instance_PendingDepthChanges().count, 0);
    // The sorted depth catches up with the depth only when the pending lists are applied.
    EXPECT_EQ(i->sorted_depth, 40.0f);
}

TEST_F(InstanceClass, CopyTakesStateAndDeepCopiesSlots) {
    int32_t a = objects.AddObject("obj_a");
    int32_t b = objects.AddObject("obj_b");
    CInstance* source = Spawn(a, 5.0f, 6.0f);
    for (int k = 0; k < INSTANCE_ALARM_COUNT; ++k) source->alarm[k] = 10 + k;
    source->SetSpeed(3.0f);
    source->path_xstart = 77.0f;
    source->layer = 4;
    source->carried_over = 1;
    RValue text = make_string("kept");
    RValue_Assign(*source->GetSlotRef(2), text);
    // Freeing the local value right after the assignment means that the slot must hold the text on
    // its own.
    RValue_Free(text);
    *source->GetSlotRef(5) = make_real(2.5);

    auto target = std::make_unique<CInstance>(0.0f, 0.0f, 555, b, true);
    // The flag is set on both sides, so the 0 expected below can only come from CopyFrom clearing
    // it.
    target->carried_over = 1;
    target->CopyFrom(source, true);
    EXPECT_EQ(target->id, source->id);
    EXPECT_EQ(target->x, 5.0f);
    EXPECT_EQ(target->speed, 3.0f);
    // The source faces direction 0, so its whole speed of 3 is horizontal.
    EXPECT_EQ(target->hspeed, 3.0f);
    EXPECT_EQ(target->object_index, a);
    EXPECT_EQ(target->layer, 4);
    EXPECT_EQ(target->carried_over, 0);
    EXPECT_EQ(target->path_xstart, 0.0f); // not copied
    for (int k = 0; k < INSTANCE_ALARM_COUNT; ++k) EXPECT_EQ(target->alarm[k], 10 + k);
    EXPECT_STREQ(RValue_GetText(*target->GetSlotRef(2)), "kept");
    EXPECT_EQ(target->GetSlotRef(5)->real, 2.5);
    // The copy is independent of the source.
    *source->GetSlotRef(5) = make_real(9.0);
    EXPECT_EQ(target->GetSlotRef(5)->real, 2.5);
    // Taking over the object index also refiles the target: the list of obj_b becomes empty, and
    // that of obj_a holds source and target, two instances with the same id.
    EXPECT_TRUE(objects.objects[static_cast<size_t>(b)].instances.empty());
    EXPECT_EQ(objects.objects[static_cast<size_t>(a)].instances.size(), 2u);
}

} // namespace
