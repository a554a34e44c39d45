// Instance boxes, instance collision tests, and the collision tree's refresh and test lists.
#include "world/Collision_Instance.h"

#include "resources/Sprite_Main.h"
#include "world/Instance_Objects.h"
#include "world/Instance_Skeleton.h"
#include "world/Object_Class.h"

#include <cmath>
#include <cstdint>

namespace {

// While this is false, adding, moving and updating instances leave the tree and both lists alone.
bool g_treeMode = false;
bool g_roundingFlag = false;
Collision_EnabledTest g_enabledTest = nullptr;
Collision_Index g_index;

// Sentinels of the two intrusive lists; a member's owner is the sentinel of its list.
struct ListHead {
    InstanceListNode node;
    ListHead() {
        // An empty list is a sentinel linked to itself; the loops over these lists stop when
        // `next` is the sentinel again. Its null instance marks it as no member, so a walk must
        // not read it.
        node.Reset();
        node.owner = &node;
        node.instance = nullptr;
    }
};
ListHead g_refresh;
ListHead g_tests;

Spatial_Rect ToSpatial(const Sprite_Rect& r) {
    return Spatial_Rect{r.left, r.top, r.right, r.bottom};
}

Sprite_Rect BoxOf(const CInstance* instance) {
    return Sprite_Rect{instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
}

void LinkAtFront(ListHead& head, InstanceListNode& node) {
    // Relinking moves a node to the front instead of leaving its old neighbours pointing at it, so
    // a node is in its list at most once.
    if (node.IsLinked()) node.Unlink();
    node.next = head.node.next;
    node.previous = &head.node;
    // The old first node must be reached through `head.node.next` before that link is overwritten.
    // With A in the list, linking B gives head, B, A. In an empty list the old first node is the
    // sentinel itself, so its `previous` becomes the new node.
    head.node.next->previous = &node;
    head.node.next = &node;
    node.owner = &head.node;
}

} // namespace

void Collision_SetTreeMode(bool tree_mode, bool rounding_flag) {
    g_treeMode = tree_mode;
    g_roundingFlag = rounding_flag;
}

bool Collision_TreeMode() {
    return g_treeMode;
}

Collision_Rounding Collision_BoxRounding() {
    // Truncation needs tree mode on and the flag off; the other three combinations round to
    // nearest. Boxes computed before a mode change keep their old rounding until they are computed
    // again.
    return g_treeMode && !g_roundingFlag ? COLLISION_ROUND_TRUNCATE : COLLISION_ROUND_NEAREST;
}

void Collision_SetEnabledTest(Collision_EnabledTest test) {
    g_enabledTest = test;
}

CSprite* Collision_MaskSprite(const CInstance* instance) {
    // A negative mask index means that the instance has no mask of its own and its sprite serves;
    // index 0 is a real mask.
    return Sprite_Data(instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index);
}

void Collision_ComputeBoundingBox(CInstance* instance, bool update_tree) {
    // Saved before the fields are overwritten, because the tree looks for the instance's entry
    // under the box it was filed with.
    Sprite_Rect old_box = BoxOf(instance);
    bool precise = false;
    Sprite_Rect box =
        Collision_ComputeBox(Collision_MaskSprite(instance), instance->x, instance->y, instance->image_xscale,
                             instance->image_yscale, instance->image_angle, Collision_BoxRounding(), &precise);
    instance->bbox_left = box.left;
    instance->bbox_top = box.top;
    instance->bbox_right = box.right;
    instance->bbox_bottom = box.bottom;
    instance->precise_mask = precise ? 1 : 0;
    instance->bbox_dirty = 0;
    // Callers that file the instance themselves, Collision_AddInstance and Collision_RebuildTree,
    // pass false; the others need the entry to follow the new box.
    if (update_tree) Collision_UpdateInstance(instance, old_box);
}

void Collision_EnsureBox(CInstance* instance) {
    // Boxes are computed lazily. Passing true keeps the tree entry in step, so even a read of a
    // dirty box can change the tree.
    if (instance->bbox_dirty) Collision_ComputeBoundingBox(instance, true);
}

Sprite_Rect Collision_Box(CInstance* instance) {
    Collision_EnsureBox(instance);
    return BoxOf(instance);
}

// Answers where the box would be at (x, y) with the present scale and angle. Nothing is stored, so
// neither the instance nor the tree changes.
Sprite_Rect Collision_BoxAt(const CInstance* instance, float x, float y) {
    bool precise = false;
    return Collision_ComputeBox(Collision_MaskSprite(instance), x, y, instance->image_xscale, instance->image_yscale,
                                instance->image_angle, Collision_BoxRounding(), &precise);
}

namespace {

// An instance with a skeleton state takes the box around its posed bounding polygons, when there
// are any, and is then tested precisely against them. The instance that owns the skeleton, or null.
CInstance* SkeletonBox(CInstance* instance) {
    if (instance->skeleton_state == nullptr || instance->GetSkeleton() == nullptr) return nullptr;
    const Instance_SkeletonHooks& hooks = World_Hooks().instances.skeletons;
    Sprite_Rect box;
    // Without a hook, or when it finds no polygons, the stored box stays and the instance is still
    // returned, so the body counts as a skeleton with an ordinary box.
    if (hooks.box != nullptr && hooks.box(instance, &box)) {
        const Sprite_Rect old_box = BoxOf(instance);
        instance->bbox_left = box.left;
        instance->bbox_top = box.top;
        instance->bbox_right = box.right;
        instance->bbox_bottom = box.bottom;
        // Must be cleared: Collision_BodyOf calls Collision_EnsureBox next, and a dirty flag would
        // replace the posed box with the sprite's.
        instance->bbox_dirty = 0;
        instance->precise_mask = 1;
        Collision_UpdateInstance(instance, old_box);
    }
    return instance;
}

// Most shape queries miss an instance's box, the first test of each shape: it is made before the
// rest of the body is looked up. A skeleton instance's box comes from its pose when its body is
// made, so it takes the whole test.
bool ShapeMissesBox(CInstance* instance, float x1, float y1, float x2, float y2) {
    // False means "not ruled out", not "hit"; the caller goes on to build the body and test it
    // fully.
    if (instance->skeleton_state != nullptr) return false;
    Collision_EnsureBox(instance);
    return !Collision_BoxMeetsShape(BoxOf(instance), x1, y1, x2, y2);
}

} // namespace

Collision_Body Collision_BodyOf(CInstance* instance) {
    // Comes before Collision_EnsureBox, so the posed box takes precedence and the sprite's box is
    // computed only if the flag is still dirty. The fields below are read after both and so match
    // the final box.
    CInstance* skeleton = SkeletonBox(instance);
    Collision_EnsureBox(instance);
    Collision_Body body;
    body.skeleton = skeleton;
    body.mask = Collision_MaskSprite(instance);
    body.box = BoxOf(instance);
    body.precise_mask = instance->precise_mask != 0;
    body.marked = instance->marked != 0;
    body.x = instance->x;
    body.y = instance->y;
    body.xscale = instance->image_xscale;
    body.yscale = instance->image_yscale;
    body.angle = instance->image_angle;
    body.image_index = instance->image_index;
    return body;
}

bool Collision_Point(CInstance* instance, float px, float py, bool precise) {
    if (instance == nullptr || instance->marked) return false;
    // A point has no early box test; the body is built at once.
    return Collision_BodyPoint(Collision_BodyOf(instance), px, py, precise);
}

bool Collision_Rectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    // The null and marked checks must stay in front, since ShapeMissesBox reads the instance and
    // may recompute its box and its tree entry.
    if (instance == nullptr || instance->marked || ShapeMissesBox(instance, x1, y1, x2, y2)) return false;
    return Collision_BodyRectangle(Collision_BodyOf(instance), x1, y1, x2, y2, precise);
}

