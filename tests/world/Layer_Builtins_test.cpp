// The layer built-ins over a running writer-built version-2 room: their results, the room they
// act on (running or target room), their messages, and the element functions of backgrounds,
// sprites and instances.
#include "Layer_TestGame.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using layer_test::Elements;
using layer_test::LayerGame;
using layer_test::N;
using layer_test::Number;
using layer_test::Numbers;
using layer_test::S;

// Layer built-ins are called by name on a running room, and the tests compare their results with
// the layer structures found through Layer_FindById and its relatives. Wrong argument counts show
// up in LastError, while many lookups that find nothing report through Debug. Layers are given by
// id or by name, and elements by an id of their own that differs from an instance id. A target
// room, once set, redirects later calls until it is reset, so tests that need the running room
// again reset it first. The helper here reads a string result as text, with null pointers read as
// empty.
std::string LayerBuiltinsTest_Text(const RValue& value) {
    return value.str != nullptr && value.str->text != nullptr ? value.str->text : "";
}

class LayerBuiltinsTest : public layer_test::RunningGameTest {};

TEST(LayerFamily, Registers151NamesInOrderEachBoundToItsOwnCode) {
    const FamilyTable table = Family_Layer();
    // Fatal on purpose: row 150 is read below, and a shorter table would be indexed past its end.
    ASSERT_EQ(table.count, 151u);
    const BuiltinBinder& binder = Builtin_RunnerBinder();
    EXPECT_STREQ(table.rows[0].name, "layer_get_id");
    EXPECT_STREQ(table.rows[150].name, "layer_instance_get_instance");
    for (size_t i = 0; i < table.count; ++i) {
        const FamilyRow& row = table.rows[i];
        EXPECT_EQ(row.flag, 1) << row.name;
        const TRoutine routine = binder.Find(row.name);
        EXPECT_NE(routine, nullptr) << row.name;
        // A name that resolves only to the shared placeholder routine counts as a failure, so
        // having some routine bound is not enough.
        EXPECT_NE(routine, &Builtin_NotImplemented) << row.name;
    }
    // layer_background_change is layer_background_sprite under a second name.
    EXPECT_EQ(binder.Find("layer_background_change"), binder.Find("layer_background_sprite"));
}

TEST_F(LayerBuiltinsTest, LayersByNameOrIdAndTheirDepths) {
    // The layer is called "Assets" elsewhere in these tests, so finding it as "ASSETS" shows that
    // names are matched without regard to case.
    EXPECT_EQ(Number("layer_get_id", {S("ASSETS")}), 3);
    EXPECT_EQ(Number("layer_get_id", {S("nowhere")}), -1);
    // Layers 4 and 5 share depth 100, which is why this function answers with an array and not a
    // single id.
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {N(100)}), (std::vector<double>{4, 5}));
    EXPECT_EQ(Numbers("layer_get_id_at_depth", {N(12345)}), (std::vector<double>{-1})) << "not an empty array";
    EXPECT_EQ(Number("layer_get_depth", {S("Tiles")}), 500);
    EXPECT_EQ(Number("layer_get_depth", {N(2)}), 500);
    // -1 could also be a real depth, so the message checked next is what tells a missing layer
    // apart.
    EXPECT_EQ(Number("layer_get_depth", {N(77)}), -1);
    EXPECT_NE(Debug().find("layer_get_depth() - layer not found in current room\n"), std::string::npos);
    EXPECT_EQ(Number("layer_exists", {S("tiles")}), 1);
    EXPECT_EQ(Number("layer_exists", {N(77)}), 0);
}

TEST_F(LayerBuiltinsTest, LayerGetAllLeavesOutDynamicLayers) {
    // The order is part of the expectation: layers 4 and 5 at depth 100 come before layer 2 at
    // depth 500. The dynamic layer 1001 is absent from the result although it is in the room.
    EXPECT_EQ(Numbers("layer_get_all"), (std::vector<double>{1000, 4, 5, 3, 2, 1, 6}));
    EXPECT_NE(Layer_FindById(room, 1001), nullptr) << "the dynamic layer of depth 50 exists all the same";
}

