// The skeleton JSON reader: the fixture read whole (every attachment kind, timeline kind and
// constraint), the errors it names, and data it refuses rather than letting later steps read
// outside an array.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_SkeletonJson.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using skeleton_test::HeroData;

// The cast is unchecked: T has to be the attachment type the fixture stores under that name, which
// is why several tests check `kind` beside the fields. A lookup that finds nothing stays null
// through the cast, so callers assert on the pointer before reading from it where a miss is
// plausible.
template <typename T>
const T* AttachmentIn(const spine::SkeletonData* data, const char* skin, const char* slot, const char* name) {
    const spine::Skin* found = spine::SkeletonData_FindSkin(data, skin);
    return static_cast<const T*>(spine::Skin_GetAttachment(found, spine::SkeletonData_FindSlotIndex(data, slot), name));
}

TEST(SpineSkeletonJson, ReadsTheFixtureWhole) {
    // The capture has to exist before the fixture is read, otherwise messages printed during the
    // read would escape the emptiness check further down.
    ConsoleCapture console;
    HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    const spine::SkeletonData* data = hero.data;
    EXPECT_EQ(data->hash, "h3r0");
    EXPECT_EQ(data->version, "3.4.02");
    EXPECT_FLOAT_EQ(data->width, 96.0f);
    EXPECT_EQ(data->bones.size(), 11u);
    EXPECT_EQ(data->slots.size(), 7u);
    EXPECT_EQ(data->ikConstraints.size(), 2u);
    EXPECT_EQ(data->transformConstraints.size(), 1u);
    EXPECT_EQ(data->pathConstraints.size(), 1u);
    ASSERT_EQ(data->skins.size(), 2u);
    EXPECT_EQ(data->skins[0]->name, "red");
    // The default skin is the same object as its entry in `skins`, not a copy. The fixture lists
    // "red" first, so the default skin is found by its name and not by being at index 0.
    EXPECT_EQ(data->defaultSkin, data->skins[1]);
    EXPECT_EQ(data->events.size(), 2u);
    EXPECT_EQ(data->animations.size(), 2u);
    EXPECT_TRUE(console.debug.text.empty()) << console.debug.text;

    const spine::BoneData* head = spine::SkeletonData_FindBone(data, "head");
    // "head" refuses its parent's rotation but still takes its scale, so the two flags are seen to
    // be read independently of each other.
    EXPECT_EQ(head->inheritRotation, 0);
    EXPECT_EQ(head->inheritScale, 1);
    EXPECT_EQ(head->parent, spine::SkeletonData_FindBone(data, "torso"));
    const spine::BoneData* cape = spine::SkeletonData_FindBone(data, "cape");
    EXPECT_FLOAT_EQ(cape->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(cape->shearX, 5.0f);
    EXPECT_EQ(cape->index, 8);

    const spine::SlotData* capeSlot = spine::SkeletonData_FindSlot(data, "cape");
    // Color channels are hex byte pairs scaled to 0..1: C0 is 192, and 192 / 255 is about 0.753.
    EXPECT_FLOAT_EQ(capeSlot->a, float(0xC0) / 255.0f);
    EXPECT_EQ(spine::SkeletonData_FindSlot(data, "arm")->blend, spine::BLEND_ADDITIVE);
    // A slot that shows nothing in the setup pose has no name at all, which is different from
    // having an empty one. Hence the optional, dereferenced on the next line only for a slot known
    // to have a name.
    EXPECT_FALSE(spine::SkeletonData_FindSlot(data, "extra")->attachmentName.has_value());
    EXPECT_EQ(*spine::SkeletonData_FindSlot(data, "body")->attachmentName, "body");

    const spine::IkConstraintData* reach = spine::SkeletonData_FindIkConstraint(data, "reach");
    EXPECT_EQ(reach->bendDirection, -1);
    EXPECT_EQ(reach->bones.size(), 2u);
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindIkConstraint(data, "lookAt")->mix, 0.5f);
    const spine::TransformConstraintData* follow = data->transformConstraints[0];
    EXPECT_FLOAT_EQ(follow->offsetRotation, 10.0f);
    EXPECT_FLOAT_EQ(follow->offsetScaleX, 0.1f);
    EXPECT_FLOAT_EQ(follow->translateMix, 0.25f);
    const spine::PathConstraintData* tail = data->pathConstraints[0];
    EXPECT_EQ(tail->positionMode, spine::POSITION_PERCENT);
    EXPECT_EQ(tail->spacingMode, spine::SPACING_LENGTH);
    EXPECT_EQ(tail->rotateMode, spine::ROTATE_CHAIN);
    // A path constraint aims at a slot, since the path it follows is an attachment. IK and
    // transform constraints aim at a bone instead.
    EXPECT_EQ(tail->target, spine::SkeletonData_FindSlot(data, "tail"));

    const spine::EventData* footstep = spine::SkeletonData_FindEvent(data, "footstep");
    EXPECT_EQ(footstep->intValue, 5);
    EXPECT_FLOAT_EQ(footstep->floatValue, 0.5f);
    EXPECT_EQ(footstep->stringValue, "left");
}

