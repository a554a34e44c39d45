// Skeleton bounds: the world polygons of every bounding-box attachment a posed skeleton's slots
// show, the box around them, and point and segment hit tests against the polygons (even-odd
// rule). Polygons are kept and reused between updates.
#pragma once

#include <cstdint>
#include <vector>

namespace spine {

struct BoundingBoxAttachment;
struct Skeleton;

struct Polygon {
    std::vector<float> vertices; // x, y pairs in world coordinates; its size is the capacity
    int32_t count = 0;           // reals in use
};

struct SkeletonBounds {
    int32_t count = 0;
    std::vector<const BoundingBoxAttachment*> boundingBoxes;
    std::vector<Polygon*> polygons; // owned; entries past `count` keep stale vertices
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t capacity = 0;
};

SkeletonBounds* SkeletonBounds_Create();
void SkeletonBounds_Dispose(SkeletonBounds* bounds);
// Collects the polygons of the slots (in slot order) that show a bounding box; with `updateBox`
// also the box around them. The box starts at +2147483648 (minima) and -2147483648 (maxima).
void SkeletonBounds_Update(SkeletonBounds* bounds, const Skeleton* skeleton, bool updateBox);
// The attachment of the first polygon that contains the point, or null.
const BoundingBoxAttachment* SkeletonBounds_ContainsPoint(const SkeletonBounds* bounds, float x, float y);
// The attachment of the first polygon that the segment crosses, or null.
const BoundingBoxAttachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds* bounds, float x1, float y1,
                                                              float x2, float y2);
bool Polygon_ContainsPoint(const Polygon* polygon, float x, float y);
bool Polygon_IntersectsSegment(const Polygon* polygon, float x1, float y1, float x2, float y2);

} // namespace spine
