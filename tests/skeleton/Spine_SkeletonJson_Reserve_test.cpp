// What one skeleton read may reserve: every timeline, vertex array and linked-mesh copy is counted
// before it is made, and a read whose total would pass kSkeletonJsonMaxReserve is refused with a
// reader error, however few bytes of text ask for it. A skeleton of a real size reads as before.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_SkeletonJson.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Kept in 64 bits like the reserve counts it is compared with.
constexpr uint64_t kMiB = uint64_t(1) << 20;

// `count` copies of the item, comma separated; `item` may hold a "#" that becomes the copy's index.
std::string Repeated(const std::string& item, int32_t count) {
    // Only the first "#" is replaced: "s#" three times gives "s0,s1,s2". An item without one is
    // copied unchanged.
    const size_t mark = item.find('#');
    std::string text;
    // Room for each copy with a comma and a five-digit index, enough for the counts used here.
    // `count` must not be negative, since the cast would turn it into a huge size.
    text.reserve(size_t(count) * (item.size() + 6));
    for (int32_t i = 0; i < count; ++i) {
        // The comma goes before every copy but the first, so a count of 0 gives an empty text, and
        // "[" + text + "]" stays a valid list.
        if (i > 0) text += ',';
        text += mark == std::string::npos ? item : item.substr(0, mark) + std::to_string(i) + item.substr(mark + 1);
    }
    return text;
}

// One root bone, the slots and the other root members.
std::string SkeletonText(const std::string& slots, const std::string& members) {
    // `members` follows the closed slot list directly, so it is either empty or starts with its
    // own comma. The last brace closes the root object.
    return R"({"bones": [{"name": "root"}], "slots": [)" + slots + "]" + members + "}";
}

// The one slot that BoxSkin and BoxDeform refer to by name; a skeleton using either has to include
// it.
const std::string kSlotS = R"({"name": "s", "bone": "root"})";

// A skin member with a bounding box "box" of `floats` plain values on slot s.
std::string BoxSkin(int32_t floats) {
    // Two floats make one vertex, so `floats` has to be even for vertexCount to match the list:
    // 4,096 floats are declared as 2,048 vertices. The four closing braces end the box, the slot,
    // the skin and "skins", which leaves the text ready for another root member.
    return R"(, "skins": {"default": {"s": {"box": {"type": "boundingbox", "vertexCount": )" +
           std::to_string(floats / 2) + R"(, "vertices": [)" + Repeated("0", floats) + "]}}}}";
}

// An animation member that deforms the box with `keys` keys.
std::string BoxDeform(const std::string& name, int32_t keys) {
    // A key costs three characters here, "{}" and a comma, but it is counted with a value for
    // every float of the box. Over a box of 4,096 floats that is 16 KiB for each key.
    return "\"" + name + R"(": {"deform": {"default": {"s": {"box": [)" + Repeated("{}", keys) + "]}}}}";
}

using ReserveRead = skeleton_test::SkeletonTextRead;

// --- refusals ------------------------------------------------------------------------------------

struct HostileCase {
    // Becomes the test's name through CaseName, so two rows must not end up with the same one.
    const char* what;
    // A function, so that the large text is built when its test runs and not while the table is
    // initialised.
    std::function<std::string()> text;
    // What the text asks the reader to reserve, which the reader bounds before reserving.
    std::function<uint64_t()> asked;
    // A floor worked out by hand from the row's counts. The test requires asked() >= askedAtLeast
    // > the bound, so a row that no longer asks for too much fails instead of passing for another
    // reason.
    uint64_t askedAtLeast;
    // Only the start of the message is compared, because in some rows the name ends in an index,
    // and which copy crosses the bound depends on the sizes counted before it.
    const char* errorPrefix;
};

// 16,384 vertices keyed 32,768 times.
constexpr int32_t kDeformFloats = 32768, kDeformKeys = 32768;
// 6,000 slots reordered (by an empty offsets list) 12,000 times.
constexpr int32_t kOrderSlots = 6000, kOrderKeys = 12000;
// 4,096 linked meshes of one parent of 8,192 vertices.
constexpr int32_t kParentFloats = 16384, kLinkedMeshes = 4096;

