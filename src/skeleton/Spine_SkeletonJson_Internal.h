// What the two halves of the skeleton JSON reader share: error recording, curves and the
// animation reader.
#pragma once

#include "skeleton/Spine_Json.h"
#include "skeleton/Spine_SkeletonJson.h"

#include <string>

namespace spine {

struct Animation;
struct CurveTimeline;
struct SkeletonData;

// The text, or "" for none.
inline const char* SkeletonJson_OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Records "message + value" (cut to 255 characters) as the reader's error and reports it.
void SkeletonJson_SetError(SkeletonJson* json, const char* message, const char* value);
// Counts `bytes` into the read's reservations; false, after recording "Skeleton data too large: "
// with the name, when the total would pass kSkeletonJsonMaxReserve.
bool SkeletonJson_Reserve(SkeletonJson* json, uint64_t bytes, const char* name);
// The frame's "curve": "stepped", or four numbers of a Bezier; anything else leaves it linear.
void SkeletonJson_ReadCurve(const Json* frame, CurveTimeline* timeline, int32_t frameIndex);
void SkeletonJson_ReadCurve(const Json* frame, std::vector<float>& curves, int32_t frameIndex);
// An animation of the data, or null after recording an error.
Animation* SkeletonJson_ReadAnimation(SkeletonJson* json, const Json* root, SkeletonData* data);

} // namespace spine
