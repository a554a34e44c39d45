// Bounds, collision tests and bone access of skeleton instances. Collision is decided by the
// bounding polygons of the posed skeleton; the sprite and ellipse tests visit every integer
// point where the skeleton's box and the other shape's rectangle overlap.
#include "skeleton/Skeleton_Instance.h"

#include "core/Value_Convert.h"
#include "ds/DS_Map.h"
#include "skeleton/Skeleton_Context.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Bounds.h"
#include "skeleton/Spine_Math.h"
#include "skeleton/Spine_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Gives the helpers and tests below a short name for the context's clamping conversion, so NaN and
// huge coordinates still become valid ints.
int32_t Truncate(double value) {
    return SkeletonContext_Truncate(value);
}

// The overlap of the skeleton's box and a rectangle, in integer points (both ends included).
struct Area {
    // Where left exceeds right or top exceeds bottom there is nothing to visit, and the loops over
    // the area run zero times.
    int32_t left, top, right, bottom;
};

// Takes the larger of the two near edges and the smaller of the two far ones, then drops the
// fractions. A box from 2.7 to 9.4 against a rectangle from 0 to 20 gives 2 to 9. Point 2 lies
// just outside the box, so callers still test each point against the polygons.
Area Overlap(const spine::SkeletonBounds* bounds, const Sprite_Rect& rect) {
    return Area{Truncate(std::max(double(bounds->minX), double(rect.left))),
                Truncate(std::max(double(bounds->minY), double(rect.top))),
                Truncate(std::min(double(rect.right), double(bounds->maxX))),
                Truncate(std::min(double(rect.bottom), double(bounds->maxY)))};
}

bool Contains(const spine::SkeletonBounds* bounds, float x, float y) {
    return spine::SkeletonBounds_ContainsPoint(bounds, x, y) != nullptr;
}

// Reads a number out of a bone map; an absent key leaves the value as it is.
void SkeletonBone_ReadMap(const char* key, CDS_Map* map, float* value) {
    // The key is wrapped in a temporary value for the lookup and freed whether or not an entry was
    // found.
    RValue name = make_string(key);
    if (const CDS_MapEntry* entry = map->Find(name)) *value = float(RValue_ReadReal(entry->value));
    RValue_Free(name);
}

} // namespace

// Poses the skeleton and rounds its box to whole numbers; the box is written only when the result
// is true.
bool CSkeletonInstance::GetBBox(Sprite_Rect* box, const SkeletonPose& pose) {
    if (bounds == nullptr || skeleton == nullptr) return false;
    // A skeleton never posed yet is posed first; one whose last pose showed no polygon is not.
    if (boundsUpdated && bounds->count == 0) return false;
    Update(pose, nullptr);
    if (bounds->count == 0) return false;
    // Half is added before truncating toward zero: 10.4 becomes 10 and 10.6 becomes 11, while
    // below zero -10.6 becomes -10.
    box->left = Truncate(double(bounds->minX) + 0.5);
    box->top = Truncate(double(bounds->minY) + 0.5);
    box->right = Truncate(double(bounds->maxX) + 0.5);
    box->bottom = Truncate(double(bounds->maxY) + 0.5);
    return true;
}

// Takes no pose: the box comes from the bones' present local values. The polygon count tested here
// is the one the previous bounds update left; if it is 0, the four outputs stay untouched.
bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
    if (bounds == nullptr || skeleton == nullptr || bounds->count == 0) return false;
    // World transforms come first, because the polygons are built from them.
    spine::Skeleton_UpdateWorldTransform(skeleton);
    spine::SkeletonBounds_Update(bounds, skeleton, true);
    *minX = bounds->minX;
    *minY = bounds->minY;
    *maxX = bounds->maxX;
    *maxY = bounds->maxY;
    return true;
}

// Rebuilds the polygons from the world transforms as they stand, without recomputing those
// transforms, and then counts them.
int32_t CSkeletonInstance::GetNumBounds() {
    if (bounds == nullptr || skeleton == nullptr) return 0;
    spine::SkeletonBounds_Update(bounds, skeleton, true);
    return bounds->count;
}