bool Collision_Ellipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    if (instance == nullptr || instance->marked || ShapeMissesBox(instance, x1, y1, x2, y2)) return false;
    return Collision_BodyEllipse(Collision_BodyOf(instance), x1, y1, x2, y2, precise);
}

bool Collision_Line(CInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    if (instance == nullptr || instance->marked || ShapeMissesBox(instance, x1, y1, x2, y2)) return false;
    return Collision_BodyLine(Collision_BodyOf(instance), x1, y1, x2, y2, precise);
}

namespace {

// A skeleton instance against another instance: their boxes first, then (precise, and with a
// precise side) the polygons against the other's polygons or its mask's pixels.
bool CollisionSkeleton(CInstance* instance, CInstance* other, bool precise) {
    Collision_Body a = Collision_BodyOf(instance);
    Collision_Body b = Collision_BodyOf(other);
    if (!Collision_BoxesTouch(a.box, b.box)) return false;
    // The other side needs a mask with at least one frame even for a plain box hit, so touching
    // boxes alone do not make an instance without a sprite collide.
    if (b.mask == nullptr || b.mask->frame_count <= 0) return false;
    const CSprite* own = Sprite_Data(instance->sprite_index);
    // Touching boxes settle it when the caller did not ask for precision or when neither side's
    // sprite is precise. `own` may be null, since a skeleton can collide without sprite data;
    // `b.mask` was checked just above.
    if (!precise || ((own == nullptr || !own->precise) && !b.mask->precise)) return true;
    const Instance_SkeletonHooks& hooks = World_Hooks().instances.skeletons;
    // A missing hook counts as no collision, although the boxes touch.
    if (b.skeleton != nullptr) return hooks.skeletons != nullptr && hooks.skeletons(instance, other);
    return hooks.sprite != nullptr && hooks.sprite(instance, other);
}

} // namespace

