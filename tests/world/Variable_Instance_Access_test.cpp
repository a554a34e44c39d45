// Reading and writing the built-in instance variables through the variable table: the
// conversions of every kind of field and the side effects of the setters.
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_TestObjects.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Hook calls in the order they happened. The hooks are plain functions, so the log lives outside
// the fixture, and SetUp empties it for each test.
std::vector<std::string> s_hookLog;

void DepthChanged(CInstance* instance) {
    s_hookLog.push_back("depth " + std::to_string(instance->id));
}
void LayerRemove(CInstance*) {
    s_hookLog.push_back("remove");
}
// Accepts layer 7 alone and marks the instance as placed. The call is logged before the decision,
// so a refused layer would show up as well.
bool LayerAdd(CInstance* instance, int32_t layerId) {
    s_hookLog.push_back("add " + std::to_string(layerId));
    if (layerId != 7) return false;
    instance->on_layer = 1;
    return true;
}
// Layer 7 is a layer of the room; layer 9 was made for a depth.
bool LayerSeen(int32_t layerId) {
    return layerId == 7;
}

// Fixture with one live instance whose built-in variables are read and written by name through the
// table. It replaces the layer and depth hooks by the logging functions above, so a test can check
// both the changed field and the calls a setter made. Registrars, table and hooks are set up
// before the instance is spawned, and all of this shared state is put back afterwards.
class VariableInstance : public InstanceWorld {
protected:
    CInstance* instance = nullptr;

    void SetUp() override {
        InstanceWorld::SetUp();
        objects.AddObject("obj");
        BuiltinVars_InstallRegistrars();
        Variable_BuiltIn_Init();
        InstanceVariableHooks hooks{};
        hooks.depthChanged = &DepthChanged;
        hooks.layerRemove = &LayerRemove;
        hooks.layerAdd = &LayerAdd;
        hooks.layerSeen = &LayerSeen;
        ReplaceWorldHooks(&WorldHooks::instanceVariables, hooks);
        s_hookLog.clear();
        // Object 0 is the one added above. The position (10, 20) is what the position tests rely
        // on for the coordinate they leave alone.
        instance = Spawn(0, 10.0f, 20.0f);
        instance->image_speed = 1.0f;
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::instanceVariables, InstanceVariableHooks{});
        // The frame values live outside the instance, so without this reset a test's async_load of
        // 3 would still be there in the next one.
        Variable_InstanceState() = InstanceVariableState{};
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
        Sprite_FreeAll();
        InstanceWorld::TearDown();
    }

    int32_t Id(const char* name) {
        int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The success flag is dropped here. The result starts as undefined, and tests that care about
    // a failed read call Variable_GetValue_Direct themselves. Without a given object the fixture's
    // instance is read.
    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE, ZOObjectBase* self = nullptr) {
        RValue out = make_undefined();
        Variable_GetValue_Direct(self != nullptr ? self : instance, Id(name), index, out);
        return out;
    }
    double GetNumber(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        RValue out = Get(name, index);
        EXPECT_EQ(RValue_Kind(out), VALUE_REAL) << name;
        double number = out.real;
        RValue_Free(out);
        return number;
    }
    bool Set(const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NONE) {
        return Variable_SetValue_Direct(instance, Id(name), index, value);
    }
    bool Set(const char* name, double number, int32_t index = ARRAY_INDEX_NONE) {
        return Set(name, make_real(number), index);
    }
};

// There are twelve alarms, 0 to 11. Any other index, including none at all, falls back to alarm 0
// for both reading and writing instead of failing.
TEST_F(VariableInstance, AlarmIndexOutsideZeroToElevenIsAlarmZero) {
    struct Case {
        int32_t index;
        int32_t element;
    } cases[] = {{0, 0}, {11, 11}, {12, 0}, {-1, 0}, {ARRAY_INDEX_NONE, 0}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Filling all alarms with -1 first lets the count below prove that exactly one element was
        // written, not merely that the expected one was.
        for (int32_t& a : instance->alarm) a = -1;
        EXPECT_TRUE(Set("alarm", 30.0, c.index));
        EXPECT_EQ(instance->alarm[c.element], 30);
        int written = 0;
        for (int32_t a : instance->alarm) written += a == 30 ? 1 : 0;
        EXPECT_EQ(written, 1);
        instance->alarm[c.element] = 44;
        EXPECT_EQ(GetNumber("alarm", c.index), 44.0);
    }
}

