/*
 * Poses a skeleton at a given time from the keyed timelines an animation owns, and collects the
 * events passed on the way. Animation_Mix wraps looping times and then lets each timeline find the
 * keys around the time and write bones, slots, constraints or the draw order straight into the
 * skeleton. Most values blend by alpha from what the skeleton holds at that moment, so the result
 * depends on the pose before the call and on the order of the timelines. Timelines are created
 * with zeroed keys and filled one key at a time by the SetFrame functions. The searches need key
 * times in ascending order.
 */
#include "skeleton/Spine_Animation.h"

#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace spine {

namespace {

// Into -180 .. 180 by whole turns (huge values through the remainder first, so that no value
// keeps the loop going; non-finite values stay as they are).
float WrapDegrees(float value) {
    if (!std::isfinite(value)) return value;
    // Large floats are too coarse for steps of 360: near 1e10 neighbouring values lie 1024 apart,
    // so subtracting 360 would change nothing.
    if (std::fabs(value) > 1.0e6f) value = std::fmod(value, 360.0f);
    while (value > 180.0f) value -= 360.0f;
    while (value < -180.0f) value += 360.0f;
    // Both ends stay as they are: 180 and -180 are returned unchanged, while 190 becomes -170.
    return value;
}

int32_t FramesOf(int32_t frameCount) {
    // A negative count becomes 0 before the casts to size_t, where it would turn into a huge size.
    return frameCount > 0 ? frameCount : 0;
}

// Reals per key of each curve timeline kind (the key's time, then its values), by timeline kind;
// 0 for the kinds that are not curve timelines.
constexpr int32_t kCurveFrameWidths[] = {
    3, // scale: time, x, y
    2, // rotate: time, angle
    3, // translate: time, x, y
    3, // shear: time, x, y
    5, // color: time, r, g, b, a
    0, 0, 0, 0,
    3, // IK: time, mix, bend direction
    5, // transform: time, rotate, translate, scale and shear mixes
    2, // path position: time, position
    2, // path spacing: time, spacing
    3, // path mix: time, rotate and translate mixes
};

int32_t CurveFrameWidth(int32_t kind) {
    // A kind outside the table has width 0, and CurveTimeline::Apply ignores a timeline of that
    // width.
    return kind >= 0 && size_t(kind) < std::size(kCurveFrameWidths) ? kCurveFrameWidths[kind] : 0;
}

// Products and sums of byte counts that stay at UINT64_MAX instead of wrapping.
uint64_t SaturatingTimes(uint64_t a, uint64_t b) {
    // The limit is divided instead of multiplying first, so the test itself cannot wrap; b is
    // checked for zero before the division.
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}
uint64_t SaturatingPlus(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// This overload is chosen for vectors of pointers and gives the stored pointer; the next one gives
// the address of the element inside the vector, which holds only until the vector reallocates.
template <typename T>
T* At(std::vector<T*>& items, int32_t index) {
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

template <typename T>
T* At(std::vector<T>& items, int32_t index) {
    return index >= 0 && size_t(index) < items.size() ? &items[size_t(index)] : nullptr;
}

// The index of the key in force at `time` among single-value frames (time at or after the first).
int32_t KeyAt(const std::vector<float>& frames, float time) {
    // Needs at least one key, since the last element is read at once; the callers return early on
    // empty frames.
    const int32_t count = int32_t(frames.size());
    // The search never answers with a key after the last one, so without this test the last key
    // could never be in force.
    if (time >= frames[size_t(count - 1)]) return count - 1;
    // The search gives the first key after the time, and the one before it is in force: keys 0, 1,
    // 2 at time 1.5 give 2 - 1 = 1.
    return Timeline_SearchSingle(frames.data(), count, time) - 1;
}

} // namespace

// --- animations ----------------------------------------------------------------------------------

Animation* Animation_Create(const char* name, int32_t timelineCount) {
    auto* animation = new Animation;
    animation->name = name != nullptr ? name : "";
    // Only room is reserved; the list starts empty and timelines are appended to it later.
    animation->timelines.reserve(size_t(FramesOf(timelineCount)));
    return animation;
}

void Animation_Dispose(Animation* animation) {
    if (animation == nullptr) return;
    // The animation owns its timelines, so one timeline must not be listed in two animations.
    for (Timeline* timeline : animation->timelines) Timeline_Dispose(timeline);
    delete animation;
}

void Animation_Mix(const Animation* animation, Skeleton* skeleton, float lastTime, float time, bool loop,
                   EventList* events, float alpha) {
    // A zero duration is left unwrapped because fmod by zero gives NaN.
    if (loop && animation->duration != 0.0f) {
        time = std::fmod(time, animation->duration);
        // A negative last time is kept, so that an event key at time 0 still counts as not yet
        // passed. With duration 2, times 1.9 and 2.1 become 1.9 and 0.1, and a last time above the
        // time is how EventTimeline::Apply recognises a wrap.
        if (lastTime > 0.0f) lastTime = std::fmod(lastTime, animation->duration);
    }
    // List order matters: a later timeline on the same target blends over what an earlier one
    // wrote.
    for (const Timeline* timeline : animation->timelines) timeline->Apply(skeleton, lastTime, time, events, alpha);
}

void Animation_Apply(const Animation* animation, Skeleton* skeleton, float lastTime, float time, bool loop,
                     EventList* events) {
    Animation_Mix(animation, skeleton, lastTime, time, loop, events, 1.0f);
}

void Timeline_Dispose(Timeline* timeline) {
    delete timeline;
}

// Binary search for the first key after the target, returned as an index into the array rather
// than a key number. With step 3 and key times 0, 1, 2, the target 1.5 gives 6, where the key of
// time 2 starts. The first key is never returned, and with two or more keys the result is at most
// the last one.
int32_t Timeline_Search(const float* values, int32_t valuesLength, float target, int32_t step) {
    int32_t low = 0;
    int32_t high = valuesLength / step - 2;
    // With one or two keys there is nothing to choose; for a single key the returned index lies
    // past the array, so callers deal with the last key before searching.
    if (high <= 0) return step;
    int32_t current = high >> 1;
    while (true) {
        // The answer is kept between keys low + 1 and high + 1; a key exactly at the target counts
        // as passed.
        if (values[(current + 1) * step] <= target) {
            low = current + 1;
        } else {
            high = current;
        }
        if (low == high) return (low + 1) * step;
        current = (low + high) >> 1;
    }
}

int32_t Timeline_SearchSingle(const float* values, int32_t valuesLength, float target) {
    return Timeline_Search(values, valuesLength, target, 1);
}

// --- curves --------------------------------------------------------------------------------------

CurveTimeline::CurveTimeline(int32_t frameCount, int32_t timelineKind, int32_t frameWidth)
    : Timeline(timelineKind), width(frameWidth) {
    const int32_t frames_ = FramesOf(frameCount);
    // Curves belong to the gaps between keys, so n keys have n - 1 of them and the last key has
    // none.
    curves.assign(size_t(frames_ > 0 ? frames_ - 1 : 0) * kCurveSize, 0.0f);
    frames.assign(size_t(frames_) * size_t(frameWidth), 0.0f);
}

float CurveTimeline::LastFrameTime() const {
    // The last key begins one width before the end: two keys of width 3 fill six floats and the
    // last time is at index 3.
    return frames.empty() ? 0.0f : frames[frames.size() - size_t(width)];
}

void CurveTimeline_SetLinear(CurveTimeline* timeline, int32_t frame) {
    const size_t at = size_t(frame) * kCurveSize;
    // The first float of each curve block holds its type. A frame without a curve, such as the
    // last key, is ignored.
    if (frame >= 0 && at < timeline->curves.size()) timeline->curves[at] = float(CURVE_LINEAR);
}

void Curves_SetStepped(std::vector<float>& curves, int32_t frame) {
    const size_t at = size_t(frame) * kCurveSize;
    if (frame >= 0 && at < curves.size()) curves[at] = float(CURVE_STEPPED);
}

// Tabulates the cubic curve from (0,0) to (1,1) with control points (cx1,cy1) and (cx2,cy2) by
// forward differences at parameter steps of 0.1. The constants come from that step: 0.3 is 3 *
// 0.1, 0.03 is 3 * 0.01 and 0.006 is 6 * 0.001. Control x values of 1/3 and 2/3 make the higher
// differences vanish, so x advances evenly by 0.1.
void Curves_SetBezier(std::vector<float>& curves, int32_t frame, float cx1, float cy1, float cx2, float cy2) {
    if (frame < 0 || size_t(frame) * kCurveSize >= curves.size()) return;
    const float tmpx = (cx2 - cx1 * 2.0f) * 0.03f, tmpy = (cy2 - cy1 * 2.0f) * 0.03f;
    const float dddfx = ((cx1 - cx2) * 3.0f + 1.0f) * 0.006f, dddfy = ((cy1 - cy2) * 3.0f + 1.0f) * 0.006f;
    float ddfx = tmpx * 2.0f + dddfx, ddfy = tmpy * 2.0f + dddfy;
    float dfx = cx1 * 0.3f + tmpx + dddfx * 0.16666667f, dfy = cy1 * 0.3f + tmpy + dddfy * 0.16666667f;
    float x = dfx, y = dfy;
    size_t i = size_t(frame) * kCurveSize;
    curves[i++] = float(CURVE_BEZIER);
    // The block is the type followed by x, y pairs; the end points (0,0) and (1,1) are not stored,
    // and the reader supplies them.
    for (size_t n = i + kCurveSize - 1; i < n; i += 2) {
        curves[i] = x;
        curves[i + 1] = y;
        // The first difference must grow before the second one does, and x and y move last;
        // another order would bend the curve away from the cubic.
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        x += dfx;
        y += dfy;
    }
}

void CurveTimeline_SetStepped(CurveTimeline* timeline, int32_t frame) {
    Curves_SetStepped(timeline->curves, frame);
}

void CurveTimeline_SetCurve(CurveTimeline* timeline, int32_t frame, float cx1, float cy1, float cx2, float cy2) {
    Curves_SetBezier(timeline->curves, frame, cx1, cy1, cx2, cy2);
}

// Turns the linear share of the way between two keys into the eased share, using the curve that
// starts at key `frame`.
float CurveTimeline_GetCurvePercent(const std::vector<float>& curves, int32_t frame, float percent) {
    percent = percent < 0.0f ? 0.0f : (percent > 1.0f ? 1.0f : percent);
    // A frame without a stored curve is treated as linear.
    if (frame < 0 || size_t(frame + 1) * kCurveSize > curves.size()) return percent;
    size_t i = size_t(frame) * kCurveSize;
    const float type = curves[i];
    if (type == float(CURVE_LINEAR)) return percent;
    // Zero keeps the earlier key's value until the next key is reached.
    if (type == float(CURVE_STEPPED)) return 0.0f;
    ++i;
    float x = 0.0f;
    for (size_t start = i, n = i + kCurveSize - 1; i < n; i += 2) {
        x = curves[i];
        if (x >= percent) {
            float prevX = 0.0f, prevY = 0.0f;
            if (i != start) {
                prevX = curves[i - 2];
                prevY = curves[i - 1];
            }
            // Straight line between the stored points on either side, or from (0,0) before the
            // first. Points (0.1, 0.05) and (0.2, 0.15) turn 0.15 into 0.05 + 0.1 * 0.05 / 0.1 =
            // 0.1.
            return prevY + (curves[i + 1] - prevY) * (percent - prevX) / (x - prevX);
        }
    }
    // Beyond the last stored point the line runs on to (1,1). The index is now one past the block,
    // so i - 1 is the last y, and x is below percent and therefore below 1, which keeps the
    // divisor above zero.
    const float y = curves[i - 1];
    return y + (1.0f - y) * (percent - x) / (1.0f - x);
}

float CurveTimeline_GetCurvePercent(const CurveTimeline* timeline, int32_t frame, float percent) {
    return CurveTimeline_GetCurvePercent(timeline->curves, frame, percent);
}

void CurveTimeline::Apply(Skeleton* skeleton, float, float time, EventList*, float alpha) const {
    const int32_t count = int32_t(frames.size());
    // Before the first key the pose is left untouched; the negated comparison also turns away a
    // NaN time.
    if (count == 0 || width <= 0 || !(time >= frames[0])) return;

    // The key values in force at `time`: the last frame's after the end, else interpolated.
    float values[4] = {0, 0, 0, 0};
    // The keys on both sides are kept beside the blended values because rotation must wrap their
    // difference and the bend direction must not be interpolated.
    float previous[4] = {0, 0, 0, 0};
    float next[4] = {0, 0, 0, 0};
    float percent = 1.0f;
    // The widest entry of kCurveFrameWidths leaves four values, exactly what these arrays hold; a
    // wider kind needs larger arrays.
    const int32_t valueCount = width - 1;
    const bool afterEnd = time >= frames[size_t(count - width)];
    int32_t frame = count - width;
    if (afterEnd) {
        for (int32_t k = 0; k < valueCount; ++k) previous[k] = next[k] = values[k] = frames[size_t(frame + 1 + k)];
    } else {
        frame = Timeline_Search(frames.data(), count, time, width);
        const float frameTime = frames[size_t(frame)];
        const float prevTime = frames[size_t(frame - width)];
        // The curve is numbered by the key before the time. For keys at 1 and 3 and time 1.5 the
        // linear share is 1 - (-1.5 / -2) = 0.25.
        percent = CurveTimeline_GetCurvePercent(curves, frame / width - 1,
                                                1.0f - (time - frameTime) / (prevTime - frameTime));
        for (int32_t k = 0; k < valueCount; ++k) {
            previous[k] = frames[size_t(frame - width + 1 + k)];
            next[k] = frames[size_t(frame + 1 + k)];
            values[k] = previous[k] + (next[k] - previous[k]) * percent;
        }
    }

    switch (kind) {
    case TIMELINE_ROTATE: {
        Bone* bone = At(skeleton->bones, targetIndex);
        if (bone == nullptr) return;
        float angle = previous[0];
        // Turns the short way round: from 170 to -170 the difference -340 wraps to 20, so halfway
        // is 180 and not 0.
        if (!afterEnd) angle = previous[0] + WrapDegrees(next[0] - previous[0]) * percent;
        // The key is an offset from the setup rotation. Wrapping the distance from the current
        // rotation makes the alpha blend take the short way too.
        const float r = WrapDegrees(bone->data->rotation + angle - bone->rotation);
        bone->rotation += r * alpha;
        return;
    }
    case TIMELINE_TRANSLATE: {
        Bone* bone = At(skeleton->bones, targetIndex);
        if (bone == nullptr) return;
        // The key is an offset from the setup position. With setup 10, key 5, current 11 and alpha
        // 0.5, x becomes 11 + (15 - 11) * 0.5 = 13.
        bone->x += (bone->data->x + values[0] - bone->x) * alpha;
        bone->y += (bone->data->y + values[1] - bone->y) * alpha;
        return;
    }
    case TIMELINE_SCALE: {
        Bone* bone = At(skeleton->bones, targetIndex);
        if (bone == nullptr) return;
        // Scale keys are factors of the setup scale, unlike the offsets of the other bone
        // timelines: setup 2 and key 1.5 aim at 3.
        bone->scaleX += (bone->data->scaleX * values[0] - bone->scaleX) * alpha;
        bone->scaleY += (bone->data->scaleY * values[1] - bone->scaleY) * alpha;
        return;
    }
    case TIMELINE_SHEAR: {
        Bone* bone = At(skeleton->bones, targetIndex);
        if (bone == nullptr) return;
        bone->shearX += (bone->data->shearX + values[0] - bone->shearX) * alpha;
        bone->shearY += (bone->data->shearY + values[1] - bone->shearY) * alpha;
        return;
    }
    case TIMELINE_COLOR: {
        Slot* slot = At(skeleton->slots, targetIndex);
        if (slot == nullptr) return;
        float* channels[4] = {&slot->r, &slot->g, &slot->b, &slot->a};
        // Colour keys replace the slot colour and ignore its setup colour; at full alpha the key
        // is assigned directly, so no rounding creeps in.
        for (int k = 0; k < 4; ++k) {
            if (alpha < 1.0f) {
                *channels[k] += (values[k] - *channels[k]) * alpha;
            } else {
                *channels[k] = values[k];
            }
        }
        return;
    }
    case TIMELINE_IK: {
        IkConstraint* constraint = At(skeleton->ikConstraints, targetIndex);
        if (constraint == nullptr) return;
        constraint->mix += (values[0] - constraint->mix) * alpha;
        // The bend direction switches at its key: it comes from the earlier key and takes no part
        // in the alpha blend.
        const float bend = previous[1];
        // Converting a float outside the int32_t range is undefined in C++, so such a value, or a
        // non-finite one, becomes 0.
        constraint->bendDirection = std::isfinite(bend) && std::fabs(bend) < 2147483648.0f ? int32_t(bend) : 0;
        return;
    }
    case TIMELINE_TRANSFORM: {
        TransformConstraint* constraint = At(skeleton->transformConstraints, targetIndex);
        if (constraint == nullptr) return;
        // Constraint keys are absolute values, so no setup value is added to them.
        constraint->rotateMix += (values[0] - constraint->rotateMix) * alpha;
        constraint->translateMix += (values[1] - constraint->translateMix) * alpha;
        constraint->scaleMix += (values[2] - constraint->scaleMix) * alpha;
        constraint->shearMix += (values[3] - constraint->shearMix) * alpha;
        return;
    }
    case TIMELINE_PATH_POSITION: {
        PathConstraint* constraint = At(skeleton->pathConstraints, targetIndex);
        if (constraint != nullptr) constraint->position += (values[0] - constraint->position) * alpha;
        return;
    }
    case TIMELINE_PATH_SPACING: {
        PathConstraint* constraint = At(skeleton->pathConstraints, targetIndex);
        if (constraint != nullptr) constraint->spacing += (values[0] - constraint->spacing) * alpha;
        return;
    }
    case TIMELINE_PATH_MIX: {
        PathConstraint* constraint = At(skeleton->pathConstraints, targetIndex);
        if (constraint == nullptr) return;
        constraint->rotateMix += (values[0] - constraint->rotateMix) * alpha;
        constraint->translateMix += (values[1] - constraint->translateMix) * alpha;
        return;
    }
    default:
        return;
    }
}

// Each of these creators pairs a kind with its width from the table, which must agree with what
// the switch in Apply reads. The keys are zero until set.
CurveTimeline* RotateTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_ROTATE, CurveFrameWidth(TIMELINE_ROTATE));
}
CurveTimeline* TranslateTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_TRANSLATE, CurveFrameWidth(TIMELINE_TRANSLATE));
}
CurveTimeline* ScaleTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_SCALE, CurveFrameWidth(TIMELINE_SCALE));
}
CurveTimeline* ShearTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_SHEAR, CurveFrameWidth(TIMELINE_SHEAR));
}
CurveTimeline* ColorTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_COLOR, CurveFrameWidth(TIMELINE_COLOR));
}
CurveTimeline* IkConstraintTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_IK, CurveFrameWidth(TIMELINE_IK));
}
CurveTimeline* TransformConstraintTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_TRANSFORM, CurveFrameWidth(TIMELINE_TRANSFORM));
}
CurveTimeline* PathPositionTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_PATH_POSITION, CurveFrameWidth(TIMELINE_PATH_POSITION));
}
CurveTimeline* PathSpacingTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_PATH_SPACING, CurveFrameWidth(TIMELINE_PATH_SPACING));
}
CurveTimeline* PathMixTimeline_Create(int32_t frameCount) {
    return new CurveTimeline(frameCount, TIMELINE_PATH_MIX, CurveFrameWidth(TIMELINE_PATH_MIX));
}