bool Collision_Instance(CInstance* instance, CInstance* other, bool precise) {
    if (instance == nullptr || other == nullptr || instance == other || instance->marked || other->marked) return false;
    // CollisionSkeleton expects the skeleton as its first argument. When both have one, this
    // branch takes the pair and the skeleton against skeleton hook decides.
    if (instance->skeleton_state != nullptr && instance->GetSkeleton() != nullptr)
        return CollisionSkeleton(instance, other, precise);
    // The arguments are swapped so that the skeleton comes first.
    if (other->skeleton_state != nullptr && other->GetSkeleton() != nullptr)
        return CollisionSkeleton(other, instance, precise);
    Collision_Body a = Collision_BodyOf(instance);
    Collision_Body b = Collision_BodyOf(other);
    return Collision_BodyPair(a, b, precise, g_treeMode);
}

// --- the tree ---------------------------------------------------------------------------------

Collision_Index& Collision_GetIndex() {
    return g_index;
}

bool Collision_MayBeFiled(const CInstance* instance) {
    if (instance->marked || instance->deactivated || instance->script_instance) return false;
    // Must precede the flag test below, which reads through `object`.
    if (instance->object == nullptr) return false;
    // An installed test replaces the object's flag entirely, but it is not asked about instances
    // excluded above.
    if (g_enabledTest != nullptr) return g_enabledTest(instance);
    // With the object table's own view installed, the object record carries the flag.
    if (Instance_Objects() == Instance_ObjectTableView()) return (instance->object->flags & OBJECT_COLLISIONS) != 0;
    // With another object view in place no flag is consulted, and an instance that passed the
    // exclusions qualifies.
    return true;
}

void Collision_AddInstance(CInstance* instance) {
    if (!g_treeMode) return;
    g_index.EnsureTree();
    // A new instance has no entry yet, so it is filed directly rather than moved (a move
    // would search the whole tree for the missing old entry).
    if (Collision_MayBeFiled(instance)) {
        // False, because the box is filed by the Add that follows; updating here as well would
        // look for an entry that does not exist.
        Collision_ComputeBoundingBox(instance, false);
        g_index.Add(instance, ToSpatial(BoxOf(instance)));
    }
    // Done even for an instance that was not filed: the test list does not depend on the tree
    // entry.
    LinkAtFront(g_tests, instance->collision_node);
}

void Collision_UpdateInstance(CInstance* instance, const Sprite_Rect& old_box) {
    if (!g_treeMode || !Collision_MayBeFiled(instance)) return;
    // `old_box` must be the box of the existing entry. For a move from 10..20 to 30..40, the entry
    // is looked for at 10..20 and filed again at 30..40.
    g_index.Update(instance, ToSpatial(old_box), ToSpatial(BoxOf(instance)));
}

void Collision_RemoveInstance(CInstance* instance) {
    // Uses the stored box as it is, even when dirty, because that is the one the entry was filed
    // under. Bringing it up to date first would itself move the entry.
    if (g_treeMode) g_index.Remove(instance, ToSpatial(BoxOf(instance)));
    // The lists are left whatever the mode, so an instance linked while tree mode was on leaves no
    // dangling node after it is switched off.
    if (instance->refresh_node.IsLinked()) instance->refresh_node.Unlink();
    if (instance->collision_node.IsLinked()) instance->collision_node.Unlink();
}

void Collision_RebuildTree(const InstanceList& active) {
    struct Entry {
        CInstance* handle;
        Spatial_Rect box;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(active.count));
    for (CInstance* instance = active.first; instance != nullptr; instance = instance->next) {
        if (!Collision_MayBeFiled(instance)) continue;
        // Passes false because the entries collected here are what the tree is built from; moving
        // single entries during the walk would be wasted.
        if (instance->bbox_dirty) Collision_ComputeBoundingBox(instance, false);
        entries.push_back(Entry{instance, ToSpatial(BoxOf(instance))});
    }
    g_index.Rebuild(entries);
}