// The index is checked against the present count before boundingBoxes is read, and again after the
// refresh, which can change the count. The name may already be filled when the second check fails,
// so the outputs are valid only on true. Output pointers may be null when a value is not wanted.
bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, int32_t* pointCount, std::vector<float>* points) {
    if (bounds == nullptr || skeleton == nullptr || index < 0 || index >= bounds->count) return false;
    if (name != nullptr) {
        const spine::BoundingBoxAttachment* box = bounds->boundingBoxes[size_t(index)];
        *name = box != nullptr ? box->name : std::string();
    }
    spine::Skeleton_UpdateWorldTransform(skeleton);
    spine::SkeletonBounds_Update(bounds, skeleton, true);
    if (index >= bounds->count) return false;
    const spine::Polygon* polygon = bounds->polygons[size_t(index)];
    // The polygon counts floats, x and y in turn, so a count of 8 is 4 points.
    if (pointCount != nullptr) *pointCount = polygon->count / 2;
    // The count, not the size of the vertex vector, marks how much belongs to this polygon.
    if (points != nullptr) points->assign(polygon->vertices.begin(), polygon->vertices.begin() + polygon->count);
    return true;
}

bool CSkeletonInstance::CollidePoint(const SkeletonPose& pose, float px, float py) {
    if (bounds == nullptr) return false;
    // Posing first makes the test answer for the given pose instead of whatever pose the skeleton
    // was last drawn or tested in.
    Update(pose, nullptr);
    return Contains(bounds, px, py);
}

bool CSkeletonInstance::CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    if (bounds == nullptr) return false;
    Update(pose, nullptr);
    return spine::SkeletonBounds_IntersectsSegment(bounds, x1, y1, x2, y2) != nullptr;
}

// Tests the rectangle as line segments: the diagonal from the first corner to the second, then the
// four sides in turn. For 0,0 to 10,5 that is 0,0 to 10,5, followed by the top, right, bottom and
// left edges. The first hit ends the search.
bool CSkeletonInstance::CollideRectangle(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    if (bounds == nullptr) return false;
    Update(pose, nullptr);
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (spine::SkeletonBounds_IntersectsSegment(bounds, s[0], s[1], s[2], s[3]) != nullptr) return true;
    return false;
}

// Poses both skeletons, then tests the edges of the other's polygons one by one against this one's
// polygons. Both instances are changed by the call, so a caller has to keep both alive.
bool CSkeletonInstance::CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance* other,
                                        const SkeletonPose& otherPose) {
    if (bounds == nullptr || other == nullptr || other->bounds == nullptr) return false;
    Update(pose, nullptr);
    other->Update(otherPose, nullptr);
    const spine::SkeletonBounds* theirs = other->bounds;
    for (int32_t p = 0; p < theirs->count; ++p) {
        const spine::Polygon* polygon = theirs->polygons[size_t(p)];
        // Clearing the lowest bit drops an unpaired last float, so v[k + 1] stays within the
        // counted part.
        const int32_t count = polygon->count & ~1;
        const float* v = polygon->vertices.data();
        for (int32_t k = 0; k < count; k += 2) {
            // The last point joins back to the first: with 8 floats the edges start at 0, 2, 4 and
            // 6 and end at 2, 4, 6 and 0.
            const int32_t next = k + 2 < count ? k + 2 : 0;
            if (spine::SkeletonBounds_IntersectsSegment(bounds, v[k], v[k + 1], v[next], v[next + 1]) != nullptr)
                return true;
        }
    }
    return false;
}

