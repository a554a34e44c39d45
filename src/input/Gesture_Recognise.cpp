// The gesture recognisers: an undecided press becomes a tap or a drag; taps count and become
// double taps; drags end in a flick when released fast enough; two touches moving towards or
// away from each other start a pinch, two touches turning about each other a rotation.
#include "input/Gesture_Internal.h"

#include "ds/Async_Requests.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Turns button state and touch samples into gesture objects that replace one another as a touch
// unfolds. A press begins as CGestureUnknown, which adds a tap or a drag and finishes; a tap can
// in turn add a double tap or a drag. Pinches and rotations start separately, from pairs of live
// trackers. Each object is advanced by Update, reports through a data map queued with
// Gesture_QueueEvent, and ends by setting its state to finished. Instances must be collected
// before an event is queued, because the length of the list is recorded at that moment.
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

const GestureSettings& Settings() {
    return Gesture_Settings();
}

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// An angle change brought into -pi..pi.
double Wrap(double delta) {
    // One correction is enough because both callers subtract angles less than a full turn apart.
    // Going from 350 to 10 degrees gives -340, which becomes +20.
    if (delta > kPi) return delta - kTwoPi;
    if (delta < -kPi) return delta + kTwoPi;
    return delta;
}

// The angle of (x, y) from the y axis, 0..2 pi, going round through positive x.
float VectorAngle(float x, float y) {
    // The length must not be zero, or the division has no meaning; both callers test for it first.
    // (1, 0) gives pi/2 and (-1, 0) gives 3 pi/2. The clamp keeps rounding from pushing the ratio
    // outside the domain of acos.
    const float length = Length(x, y);
    const float angle = std::acos(std::clamp(y / length, -1.0f, 1.0f));
    return x < 0.0f ? static_cast<float>(kTwoPi) - angle : angle;
}

// The suffix goes last in each key: "1" gives posX1, rawposX1 and guiposX1. Raw values are the
// unconverted window pixels.
void AddPosition(int32_t map, const char* suffix, float x, float y, int32_t view) {
    float roomX, roomY, guiX, guiY;
    Gesture_MapPoint(x, y, view, &roomX, &roomY, &guiX, &guiY);
    const std::string s = suffix;
    Gesture_MapAdd(map, ("posX" + s).c_str(), roomX);
    Gesture_MapAdd(map, ("posY" + s).c_str(), roomY);
    Gesture_MapAdd(map, ("rawposX" + s).c_str(), x);
    Gesture_MapAdd(map, ("rawposY" + s).c_str(), y);
    Gesture_MapAdd(map, ("guiposX" + s).c_str(), guiX);
    Gesture_MapAdd(map, ("guiposY" + s).c_str(), guiY);
}

// Here the prefix goes before the name and the axis after it: "midpoint" gives midpointX,
// rawmidpointX and guimidpointX.
void AddCentre(int32_t map, const char* name, float x, float y, int32_t view) {
    float roomX, roomY, guiX, guiY;
    Gesture_MapPoint(x, y, view, &roomX, &roomY, &guiX, &guiY);
    const std::string n = name;
    Gesture_MapAdd(map, (n + "X").c_str(), roomX);
    Gesture_MapAdd(map, (n + "Y").c_str(), roomY);
    Gesture_MapAdd(map, ("raw" + n + "X").c_str(), x);
    Gesture_MapAdd(map, ("raw" + n + "Y").c_str(), y);
    Gesture_MapAdd(map, ("gui" + n + "X").c_str(), guiX);
    Gesture_MapAdd(map, ("gui" + n + "Y").c_str(), guiY);
}

// True if a new two-touch gesture on this pair must not start. Sharing exactly one touch with a
// running pair blocks it whatever the kind, but a pinch and a rotation may run together on the
// same two touches.
bool TwoTouchUses(int32_t kind, int32_t touch1, int32_t touch2, bool sameKindBoth) {
    for (const auto& gesture : Gesture_Active()) {
        if (gesture->TouchCount() != 2) continue;
        const bool uses1 = gesture->UsesTouch(touch1);
        const bool uses2 = gesture->UsesTouch(touch2);
        if (sameKindBoth && gesture->kind == kind && uses1 && uses2) return true;
        if (uses1 != uses2) return true;
    }
    return false;
}

