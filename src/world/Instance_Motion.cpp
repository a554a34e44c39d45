// Instance motion: the coupling of speed and direction with hspeed and vspeed, friction and
// gravity, path following, and the setters through which position, shape and sprite changes
// reach the bounding box.
//
// All arithmetic is in 32-bit floats (replays and bullet patterns depend on the exact
// values); degrees turn into radians through the float value of pi. Speed, direction and the
// components are snapped to the nearest integer when within 1e-4 of it, so that motion along
// the axes stays exact.
#include "world/Instance_Class.h"
#include "world/Instance_Skeleton.h"

#include "resources/Path_Class.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"

#include <cmath>

namespace {

constexpr float PI_F = 3.1415927f;
constexpr float SNAP_LIMIT = 9.9999997e-05f;

// Multiply first, then divide: folding pi / 180 into one constant could change the last bit of the
// float result.
float Radians(float degrees) {
    return degrees * PI_F / 180.0f;
}

// Round-to-nearest with ties to even is the default rounding mode that rintf uses.
float Snap(float v) {
    float r = std::rint(v);
    return std::fabs(v - r) < SNAP_LIMIT ? r : v;
}

// A path that can be followed: existing and of positive length.
const CPath* FollowablePath(int32_t index) {
    if (index < 0) return nullptr;
    const CPath* path = Path_Data(index);
    if (path == nullptr || !(path->GetLength() > 0.0f)) return nullptr;
    return path;
}

} // namespace

// Marks the instance as moved even when the sprite is the same, because the box depends on the
// sprite.
void CInstance::SetSprite(int32_t spriteIndex) {
    sprite_index = spriteIndex;
    int32_t frames = 0;
    if (const CSprite* sprite = Sprite_Data(spriteIndex)) {
        // A new sprite gets a new skeleton state when it is a skeleton sprite.
        Instance_FreeSkeleton(this);
        GetSkeleton();
        frames = sprite->frame_count;
    }
    // Restart the animation when the frame does not exist in the new sprite: with 4 frames an
    // index of 3.9 stays and 4.0 becomes 0. An unknown sprite counts as 0 frames, so an index of 0
    // or more is reset.
    if (static_cast<int64_t>(image_index) >= frames) image_index = 0.0f;
    MarkMoved();
}

int32_t CInstance::GetImageNumber() const {
    const CSprite* sprite = Sprite_Data(sprite_index);
    if (sprite == nullptr) return 0;
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        // GetSkeleton is not a const method, hence the cast. Without a state or a frameCount hook
        // the answer is 0.
        void* state = const_cast<CInstance*>(this)->GetSkeleton();
        const Instance_SkeletonHooks& hooks = World_Hooks().instances.skeletons;
        return state != nullptr && hooks.frameCount != nullptr ? hooks.frameCount(state) : 0;
    }
    return sprite->frame_count;
}

// Setting the same position leaves the box as it is and saves its recomputation. The return value
// is 0 in both cases.
int32_t CInstance::SetPosition(float nx, float ny) {
    if (nx != x || ny != y) {
        x = nx;
        y = ny;
        MarkMoved();
    }
    return 0;
}

// Like the setters that follow, it returns early on an equal value so that unchanged shapes are
// not marked as moved. Writing the field directly would bypass MarkMoved.
void CInstance::SetImageXScale(float value) {
    if (value == image_xscale) return;
    image_xscale = value;
    MarkMoved();
}

void CInstance::SetImageYScale(float value) {
    if (value == image_yscale) return;
    image_yscale = value;
    MarkMoved();
}

void CInstance::SetImageAngle(float value) {
    if (value == image_angle) return;
    image_angle = value;
    MarkMoved();
}

void CInstance::SetMaskIndex(int32_t value) {
    if (value == mask_index) return;
    mask_index = value;
    MarkMoved();
}

// The components lead here: speed and direction are derived again from both of them, and a
// negative speed becomes positive.
void CInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedFromComponents();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedFromComponents();
}