TEST(SpineSkeletonJson, ReadsTheSameWhateverTheProcesssNumericLocale) {
    // The lengths from a read in the starting locale serve as the reference. The second read is
    // compared with them bit for bit, because parsing the same text must give the same float
    // whatever the locale.
    std::vector<float> lengths;
    {
        // The inner block ends this fixture's life before the locale changes, so the two reads
        // share nothing but the recorded lengths.
        HeroData hero;
        ASSERT_NE(hero.data, nullptr) << hero.Error();
        for (const spine::BoneData* bone : hero.data->bones) lengths.push_back(bone->length);
    }
    skeleton_test::CommaLocaleScope comma;
    // Without a comma locale the second read would only repeat the first and prove nothing, so the
    // test is skipped and not passed. A locale-dependent parser such as strtod would stop at the
    // point there and read "1.5" as 1.
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma could be had";
    HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindBone(hero.data, "cape")->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindEvent(hero.data, "footstep")->floatValue, 0.5f);
    // Indexing by position works because both reads take the same fixture and keep its bone order.
    for (size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(hero.data->bones[i]->length, lengths[i]);
}

TEST(SpineSkeletonJson, FillsEveryAttachmentKind) {
    HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    const spine::SkeletonData* data = hero.data;

    const auto* body = AttachmentIn<spine::RegionAttachment>(data, "default", "body", "body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->kind, spine::ATTACHMENT_REGION);
    EXPECT_EQ(body->path, "body");
    EXPECT_EQ(body->regionOriginalWidth, 40);
    // Width 20 over an untrimmed 40 and height 40 over 20, turned by -90 degrees about (20, 0).
    EXPECT_NEAR(body->offset[0], 0.0f, 1e-4f);
    // Before the turn the first corner lies at (-10, -20) from the center. Turning by -90 degrees
    // sends (x, y) to (y, -x), giving (-20, 10), and adding the position (20, 0) gives (0, 10).
    // The opposite corner (10, 20) becomes (20, -10) and ends at (40, -10).
    EXPECT_NEAR(body->offset[1], 10.0f, 1e-4f);
    EXPECT_NEAR(body->offset[4], 40.0f, 1e-4f);
    EXPECT_NEAR(body->offset[5], -10.0f, 1e-4f);
    // A rotated region's first corner takes the (u2, v2) corner of the page.
    EXPECT_FLOAT_EQ(body->uvs[0], body->region->u2);
    EXPECT_FLOAT_EQ(body->uvs[1], body->region->v2);
    const auto* head = AttachmentIn<spine::RegionAttachment>(data, "default", "head", "head");
    EXPECT_FLOAT_EQ(head->g, float(0x80) / 255.0f);
    // Both skins use the attachment name "head" for the same slot. Only the region behind it
    // differs, and that is what lets a skin change swap the picture without touching the
    // animation.
    const auto* redHead = AttachmentIn<spine::RegionAttachment>(data, "red", "head", "head");
    EXPECT_EQ(redHead->region->name, "head-red");

    const auto* cape = AttachmentIn<spine::MeshAttachment>(data, "default", "cape", "cape");
    ASSERT_NE(cape, nullptr);
    // An empty `bones` marks an unweighted mesh: its vertices are plain x, y pairs that follow the
    // slot's bone.
    EXPECT_TRUE(cape->bones.empty());
    // `worldLength` counts floats, not vertices: four corners of two coordinates each make 8.
    // Buffers for world vertices are sized by this number.
    EXPECT_EQ(cape->worldLength, 8);
    EXPECT_EQ(cape->triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(cape->hull, 4);
    EXPECT_EQ(cape->edges.size(), 8u);
    // These are coordinates on the atlas page, worked out from the region's place there, and not
    // the 0 to 1 values within the region that a mesh starts from.
    EXPECT_FLOAT_EQ(cape->uvs[2], 54.0f / 64.0f);
    EXPECT_FLOAT_EQ(cape->uvs[5], 26.0f / 64.0f);

    const auto* arm = AttachmentIn<spine::MeshAttachment>(data, "default", "arm", "arm");
    ASSERT_NE(arm, nullptr);
    // For each vertex the list holds the number of bones and then their indices: {1, 4}, {1, 4},
    // {2, 4, 5}, {1, 5}. That is four vertices with five weights in all. Each weight takes an x,
    // y, weight triple in `vertices`, hence 15 floats there, while the world length stays at 4 *
    // 2.
    EXPECT_EQ(arm->bones, (std::vector<int32_t>{1, 4, 1, 4, 2, 4, 5, 1, 5}));
    EXPECT_EQ(arm->vertices.size(), 15u);
    EXPECT_EQ(arm->worldLength, 8);

    // The linked mesh lies in a skin read before its parent's and still resolves.
    const auto* linked = AttachmentIn<spine::MeshAttachment>(data, "red", "cape", "cape");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->kind, spine::ATTACHMENT_MESH);
    // The parent is the very mesh found in the default skin. "red" is read before it, so the link
    // can only be made once the skins have been read.
    EXPECT_EQ(linked->parentMesh, cape);
    EXPECT_TRUE(linked->inheritDeform);
    // Geometry comes from the parent, but the region is the linked mesh's own. Its UVs therefore
    // have to be computed again and cannot be taken over with the vertices.
    EXPECT_EQ(linked->vertices, cape->vertices);
    EXPECT_EQ(linked->region->name, "cape-red");
    EXPECT_FLOAT_EQ(linked->uvs[2], 0.5f); // cape-red spans half of its page's width

    const auto* hitbox = AttachmentIn<spine::BoundingBoxAttachment>(data, "default", "hitbox", "hitbox");
    EXPECT_EQ(hitbox->kind, spine::ATTACHMENT_BOUNDING_BOX);
    EXPECT_EQ(hitbox->worldLength, 8);

    const auto* path = AttachmentIn<spine::PathAttachment>(data, "default", "tail", "tail");
    EXPECT_EQ(path->kind, spine::ATTACHMENT_PATH);
    // Eighteen floats are nine points, and there is one entry in `lengths` for every three points,
    // which makes three.
    EXPECT_EQ(path->worldLength, 18);
    EXPECT_EQ(path->lengths, (std::vector<float>{20, 40, 60}));
    EXPECT_FALSE(path->closed);
    EXPECT_TRUE(path->constantSpeed);
}

TEST(SpineSkeletonJson, ReadsEveryTimelineKindInSectionOrder) {
    HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    const spine::Animation* walk = spine::SkeletonData_FindAnimation(hero.data, "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->duration, 1.0f);
    std::vector<int32_t> kinds;
    for (const spine::Timeline* timeline : walk->timelines) kinds.push_back(timeline->kind);
    // The tests below pick timelines by position and cast them unchecked, so they depend on this
    // order: slot timelines come first, then those of bones, constraints and deforms, with draw
    // order and events last. A new timeline in the fixture shifts the indices 2, 6, 11, 12 and 13
    // used further down.
    EXPECT_EQ(kinds, (std::vector<int32_t>{4, 5, 1, 2, 0, 3, 9, 10, 11, 12, 13, 8, 7, 6}));
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindAnimation(hero.data, "idle")->duration, 0.5f);

    const auto* color = static_cast<const spine::CurveTimeline*>(walk->timelines[0]);
    // A slot timeline names its slot by index in the data; 4 is the "head" slot.
    EXPECT_EQ(color->targetIndex, 4);
    EXPECT_FLOAT_EQ(color->curves[0], float(spine::CURVE_STEPPED));
    const auto* rotate = static_cast<const spine::CurveTimeline*>(walk->timelines[2]);
    // `curves` reserves kCurveSize floats for each key, the first of which tells the kind of
    // curve. Index kCurveSize is thus the start of the second key's curve.
    EXPECT_FLOAT_EQ(rotate->curves[spine::kCurveSize], float(spine::CURVE_BEZIER));
    const auto* ik = static_cast<const spine::CurveTimeline*>(walk->timelines[6]);
    EXPECT_EQ(ik->targetIndex, 1); // "reach" is the data's second IK constraint
    // Keys are laid out flat in one float array, so even the bend direction, an integer in the
    // constraint's data, is kept as a float here.
    EXPECT_FLOAT_EQ(ik->frames[2], -1.0f);

    const auto* deform = static_cast<const spine::DeformTimeline*>(walk->timelines[11]);
    // Despite its name this is a number of floats: four vertices of two coordinates each.
    EXPECT_EQ(deform->vertexCount, 8);
    // No vertices: the setup vertices; "offset" 2 with two values: added to them from position 2.
    EXPECT_EQ(deform->frameVertices[0], (std::vector<float>{0, -5, 30, -5, 30, 5, 0, 5}));
    // The two values of the key land on positions 2 and 3, the second vertex. Its setup position
    // (30, -5) becomes (30, -1), so the values added are 0 and 4, and the other six floats keep
    // the setup pose.
    EXPECT_EQ(deform->frameVertices[1], (std::vector<float>{0, -5, 30, -1, 30, 5, 0, 5}));

    const auto* drawOrder = static_cast<const spine::DrawOrderTimeline*>(walk->timelines[12]);
    // The optional is dereferenced on the next line, so this has to be an ASSERT that ends the
    // test when no order is there.
    ASSERT_TRUE(drawOrder->drawOrders[0].has_value());
    // Entry i is the index of the slot drawn at place i. Slot 4 has moved two places towards the
    // back, to place 2, and slots 2 and 3 have each moved up by one to make room.
    EXPECT_EQ(*drawOrder->drawOrders[0], (std::vector<int32_t>{0, 1, 4, 2, 3, 5, 6}));
    // A key without a value stands for the setup draw order, so no list has to be stored for it.
    EXPECT_FALSE(drawOrder->drawOrders[1].has_value());

    const auto* events = static_cast<const spine::EventTimeline*>(walk->timelines[13]);
    ASSERT_EQ(events->events.size(), 3u);
    // The key gives its own integer, 7, in place of the 5 that "footstep" carries in the data.
    EXPECT_EQ(events->events[0]->intValue, 7);
    EXPECT_EQ(events->events[1]->intValue, 5); // the key leaves it out: the event's own value
    EXPECT_EQ(events->events[1]->stringValue, "left");
    EXPECT_EQ(events->events[2]->stringValue, "hey");
    // An event timeline has one float per key, its time, so index 2 is simply the time of the
    // third event.
    EXPECT_FLOAT_EQ(events->frames[2], 0.75f);
}

// The text of a minimal skeleton around `members` (appended to the root object).
std::string SmallSkeleton(const std::string& members, bool slots) {
    // The slots get the indices 0 to 3 in the order s, t, u, v, which the draw order cases count
    // on. Only "s" hangs on the child bone "b"; the others sit on the root.
    const std::string ownSlots = slots ? ", \"slots\": [{\"name\": \"s\", \"bone\": \"b\"}, {\"name\": \"t\", "
                                         "\"bone\": \"root\"}, {\"name\": \"u\", \"bone\": \"root\"}, "
                                         "{\"name\": \"v\", \"bone\": \"root\"}]"
                                       : "";
    // `members` is pasted right after the previous member, so a text that isn't empty has to begin
    // with its own comma.
    return "{\"bones\": [{\"name\": \"root\"}, {\"name\": \"b\", \"parent\": \"root\"}]" + ownSlots + members + "}";
}

// That skeleton read against an atlas of one region "r".
struct SmallRead : skeleton_test::SkeletonTextRead {
    explicit SmallRead(const std::string& members, bool slots = true)
        : SkeletonTextRead(SmallSkeleton(members, slots)) {}
};

// One row of the error table. The member text is wrapped by SmallSkeleton, so a row holds only the
// part that is wrong and whatever is needed to reach it.
struct ErrorCase {
    const char* members;
    // The complete message, compared as a whole. For text that doesn't parse, it ends with what
    // was left at the point of failure: the surplus brace in the first row leaves that brace, the
    // "]" and the root object's own closing brace, so "}]}".
    const char* error;
    // Rows that bring their own "slots" set this to false, since otherwise the root object would
    // hold that member twice.
    bool slots = true; // the reader's own four slots come before the members
};

class SpineSkeletonJsonErrors : public ::testing::TestWithParam<ErrorCase> {};

// Three things have to hold together: no data is returned, the reader keeps the message, and the
// same message is printed once. Comparing the whole captured text, prefix and line end included,
// also rules out a second message for the same failure.
TEST_P(SpineSkeletonJsonErrors, NameWhatIsWrongAndReadNothing) {
    const ErrorCase& c = GetParam();
    SmallRead read(c.members, c.slots);
    EXPECT_EQ(read.data, nullptr);
    EXPECT_EQ(read.Error(), c.error);
    EXPECT_EQ(read.console.debug.text, std::string("Spine Error:") + c.error + "\n");
}

// In the draw order rows the offset 5 would put "u", index 2, at place 7 of four. Offsets -1 for
// "u" and -2 for "v" both lead to place 1. "s" after "u" breaks the rule that entries rise in slot
// order. In the vertex rows, [1, 9, 0, 0, 1] names bone 9 where only two exist, and five numbers
// for a vertexCount of 3 describe a single weighted vertex. The triangle row uses index 3 with
// vertices 0 to 2, and three uvs don't form pairs.
INSTANTIATE_TEST_SUITE_P(
    Messages, SpineSkeletonJsonErrors,
    ::testing::Values(
        ErrorCase{R"(, "ik": [{"name": "k", "bones": ["b"], "target": "root"}}])", "Invalid skeleton JSON: }]}"},
        ErrorCase{R"(, "slots": [{"name": "x", "bone": "nobody"}])", "Slot bone not found: nobody", false},
        ErrorCase{R"(, "ik": [{"name": "k", "bones": ["b", "x"], "target": "root"}])", "IK bone not found: x"},
        ErrorCase{R"(, "ik": [{"name": "k", "bones": ["b"], "target": "x"}])", "Target bone not found: x"},
        ErrorCase{R"(, "transform": [{"name": "k", "bones": ["x"], "target": "b"}])", "Transform bone not found: x"},
        ErrorCase{R"(, "transform": [{"name": "k", "bones": ["b"]}])", "Target bone not found: "},
        ErrorCase{R"(, "path": [{"name": "k", "bones": ["x"], "target": "s"}])", "Path bone not found: x"},
        ErrorCase{R"(, "path": [{"name": "k", "bones": ["b"], "target": "x"}])", "Target slot not found: x"},
        ErrorCase{R"(, "skins": {"default": {"s": {"a": {"type": "weird"}}}})", "Unknown attachment type: weird"},
        ErrorCase{R"(, "skins": {"default": {"s": {"a": {"path": "nowhere"}}}})", "Region not found: nowhere"},
        ErrorCase{
            R"(, "skins": {"default": {"s": {"a": {"type": "linkedmesh", "path": "r", "parent": "p", "skin": "ghost"}}}})",
            "Skin not found: ghost"},
        ErrorCase{R"(, "skins": {"default": {"s": {"a": {"type": "linkedmesh", "path": "r", "parent": "nope"}}}})",
                  "Parent mesh not found: nope"},
        // A linked mesh's parent must be a mesh.
        ErrorCase{
            R"(, "skins": {"default": {"s": {"p": {"path": "r"}, "a": {"type": "linkedmesh", "path": "r", "parent": "p"}}}})",
            "Parent mesh not found: p"},
        ErrorCase{R"(, "animations": {"a": {"slots": {"x": {}}}})", "Slot not found: x"},
        ErrorCase{R"(, "animations": {"a": {"slots": {"s": {"wobble": []}}}})",
                  "Invalid timeline type for a slot: wobble"},
        ErrorCase{R"(, "animations": {"a": {"bones": {"x": {}}}})", "Bone not found: x"},
        ErrorCase{R"(, "animations": {"a": {"bones": {"b": {"wobble": []}}}})",
                  "Invalid timeline type for a bone: wobble"},
        ErrorCase{R"(, "animations": {"a": {"paths": {"x": {}}}})", "Path constraint not found: x"},
        ErrorCase{R"(, "animations": {"a": {"deform": {"default": {"s": {"x": []}}}}})", "Skin not found: default"},
        ErrorCase{R"(, "skins": {"default": {}}, "animations": {"a": {"deform": {"default": {"s": {"x": []}}}}})",
                  "Attachment not found: x"},
        // Deform keys are only for attachments with vertices.
        ErrorCase{
            R"(, "skins": {"default": {"s": {"x": {"path": "r"}}}}, "animations": {"a": {"deform": {"default": {"s": {"x": []}}}}})",
            "Attachment not found: x"},
        ErrorCase{R"(, "animations": {"a": {"events": [{"name": "x"}]}})", "Event not found: x"},
        ErrorCase{R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "x"}]}]}})", "Slot not found: x"},
        // Data that would send later steps outside their arrays.
        ErrorCase{
            R"(, "skins": {"default": {"s": {"a": {"type": "boundingbox", "vertexCount": 2, "vertices": [1, 9, 0, 0, 1]}}}})",
            "Invalid vertices: a"},
        ErrorCase{
            R"(, "skins": {"default": {"s": {"a": {"type": "boundingbox", "vertexCount": 3, "vertices": [1, 0, 0, 0, 1]}}}})",
            "Invalid vertices: a"},
        ErrorCase{R"(, "skins": {"default": {"s": {"a": {"type": "boundingbox", "vertexCount": -4}}}})",
                  "Invalid vertices: a"},
        ErrorCase{
            R"(, "skins": {"default": {"s": {"a": {"type": "mesh", "path": "r", "uvs": [0,0,1,0,1,1], "triangles": [0,1,3], "vertices": [0,0,1,0,1,1]}}}})",
            "Invalid triangles: a"},
        ErrorCase{
            R"(, "skins": {"default": {"s": {"a": {"type": "mesh", "path": "r", "uvs": [0,0,1], "vertices": [0,0,1]}}}})",
            "Invalid uvs: a"},
        ErrorCase{R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "u", "offset": 5}]}]}})",
                  "Invalid draw order: u"},
        ErrorCase{
            R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "u", "offset": -1}, {"slot": "v", "offset": -2}]}]}})",
            "Invalid draw order: v"},
        ErrorCase{R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "u"}, {"slot": "s"}]}]}})",
                  "Invalid draw order: s"}));