// Sizes one linked-mesh copy without reading any text: it fills a parent with the same list
// lengths the case's JSON gives and asks for its copy size. The lengths here and in the JSON have
// to change together.
uint64_t ParentMeshBytes() {
    spine::MeshAttachment parent("p");
    parent.vertices.assign(kParentFloats, 0.0f);
    parent.regionUVs.assign(kParentFloats, 0.0f);
    parent.triangles.assign(3, 0);
    return spine::MeshAttachment_ParentCopyBytes(&parent);
}

// Each row gives a short text, the reserve it leads to and a floor for that reserve. For the
// first, 32,768 keys of 32,768 floats of 4 bytes are exactly 4 GiB, before any per-key overhead.
// That first row is also read by ARefusedReadLeavesTheReaderUsable, so its position matters.
const HostileCase kHostileCases[] = {
    {"deform keys over a large box", [] { return skeleton_test::DeformedBoxSkeleton(kDeformFloats, kDeformKeys); },
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, kDeformKeys, kDeformFloats); }, uint64_t(4) << 30,
     "Skeleton data too large: a"},
    {"draw-order keys over many slots",
     [] {
         // The slots are named s0 to s5999. Each key lists no offset but is still counted with a
         // full order of all the slots: 12,000 * 6,000 * 4 bytes are 288,000,000, above the floor
         // of 256 MiB (268,435,456).
         return SkeletonText(Repeated(R"({"name": "s#", "bone": "root"})", kOrderSlots),
                             R"(, "animations": {"order": {"drawOrder": [)" +
                                 Repeated(R"({"offsets": []})", kOrderKeys) + "]}}");
     },
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_DRAW_ORDER, kOrderKeys, kOrderSlots); }, 256 * kMiB,
     "Skeleton data too large: order"},
    {"linked meshes of a large parent",
     [] {
         // The parent "p" stands in the same slot and skin as its linked meshes l0 to l4095. A
         // copy holds 16,384 vertex values and two UV lists of 16,384, which is 196,608 bytes;
         // 4,096 copies come to 768 MiB even before the triangles.
         return SkeletonText(
             kSlotS, R"(, "skins": {"default": {"s": {"p": {"type": "mesh", "path": "r", "uvs": [)" +
                         Repeated("0", kParentFloats) + R"(], "vertices": [)" + Repeated("0", kParentFloats) +
                         R"(], "triangles": [0, 1, 2]}, )" +
                         Repeated(R"("l#": {"type": "linkedmesh", "path": "r", "parent": "p"})", kLinkedMeshes) +
                         "}}}");
     },
     [] { return ParentMeshBytes() * kLinkedMeshes; }, 768 * kMiB, "Skeleton data too large: l"},
    // Each animation alone is well within the bound; together they are not.
    {"many animations deforming one box",
     [] {
         // One animation is 256 keys * 4,096 floats * 4 bytes = 4 MiB, and the forty from a0 to
         // a39 make 160 MiB. This row is refused only if the count runs on from one animation to
         // the next.
         std::string animations;
         for (int32_t i = 0; i < 40; ++i) animations += (i > 0 ? ", " : "") + BoxDeform("a" + std::to_string(i), 256);
         return SkeletonText(kSlotS, BoxSkin(4096) + ", \"animations\": {" + animations + "}");
     },
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, 256, 4096) * 40; }, 160 * kMiB,
     "Skeleton data too large: a"},
};

// An empty fixture that carries a row of kHostileCases into the test below.
class SpineSkeletonJsonHostile : public ::testing::TestWithParam<HostileCase> {};

// Checks the row's own premises first, then reads the text and looks at the refusal: no data, the
// expected error, the same error on the console, and a count that never went past the bound.
TEST_P(SpineSkeletonJsonHostile, IsRefusedBeforeItIsReserved) {
    const HostileCase& c = GetParam();
    const std::string text = c.text();
    // A text of a few hundred KB at most that asks for more than the bound.
    EXPECT_LT(text.size(), 512u * 1024u);
    // These two stop the test before the read, so that a row which does not exceed the bound never
    // gets as far as making the reader reserve it.
    ASSERT_GE(c.asked(), c.askedAtLeast);
    ASSERT_GT(c.askedAtLeast, spine::kSkeletonJsonMaxReserve);
    ReserveRead read(text);
    EXPECT_EQ(read.data, nullptr);
    // rfind with position 0 can match only at the start of the string, which makes this a "starts
    // with" check.
    EXPECT_EQ(read.Error().rfind(c.errorPrefix, 0), 0u) << read.Error();
    // Compared as a whole, so any further debug output during the read fails the test as well.
    EXPECT_EQ(read.console.debug.text, "Spine Error:" + read.Error() + "\n");
    // What was reserved before the refusal stays within the bound.
    EXPECT_LE(read.json->reserved, spine::kSkeletonJsonMaxReserve);
}

