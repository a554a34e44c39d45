// The gesture machinery shared by its source files: touch trackers, the gesture classes, the
// event queue and the helpers that map points and collect instances.
#pragma once

#include "input/Gesture_Main.h"

#include <initializer_list>
#include <memory>
#include <vector>

constexpr int32_t GESTURE_SAMPLES = 64;

struct TouchSample {
    int64_t time = 0;
    int32_t x = 0, y = 0;               // window pixels
    float inchX = 0.0f, inchY = 0.0f;   // the same in inches
    float speedX = 0.0f, speedY = 0.0f; // inches per second since the previous sample
};

struct TouchTracker {
    int32_t device = 0;
    int32_t touchId = 0;
    TouchSample start;
    TouchSample samples[GESTURE_SAMPLES];
    int32_t write = 0; // where the next sample goes
    int32_t count = 0; // samples held (the oldest are dropped past 64)
    bool ended = false;
    int64_t endTime = -1;

    void Add(int64_t time, int32_t x, int32_t y);
    // The sample `back` steps before the newest (0: the newest); requires back < count.
    const TouchSample& Back(int32_t back) const;
    const TouchSample& Newest() const { return Back(0); }
};

// The instance ids a gesture's events reach. Queued events share the gesture's list and keep
// their own count, as many events of one gesture refer to one list.
using GestureInstances = std::shared_ptr<std::vector<int32_t>>;

struct WindowPoint {
    int32_t x = 0, y = 0;
    bool operator==(const WindowPoint& o) const { return x == o.x && y == o.y; }
};

enum GestureState : int32_t {
    GESTURE_STATE_MADE = -2,
    GESTURE_STATE_FINISHED = -1,
    GESTURE_STATE_STARTED = 0,
};

enum GestureKind : int32_t {
    GESTURE_KIND_UNDECIDED = 0,
    GESTURE_KIND_TAP = 1,
    GESTURE_KIND_DOUBLE_TAP = 2,
    GESTURE_KIND_DRAG = 3,
    GESTURE_KIND_PINCH = 4,
    GESTURE_KIND_ROTATE = 5,
};

class CGesture {
public:
    explicit CGesture(int32_t kind);
    virtual ~CGesture() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    GestureInstances instances = std::make_shared<std::vector<int32_t>>();
    int32_t state = GESTURE_STATE_MADE;
    int64_t startTime = 0;
    int64_t lastTime = 0;
};

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int32_t device, WindowPoint at, int64_t now);
    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

protected:
    // Follows the device while its button is down; the first call finds the view under it.
    void Track(int64_t now);
    bool ButtonDown() const;
    // The step's movement in inches.
    float MovementInches() const;
    // Queues an event with the map of (point, previous point); `collectAt` collects its
    // instances afresh at that point, else the list is kept.
    void Queue(int32_t eventKind, WindowPoint point, WindowPoint previousPoint, const WindowPoint* collectAt,
               int32_t tapCount = -1, int32_t isFlick = -1);

    int32_t device;
    int32_t view = -1;
    bool tracked = false;
    WindowPoint current, previous, startPoint;
    WindowPoint movement;
};

class CGestureUnknown final : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t device, WindowPoint at, int64_t now);
    void Update(int64_t now) override;
};

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int32_t device, WindowPoint at, WindowPoint start, int64_t now, int32_t kind = GESTURE_KIND_TAP);
    void Update(int64_t now) override;

protected:
    int32_t tapCount = 0;
    int64_t tapTime = 0;
};

class CGestureDoubleTap final : public CGestureTap {
public:
    CGestureDoubleTap(int32_t device, WindowPoint at, int64_t now);
    void Update(int64_t now) override;
};

class CGestureDrag final : public CSingleFingerGesture {
public:
    CGestureDrag(int32_t device, WindowPoint start, int64_t now);
    void Update(int64_t now) override;
};

