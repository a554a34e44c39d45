// The timeline stage: every running timeline moves by its speed and fires the moments it
// passes. Positions and speeds are 32-bit floats, as the instance keeps them.
//
// Moments are fired by index through the dispatcher, which looks the timeline up again for
// each moment, so a moment that deletes or edits its own timeline never leaves the stage
// holding a stale timeline.
#include "world/Event_Dispatch.h"
#include "world/Step_Internal.h"
#include "world/Timeline_Table.h"

namespace {

void FireUpward(CInstance* instance, int32_t timeline, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) Timeline_PerformMoment(instance, instance, timeline, i);
}

// The time of the timeline's last moment; false when the timeline is gone or has no moment.
bool LastMomentTime(int32_t timeline, float* time) {
    const CTimeLine* data = Event_TimelineLookup(timeline);
    if (data == nullptr || data->GetMomentCount() <= 0) return false;
    *time = static_cast<float>(data->GetMomentTime(data->GetMomentCount() - 1));
    return true;
}

void StepTimeline(CInstance* instance, int32_t timeline, const CTimeLine& data) {
    const float p = instance->timeline_position;
    const float s = instance->timeline_speed;
    if (s == 0.0f) {
        // A position assigned since the last step fires the moments it passed, once.
        FireUpward(instance, timeline, data.FirstMomentFrom(instance->timeline_positionprevious),
                   data.FirstMomentFrom(p));
        instance->timeline_positionprevious = p;
        return;
    }
    const float next = p + s;
    if (s > 0.0f) {
        // Moments in [p, p + s).
        FireUpward(instance, timeline, data.FirstMomentFrom(p), data.FirstMomentFrom(next));
    } else {
        // Moments in (p + s, p], downward. The walk stops at the last moment at or before
        // p + s, so a moment lying strictly between p + s and p is never skipped when no
        // moment sits exactly at p + s.
        const int32_t stop = data.LastMomentUpTo(next);
        for (int32_t i = data.LastMomentUpTo(p); i > stop; --i) Timeline_PerformMoment(instance, instance, timeline, i);
    }
    if (instance->timeline_position == p) instance->timeline_position = next;
    instance->timeline_positionprevious = p;
    if (!instance->timeline_loop) return;
    float last = 0.0f;
    if (!LastMomentTime(timeline, &last)) return;
    if (s > 0.0f && instance->timeline_position > last) instance->timeline_position = 0.0f;
    if (s < 0.0f && instance->timeline_position < 0.0f) instance->timeline_position = last;
}

} // namespace

void Run_StepTimelines() {
    const uint64_t stage = Instance_BeginStage();
    InstanceList* active = Instance_RoomLists().active;
    if (active == nullptr) return;
    for (CInstance* instance = active->first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (Step_Live(instance) && Instance_InStage(instance, stage) && instance->timeline_running &&
            instance->timeline_index >= 0) {
            const int32_t timeline = instance->timeline_index;
            const CTimeLine* data = Event_TimelineLookup(timeline);
            if (data != nullptr && data->GetMomentCount() > 0) StepTimeline(instance, timeline, *data);
        }
        instance = following;
    }
}