// Direction is kept, even at speed 0, so an instance stopped this way still knows its heading. A
// negative speed is allowed and moves it backwards.
void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeComponentsFromSpeed();
}

void CInstance::SetDirection(float value) {
    // Non-finite values would never leave the loops below.
    if (std::isfinite(value)) {
        while (value < 0.0f) value += 360.0f;
        while (value > 360.0f) value -= 360.0f;
        // Now 0 <= value <= 360 (or -0): the remainder by 360 only turns 360 into 0.
        if (value == 360.0f) value = 0.0f;
    }
    direction = value;
    ComputeComponentsFromSpeed();
}

// Clamps to the range 0 to 1. The instance itself does not move until StepPath next runs.
void CInstance::SetPathPosition(float t) {
    path_position = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void CInstance::SetPathPositionPrevious(float t) {
    path_positionprevious = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

int32_t CInstance::GetAlarm(int32_t index) const {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return -1;
    return alarm[index];
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index < 0 || index >= INSTANCE_ALARM_COUNT) return;
    alarm[index] = value;
}

// Angles run counterclockwise while y grows downwards, so the sign of atan2 is turned round.
// hspeed 3 and vspeed -4 give about -53.13, hence direction 53.13 and speed 5. The vertical cases
// are set directly to get exact values, and with both components 0 the direction falls back to 0.
void CInstance::ComputeSpeedFromComponents() {
    if (hspeed != 0.0f) {
        float a = std::atan2(vspeed, hspeed) * 180.0f / PI_F;
        direction = a <= 0.0f ? -a : 360.0f - a;
    } else if (vspeed > 0.0f) {
        direction = 270.0f;
    } else if (vspeed < 0.0f) {
        direction = 90.0f;
    } else {
        direction = 0.0f;
    }
    // Snap before taking the remainder: 359.99997 first becomes 360 and then 0, so the result
    // stays below 360.
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    MarkMoved();
}

// Snapping removes the float error of the axes: at direction 90 and speed 4 the cosine leaves
// about -1.7e-7, which becomes 0, and vspeed is -4. Direction is not touched.
void CInstance::ComputeComponentsFromSpeed() {
    float r = Radians(direction);
    hspeed = Snap(speed * std::cos(r));
    vspeed = Snap(-speed * std::sin(r));
    MarkMoved();
}

// Adds the vector to the components and then derives speed and direction; the components
// themselves are not snapped here.
void CInstance::AddMotion(float directionDegrees, float length) {
    float r = Radians(directionDegrees);
    hspeed += std::cos(r) * length;
    vspeed -= std::sin(r) * length;
    ComputeSpeedFromComponents();
}

// Friction acts first, so the gravity added in this step is not slowed until the next one.
void CInstance::ApplyFrictionGravity() {
    if (friction != 0.0f) {
        float s = speed;
        float n = s > 0.0f ? s - friction : s + friction;
        // Friction must not reverse the motion: speed 0.3 with friction 0.5 would give -0.2 and
        // becomes 0 instead. Speed 2 with friction 0.5 gives 1.5, and an instance at rest is left
        // at rest by the branch below.
        if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeComponentsFromSpeed();
        } else if (s != 0.0f && n != s) {
            speed = n;
            ComputeComponentsFromSpeed();
        }
    }
    if (gravity != 0.0f) AddMotion(gravity_direction, gravity);
}

