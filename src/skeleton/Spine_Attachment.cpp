/*
 * Turns attachment data into the positions and texture coordinates used for drawing. A region's
 * quad is prepared in two stages: its corners are first placed in bone space and stored, then
 * moved to world space by the bone's matrix on every computation. Vertex attachments go straight
 * from their vertices, or the slot's deform values, to world space, through one bone or a weighted
 * sum of several. Mesh texture coordinates are stored relative to their atlas region and mapped
 * into the page separately, so that step has to follow any change of region or of the relative
 * coordinates.
 */
#include "skeleton/Spine_Attachment.h"

#include "skeleton/Spine_AttachmentLoader.h"
#include "skeleton/Spine_Math.h"
#include "skeleton/Spine_Skeleton.h"

#include <cmath>

namespace spine {

Attachment::Attachment(const char* attachmentName, int32_t attachmentKind)
    : name(attachmentName != nullptr ? attachmentName : ""), kind(attachmentKind) {}

// The loader is told from the base destructor, when the derived part is already gone, so its hook
// may read name and kind but no region, mesh or path fields. A loader that is set must still be
// alive here.
Attachment::~Attachment() {
    if (loader != nullptr) AttachmentLoader_DisposeAttachment(loader, this);
}

void Attachment_Dispose(Attachment* attachment) {
    delete attachment;
}

void VertexAttachment_ComputeWorldVertices(const VertexAttachment* attachment, int32_t start, int32_t count,
                                           const Slot* slot, float* output, int32_t offset) {
    // An odd count loses its last float: 7 becomes 6.
    count &= ~1; // whole x, y pairs only
    if (attachment == nullptr || slot == nullptr || slot->bone == nullptr || start < 0 || count <= 0) return;
    const Bone* bone = slot->bone;
    const Skeleton* skeleton = bone->skeleton;
    const int32_t end = offset + count;
    const size_t deformCount = size_t(slot->deformCount > 0 ? slot->deformCount : 0);

    if (attachment->bones.empty()) {
        const size_t needed = size_t(start) + size_t(count);
        const float* source = nullptr;
        // Without weights the deform values are complete positions that replace the vertices,
        // whereas in the weighted case they are added to them.
        if (deformCount > 0 && deformCount >= needed && slot->deform.size() >= needed) {
            source = slot->deform.data();
        } else if (attachment->vertices.size() >= needed) {
            source = attachment->vertices.data();
        } else {
            // Neither source covers the range, so the output is left untouched.
            return;
        }
        const float ox = skeleton->x + bone->worldX, oy = skeleton->y + bone->worldY;
        // The read and write positions are independent: start selects the source floats, while the
        // result begins at offset.
        for (int32_t v = start, w = offset; w < end; v += 2, w += 2) {
            const float vx = source[v], vy = source[v + 1];
            output[w] = vx * bone->a + vy * bone->b + ox;
            output[w + 1] = vx * bone->c + vy * bone->d + oy;
        }
        return;
    }

    const std::vector<int32_t>& weights = attachment->bones;
    const std::vector<float>& vertices = attachment->vertices;
    const std::vector<Bone>& bones = skeleton->bones;
    // Skip the table entries of the vertices before `start`, counting the bone references.
    size_t v = 0, skip = 0;
    // With the table {2, 0, 1, 1, 3} and start 2, one vertex is passed: v becomes 3, on the next
    // bone count, and skip becomes 2, so reading starts at triple 6 and deform pair 4.
    for (int32_t i = 0; i < start && v < weights.size(); i += 2) {
        const int32_t n = weights[v];
        if (n < 0) return;
        v += size_t(n) + 1;
        skip += size_t(n);
    }
    // The deform pairs are used only when there is one for every bone reference read.
    size_t references = skip;
    // This runs to the end of the table, not just to the end of the requested range, so a partial
    // computation makes the same choice about deform as a full one.
    for (size_t at = v; at < weights.size();) {
        const int32_t n = weights[at];
        if (n < 0) break;
        references += size_t(n);
        at += size_t(n) + 1;
    }
    const bool useDeform = deformCount > 0 && deformCount >= references * 2 && slot->deform.size() >= references * 2;
    size_t triple = skip * 3, pair = skip * 2;
    for (int32_t w = offset; w < end; w += 2) {
        float wx = skeleton->x, wy = skeleton->y;
        // Once the table is used up, the remaining vertices still get written, at the skeleton's
        // position.
        if (v < weights.size()) {
            const int32_t n = weights[v++];
            for (int32_t k = 0; k < n && v < weights.size(); ++k, ++v, triple += 3, pair += 2) {
                const int32_t index = weights[v];
                // Skipping an entry still advances the table, triple and deform positions
                // together, so later bones keep their own data.
                if (index < 0 || size_t(index) >= bones.size() || triple + 3 > vertices.size()) continue;
                const Bone& b = bones[size_t(index)];
                float vx = vertices[triple], vy = vertices[triple + 1];
                const float weight = vertices[triple + 2];
                if (useDeform) {
                    vx += slot->deform[pair];
                    vy += slot->deform[pair + 1];
                }
                // Each bone's world position is scaled by the weight too; the skeleton's position
                // was put in once, unweighted, at the start.
                wx += (vx * b.a + vy * b.b + b.worldX) * weight;
                wy += (vx * b.c + vy * b.d + b.worldY) * weight;
            }
        }
        output[w] = wx;
        output[w + 1] = wy;
    }
}

// The output needs room for worldLength floats.
void VertexAttachment_ComputeAllWorldVertices(const VertexAttachment* attachment, const Slot* slot, float* output) {
    VertexAttachment_ComputeWorldVertices(attachment, 0, attachment->worldLength, slot, output, 0);
}

RegionAttachment* RegionAttachment_Create(const char* name) {
    return new RegionAttachment(name);
}

// The pairs follow the corner order of RegionAttachment_UpdateOffset. For a rotated region the
// same four pairs move on by one corner, so the first corner gets u2, v2 instead of u, v2.
void RegionAttachment_SetUVs(RegionAttachment* self, float u, float v, float u2, float v2, bool rotate) {
    if (rotate) {
        const float uvs[8] = {u2, v2, u, v2, u, v, u2, v};
        for (int i = 0; i < 8; ++i) self->uvs[i] = uvs[i];
    } else {
        const float uvs[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) self->uvs[i] = uvs[i];
    }
}

// Must run again after a change to the size, scale, rotation, position or region sizes, since
// world vertices are made from the stored offsets alone. With width 100, scale 1, original width
// 50, trim offset 5 and packed width 40, a region pixel is 2 units, so the quad spans -50 + 10 =
// -40 to -40 + 80 = 40.
void RegionAttachment_UpdateOffset(RegionAttachment* self) {
    // A region without an untrimmed size is taken as untrimmed (its packed size); one
    // with no size at all has no extent, so the offsets stay finite.
    const int32_t originalWidth = self->regionOriginalWidth > 0 ? self->regionOriginalWidth : self->regionWidth;
    const int32_t originalHeight = self->regionOriginalHeight > 0 ? self->regionOriginalHeight : self->regionHeight;
    const float regionScaleX = originalWidth > 0 ? self->width / float(originalWidth) * self->scaleX : 0.0f;
    const float regionScaleY = originalHeight > 0 ? self->height / float(originalHeight) * self->scaleY : 0.0f;
    const float localX = -self->width / 2.0f * self->scaleX + float(self->regionOffsetX) * regionScaleX;
    const float localY = -self->height / 2.0f * self->scaleY + float(self->regionOffsetY) * regionScaleY;
    const float localX2 = localX + float(self->regionWidth) * regionScaleX;
    const float localY2 = localY + float(self->regionHeight) * regionScaleY;
    const float radians = self->rotation * kDegreesToRadians;
    const float cs = std::cos(radians), sn = std::sin(radians);
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 8; i += 2) {
        const float px = corners[i], py = corners[i + 1];
        // The position is added after the rotation, so the corners turn about the attachment's own
        // origin.
        self->offset[i] = px * cs - py * sn + self->x;
        self->offset[i + 1] = px * sn + py * cs + self->y;
    }
}