// Googletest takes only letters, digits and underscores in these names, while `what` holds spaces
// and hyphens; CaseName turns it into a usable name.
INSTANTIATE_TEST_SUITE_P(Reads, SpineSkeletonJsonHostile, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return skeleton_test::CaseName(info.param.what);
                         });

// Measures what the skeleton costs without deform keys, works out the largest key count that still
// fits, then reads exactly that many and one more. It catches a bound that is off by one key or
// that leaves out the data read before the animation.
TEST(SpineSkeletonJsonReserve, TheBoundIsOnTheTotalAndReachesItExactly) {
    // A box of 16,384 floats: every deform key holds 64 KiB. The keys that fit after the rest of
    // the skeleton's data read; one more is refused.
    constexpr int32_t kFloats = 16384;
    // Copied out of the inner scope, because the read it comes from ends there, before the larger
    // one starts.
    uint64_t base = 0;
    {
        // The same slot and box, with an animation "a" that holds no timeline, so the count is
        // that of the data around the deform keys.
        ReserveRead read(SkeletonText(kSlotS, BoxSkin(kFloats) + R"(, "animations": {"a": {}})"));
        ASSERT_NE(read.data, nullptr) << read.Error();
        base = read.json->reserved;
    }
    // Stops at the largest count whose timeline fits in what `base` leaves. Counting up by one is
    // cheap, since Timeline_ReserveBytes only computes a size. The subtraction cannot wrap as long
    // as an accepted read stays within the bound.
    int32_t keys = 0;
    while (spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, keys + 1, kFloats) <=
           spine::kSkeletonJsonMaxReserve - base)
        ++keys;
    // Guards the search: with only a few keys the next read would not come near a large bound. A
    // thousand keys of 64 KiB are already 62.5 MiB.
    ASSERT_GT(keys, 1000);
    {
        ReserveRead read(skeleton_test::DeformedBoxSkeleton(kFloats, keys));
        ASSERT_NE(read.data, nullptr) << read.Error();
        // Exact equality shows that the two parts add up with nothing counted twice or left out.
        EXPECT_EQ(read.json->reserved, base + spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, keys, kFloats));
    }
    // One key more than the largest count that fits. The whole message is compared here, as the
    // animation has the fixed name "a".
    ReserveRead over(skeleton_test::DeformedBoxSkeleton(kFloats, keys + 1));
    EXPECT_EQ(over.data, nullptr);
    EXPECT_EQ(over.Error(), "Skeleton data too large: a");
}

// Uses one reader for a refused read and then for a small one, so both the error and the count
// have to be reset between reads.
TEST(SpineSkeletonJsonReserve, ARefusedReadLeavesTheReaderUsable) {
    ConsoleCapture console;
    skeleton_test::FakeTextures textures;
    spine::SkeletonJson* json = spine::SkeletonJson_Create(nullptr);
    // Kept in a variable because the reader gets a bare pointer into the text, which has to stay
    // valid throughout the call.
    const std::string hostile = kHostileCases[0].text();
    EXPECT_EQ(spine::SkeletonJson_ReadSkeletonData(json, hostile.data(), hostile.size()), nullptr);
    // Eight floats and two keys need a few hundred bytes, well under the limit checked below,
    // while the 32,768 floats of the refused box alone are 128 KiB. A count carried over would
    // show.
    const std::string small = skeleton_test::DeformedBoxSkeleton(8, 2);
    spine::SkeletonData* data = spine::SkeletonJson_ReadSkeletonData(json, small.data(), small.size());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(json->error.has_value());
    // The count starts again with every read.
    EXPECT_LT(json->reserved, 4096u);
    // The caller owns both the skeleton data and the reader, and releases each with its own call.
    spine::SkeletonData_Dispose(data);
    spine::SkeletonJson_Dispose(json);
}

