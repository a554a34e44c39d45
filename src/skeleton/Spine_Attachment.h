// Attachments: what a slot shows. A region is a textured quad; a mesh a textured triangle mesh,
// possibly weighted to several bones; a bounding box a polygon for hit tests; a path the cubic
// Bezier curves that path constraints follow. Skins own them; the attachment loader creates them
// and the JSON reader fills them.
//
// A vertex attachment keeps either plain x, y pairs in the slot bone's space, or, weighted, a
// table holding for each vertex the number of bones that move it and their indices, with one
// (x, y, weight) triple per bone reference. A linked mesh holds copies of its parent mesh's
// vertices, weights, texture coordinates and triangles, so either may be disposed first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spine {

struct AtlasRegionEntry;
struct AttachmentLoader;
struct Bone;
struct Slot;

enum AttachmentKind : int32_t {
    ATTACHMENT_REGION = 0,
    ATTACHMENT_BOUNDING_BOX = 1,
    ATTACHMENT_MESH = 2,
    ATTACHMENT_LINKED_MESH = 3, // only ever asked of the loader, which answers with a mesh
    ATTACHMENT_PATH = 4,
};

struct Attachment {
    Attachment(const char* name, int32_t kind);
    // Tells the loader that made it (when one is set) before it goes.
    virtual ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    std::string name;
    int32_t kind;
    AttachmentLoader* loader = nullptr;
};

struct VertexAttachment : Attachment {
    using Attachment::Attachment;
    std::vector<int32_t> bones; // the weight table; empty when unweighted
    std::vector<float> vertices;
    int32_t worldLength = 0; // floats of a full world-vertex computation
};

struct RegionAttachment : Attachment {
    explicit RegionAttachment(const char* name) : Attachment(name, ATTACHMENT_REGION) {}
    std::string path;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
    const AtlasRegionEntry* region = nullptr;
    int32_t regionOffsetX = 0, regionOffsetY = 0;
    int32_t regionWidth = 0, regionHeight = 0;
    int32_t regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float uvs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

struct MeshAttachment : VertexAttachment {
    explicit MeshAttachment(const char* name) : VertexAttachment(name, ATTACHMENT_MESH) {}
    const AtlasRegionEntry* region = nullptr;
    int32_t regionOffsetX = 0, regionOffsetY = 0;
    int32_t regionWidth = 0, regionHeight = 0;
    int32_t regionOriginalWidth = 0, regionOriginalHeight = 0;
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    std::string path;
    std::vector<float> regionUVs; // worldLength floats, relative to the region
    std::vector<float> uvs;       // worldLength floats, in the page
    std::vector<uint16_t> triangles;
    float r = 1, g = 1, b = 1, a = 1;
    int32_t hull = 0;
    MeshAttachment* parentMesh = nullptr;
    bool inheritDeform = false;
    std::vector<int32_t> edges;
    float width = 0, height = 0;
};

struct BoundingBoxAttachment : VertexAttachment {
    explicit BoundingBoxAttachment(const char* name) : VertexAttachment(name, ATTACHMENT_BOUNDING_BOX) {}
};

struct PathAttachment : VertexAttachment {
    explicit PathAttachment(const char* name) : VertexAttachment(name, ATTACHMENT_PATH) {}
    std::vector<float> lengths; // cumulative length at the end of each curve
    bool closed = false;
    bool constantSpeed = true;
};

inline bool Attachment_IsVertex(const Attachment* attachment) {
    return attachment != nullptr && attachment->kind != ATTACHMENT_REGION;
}

void Attachment_Dispose(Attachment* attachment);

// World x, y of the vertices whose floats lie in [start, start + count) of a full computation,
// written to output from `offset` on. Deform values of the slot are used only when they cover
// what the computation reads; weights naming bones the skeleton lacks leave their vertex at the
// skeleton's origin.
void VertexAttachment_ComputeWorldVertices(const VertexAttachment* attachment, int32_t start, int32_t count,
                                           const Slot* slot, float* output, int32_t offset);
void VertexAttachment_ComputeAllWorldVertices(const VertexAttachment* attachment, const Slot* slot, float* output);

RegionAttachment* RegionAttachment_Create(const char* name);
void RegionAttachment_SetUVs(RegionAttachment* attachment, float u, float v, float u2, float v2, bool rotate);
void RegionAttachment_UpdateOffset(RegionAttachment* attachment);
void RegionAttachment_ComputeWorldVertices(const RegionAttachment* attachment, const Bone* bone, float output[8]);

MeshAttachment* MeshAttachment_Create(const char* name);
void MeshAttachment_UpdateUVs(MeshAttachment* attachment);
void MeshAttachment_SetParentMesh(MeshAttachment* attachment, MeshAttachment* parent);
// What MeshAttachment_SetParentMesh and the UV update after it reserve for a linked mesh of
// `parent`, in bytes: a copy of every array of the parent, and the page UVs made from its own.
uint64_t MeshAttachment_ParentCopyBytes(const MeshAttachment* parent);

BoundingBoxAttachment* BoundingBoxAttachment_Create(const char* name);
PathAttachment* PathAttachment_Create(const char* name);

} // namespace spine
