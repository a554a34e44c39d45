// Hostile skeleton texts: skeleton JSON (and atlas) texts built to make one name lookup of the
// readers, or one step of making or posing a skeleton, meet as many records as a text of their
// size can ask for. Each pattern takes a count n of records and of lookups; at its `fullCount`
// its texts fill about 1 MiB each. The tests read them at a small count and count the names the
// finders visit; the skeleton benchmark times them at their full count.
#pragma once

#include <cstdint>
#include <string>

namespace skeleton_hostile {

// `count` copies of `item` joined by commas; each "#" in the item becomes `first` + the copy's
// number, each "@" that number - 1.
inline std::string Repeat(const std::string& item, int32_t count, int32_t first = 0) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        for (const char c : item) {
            if (c == '#') {
                text += std::to_string(first + i);
            } else if (c == '@') {
                text += std::to_string(first + i - 1);
            } else {
                text += c;
            }
        }
    }
    return text;
}

inline std::string Name(const char* prefix, int32_t number) {
    return std::string(prefix) + std::to_string(number);
}

struct Text {
    std::string json;
    std::string atlas;
};

// One page and the region "r".
inline std::string OneRegionAtlas() {
    return "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
           "r\n:f\n:0,0\n:1,1\n:1,1\n:0,0\n:-1\n";
}