// --- what is counted -----------------------------------------------------------------------------

struct CountCase {
    // Names the test. A row adds one kind of data to the base skeleton, and `bytes` gives how much
    // the count must grow for it.
    const char* what;
    std::string members; // root members added to a skeleton of slots s and t with a box on s
    std::function<uint64_t()> bytes;
    std::string skins = ""; // skins added after the default skin
};

// Slot t takes the attachments of the added skins, and with two slots a draw-order key holds two
// values. Built from kSlotS, which has to stay above it in this file to be initialised first.
const std::string kTwoSlots = kSlotS + R"(, {"name": "t", "bone": "root"})";

// `skins` goes inside the "skins" object, after the default skin, and `members` after that object
// is closed. Each is empty or begins with a comma.
std::string CountedSkeleton(const std::string& skins, const std::string& members) {
    return SkeletonText(
        kTwoSlots,
        R"(, "skins": {"default": {"s": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0,0,1,0,1,1]}}})" +
            skins + "}" + members);
}

// Timeline rows expect the size function's answer for their key count; the deform row passes 6
// values, two for each of the box's three vertices. Attachment rows spell the bytes out. The
// weighted box keeps 2 * (1 count + 1 bone + x, y, weight) = 10 values, or 40 bytes. The mesh
// keeps 18 floats, 3 indices and 2 edges, 72 + 6 + 8 = 86 bytes, and the path 14 floats, 56 bytes.
const CountCase kCountCases[] = {
    {"rotate keys", R"(, "animations": {"a": {"bones": {"root": {"rotate": [{}, {}, {}]}}}})",
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_ROTATE, 3, 0); }},
    {"translate and scale keys",
     R"(, "animations": {"a": {"bones": {"root": {"translate": [{}, {}], "scale": [{}]}}}})",
     [] {
         // Each list of keys becomes its own timeline, so the fixed record is counted twice here,
         // once for each kind.
         return spine::Timeline_ReserveBytes(spine::TIMELINE_TRANSLATE, 2, 0) +
                spine::Timeline_ReserveBytes(spine::TIMELINE_SCALE, 1, 0);
     }},
    {"colour and attachment keys",
     R"(, "animations": {"a": {"slots": {"s": {"color": [{}, {}], "attachment": [{}]}}}})",
     [] {
         return spine::Timeline_ReserveBytes(spine::TIMELINE_COLOR, 2, 0) +
                spine::Timeline_ReserveBytes(spine::TIMELINE_ATTACHMENT, 1, 0);
     }},
    {"deform keys", R"(, "animations": {"a": {"deform": {"default": {"s": {"box": [{}, {}, {}, {}]}}}}})",
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, 4, 6); }},
    {"draw-order keys", R"(, "animations": {"a": {"drawOrder": [{}, {"offsets": []}]}})",
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_DRAW_ORDER, 2, 2); }},
    {"event keys", R"(, "events": {"e": {}}, "animations": {"a": {"events": [{"name": "e"}, {"name": "e"}]}})",
     [] { return spine::Timeline_ReserveBytes(spine::TIMELINE_EVENT, 2, 0); }},
    // A bone count and one (bone, x, y, weight) per vertex: one int or real per value.
    {"a weighted box", "", [] { return uint64_t(10) * sizeof(float); },
     R"(, "other": {"t": {"w": {"type": "boundingbox", "vertexCount": 2, "vertices": [1, 0, 5, 5, 1, 1, 0, 1, 1, 0.5]}}})"},
    // The values, the UVs as written and on the page, the triangles and the edges.
    {"a mesh", "", [] { return uint64_t(6 + 12) * sizeof(float) + 3 * sizeof(uint16_t) + 2 * sizeof(int32_t); },
     R"(, "other": {"t": {"m": {"type": "mesh", "path": "r", "uvs": [0,0,1,0,1,1], "vertices": [0,0,1,0,1,1], "triangles": [0,1,2], "edges": [0, 2]}}})"},
    {"a path", "", [] { return uint64_t(12 + 2) * sizeof(float); },
     R"(, "other": {"t": {"p": {"type": "path", "vertexCount": 6, "vertices": [0,0,1,0,1,1,0,1,2,2,3,3], "lengths": [1, 2]}}})"},
    // The parent, then the linked mesh's copy of it.
    {"a linked mesh", "", [] { return 2 * (uint64_t(6 + 12) * sizeof(float) + 3 * sizeof(uint16_t)); },
     R"(, "other": {"t": {"m": {"type": "mesh", "path": "r", "uvs": [0,0,1,0,1,1], "vertices": [0,0,1,0,1,1], "triangles": [0,1,2]}, "l": {"type": "linkedmesh", "path": "r", "parent": "m", "skin": "other"}}})"},
};