// The live trackers in list order.
std::vector<const TouchTracker*> LiveTrackers() {
    // The pointers are good only until the tracker list is next pruned, so callers use them within
    // one starter pass and store touch ids in the gestures they create.
    std::vector<const TouchTracker*> live;
    for (const auto& tracker : Gesture_Trackers())
        if (!tracker->ended && tracker->count > 0) live.push_back(tracker.get());
    return live;
}

} // namespace

// ---- base classes ------------------------------------------------------------------------------

CGesture::CGesture(int32_t gestureKind) : id(Gesture_NextId()), kind(gestureKind) {}

// Current and previous start equal, so there is no movement until Track has read a later position.
CSingleFingerGesture::CSingleFingerGesture(int32_t gestureKind, int32_t touchDevice, WindowPoint at, int64_t now)
    : CGesture(gestureKind), device(touchDevice), current(at), previous(at), startPoint(at) {
    state = GESTURE_STATE_STARTED;
    startTime = lastTime = now;
}

bool CSingleFingerGesture::ButtonDown() const {
    return IO_MouseDown(1, device);
}

// Does nothing once the button is up, so current, previous and movement keep the values of the
// last held step. The release branches depend on this for the tap position and the flick speed.
void CSingleFingerGesture::Track(int64_t) {
    if (!ButtonDown()) return;
    previous = current;
    current = {IO_GetMouseRawX(device), IO_GetMouseRawY(device)};
    movement = {current.x - previous.x, current.y - previous.y};
    // The view is chosen once, at the first held step, and kept, so room coordinates don't jump
    // between views when the touch crosses a view border.
    if (!tracked) {
        view = Input_ViewUnder(current.x, current.y);
        tracked = true;
    }
}

// Covers only the last tracked step, not the whole way from the start point. A slow touch can
// therefore travel far without passing a distance limit and becomes a drag by time instead.
float CSingleFingerGesture::MovementInches() const {
    return Gesture_DistanceInches(static_cast<float>(movement.x), static_cast<float>(movement.y));
}

void CSingleFingerGesture::Queue(int32_t eventKind, WindowPoint point, WindowPoint previousPoint,
                                 const WindowPoint* collectAt, int32_t tapCount, int32_t isFlick) {
    // A collection point replaces the target list with the instances under it now. Null keeps the
    // list already gathered, which is how a drag goes on reaching the instances it started on.
    if (collectAt != nullptr) Gesture_CollectInstances(eventKind, collectAt->x, collectAt->y, *instances, false);
    const int32_t map = Async_MapCreate();
    float roomX, roomY, guiX, guiY, previousRoomX, previousRoomY, previousGuiX, previousGuiY;
    Gesture_MapPoint(static_cast<float>(point.x), static_cast<float>(point.y), view, &roomX, &roomY, &guiX, &guiY);
    Gesture_MapPoint(static_cast<float>(previousPoint.x), static_cast<float>(previousPoint.y), view, &previousRoomX,
                     &previousRoomY, &previousGuiX, &previousGuiY);
    Gesture_MapAdd(map, "gesture", id);
    Gesture_MapAdd(map, "touch", device);
    Gesture_MapAdd(map, "posX", roomX);
    Gesture_MapAdd(map, "posY", roomY);
    Gesture_MapAdd(map, "rawposX", point.x);
    Gesture_MapAdd(map, "rawposY", point.y);
    Gesture_MapAdd(map, "guiposX", guiX);
    Gesture_MapAdd(map, "guiposY", guiY);
    // Room and GUI differences are taken between two converted points, so they follow the scale of
    // the view; the raw difference stays in window pixels.
    Gesture_MapAdd(map, "diffX", roomX - previousRoomX);
    Gesture_MapAdd(map, "diffY", roomY - previousRoomY);
    Gesture_MapAdd(map, "rawdiffX", point.x - previousPoint.x);
    Gesture_MapAdd(map, "rawdiffY", point.y - previousPoint.y);
    Gesture_MapAdd(map, "guidiffX", guiX - previousGuiX);
    Gesture_MapAdd(map, "guidiffY", guiY - previousGuiY);
    // A negative tap count or flick flag leaves its key out of the map altogether, so the key
    // exists only for the events it applies to.
    if (tapCount >= 0) Gesture_MapAdd(map, "tapcount", tapCount);
    if (isFlick >= 0) Gesture_MapAdd(map, "isflick", isFlick);
    Gesture_QueueEvent(eventKind, map, instances);
}