class CTwoTouchGesture : public CGesture {
public:
    CTwoTouchGesture(int32_t kind, int32_t touch1, int32_t touch2, int64_t now);
    // The first update starts the gesture; later ones follow the touches until one of them ends.
    void Update(int64_t now) final;
    bool UsesDevice(int32_t device) const override;
    bool UsesTouch(int32_t touchId) const override { return touchId == touch1 || touchId == touch2; }
    int32_t TouchCount() const override { return 2; }

protected:
    // Both trackers, or false when one is missing or has ended.
    bool Trackers(const TouchTracker** first, const TouchTracker** second) const;
    // The start: the centre between the touches, the view under it and the instances there that
    // listen for the first sub-event, then (appended) for the others.
    void Begin(const TouchTracker& first, const TouchTracker& second, std::initializer_list<int32_t> subs);
    // The end: the end event with the trackers' last positions (no map when one is gone).
    void Finish(int32_t endKind);
    virtual void Start(const TouchTracker& first, const TouchTracker& second) = 0;
    virtual void Follow(const TouchTracker& first, const TouchTracker& second) = 0;
    virtual int32_t EndKind() const = 0;
    virtual void QueueEnd(int32_t endKind, const TouchTracker& first, const TouchTracker& second) = 0;
    // The map of the two touches' positions (15 entries) and the centre's six, named `centre`.
    int32_t MakeTouchMap(const TouchTracker& first, const TouchTracker& second, const char* centre) const;
    void Queue(int32_t eventKind, int32_t map);

    int32_t touch1, touch2;
    int32_t view = -1;
    float centreX = 0, centreY = 0; // window pixels, fixed at the start
};

class CGesturePinch final : public CTwoTouchGesture {
public:
    CGesturePinch(int32_t touch1, int32_t touch2, int64_t now);

private:
    void Start(const TouchTracker& first, const TouchTracker& second) override;
    void Follow(const TouchTracker& first, const TouchTracker& second) override;
    int32_t EndKind() const override { return GESTURE_PINCH_END; }
    void QueuePinch(int32_t eventKind, const TouchTracker& first, const TouchTracker& second, float relative,
                    float absolute);
    void QueueEnd(int32_t endKind, const TouchTracker& first, const TouchTracker& second) override {
        QueuePinch(endKind, first, second, 1.0f, 1.0f);
    }
    float startDistance = 0, previousDistance = 0;
};

class CGestureRotate final : public CTwoTouchGesture {
public:
    CGestureRotate(int32_t touch1, int32_t touch2, int64_t now);

private:
    void Start(const TouchTracker& first, const TouchTracker& second) override;
    void Follow(const TouchTracker& first, const TouchTracker& second) override;
    int32_t EndKind() const override { return GESTURE_ROTATE_END; }
    void QueueRotate(int32_t eventKind, const TouchTracker& first, const TouchTracker& second, float relative);
    void QueueEnd(int32_t endKind, const TouchTracker& first, const TouchTracker& second) override {
        QueueRotate(endKind, first, second, 0.0f);
    }
    float startAngle = 0, previousAngle = 0, totalAngle = 0;
};

// ---- shared state and helpers (Gesture_Track.cpp) ---------------------------------------------

std::vector<std::unique_ptr<TouchTracker>>& Gesture_Trackers();
const TouchTracker* Gesture_FindTracker(int32_t touchId);
std::vector<std::unique_ptr<CGesture>>& Gesture_Active();
int32_t Gesture_NextId();
// Adds a gesture to the end of the active list; it is first updated in the next step.
void Gesture_Add(std::unique_ptr<CGesture> gesture);
// Queues an event: the kind, its map and the gesture's current list.
void Gesture_QueueEvent(int32_t kind, int32_t map, const GestureInstances& instances);
// Collects (or with `append` adds) the instances at the window point listening for (13, sub).
void Gesture_CollectInstances(int32_t sub, int32_t x, int32_t y, std::vector<int32_t>& list, bool append);
// Room and GUI positions of a window point (through `view`, -1: through the views).
void Gesture_MapPoint(float x, float y, int32_t view, float* roomX, float* roomY, float* guiX, float* guiY);
// Adds a number to a map.
void Gesture_MapAdd(int32_t map, const char* key, double value);

// The starters of the per-step pass (Gesture_Recognise.cpp).
void Gesture_StartSingleFinger(int64_t now);
void Gesture_StartPinches(int64_t now);
void Gesture_StartRotations(int64_t now);
