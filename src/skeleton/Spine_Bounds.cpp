/*
 * Gathers the world-space outlines of the bounding boxes a skeleton's slots show and tests points
 * and segments against them. SkeletonBounds_Update must run on the posed skeleton before a hit
 * test: it fills `boundingBoxes` and `polygons` in step, so index i means the same slot in both,
 * and sets `count`. The SkeletonBounds hit tests walk those first `count` entries in order and
 * leave the geometry to the Polygon functions.
 */
#include "skeleton/Spine_Bounds.h"

#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Skeleton.h"

namespace spine {

namespace {

// Takes the ends in either order, both inclusive. A NaN value fails the comparisons and gives
// false, which the segment test relies on.
bool Between(float value, float a, float b) {
    return (value >= a && value <= b) || (value >= b && value <= a);
}

} // namespace

SkeletonBounds* SkeletonBounds_Create() {
    return new SkeletonBounds;
}

void SkeletonBounds_Dispose(SkeletonBounds* bounds) {
    if (bounds == nullptr) return;
    for (Polygon* polygon : bounds->polygons) delete polygon;
    delete bounds;
}

void SkeletonBounds_Update(SkeletonBounds* bounds, const Skeleton* skeleton, bool updateBox) {
    const int32_t slotCount = int32_t(skeleton->slots.size());
    // Storage only grows. `resize` keeps the polygons already made, so their buffers are reused,
    // and new places start as null.
    if (bounds->capacity < slotCount) {
        bounds->boundingBoxes.assign(size_t(slotCount), nullptr);
        bounds->polygons.resize(size_t(slotCount), nullptr);
        bounds->capacity = slotCount;
    }
    // The box starts inside out so that the first vertex replaces all four sides; without
    // `updateBox`, or without vertices, it stays that way.
    bounds->minX = bounds->minY = 2147483648.0f;
    bounds->maxX = bounds->maxY = -2147483648.0f;
    bounds->count = 0;
    for (const Slot& slot : skeleton->slots) {
        const Attachment* attachment = slot.attachment;
        if (attachment == nullptr || attachment->kind != ATTACHMENT_BOUNDING_BOX) continue;
        const auto* box = static_cast<const BoundingBoxAttachment*>(attachment);
        const size_t index = size_t(bounds->count);
        bounds->boundingBoxes[index] = box;
        const int32_t worldLength = box->worldLength > 0 ? box->worldLength & ~1 : 0;
        Polygon*& polygon = bounds->polygons[index];
        if (polygon == nullptr) polygon = new Polygon;
        if (polygon->vertices.size() < size_t(worldLength)) polygon->vertices.assign(size_t(worldLength), 0.0f);
        polygon->count = worldLength;
        if (worldLength > 0) VertexAttachment_ComputeAllWorldVertices(box, &slot, polygon->vertices.data());
        if (updateBox) {
            for (int32_t i = 0; i < worldLength; i += 2) {
                const float x = polygon->vertices[size_t(i)], y = polygon->vertices[size_t(i) + 1];
                if (x < bounds->minX) bounds->minX = x;
                if (y < bounds->minY) bounds->minY = y;
                if (x > bounds->maxX) bounds->maxX = x;
                if (y > bounds->maxY) bounds->maxY = y;
            }
        }
        ++bounds->count;
    }
}

// Counts the edges crossed to the left of the point; an odd number means inside. For the square
// (0,0) (10,0) (10,10) (0,10) and the point (5,5), only the edge at x = 0 counts, so the result is
// true.
bool Polygon_ContainsPoint(const Polygon* polygon, float x, float y) {
    const int32_t count = polygon->count & ~1;
    if (count <= 0) return false;
    const float* v = polygon->vertices.data();
    int32_t previous = count - 2;
    bool inside = false;
    for (int32_t i = 0; i < count; i += 2) {
        const float vertexY = v[i + 1], prevY = v[previous + 1];
        // One end is tested strictly and the other not, so a vertex level with the point is not
        // counted twice, and horizontal edges drop out before the division below.
        if ((vertexY < y && prevY >= y) || (prevY < y && vertexY >= y)) {
            const float vertexX = v[i];
            if (vertexX + (y - vertexY) / (prevY - vertexY) * (v[previous] - vertexX) < x) inside = !inside;
        }
        previous = i;
    }
    return inside;
}

bool Polygon_IntersectsSegment(const Polygon* polygon, float x1, float y1, float x2, float y2) {
    const int32_t count = polygon->count & ~1;
    if (count <= 0) return false;
    const float* v = polygon->vertices.data();
    const float width12 = x1 - x2, height12 = y1 - y2;
    const float det1 = x1 * y2 - y1 * x2;
    float x3 = v[count - 2], y3 = v[count - 1];
    for (int32_t i = 0; i < count; i += 2) {
        const float x4 = v[i], y4 = v[i + 1];
        const float det2 = x3 * y4 - y3 * x4;
        const float width34 = x3 - x4, height34 = y3 - y4;
        const float det3 = width12 * height34 - height12 * width34;
        // Where the two infinite lines meet. Parallel lines make `det3` zero, and the infinite or
        // NaN result then fails Between.
        const float x = (det1 * width34 - width12 * det2) / det3;
        if (Between(x, x3, x4) && Between(x, x1, x2)) {
            const float y = (det1 * height34 - height12 * det2) / det3;
            if (Between(y, y3, y4) && Between(y, y1, y2)) return true;
        }
        x3 = x4;
        y3 = y4;
    }
    return false;
}

const BoundingBoxAttachment* SkeletonBounds_ContainsPoint(const SkeletonBounds* bounds, float x, float y) {
    for (int32_t i = 0; i < bounds->count; ++i)
        if (Polygon_ContainsPoint(bounds->polygons[size_t(i)], x, y)) return bounds->boundingBoxes[size_t(i)];
    return nullptr;
}

const BoundingBoxAttachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds* bounds, float x1, float y1,
                                                              float x2, float y2) {
    for (int32_t i = 0; i < bounds->count; ++i)
        if (Polygon_IntersectsSegment(bounds->polygons[size_t(i)], x1, y1, x2, y2))
            return bounds->boundingBoxes[size_t(i)];
    return nullptr;
}

} // namespace spine