// ---- single finger -------------------------------------------------------------------------------

CGestureUnknown::CGestureUnknown(int32_t touchDevice, WindowPoint at, int64_t now)
    : CSingleFingerGesture(GESTURE_KIND_UNDECIDED, touchDevice, at, now) {}

// Decides the press: held too long or moved too fast makes a drag, a release before that makes a
// tap. The successor is added in the same step this object finishes, so the device is still in use
// when new presses are looked for.
void CGestureUnknown::Update(int64_t now) {
    Track(now);
    if (ButtonDown()) {
        // Both limits are strict. With the default 160000 microseconds and steps of 16667, a still
        // touch becomes a drag at the tenth update (166670), not the ninth (150003).
        if (now - startTime > Settings().dragTime || MovementInches() > Settings().dragDistance) {
            // The drag gets the original press point rather than the current one, so it picks up
            // the instances that were under the finger when it went down.
            Gesture_Add(std::make_unique<CGestureDrag>(device, startPoint, now));
            state = GESTURE_STATE_FINISHED;
        }
        return;
    }
    auto tap = std::make_unique<CGestureTap>(device, current, startPoint, now);
    Gesture_Add(std::move(tap));
    state = GESTURE_STATE_FINISHED;
}

// The base class sets the start point to the release position, so it is put back to the original
// press here; later presses are measured from it.
CGestureTap::CGestureTap(int32_t touchDevice, WindowPoint at, WindowPoint start, int64_t now, int32_t gestureKind)
    : CSingleFingerGesture(gestureKind, touchDevice, at, now) {
    startPoint = start;
    tapTime = now;
}

// Has two modes. Without tap counting, the tap is held back until a second press can be ruled out;
// with counting, each tap is reported at once and a small state machine waits for more: state 1 is
// released and waiting, state 2 is pressed again.
void CGestureTap::Update(int64_t now) {
    Track(now);
    const GestureSettings& s = Settings();
    const bool down = ButtonDown();
    // Current moves only while the button is down, so after a second press this is the distance of
    // that press from the first one.
    const float fromStart = Gesture_DistanceInches(static_cast<float>(current.x - startPoint.x),
                                                   static_cast<float>(current.y - startPoint.y));
    if (!s.tapCount) {
        const bool inTime = now - startTime <= s.doubleTapTime;
        if (inTime && !down) return;
        // A second press that is near and in time passes to the double tap, and no single tap is
        // queued here. A late or distant one leaves a plain tap with count 1.
        if (inTime && down && fromStart < s.doubleTapDistance) {
            Gesture_Add(std::make_unique<CGestureDoubleTap>(device, current, now));
        } else {
            Queue(GESTURE_TAP, current, previous, &current, 1);
        }
        state = GESTURE_STATE_FINISHED;
        return;
    }
    switch (state) {
    // The first tap is reported on the first update, without waiting to see whether another
    // follows.
    case GESTURE_STATE_STARTED:
        tapCount = 1;
        Queue(GESTURE_TAP, current, previous, &current, tapCount);
        tapTime = now;
        state = 1;
        break;
    case 1:
        // Time runs from the latest tap, so a series can go on as long as each gap stays within
        // the limit.
        if (now - tapTime > s.doubleTapTime) {
            state = GESTURE_STATE_FINISHED;
        } else if (down) {
            if (fromStart < s.doubleTapDistance) {
                tapTime = now;
                state = 2;
                // Only the second press of a series adds a double tap. From the third press on the
                // count is already 2 or more, so further taps raise their count alone.
                if (tapCount == 1) Gesture_Add(std::make_unique<CGestureDoubleTap>(device, current, now));
            } else {
                // This press belongs to a new series. Finishing here frees the device, so the
                // starter can make a fresh undecided press from it in the same pass.
                state = GESTURE_STATE_FINISHED;
            }
        }
        break;
    case 2:
        if (down) {
            // tapTime was set when the button went down, so this measures how long the repeated
            // press has been held.
            if (now - tapTime > s.dragTime || MovementInches() > s.dragDistance) {
                Gesture_Add(std::make_unique<CGestureDrag>(device, startPoint, now));
                state = GESTURE_STATE_FINISHED;
            }
        } else {
            // Two quick taps give tap events with counts 1 and 2, the second beside the double tap
            // event from the object added in state 1.
            ++tapCount;
            Queue(GESTURE_TAP, current, previous, &current, tapCount);
            tapTime = now;
            state = 1;
        }
        break;
    default:
        break;
    }
}

