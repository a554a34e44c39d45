// Name lookups: the finders of skeleton data, skins and atlases answer what a scan in order would
// (the first record of a name, the newest skin entry of a slot and name, the first region in file
// order by its whole name or its part after the last "/"), also for records appended after a
// lookup; the readers resolve repeated names the same way; and reading or posing a hostile text
// visits names in proportion to its size, not to its size squared.
#include "Skeleton_HostileTexts.h"
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_NameIndex.h"
#include "skeleton/Spine_Skeleton.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace skeleton_hostile {

// GoogleTest finds this printer through the namespace of its argument, so it has to stand in
// Pattern's own namespace. It makes failure messages show the pattern's name rather than the bytes
// of the struct.
void PrintTo(const Pattern& pattern, std::ostream* out) {
    *out << pattern.name;
}

} // namespace skeleton_hostile

namespace {

using skeleton_test::BuiltData;
using skeleton_test::FakeTextures;
using skeleton_test::SkeletonTextRead;

// Compares addresses, not names, so it can tell which of several records with the same name a
// finder returned. A null answer from a finder is not in the list and gives -1.
template <typename T>
int32_t PositionOf(const std::vector<T*>& records, const T* record) {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i] == record) return int32_t(i);
    return -1;
}

// --- skeleton data ---------------------------------------------------------------------------------

// Every kind of record, each with a repeated name: bones a, b, a, "" and so on.
struct RepeatedNames : BuiltData {
    // The repeated name is at positions 0 and 2, so a finder that lets the last record win would
    // answer 2 instead of 0.
    RepeatedNames() {
        for (const char* name : {"a", "b", "a", ""}) Bone(name);
        // The slots hang on bone "a", which is itself a repeated name.
        for (const char* name : {"s", "t", "s"}) Slot(name, "a");
        // The name "default" is an ordinary entry here. It is in the middle, so it is found by its
        // name and not by its place.
        for (const char* name : {"k", "default", "k"}) data->skins.push_back(spine::Skin_Create(name));
        for (const char* name : {"e", "f", "e"}) data->events.push_back(spine::EventData_Create(name));
        for (const char* name : {"x", "y", "x"}) data->animations.push_back(spine::Animation_Create(name, 0));
        for (const char* name : {"i", "j", "i"}) data->ikConstraints.push_back(spine::IkConstraintData_Create(name));
        for (const char* name : {"u", "v", "u"})
            data->transformConstraints.push_back(spine::TransformConstraintData_Create(name));
        for (const char* name : {"p", "q", "p"})
            data->pathConstraints.push_back(spine::PathConstraintData_Create(name));
    }
};

// One lookup and the position it should give. Some finders return a record and others an index, so
// both are reduced to a position, and one table can test them together.
struct FinderCase {
    const char* what;
    std::function<int32_t(const spine::SkeletonData*, const char*)> find; // a position, or -1
    const char* name;
    int32_t position;
};

