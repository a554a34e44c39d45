// The per-step gesture pass: touch trackers, the event queue and its dispatch, and the helpers
// the recognisers share.
#include "input/Gesture_Internal.h"

#include "core/Support_Timer.h"
#include "ds/Async_Requests.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Step_Internal.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the gesture step and owns everything that lasts between steps: settings, touch trackers,
// active gestures, the event queue and the id counters. IO_ProcessTouch samples the touches first,
// so that gestures see fresh positions, then lets each gesture update and queue events, and
// performs those events only after all the updates. Finished gestures are removed before new ones
// are started from the touches left over. Queued maps outlive their dispatch and are destroyed at
// the start of the next pass or by Gesture_Reset.
struct GestureTrackEvent {
    int32_t kind;
    int32_t map;
    GestureInstances instances;
    size_t count;
};

GestureSettings s_settings;
std::vector<std::unique_ptr<TouchTracker>> s_trackers;
std::vector<std::unique_ptr<CGesture>> s_active;
std::vector<GestureTrackEvent> s_gestureQueue;
int32_t s_nextTouchId = 0;
int32_t s_nextGestureId = 0;

// The queue owns its maps, so they are destroyed here before the entries that hold their ids are
// dropped.
void EmptyQueue() {
    for (GestureTrackEvent& event : s_gestureQueue) Async_MapDestroy(event.map);
    s_gestureQueue.clear();
}

// The order matters: trackers that ended last pass go first, so a device pressed again gets a new
// tracker and a new touch id.
void UpdateTrackers(int64_t now) {
    s_trackers.erase(std::remove_if(s_trackers.begin(), s_trackers.end(),
                                    [](const std::unique_ptr<TouchTracker>& t) { return t->ended; }),
                     s_trackers.end());
    for (auto& tracker : s_trackers) {
        if (IO_MouseDown(1, tracker->device)) {
            tracker->Add(now, IO_GetMouseRawX(tracker->device), IO_GetMouseRawY(tracker->device));
        } else {
            // The tracker is only marked here and keeps its samples until the next pass, so
            // two-touch gestures can still read the last positions for their end events.
            tracker->ended = true;
            tracker->endTime = now;
        }
    }
    for (int32_t device = 0; device < IO_MOUSE_DEVICES; ++device) {
        if (!IO_MouseDown(1, device)) continue;
        const bool tracked =
            std::any_of(s_trackers.begin(), s_trackers.end(),
                        [device](const std::unique_ptr<TouchTracker>& t) { return t->device == device; });
        if (tracked) continue;
        auto tracker = std::make_unique<TouchTracker>();
        tracker->device = device;
        tracker->touchId = s_nextTouchId++;
        tracker->Add(now, IO_GetMouseRawX(device), IO_GetMouseRawY(device));
        // Copied after Add, which works out the position in inches that the pinch test measures
        // from.
        tracker->start = tracker->Newest();
        s_trackers.push_back(std::move(tracker));
    }
}

bool Listens(const CInstance* instance, int32_t sub) {
    return instance->object != nullptr && instance->object->HasEvent(EVENT_TYPE_GESTURE, sub);
}

// For each event the collected instances come first, then the listeners of the global form.
// event_data holds the map only while these run and is -1 afterwards.
void DispatchEvents() {
    int32_t& eventData = Variable_InstanceState().event_data;
    for (const GestureTrackEvent& event : s_gestureQueue) {
        eventData = event.map;
        const uint64_t stage = Instance_BeginStage();
        const std::vector<int32_t>& ids = *event.instances;
        // Stops at the length recorded when the event was queued, so ids a gesture appended later,
        // as a drag does for its flick, don't receive the earlier event.
        const size_t count = std::min(event.count, ids.size());
        for (size_t i = 0; i < count; ++i) {
            // Ids are looked up afresh each time because an earlier handler may have destroyed the
            // instance.
            CInstance* instance = CInstance::Find(ids[i]);
            if (instance == nullptr || !Step_Live(instance) || !Instance_InStage(instance, stage)) continue;
            // A gesture collects one list for several kinds, so an instance in it may not handle
            // this one.
            if (Listens(instance, event.kind)) Event_Perform(instance, instance, EVENT_TYPE_GESTURE, event.kind);
        }
        const int32_t global = Gesture_EventSub(event.kind, true);
        Step_ForListedInstances(EVENT_TYPE_GESTURE, global, stage, [global](CInstance* instance) {
            Event_Perform(instance, instance, EVENT_TYPE_GESTURE, global);
        });
        eventData = -1;
    }
}

} // namespace

void TouchTracker::Add(int64_t time, int32_t x, int32_t y) {
    TouchSample sample;
    sample.time = time;
    sample.x = x;
    sample.y = y;
    sample.inchX = static_cast<float>(x) / Input_DpiX();
    sample.inchY = static_cast<float>(y) / Input_DpiY();
    if (count > 0) {
        const TouchSample& last = Newest();
        const int64_t elapsed = time - last.time;
        if (elapsed > 0) {
            const float seconds = static_cast<float>(elapsed) / 1000000.0f;
            sample.speedX = (sample.inchX - last.inchX) / seconds;
            sample.speedY = (sample.inchY - last.inchY) / seconds;
        }
    }
    // The samples form a ring: once it is full, each new one overwrites the oldest and count stays
    // at GESTURE_SAMPLES.
    samples[write] = sample;
    write = (write + 1) % GESTURE_SAMPLES;
    if (count < GESTURE_SAMPLES) ++count;
}