// Parents are looked up among the bones read so far. "late" does exist, but only after "child", so
// the search fails just as it would for a name that is nowhere.
TEST(SpineSkeletonJson, BonesListedBeforeTheirParentFail) {
    ConsoleCapture console;
    skeleton_test::FakeTextures textures;
    // No atlas is needed because none of the texts here contains an attachment. A single reader
    // serves all three reads, which lets the test see what one leaves behind for the next.
    spine::SkeletonJson* json = spine::SkeletonJson_Create(nullptr);
    const char* text = R"({"bones": [{"name": "child", "parent": "late"}, {"name": "late"}]})";
    EXPECT_EQ(spine::SkeletonJson_ReadSkeletonData(json, text), nullptr);
    EXPECT_EQ(*json->error, "Parent bone not found: late");
    // A bone without a name cannot be found by anything: refused.
    EXPECT_EQ(spine::SkeletonJson_ReadSkeletonData(json, R"({"bones": [{"length": 3}]})"), nullptr);
    EXPECT_EQ(*json->error, "Missing member: bone name");
    // The next read starts without the old error.
    spine::SkeletonData* data = spine::SkeletonJson_ReadSkeletonData(json, R"({"bones": [{"name": "a"}]})");
    EXPECT_NE(data, nullptr);
    EXPECT_FALSE(json->error.has_value());
    // The data is the caller's to dispose of, separately from the reader that made it.
    spine::SkeletonData_Dispose(data);
    spine::SkeletonJson_Dispose(json);
}