// An empty fixture that carries a row of kCountCases into the test below.
class SpineSkeletonJsonCounts : public ::testing::TestWithParam<CountCase> {};

// Reads the skeleton without and with the row's addition and compares the difference, so the part
// both have in common drops out.
TEST_P(SpineSkeletonJsonCounts, WhatTheDataKeeps) {
    const CountCase& c = GetParam();
    uint64_t base = 0;
    {
        // The bare skeleton must count as 24 bytes, the box's values alone; its bone, slots and
        // skin add nothing to the count.
        ReserveRead read(CountedSkeleton("", ""));
        ASSERT_NE(read.data, nullptr) << read.Error();
        base = read.json->reserved;
        // The box's six values.
        EXPECT_EQ(base, 6 * sizeof(float));
    }
    ReserveRead read(CountedSkeleton(c.skins, c.members));
    ASSERT_NE(read.data, nullptr) << read.Error();
    // An exact match, so data counted twice fails just like data that was missed.
    EXPECT_EQ(read.json->reserved - base, c.bytes());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpineSkeletonJsonCounts, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return skeleton_test::CaseName(info.param.what);
                         });

// --- the sizes the counts use --------------------------------------------------------------------

struct ReserveTimelineDeleter {
    // Takes the base type, so one deleter serves every kind of timeline held below and each is
    // released through Timeline_Dispose.
    void operator()(spine::Timeline* timeline) const { spine::Timeline_Dispose(timeline); }
};