// Wraps the finders so that they share one signature and lists the cases: repeated, single, absent
// and null names.
std::vector<FinderCase> FinderCases() {
    using spine::SkeletonData;
    // A finder that returns a record is turned into a position through the address it gives.
    auto bone = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->bones, spine::SkeletonData_FindBone(d, n));
    };
    // An index finder answers in positions already, with -1 for an absent name.
    auto boneIndex = [](const SkeletonData* d, const char* n) { return spine::SkeletonData_FindBoneIndex(d, n); };
    auto slot = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->slots, spine::SkeletonData_FindSlot(d, n));
    };
    auto slotIndex = [](const SkeletonData* d, const char* n) { return spine::SkeletonData_FindSlotIndex(d, n); };
    auto skin = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->skins, spine::SkeletonData_FindSkin(d, n));
    };
    auto event = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->events, spine::SkeletonData_FindEvent(d, n));
    };
    auto animation = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->animations, spine::SkeletonData_FindAnimation(d, n));
    };
    auto ik = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->ikConstraints, spine::SkeletonData_FindIkConstraint(d, n));
    };
    auto ikIndex = [](const SkeletonData* d, const char* n) { return spine::SkeletonData_FindIkConstraintIndex(d, n); };
    auto transform = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->transformConstraints, spine::SkeletonData_FindTransformConstraint(d, n));
    };
    auto transformIndex = [](const SkeletonData* d, const char* n) {
        return spine::SkeletonData_FindTransformConstraintIndex(d, n);
    };
    auto path = [](const SkeletonData* d, const char* n) {
        return PositionOf(d->pathConstraints, spine::SkeletonData_FindPathConstraint(d, n));
    };
    auto pathIndex = [](const SkeletonData* d, const char* n) {
        return spine::SkeletonData_FindPathConstraintIndex(d, n);
    };
    // clang-format off
    return {
        {"bone repeated", bone, "a", 0},          {"bone", bone, "b", 1},
        {"bone empty name", bone, "", 3},         {"bone other case", bone, "A", -1},
        {"bone no name", bone, nullptr, -1},      {"bone index repeated", boneIndex, "a", 0},
        {"bone index absent", boneIndex, "c", -1}, {"bone index no name", boneIndex, nullptr, -1},
        {"slot repeated", slot, "s", 0},          {"slot", slot, "t", 1},
        {"slot index repeated", slotIndex, "s", 0}, {"slot index absent", slotIndex, "a", -1},
        {"skin repeated", skin, "k", 0},          {"skin default", skin, "default", 1},
        {"skin prefix", skin, "defaul", -1},      {"event repeated", event, "e", 0},
        {"event", event, "f", 1},                 {"event absent", event, "g", -1},
        {"animation repeated", animation, "x", 0}, {"animation", animation, "y", 1},
        {"ik repeated", ik, "i", 0},              {"ik index", ikIndex, "j", 1},
        {"ik index repeated", ikIndex, "i", 0},   {"ik index absent", ikIndex, "z", -1},
        {"transform repeated", transform, "u", 0}, {"transform index", transformIndex, "v", 1},
        {"transform index absent", transformIndex, "w", -1}, {"path repeated", path, "p", 0},
        {"path index", pathIndex, "q", 1},        {"path index absent", pathIndex, "r", -1},
    };
    // clang-format on
}

TEST(SpineNameIndex, DataFindersAnswerTheFirstRecordOfEachName) {
    RepeatedNames built;
    // Twice: the second round is answered by the indexes the first one built.
    for (int round = 0; round < 2; ++round) {
        // The empty name is a name like others and finds bone 3, while a null name finds nothing.
        // Letter case counts here, unlike in the JSON lookups, and the prefix "defaul" must not
        // match "default".
        for (const FinderCase& c : FinderCases())
            EXPECT_EQ(c.find(built.data, c.name), c.position) << c.what << ", round " << round;
    }
}

// An index made by the first lookup has to notice that its array grew or shrank since. The bones
// go from a, b to a, b, z, a and back to a, b, with lookups at each stage.
TEST(SpineNameIndex, RecordsAppendedAfterALookupAreFoundAndDoNotHideEarlierOnes) {
    BuiltData built;
    built.Bone("a");
    built.Bone("b");
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "a"), 0);
    // The miss comes before "z" exists, so an index that remembered absent names would go on
    // answering -1 after the bone is added.
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "z"), -1);
    built.Bone("z");
    built.Bone("a");
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "z"), 2);
    // The new "a" is at 3. Adding it to the index must not replace the entry for 0.
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "a"), 0);
    // An array that lost records is indexed afresh.
    for (int i = 0; i < 2; ++i) {
        // The array holds plain pointers, so the bone is disposed of before its pointer is
        // dropped. Two rounds take away the second "a" and "z".
        spine::BoneData_Dispose(built.data->bones.back());
        built.data->bones.pop_back();
    }
    // An index left from before would still answer 2, a position past the end of the shortened
    // array.
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "z"), -1);
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "b"), 1);
}

// --- skins ---------------------------------------------------------------------------------------

TEST(SpineNameIndex, ASkinAnswersTheNewestEntryOfASlotAndName) {
    // Skins settle repeats the other way round from the finders of skeleton data: the entry added
    // last wins.
    spine::Skin* skin = spine::Skin_Create("skin");
    // Keeps the attachments in the order they were added, so an expected result can be named by
    // its number.
    std::vector<spine::Attachment*> added;
    auto add = [&](int32_t slot, const char* name) {
        added.push_back(spine::BoundingBoxAttachment_Create(name));
        spine::Skin_AddAttachment(skin, slot, name, added.back());
    };
    add(0, "a");
    add(1, "a");
    add(0, "a");
    add(0, "b");
    // A slot and name to look up, with the number of the expected attachment.
    struct Case {
        int32_t slot;
        const char* name;
        int32_t added; // which attachment, or -1
    };
    // Slot and name form the key together. The name "a" was added to slot 0 as numbers 0 and 2, so
    // 2 is the answer there, while slot 1 keeps its own number 1. Slot -1 has no entry yet.
    const Case cases[] = {{0, "a", 2},  {1, "a", 1},   {0, "b", 3},  {1, "b", -1},
                          {2, "a", -1}, {-1, "a", -1}, {0, "A", -1}, {0, nullptr, -1}};
    for (const Case& c : cases) {
        spine::Attachment* expected = c.added >= 0 ? added[size_t(c.added)] : nullptr;
        EXPECT_EQ(spine::Skin_GetAttachment(skin, c.slot, c.name), expected)
            << c.slot << " " << (c.name ? c.name : "null");
    }
    // A newer entry of a key found before takes its place; others keep theirs.
    add(0, "a");
    // A negative slot is accepted as a key like others. The same key found nothing in the table
    // above, so this also tests an entry added after a miss.
    add(-1, "a");
    EXPECT_EQ(spine::Skin_GetAttachment(skin, 0, "a"), added[4]);
    EXPECT_EQ(spine::Skin_GetAttachment(skin, -1, "a"), added[5]);
    EXPECT_EQ(spine::Skin_GetAttachment(skin, 1, "a"), added[1]);
    // This skin belongs to no skeleton data, so the test disposes of it itself.
    spine::Skin_Dispose(skin);
}

