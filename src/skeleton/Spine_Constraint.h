// Constraints adjust bones after their parents are posed: an IK constraint turns one or two bones
// so that the chain reaches a target bone, a transform constraint blends bones toward a target
// bone's world rotation, position, scale and shear, and a path constraint lays a chain of bones
// along a path attachment. Only world values change; local values stay.
//
// Degrees become radians by x 0.017453292 and radians degrees by x 57.295776 (single precision).
#pragma once

#include "skeleton/Spine_SkeletonData.h"

#include <cstdint>
#include <vector>

namespace spine {

struct Bone;
struct Skeleton;
struct Slot;
struct PathAttachment;

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    std::vector<Bone*> bones; // one or two, parent first
    Bone* target = nullptr;
    int32_t bendDirection = 1;
    float mix = 1;
    int32_t level = 0;
};

struct TransformConstraint {
    const TransformConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    float rotateMix = 0, translateMix = 0, scaleMix = 0, shearMix = 0;
};

struct PathConstraint {
    const PathConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Slot* target = nullptr;
    float position = 0, spacing = 0, rotateMix = 0, translateMix = 0;
    // Scratch arrays kept between frames, resized only when the length needed changes.
    std::vector<float> spaces, positions, world, curves, lengths;
    float segments[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Constraints whose bones or target the skeleton lacks are made without them and do nothing.
IkConstraint* IkConstraint_Create(const IkConstraintData* data, Skeleton* skeleton);
void IkConstraint_Dispose(IkConstraint* constraint);
void IkConstraint_Apply(IkConstraint* constraint);
void IkConstraint_ApplyOne(Bone* bone, float targetX, float targetY, float alpha);
void IkConstraint_ApplyTwo(Bone* parent, Bone* child, float targetX, float targetY, int32_t bendDirection, float alpha);

TransformConstraint* TransformConstraint_Create(const TransformConstraintData* data, Skeleton* skeleton);
void TransformConstraint_Dispose(TransformConstraint* constraint);
void TransformConstraint_Apply(TransformConstraint* constraint);

PathConstraint* PathConstraint_Create(const PathConstraintData* data, Skeleton* skeleton);
void PathConstraint_Dispose(PathConstraint* constraint);
void PathConstraint_Apply(PathConstraint* constraint);
// Fills `positions` (x, y and angle in radians for each space, and two spare reals).
float* PathConstraint_ComputeWorldPositions(PathConstraint* constraint, const PathAttachment* path, int32_t spacesCount,
                                            bool tangents, bool percentPosition, bool percentSpacing);

} // namespace spine