// Builds each kind of timeline, fills those whose contents arrive with their keys, and adds up
// what their containers really hold. Timeline_ReserveBytes has to give the same number, so a field
// added to a timeline without changing that function shows up here.
TEST(SpineTimelineReserve, IsWhatEachKindHoldsOnceEveryKeyIsSet) {
    // Two different numbers, so that mixing up keys and values changes the result.
    constexpr int32_t kFrames = 5, kValues = 7;
    const std::vector<float> vertices(kValues, 1.0f);
    // SetFrame gets a bare pointer without a length, so this list and `vertices` need kValues
    // entries each.
    const std::vector<int32_t> order = {6, 5, 4, 3, 2, 1, 0};
    // The events below are created with its address. Declared before their timeline, it is
    // destroyed after it.
    spine::EventData eventData;

    // Pairs a kind with its create function; this works for the curve timelines because they all
    // share one signature and return type.
    struct Kind {
        int32_t kind;
        spine::CurveTimeline* (*create)(int32_t);
    };
    const Kind curveKinds[] = {
        {spine::TIMELINE_ROTATE, spine::RotateTimeline_Create},
        {spine::TIMELINE_TRANSLATE, spine::TranslateTimeline_Create},
        {spine::TIMELINE_SCALE, spine::ScaleTimeline_Create},
        {spine::TIMELINE_SHEAR, spine::ShearTimeline_Create},
        {spine::TIMELINE_COLOR, spine::ColorTimeline_Create},
        {spine::TIMELINE_IK, spine::IkConstraintTimeline_Create},
        {spine::TIMELINE_TRANSFORM, spine::TransformConstraintTimeline_Create},
        {spine::TIMELINE_PATH_POSITION, spine::PathPositionTimeline_Create},
        {spine::TIMELINE_PATH_SPACING, spine::PathSpacingTimeline_Create},
        {spine::TIMELINE_PATH_MIX, spine::PathMixTimeline_Create},
    };
    for (const Kind& kind : curveKinds) {
        std::unique_ptr<spine::CurveTimeline, ReserveTimelineDeleter> timeline(kind.create(kFrames));
        // The record plus the floats for key values and curves. No key is set first: both arrays
        // have their full size from creation.
        const uint64_t held =
            sizeof(spine::CurveTimeline) + (timeline->frames.size() + timeline->curves.size()) * sizeof(float);
        EXPECT_EQ(spine::Timeline_ReserveBytes(kind.kind, kFrames, 0), held) << "kind " << kind.kind;
        // The key count must come back as 5 however many floats a kind stores for each key.
        EXPECT_EQ(timeline->FrameCount(), kFrames);
    }

    std::unique_ptr<spine::AttachmentTimeline, ReserveTimelineDeleter> attachments(
        spine::AttachmentTimeline_Create(kFrames));
    // Names are counted as the optional strings in the array; text that a long name keeps
    // elsewhere is not part of this size.
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_ATTACHMENT, kFrames, 0),
              sizeof(spine::AttachmentTimeline) + attachments->frames.size() * sizeof(float) +
                  attachments->attachmentNames.size() * sizeof(std::optional<std::string>));

    std::unique_ptr<spine::EventTimeline, ReserveTimelineDeleter> events(spine::EventTimeline_Create(kFrames));
    // Every key gets its own event, because the expected size includes both the pointer in the
    // array and the Event it points to.
    for (int32_t frame = 0; frame < kFrames; ++frame)
        spine::EventTimeline_SetFrame(events.get(), frame, spine::Event_Create(&eventData, float(frame)));
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_EVENT, kFrames, 0),
              sizeof(spine::EventTimeline) + events->frames.size() * sizeof(float) +
                  events->events.size() * (sizeof(spine::Event*) + sizeof(spine::Event)));

    std::unique_ptr<spine::DrawOrderTimeline, ReserveTimelineDeleter> orders(
        spine::DrawOrderTimeline_Create(kFrames, kValues));
    uint64_t orderValues = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        spine::DrawOrderTimeline_SetFrame(orders.get(), frame, float(frame), order.data());
        // Reading through the optional is valid only because the line above has just set this
        // frame. Five keys of seven slots add up to 35 values, 140 bytes.
        orderValues += orders->drawOrders[size_t(frame)]->size();
    }
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DRAW_ORDER, kFrames, kValues),
              sizeof(spine::DrawOrderTimeline) + orders->frames.size() * sizeof(float) +
                  orders->drawOrders.size() * sizeof(std::optional<std::vector<int32_t>>) +
                  orderValues * sizeof(int32_t));

    std::unique_ptr<spine::DeformTimeline, ReserveTimelineDeleter> deform(
        spine::DeformTimeline_Create(kFrames, kValues));
    uint64_t deformValues = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        spine::DeformTimeline_SetFrame(deform.get(), frame, float(frame), vertices.data());
        // A frame's values are summed after SetFrame has filled them: 5 * 7 = 35 floats.
        deformValues += deform->frameVertices[size_t(frame)].size();
    }
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, kFrames, kValues),
              sizeof(spine::DeformTimeline) + (deform->frames.size() + deform->curves.size()) * sizeof(float) +
                  deform->frameVertices.size() * sizeof(std::vector<float>) + deformValues * sizeof(float));
}

// A size too big for 64 bits has to come out as the largest number and not as a small remainder,
// which would pass a comparison with the bound.
TEST(SpineTimelineReserve, SaturatesInsteadOfWrapping) {
    // The values alone, 4 * (2^31 - 1)^2 bytes, end 2^34 - 4 bytes short of 2^64. Only the
    // overhead of each key carries the total past it, so the final sum needs the overflow check as
    // much as the product does.
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, INT32_MAX, INT32_MAX), UINT64_MAX);
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DRAW_ORDER, INT32_MAX, INT32_MAX), UINT64_MAX);
    // Past 32 bits without a cut.
    constexpr uint64_t kMillion = uint64_t(1) << 20;
    // 2^20 keys of 2^20 floats are 4 TiB of values, which still fits in 64 bits and must be exact.
    // Curves are counted once less than keys, as each lies between two neighbouring keys.
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, int32_t(kMillion), int32_t(kMillion)),
              sizeof(spine::DeformTimeline) + (kMillion - 1) * spine::kCurveSize * sizeof(float) +
                  kMillion * (kMillion * sizeof(float) + sizeof(float) + sizeof(std::vector<float>)));
    // No keys: the record alone.
    EXPECT_EQ(spine::Timeline_ReserveBytes(spine::TIMELINE_DEFORM, -3, 100), sizeof(spine::DeformTimeline));
}

