// The instance queries (see Instance_Queries.h).
//
// A tree query first collects the hits that pass the target test and only then makes the exact
// test on them in the order the tree gave them: the exact test may bring a dirty box up to date,
// which moves that instance's tree entry, and the tree must not change under its own search.
#include "world/Instance_Queries.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Objects.h"
#include "world/Room_Main.h"

#include <cstdio>
#include <vector>

namespace {

// A target is this value for all instances, an instance id from INSTANCE_ID_FIRST up, or else an
// object index that includes its descendants.
constexpr int32_t kQueryTargetAll = -3;
// Start values that a first candidate beats: squared distances are at least 0, so -1 lets even an
// instance at distance 0 become the furthest.
constexpr float NEAREST_START = 3.4028235e38f;
constexpr float FURTHEST_START = -1.0f;
constexpr const char* TREE_NEGATIVE_NOTE = "not sure if this should happen";
constexpr const char* PLACE_NEGATIVE_NOTE = "wnot sure if this should happen";

// Needed on each route, since CInstance::Find tests neither flag and an instance may be marked
// after it was listed.
bool QueryLive(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

// Rejects negative indices before the look-up, so a negative target other than -3 names nothing.
bool QueryObjectExists(int32_t object) {
    return object >= 0 && Instance_Objects()->Lookup(object) != nullptr;
}

// The first instance the target names, other than `skip`, that is live and passes `test`.
template <typename Test>
CInstance* WalkFirst(int32_t target, const CInstance* skip, Test test) {
    if (target == kQueryTargetAll) {
        CRunningRoom* room = Room_Current();
        if (room == nullptr) return nullptr;
        for (CInstance* i = room->active.first; i != nullptr; i = i->next)
            if (i != skip && QueryLive(i) && test(i)) return i;
        return nullptr;
    }
    if (target >= INSTANCE_ID_FIRST) {
        CInstance* i = CInstance::Find(target);
        return i != nullptr && i != skip && QueryLive(i) && test(i) ? i : nullptr;
    }
    if (!QueryObjectExists(target)) return nullptr;
    IInstanceObjects* objects = Instance_Objects();
    int32_t count = objects->InstanceCount(target, true);
    for (int32_t n = 0; n < count; ++n) {
        CInstance* i = objects->InstanceAt(target, true, n);
        if (i != nullptr && i != skip && QueryLive(i) && test(i)) return i;
    }
    return nullptr;
}

// Carries the query through the tree's callback and gathers the hits. `skip` and the target are
// settled during the search; liveness and the exact test wait for FirstHit.
struct TreeHits {
    int32_t target;
    const CInstance* skip;
    const char* negative_note;
    std::vector<CInstance*> hits;
};

// Returns true for refused hits as well as for accepted ones, and changes nothing but the vector,
// as the tree is being searched while this runs.
bool CollectHit(CInstance* hit, void* context) {
    auto* query = static_cast<TreeHits*>(context);
    if (hit == query->skip) return true;
    if (!Collision_TreeTargetMatches(hit, query->target, query->negative_note)) return true;
    query->hits.push_back(hit);
    return true;
}

template <typename Test>
CInstance* FirstHit(const TreeHits& query, Test test) {
    for (CInstance* hit : query.hits)
        if (QueryLive(hit) && test(hit)) return hit;
    return nullptr;
}

// Tree search over `box`, then the exact test on the hits.
template <typename Test>
CInstance* TreeFirst(const Sprite_Rect& box, int32_t target, const CInstance* skip, const char* note, Test test) {
    TreeHits query{target, skip, note, {}};
    if (!Collision_QueryTree(box, CollectHit, &query)) return nullptr;
    return FirstHit(query, test);
}

template <typename Test>
CInstance* Query(int32_t target, const CInstance* skip, const Sprite_Rect& box, Test test) {
    switch (Collision_ChooseQueryMode(target)) {
    case COLLISION_QUERY_LISTS:
        return WalkFirst(target, skip, test);
    case COLLISION_QUERY_TREE:
        return TreeFirst(box, target, skip, TREE_NEGATIVE_NOTE, test);
    case COLLISION_QUERY_NOTHING:
        break;
    }
    return nullptr;
}

// Nearest (`nearer`) or furthest: strictly better replaces, so the first of equals wins.
CInstance* Extreme(float x, float y, int32_t target, bool nearer) {
    CInstance* best = nullptr;
    if (target == kQueryTargetAll) {
        CRunningRoom* room = Room_Current();
        if (room == nullptr) return nullptr;
        // Distances are compared as doubles for all instances but rounded to float for an object
        // below. Squared distances of 16777216 and 16777217 differ here, whereas there they are
        // equal and the first one listed wins.
        double best_distance = nearer ? NEAREST_START : FURTHEST_START;
        for (CInstance* i = room->active.first; i != nullptr; i = i->next) {
            if (!QueryLive(i)) continue;
            double dx = static_cast<double>(i->x) - x, dy = static_cast<double>(i->y) - y;
            double d = dx * dx + dy * dy;
            if (nearer ? d < best_distance : d > best_distance) {
                best_distance = d;
                best = i;
            }
        }
        return best;
    }
    if (target >= INSTANCE_ID_FIRST || !QueryObjectExists(target)) return nullptr;
    IInstanceObjects* objects = Instance_Objects();
    float best_distance = nearer ? NEAREST_START : FURTHEST_START;
    int32_t count = objects->InstanceCount(target, true);
    for (int32_t n = 0; n < count; ++n) {
        CInstance* i = objects->InstanceAt(target, true, n);
        // The count was read before the loop, so null is allowed for here; it is passed over like
        // an instance that is not live.
        if (i == nullptr || !QueryLive(i)) continue;
        double dx = static_cast<double>(i->x) - x, dy = static_cast<double>(i->y) - y;
        float d = static_cast<float>(dx * dx + dy * dy);
        if (nearer ? d < best_distance : d > best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Calls `act` on every live, active instance of the room whose mask holds the point (precise),
// in list order; instances made while the walk runs are passed over.
template <typename Act>
void ForEachAtPoint(float x, float y, Act act) {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    // Begin the stage before the walk: the stamp taken here is what tells instances made later
    // from those already present.
    uint64_t stage = Instance_BeginStage();
    // Events may add instances (passed over by their stamp) but nothing is unlinked from the
    // active list until the room's removal pass, so following `next` stays safe.
    for (CInstance* i = room->active.first; i != nullptr; i = i->next) {
        if (!QueryLive(i) || !Instance_InStage(i, stage)) continue;
        if (Collision_Point(i, x, y, true)) act(i);
    }
}

} // namespace

// ---- query mode --------------------------------------------------------------------------

Collision_QueryMode Collision_ChooseQueryMode(int32_t target) {
    if (target >= INSTANCE_ID_FIRST || !Collision_TreeMode()) return COLLISION_QUERY_LISTS;
    if (target == kQueryTargetAll) return COLLISION_QUERY_TREE;
    if (!QueryObjectExists(target)) return COLLISION_QUERY_NOTHING;
    Collision_Index::Tree* tree = Collision_GetIndex().GetTree();
    int32_t root_level = tree != nullptr ? tree->RootLevel() : 0;
    // A short list is cheaper to walk than the tree is to descend: at root level 3, an object with
    // 2 instances uses the lists and one with 3 uses the tree. Without a tree the level is 0, and
    // the answer is tree mode.
    return Instance_Objects()->InstanceCount(target, true) < root_level ? COLLISION_QUERY_LISTS : COLLISION_QUERY_TREE;
}

// The order of the tests matters: all and ids are settled before the object comparison. A negative
// target prints the note and is still compared. The queries in this file do not get that far with
// one, since the mode is chosen first.
bool Collision_TreeTargetMatches(const CInstance* hit, int32_t target, const char* negative_note) {
    if (target == kQueryTargetAll) return true;
    if (target >= INSTANCE_ID_FIRST) return hit->id == target;
    if (target < 0) g_DebugConsole->Output("%s\n", negative_note);
    return hit->object_index == target || Instance_ObjectIsOrDescends(hit->object_index, target);
}

// ---- shapes and points -------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notme) {
    if (notme && self != nullptr && target == self->id) return nullptr;
    return WalkFirst(target, notme ? self : nullptr, [&](CInstance* i) { return Collision_Point(i, x, y, precise); });
}

// Takes the list route like the point query, so the first match follows list order whether or not
// the tree is in use.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme) {
    if (notme && self != nullptr && target == self->id) return nullptr;
    return WalkFirst(target, notme ? self : nullptr,
                     [&](CInstance* i) { return Collision_Ellipse(i, x1, y1, x2, y2, precise); });
}

// The box made from the corners narrows the tree search; the exact test then uses the original
// corners and `precise`.
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme) {
    if (notme && self != nullptr && target == self->id) return nullptr;
    return Query(target, notme ? self : nullptr, Collision_QueryBox(x1, y1, x2, y2),
                 [&](CInstance* i) { return Collision_Rectangle(i, x1, y1, x2, y2, precise); });
}

// Repeats the mode switch of Query because the tree is searched along the line itself. A box round
// a long diagonal would bring in many instances far from it.
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notme) {
    if (notme && self != nullptr && target == self->id) return nullptr;
    const CInstance* skip = notme ? self : nullptr;
    auto test = [&](CInstance* i) { return Collision_Line(i, x1, y1, x2, y2, precise); };
    switch (Collision_ChooseQueryMode(target)) {
    case COLLISION_QUERY_LISTS:
        return WalkFirst(target, skip, test);
    case COLLISION_QUERY_TREE: {
        TreeHits query{target, skip, TREE_NEGATIVE_NOTE, {}};
        if (!Collision_QueryTreeLine(x1, y1, x2, y2, CollectHit, &query)) return nullptr;
        return FirstHit(query, test);
    }
    case COLLISION_QUERY_NOTHING:
        break;
    }
    return nullptr;
}