void Collision_MarkMoved(CInstance* instance) {
    if (!g_treeMode || instance->script_instance) return;
    // Only queues the work. An instance that moves five times before the next flush is linked once
    // and has its box computed once. The two lists use separate nodes, so it can be in both.
    LinkAtFront(g_refresh, instance->refresh_node);
    LinkAtFront(g_tests, instance->collision_node);
}

void Collision_FlushMoved() {
    InstanceListNode* head = &g_refresh.node;
    // Starts again from the head each time instead of holding a next pointer, so changes to the
    // list during a box computation do no harm.
    while (head->next != head) {
        InstanceListNode* node = head->next;
        CInstance* instance = node->instance;
        // Unlinked before the checks, so skipped instances leave the list too and the loop ends.
        node->Unlink();
        if (!instance->marked && !instance->deactivated) Collision_ComputeBoundingBox(instance, true);
    }
}

InstanceListNode* Collision_RefreshList() {
    // The sentinel, not the first member: a walk starts at its `next` and stops on coming back to
    // it.
    return &g_refresh.node;
}
InstanceListNode* Collision_TestList() {
    return &g_tests.node;
}

int32_t Collision_ListLength(const InstanceListNode* head) {
    int32_t n = 0;
    // Walks the whole list, so the cost grows with its length. The sentinel is not counted and an
    // empty list gives 0.
    for (const InstanceListNode* node = head->next; node != head; node = node->next) ++n;
    return n;
}

namespace {

struct LiveFilter {
    Collision_Visit visit;
    void* context;
};

// Entries of instances destroyed or deactivated since they were filed are passed over.
bool VisitLive(CInstance* instance, void* context) {
    // True lets the search go on to the next entry; otherwise the visitor's own answer is passed
    // back to the search.
    if (instance->marked || instance->deactivated) return true;
    auto* filter = static_cast<LiveFilter*>(context);
    return filter->visit(instance, filter->context);
}

// floor(value) held in the int range; NaN gives 0 (it meets no box anyway).
int32_t FloorToInt(float value) {
    // Converting NaN to an integer is undefined, so it is caught before the cast.
    if (std::isnan(value)) return 0;
    // Works in double because 2147483647 has no exact float. Flooring differs from truncation
    // below zero: -0.5 gives -1, not 0. A value such as 3e9 is held at INT32_MAX.
    double floored = std::floor(static_cast<double>(value));
    if (floored <= -2147483648.0) return INT32_MIN;
    if (floored >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(floored);
}

} // namespace

bool Collision_QueryTree(const Sprite_Rect& box, Collision_Visit visit, void* context) {
    // Moves are only queued until now; without the flush the search would meet instances at their
    // old places.
    Collision_FlushMoved();
    Collision_Index::Tree* tree = g_index.GetTree();
    // False means that there is no tree and nothing was visited, so the caller has to search
    // another way. True says only that the search ran, not that it found something.
    if (tree == nullptr) return false;
    LiveFilter filter{visit, context};
    Spatial_Rect query = Spatial_RectNormalised(box.left, box.top, box.right, box.bottom);
    tree->Search(query, VisitLive, &filter);
    return true;
}

bool Collision_QueryTreeLine(float x1, float y1, float x2, float y2, Collision_Visit visit, void* context) {
    Collision_FlushMoved();
    Collision_Index::Tree* tree = g_index.GetTree();
    if (tree == nullptr) return false;
    LiveFilter filter{visit, context};
    // The tree is searched with the box around the line, so a diagonal also brings up instances
    // far from it. The visitor has to test the line itself.
    Sprite_Rect box = Collision_QueryBox(x1, y1, x2, y2);
    tree->Search(Spatial_Rect{box.left, box.top, box.right, box.bottom}, VisitLive, &filter);
    return true;
}

Sprite_Rect Collision_QueryBox(float x1, float y1, float x2, float y2) {
    // The corners may come in either order. (5.5, 9.2) and (1.2, -0.5) floor to (5, 9) and (1,
    // -1), which normalise to left 1, top -1, right 5, bottom 9.
    Spatial_Rect r = Spatial_RectNormalised(FloorToInt(x1), FloorToInt(y1), FloorToInt(x2), FloorToInt(y2));
    return Sprite_Rect{r.min_x, r.min_y, r.max_x, r.max_y};
}

void Collision_ResetIndex() {
    g_index.Discard();
    // Members are unlinked one by one; resetting only the sentinels would leave the instances'
    // nodes believing they are still linked. The mode, the rounding flag and the enabled test are
    // kept.
    for (ListHead* head : {&g_refresh, &g_tests})
        while (head->node.next != &head->node) head->node.next->Unlink();
}