// --- a real skeleton -----------------------------------------------------------------------------

// 40 bones in a chain, a slot and a region on each, six meshes of 300 vertices weighted to two bones
// each, and ten animations: rotate and translate keys on every bone, deform keys on every mesh, a
// draw-order timeline and events.
std::string RealSizedSkeleton() {
    // The test below has numbers that follow from these: 40 * 2 bone timelines + 6 deforms + 2
    // others = 88, and 300 vertices * 2 bones * 2 values = 1,200. Mesh m uses bones m and m + 1,
    // so there must be more bones than meshes.
    constexpr int32_t kBones = 40, kMeshes = 6, kMeshVertices = 300, kAnimations = 10, kKeys = 15;
    std::string bones = R"({"name": "b0"})";
    std::string slots, regions;
    // Starts at 1, since b0 is the root and has no parent. Each bone names the one just before it,
    // so a parent is always listed ahead of its child.
    for (int32_t i = 1; i < kBones; ++i)
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) +
                 R"(", "length": 10, "x": 3})";
    for (int32_t i = 0; i < kBones; ++i) {
        const std::string n = std::to_string(i);
        slots +=
            std::string(i > 0 ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "r"})";
        // Slots s0 to s5 get their "r" from the meshes, so regions start at s6. Each begins with a
        // separator, the first one too, which is cut off when the text is put together.
        regions += std::string(i >= kMeshes ? ", " : "") +
                   (i >= kMeshes ? R"("s)" + n + R"(": {"r": {"width": 8, "height": 8}})" : "");
    }
    std::string meshes;
    for (int32_t m = 0; m < kMeshes; ++m) {
        std::string uvs, vertices, triangles;
        for (int32_t v = 0; v < kMeshVertices; ++v) {
            const std::string x = std::to_string(v % 20), y = std::to_string(v / 20);
            // Both coordinates run from 0.0 to 0.9: the last vertex, 299, gets 299 % 10 = 9 and
            // 299 / 30 = 9.
            uvs += std::string(v > 0 ? "," : "") + "0." + std::to_string(v % 10) + ",0." + std::to_string(v / 30);
            // Nine values for each vertex: the bone count 2, then bone, x, y and weight twice. The
            // two weights of 0.5 add up to 1.
            vertices += std::string(v > 0 ? "," : "") + "2," + std::to_string(m) + "," + x + "," + y + ",0.5," +
                        std::to_string(m + 1) + "," + x + "," + y + ",0.5";
            // Each triangle takes three vertices in a row. The last starts at 297 and uses 297,
            // 298 and 299, so no index passes the end of the vertex list.
            if (v + 2 < kMeshVertices)
                triangles += std::string(v > 0 ? "," : "") + std::to_string(v) + "," + std::to_string(v + 1) + "," +
                             std::to_string(v + 2);
        }
        meshes += std::string(m > 0 ? ", " : "") + R"("s)" + std::to_string(m) +
                  R"(": {"r": {"type": "mesh", "uvs": [)" + uvs + R"(], "vertices": [)" + vertices +
                  R"(], "triangles": [)" + triangles + "], \"hull\": 40}}";
    }
    std::string animations;
    for (int32_t a = 0; a < kAnimations; ++a) {
        std::string boneKeys, deformKeys, drawKeys, eventKeys;
        for (int32_t b = 0; b < kBones; ++b) {
            std::string rotate, translate;
            for (int32_t k = 0; k < kKeys; ++k) {
                // Bone keys run from 0.25 to 14.25, while the other timelines end at 14, so the
                // bone keys decide the animation's duration.
                const std::string time = std::to_string(k) + ".25";
                // Rotate keys carry a four-number curve and translate keys a stepped one, so both
                // ways of writing a curve are read.
                rotate += std::string(k > 0 ? ", " : "") + R"({"time": )" + time + R"(, "angle": )" +
                          std::to_string(k * 7 - 40) + R"(, "curve": [0.25, 0, 0.75, 1]})";
                translate += std::string(k > 0 ? ", " : "") + R"({"time": )" + time + R"(, "x": )" + std::to_string(k) +
                             R"(, "y": -2.5, "curve": "stepped"})";
            }
            boneKeys += std::string(b > 0 ? ", " : "") + R"("b)" + std::to_string(b) + R"(": {"rotate": [)" + rotate +
                        R"(], "translate": [)" + translate + "]}";
        }
        for (int32_t m = 0; m < kMeshes; ++m) {
            std::string keys;
            // Each key changes 40 values from a moving offset. The last starts at 14 * 8 = 112 and
            // ends before 152, well inside the mesh's 1,200 values.
            for (int32_t k = 0; k < kKeys; ++k)
                keys += std::string(k > 0 ? ", " : "") + R"({"time": )" + std::to_string(k) + R"(, "offset": )" +
                        std::to_string(k * 8) + R"(, "vertices": [)" + Repeated("1.5", 40) + "]}";
            deformKeys += std::string(m > 0 ? ", " : "") + R"("s)" + std::to_string(m) + R"(": {"r": [)" + keys + "]}";
        }
        for (int32_t k = 0; k < kKeys; ++k) {
            // Slot 3 moves to place 5 and slot 20 to place 16: both lie within the 40 slots and do
            // not collide. The entries are listed in slot order.
            drawKeys += std::string(k > 0 ? ", " : "") + R"({"time": )" + std::to_string(k) +
                        R"(, "offsets": [{"slot": "s3", "offset": 2}, {"slot": "s20", "offset": -4}]})";
            // "step" has to match the event declared among the root members at the end.
            eventKeys += std::string(k > 0 ? ", " : "") + R"({"time": )" + std::to_string(k) + R"(, "name": "step"})";
        }
        animations += std::string(a > 0 ? ", " : "") + R"("anim)" + std::to_string(a) + R"(": {"bones": {)" + boneKeys +
                      R"(}, "deform": {"default": {)" + deformKeys + R"(}}, "drawOrder": [)" + drawKeys +
                      R"(], "events": [)" + eventKeys + "]}";
    }
    // substr(2) drops the ", " at the front of the regions, as one is already added after the
    // meshes.
    return R"({"skeleton": {"spine": "3.4.02"}, "bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": {"default": {)" + meshes + ", " + regions.substr(2) +
           R"(}}, "events": {"step": {"int": 1}}, "animations": {)" + animations + "}}";
}