// --- atlas regions -------------------------------------------------------------------------------

spine::AtlasRegionEntry* LinkRegion(spine::AtlasRegionEntry** link, const char* name) {
    // The new region takes the place the link points at, and what was there becomes its successor.
    // Given the next field of the last region this appends, and given the head of the list it
    // prepends.
    spine::AtlasRegionEntry* region = spine::AtlasRegionEntry_Create();
    region->name = name;
    region->next = *link;
    *link = region;
    return region;
}

// A region matches if its name is the whole name sought or the part of it after the last "/". The
// first match of either kind in file order wins. The part is cut from the sought name, not from
// the region's: "head" passes over "parts/head".
TEST(SpineNameIndex, AtlasRegionsAreFoundInFileOrderByTheirWholeNameOrTheLastPart) {
    FakeTextures textures;
    // The lines that follow a region's name. The first line break ends the name, so a region is
    // written as its name followed by this text.
    const std::string region = "\n:f\n:0,0\n:1,1\n:1,1\n:0,0\n:0\n";
    const std::string text = "p.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nparts/head" + region +
                             "head" + region + "head" + region + "a/b/" + region;
    spine::Atlas* atlas = spine::Atlas_Create(text.data(), text.size(), "", 0);
    ASSERT_NE(atlas, nullptr);
    // The list follows the text: "parts/head", two regions named "head", then "a/b/".
    spine::AtlasRegionEntry* partsHead = atlas->regions;
    spine::AtlasRegionEntry* head = partsHead->next;
    spine::AtlasRegionEntry* slashEnd = head->next->next;
    struct Case {
        const char* name;
        const spine::AtlasRegionEntry* region;
    };
    // For "x/parts/head" the part is "head" and not "parts/head", so the second region answers.
    // "b/" has an empty part and no region of that whole name, so it finds nothing.
    const Case cases[] = {
        {"parts/head", partsHead}, // the whole name comes first in file order
        {"head", head},            // the first of two
        {"other/head", head},      // the part after the last "/"
        {"a/b/", slashEnd},        // a name that ends with "/" is only whole
        {"b/", nullptr},
        {"x/parts/head", head},
        {"", nullptr},
    };
    // The second round repeats the lookups on whatever the first one stored, misses included.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) EXPECT_EQ(spine::Atlas_FindRegion(atlas, c.name), c.region) << c.name;

    // Regions linked at the end after a lookup are found; a first region of its own name does not
    // hide an earlier one.
    spine::AtlasRegionEntry** end = &slashEnd->next;
    // The list ended at "a/b/", so this region is linked behind it, after the lookups above have
    // run.
    spine::AtlasRegionEntry* late = LinkRegion(end, "late");
    // A third "head" at the far end, which must not win over the one found before.
    LinkRegion(&late->next, "head");
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "late"), late);
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "x/late"), late);
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "head"), head);
    // A list with another first region is looked up afresh.
    spine::AtlasRegionEntry* front = LinkRegion(&atlas->regions, "head");
    // The new region is now the first of its name, so the answer changes from the one given
    // moments ago.
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "head"), front);
    // The sought name has the part "head", and the new first region matches it before "parts/head"
    // is reached. A whole match thus has no priority over an earlier match of the part.
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "parts/head"), front);
    EXPECT_EQ(spine::Atlas_FindRegion(atlas, "a/b/"), slashEnd);
    spine::Atlas_Dispose(atlas);
}

// --- the readers ---------------------------------------------------------------------------------