const TouchSample& TouchTracker::Back(int32_t back) const {
    // 0 is the newest sample, and back must be below count. Adding twice the ring size keeps the
    // left side of % from going negative: with write and back both 0, the index is the last slot.
    return samples[(write - 1 - back + 2 * GESTURE_SAMPLES) % GESTURE_SAMPLES];
}

GestureSettings& Gesture_Settings() {
    return s_settings;
}

int32_t Gesture_EventSub(int32_t kind, bool global) {
    if (kind < GESTURE_TAP || kind > GESTURE_ROTATE_END) return -1;
    return global ? kind + 64 : kind;
}

float Gesture_DistanceInches(float dx, float dy) {
    // Each axis uses its own density, so the two are converted before the length is taken.
    const float x = dx / Input_DpiX();
    const float y = dy / Input_DpiY();
    return std::sqrt(x * x + y * y);
}

std::vector<std::unique_ptr<TouchTracker>>& Gesture_Trackers() {
    return s_trackers;
}

// Returns null once the tracker has been erased, so holders of a touch id must check.
const TouchTracker* Gesture_FindTracker(int32_t touchId) {
    for (const auto& tracker : s_trackers)
        if (tracker->touchId == touchId) return tracker.get();
    return nullptr;
}

std::vector<std::unique_ptr<CGesture>>& Gesture_Active() {
    return s_active;
}

int32_t Gesture_NextId() {
    return s_nextGestureId++;
}

// Gestures call this from inside Update. The list may reallocate, but the gesture objects
// themselves don't move, so the caller stays valid.
void Gesture_Add(std::unique_ptr<CGesture> gesture) {
    s_active.push_back(std::move(gesture));
}

void Gesture_QueueEvent(int32_t kind, int32_t map, const GestureInstances& instances) {
    s_gestureQueue.push_back({kind, map, instances, instances->size()});
}

// Without append the list is emptied even if nothing is found. With append an instance already
// listed is skipped, so it gets each event once.
void Gesture_CollectInstances(int32_t sub, int32_t x, int32_t y, std::vector<int32_t>& list, bool append) {
    if (!append) list.clear();
    float roomX = 0.0f, roomY = 0.0f;
    Input_WindowToRoom(x, y, &roomX, &roomY);
    const uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(EVENT_TYPE_GESTURE, sub, stage, [&](CInstance* instance) {
        if (!Collision_Point(instance, roomX, roomY, true)) return;
        if (append && std::find(list.begin(), list.end(), instance->id) != list.end()) return;
        list.push_back(instance->id);
    });
}

void Gesture_MapPoint(float x, float y, int32_t view, float* roomX, float* roomY, float* guiX, float* guiY) {
    // Converting a float outside the int range is undefined, so infinite and NaN values become 0
    // and the rest are limited to a billion either way, which fits in 32 bits.
    const int32_t wx = static_cast<int32_t>(std::isfinite(x) ? std::clamp(x, -1e9f, 1e9f) : 0.0f);
    const int32_t wy = static_cast<int32_t>(std::isfinite(y) ? std::clamp(y, -1e9f, 1e9f) : 0.0f);
    Input_WindowToRoomView(view, wx, wy, roomX, roomY);
    Input_WindowToGui(wx, wy, guiX, guiY);
}

void Gesture_MapAdd(int32_t map, const char* key, double value) {
    Async_MapAddReal(map, key, value);
}

void IO_ProcessTouch() {
    if (!Instance_Version2Mode()) return;
    EmptyQueue();
    const int64_t now = Timing_Time();
    UpdateTrackers(now);
    // Gestures started by these updates wait for the next step.
    const size_t count = s_active.size();
    // Goes by index up to a fixed count because Update can add to the list, which would invalidate
    // iterators.
    for (size_t i = 0; i < count; ++i) {
        s_active[i]->Update(now);
        // Set after Update, so that during Update it still holds the time of the previous pass.
        s_active[i]->lastTime = now;
    }
    DispatchEvents();
    // Removal comes before the starters, so a device whose gesture has just ended is free for a
    // new one, while a successor already in the list keeps its device.
    s_active.erase(
        std::remove_if(s_active.begin(), s_active.end(),
                       [](const std::unique_ptr<CGesture>& g) { return g->state == GESTURE_STATE_FINISHED; }),
        s_active.end());
    Gesture_StartSingleFinger(now);
    Gesture_StartPinches(now);
    Gesture_StartRotations(now);
}

void Gesture_Reset() {
    // Destroys the queued maps too; clearing the queue alone would leave them behind.
    EmptyQueue();
    s_trackers.clear();
    s_active.clear();
    s_settings = GestureSettings{};
    s_nextTouchId = 0;
    s_nextGestureId = 0;
}

int32_t Gesture_QueuedCount() {
    return static_cast<int32_t>(s_gestureQueue.size());
}

GestureQueuedEvent Gesture_Queued(int32_t index) {
    // An index out of range gives -1 for both kind and map.
    if (index < 0 || index >= Gesture_QueuedCount()) return {-1, -1};
    return {s_gestureQueue[static_cast<size_t>(index)].kind, s_gestureQueue[static_cast<size_t>(index)].map};
}

int32_t Gesture_ActiveCount() {
    return static_cast<int32_t>(s_active.size());
}