namespace {

// Writes one key as its time followed by its values: key 2 of a width 3 timeline takes floats 6 to
// 8. A key that does not fit is dropped without a report.
void SetCurveFrame(CurveTimeline* timeline, int32_t frame, float time, std::initializer_list<float> values) {
    const size_t at = size_t(frame) * size_t(timeline->width);
    if (frame < 0 || at + values.size() + 1 > timeline->frames.size()) return;
    timeline->frames[at] = time;
    size_t k = at + 1;
    for (float value : values) timeline->frames[k++] = value;
}

} // namespace

void RotateTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float angle) {
    SetCurveFrame(timeline, frame, time, {angle});
}
// Scale and shear timelines have the same key layout, so this setter fits them as well.
void TranslateTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float x, float y) {
    SetCurveFrame(timeline, frame, time, {x, y});
}
void ColorTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float r, float g, float b, float a) {
    SetCurveFrame(timeline, frame, time, {r, g, b, a});
}
void IkConstraintTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float mix,
                                   int32_t bendDirection) {
    // The direction is stored as a float among the other key values, and Apply turns it back into
    // an integer.
    SetCurveFrame(timeline, frame, time, {mix, float(bendDirection)});
}
void TransformConstraintTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float rotateMix,
                                          float translateMix, float scaleMix, float shearMix) {
    SetCurveFrame(timeline, frame, time, {rotateMix, translateMix, scaleMix, shearMix});
}
// Path spacing timelines share this layout of one time and one value.
void PathPositionTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float value) {
    SetCurveFrame(timeline, frame, time, {value});
}
void PathMixTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float rotateMix, float translateMix) {
    SetCurveFrame(timeline, frame, time, {rotateMix, translateMix});
}

