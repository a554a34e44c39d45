// Animations: a named list of timelines with a duration in seconds. Each timeline holds keyed
// frames for one property of one target (a bone, a slot, a constraint, the draw order or the
// event list) and, applied at a time, writes the interpolated value into a skeleton, weighted by
// an alpha for mixing.
//
// Curve timelines keep their frames as reals, `width` reals per frame (the time first), and for
// every frame but the last a curve of 19 reals: the kind (0 linear, 1 stepped, 2 Bezier) and,
// for a Bezier, nine (x, y) samples taken once when the curve is set. Frames are found by binary
// search. A timeline without frames does nothing, and one whose target index lies outside the
// skeleton's bones, slots or constraints does nothing either.
#pragma once

#include "skeleton/Spine_SkeletonData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spine {

struct Skeleton;
struct VertexAttachment;

enum TimelineKind : int32_t {
    TIMELINE_SCALE = 0,
    TIMELINE_ROTATE = 1,
    TIMELINE_TRANSLATE = 2,
    TIMELINE_SHEAR = 3,
    TIMELINE_COLOR = 4,
    TIMELINE_ATTACHMENT = 5,
    TIMELINE_EVENT = 6,
    TIMELINE_DRAW_ORDER = 7,
    TIMELINE_DEFORM = 8,
    TIMELINE_IK = 9,
    TIMELINE_TRANSFORM = 10,
    TIMELINE_PATH_POSITION = 11,
    TIMELINE_PATH_SPACING = 12,
    TIMELINE_PATH_MIX = 13,
};

enum CurveKind : int32_t { CURVE_LINEAR = 0, CURVE_STEPPED = 1, CURVE_BEZIER = 2 };
constexpr int32_t kCurveSize = 19;

// Fired events are appended to a list the caller owns; it grows as needed.
using EventList = std::vector<Event*>;

struct Timeline {
    explicit Timeline(int32_t timelineKind) : kind(timelineKind) {}
    virtual ~Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    virtual void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const = 0;
    // The time of the last key (0 without keys).
    virtual float LastFrameTime() const = 0;

    int32_t kind;
};

struct CurveTimeline : Timeline {
    CurveTimeline(int32_t frameCount, int32_t timelineKind, int32_t frameWidth);
    void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const override;
    float LastFrameTime() const override;
    int32_t FrameCount() const { return width > 0 ? int32_t(frames.size()) / width : 0; }

    int32_t width;
    std::vector<float> curves; // (frames - 1) x 19
    std::vector<float> frames; // frames x width
    int32_t targetIndex = 0;   // bone, slot or constraint index
};

struct AttachmentTimeline : Timeline {
    explicit AttachmentTimeline(int32_t frameCount);
    void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const override;
    float LastFrameTime() const override;

    std::vector<float> frames;
    int32_t slotIndex = 0;
    std::vector<std::optional<std::string>> attachmentNames;
};

struct EventTimeline : Timeline {
    explicit EventTimeline(int32_t frameCount);
    ~EventTimeline() override;
    void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const override;
    float LastFrameTime() const override;

    std::vector<float> frames;
    std::vector<Event*> events; // owned, one per frame
};

struct DrawOrderTimeline : Timeline {
    DrawOrderTimeline(int32_t frameCount, int32_t slots);
    void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const override;
    float LastFrameTime() const override;

    std::vector<float> frames;
    std::vector<std::optional<std::vector<int32_t>>> drawOrders; // none: the setup order
    int32_t slotCount;
};

struct DeformTimeline : Timeline {
    DeformTimeline(int32_t frameCount, int32_t vertices);
    void Apply(Skeleton* skeleton, float lastTime, float time, EventList* events, float alpha) const override;
    float LastFrameTime() const override;

    std::vector<float> curves;
    std::vector<float> frames;
    int32_t vertexCount;
    std::vector<std::vector<float>> frameVertices;
    int32_t slotIndex = 0;
    const VertexAttachment* attachment = nullptr;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline*> timelines; // owned
};