CGestureDoubleTap::CGestureDoubleTap(int32_t touchDevice, WindowPoint at, int64_t now)
    : CGestureTap(touchDevice, at, at, now, GESTURE_KIND_DOUBLE_TAP) {}

// Waits for the second press to be released. A short, still press gives a double tap; a long or
// moving one is not a double tap.
void CGestureDoubleTap::Update(int64_t now) {
    Track(now);
    const GestureSettings& s = Settings();
    if (ButtonDown()) {
        if (now - startTime <= s.dragTime && MovementInches() <= s.dragDistance) return;
        // With tap counting on, the CGestureTap that added this object is still running and makes
        // the drag itself. With it off, that tap has finished without reporting, so the drag and
        // the withheld first tap both come from here.
        if (!s.tapCount) {
            Gesture_Add(std::make_unique<CGestureDrag>(device, startPoint, now));
            Queue(GESTURE_TAP, startPoint, startPoint, &startPoint, 1);
        }
        state = GESTURE_STATE_FINISHED;
        return;
    }
    Queue(GESTURE_DOUBLE_TAP, current, previous, &current);
    state = GESTURE_STATE_FINISHED;
}

CGestureDrag::CGestureDrag(int32_t touchDevice, WindowPoint start, int64_t now)
    : CSingleFingerGesture(GESTURE_KIND_DRAG, touchDevice, start, now) {}

