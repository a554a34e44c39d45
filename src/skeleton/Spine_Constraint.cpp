/*
 * Applies IK, transform and path constraints to the bones of one skeleton. The Create functions
 * look up bones and targets by name in that skeleton and copy the mixes and settings from the
 * shared data, so each instance can be changed alone. The Apply functions read the target's
 * current world transform or attachment, so the target must be up to date first. IK solves for
 * rotations and has the world transform recomputed from local values, while transform and path
 * constraints edit the world matrix and position directly. Path constraints also keep work buffers
 * between calls.
 */
#include "skeleton/Spine_Constraint.h"

#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Math.h"
#include "skeleton/Spine_Skeleton.h"

#include <cmath>

namespace spine {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kPi2 = 6.2831855f;

// Adds or takes at most one full turn, so the result lies within -180 to 180 only for inputs from
// -540 to 540. For example, 270 becomes -90.
float WrapOnce(float degrees) {
    if (degrees > 180.0f) return degrees - 360.0f;
    if (degrees < -180.0f) return degrees + 360.0f;
    return degrees;
}

float WrapRadiansOnce(float radians) {
    if (radians > kPi) return radians - kPi2;
    if (radians < -kPi) return radians + kPi2;
    return radians;
}

// A world point in the space of a bone's parent; the world itself for a bone without a parent.
void ToParentSpace(const Bone* parent, float worldX, float worldY, float* x, float* y) {
    if (parent == nullptr) {
        *x = worldX;
        *y = worldY;
        return;
    }
    // Inverts the parent's 2x2 matrix, so its determinant must not be zero.
    const float id = 1.0f / (parent->a * parent->d - parent->b * parent->c);
    const float dx = worldX - parent->worldX, dy = worldY - parent->worldY;
    *x = (dx * parent->d - dy * parent->b) * id;
    *y = (dy * parent->a - dx * parent->c) * id;
}

// Null entries and names the skeleton does not have are skipped, so the result can be shorter than
// `data->bones`; the code below goes by the size of the resolved list.
template <typename Data>
void FindBones(const Data* data, Skeleton* skeleton, std::vector<Bone*>* bones) {
    for (const BoneData* boneData : data->bones) {
        if (boneData == nullptr) continue;
        if (Bone* bone = Skeleton_FindBone(skeleton, boneData->name.c_str())) bones->push_back(bone);
    }
}

// A change of length resets every element, while an equal length keeps the old contents and the
// storage. Pointers from `data()` must be fetched after this call.
template <typename T>
void Resize(std::vector<T>& items, size_t length) {
    if (items.size() != length) items.assign(length, T());
}

// Extends a path backwards along the straight line through its first two points. `p` is negative:
// with (0,0) and (10,0), p = -5 gives (-5,0) and angle 0. The angle is in radians.
void AddBeforePosition(float p, const float* temp, int32_t i, float* out, int32_t o) {
    const float x1 = temp[i], y1 = temp[i + 1];
    const float dx = temp[i + 2] - x1, dy = temp[i + 3] - y1;
    const float r = std::atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// Extends a path past its end, measured from the second of the two points: with (0,0) and (10,0),
// p = 5 gives (15,0).
void AddAfterPosition(float p, const float* temp, int32_t i, float* out, int32_t o) {
    const float x1 = temp[i + 2], y1 = temp[i + 3];
    const float dx = x1 - temp[i], dy = y1 - temp[i + 1];
    const float r = std::atan2(dy, dx);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// Evaluates a cubic Bezier curve at `p` from 0 to 1 and, if asked, its direction in radians. At p
// = 0.5 the four points weigh 0.125, 0.375, 0.375 and 0.125.
void AddCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2, float y2,
                      float* out, int32_t o, bool tangents) {
    // At exactly 0 the two points that give the direction coincide and the angle would come out as
    // 0 whatever the curve does, so `p` is moved a little way in.
    if (p == 0.0f) p = 0.0001f;
    const float tt = p * p, ttt = tt * p, u = 1.0f - p, uu = u * u, uuu = uu * u;
    const float ut = u * p, ut3 = ut * 3.0f, uut3 = u * ut3, utt3 = ut3 * p;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt;
    const float y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[o] = x;
    out[o + 1] = y;
    // The subtracted point lies on the quadratic curve of the first three control points; the line
    // from it to the curve point is the tangent. Without `tangents` the third value keeps what it
    // held.
    if (tangents)
        out[o + 2] = std::atan2(y - (y1 * uu + cy1 * ut * 2.0f + cy2 * tt), x - (x1 * uu + cx1 * ut * 2.0f + cx2 * tt));
}

} // namespace

// --- IK ------------------------------------------------------------------------------------------

IkConstraint* IkConstraint_Create(const IkConstraintData* data, Skeleton* skeleton) {
    auto* constraint = new IkConstraint;
    constraint->data = data;
    constraint->bendDirection = data->bendDirection;
    constraint->mix = data->mix;
    FindBones(data, skeleton, &constraint->bones);
    if (data->target != nullptr) constraint->target = Skeleton_FindBone(skeleton, data->target->name.c_str());
    return constraint;
}

void IkConstraint_Dispose(IkConstraint* constraint) {
    delete constraint;
}

// Handles chains of one or two resolved bones; any other number, or a missing target, leaves the
// pose as it is.
void IkConstraint_Apply(IkConstraint* constraint) {
    const Bone* target = constraint->target;
    if (target == nullptr) return;
    if (constraint->bones.size() == 1) {
        IkConstraint_ApplyOne(constraint->bones[0], target->worldX, target->worldY, constraint->mix);
    } else if (constraint->bones.size() == 2) {
        IkConstraint_ApplyTwo(constraint->bones[0], constraint->bones[1], target->worldX, target->worldY,
                              constraint->bendDirection, constraint->mix);
    }
}

// Turns one bone so that its x axis points at the target, blended by `alpha`. The target is
// brought into the parent's space, where the bone's local rotation is measured.
void IkConstraint_ApplyOne(Bone* bone, float targetX, float targetY, float alpha) {
    float tx = 0, ty = 0;
    ToParentSpace(bone->parent, targetX, targetY, &tx, &ty);
    tx -= bone->x;
    ty -= bone->y;
    float r = std::atan2(ty, tx) * kRadiansToDegrees - bone->shearX - bone->rotation;
    // A negative x scale makes the bone point backwards along its axis, so half a turn is added.
    if (bone->scaleX < 0.0f) r += 180.0f;
    // Wrapping makes the blend take the short way round: from rotation 170 to a target angle of
    // -170 the difference -340 becomes 20, and alpha 0.5 gives 180 rather than 0.
    r = WrapOnce(r);
    Bone_ComputeWorld(bone, bone->x, bone->y, bone->rotation + r * alpha, bone->scaleX, bone->scaleY, bone->shearX,
                      bone->shearY);
}

// Bends a parent and its child so that the child's tip reaches for the target. `a1` and `a2` are
// the solved angles of the two bones in radians; `bendDir` is a sign that picks which of the two
// mirrored solutions is used.
void IkConstraint_ApplyTwo(Bone* parent, Bone* child, float targetX, float targetY, int32_t bendDir, float alpha) {
    if (alpha == 0.0f) {
        Bone_UpdateWorldTransform(child);
        return;
    }
    const float px = parent->x, py = parent->y;
    float psx = parent->scaleX, psy = parent->scaleY, csx = child->scaleX;
    const float cx = child->x;
    // The solver works with positive scales. `o1` and `o2` hold the half turns that undo a
    // negative x scale, and `s2` the mirroring of the child's angles: two negative parent scales
    // cancel out and leave `s2` at 1.
    int32_t o1 = 0, o2 = 0, s2 = 1;
    if (psx < 0.0f) {
        psx = -psx;
        o1 = 180;
        s2 = -1;
    }
    if (psy < 0.0f) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0.0f) {
        csx = -csx;
        o2 = 180;
    }
    // With unequal scales the child's y offset is taken as 0, which puts the joint on the parent's
    // x axis as the ellipse solution needs. That same 0 is passed on when the child is recomputed
    // at the end.
    const bool uniform = std::fabs(psx - psy) <= 0.0001f;
    float cy = 0.0f, cwx = 0.0f, cwy = 0.0f;
    if (uniform) {
        cy = child->y;
        cwx = parent->a * cx + parent->b * cy + parent->worldX;
        cwy = parent->c * cx + parent->d * cy + parent->worldY;
    } else {
        cwx = parent->a * cx + parent->worldX;
        cwy = parent->c * cx + parent->worldY;
    }
    const Bone* pp = parent->parent;
    float tx = 0, ty = 0, dx = 0, dy = 0;
    // Target and joint both go to the space of the parent's parent, relative to the parent's
    // origin. `l1` is then the distance from parent to joint, `l2` the child's length and `dd` the
    // squared distance to the target.
    ToParentSpace(pp, targetX, targetY, &tx, &ty);
    tx -= px;
    ty -= py;
    ToParentSpace(pp, cwx, cwy, &dx, &dy);
    dx -= px;
    dy -= py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child->data->length * csx;
    const float dd = tx * tx + ty * ty;
    float a1 = 0.0f, a2 = 0.0f;