void RegionAttachment_ComputeWorldVertices(const RegionAttachment* self, const Bone* bone, float output[8]) {
    const Skeleton* skeleton = bone->skeleton;
    const float ox = skeleton->x + bone->worldX, oy = skeleton->y + bone->worldY;
    for (int i = 0; i < 8; i += 2) {
        const float px = self->offset[i], py = self->offset[i + 1];
        output[i] = px * bone->a + py * bone->b + ox;
        output[i + 1] = px * bone->c + py * bone->d + oy;
    }
}

MeshAttachment* MeshAttachment_Create(const char* name) {
    return new MeshAttachment(name);
}

// For a region spanning u 0.2 to 0.4 and v 0.5 to 0.9, the relative point (0.25, 0.5) maps to
// (0.25, 0.7); when rotated the axes swap and one is reversed, giving (0.3, 0.8).
void MeshAttachment_UpdateUVs(MeshAttachment* self) {
    const float width = self->regionU2 - self->regionU, height = self->regionV2 - self->regionV;
    const size_t count = self->regionUVs.size() & ~size_t(1);
    self->uvs.assign(count, 0.0f);
    for (size_t i = 0; i < count; i += 2) {
        const float ru = self->regionUVs[i], rv = self->regionUVs[i + 1];
        if (self->regionRotate) {
            self->uvs[i] = self->regionU + rv * width;
            self->uvs[i + 1] = self->regionV + height - ru * height;
        } else {
            self->uvs[i] = self->regionU + ru * width;
            self->uvs[i + 1] = self->regionV + rv * height;
        }
    }
}

// The page coordinates are not copied, because the linked mesh may use another region:
// MeshAttachment_UpdateUVs has to follow. Later changes to the parent's arrays do not reach the
// copies, and a null parent clears only the link.
void MeshAttachment_SetParentMesh(MeshAttachment* self, MeshAttachment* parent) {
    self->parentMesh = parent;
    if (parent == nullptr) return;
    self->bones = parent->bones;
    self->vertices = parent->vertices;
    self->worldLength = parent->worldLength;
    self->regionUVs = parent->regionUVs;
    self->triangles = parent->triangles;
    self->hull = parent->hull;
    self->edges = parent->edges;
    self->width = parent->width;
    self->height = parent->height;
}

// An array newly copied in MeshAttachment_SetParentMesh needs a term here as well. The relative
// coordinates count twice, so 8 of them add 64 bytes.
uint64_t MeshAttachment_ParentCopyBytes(const MeshAttachment* parent) {
    return parent->bones.size() * sizeof(int32_t) + parent->vertices.size() * sizeof(float) +
           parent->regionUVs.size() * 2 * sizeof(float) + parent->triangles.size() * sizeof(uint16_t) +
           parent->edges.size() * sizeof(int32_t);
}

BoundingBoxAttachment* BoundingBoxAttachment_Create(const char* name) {
    return new BoundingBoxAttachment(name);
}

PathAttachment* PathAttachment_Create(const char* name) {
    return new PathAttachment(name);
}

} // namespace spine