// Guards the other side of the bound: ordinary data must read without an error or any debug
// output, and stay far below the limit.
TEST(SpineSkeletonJsonReserve, ARealSizedSkeletonReads) {
    const std::string text = RealSizedSkeleton();
    ReserveRead read(text);
    ASSERT_NE(read.data, nullptr) << read.Error();
    EXPECT_EQ(read.data->bones.size(), 40u);
    ASSERT_EQ(read.data->animations.size(), 10u);
    // 80 bone timelines, six deform timelines, the draw order and the events.
    EXPECT_EQ(read.data->animations[9]->timelines.size(), 88u);
    // The time of the last bone key, 14 + 0.25.
    EXPECT_FLOAT_EQ(read.data->animations[0]->duration, 14.25f);
    // The cast is unchecked and relies on the order of the list: 40 bones with two timelines each
    // fill 0 to 79, so the first deform timeline is at 80.
    const auto* deform = static_cast<const spine::DeformTimeline*>(read.data->animations[0]->timelines[80]);
    // Weighted: two of every three setup values per bone reference.
    EXPECT_EQ(deform->vertexCount, 1200);
    // Several MiB, far from the bound.
    EXPECT_GT(read.json->reserved, 2 * kMiB);
    // Deform values alone take 10 animations * 6 meshes * 15 keys * 1,200 floats * 4 bytes =
    // 4,320,000 bytes. The factor of 8 keeps room for skeletons several times this size.
    EXPECT_LT(read.json->reserved, spine::kSkeletonJsonMaxReserve / 8);
    EXPECT_TRUE(read.console.debug.text.empty()) << read.console.debug.text;
}

} // namespace