    if (uniform) {
        l2 *= psx;
        // Law of cosines. With l1 = l2 = 10 and the target at (10,10), dd is 200 and the cosine 0,
        // so the child turns 90 degrees and `a1` comes out as 0 for a bend of 1.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
        // Clamping covers targets out of reach: 1 stretches the chain straight towards a far one,
        // -1 folds it for one too close. It also keeps the argument of acos in range.
        if (cosine < -1.0f) {
            cosine = -1.0f;
        } else if (cosine > 1.0f) {
            cosine = 1.0f;
        }
        a2 = std::acos(cosine) * float(bendDir);
        const float a = l1 + l2 * cosine, b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        // Under unequal scales the child's tip moves on an ellipse around (l1, 0) with half axes
        // `a` and `b`. The quadratic finds the x where that ellipse meets the circle around the
        // parent through the target.
        const float a = psx * l2, b = psy * l2, aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        const float c0 = bb * l1 * l1 + aa * dd - aa * bb, c1 = -2.0f * bb * l1, c2 = bb - aa;
        const float d = c1 * c1 - 4.0f * c2 * c0;
        bool solved = false;
        if (d >= 0.0f) {
            // Giving `q` the sign of `c1` avoids subtracting nearly equal numbers; the roots are
            // then q / c2 and c0 / q. With l1 = l2 = 10, scales 2 and 1 and dd = 200, the roots
            // are about -16.7 and 10; 10 is taken, y is 10 and the child turns 90 degrees.
            float q = std::sqrt(d);
            if (c1 < 0.0f) q = -q;
            q = -(c1 + q) / 2.0f;
            const float r0 = q / c2, r1 = c0 / q;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // A root beyond the circle has no real y, so it is left to the fallback below.
            if (r * r <= dd) {
                const float y = std::sqrt(dd - r * r) * float(bendDir);
                a1 = ta - std::atan2(y, r);
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        // No meeting point, so the tip goes to the nearest or farthest point of the ellipse.
        // Candidates are its two ends on the x axis and the angle where the distance has another
        // extreme.
        if (!solved) {
            float minAngle = 0.0f, minDist = 3.4028235e38f, minX = 0.0f, minY = 0.0f;
            float maxAngle = 0.0f, maxDist = 0.0f, maxX = 0.0f, maxY = 0.0f;
            float x = l1 + a, dist = x * x;
            if (dist > maxDist) {
                maxAngle = 0.0f;
                maxDist = dist;
                maxX = x;
            }
            x = l1 - a;
            dist = x * x;
            if (dist < minDist) {
                minAngle = kPi;
                minDist = dist;
                minX = x;
            }
            // If no such angle exists, acos gives NaN; the comparisons below then fail and this
            // candidate drops out.
            const float angle = std::acos(-a * l1 / (aa - bb));
            x = a * std::cos(angle) + l1;
            const float y = b * std::sin(angle);
            dist = x * x + y * y;
            if (dist < minDist) {
                minAngle = angle;
                minDist = dist;
                minX = x;
                minY = y;
            }
            if (dist > maxDist) {
                maxAngle = angle;
                maxDist = dist;
                maxX = x;
                maxY = y;
            }
            // Targets nearer than the middle of the two squared distances use the nearest point,
            // others the farthest.
            if (dd <= (minDist + maxDist) / 2.0f) {
                a1 = ta - std::atan2(minY * float(bendDir), minX);
                a2 = minAngle * float(bendDir);
            } else {
                a1 = ta - std::atan2(maxY * float(bendDir), maxX);
                a2 = maxAngle * float(bendDir);
            }
        }
    }

    // `os` is the angle of the joint off the parent's x axis. It is taken from the parent's angle
    // and given to the child's, because the solver measured along the line between the two
    // origins.
    const float os = std::atan2(cy, cx) * float(s2);
    float r = WrapOnce((a1 - os) * kRadiansToDegrees + float(o1) - parent->rotation);
    // The parent comes first, since the child's world transform builds on it. The parent is
    // computed with zero shear, while the child keeps its own, which is why shearX is subtracted
    // only for the child.
    Bone_ComputeWorld(parent, px, py, parent->rotation + r * alpha, parent->scaleX, parent->scaleY, 0.0f, 0.0f);
    r = WrapOnce(((a2 + os) * kRadiansToDegrees - child->shearX) * float(s2) + float(o2) - child->rotation);
    Bone_ComputeWorld(child, cx, cy, child->rotation + r * alpha, child->scaleX, child->scaleY, child->shearX,
                      child->shearY);
}

// --- transform -----------------------------------------------------------------------------------

TransformConstraint* TransformConstraint_Create(const TransformConstraintData* data, Skeleton* skeleton) {
    auto* constraint = new TransformConstraint;
    constraint->data = data;
    constraint->rotateMix = data->rotateMix;
    constraint->translateMix = data->translateMix;
    constraint->scaleMix = data->scaleMix;
    constraint->shearMix = data->shearMix;
    FindBones(data, skeleton, &constraint->bones);
    if (data->target != nullptr) constraint->target = Skeleton_FindBone(skeleton, data->target->name.c_str());
    return constraint;
}

void TransformConstraint_Dispose(TransformConstraint* constraint) {
    delete constraint;
}

// Blends each bone's world matrix towards the target's in the order rotate, translate, scale,
// shear; each step works on the result of those before it. Columns (a, c) and (b, d) are the x and
// y axes. A mix of 0 or less skips its step.
void TransformConstraint_Apply(TransformConstraint* constraint) {
    const Bone* target = constraint->target;
    if (target == nullptr) return;
    const TransformConstraintData* data = constraint->data;
    const float ta = target->a, tb = target->b, tc = target->c, td = target->d;
    for (Bone* bone : constraint->bones) {
        if (constraint->rotateMix > 0.0f) {
            const float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
            // The turn from the bone's x axis to the target's plus the offset. With the target at
            // 90 degrees, the bone at 30, no offset and mix 0.5, the bone turns by 30 and ends at
            // 60.
            float r = std::atan2(tc, ta) - std::atan2(c, a) + data->offsetRotation * kDegreesToRadians;
            r = WrapRadiansOnce(r) * constraint->rotateMix;
            const float cs = std::cos(r), sn = std::sin(r);
            bone->a = cs * a - sn * c;
            bone->b = cs * b - sn * d;
            bone->c = sn * a + cs * c;
            bone->d = sn * b + cs * d;
        }
        if (constraint->translateMix > 0.0f) {
            float x = 0, y = 0;
            Bone_LocalToWorld(target, data->offsetX, data->offsetY, &x, &y);
            bone->worldX += (x - bone->worldX) * constraint->translateMix;
            bone->worldY += (y - bone->worldY) * constraint->translateMix;
        }
        if (constraint->scaleMix > 0.0f) {
            float bs = std::sqrt(bone->a * bone->a + bone->c * bone->c);
            float ts = std::sqrt(ta * ta + tc * tc);
            // The new axis length divided by the old one: from length 1 to a target of 3 with mix
            // 0.5 and no offset the factor is 2. An axis that is nearly zero has no usable ratio
            // and is set to zero instead.
            float s = bs > 0.00001f ? (bs + (ts - bs + data->offsetScaleX) * constraint->scaleMix) / bs : 0.0f;
            bone->a *= s;
            bone->c *= s;
            bs = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            ts = std::sqrt(tb * tb + td * td);
            s = bs > 0.00001f ? (bs + (ts - bs + data->offsetScaleY) * constraint->scaleMix) / bs : 0.0f;
            bone->b *= s;
            bone->d *= s;
        }
        if (constraint->shearMix > 0.0f) {
            const float b = bone->b, d = bone->d;
            const float by = std::atan2(d, b);
            // The difference between the target's and the bone's angle from x axis to y axis. Only
            // the y axis is turned, and its length `s` is put back, so this step keeps the scale
            // reached above.
            float r = std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone->c, bone->a));
            r = WrapRadiansOnce(r);
            // The offset is added after wrapping, so it is not itself wrapped.
            r = by + (r + data->offsetShearY * kDegreesToRadians) * constraint->shearMix;
            const float s = std::sqrt(b * b + d * d);
            bone->b = std::cos(r) * s;
            bone->d = std::sin(r) * s;
        }
    }
}