// Sets up the state that StepPath advances. A negative index ends the current path, and a path
// that cannot be followed leaves path_index at -1. A negative speed starts from the far end,
// position 1.
void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    path_index = path;
    if (path < 0) return;
    const CPath* data = FollowablePath(path);
    if (data == nullptr) {
        path_index = -1;
        return;
    }
    path_speed = pathSpeed;
    path_position = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    path_positionprevious = path_position;
    path_scale = scale;
    if (scale < 0.0f) {
        path_index = -1;
        return;
    }
    path_orientation = orientation;
    path_endaction = endAction;
    // path_xstart and path_ystart are where the path's own start point lies in the room, since
    // StepPath measures offsets from that point. A relative path puts it at the instance;
    // otherwise the instance jumps to the path and the path's coordinates are kept.
    if (relative) {
        path_xstart = x;
        path_ystart = y;
    } else {
        PathPosition at = data->GetPosition(pathSpeed >= 0.0f ? 0.0 : 1.0);
        SetPosition(at.x, at.y);
        PathPosition origin = data->GetPosition(0.0);
        path_xstart = origin.x;
        path_ystart = origin.y;
    }
}

bool CInstance::StepPath() {
    const CPath* data = FollowablePath(path_index);
    if (data == nullptr) return false;
    float o = Radians(path_orientation);
    float co = std::cos(o);
    float so = std::sin(o);
    PathPosition here = data->GetPosition(path_position);
    // Position is a fraction of the length. With path_speed 4, a point speed of 100, scale 1 and
    // length 200 the step is 0.02. Scale 2 halves it to 0.01, which keeps the speed in the room
    // the same on a path twice as large.
    path_position += path_speed * (here.speed / (path_scale * 100.0f)) / data->GetLength();

    PathPosition origin = data->GetPosition(0.0);
    bool reached = false;
    if (path_position >= 1.0f || path_position <= 0.0f) {
        reached = path_speed != 0.0f;
        // Ending the path sets path_index to -1, but `data` was fetched earlier, so the code below
        // still places the instance at the end point.
        switch (path_endaction) {
        case 0:
            if (path_speed < 0.0f) {
                path_position = 0.0f;
                path_index = -1;
            } else if (path_speed > 0.0f) {
                path_position = 1.0f;
                path_index = -1;
            }
            break;
        case 1:
            if (path_position < 0.0f)
                path_position += 1.0f;
            else
                path_position -= 1.0f;
            break;
        case 2: {
            // Carry on from where the path ended: the start shifts by the turned and scaled vector
            // from first to last point. An unturned path from (0,0) to (100,0) at scale 1 moves
            // path_xstart by 100, and position 1.02 becomes 0.02.
            PathPosition end = data->GetPosition(1.0);
            float dx = end.x - origin.x;
            float dy = end.y - origin.y;
            float tx = (co * dx + so * dy) * path_scale;
            float ty = (co * dy - so * dx) * path_scale;
            if (path_position >= 0.0f) {
                path_xstart += tx;
                path_ystart += ty;
                path_position -= 1.0f;
            } else {
                path_xstart -= tx;
                path_ystart -= ty;
                path_position += 1.0f;
            }
            break;
        }
        case 3:
            if (path_position < 0.0f) {
                path_position = -path_position;
                path_speed = std::fabs(path_speed);
            } else {
                // Reflect the overshoot: 1.02 becomes 0.98 and the speed turns negative, so the
                // next step runs back.
                path_position = 2.0f - path_position;
                path_speed = -std::fabs(path_speed);
            }
            break;
        default:
            path_position = 1.0f;
            path_index = -1;
            break;
        }
    }

    PathPosition at = data->GetPosition(path_position);
    float px = at.x - origin.x;
    float py = at.y - origin.y;
    // Turn and scale the offset from the path's start. At orientation 90 an offset of (10,0)
    // becomes (0,-10), which is upwards.
    float targetX = path_xstart + (co * px + so * py) * path_scale;
    float targetY = path_ystart + (co * py - so * px) * path_scale;

    // The setters run for their effect on `direction`, which comes to point along this step. Speed
    // and components are then zeroed, because the position is written directly below and ordinary
    // motion must not add the same step again.
    SetHSpeed(targetX - x);
    SetVSpeed(targetY - y);
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeComponentsFromSpeed();
    }
    if (targetX != x || targetY != y) {
        x = targetX;
        y = targetY;
        MarkMoved();
    }
    return reached;
}