// --- attachments ---------------------------------------------------------------------------------

AttachmentTimeline::AttachmentTimeline(int32_t frameCount) : Timeline(TIMELINE_ATTACHMENT) {
    frames.assign(size_t(FramesOf(frameCount)), 0.0f);
    // Names run parallel to the key times; an entry without a name means that the slot shows
    // nothing.
    attachmentNames.resize(frames.size());
}

float AttachmentTimeline::LastFrameTime() const {
    return frames.empty() ? 0.0f : frames.back();
}

void AttachmentTimeline::Apply(Skeleton* skeleton, float, float time, EventList*, float) const {
    if (frames.empty() || !(time >= frames[0])) return;
    Slot* slot = At(skeleton->slots, slotIndex);
    if (slot == nullptr) return;
    const std::optional<std::string>& name = attachmentNames[size_t(KeyAt(frames, time))];
    // Attachments cannot be blended, so the key in force applies whatever the alpha is. The name
    // is looked up at each call, so the outcome depends on the skeleton it is applied to.
    Slot_SetAttachment(slot, name ? Skeleton_GetAttachment(skeleton, slotIndex, name->c_str()) : nullptr);
}

AttachmentTimeline* AttachmentTimeline_Create(int32_t frameCount) {
    return new AttachmentTimeline(frameCount);
}