TEST(SpineNameIndex, TheReaderResolvesRepeatedNamesAsAScanWould) {
    // The names b, s, i, t, p, box and e occur twice in their lists, and their two records differ
    // in position or content, so each result below tells which one was taken. The constraint lists
    // start with another name, so the right index is 1 and cannot be confused with a default of 0.
    SkeletonTextRead read(R"({"bones": [{"name": "root"}, {"name": "b", "x": 1}, {"name": "b", "x": 2}],
        "slots": [{"name": "s", "bone": "b"}, {"name": "t", "bone": "root"}, {"name": "s", "bone": "root"}],
        "ik": [{"name": "j", "target": "b"}, {"name": "i", "target": "root"}, {"name": "i", "target": "root"}],
        "transform": [{"name": "u", "target": "b"}, {"name": "t", "target": "b"}, {"name": "t", "target": "b"}],
        "path": [{"name": "q", "target": "t"}, {"name": "p", "target": "s"}, {"name": "p", "target": "t"}],
        "skins": {"default": {"s": {"box": {"type": "boundingbox", "vertexCount": 1, "vertices": [1, 1]},
                                    "box": {"type": "boundingbox", "vertexCount": 2, "vertices": [2, 2, 2, 2]}}}},
        "events": {"e": {"int": 1}, "e": {"int": 2}},
        "animations": {"a": {
            "ik": {"i": [{}], "nothing": [{}]},
            "transform": {"t": [{}]},
            "paths": {"p": {"mix": [{}]}},
            "deform": {"default": {"s": {"box": [{}]}}},
            "drawOrder": [{"offsets": [{"slot": "s", "offset": 1}]}],
            "events": [{"name": "e"}]}}})");
    ASSERT_NE(read.data, nullptr) << read.Error();
    const spine::SkeletonData* data = read.data;
    // The slot names bone "b", found at 1 and again at 2. The first is taken.
    EXPECT_EQ(data->slots[0]->boneData, data->bones[1]);
    EXPECT_EQ(data->ikConstraints[0]->target, data->bones[1]);
    EXPECT_EQ(data->pathConstraints[1]->target, data->slots[0]);
    const spine::Animation* animation = data->animations[0];
    // The checks below pick timelines by position and cast them without a test of their type, so a
    // different number has to stop the test here. The order is two IK, one transform, one path
    // mix, deform, draw order and events.
    ASSERT_EQ(animation->timelines.size(), 7u);
    const auto& timelines = animation->timelines;
    // Constraint timelines take the first constraint of the name; an unknown IK constraint 0.
    EXPECT_EQ(static_cast<const spine::CurveTimeline*>(timelines[0])->targetIndex, 1);
    EXPECT_EQ(static_cast<const spine::CurveTimeline*>(timelines[1])->targetIndex, 0);
    EXPECT_EQ(static_cast<const spine::CurveTimeline*>(timelines[2])->targetIndex, 1);
    EXPECT_EQ(static_cast<const spine::CurveTimeline*>(timelines[3])->targetIndex, 1);
    // The deform timeline deforms the newest "box" of the first slot s.
    const auto* deform = static_cast<const spine::DeformTimeline*>(timelines[4]);
    EXPECT_EQ(deform->slotIndex, 0);
    // Here the newest entry counts, as in the skin lookup, and not the first as for the records
    // above.
    EXPECT_EQ(deform->attachment, spine::Skin_GetAttachment(data->defaultSkin, 0, "box"));
    // The second box has two vertices, so 4 floats. The first would have given 2.
    EXPECT_EQ(deform->attachment->vertices.size(), 4u);
    // The draw order moves the first slot s one place down.
    const auto* drawOrder = static_cast<const spine::DrawOrderTimeline*>(timelines[5]);
    ASSERT_TRUE(drawOrder->drawOrders[0].has_value());
    // The first slot s goes from place 0 to place 1. The slots without an offset, 1 and 2, fill
    // the free places in their old order, which gives 1, 0, 2.
    EXPECT_EQ(*drawOrder->drawOrders[0], (std::vector<int32_t>{1, 0, 2}));
    // The key takes the first event e's values.
    const auto* events = static_cast<const spine::EventTimeline*>(timelines[6]);
    EXPECT_EQ(events->events[0]->data, data->events[0]);
    // The key has no value of its own, so it takes over the event's: 1 from the first e, where the
    // second has 2.
    EXPECT_EQ(events->events[0]->intValue, 1);
}