Animation* Animation_Create(const char* name, int32_t timelineCount);
void Animation_Dispose(Animation* animation);
// Applies every timeline at full weight; with `loop` and a duration other than 0 the times wrap.
void Animation_Apply(const Animation* animation, Skeleton* skeleton, float lastTime, float time, bool loop,
                     EventList* events);
void Animation_Mix(const Animation* animation, Skeleton* skeleton, float lastTime, float time, bool loop,
                   EventList* events, float alpha);

void Timeline_Dispose(Timeline* timeline);

// Curves of any timeline that keeps them (curve timelines and deform timelines).
void Curves_SetStepped(std::vector<float>& curves, int32_t frame);
void Curves_SetBezier(std::vector<float>& curves, int32_t frame, float cx1, float cy1, float cx2, float cy2);
void CurveTimeline_SetLinear(CurveTimeline* timeline, int32_t frame);
void CurveTimeline_SetStepped(CurveTimeline* timeline, int32_t frame);
void CurveTimeline_SetCurve(CurveTimeline* timeline, int32_t frame, float cx1, float cy1, float cx2, float cy2);
float CurveTimeline_GetCurvePercent(const std::vector<float>& curves, int32_t frame, float percent);
float CurveTimeline_GetCurvePercent(const CurveTimeline* timeline, int32_t frame, float percent);

CurveTimeline* RotateTimeline_Create(int32_t frameCount);
CurveTimeline* TranslateTimeline_Create(int32_t frameCount);
CurveTimeline* ScaleTimeline_Create(int32_t frameCount);
CurveTimeline* ShearTimeline_Create(int32_t frameCount);
CurveTimeline* ColorTimeline_Create(int32_t frameCount);
CurveTimeline* IkConstraintTimeline_Create(int32_t frameCount);
CurveTimeline* TransformConstraintTimeline_Create(int32_t frameCount);
CurveTimeline* PathPositionTimeline_Create(int32_t frameCount);
CurveTimeline* PathSpacingTimeline_Create(int32_t frameCount);
CurveTimeline* PathMixTimeline_Create(int32_t frameCount);

// Frame setters write a frame's time and values; an index outside the frames does nothing.
void RotateTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float angle);
void TranslateTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float x, float y);
void ColorTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float r, float g, float b, float a);
void IkConstraintTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float mix,
                                   int32_t bendDirection);
void TransformConstraintTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float rotateMix,
                                          float translateMix, float scaleMix, float shearMix);
void PathPositionTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float value);
void PathMixTimeline_SetFrame(CurveTimeline* timeline, int32_t frame, float time, float rotateMix, float translateMix);

AttachmentTimeline* AttachmentTimeline_Create(int32_t frameCount);
void AttachmentTimeline_SetFrame(AttachmentTimeline* timeline, int32_t frame, float time, const char* name);
EventTimeline* EventTimeline_Create(int32_t frameCount);
// Takes the event (the frame's time is the event's).
void EventTimeline_SetFrame(EventTimeline* timeline, int32_t frame, Event* event);
DrawOrderTimeline* DrawOrderTimeline_Create(int32_t frameCount, int32_t slotCount);
// `order` holds slotCount slot indices, or is null for the setup order.
void DrawOrderTimeline_SetFrame(DrawOrderTimeline* timeline, int32_t frame, float time, const int32_t* order);
DeformTimeline* DeformTimeline_Create(int32_t frameCount, int32_t vertexCount);
// `vertices` holds vertexCount reals.
void DeformTimeline_SetFrame(DeformTimeline* timeline, int32_t frame, float time, const float* vertices);

// What a timeline of `kind` with `frameCount` keys reserves, in bytes: its record, its keys'
// times and values, its curves and, for a deform or draw-order timeline, `valuesPerKey` more
// values for every key (the attachment's vertices, the order of the slots). Readers that bound
// what they reserve count it before they create the timeline. Saturates at UINT64_MAX.
uint64_t Timeline_ReserveBytes(int32_t kind, int32_t frameCount, int32_t valuesPerKey);

// The index of the first value of the frame after `target` (frames of `step` values).
int32_t Timeline_Search(const float* values, int32_t valuesLength, float target, int32_t step);
int32_t Timeline_SearchSingle(const float* values, int32_t valuesLength, float target);

} // namespace spine