void AttachmentTimeline_SetFrame(AttachmentTimeline* timeline, int32_t frame, float time, const char* name) {
    if (frame < 0 || size_t(frame) >= timeline->frames.size()) return;
    timeline->frames[size_t(frame)] = time;
    // The text is copied; a null name becomes an empty entry, which clears the slot when applied.
    timeline->attachmentNames[size_t(frame)] = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
}

// --- events --------------------------------------------------------------------------------------

EventTimeline::EventTimeline(int32_t frameCount) : Timeline(TIMELINE_EVENT) {
    frames.assign(size_t(FramesOf(frameCount)), 0.0f);
    events.assign(frames.size(), nullptr);
}

EventTimeline::~EventTimeline() {
    // The timeline owns the events of its keys, so they end with it.
    for (Event* event : events) Event_Dispose(event);
}

float EventTimeline::LastFrameTime() const {
    return frames.empty() ? 0.0f : frames.back();
}

void EventTimeline::Apply(Skeleton*, float lastTime, float time, EventList* fired, float) const {
    // Without a list to collect into there is nothing to do, as events do not change the skeleton.
    if (fired == nullptr || frames.empty()) return;
    const int32_t count = int32_t(frames.size());
    // Fires the keys whose time t has from < t <= to.
    auto fire = [&](float from, float to, bool checkEnd) {
        // Once the last key has been passed nothing is left to fire; the search would otherwise
        // answer with the last key and fire it again on each call.
        if (checkEnd && from >= frames[size_t(count - 1)]) return;
        if (to < frames[0]) return;
        int32_t frame = 0;
        if (!(from < frames[0])) {
            // The first key strictly after the last time, so a key exactly on it, already fired by
            // the step before, is not repeated: keys 0, 0.5, 1 from 0.5 to 1 fire only the last.
            frame = Timeline_SearchSingle(frames.data(), count, from);
            const float frameTime = frames[size_t(frame)];
            // Keys that share one time fire together.
            while (frame > 0 && frames[size_t(frame - 1)] == frameTime) --frame;
        }
        for (; frame < count && to >= frames[size_t(frame)]; ++frame) {
            // The list receives pointers to events the timeline still owns, so they must not be
            // used after the animation is disposed.
            if (events[size_t(frame)] != nullptr) fired->push_back(events[size_t(frame)]);
        }
    };
    if (lastTime > time) {
        // The loop wrapped: the keys after the last time, then those from the start.
        fire(lastTime, 2147483648.0f, true);
        // The lower bound is exclusive, so it starts at -1 to include a key at time 0. With keys
        // at 0 and 1.9, going from 1.8 to 0.1 fires the 1.9 key above and the 0 key here.
        fire(-1.0f, time, false);
        return;
    }
    // Equal times fire nothing, so applying the same moment twice does not repeat an event.
    fire(lastTime, time, true);
}

