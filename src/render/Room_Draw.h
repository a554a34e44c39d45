// The room drawing pass: one frame's picture of the current room.
//
// DrawRoom raises the pre-draw events on the whole back buffer, draws the room once through
// each visible view (or once through the room's rectangle with views off) into the
// application surface, raises the post-draw events, copies the surface to the back buffer and
// draws the GUI events and the cursor sprite on top. A room without layers draws its legacy
// backgrounds, then its instances, tiles and automatically drawn particle systems merged from
// the greatest depth to the smallest, then its foregrounds.
//
// A room with layers (version-2 games) draws its layers instead, from the greatest depth to the
// smallest (Room_LayerDraw.h), and raises its draw events through its layers' instances.
#pragma once

#include <cstdint>

class CInstance;
class CRunningRoom;

// The whole pass over the current room; nothing without a current room.
void DrawRoom();

// One view: the clear, draw begin, backgrounds, the depth merge, foregrounds and draw end.
// `box` is the room-space box (left, top, right, bottom) the view shows.
void DrawTheRoom(CRunningRoom* room, const int32_t box[4]);

// Raises event (type, sub) on every live, active, visible instance whose object handles it,
// from the greatest depth to the smallest.
void Room_DrawEvents(CRunningRoom* room, const int32_t box[4], int32_t type, int32_t sub);
// The same; with `clear` the target is cleared with the window colour just before the first
// instance that has the event. Tells whether it cleared.
bool Room_DrawPreEvents(CRunningRoom* room, const int32_t box[4], int32_t type, int32_t sub, bool clear);

// The default drawing of an instance (its Draw event when its object has one, else its sprite).
void Room_DrawInstance(CInstance* instance);

// The depth sent to the device for a drawn instance, tile or particle system: at most 11000.
float Room_LimitDepth(float depth);

// The message of a frame whose surface targets were not all reset.
constexpr const char* kUnbalancedSurfaceStack =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