// --- path ----------------------------------------------------------------------------------------

PathConstraint* PathConstraint_Create(const PathConstraintData* data, Skeleton* skeleton) {
    auto* constraint = new PathConstraint;
    constraint->data = data;
    FindBones(data, skeleton, &constraint->bones);
    // The target is a slot and not a bone, because the path comes from whatever attachment the
    // slot shows at the time of Apply.
    if (data->target != nullptr) constraint->target = Skeleton_FindSlot(skeleton, data->target->name.c_str());
    constraint->position = data->position;
    constraint->spacing = data->spacing;
    constraint->rotateMix = data->rotateMix;
    constraint->translateMix = data->translateMix;
    return constraint;
}

void PathConstraint_Dispose(PathConstraint* constraint) {
    delete constraint;
}

// Lays the bones out along the target slot's path in three stages: fill `spaces` with the distance
// from each point to the next, have them turned into path points, then move, stretch and rotate
// each bone. Without a positive mix, a bone or a path attachment nothing changes.
void PathConstraint_Apply(PathConstraint* self) {
    const float translateMix = self->translateMix, rotateMix = self->rotateMix;
    if (!(translateMix > 0.0f || rotateMix > 0.0f)) return;
    if (self->target == nullptr || self->bones.empty()) return;
    const Attachment* attachment = self->target->attachment;
    if (attachment == nullptr || attachment->kind != ATTACHMENT_PATH) return;
    const auto* path = static_cast<const PathAttachment*>(attachment);
    const PathConstraintData* data = self->data;

    const bool tangents = data->rotateMode == ROTATE_TANGENT;
    const bool scale = data->rotateMode == ROTATE_CHAIN_SCALE;
    const bool lengthSpacing = data->spacingMode == SPACING_LENGTH;
    const int32_t boneCount = int32_t(self->bones.size());
    // A chain needs one more point than it has bones, for the end of the last bone; in tangent
    // mode each bone needs just the point it stands on.
    const int32_t spacesCount = tangents ? boneCount : boneCount + 1;
    Resize(self->spaces, size_t(spacesCount));
    float* spaces = self->spaces.data();
    const float spacing = self->spacing;
    // The list is rebuilt on each call, because percent spacing multiplies it in place further
    // down. The first point sits at `position` itself, hence 0.
    spaces[0] = 0.0f;
    if (scale || lengthSpacing) {
        if (scale) Resize(self->lengths, size_t(boneCount));
        for (int32_t i = 0; i < spacesCount - 1; ++i) {
            const Bone* bone = self->bones[size_t(i)];
            const float length = bone->data->length;
            // The bone's length under its world x axis. With length spacing, a bone of 40 and a
            // spacing of 5 give 45, while a spacing of -50 gives 0, so the points do not run
            // backwards.
            const float x = length * bone->a, y = length * bone->c;
            const float worldLength = std::sqrt(x * x + y * y);
            if (scale) self->lengths[size_t(i)] = worldLength;
            spaces[i + 1] = lengthSpacing ? std::fmax(0.0f, worldLength + spacing) : spacing;
        }
    } else {
        for (int32_t i = 1; i < spacesCount; ++i) spaces[i] = spacing;
    }

    const float* positions =
        PathConstraint_ComputeWorldPositions(self, path, spacesCount, tangents, data->positionMode == POSITION_PERCENT,
                                             data->spacingMode == SPACING_PERCENT);
    // The path points include the skeleton's own position and a bone's worldX and worldY do not,
    // so it is subtracted below.
    const Skeleton* skeleton = self->target->bone->skeleton;
    const float skeletonX = skeleton->x, skeletonY = skeleton->y;
    float boneX = positions[0], boneY = positions[1];
    const float offsetRotation = data->offsetRotation;
    const bool tip = scale && offsetRotation == 0.0f;
    // Points are triples of x, y and angle. `p` is one triple ahead of the bone: p - 1 is the
    // angle at the bone's own point, p the start of the next one.
    for (int32_t i = 0, p = 3; i < boneCount; ++i, p += 3) {
        Bone* bone = self->bones[size_t(i)];
        bone->worldX += (boneX - skeletonX - bone->worldX) * translateMix;
        bone->worldY += (boneY - skeletonY - bone->worldY) * translateMix;
        const float x = positions[p], y = positions[p + 1];
        const float dx = x - boneX, dy = y - boneY;
        if (scale) {
            const float length = self->lengths[size_t(i)];
            if (length != 0.0f) {
                // Stretches the x axis to span the gap to the next point, as far as `rotateMix`
                // allows: a gap of 60 for a length of 40 at mix 0.5 gives 1.25.
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1.0f) * rotateMix + 1.0f;
                bone->a *= s;
                bone->c *= s;
            }
        }
        boneX = x;
        boneY = y;
        if (rotateMix > 0.0f) {
            const float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
            float r = 0.0f;
            if (tangents) {
                r = positions[p - 1];
            } else if (spaces[i + 1] != 0.0f) {
                r = std::atan2(dy, dx);
            } else {
                r = positions[p + 2];
            }
            r -= std::atan2(c, a) - offsetRotation * kDegreesToRadians;
            // The next bone starts from this bone's tip instead of the path point, blended by
            // `rotateMix`. `a` and `c` were read after the stretch above, so the tip includes it.
            if (tip) {
                const float cs = std::cos(r), sn = std::sin(r);
                const float length = bone->data->length;
                boneX += (length * (cs * a - sn * c) - dx) * rotateMix;
                boneY += (length * (sn * a + cs * c) - dy) * rotateMix;
            }
            r = WrapRadiansOnce(r) * rotateMix;
            const float cs = std::cos(r), sn = std::sin(r);
            bone->a = cs * a - sn * c;
            bone->b = cs * b - sn * d;
            bone->c = sn * a + cs * c;
            bone->d = sn * b + cs * d;
        }
    }
}