EventTimeline* EventTimeline_Create(int32_t frameCount) {
    return new EventTimeline(frameCount);
}

// Takes ownership of the event in every case, which is why one for a key that does not exist is
// disposed at once.
void EventTimeline_SetFrame(EventTimeline* timeline, int32_t frame, Event* event) {
    if (frame < 0 || size_t(frame) >= timeline->frames.size()) {
        Event_Dispose(event);
        return;
    }
    // The key time is taken from the event itself, so the event's time must be set before this
    // call.
    timeline->frames[size_t(frame)] = event != nullptr ? event->time : 0.0f;
    Event_Dispose(timeline->events[size_t(frame)]);
    timeline->events[size_t(frame)] = event;
}

// --- draw order ----------------------------------------------------------------------------------

DrawOrderTimeline::DrawOrderTimeline(int32_t frameCount, int32_t slots)
    : Timeline(TIMELINE_DRAW_ORDER), slotCount(slots > 0 ? slots : 0) {
    frames.assign(size_t(FramesOf(frameCount)), 0.0f);
    // An entry without an order stands for the slots in their own sequence, which is what each key
    // has until it is set.
    drawOrders.resize(frames.size());
}

float DrawOrderTimeline::LastFrameTime() const {
    return frames.empty() ? 0.0f : frames.back();
}