TEST(SpineSkeletonJson, ErrorsAreCutTo255Characters) {
    // The prefix "Slot bone not found: " has 21 characters, so the full message would have 421.
    // Cut to 255, it keeps 234 of the 400 letters.
    const std::string name(400, 'q');
    SmallRead read(", \"slots\": [{\"name\": \"x\", \"bone\": \"" + name + "\"}]", false);
    ASSERT_EQ(read.data, nullptr);
    EXPECT_EQ(read.Error().size(), 255u);
    // With a start position of 0, rfind can only match at the very beginning, which makes this a
    // test for a prefix. It shows that the end of the message is cut off and not its start.
    EXPECT_EQ(read.Error().rfind("Slot bone not found: qqq", 0), 0u);
}

TEST(SpineSkeletonJson, AnUnreadableFileIsNamed) {
    ConsoleCapture console;
    spine::SkeletonJson* json = spine::SkeletonJson_Create(nullptr);
    EXPECT_EQ(spine::SkeletonJson_ReadSkeletonDataFile(json, "/no/such/hero.json"), nullptr);
    EXPECT_EQ(*json->error, "Unable to read skeleton file: /no/such/hero.json");
    skeleton_test::TemporaryFolder folder;
    // An empty file can be opened but holds nothing to parse. It is reported like a missing one,
    // with its path, and not as invalid JSON.
    skeleton_test::WriteFile(folder.path + "/empty.json", "");
    EXPECT_EQ(spine::SkeletonJson_ReadSkeletonDataFile(json, (folder.path + "/empty.json").c_str()), nullptr);
    EXPECT_EQ(*json->error, "Unable to read skeleton file: " + folder.path + "/empty.json");
    spine::SkeletonJson_Dispose(json);
}