// Fills `positions` with one x, y, angle triple per space and returns a pointer into that buffer,
// which the constraint owns. Without constant speed it relies on the path's stored lengths;
// otherwise it measures the curves in world space. A path without a usable curve returns before
// any point is written.
float* PathConstraint_ComputeWorldPositions(PathConstraint* self, const PathAttachment* path, int32_t spacesCount,
                                            bool tangents, bool percentPosition, bool percentSpacing) {
    const Slot* target = self->target;
    float position = self->position;
    float* spaces = self->spaces.data();
    // The two extra reals are for tangent mode, where the caller reads an x and y one triple past
    // the last bone.
    Resize(self->positions, size_t(spacesCount) * 3 + 2);
    float* out = self->positions.data();
    const bool closed = path->closed;
    int32_t verticesLength = path->worldLength;
    // Each knot takes six reals: incoming handle, knot, outgoing handle. 18 reals are 3 knots,
    // which make 3 curves when closed and 2 when open.
    int32_t curveCount = verticesLength / 6;
    // Negative so that they cannot equal a curve index. `prevCurve` tells which piece is loaded,
    // so points on the same piece do not compute its vertices again.
    constexpr int32_t kNone = -1, kBefore = -2, kAfter = -3;
    int32_t prevCurve = kNone;

    if (!path->constantSpeed) {
        const std::vector<float>& lengths = path->lengths;
        // From here to the end of this branch `curveCount` is the index of the last curve, whose
        // running length is that of the whole path.
        curveCount -= closed ? 1 : 2;
        if (curveCount < 0 || size_t(curveCount) >= lengths.size() || verticesLength < 8) return out;
        const float pathLength = lengths[size_t(curveCount)];
        if (percentPosition) position *= pathLength;
        if (percentSpacing)
            for (int32_t i = 0; i < spacesCount; ++i) spaces[i] *= pathLength;
        Resize(self->world, 8);
        float* world = self->world.data();
        for (int32_t i = 0, o = 0, curve = 0; i < spacesCount; ++i, o += 3) {
            const float space = spaces[i];
            position += space;
            float p = position;
            if (closed) {
                // fmod keeps the sign, so a negative remainder needs one path length more: -10 on
                // a path of 100 becomes 90. As wrapping can lead back to an earlier curve, the
                // search restarts at 0.
                p = std::fmod(p, pathLength);
                if (p < 0.0f) p += pathLength;
                curve = 0;
            } else if (p < 0.0f) {
                if (prevCurve != kBefore) {
                    prevCurve = kBefore;
                    VertexAttachment_ComputeWorldVertices(path, 2, 4, target, world, 0);
                }
                AddBeforePosition(p, world, 0, out, o);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != kAfter) {
                    prevCurve = kAfter;
                    // The last knot's incoming handle and the knot itself, which give the
                    // direction in which the path leaves its end.
                    VertexAttachment_ComputeWorldVertices(path, verticesLength - 6, 4, target, world, 0);
                }
                AddAfterPosition(p - pathLength, world, 0, out, o);
                continue;
            }
            // Finds the curve that holds `p` and turns `p` into a fraction of it: with running
            // lengths 40 and 100, p = 70 falls in curve 1 at 0.5. Stopping at the last curve keeps
            // rounding from running past the table.
            for (;; ++curve) {
                const float length = lengths[size_t(curve)];
                if (p > length && curve < curveCount) continue;
                if (curve == 0) {
                    p /= length;
                } else {
                    const float previous = lengths[size_t(curve - 1)];
                    p = (p - previous) / (length - previous);
                }
                break;
            }
            if (curve != prevCurve) {
                prevCurve = curve;
                // The closing curve wraps round the vertex list: last knot and its outgoing handle
                // from the end, then the first knot's incoming handle and the knot from the start.
                if (closed && curve == curveCount) {
                    VertexAttachment_ComputeWorldVertices(path, verticesLength - 4, 4, target, world, 0);
                    VertexAttachment_ComputeWorldVertices(path, 0, 4, target, world, 4);
                } else {
                    VertexAttachment_ComputeWorldVertices(path, curve * 6 + 2, 8, target, world, 0);
                }
            }
            AddCurvePosition(p, world[0], world[1], world[2], world[3], world[4], world[5], world[6], world[7], out, o,
                             tangents || (i > 0 && space == 0.0f));
        }
        return out;
    }

    // Constant speed: each curve's length is estimated, and positions are spread evenly along it.
    if (closed) {
        // Lays out the curves so that each starts at a multiple of 6 and shares its end knot with
        // the next. For 18 reals, 16 are taken from offset 2, then the first handle and a copy of
        // the first knot close the loop, 20 in all.
        verticesLength += 2;
        if (curveCount < 1) return out;
        Resize(self->world, size_t(verticesLength));
        float* world = self->world.data();
        VertexAttachment_ComputeWorldVertices(path, 2, verticesLength - 4, target, world, 0);
        VertexAttachment_ComputeWorldVertices(path, 0, 2, target, world, verticesLength - 4);
        world[verticesLength - 2] = world[0];
        world[verticesLength - 1] = world[1];
    } else {
        // In this branch `curveCount` is a number of curves and not an index. The first knot's
        // incoming handle and the last knot's outgoing one are not needed, so 18 reals leave 14.
        --curveCount;
        verticesLength -= 4;
        if (curveCount < 1) return out;
        Resize(self->world, size_t(verticesLength));
        VertexAttachment_ComputeWorldVertices(path, 2, verticesLength, target, self->world.data(), 0);
    }
    const float* world = self->world.data();
    Resize(self->curves, size_t(curveCount));
    float* curves = self->curves.data();
    float pathLength = 0.0f;
    float x1 = world[0], y1 = world[1];
    for (int32_t i = 0, w = 2; i < curveCount; ++i, w += 6) {
        const float cx1 = world[w], cy1 = world[w + 1], cx2 = world[w + 2], cy2 = world[w + 3];
        const float x2 = world[w + 4], y2 = world[w + 5];
        // Forward differences step along the cubic in quarters, with 0.75, 0.1875 and 0.09375
        // being 3h, 3h² and 6h³ for h = 1/4. Each `dfx`, `dfy` is a chord, and four chords
        // estimate the curve. A straight curve at x = 0, 10, 20, 30 gives four chords of 7.5,
        // total 30.
        const float tmpx = (x1 - cx1 * 2.0f + cx2) * 0.1875f, tmpy = (y1 - cy1 * 2.0f + cy2) * 0.1875f;
        const float dddfx = ((cx1 - cx2) * 3.0f - x1 + x2) * 0.09375f;
        const float dddfy = ((cy1 - cy2) * 3.0f - y1 + y2) * 0.09375f;
        float ddfx = tmpx * 2.0f + dddfx, ddfy = tmpy * 2.0f + dddfy;
        float dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
        float dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx;
        dfy += ddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        dfx += ddfx + dddfx;
        dfy += ddfy + dddfy;
        pathLength += std::sqrt(dfx * dfx + dfy * dfy);
        // Running total up to the end of this curve, in the same form as the stored lengths of the
        // other branch.
        curves[i] = pathLength;
        x1 = x2;
        y1 = y2;
    }
    if (percentPosition) position *= pathLength;
    if (percentSpacing)
        for (int32_t i = 0; i < spacesCount; ++i) spaces[i] *= pathLength;

    float* segments = self->segments;
    float curveLength = 0.0f;
    for (int32_t i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; ++i, o += 3) {
        const float space = spaces[i];
        position += space;
        float p = position;
        if (closed) {
            p = std::fmod(p, pathLength);
            if (p < 0.0f) p += pathLength;
            curve = 0;
        } else if (p < 0.0f) {
            AddBeforePosition(p, world, 0, out, o);
            continue;
        } else if (p > pathLength) {
            // The adjusted `verticesLength` makes these the last handle and the last knot.
            AddAfterPosition(p - pathLength, world, verticesLength - 4, out, o);
            continue;
        }
        for (;; ++curve) {
            const float length = curves[curve];
            if (p > length && curve < curveCount - 1) continue;
            if (curve == 0) {
                p /= length;
            } else {
                const float previous = curves[curve - 1];
                p = (p - previous) / (length - previous);
            }
            break;
        }
        if (curve != prevCurve) {
            prevCurve = curve;
            const int32_t ii = curve * 6;
            x1 = world[ii];
            y1 = world[ii + 1];
            const float cx1 = world[ii + 2], cy1 = world[ii + 3], cx2 = world[ii + 4], cy2 = world[ii + 5];
            const float x2 = world[ii + 6], y2 = world[ii + 7];
            // The same stepping with h = 1/10. `segments` gets the running length after each of
            // ten chords and is rebuilt only when the curve changes.
            const float tmpx = (x1 - cx1 * 2.0f + cx2) * 0.03f, tmpy = (y1 - cy1 * 2.0f + cy2) * 0.03f;
            const float dddfx = ((cx1 - cx2) * 3.0f - x1 + x2) * 0.006f;
            const float dddfy = ((cy1 - cy2) * 3.0f - y1 + y2) * 0.006f;
            float ddfx = tmpx * 2.0f + dddfx, ddfy = tmpy * 2.0f + dddfy;
            float dfx = (cx1 - x1) * 0.3f + tmpx + dddfx * 0.16666667f;
            float dfy = (cy1 - y1) * 0.3f + tmpy + dddfy * 0.16666667f;
            curveLength = std::sqrt(dfx * dfx + dfy * dfy);
            segments[0] = curveLength;
            for (int32_t k = 1; k < 8; ++k) {
                dfx += ddfx;
                dfy += ddfy;
                ddfx += dddfx;
                ddfy += dddfy;
                curveLength += std::sqrt(dfx * dfx + dfy * dfy);
                segments[k] = curveLength;
            }
            dfx += ddfx;
            dfy += ddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[8] = curveLength;
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            curveLength += std::sqrt(dfx * dfx + dfy * dfy);
            segments[9] = curveLength;
            // The table is new, so the search through it must begin again; further points on the
            // same curve go on from the segment reached.
            segment = 0;
        }
        // `p` is a fraction here. Scaling it by the ten-chord length matches it to `segments`,
        // since the four-chord estimate in `curves` can differ slightly.
        p *= curveLength;
        for (;; ++segment) {
            const float length = segments[segment];
            if (p > length && segment < 9) continue;
            if (segment == 0) {
                p /= length;
            } else {
                const float previous = segments[segment - 1];
                // Segment number plus the fraction within it, from 0 to 10; a tenth of that is the
                // curve parameter. On the straight curve of length 30, p = 15 lies in segment 4
                // and gives 4 + 3 / 3 = 5, so the parameter is 0.5.
                p = float(segment) + (p - previous) / (length - previous);
            }
            break;
        }
        const int32_t ii = curve * 6;
        AddCurvePosition(p * 0.1f, world[ii], world[ii + 1], world[ii + 2], world[ii + 3], world[ii + 4], world[ii + 5],
                         world[ii + 6], world[ii + 7], out, o, tangents || (i > 0 && space == 0.0f));
    }
    return out;
}

} // namespace spine