void DrawOrderTimeline::Apply(Skeleton* skeleton, float, float time, EventList*, float) const {
    if (frames.empty() || !(time >= frames[0])) return;
    const std::optional<std::vector<int32_t>>& order = drawOrders[size_t(KeyAt(frames, time))];
    const size_t slots = skeleton->slots.size();
    skeleton->drawOrder.resize(slots);
    if (!order) {
        // The draw order points into the skeleton's slot vector, so that vector must not
        // reallocate while the order is in use.
        for (size_t i = 0; i < slots; ++i) skeleton->drawOrder[i] = &skeleton->slots[i];
        return;
    }
    // An order made for another slot count, or naming a slot that is not there, is not applied.
    if (order->size() != slots) return;
    // The whole order is checked before the first entry is written, so a bad index cannot leave
    // the order half changed.
    for (int32_t index : *order)
        if (index < 0 || size_t(index) >= slots) return;
    // The order lists slot indices by drawing position: {2, 0, 1} puts slot 2 first, then 0, then
    // 1.
    for (size_t i = 0; i < slots; ++i) skeleton->drawOrder[i] = &skeleton->slots[size_t((*order)[i])];
}

DrawOrderTimeline* DrawOrderTimeline_Create(int32_t frameCount, int32_t slotCount) {
    return new DrawOrderTimeline(frameCount, slotCount);
}