TEST(SpineSkeletonJson, DefaultsAndTheVertexForms) {
    // The number of values decides the vertex form. "plain" has 8 values for 8 uv floats, so they
    // are positions. "weighted" has 24 for the same 8, so they are read vertex by vertex: a bone
    // count, then bone, x, y and weight for each bone. The box has no uvs and compares with twice
    // its vertexCount.
    SmallRead read(R"(, "skins": {"default": {
        "s": {"region": {"path": "r"},
              "plain": {"type": "mesh", "path": "r", "uvs": [0,0,1,0,1,1,0,1], "triangles": [0,1,2,2,3,0],
                        "vertices": [0,0,8,0,8,8,0,8]},
              "weighted": {"type": "mesh", "path": "r", "uvs": [0,0,1,0,1,1,0,1], "triangles": [0,1,2],
                           "vertices": [1,0,0,0,1, 1,1,8,0,1, 2,0,8,8,0.5,1,8,8,0.5, 1,1,0,8,1]}},
        "t": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [0,0,1,0,1,1,0,1]}},
        "x": {"unknownSlot": {"path": "r"}}}},
        "animations": {"empty": {}, "later": {"bones": {"b": {"rotate": [{"time": 0.25}, {"time": 2.5, "angle": 4}]}},
                                              "slots": {"s": {"attachment": [{"time": 3}]}}}})");
    ASSERT_NE(read.data, nullptr) << read.Error();
    const auto* region = AttachmentIn<spine::RegionAttachment>(read.data, "default", "s", "region");
    // The JSON gives this region no size, so 32 by 32 is what the reader puts in for a missing
    // width and height.
    EXPECT_FLOAT_EQ(region->width, 32.0f);
    EXPECT_FLOAT_EQ(region->height, 32.0f);
    EXPECT_TRUE(AttachmentIn<spine::MeshAttachment>(read.data, "default", "s", "plain")->bones.empty());
    const auto* weighted = AttachmentIn<spine::MeshAttachment>(read.data, "default", "s", "weighted");
    // The vertices have one, one, two and one bones. Each count is followed by its bone indices,
    // giving {1, 0}, {1, 1}, {2, 0, 1} and {1, 1}, while positions and weights go into `vertices`.
    EXPECT_EQ(weighted->bones, (std::vector<int32_t>{1, 0, 1, 1, 2, 0, 1, 1, 1}));
    EXPECT_EQ(weighted->worldLength, 8);
    EXPECT_EQ(AttachmentIn<spine::BoundingBoxAttachment>(read.data, "default", "t", "box")->worldLength, 8);
    // An attachment of an unknown slot is kept under slot index -1, without an error.
    EXPECT_NE(spine::Skin_GetAttachment(read.data->defaultSkin, -1, "unknownSlot"), nullptr);
    // Without a timeline there is no last key, so the duration stays 0 and isn't an error. "later"
    // ends its rotation at 2.5 but has an attachment key at 3, which sets its duration.
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindAnimation(read.data, "empty")->duration, 0.0f);
    // The latest last key of any timeline.
    EXPECT_FLOAT_EQ(spine::SkeletonData_FindAnimation(read.data, "later")->duration, 3.0f);
}