// The first update only announces the drag; movement and release are handled from the next one. A
// touch released in between still gets a drag start before its drag end.
void CGestureDrag::Update(int64_t now) {
    Track(now);
    if (state == GESTURE_STATE_STARTED) {
        std::vector<int32_t>& list = *instances;
        // One list serves the whole drag: the instances under the press point that listen to any
        // of the four events. The first call clears it and the rest append without duplicates, so
        // they keep receiving events after the touch has moved off them.
        Gesture_CollectInstances(GESTURE_DRAG_START, startPoint.x, startPoint.y, list, false);
        for (int32_t sub : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
            Gesture_CollectInstances(sub, startPoint.x, startPoint.y, list, true);
        Queue(GESTURE_DRAG_START, startPoint, startPoint, nullptr);
        state = 1;
        return;
    }
    if (ButtonDown()) {
        // A touch that is held still queues nothing.
        if (!(current == previous)) Queue(GESTURE_DRAGGING, current, previous, nullptr);
        return;
    }
    // lastTime is set after each Update, so this is the time since the previous pass. Movement
    // still holds the last held step: 0.05 inches over 16667 microseconds is about 3 inches per
    // second, above the default limit of 2. A touch that rested in that step has no speed and
    // doesn't flick.
    const double seconds = static_cast<double>(now - lastTime) / 1000000.0;
    const double speed = seconds > 0.0 ? MovementInches() / seconds : 0.0;
    const bool flick = speed > Settings().flickSpeed;
    // Queued before the flick instances are appended, so the recorded length keeps the drag end
    // away from instances found only at the release point.
    Queue(GESTURE_DRAG_END, current, previous, nullptr, -1, flick ? 1 : 0);
    if (flick) {
        Gesture_CollectInstances(GESTURE_FLICK, current.x, current.y, *instances, true);
        Queue(GESTURE_FLICK, current, previous, nullptr);
    }
    state = GESTURE_STATE_FINISHED;
}

// ---- two touches -----------------------------------------------------------------------------------

CTwoTouchGesture::CTwoTouchGesture(int32_t gestureKind, int32_t first, int32_t second, int64_t now)
    : CGesture(gestureKind), touch1(first), touch2(second) {
    // The start event waits for the first Update, by which time one of the touches may already
    // have ended.
    state = GESTURE_STATE_STARTED;
    startTime = lastTime = now;
}

// Goes through the trackers because only touch ids are stored; an id whose tracker has been erased
// matches no device.
bool CTwoTouchGesture::UsesDevice(int32_t device) const {
    const TouchTracker* a = Gesture_FindTracker(touch1);
    const TouchTracker* b = Gesture_FindTracker(touch2);
    return (a != nullptr && a->device == device) || (b != nullptr && b->device == device);
}

bool CTwoTouchGesture::Trackers(const TouchTracker** first, const TouchTracker** second) const {
    *first = Gesture_FindTracker(touch1);
    *second = Gesture_FindTracker(touch2);
    return *first != nullptr && *second != nullptr && !(*first)->ended && !(*second)->ended && (*first)->count > 0 &&
           (*second)->count > 0;
}

// Touch positions are the newest samples, while the centre is the one Begin stored, so the
// midpoint or pivot stays where the gesture started.
int32_t CTwoTouchGesture::MakeTouchMap(const TouchTracker& first, const TouchTracker& second,
                                       const char* centre) const {
    const int32_t map = Async_MapCreate();
    Gesture_MapAdd(map, "gesture", id);
    Gesture_MapAdd(map, "touch1", first.device);
    Gesture_MapAdd(map, "touch2", second.device);
    AddPosition(map, "1", static_cast<float>(first.Newest().x), static_cast<float>(first.Newest().y), view);
    AddPosition(map, "2", static_cast<float>(second.Newest().x), static_cast<float>(second.Newest().y), view);
    AddCentre(map, centre, centreX, centreY, view);
    return map;
}

void CTwoTouchGesture::Queue(int32_t eventKind, int32_t map) {
    Gesture_QueueEvent(eventKind, map, instances);
}

// Must run before the first map is made, since the map needs the centre and view set here. Touches
// at (100, 200) and (300, 400) give the centre (200, 300), and the instances under that point are
// the targets for the whole gesture.
void CTwoTouchGesture::Begin(const TouchTracker& first, const TouchTracker& second,
                             std::initializer_list<int32_t> subs) {
    const TouchSample& a = first.Newest();
    const TouchSample& b = second.Newest();
    centreX = (static_cast<float>(a.x) + static_cast<float>(b.x)) / 2.0f;
    centreY = (static_cast<float>(a.y) + static_cast<float>(b.y)) / 2.0f;
    const int32_t x = static_cast<int32_t>(centreX), y = static_cast<int32_t>(centreY);
    // The first kind replaces the old list and the later ones add to it, leaving one list without
    // duplicates.
    bool append = false;
    for (int32_t sub : subs) {
        Gesture_CollectInstances(sub, x, y, *instances, append);
        append = true;
    }
    view = Input_ViewUnder(x, y);
}

// Drives the derived class: Start once, Follow while both touches live, then Finish with the kind
// from EndKind.
void CTwoTouchGesture::Update(int64_t) {
    const TouchTracker* first = nullptr;
    const TouchTracker* second = nullptr;
    const bool running = Trackers(&first, &second);
    if (state == GESTURE_STATE_STARTED) {
        // A touch lost before the start ends the gesture silently; no end event is sent without a
        // start event.
        if (!running) {
            state = GESTURE_STATE_FINISHED;
            return;
        }
        Start(*first, *second);
        state = 1;
        return;
    }
    if (!running) {
        Finish(EndKind());
        return;
    }
    Follow(*first, *second);
}

// A tracker stays in the list during the pass in which its touch ends, so the end event can still
// carry the last positions. If either is gone, the event is queued with map id -1.
void CTwoTouchGesture::Finish(int32_t endKind) {
    const TouchTracker* a = Gesture_FindTracker(touch1);
    const TouchTracker* b = Gesture_FindTracker(touch2);
    if (a != nullptr && b != nullptr && a->count > 0 && b->count > 0) {
        QueueEnd(endKind, *a, *b);
    } else {
        Queue(endKind, -1);
    }
    state = GESTURE_STATE_FINISHED;
}

CGesturePinch::CGesturePinch(int32_t first, int32_t second, int64_t now)
    : CTwoTouchGesture(GESTURE_KIND_PINCH, first, second, now) {}

void CGesturePinch::QueuePinch(int32_t eventKind, const TouchTracker& first, const TouchTracker& second, float relative,
                               float absolute) {
    const int32_t map = MakeTouchMap(first, second, "midpoint");
    Gesture_MapAdd(map, "relativescale", relative);
    Gesture_MapAdd(map, "absolutescale", absolute);
    Queue(eventKind, map);
}

// Distances are in inches, so a screen with different horizontal and vertical density doesn't
// distort the scale. Both scales are 1 at the start.
void CGesturePinch::Start(const TouchTracker& first, const TouchTracker& second) {
    Begin(first, second, {GESTURE_PINCH_IN, GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END});
    const TouchSample& a = first.Newest();
    const TouchSample& b = second.Newest();
    startDistance = previousDistance = Length(a.inchX - b.inchX, a.inchY - b.inchY);
    QueuePinch(GESTURE_PINCH_START, first, second, 1.0f, 1.0f);
}

void CGesturePinch::Follow(const TouchTracker& first, const TouchTracker& second) {
    // Compares the pixels of the two newest samples; a touch with only one sample counts as still.
    auto moved = [](const TouchTracker& t) {
        return t.count > 1 && !(t.Back(0).x == t.Back(1).x && t.Back(0).y == t.Back(1).y);
    };
    if (!moved(first) && !moved(second)) return;
    const TouchSample& a = first.Newest();
    const TouchSample& b = second.Newest();
    const float d = Length(a.inchX - b.inchX, a.inchY - b.inchY);
    // Absolute scale is against the start and relative scale against the last change. From 2
    // inches at the start, through 2.5, to 3 now gives absolute 1.5 and relative 1.2, a pinch out.
    const float absolute = startDistance != 0.0f ? d / startDistance : 1.0f;
    if (!(previousDistance > 0.0f)) return;
    const float relative = d / previousDistance;
    previousDistance = d;
    // A ratio of exactly 1, as when both touches move in parallel, queues neither event.
    if (relative > 1.0f) QueuePinch(GESTURE_PINCH_OUT, first, second, relative, absolute);
    if (relative < 1.0f) QueuePinch(GESTURE_PINCH_IN, first, second, relative, absolute);
}

CGestureRotate::CGestureRotate(int32_t first, int32_t second, int64_t now)
    : CTwoTouchGesture(GESTURE_KIND_ROTATE, first, second, now) {}

// Angles are kept in radians and turned into degrees only here, on their way into the map.
void CGestureRotate::QueueRotate(int32_t eventKind, const TouchTracker& first, const TouchTracker& second,
                                 float relative) {
    const int32_t map = MakeTouchMap(first, second, "pivot");
    Gesture_MapAdd(map, "relativeangle", relative * kDegreesPerRadian);
    Gesture_MapAdd(map, "absoluteangle", totalAngle * kDegreesPerRadian);
    Queue(eventKind, map);
}

void CGestureRotate::Start(const TouchTracker& first, const TouchTracker& second) {
    Begin(first, second, {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END});
    const TouchSample& a = first.Newest();
    const TouchSample& b = second.Newest();
    const float dx = b.inchX - a.inchX, dy = b.inchY - a.inchY;
    // Two touches on the same point have no direction, so the angle is taken as 0 rather than
    // dividing by a zero length.
    startAngle = previousAngle = Length(dx, dy) > 0.0f ? VectorAngle(dx, dy) : 0.0f;
    QueueRotate(GESTURE_ROTATE_START, first, second, 0.0f);
}

void CGestureRotate::Follow(const TouchTracker& first, const TouchTracker& second) {
    const TouchSample& a = first.Newest();
    const TouchSample& b = second.Newest();
    const float dx = b.inchX - a.inchX, dy = b.inchY - a.inchY;
    // Coinciding touches are skipped and the previous angle kept, so the next change is measured
    // from the last real direction.
    if (Length(dx, dy) == 0.0f) return;
    const float angle = VectorAngle(dx, dy);
    if (angle == previousAngle) return;
    // Wrapping keeps a step across the zero direction small: from 6.2 to 0.1 radians is -6.1,
    // which becomes about +0.18.
    const float delta = static_cast<float>(Wrap(static_cast<double>(angle) - previousAngle));
    // The total is a sum of steps and is not wrapped, so it can pass a full turn.
    totalAngle += delta;
    previousAngle = angle;
    QueueRotate(GESTURE_ROTATING, first, second, delta);
}

// ---- starters -------------------------------------------------------------------------------------

void Gesture_StartSingleFinger(int64_t now) {
    for (int32_t device = 0; device < IO_MOUSE_DEVICES; ++device) {
        if (!IO_MouseDown(1, device)) continue;
        bool used = false;
        // Any active gesture on the device blocks a new one, including a tap that waits with the
        // button up. A second press therefore goes to that tap instead of starting afresh.
        for (const auto& gesture : Gesture_Active()) used = used || gesture->UsesDevice(device);
        if (used) continue;
        const WindowPoint at{IO_GetMouseRawX(device), IO_GetMouseRawY(device)};
        Gesture_Add(std::make_unique<CGestureUnknown>(device, at, now));
    }
}

void Gesture_StartPinches(int64_t now) {
    const GestureSettings& s = Settings();
    const std::vector<const TouchTracker*> live = LiveTrackers();
    // The angle limits become cosines so that they can be compared with dot products. At the
    // default 45 degrees, towards is about 0.707 and the other two about -0.707.
    const float towards = std::cos(s.pinchAngleTowards / kDegreesPerRadian);
    const float away = -std::cos(s.pinchAngleAway / kDegreesPerRadian);
    const float opposite = -std::cos(s.pinchOppositeAngle / kDegreesPerRadian);
    for (size_t i = 0; i < live.size(); ++i) {
        for (size_t j = i + 1; j < live.size(); ++j) {
            const TouchTracker& t1 = *live[i];
            const TouchTracker& t2 = *live[j];
            if (TwoTouchUses(GESTURE_KIND_PINCH, t1.touchId, t2.touchId, true)) continue;
            // Movement is measured from where each touch began, not from the last step, so slow
            // pinches add up.
            const float d1x = t1.Newest().inchX - t1.start.inchX, d1y = t1.Newest().inchY - t1.start.inchY;
            const float d2x = t2.Newest().inchX - t2.start.inchX, d2y = t2.Newest().inchY - t2.start.inchY;
            const float l1 = Length(d1x, d1y), l2 = Length(d2x, d2y);
            // One touch beyond the distance limit is enough; the other may rest.
            if (!(l1 > s.pinchDistance) && !(l2 > s.pinchDistance)) continue;
            float ux = t2.Newest().inchX - t1.Newest().inchX, uy = t2.Newest().inchY - t1.Newest().inchY;
            const float ul = Length(ux, uy);
            // For touches on one point the direction stays zero, and so do both dot products
            // below.
            if (ul > 0.0f) {
                ux /= ul;
                uy /= ul;
            }
            // Below a thousandth of an inch a touch counts as still, which also avoids dividing by
            // a length near zero.
            const bool moves1 = l1 >= 0.001f, moves2 = l2 >= 0.001f;
            const float m1x = moves1 ? d1x / l1 : 0.0f, m1y = moves1 ? d1y / l1 : 0.0f;
            const float m2x = moves2 ? d2x / l2 : 0.0f, m2y = moves2 ? d2y / l2 : 0.0f;
            const float dot1 = m1x * ux + m1y * uy;
            // Negated because the unit vector points from the first touch to the second. For both
            // touches a positive value means moving towards the other and a negative one moving
            // away.
            const float dot2 = -(m2x * ux + m2y * uy);
            // Values between the two limits mean sideways movement, which is left to the rotation
            // test.
            const bool along1 = moves1 && (dot1 > towards || dot1 < away);
            const bool along2 = moves2 && (dot2 > towards || dot2 < away);
            bool start = false;
            if (moves1 != moves2) start = moves1 ? along1 : along2;
            // Two moving touches must go in opposite directions, and at least one along the line
            // between them. Directions (1, 0) and (-1, 0) give -1, below -0.707, so touches
            // closing head-on start a pinch, while two fingers scrolling side by side give +1 and
            // don't.
            if (moves1 && moves2) start = (m1x * m2x + m1y * m2y) < opposite && (along1 || along2);
            // The new pinch is active at once, so later pairs in these loops that share one of its
            // touches are turned down.
            if (start) Gesture_Add(std::make_unique<CGesturePinch>(t1.touchId, t2.touchId, now));
        }
    }
}

// Walks back through the samples of both touches and adds up how far the line between them has
// turned. A rotation starts only if the walk covers the whole of rotateTime, with the turn not
// reversing past zero.
void Gesture_StartRotations(int64_t now) {
    const GestureSettings& s = Settings();
    const std::vector<const TouchTracker*> live = LiveTrackers();
    const int64_t horizon = now - s.rotateTime;
    for (size_t i = 0; i < live.size(); ++i) {
        for (size_t j = i + 1; j < live.size(); ++j) {
            const TouchTracker& t1 = *live[i];
            const TouchTracker& t2 = *live[j];
            if (TwoTouchUses(GESTURE_KIND_ROTATE, t1.touchId, t2.touchId, true)) continue;
            int32_t back1 = 0, back2 = 0;
            double sum = 0.0;
            bool pastHorizon = false;
            auto angleAt = [&](int32_t b1, int32_t b2) {
                const TouchSample& a = t1.Back(b1);
                const TouchSample& b = t2.Back(b2);
                // Measured from another axis than VectorAngle, which doesn't matter here: only
                // differences are used, and only the size of their sum.
                return static_cast<double>(std::atan2(b.inchY - a.inchY, b.inchX - a.inchX));
            };
            double angle = angleAt(0, 0);
            for (;;) {
                const TouchSample& a = t1.Back(back1);
                const TouchSample& b = t2.Back(back2);
                // Both samples must be older than the horizon, so each touch has to have been down
                // for longer than rotateTime.
                if (a.time < horizon && b.time < horizon) {
                    pastHorizon = true;
                    break;
                }
                // Step the newer of the two samples back.
                if (a.time >= b.time) {
                    // A history that runs out first leaves pastHorizon false, and no rotation
                    // starts.
                    if (back1 + 1 >= t1.count) break;
                    ++back1;
                } else {
                    if (back2 + 1 >= t2.count) break;
                    ++back2;
                }
                const double next = angleAt(back1, back2);
                // The walk goes backwards in time, so the later angle comes first in the
                // subtraction.
                const double change = Wrap(angle - next);
                // Small jitter is allowed but a change of direction is not: a sum of 0.05 survives
                // a change of -0.02, while -0.1 would turn it negative and ends the walk.
                if ((sum > 0.0 && sum + change < 0.0) || (sum < 0.0 && sum + change > 0.0)) break;
                sum += change;
                angle = next;
            }
            // The limit is in degrees and the sum in radians; the default 5 degrees is about
            // 0.087.
            if (pastHorizon && std::fabs(sum) > s.rotateAngle / kDegreesPerRadian)
                Gesture_Add(std::make_unique<CGestureRotate>(t1.touchId, t2.touchId, now));
        }
    }
}