void DrawOrderTimeline_SetFrame(DrawOrderTimeline* timeline, int32_t frame, float time, const int32_t* order) {
    if (frame < 0 || size_t(frame) >= timeline->frames.size()) return;
    timeline->frames[size_t(frame)] = time;
    if (order == nullptr) {
        timeline->drawOrders[size_t(frame)].reset();
    } else {
        // `order` must hold slotCount entries, which are copied; the timeline's own count is used
        // because the pointer carries no length.
        timeline->drawOrders[size_t(frame)] = std::vector<int32_t>(order, order + timeline->slotCount);
    }
}

// --- deform --------------------------------------------------------------------------------------

DeformTimeline::DeformTimeline(int32_t frameCount, int32_t vertices)
    : Timeline(TIMELINE_DEFORM), vertexCount(vertices > 0 ? vertices : 0) {
    const int32_t count = FramesOf(frameCount);
    curves.assign(size_t(count > 0 ? count - 1 : 0) * kCurveSize, 0.0f);
    frames.assign(size_t(count), 0.0f);
    // vertexCount counts floats, not points: each key has a row of that many, and Apply relies on
    // every row keeping this length.
    frameVertices.assign(size_t(count), std::vector<float>(size_t(vertexCount), 0.0f));
}

float DeformTimeline::LastFrameTime() const {
    return frames.empty() ? 0.0f : frames.back();
}