// Slots draw-ordered by one key that names every slot in turn.
inline Text DrawOrderSlots(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Repeat(R"({"name":"s#","bone":"r"})", n) +
                R"(],"animations":{"a":{"drawOrder":[{"offsets":[)" + Repeat(R"({"slot":"s#"})", n) + "]}]}}}",
            OneRegionAtlas()};
}

// Event keys that all name the last event.
inline Text EventKeys(int32_t n) {
    return {R"({"events":{)" + Repeat(R"("e#":{})", n) + R"(},"animations":{"a":{"events":[)" +
                Repeat(R"({"name":")" + Name("e", n - 1) + R"("})", n) + "]}}}",
            OneRegionAtlas()};
}

// Deform timelines that all name the first of a skin's attachments, the last a walk from the
// newest entry meets.
inline Text DeformAttachments(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{)" +
                Repeat(R"("a#":{"type":"boundingbox"})", n) + R"(}}},"animations":{"a":{"deform":{"default":{"s":{)" +
                Repeat(R"("a0":[])", n) + "}}}}}}",
            OneRegionAtlas()};
}

// Region attachments (three for each region) that all name the last region of a large atlas.
inline Text AtlasRegions(int32_t n) {
    std::string atlas = "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int32_t i = 0; i < n; ++i) atlas += Name("r", i) + "\n:f\n:0,0\n:1,1\n:1,1\n:0,0\n:-1\n";
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{)" +
                Repeat("\"" + Name("r", n - 1) + "\":{}", n * 8 / 3) + "}}}}",
            atlas};
}

// A chain of bones, each the child of the one before.
inline Text BoneParentChain(int32_t n) {
    return {R"({"bones":[{"name":"b0"},)" + Repeat(R"({"name":"b#","parent":"b@"})", n - 1, 1) + "]}",
            OneRegionAtlas()};
}

// IK constraints whose bone and target are the last bone.
inline Text ConstraintBones(int32_t n) {
    const std::string last = Name("b", n - 1);
    return {R"({"bones":[{"name":"b0"},)" + Repeat(R"({"name":"b#","parent":"b0"})", n - 1, 1) + R"(],"ik":[)" +
                Repeat(R"({"bones":[")" + last + R"("],"target":")" + last + R"("})", n) + "]}",
            OneRegionAtlas()};
}

// Bone timelines of an animation that all name the last bone.
inline Text BoneTimelines(int32_t n) {
    return {R"({"bones":[{"name":"b0"},)" + Repeat(R"({"name":"b#","parent":"b0"})", n - 1, 1) +
                R"(],"animations":{"a":{"bones":{)" + Repeat("\"" + Name("b", n - 1) + "\":{}", n) + "}}}}",
            OneRegionAtlas()};
}

// Skin slots and slot timelines that all name the last slot.
inline Text SlotNames(int32_t n) {
    const std::string last = Name("s", n - 1);
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Repeat(R"({"name":"s#","bone":"r"})", n) +
                R"(],"skins":{"default":{)" + Repeat("\"" + last + "\":{}", n) + R"(}},"animations":{"a":{"slots":{)" +
                Repeat("\"" + last + "\":{}", n) + "}}}}",
            OneRegionAtlas()};
}

// Linked meshes whose parent is in the last of many skins.
inline Text LinkedMeshSkins(int32_t n) {
    const std::string last = Name("k", n - 1);
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{)" + Repeat(R"("k#":{})", n - 1) +
                ",\"" + last +
                R"(":{"s":{"p":{"type":"mesh","path":"r","uvs":[],"vertices":[],"triangles":[]}}},"default":{"s":{)" +
                Repeat(R"("m":{"type":"linkedmesh","parent":"p","skin":")" + last + R"(","path":"r"})", n) + "}}}}",
            OneRegionAtlas()};
}

// Deform skins that all name the last of many skins.
inline Text DeformSkins(int32_t n) {
    return {R"({"skins":{)" + Repeat(R"("k#":{})", n) + R"(},"animations":{"a":{"deform":{)" +
                Repeat("\"" + Name("k", n - 1) + "\":{}", n) + "}}}}",
            OneRegionAtlas()};
}

// IK timelines that all name the last IK constraint.
inline Text IkTimelines(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"ik":[)" + Repeat(R"({"name":"i#","target":"r"})", n) +
                R"(],"animations":{"a":{"ik":{)" + Repeat("\"" + Name("i", n - 1) + "\":[]", n) + "}}}}",
            OneRegionAtlas()};
}

// Slots whose setup attachment "x" only the first slot has in the default skin, whose other
// entries (all on the first slot) a walk for another slot would meet in turn.
inline Text SetupAttachments(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Repeat(R"({"name":"s#","bone":"r","attachment":"x"})", n) +
                R"(],"skins":{"default":{"s0":{"x":{"type":"boundingbox"},)" +
                Repeat(R"("b#":{"type":"boundingbox"})", n) + "}}}}",
            OneRegionAtlas()};
}

// Attachment timelines on a slot that the default skin's entries (all on another slot) do not
// serve: every pose looks the attachment up among them.
inline Text AttachmentTimelines(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s0","bone":"r"},{"name":"s1","bone":"r"}],)"
            R"("skins":{"default":{"s0":{)" +
                Repeat(R"("b#":{"type":"boundingbox"})", n) + R"(}}},"animations":{"a":{"slots":{)" +
                Repeat(R"("s1":{"attachment":[{"name":"x"}]})", n) + "}}}}",
            OneRegionAtlas()};
}

// Path constraints on one slot whose skin holds many path attachments.
inline Text PathConstraints(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"path":[)" + Repeat(R"({"target":"s"})", n) +
                R"(],"skins":{"default":{"s":{)" + Repeat(R"("p#":{"type":"path"})", n) + "}}}}",
            OneRegionAtlas()};
}

// Path constraints whose target slot shows a path of 8 n vertices: each constraint computes the
// whole path every pose.
inline Text PathVertices(int32_t n) {
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","attachment":"p"}],"path":[)" +
                Repeat(R"({"target":"s","bones":["r"]})", n) +
                R"(],"skins":{"default":{"s":{"p":{"type":"path","vertexCount":)" + std::to_string(8 * n) +
                R"(,"vertices":[)" + Repeat("0", 16 * n) + "]}}}}}",
            OneRegionAtlas()};
}

// IK constraints on the root whose target is the end of a chain: each constraint orders the
// chain again, so the update order holds about n * n items.
inline Text IkChain(int32_t n) {
    return {R"({"bones":[{"name":"b0"},)" + Repeat(R"({"name":"b#","parent":"b@"})", n - 1, 1) + R"(],"ik":[)" +
                Repeat(R"({"bones":["b0"],"target":")" + Name("b", n - 1) + R"("})", n) + "]}",
            OneRegionAtlas()};
}

// IK constraints on a root of many children whose target is its last child: each constraint
// unmarks the root's children again.
inline Text IkWideRoot(int32_t n) {
    return {R"({"bones":[{"name":"r"},)" + Repeat(R"({"name":"c#","parent":"r"})", n) + R"(],"ik":[)" +
                Repeat(R"({"bones":["r"],"target":")" + Name("c", n - 1) + R"("})", n) + "]}",
            OneRegionAtlas()};
}

// A chain of bones that inherit rotation but not scale: each bone walks its ancestors.
inline Text InheritChain(int32_t n) {
    return {R"({"bones":[{"name":"b0"},)" + Repeat(R"({"name":"b#","parent":"b@","inheritScale":false})", n - 1, 1) +
                "]}",
            OneRegionAtlas()};
}

// What a pattern loads: the read alone, making a skeleton of the read data, or posing it once
// (its first animation applied and the world transform updated).
enum Stage { STAGE_READ, STAGE_CREATE, STAGE_POSE };

struct Pattern {
    const char* name;
    Text (*make)(int32_t n);
    int32_t fullCount; // the count at which each text fills about 1 MiB
    Stage stage;
    // The cost is in name lookups: the finders visit about as many names as the text has.
    bool nameLookups;
};

inline constexpr Pattern kPatterns[] = {
    {"draw_order_slots", DrawOrderSlots, 22500, STAGE_READ, true},
    {"event_keys", EventKeys, 35000, STAGE_READ, true},
    {"deform_attachments", DeformAttachments, 26000, STAGE_READ, true},
    {"atlas_regions", AtlasRegions, 30000, STAGE_READ, true},
    {"bone_parent_chain", BoneParentChain, 29400, STAGE_READ, true},
    {"constraint_bones", ConstraintBones, 14800, STAGE_READ, true},
    {"bone_timelines", BoneTimelines, 23800, STAGE_READ, true},
    {"slot_names", SlotNames, 19800, STAGE_READ, true},
    {"linked_mesh_skins", LinkedMeshSkins, 13400, STAGE_READ, true},
    {"deform_skins", DeformSkins, 43700, STAGE_READ, true},
    {"ik_timelines", IkTimelines, 24400, STAGE_READ, true},
    {"setup_attachments", SetupAttachments, 13500, STAGE_CREATE, true},
    {"attachment_timelines", AttachmentTimelines, 15000, STAGE_POSE, true},
    {"path_constraints", PathConstraints, 26200, STAGE_CREATE, false},
    {"ik_chain", IkChain, 14900, STAGE_CREATE, false},
    {"ik_wide_root", IkWideRoot, 16100, STAGE_CREATE, false},
    {"inherit_chain", InheritChain, 18600, STAGE_POSE, false},
    {"path_vertices", PathVertices, 16500, STAGE_POSE, false},
};

} // namespace skeleton_hostile