// Has no caller to leave out, so an instance asking about its own position can get itself back.
// The test is the precise one.
CInstance* Command_InstancePosition(float x, float y, int32_t target) {
    return WalkFirst(target, nullptr, [&](CInstance* i) { return Collision_Point(i, x, y, true); });
}

bool Command_PositionOccupied(float x, float y, int32_t target) {
    return Command_InstancePosition(x, y, target) != nullptr;
}

// ---- distances and counts ----------------------------------------------------------------

CInstance* Command_InstanceNearest(float x, float y, int32_t target) {
    return Extreme(x, y, target, true);
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) {
    return Extreme(x, y, target, false);
}

// Counts live instances only, so the result can be lower than the length of the object's list.
int32_t Command_InstanceNumber(int32_t target) {
    if (target == kQueryTargetAll) {
        CRunningRoom* room = Room_Current();
        if (room == nullptr) return 0;
        int32_t count = 0;
        for (const CInstance* i = room->active.first; i != nullptr; i = i->next)
            if (QueryLive(i)) ++count;
        return count;
    }
    if (target >= INSTANCE_ID_FIRST) {
        CInstance* i = CInstance::Find(target);
        return i != nullptr && QueryLive(i) ? 1 : 0;
    }
    if (!QueryObjectExists(target)) return 0;
    IInstanceObjects* objects = Instance_Objects();
    int32_t count = 0;
    const int32_t listed = objects->InstanceCount(target, true);
    for (int32_t n = 0; n < listed; ++n) {
        const CInstance* i = objects->InstanceAt(target, true, n);
        if (i != nullptr && QueryLive(i)) ++count;
    }
    // An instance waiting for Instance_ApplyObjectChanges may not be in its new object's list yet,
    // so the queue is searched as well. The comparison here is with the exact object and does not
    // include descendants.
    const PendingInstanceList& changes = Instance_PendingObjectChanges();
    for (int32_t n = 0; n < changes.count; ++n)
        if (changes.items[n]->object_index == target && QueryLive(changes.items[n])) ++count;
    return count;
}