TEST_F(VariableInstance, AlarmTakesTheNarrowedValueRoundedTiesToEven) {
    struct Case {
        double value;
        int32_t stored;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {7.49, 7}, {16777217.0, 16777216}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Set("alarm", c.value, 3);
        EXPECT_EQ(instance->alarm[3], c.stored);
    }
}

TEST_F(VariableInstance, InstanceFlagsAreSetByAnyNonZeroRoundedValue) {
    struct Case {
        double value;
        uint8_t flag;
    } cases[] = {{0.5, 0}, {1.5, 1}, {-1.0, 1}, {0.49, 0}, {1.0, 1}, {-0.5, 0}, {2.5, 1}};
    for (const char* name : {"visible", "solid", "persistent"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.value));
            EXPECT_TRUE(Set(name, c.value));
            uint8_t field = std::string(name) == "visible" ? instance->visible
                            : std::string(name) == "solid" ? instance->solid
                                                           : instance->persistent;
            EXPECT_EQ(field, c.flag);
            EXPECT_EQ(GetNumber(name), c.flag);
        }
    }
}

// Unlike visible, solid and persistent, these flags compare the rounded value with 1, so -1 clears
// them. 0.51 rounds to 1 and sets them, while 0.5 rounds to 0.
TEST_F(VariableInstance, PlainFlagsNeedARoundedValueOfAtLeastOne) {
    struct Case {
        double value;
        uint8_t flag;
    } cases[] = {{-1.0, 0}, {0.5, 0}, {1.5, 1}, {0.51, 1}, {3.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Set("timeline_running", c.value);
        Set("timeline_loop", c.value);
        EXPECT_EQ(instance->timeline_running, c.flag);
        EXPECT_EQ(instance->timeline_loop, c.flag);
    }
}

TEST_F(VariableInstance, PlainFieldsAreNarrowedOrRounded) {
    // One third has different nearest values in float and double, so reading back the float
    // version proves that the field was narrowed. A value such as 0.5 would pass either way.
    const double third = 1.0 / 3.0;
    for (const char* name :
         {"xprevious", "yprevious", "xstart", "ystart", "friction", "gravity", "gravity_direction", "image_index",
          "image_alpha", "image_speed", "path_scale", "path_orientation", "timeline_position", "timeline_speed"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Set(name, third));
        EXPECT_EQ(GetNumber(name), static_cast<double>(static_cast<float>(third)));
    }
    // The integer fields round halves to even as the alarms do: 2.5 is stored as 2 and 3.5 as 4.
    Set("path_endaction", 2.5);
    EXPECT_EQ(instance->path_endaction, 2);
    Set("timeline_index", 3.5);
    EXPECT_EQ(instance->timeline_index, 4);
    // No range check: a timeline that does not exist and an image past the last one are kept.
    Set("timeline_index", 999.0);
    EXPECT_EQ(GetNumber("timeline_index"), 999.0);
    Set("image_index", 57.25);
    EXPECT_EQ(instance->image_index, 57.25f);
}

TEST_F(VariableInstance, AStringIsWrittenByItsNumber) {
    RValue text = make_string("12.5");
    EXPECT_TRUE(Set("xstart", text));
    EXPECT_EQ(instance->xstart, 12.5f);
    // The setter took only the number out of the string, so the test still owns the text and frees
    // it.
    RValue_Free(text);
}

TEST_F(VariableInstance, PositionSettersKeepTheOtherCoordinateAndMarkTheBox) {
    // The mark is cleared by hand before each write, so a 1 afterwards can only come from that
    // setter.
    instance->bbox_dirty = 0;
    EXPECT_TRUE(Set("x", 50.0));
    EXPECT_EQ(instance->x, 50.0f);
    EXPECT_EQ(instance->y, 20.0f);
    EXPECT_EQ(instance->bbox_dirty, 1);
    instance->bbox_dirty = 0;
    EXPECT_TRUE(Set("y", 60.0));
    EXPECT_EQ(instance->x, 50.0f);
    EXPECT_EQ(instance->y, 60.0f);
    EXPECT_EQ(instance->bbox_dirty, 1);
}

TEST_F(VariableInstance, SpeedAndDirectionFollowTheComponentsAndBack) {
    // The components 3 and -4 give a speed of 5, the root of 9 plus 16. The y axis points down
    // while angles count upwards, so a negative vspeed gives the positive direction 53.13.
    Set("hspeed", 3.0);
    Set("vspeed", -4.0);
    EXPECT_NEAR(GetNumber("speed"), 5.0, 1e-5);
    EXPECT_NEAR(GetNumber("direction"), 53.130102, 1e-4);

    // A new speed keeps the direction: doubling 5 to 10 doubles the components to 6 and -8. A new
    // direction in turn keeps the speed of 10.
    Set("speed", 10.0);
    EXPECT_NEAR(GetNumber("hspeed"), 6.0, 1e-4);
    EXPECT_NEAR(GetNumber("vspeed"), -8.0, 1e-4);

    Set("direction", 450.0); // wrapped to 90: straight up
    EXPECT_NEAR(GetNumber("direction"), 90.0, 1e-4);
    EXPECT_NEAR(GetNumber("hspeed"), 0.0, 1e-4);
    EXPECT_NEAR(GetNumber("vspeed"), -10.0, 1e-4);
}

TEST_F(VariableInstance, ObjectIndexAndIdAreReadOnly) {
    EXPECT_EQ(GetNumber("object_index"), 0.0);
    EXPECT_EQ(GetNumber("id"), instance->id);
    EXPECT_FALSE(Set("id", 5.0));
    EXPECT_FALSE(Set("object_index", 5.0));
    EXPECT_EQ(GetNumber("id"), instance->id);
}

// Both writes change the depth, so the hook runs twice, but the pending list holds the instance
// once. Whoever works through that list meets each instance a single time, with its latest depth.
TEST_F(VariableInstance, ANewDepthIsQueuedOnceAndTheLayersAreTold) {
    EXPECT_TRUE(Set("depth", 5.0));
    EXPECT_TRUE(Set("depth", -3.0));
    EXPECT_EQ(instance->depth, -3.0f);
    PendingInstanceList& pending = Instance_PendingDepthChanges();
    EXPECT_EQ(pending.count, 1);
    EXPECT_TRUE(pending.Contains(instance));
    EXPECT_EQ(s_hookLog, (std::vector<std::string>{"depth " + std::to_string(instance->id),
                                                   "depth " + std::to_string(instance->id)}));
}

TEST_F(VariableInstance, WritingTheCurrentDepthChangesNothing) {
    instance->depth = 7.0f;
    EXPECT_TRUE(Set("depth", 7.0));
    EXPECT_EQ(Instance_PendingDepthChanges().count, 0);
    EXPECT_TRUE(s_hookLog.empty());
    // The comparison is made on the narrowed value.
    EXPECT_TRUE(Set("depth", 7.0000000001));
    EXPECT_EQ(Instance_PendingDepthChanges().count, 0);
}

// Writing 2 shows image 2 and stops the animation by setting image_speed to 0; writing -3 leaves
// the speed at 1. Reading gives the image index while the speed is 0, and -1 once the animation
// runs again.
TEST_F(VariableInstance, ImageSingle) {
    Set("image_single", -3.0);
    EXPECT_EQ(instance->image_speed, 1.0f);
    EXPECT_EQ(instance->image_index, 0.0f);
    Set("image_single", 2.0);
    EXPECT_EQ(instance->image_index, 2.0f);
    EXPECT_EQ(instance->image_speed, 0.0f);
    EXPECT_EQ(GetNumber("image_single"), 2.0);
    instance->image_speed = 0.5f;
    EXPECT_EQ(GetNumber("image_single"), -1.0);
}

// Adds a sprite with its sizes, origin and frame count set directly, without images. A test that
// needs a collision box has to fill in bbox itself.
int32_t MakeSprite(int32_t frames, int32_t width, int32_t height, int32_t originX, int32_t originY) {
    int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->frame_count = frames;
    sprite->width = width;
    sprite->height = height;
    sprite->origin_x = originX;
    sprite->origin_y = originY;
    return index;
}

// A 9 x 5 mask with its origin at (4, 2): the box of an instance at (100, 20) is 96..104 x 18..22.
TEST_F(VariableInstance, BoundingBoxIsRecomputedBeforeAReadWhenDirty) {
    int32_t sprite = MakeSprite(1, 9, 5, 4, 2);
    // The edges are inclusive, so a width of 9 runs from 0 to 8. The right edge at x 100 is then
    // 100 - 4 + 8 = 104, and the bottom edge at y 20 is 20 - 2 + 4 = 22.
    Sprite_Data(sprite)->bbox = Sprite_Rect{.left = 0, .top = 0, .right = 8, .bottom = 4};
    instance->SetSprite(sprite);
    // The mark is cleared after the sprite is set, and 999 is an edge no computation here would
    // give. Reading it back shows that a clean box is taken as stored.
    instance->bbox_dirty = 0;
    instance->bbox_left = 999;
    EXPECT_EQ(GetNumber("bbox_left"), 999.0); // clean: the stored edge
    Set("x", 100.0);
    EXPECT_EQ(GetNumber("bbox_left"), 96.0);
    EXPECT_EQ(instance->bbox_dirty, 0) << "the read clears the dirty mark";
    EXPECT_EQ(GetNumber("bbox_right"), 104.0);
    EXPECT_EQ(GetNumber("bbox_top"), 18.0);
    EXPECT_EQ(GetNumber("bbox_bottom"), 22.0);
    instance->bbox_right = 555;
    EXPECT_EQ(GetNumber("bbox_right"), 555.0) << "a clean box is not computed again";
}

TEST_F(VariableInstance, SpriteIndexResetsAnImagePastTheNewSpritesFrames) {
    int32_t sprite = MakeSprite(4, 16, 8, 3, 2);
    // Image 5.7 lies past the four frames of the new sprite and goes back to 0. The later 3.9 is
    // still below 4 and is kept, fraction included.
    instance->image_index = 5.7f;
    Set("sprite_index", static_cast<double>(sprite));
    EXPECT_EQ(instance->sprite_index, sprite);
    EXPECT_EQ(instance->image_index, 0.0f);
    instance->image_index = 3.9f;
    Set("sprite_index", static_cast<double>(sprite));
    EXPECT_EQ(instance->image_index, 3.9f);
    EXPECT_EQ(GetNumber("image_number"), 4.0);
}

TEST_F(VariableInstance, SpriteSizesAreScaledAndZeroWithoutASprite) {
    EXPECT_EQ(GetNumber("sprite_width"), 0.0);
    EXPECT_EQ(GetNumber("sprite_height"), 0.0);
    EXPECT_EQ(GetNumber("image_number"), 0.0);
    int32_t sprite = MakeSprite(1, 16, 8, 3, 2);
    Set("sprite_index", static_cast<double>(sprite));
    Set("image_xscale", 2.0);
    Set("image_yscale", -0.5);
    // Each size and offset is multiplied by the scale of its axis with the sign kept: 16 * 2 = 32,
    // 8 * -0.5 = -4, 3 * 2 = 6 and 2 * -0.5 = -1.
    EXPECT_EQ(GetNumber("sprite_width"), 32.0);
    EXPECT_EQ(GetNumber("sprite_height"), -4.0);
    EXPECT_EQ(GetNumber("sprite_xoffset"), 6.0);
    EXPECT_EQ(GetNumber("sprite_yoffset"), -1.0);
    // The instance still names the deleted sprite, so the getters have to look the sprite up again
    // and give 0 when it is gone.
    Sprite_Delete(sprite);
    EXPECT_EQ(GetNumber("sprite_width"), 0.0);
}

TEST_F(VariableInstance, ScaleAngleAndMaskGoThroughTheInstance) {
    instance->bbox_dirty = 0;
    Set("image_angle", 45.0);
    EXPECT_EQ(instance->image_angle, 45.0f);
    EXPECT_EQ(instance->bbox_dirty, 1);
    Set("mask_index", 2.5);
    EXPECT_EQ(instance->mask_index, 2);
    // 16777215 is 2 to the 24th minus 1, with all 24 colour bits set. It reads back exactly,
    // without loss of its lowest bits.
    Set("image_blend", 16777215.0);
    EXPECT_EQ(GetNumber("image_blend"), 16777215.0);
}

// Both positions are limited to the range 0 to 1 when written: 1.7 becomes 1 and -0.2 becomes 0.
// The path speed has no such limit and may be negative, and path_index takes no writes at all.
TEST_F(VariableInstance, PathPositionsAreClamped) {
    struct Case {
        double value;
        float stored;
    } cases[] = {{1.7, 1.0f}, {-0.2, 0.0f}, {0.25, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Set("path_position", c.value);
        Set("path_positionprevious", c.value);
        EXPECT_EQ(instance->path_position, c.stored);
        EXPECT_EQ(instance->path_positionprevious, c.stored);
    }
    Set("path_speed", -3.0);
    EXPECT_EQ(instance->path_speed, -3.0f);
    EXPECT_EQ(GetNumber("path_index"), -1.0);
    EXPECT_FALSE(Set("path_index", 2.0));
}

TEST_F(VariableInstance, LayerReadsNoneForADepthLayerOrNoLayer) {
    EXPECT_EQ(GetNumber("layer"), -1.0);
    // The layer id is cut off rather than rounded as the other integer fields are; rounding would
    // give 8. The setter takes the instance off its old layer before it adds it to the new one, as
    // the log order shows.
    EXPECT_TRUE(Set("layer", 7.9)); // truncated to 7
    EXPECT_EQ(s_hookLog, (std::vector<std::string>{"remove", "add 7"}));
    EXPECT_EQ(GetNumber("layer"), 7.0);
    // The field does hold 9, but LayerSeen denies that layer, so the getter reports -1.
    instance->layer = 9;
    EXPECT_EQ(GetNumber("layer"), -1.0);
}

// These variables come from one shared state and not from the instance. async_load and event_data
// start at -1, and a change to the state is visible at the next read.
TEST_F(VariableInstance, FrameValuesAreReadFromTheirState) {
    InstanceVariableState& state = Variable_InstanceState();
    EXPECT_EQ(GetNumber("async_load"), -1.0);
    EXPECT_EQ(GetNumber("event_data"), -1.0);
    state.async_load = 3;
    state.event_data = 4;
    state.display_aa = 12;
    state.delta_time = 16667;
    EXPECT_EQ(GetNumber("async_load"), 3.0);
    EXPECT_EQ(GetNumber("event_data"), 4.0);
    EXPECT_EQ(GetNumber("display_aa"), 12.0);
    EXPECT_EQ(GetNumber("delta_time"), 16667.0);
    EXPECT_EQ(GetNumber("webgl_enabled"), 1.0);
}

TEST_F(VariableInstance, PhysicsWithoutAWorldHasNothingToReadAndRefusesWrites) {
    // Starting with a real 5 shows that a failed read overwrites the result with undefined rather
    // than leaving the old value in place.
    RValue out = make_real(5);
    EXPECT_FALSE(Variable_GetValue_Direct(instance, Id("phy_rotation"), ARRAY_INDEX_NONE, out));
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    EXPECT_FALSE(Set("phy_rotation", 1.0));
}

TEST_F(VariableInstance, AnObjectThatIsNotAnInstanceHasNoInstanceVariables) {
    ZOObjectBase* plain = ZOObjectBase_Create(4, VALUE_UNDEFINED, true);
    RValue out = make_real(5);
    EXPECT_FALSE(Variable_GetValue_Direct(plain, Id("x"), ARRAY_INDEX_NONE, out));
    EXPECT_EQ(RValue_Kind(out), VALUE_UNDEFINED);
    EXPECT_FALSE(Variable_SetValue_Direct(plain, Id("x"), ARRAY_INDEX_NONE, make_real(1)));
    // A null target is refused for an instance variable too, whereas the global variables are read
    // and written with exactly that target.
    EXPECT_FALSE(Variable_SetValue_Direct(nullptr, Id("alarm"), 0, make_real(1)));
    ZOObjectBase_Release(plain);
}

} // namespace
