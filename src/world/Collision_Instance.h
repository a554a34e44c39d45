// Bounding boxes and collision tests of instances, and how moved instances reach the
// collision tree.
//
// Boxes are recomputed only when read while dirty. In tree mode every eligible instance
// (neither marked nor deactivated, its object taking part in collisions) is filed in one
// global R-tree under its box; a moved instance is put on the refresh list
// (`Collision_MarkMoved`) and the tree is brought up to date once, before the next query
// (`Collision_FlushMoved`), rather than on every setter call. The same call puts it on the
// collision-test list that the next collision stage walks.
#pragma once

#include "resources/Sprite_Class.h"
#include "world/Collision_Shape.h"
#include "world/Instance_Class.h"
#include "world/Spatial_Index.h"

#include <cstdint>

// --- settings -------------------------------------------------------------------------------

// Tree mode (game option flag 0x4000000) and the rounding flag (0x8000000): boxes round to
// nearest unless tree mode is on without the rounding flag, when they truncate.
void Collision_SetTreeMode(bool tree_mode, bool rounding_flag);
bool Collision_TreeMode();
Collision_Rounding Collision_BoxRounding();
// Whether an instance's object takes part in collisions (object flag bit 4). Only tests install
// this check; without it (the program) the object record's flag decides when the object table's
// own view is in use, and every instance with an object takes part under any other view.
using Collision_EnabledTest = bool (*)(const CInstance* instance);
void Collision_SetEnabledTest(Collision_EnabledTest test);

// --- boxes ------------------------------------------------------------------------------------

// mask_index when it is 0 or more, else sprite_index; null when that names no sprite.
CSprite* Collision_MaskSprite(const CInstance* instance);
// Recomputes the box and precise_mask; with update_tree moves the tree entry to the new box.
void Collision_ComputeBoundingBox(CInstance* instance, bool update_tree);
// Brings a dirty box up to date (moving its tree entry).
void Collision_EnsureBox(CInstance* instance);
Sprite_Rect Collision_Box(CInstance* instance);
// The box the instance would have at (x, y), computed from its mask, scales and angle; the
// instance, its box and its tree entry are left as they are.
Sprite_Rect Collision_BoxAt(const CInstance* instance, float x, float y);
// What the shape tests read of an instance, with its box brought up to date.
Collision_Body Collision_BodyOf(CInstance* instance);

// --- tests ------------------------------------------------------------------------------------

bool Collision_Point(CInstance* instance, float px, float py, bool precise);
bool Collision_Rectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Collision_Ellipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Collision_Line(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// Whether two different live instances meet.
bool Collision_Instance(CInstance* instance, CInstance* other, bool precise);

// --- the tree and the two lists ---------------------------------------------------------------

using Collision_Index = Spatial_Index<CInstance*>;
Collision_Index& Collision_GetIndex();

// Whether an instance may be filed in the tree.
bool Collision_MayBeFiled(const CInstance* instance);
// A new or copied instance of the room: in tree mode makes the tree when there is none,
// computes the box (which files it) and puts the instance on the collision-test list.
void Collision_AddInstance(CInstance* instance);
// The box moved from `old_box`: in tree mode an eligible instance's entry follows it.
void Collision_UpdateInstance(CInstance* instance, const Sprite_Rect& old_box);
// Before an instance is deleted: its tree entry goes (tree mode) and both list nodes unlink.
void Collision_RemoveInstance(CInstance* instance);
// A new tree holding every eligible instance of the list (dirty boxes are computed).
void Collision_RebuildTree(const InstanceList& active);

// Tree mode only: files a changed instance on the refresh and collision-test lists (each at
// the front, moved there when already listed).
void Collision_MarkMoved(CInstance* instance);
// Brings every box on the refresh list that is neither marked nor deactivated up to date,
// moving its tree entry, and empties the list.
void Collision_FlushMoved();

// The lists' sentinel nodes: the first member is head->next, the walk ends back at head.
InstanceListNode* Collision_RefreshList();
InstanceListNode* Collision_TestList();
int32_t Collision_ListLength(const InstanceListNode* head);

// Calls `visit` for every live instance filed in the tree whose box meets the rectangle,
// after the moved instances are flushed; `visit` returns false to stop. Entries of
// deactivated instances are filtered out here. Returns false when there is no tree.
using Collision_Visit = bool (*)(CInstance* instance, void* context);
bool Collision_QueryTree(const Sprite_Rect& box, Collision_Visit visit, void* context);
// The same for the instances whose boxes the segment from (x1, y1) to (x2, y2) may cross: every
// entry whose box meets the segment's extents, which holds every box the exact line test can
// accept. (The tree's own segment search clips at the last column rather than one past it and
// so misses segments that cross a box's rows only within its last column.) Callers make the
// exact test on each instance visited.
bool Collision_QueryTreeLine(float x1, float y1, float x2, float y2, Collision_Visit visit, void* context);
// The tree query box of a shape with corners (x1, y1) and (x2, y2) in any order: [floor(min),
// floor(max)] per axis, held in the int range. It meets exactly the integer boxes that the
// shape tests' first rejection (right + 1 > min and left <= max) lets through.
Sprite_Rect Collision_QueryBox(float x1, float y1, float x2, float y2);

// Throws the tree away and empties both lists (room end, game restart, tests).
void Collision_ResetIndex();