TEST(SpineSkeletonJson, ADrawOrderKeyMovingTheThirdOfFourSlotsBackTwo) {
    SmallRead read(R"(, "animations": {"a": {"drawOrder": [{"time": 0, "offsets": [{"slot": "u", "offset": -2}]}]}})");
    ASSERT_NE(read.data, nullptr) << read.Error();
    const auto* timeline = static_cast<const spine::DrawOrderTimeline*>(read.data->animations[0]->timelines[0]);
    // "u" has index 2, and 2 - 2 puts it at place 0. The slots that no offset names, 0, 1 and 3,
    // then fill the free places in their old order.
    EXPECT_EQ(*timeline->drawOrders[0], (std::vector<int32_t>{2, 0, 1, 3}));
}

TEST(SpineSkeletonJson, DeformValuesPastTheVerticesAreDropped) {
    // The box has four floats, 0, 0, 4, 4. The first key starts at position 3, so only its 1 fits
    // and makes 4 + 1 = 5; the 2 and 3 fall past the end. The second starts at -1, so its 5 falls
    // before the start and the 6 lands on position 0. Unlike bad vertices, this doesn't make the
    // read fail.
    SmallRead read(
        R"(, "skins": {"default": {"t": {"box": {"type": "boundingbox", "vertexCount": 2, "vertices": [0,0,4,4]}}}},
        "animations": {"a": {"deform": {"default": {"t": {"box": [{"offset": 3, "vertices": [1, 2, 3]},
                                                               {"offset": -1, "vertices": [5, 6]}]}}}}})");
    ASSERT_NE(read.data, nullptr) << read.Error();
    const auto* deform = static_cast<const spine::DeformTimeline*>(read.data->animations[0]->timelines[0]);
    EXPECT_EQ(deform->frameVertices[0], (std::vector<float>{0, 0, 4, 5}));
    EXPECT_EQ(deform->frameVertices[1], (std::vector<float>{6, 0, 4, 4}));
}

} // namespace