// ---- placed instances --------------------------------------------------------------------

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target) {
    if (self == nullptr) return nullptr;
    Collision_QueryMode mode = Collision_ChooseQueryMode(target);
    if (mode == COLLISION_QUERY_NOTHING) return nullptr;
    float old_x = self->x, old_y = self->y;
    // Reads the caller's position when it is called, not when it is made, so it must run between
    // the move and the restore.
    auto meets = [self](CInstance* i) { return Collision_Instance(i, self, true); };
    CInstance* found = nullptr;
    if (mode == COLLISION_QUERY_LISTS) {
        // SetPosition marks the box for recomputation on the way there and again on the way back,
        // so the trial box does not outlive the query.
        self->SetPosition(x, y);
        found = WalkFirst(target, self, meets);
        self->SetPosition(old_x, old_y);
        return found;
    }
    // The caller's tree entry stays where it is: earlier moves are filed first, then the caller
    // takes (x, y) with its box computed there but not filed, so the query's own refresh of
    // moved instances cannot move it.
    Collision_FlushMoved();
    self->x = x;
    self->y = y;
    Collision_ComputeBoundingBox(self, false);
    TreeHits query{target, self, PLACE_NEGATIVE_NOTE, {}};
    // Search with the box computed at (x, y), and make the exact tests while the caller still
    // stands there. A search that returns false leaves `found` null and falls through to the
    // restore.
    if (Collision_QueryTree(Collision_Box(self), CollectHit, &query)) found = FirstHit(query, meets);
    self->x = old_x;
    self->y = old_y;
    // The fields were written directly and the box still belongs to the trial position, so it has
    // to be marked here. SetPosition would skip this when (x, y) equals the old position.
    self->MarkMoved();
    return found;
}

// Takes the target before the coordinates, unlike Command_InstancePlace. A null caller gives
// false.
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y) {
    return Command_InstancePlace(self, x, y, target) != nullptr;
}

// ---- position commands -------------------------------------------------------------------

void Command_PositionDestroy(float x, float y) {
    ForEachAtPoint(x, y, [](CInstance* i) {
        // An instance whose destroy has already been done is not destroyed a second time, even if
        // it is not marked yet.
        if (!i->destroy_done) Command_InstanceDestroy(i);
    });
}

// The object is checked once before the walk, so a bad index gives a single report and no instance
// is changed.
void Command_PositionChange(float x, float y, int32_t object, bool perform) {
    if (!QueryObjectExists(object)) {
        // The fixed text has 43 characters and an int needs at most 11 more, so the buffer holds
        // the message in full.
        char message[96];
        std::snprintf(message, sizeof message, "Asking to change into non-existing object: %d",
                      static_cast<int>(object));
        Error_ReportRuntime(message, false);
        return;
    }
    // Each instance present at the start is visited once, so one that still covers the point after
    // its change is not changed again.
    ForEachAtPoint(x, y, [object, perform](CInstance* i) { Command_InstanceChange(i, object, perform); });
}