// Two skins are named "k", and each holds a mesh that the other lacks. The parent's name therefore
// shows which of the two skins was searched.
TEST(SpineNameIndex, ALinkedMeshLooksItsParentUpInTheFirstSkinOfItsName) {
    const std::string mesh = R"({"type": "mesh", "path": "r", "uvs": [0, 0], "vertices": [0, 0], "triangles": []})";
    // The text stops inside the parent's name. Each read below adds the name and the closing
    // brackets.
    const std::string skins =
        R"("skins": {"k": {"s": {"first": )" + mesh + R"(}}, "k": {"s": {"second": )" + mesh +
        R"(}}, "default": {"s": {"m": {"type": "linkedmesh", "path": "r", "skin": "k", "parent": ")";
    const std::string head = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], )";
    // The text is put together in the order of its parts: bones and slot, skins, then the end of
    // the linked mesh.
    SkeletonTextRead found(head + skins + R"(first"}}}}})");
    ASSERT_NE(found.data, nullptr) << found.Error();
    const auto* linked =
        static_cast<const spine::MeshAttachment*>(spine::Skin_GetAttachment(found.data->defaultSkin, 0, "m"));
    ASSERT_NE(linked, nullptr);
    // The parent is the mesh object of the first "k" itself, so the addresses are compared.
    EXPECT_EQ(linked->parentMesh, spine::Skin_GetAttachment(found.data->skins[0], 0, "first"));
    // The name "second" exists in the later "k" alone. The search does not go on to that skin, and
    // the read as a whole fails with no data.
    SkeletonTextRead missing(head + skins + R"(second"}}}}})");
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.Error(), "Parent mesh not found: second");
}

// --- hostile texts -------------------------------------------------------------------------------

// Each pattern at 600 records and about as many lookups: a finder that walked its records would
// visit at least 600 * 600 / 2 = 180,000 names; indexes visit one per record and lookup.
constexpr int32_t kHostileCount = 600;
// Allows 8 * 600 = 4,800 visits. That leaves room for several indexes and lookups per record, yet
// is far below the 180,000 of a scan.
constexpr uint64_t kVisitsPerCount = 8;

class SpineNameIndexHostile : public ::testing::TestWithParam<skeleton_hostile::Pattern> {};

// Counts visited names instead of measuring time, so the result does not depend on the speed of
// the machine.
TEST_P(SpineNameIndexHostile, VisitsNamesInProportionToTheText) {
    const skeleton_hostile::Pattern& pattern = GetParam();
    const skeleton_hostile::Text text = pattern.make(kHostileCount);
    // The counter keeps running across tests, so the difference from this point is what counts.
    const uint64_t before = spine::NameIndex_Visits();
    SkeletonTextRead read(text.json, text.atlas);
    // The texts are large but valid. A refused one would have few visits and pass the limit
    // without having tested anything.
    ASSERT_NE(read.data, nullptr) << read.Error();
    // A pattern says how far its lookups reach: reading alone, making a skeleton, or also posing
    // it. The steps build on each other, so a later stage includes the earlier ones.
    if (pattern.stage != skeleton_hostile::STAGE_READ) {
        skeleton_test::SkeletonOf skeleton(read.data);
        ASSERT_NE(skeleton.skeleton, nullptr);
        if (pattern.stage == skeleton_hostile::STAGE_POSE) {
            ASSERT_FALSE(read.data->animations.empty());
            spine::EventList events;
            // One application at time 0 is enough to make the lookups that posing needs.
            spine::Animation_Apply(read.data->animations[0], skeleton.skeleton, 0, 0, false, &events);
        }
    }
    // The limit covers reading, making the skeleton and posing together, not each by itself.
    EXPECT_LE(spine::NameIndex_Visits() - before, kVisitsPerCount * kHostileCount);
}

// Picks the patterns marked as loading the name lookups. Others in the shared table would say
// nothing about the number of visits.
std::vector<skeleton_hostile::Pattern> NameLookupPatterns() {
    std::vector<skeleton_hostile::Pattern> patterns;
    for (const skeleton_hostile::Pattern& pattern : skeleton_hostile::kPatterns)
        if (pattern.nameLookups) patterns.push_back(pattern);
    return patterns;
}

INSTANTIATE_TEST_SUITE_P(Patterns, SpineNameIndexHostile, ::testing::ValuesIn(NameLookupPatterns()),
                         [](const ::testing::TestParamInfo<skeleton_hostile::Pattern>& info) {
                             // GoogleTest takes letters, digits and underscores in a test's name,
                             // so the pattern's name goes through a helper first.
                             return skeleton_test::CaseName(info.param.name);
                         });

} // namespace