void DeformTimeline::Apply(Skeleton* skeleton, float, float time, EventList*, float alpha) const {
    Slot* slot = At(skeleton->slots, slotIndex);
    if (slot == nullptr) return;
    // Deform values fit only the mesh they were made for, so they are applied only while the slot
    // shows that attachment or a mesh that inherits from it.
    if (slot->attachment != attachment) {
        // A linked mesh takes its parent's deform keys when it says so.
        const Attachment* shown = slot->attachment;
        if (shown == nullptr || shown->kind != ATTACHMENT_MESH) return;
        const auto* mesh = static_cast<const MeshAttachment*>(shown);
        if (!mesh->inheritDeform || mesh->parentMesh != attachment) return;
    }
    if (frames.empty() || !(time >= frames[0])) return;

    const size_t n = size_t(vertexCount);
    if (slot->deform.size() < n) slot->deform.assign(n, 0.0f);
    // A different count means that the slot's floats belong to another shape, so the key values
    // are taken whole instead of being blended with them.
    if (slot->deformCount != vertexCount) alpha = 1.0f;
    slot->deformCount = vertexCount;
    float* deform = slot->deform.data();

    const size_t count = frames.size();
    // From the last key on its row holds; there is no later key to interpolate towards.
    if (time >= frames[count - 1]) {
        const std::vector<float>& last = frameVertices[count - 1];
        for (size_t i = 0; i < n; ++i) deform[i] = alpha < 1.0f ? deform[i] + (last[i] - deform[i]) * alpha : last[i];
        return;
    }
    const int32_t frame = Timeline_SearchSingle(frames.data(), int32_t(count), time);
    const std::vector<float>& previous = frameVertices[size_t(frame - 1)];
    const std::vector<float>& next = frameVertices[size_t(frame)];
    const float frameTime = frames[size_t(frame)];
    // Same share of the way as in CurveTimeline::Apply, but the times stand alone here, so the
    // search index is already the key number.
    const float percent = CurveTimeline_GetCurvePercent(
        curves, frame - 1, 1.0f - (time - frameTime) / (frames[size_t(frame - 1)] - frameTime));
    for (size_t i = 0; i < n; ++i) {
        const float value = previous[i] + (next[i] - previous[i]) * percent;
        deform[i] = alpha < 1.0f ? deform[i] + (value - deform[i]) * alpha : value;
    }
}

DeformTimeline* DeformTimeline_Create(int32_t frameCount, int32_t vertexCount) {
    return new DeformTimeline(frameCount, vertexCount);
}

void DeformTimeline_SetFrame(DeformTimeline* timeline, int32_t frame, float time, const float* vertices) {
    if (frame < 0 || size_t(frame) >= timeline->frames.size()) return;
    timeline->frames[size_t(frame)] = time;
    // `vertices` must hold vertexCount floats; they are copied over the row without changing its
    // length.
    timeline->frameVertices[size_t(frame)].assign(vertices, vertices + timeline->vertexCount);
}

// --- reservations --------------------------------------------------------------------------------

uint64_t Timeline_ReserveBytes(int32_t kind, int32_t frameCount, int32_t valuesPerKey) {
    const uint64_t frames = uint64_t(FramesOf(frameCount));
    const uint64_t values = uint64_t(valuesPerKey > 0 ? valuesPerKey : 0);
    const uint64_t curves = (frames > 0 ? frames - 1 : 0) * kCurveSize * sizeof(float);
    uint64_t record = 0, perKey = 0;
    switch (kind) {
    case TIMELINE_ATTACHMENT:
        record = sizeof(AttachmentTimeline);
        // Only the string objects are counted; longer texts keep their characters in memory of
        // their own.
        perKey = sizeof(float) + sizeof(std::optional<std::string>);
        break;
    case TIMELINE_EVENT:
        record = sizeof(EventTimeline);
        // Each key may own an event, so a whole Event record is counted beside its pointer.
        perKey = sizeof(float) + sizeof(Event*) + sizeof(Event);
        break;
    case TIMELINE_DRAW_ORDER:
        record = sizeof(DrawOrderTimeline);
        perKey = SaturatingPlus(sizeof(float) + sizeof(std::optional<std::vector<int32_t>>),
                                SaturatingTimes(values, sizeof(int32_t)));
        break;
    case TIMELINE_DEFORM:
        // Curves go into the fixed part because there is one fewer of them than keys.
        record = sizeof(DeformTimeline) + curves;
        perKey = SaturatingPlus(sizeof(float) + sizeof(std::vector<float>), SaturatingTimes(values, sizeof(float)));
        break;
    default:
        record = sizeof(CurveTimeline) + curves;
        // The table width already includes the key's time: ten rotate keys take 10 * 2 floats.
        perKey = uint64_t(CurveFrameWidth(kind)) * sizeof(float);
        break;
    }
    // A size too large for 64 bits stays at the maximum, so it cannot wrap round and pass for a
    // small one.
    return SaturatingPlus(record, SaturatingTimes(frames, perKey));
}

} // namespace spine