TEST_F(LayerBuiltinsTest, SettersAnswerMinusOneEvenOnSuccess) {
    const struct {
        const char* setter;
        const char* getter;
        double value;
    } cases[] = {
        {"layer_x", "layer_get_x", 12.5},
        {"layer_y", "layer_get_y", -3},
        {"layer_hspeed", "layer_get_hspeed", 2},
        {"layer_vspeed", "layer_get_vspeed", 0.25},
        {"layer_script_begin", "layer_get_script_begin", 7},
        {"layer_script_end", "layer_get_script_end", 8},
        {"layer_shader", "layer_get_shader", 3},
        {"layer_set_visible", "layer_get_visible", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // The setter is given the name in another letter case than the first test used, and the
        // getter is given id 3, so each row also checks that both forms reach the same layer. The
        // -1 says nothing about failure, and only the value read back proves the write.
        EXPECT_EQ(Number(c.setter, {S("Assets"), N(c.value)}), -1);
        EXPECT_EQ(Number(c.getter, {N(3)}), c.value);
    }
    EXPECT_EQ(Number("layer_get_x", {N(77)}), 0) << "a getter's default";
    // The default depends on the field: an unknown layer reads 0 for x but -1 for the shader.
    EXPECT_EQ(Number("layer_get_shader", {N(77)}), -1);
}

TEST_F(LayerBuiltinsTest, LayerCreateTwiceGivesTwoLayersAndFindsTheFirstByName) {
    const double first = Number("layer_create", {N(100), S("twin")});
    const double second = Number("layer_create", {N(100), S("twin")});
    EXPECT_NE(first, second);
    // A duplicate name is allowed, and a lookup by name then stops at the first layer. The second
    // can still be reached by its id.
    EXPECT_EQ(Number("layer_get_id", {S("twin")}), first);
    // Layers of equal depth keep their creation order, with the newer one linked directly after
    // the older.
    EXPECT_EQ(Layer_FindById(room, int32_t(first))->next, Layer_FindById(room, int32_t(second)));
    RValue name = layer_test::Call("layer_get_name", {N(second)});
    ASSERT_TRUE(is_string(name));
    EXPECT_EQ(LayerBuiltinsTest_Text(name), "twin");
    // The returned string value belongs to the caller and has to be released.
    RValue_Free(name);
    // Without a name the layer is unnamed (its name reads as the empty string).
    const double plain = Number("layer_create", {N(5)});
    RValue unnamed = layer_test::Call("layer_get_name", {N(plain)});
    ASSERT_TRUE(is_string(unnamed));
    EXPECT_EQ(LayerBuiltinsTest_Text(unnamed), "");
    RValue_Free(unnamed);
    EXPECT_EQ(Number("layer_create"), -1);
    EXPECT_EQ(LastError(), "layer_create() - must have at least 1 argument");
}

TEST_F(LayerBuiltinsTest, LayerDepthMovesTheLayerAndItsInstancesWithoutMerging) {
    const double a = Number("layer_create", {N(60)});
    CLayer* dynamic = Layer_CreateDynamic(room, 70);
    // The id is kept so that the layer can be looked up afresh after the moves. Had it been merged
    // away, the lookup would give null, where the old pointer would dangle.
    const int32_t dynamic_id = dynamic->id;
    CInstance* b = CInstance::Find(100002);
    EXPECT_EQ(Number("layer_depth", {N(4), N(42)}), -1);
    EXPECT_EQ(Layer_FindById(room, 4)->depth, 42);
    // Instance 100002 sits on layer 4, and its own depth field has to follow the layer from 100 to
    // 42.
    EXPECT_EQ(b->depth, 42.0f);
    // A dynamic layer moved onto another dynamic layer's depth keeps to itself.
    Layer_CreateDynamic(room, 80);
    Number("layer_depth", {N(dynamic_id), N(80)});
    EXPECT_NE(Layer_FindById(room, dynamic_id), nullptr);
    EXPECT_EQ(Layer_FindById(room, dynamic_id)->depth, 80);
    (void)a;
}

TEST_F(LayerBuiltinsTest, LayerHasInstanceAnswersMinusOneRatherThanZero) {
    EXPECT_EQ(Number("layer_has_instance", {N(4), N(100001)}), 1);
    // A definite no is -1, the same answer as for an instance that does not exist, so a caller has
    // to test for 1 and not for a nonzero result.
    EXPECT_EQ(Number("layer_has_instance", {N(5), N(100001)}), -1);
    // The second argument can be an instance id or an object index.
    EXPECT_EQ(Number("layer_has_instance", {N(4), N(layer_test::kObjectA)}), 1) << "obj_b descends from obj_a";
    EXPECT_EQ(Number("layer_has_instance", {N(5), N(layer_test::kObjectA)}), -1);
    // No instance has id 199999. Only the debug message separates this case from an instance that
    // is on another layer.
    EXPECT_EQ(Number("layer_has_instance", {N(4), N(199999)}), -1);
    EXPECT_NE(Debug().find("layer_has_instance() - could not find specified instance\n"), std::string::npos);
}

TEST_F(LayerBuiltinsTest, LayerAddInstanceMovesAnInstanceOfTheRunningRoom) {
    EXPECT_EQ(Number("layer_add_instance", {S("Same100"), N(100001)}), -1);
    EXPECT_EQ(CInstance::Find(100001)->layer, 5);
    // The list holds exactly one entry, so the move did not leave a duplicate behind. Elements
    // writes an instance as "i" followed by its id.
    EXPECT_EQ(Elements(Layer_FindById(room, 5)), (std::vector<std::string>{"i100001"}));
    Number("layer_add_instance", {S("nowhere"), N(100001)});
    // Unlike the getters above, this function reports a missing layer or instance as an error text
    // and not in the debug output.
    EXPECT_EQ(LastError(), "layer_add_instance() - could not find specified layer in current room");
    Number("layer_add_instance", {N(5), N(199999)});
    EXPECT_EQ(LastError(), "layer_add_instance() - could not find specified instance");
}

TEST_F(LayerBuiltinsTest, AnInstanceAddedToATargetRoomGoesOnThatLayerWhenTheRoomStarts) {
    // Room 1 is not running, so this only adds a definition and hands back the id that the
    // instance will have once the room starts.
    const int32_t id = Room_AddInstanceDefinition(*Room_Data(1), 5, 5, layer_test::kObjectA);
    EXPECT_EQ(Number("layer_set_target_room", {N(1)}), 0);
    EXPECT_EQ(Number("layer_get_target_room"), 1);
    Number("layer_add_instance", {S("Other"), N(id)});
    // The manager's table is searched by instance id, which works before the instance itself
    // exists.
    CLayerInstanceElement* element = Layer_Manager(Room_Data(1))->instances.Find(id);
    ASSERT_NE(element, nullptr);
    // The element waits unprepared, since there is no live instance to attach it to until the room
    // starts.
    EXPECT_FALSE(element->prepared);
    Number("layer_reset_target_room");
    EXPECT_EQ(Number("layer_get_target_room"), -1);
    SwitchRoom(1);
    CInstance* instance = CInstance::Find(id);
    ASSERT_NE(instance, nullptr);
    // Starting the room has joined the two records: the instance made from the definition carries
    // the id of layer "Other", 20, and is flagged as being on it.
    EXPECT_EQ(instance->layer, 20);
    EXPECT_EQ(instance->on_layer, 1);
}

TEST_F(LayerBuiltinsTest, TheTargetRoomTakesNewLayersAndElementsUnprepared) {
    Number("layer_set_target_room", {N(1)});
    const double made = Number("layer_create", {N(3), S("Made")});
    const double sprite = Number("layer_sprite_create", {N(made), N(1), N(2), N(layer_test::kSpriteRed)});
    Number("layer_reset_target_room");
    // The running room must not have gained the layer. Without this check, a call that ignored the
    // target could go unnoticed.
    EXPECT_EQ(Layer_FindById(room, int32_t(made)), nullptr);
    CLayerElement* element = Layer_FindElement(Room_Data(1), int32_t(sprite));
    ASSERT_NE(element, nullptr);
    // An element created in a room that is not running stays unprepared, whereas one created in
    // the running room is prepared at once, as the background test checks.
    EXPECT_FALSE(element->prepared);
    // A target index that names no room acts on the running room.
    Number("layer_set_target_room", {N(99)});
    EXPECT_EQ(Number("layer_get_id", {S("Assets")}), 3);
}

TEST_F(LayerBuiltinsTest, ElementFunctionsFindElementsOfAnyKindAndMoveThem) {
    // The last element of the Assets layer is a sprite, which the tests use as a known starting
    // point.
    const int32_t sprite = Layer_FindById(room, 3)->last->id;
    EXPECT_EQ(Number("layer_get_element_layer", {N(sprite)}), 3);
    EXPECT_EQ(Number("layer_get_element_type", {N(sprite)}), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Number("layer_get_element_type", {N(987654)}), -1);
    EXPECT_NE(Debug().find("layer_get_element_type() - can't find specified element\n"), std::string::npos);
    // The three elements are those of instances 100001, 100002 and 100003.
    EXPECT_EQ(Numbers("layer_get_all_elements", {N(4)}).size(), 3u);
    EXPECT_EQ(Number("layer_element_move", {N(sprite), N(5)}), -1);
    EXPECT_EQ(Number("layer_get_element_layer", {N(sprite)}), 5);
    // The target is read as a number: a name that is no number is layer 0, which does not exist.
    Number("layer_element_move", {N(sprite), S("Assets")});
    EXPECT_NE(Debug().find("layer_element_move() - can't find target layer\n"), std::string::npos);
    // A move to a missing layer changes nothing: the element stays on layer 5, where the earlier
    // move put it.
    EXPECT_EQ(Number("layer_get_element_layer", {N(sprite)}), 5);
}

TEST_F(LayerBuiltinsTest, TheDestroyFamilyRemovesAnElementOfAnyKind) {
    const int32_t sprite = Layer_FindById(room, 3)->last->id;
    // A sprite is handed to the background function, which removes it all the same because the
    // kind is not checked.
    EXPECT_EQ(Number("layer_background_destroy", {N(sprite)}), -1);
    EXPECT_EQ(Layer_FindElement(room, sprite), nullptr);
    // Only the last element is gone, and the two tiles and the other sprite keep their order.
    EXPECT_EQ(Elements(Layer_FindById(room, 3)), (std::vector<std::string>{"t10", "t30", "sspr_one"}));
    // An element of a dynamic layer takes the emptied layer with it; an instance is not destroyed.
    CInstance* unlisted = CInstance::Find(100004);
    // The layer id is read before the call, because afterwards the instance no longer belongs to a
    // layer and the layer itself is gone.
    const int32_t dynamic = unlisted->layer;
    const int32_t element = Layer_Manager(room)->instances.Find(100004)->id;
    // The argument is the id of the layer element and not the instance id 100004.
    Number("layer_tile_destroy", {N(element)});
    EXPECT_EQ(Layer_FindById(room, dynamic), nullptr);
    // Only the link to the layer is cut. The instance is not marked for destruction and simply
    // stops being on a layer.
    EXPECT_FALSE(unlisted->marked);
    EXPECT_EQ(unlisted->on_layer, 0);
}

TEST_F(LayerBuiltinsTest, BackgroundElementsAndTheirFields) {
    const double element = Number("layer_background_create", {S("Same100"), N(layer_test::kSpriteRed)});
    ASSERT_GE(element, 0);
    // The element belongs to the running room, so it is ready as soon as it is created.
    EXPECT_TRUE(Layer_FindElement(room, int32_t(element))->prepared);
    EXPECT_EQ(Number("layer_background_exists", {N(5), N(element)}), 1);
    EXPECT_EQ(Number("layer_background_exists", {N(4), N(element)}), 0);
    // `fresh` is what a new element reads, `value` is what gets written, and `read` is what comes
    // back. They differ where the setter converts: writing 0.7 to vtiled reads back as 1, because
    // the field is a flag.
    const struct {
        const char* setter;
        const char* getter;
        double fresh, value, read;
    } cases[] = {
        {"layer_background_visible", "layer_background_get_visible", 1, 0, 0},
        {"layer_background_htiled", "layer_background_get_htiled", 0, 1, 1},
        {"layer_background_vtiled", "layer_background_get_vtiled", 0, 0.7, 1},
        {"layer_background_stretch", "layer_background_get_stretch", 0, 1, 1},
        {"layer_background_xscale", "layer_background_get_xscale", 1, 2.5, 2.5},
        {"layer_background_yscale", "layer_background_get_yscale", 1, -1, -1},
        {"layer_background_blend", "layer_background_get_blend", -1, 0x123456, 0x123456},
        {"layer_background_alpha", "layer_background_get_alpha", 1, 0.5, 0.5},
        {"layer_background_index", "layer_background_get_index", 0, 3, 3},
        {"layer_background_speed", "layer_background_get_speed", 1, 0.25, 0.25},
        {"layer_background_change", "layer_background_get_sprite", layer_test::kSpriteRed, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // The fresh value can be checked inside the loop because each row writes a different field
        // of the one shared element.
        EXPECT_EQ(Number(c.getter, {N(element)}), c.fresh);
        EXPECT_EQ(Number(c.setter, {N(element), N(c.value)}), -1);
        EXPECT_EQ(Number(c.getter, {N(element)}), c.read);
    }
    // An unknown element gives the field's default, here 1, while a wrong argument count gives -1
    // and an error text.
    EXPECT_EQ(Number("layer_background_get_visible", {N(987654)}), 1) << "a getter's default without an element";
    EXPECT_EQ(Number("layer_background_get_visible"), -1) << "and -1 for a wrong count";
    EXPECT_EQ(LastError(), "layer_background_get_visible() - wrong number of arguments");
    Number("layer_background_change", {N(element)});
    // Both names are bound to one routine, so the message carries the other name.
    EXPECT_EQ(LastError(), "layer_background_sprite() - wrong number of arguments");
    Number("layer_background_create", {S("nowhere"), N(0)});
    EXPECT_NE(Debug().find("layer_background_create() - could not find specified layer in current room"),
              std::string::npos);
}

TEST_F(LayerBuiltinsTest, SpriteElementsAndTheirFields) {
    const double element = Number("layer_sprite_create", {N(5), N(4), N(6), N(layer_test::kSpriteBlue)});
    ASSERT_GE(element, 0);
    EXPECT_EQ(Number("layer_sprite_exists", {N(5), N(element)}), 1);
    // The sprite was stored with a lower-case style name, as "sspr_one" in the destroy test
    // suggests, and it is found here by its upper-case form within layer 3.
    EXPECT_EQ(Number("layer_sprite_get_id", {N(3), S("SPR_TWO")}), Layer_FindById(room, 3)->last->id);
    // 4294967295 is 2^32 - 1, all 32 bits set. The background getter reads the same fresh blend as
    // -1, so the two families differ in sign.
    EXPECT_EQ(Number("layer_sprite_get_blend", {N(element)}), 4294967295.0) << "read back unsigned";
    const struct {
        const char* setter;
        const char* getter;
        double value;
    } cases[] = {
        {"layer_sprite_change", "layer_sprite_get_sprite", 0}, {"layer_sprite_index", "layer_sprite_get_index", 2},
        {"layer_sprite_speed", "layer_sprite_get_speed", 3},   {"layer_sprite_xscale", "layer_sprite_get_xscale", 2},
        {"layer_sprite_yscale", "layer_sprite_get_yscale", 4}, {"layer_sprite_angle", "layer_sprite_get_angle", 90},
        {"layer_sprite_blend", "layer_sprite_get_blend", 255}, {"layer_sprite_alpha", "layer_sprite_get_alpha", 0.5},
        {"layer_sprite_x", "layer_sprite_get_x", -8},          {"layer_sprite_y", "layer_sprite_get_y", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(Number(c.setter, {N(element), N(c.value)}), -1);
        EXPECT_EQ(Number(c.getter, {N(element)}), c.value);
    }
    // Functions of one kind leave other kinds alone.
    const int32_t tile = Layer_FindById(room, 3)->first->id;
    Number("layer_sprite_x", {N(tile), N(555)});
    // The tile keeps its x of 10, not 555: unlike the destroy functions, the sprite setters check
    // the kind of element.
    EXPECT_EQ(static_cast<CLayerTileElement*>(Layer_FindElement(room, tile))->x, 10.0f);
    // An element of another kind is treated like a missing one, so the getters fall back to their
    // defaults, 0 for x and -1 for the sprite.
    EXPECT_EQ(Number("layer_sprite_get_x", {N(tile)}), 0);
    EXPECT_EQ(Number("layer_sprite_get_sprite", {N(tile)}), -1);
}

TEST_F(LayerBuiltinsTest, ForcedDrawDepthAndTheInstanceOfAnElement) {
    // This function answers 0 on success, unlike the layer setters with their -1. The arguments
    // are the on/off flag and then the depth.
    EXPECT_EQ(Number("layer_force_draw_depth", {N(1), N(0)}), 0);
    EXPECT_EQ(Number("layer_is_draw_depth_forced"), 1);
    EXPECT_EQ(Number("layer_get_forced_depth"), 0);
    Number("layer_force_draw_depth", {N(1)});
    EXPECT_EQ(LastError(), "layer_force_draw_depth() - takes two parameters");
    const int32_t element = Layer_Manager(room)->instances.Find(100002)->id;
    // The element id goes in and the instance id comes out, the reverse of the table lookup on the
    // line above.
    EXPECT_EQ(Number("layer_instance_get_instance", {N(element)}), 100002);
    // An element that is no instance gives -4, not the -1 used by most functions here.
    EXPECT_EQ(Number("layer_instance_get_instance", {N(Layer_FindById(room, 1)->first->id)}), -4);
}

TEST_F(LayerBuiltinsTest, LayerActivationWalksFromTheEndThatNeedsWork) {
    EXPECT_EQ(Number("instance_deactivate_layer", {N(4)}), 0);
    // Deactivated instances can still be found by id, which is what lets the test inspect the
    // flag.
    for (int32_t id : {100001, 100002, 100003}) EXPECT_TRUE(CInstance::Find(id)->deactivated) << id;
    // Deactivation used the layer's id and activation uses its name, so both forms are covered on
    // the same layer.
    EXPECT_EQ(Number("instance_activate_layer", {S("Instances")}), 0);
    for (int32_t id : {100001, 100002, 100003}) EXPECT_FALSE(CInstance::Find(id)->deactivated) << id;
    // Going through deactivation and back must not drop any of the three instance elements from
    // the layer.
    EXPECT_EQ(Elements(Layer_FindById(room, 4)).size(), 3u);
    // layer_destroy_instances takes the instances and keeps the other elements.
    Number("layer_sprite_create", {N(4), N(0), N(0), N(0)});
    Number("layer_destroy_instances", {N(4)});
    // The one element left is the sprite added just before, so only the instances were taken.
    EXPECT_EQ(Elements(Layer_FindById(room, 4)).size(), 1u);
    // Destroying marks the instance, and it can still be found by id at this point. Taking an
    // element away with the destroy family leaves that mark unset.
    EXPECT_TRUE(CInstance::Find(100001)->marked);
}

TEST_F(LayerBuiltinsTest, WrongArgumentCountsShowTheFunctionsOwnMessage) {
    // The texts are matched exactly, including the quoted name for layer_tile_get_x, the tilemap_
    // prefix for tile_get_index and the line break that ends the tilemap_set message.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"layer_get_id", "layer_get_id() - wrong number of arguments"},
        {"layer_destroy_instances", "layer_destroy_instances() - takes one argument"},
        {"layer_get_all_elements", "layer_get_all_elements() - takes one argument"},
        {"layer_get_name", "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", "layer_depth() - wrong number of parameters"},
        {"layer_get_element_layer", "layer_get_element_layer() - takes a single parameter"},
        {"layer_element_move", "layer_element_move() - takes two parameters"},
        {"layer_sprite_get_alpha", "layer_sprite_get_alpha() - wrong number of arguments"},
        {"instance_activate_layer", "instance_activate_layer() - wrong number of arguments"},
        {"layer_instance_get_instance", "layer_instance_get_instance() - wrong number of arguments"},
        {"layer_tile_get_x", "\"layer_tile_get_x\"() - wrong number of arguments"},
        {"tile_get_index", "tilemap_tile_get_index() - wrong number of arguments"},
        {"tilemap_set", "tilemap_set() - wrong number of arguments\n"},
        {"layer_tile_exists", "layer_tile_exists() - takes one or two parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the text first keeps a row from passing on the message left by the previous
        // one.
        Error_SetLastText("");
        // Nine arguments are more than any function in this table accepts, so one call shape
        // serves for all the rows.
        layer_test::Call(c.name, {N(1), N(2), N(3), N(4), N(5), N(6), N(7), N(8), N(9)});
        EXPECT_EQ(LastError(), c.message);
    }
    // With no argument the result is still an array holding -1, the same shape as for a depth
    // without layers, so a script can index it either way.
    EXPECT_EQ(Numbers("layer_get_id_at_depth"), (std::vector<double>{-1}));
    EXPECT_EQ(LastError(), "layer_get_id_at_depth() - takes a single argument");
}

// No caller refuses a count for these functions: each one refuses every count but its registered
// one itself (layer_create takes one or more, layer_tile_exists one or two), with its own message.
TEST_F(LayerBuiltinsTest, EveryFunctionOfTheFamilyRefusesAnotherCountItself) {
    // Functions whose message departs from the common "name() - wrong number of arguments"
    // pattern, with the full text expected from each.
    const std::map<std::string, std::string> own = {
        {"layer_get_id_at_depth", "layer_get_id_at_depth() - takes a single argument"},
        {"layer_destroy_instances", "layer_destroy_instances() - takes one argument"},
        {"layer_get_all", "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", "layer_get_all_elements() - takes one argument"},
        {"layer_get_name", "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", "layer_depth() - wrong number of parameters"},
        {"layer_get_element_layer", "layer_get_element_layer() - takes a single parameter"},
        {"layer_get_element_type", "layer_get_element_type() - takes a single parameter"},
        {"layer_element_move", "layer_element_move() - takes two parameters"},
        {"layer_force_draw_depth", "layer_force_draw_depth() - takes two parameters"},
        {"layer_background_change", "layer_background_sprite() - wrong number of arguments"},
        {"layer_create", "layer_create() - must have at least 1 argument"},
        {"tilemap_set", "tilemap_set() - wrong number of arguments\n"},
        {"tile_get_empty", "tilemap_tile_get_empty() - wrong number of arguments"},
        {"tile_get_index", "tilemap_tile_get_index() - wrong number of arguments"},
        {"tile_get_flip", "tilemap_tile_get_flip() - wrong number of arguments"},
        {"tile_get_mirror", "tilemap_tile_get_mirror() - wrong number of arguments"},
        {"tile_get_rotate", "tilemap_tile_get_rotate() - wrong number of arguments"},
        {"layer_tile_exists", "layer_tile_exists() - takes one or two parameters"},
    };
    // The tile element setters and getters name themselves between double quotes.
    const std::set<std::string> quoted = {
        "layer_tile_change",     "layer_tile_xscale",     "layer_tile_yscale",     "layer_tile_blend",
        "layer_tile_alpha",      "layer_tile_x",          "layer_tile_y",          "layer_tile_visible",
        "layer_tile_get_sprite", "layer_tile_get_xscale", "layer_tile_get_yscale", "layer_tile_get_blend",
        "layer_tile_get_alpha",  "layer_tile_get_x",      "layer_tile_get_y",      "layer_tile_get_visible"};
    const FamilyTable table = Family_Layer();
    for (size_t i = 0; i < table.count; ++i) {
        const std::string name = table.rows[i].name;
        const int registered = table.rows[i].argCount;
        // One above and one below the registered count are tried, so a function taking 2 is called
        // with 3 and 1. A function taking none has no smaller count and is called with 1 only.
        std::vector<int> counts = {registered + 1};
        if (registered > 0) counts.push_back(registered - 1);
        // This function accepts one argument or more, so zero is the only count it can refuse.
        if (name == "layer_create") counts = {0};
        // One and two are both valid here, so the nearest refused counts are 0 and 3.
        if (name == "layer_tile_exists") counts = {0, 3};
        std::string expected = name + "() - wrong number of arguments";
        if (quoted.count(name) != 0) expected = "\"" + name + "\"() - wrong number of arguments";
        // The expected text is settled in three steps, each overriding the last: the common
        // pattern, the quoted form, and then the function's own entry in `own`.
        if (const auto found = own.find(name); found != own.end()) expected = found->second;
        for (int count : counts) {
            SCOPED_TRACE(name + " with " + std::to_string(count) + " arguments");
            // The arguments are built again for each count because the call below takes the vector
            // over by move.
            std::vector<RValue> args;
            // The values do not matter, only how many there are: the expected message is about the
            // count, even where a function would otherwise want a name.
            for (int k = 0; k < count; ++k) args.push_back(N(k + 1));
            Error_SetLastText("");
            RValue result = layer_test::Call(name.c_str(), std::move(args));
            // Some functions answer with an array even when they refuse the call, so the result is
            // released like any other.
            RValue_Free(result);
            EXPECT_EQ(LastError(), expected);
        }
    }
}

} // namespace