// Visits the points of the overlap, maps each back into the sprite's own pixels, and reports a hit
// at the first point that both the sprite and a polygon cover. The rectangle merely limits the
// search; the sprite's position, scale and angle decide which pixel a point falls on.
bool CSkeletonInstance::CollideSprite(const SkeletonPose& pose, CSprite* sprite, const Sprite_Rect& rect,
                                      int32_t spriteFrame, float spriteX, float spriteY, float spriteXScale,
                                      float spriteYScale, float spriteAngle) {
    if (bounds == nullptr) return false;
    Update(pose, nullptr);
    if (sprite == nullptr || sprite->frame_count <= 0) return false;
    // The masks are counted and read only after this call.
    sprite->DecodeMasks();
    const int32_t maskCount = int32_t(sprite->masks.size());
    int32_t mask = 0;
    if (maskCount > 0) {
        // The frame wraps around the masks. The remainder keeps the sign of the frame, so with 4
        // masks frame 5 uses mask 1, while frame -1 gives -1 and is moved up to 3.
        mask = spriteFrame % maskCount;
        if (mask < 0) mask += maskCount;
    }
    // The angle is negated because the loop undoes the sprite's rotation, going from room to
    // sprite.
    const float t = -spriteAngle * spine::kDegreesToRadians;
    const float s = std::sin(t), c = std::cos(t);
    const Area area = Overlap(bounds, rect);
    // The counters are 64 bits wide because Truncate can return the largest int as the far edge; a
    // 32-bit counter would overflow stepping past it.
    for (int64_t i = area.left; i <= area.right; ++i) {
        for (int64_t j = area.top; j <= area.bottom; ++j) {
            const float dx = float(i) - spriteX, dy = float(j) - spriteY;
            // Rotates back, divides by the scale and adds the origin. With angle 90, scale 1 and
            // origin 8,8, a point 5 above the sprite's position (dx 0, dy -5) gives px 5 + 8 = 13
            // and py 8. A zero scale yields an infinite quotient or NaN, which Truncate turns into
            // an end of the int range or 0.
            const int32_t px = Truncate((s * dy + c * dx) / spriteXScale + float(sprite->origin_x));
            const int32_t py = Truncate((c * dy - s * dx) / spriteYScale + float(sprite->origin_y));
            if (px < 0 || px >= sprite->width || py < 0 || py >= sprite->height) continue;
            // Without precise masks the sprite's full width by height counts as solid.
            if (sprite->precise && maskCount > 0) {
                const std::vector<uint8_t>& bytes = sprite->masks[size_t(mask)];
                // One byte per pixel, row after row: in a sprite 16 wide, pixel 3,2 is byte 2 * 16
                // + 3 = 35. A position past the end of a short mask counts as empty.
                const size_t at = size_t(py) * size_t(sprite->width) + size_t(px);
                if (at >= bytes.size() || bytes[at] == 0) continue;
            }
            if (Contains(bounds, float(i), float(j))) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideEllipse(const SkeletonPose& pose, const Sprite_Rect& rect) {
    if (bounds == nullptr) return false;
    Update(pose, nullptr);
    // The sums are widened to 64 bits so that large edges cannot overflow. Halves are whole
    // numbers: a rectangle from 0 to 9 has centre 4 and radius 4, so column 8 is on the rim and
    // column 9 is outside.
    const int64_t cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
    const int64_t rx = (int64_t(rect.right) - rect.left) / 2, ry = (int64_t(rect.bottom) - rect.top) / 2;
    // An ellipse without width or height is its rectangle (the ellipse test would divide by 0).
    if (rx == 0 || ry == 0)
        return CollideRectangle(pose, float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
    // The size of the posed box, which limits the box-relative point lx, ly below.
    const float width = bounds->maxX - bounds->minX, height = bounds->maxY - bounds->minY;
    const bool plain = pose.xscale == 1.0f && pose.yscale == 1.0f && std::fabs(pose.angle) < 0.0001f;
    const float t = -pose.angle * 3.1415927f / 180.0f;
    const float s = std::sin(t), c = std::cos(t);
    // The distance from the box's top left corner to the skeleton's position; it turns a point
    // relative to that position into one relative to the corner.
    const float offsetX = skeleton->x - bounds->minX, offsetY = skeleton->y - bounds->minY;
    const Area area = Overlap(bounds, rect);
    for (int64_t i = area.left; i <= area.right; ++i) {
        for (int64_t j = area.top; j <= area.bottom; ++j) {
            const double ex = double(i - cx) / double(rx), ey = double(j - cy) / double(ry);
            // The comparison is strict, so points exactly on the rim belong to the ellipse.
            if (ex * ex + ey * ey > 1.0) continue;
            double lx = 0, ly = 0;
            if (plain) {
                // An unturned, unscaled pose needs just a shift. With the pose and skeleton at x
                // 100 and minX 90, offsetX is 10, the corner is 89.5 truncated to 89, and column
                // 95 gives lx 6.
                lx = double(i) - Truncate(double(pose.x) - offsetX - 0.5);
                ly = double(j) - Truncate(double(pose.y) - offsetY - 0.5);
            } else {
                // Otherwise the point is turned back by the pose's angle and divided by its scale
                // before the offset is added.
                lx = std::floor((c * (float(i) - pose.x) + s * (float(j) - pose.y)) / pose.xscale + offsetX);
                ly = std::floor((c * (float(j) - pose.y) - s * (float(i) - pose.x)) / pose.yscale + offsetY);
            }
            // Written as a negated whole so that NaN, as from 0 divided by a zero scale, fails the
            // comparisons and skips the point.
            if (!(lx >= 0 && lx < width && ly >= 0 && ly < height)) continue;
            if (Contains(bounds, float(i), float(j))) return true;
        }
    }
    return false;
}

// --- bones ---------------------------------------------------------------------------------------

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapId) {
    // Reports the setup values from the shared bone data, where GetBoneState reports this
    // skeleton's current ones.
    if (skeleton == nullptr) return false;
    const spine::Bone* bone = spine::Skeleton_FindBone(skeleton, boneName);
    // Held until the return, so the map found under the lock stays protected by it while it is
    // filled.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapTable().Get(mapId);
    if (bone == nullptr || map == nullptr) return false;
    const spine::BoneData* data = bone->data;
    map->AddNamedValue("length", data->length, nullptr);
    map->AddNamedValue("x", data->x, nullptr);
    map->AddNamedValue("y", data->y, nullptr);
    map->AddNamedValue("angle", data->rotation, nullptr);
    map->AddNamedValue("xscale", data->scaleX, nullptr);
    map->AddNamedValue("yscale", data->scaleY, nullptr);
    // A root bone adds no parent key; the name goes in as text and the 0.0 merely fills the
    // number's place.
    if (data->parent != nullptr) map->AddNamedValue("parent", 0.0, data->parent->name.c_str());
    return true;
}

// Local values come straight from the bone. The world values are those of the last world transform
// update; nothing is recomputed here, so a change made through SetBoneState does not show in them
// until the next one.
bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t mapId) {
    if (skeleton == nullptr) return false;
    const spine::Bone* bone = spine::Skeleton_FindBone(skeleton, boneName);
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapTable().Get(mapId);
    if (bone == nullptr || map == nullptr) return false;
    map->AddNamedValue("x", bone->x, nullptr);
    map->AddNamedValue("y", bone->y, nullptr);
    map->AddNamedValue("angle", bone->rotation, nullptr);
    map->AddNamedValue("xscale", bone->scaleX, nullptr);
    map->AddNamedValue("yscale", bone->scaleY, nullptr);
    map->AddNamedValue("worldX", bone->worldX, nullptr);
    map->AddNamedValue("worldY", bone->worldY, nullptr);
    map->AddNamedValue("worldAngleX", spine::Bone_GetWorldAngleX(bone), nullptr);
    map->AddNamedValue("worldAngleY", spine::Bone_GetWorldAngleY(bone), nullptr);
    map->AddNamedValue("appliedAngle", bone->appliedAngle, nullptr);
    map->AddNamedValue("worldSignX", bone->worldSignX, nullptr);
    map->AddNamedValue("worldSignY", bone->worldSignY, nullptr);
    if (bone->parent != nullptr) map->AddNamedValue("parent", 0.0, bone->parent->data->name.c_str());
    return true;
}

// Reads back the six numeric keys that GetBoneData writes. A parent key is ignored, so an edited
// map can be handed back without moving the bone in the hierarchy.
bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapId) {
    if (skeleton == nullptr) return false;
    const spine::Bone* bone = spine::Skeleton_FindBone(skeleton, boneName);
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapTable().Get(mapId);
    if (bone == nullptr || map == nullptr) return false;
    // Bone data is shared by every skeleton of the sprite: all of them pose with the change.
    auto* data = const_cast<spine::BoneData*>(bone->data);
    SkeletonBone_ReadMap("length", map, &data->length);
    SkeletonBone_ReadMap("x", map, &data->x);
    SkeletonBone_ReadMap("y", map, &data->y);
    SkeletonBone_ReadMap("angle", map, &data->rotation);
    SkeletonBone_ReadMap("xscale", map, &data->scaleX);
    SkeletonBone_ReadMap("yscale", map, &data->scaleY);
    return true;
}

// Changes this skeleton's bone alone and only its local values. World keys in the map are ignored,
// and the world transform is left for a later update.
bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t mapId) {
    if (skeleton == nullptr) return false;
    spine::Bone* bone = spine::Skeleton_FindBone(skeleton, boneName);
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapTable().Get(mapId);
    if (bone == nullptr || map == nullptr) return false;
    SkeletonBone_ReadMap("x", map, &bone->x);
    SkeletonBone_ReadMap("y", map, &bone->y);
    SkeletonBone_ReadMap("angle", map, &bone->rotation);
    SkeletonBone_ReadMap("xscale", map, &bone->scaleX);
    SkeletonBone_ReadMap("yscale", map, &bone->scaleY);
    return true;
}
