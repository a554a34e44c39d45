// The animation half of the skeleton JSON reader: slot, bone, constraint, deform, draw-order and
// event timelines, in that order in the animation, each section in JSON order.
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson_Internal.h"

#include <cstring>
#include <memory>

namespace spine {

namespace {

// The curve timelines a bone may have, by their name in the text.
struct BoneTimelineKind {
    // Compared with strcmp, so the match is exact and case-sensitive.
    const char* name;
    // Passed to Reserve for the size estimate. ReadBones also uses it to choose which values a key
    // holds and whether they are scaled.
    int32_t kind;
    // Called with the number of keys, after the reservation for them has been accepted.
    CurveTimeline* (*create)(int32_t frameCount);
};
// A new row needs more than its factory: ReadBones reads "angle" for TIMELINE_ROTATE, and "x" and
// "y" for every other kind, and scales values for TIMELINE_TRANSLATE alone.
constexpr BoneTimelineKind kBoneTimelineKinds[] = {
    {"rotate", TIMELINE_ROTATE, RotateTimeline_Create},
    {"translate", TIMELINE_TRANSLATE, TranslateTimeline_Create},
    {"scale", TIMELINE_SCALE, ScaleTimeline_Create},
    {"shear", TIMELINE_SHEAR, ShearTimeline_Create},
};

// The result points into the constant table, so nobody frees it. A name that matches no row gives
// null, which ReadBones turns into an error. The name itself must not be null, because strcmp
// reads it.
const BoneTimelineKind* BoneTimelineKindOf(const char* name) {
    for (const BoneTimelineKind& kind : kBoneTimelineKinds)
        if (std::strcmp(name, kind.name) == 0) return &kind;
    return nullptr;
}

// Adds up the grandchildren of a map, and gives 0 for a null map. With two bones that hold 2 and 1
// timelines, the sum is 3.
int32_t SumOfChildSizes(const Json* map) {
    int32_t sum = 0;
    for (const Json* child = map != nullptr ? map->child : nullptr; child != nullptr; child = child->next)
        sum += child->size;
    return sum;
}

// Reads one animation and is then done: Read builds it in animation_ and gives it away at the end.
// Each section method returns false once an error is recorded, and true when its section is
// absent. Whatever was built before a failure is disposed of with the reader.
class AnimationRead {
public:
    // The three pointers are borrowed and must outlive the reader.
    AnimationRead(SkeletonJson* json, const Json* root, SkeletonData* data) : json_(json), root_(root), data_(data) {}

    // Counts the timelines, creates the animation, then fills it section by section. The caller
    // owns the result; null means that a section failed and the error is already recorded.
    Animation* Read() {
        const Json* bones = Json_GetItem(root_, "bones");
        const Json* slots = Json_GetItem(root_, "slots");
        const Json* ik = Json_GetItem(root_, "ik");
        const Json* transform = Json_GetItem(root_, "transform");
        const Json* paths = Json_GetItem(root_, "paths");
        const Json* deform = Json_GetItem(root_, "deform");
        const Json* drawOrder = Json_GetItem(root_, "drawOrder");
        const Json* events = Json_GetItem(root_, "events");

        // Widened to 64 bits before adding, so the total of several 32-bit sums cannot overflow
        // here.
        int64_t count = int64_t(SumOfChildSizes(bones)) + SumOfChildSizes(slots);
        // IK and transform constraints have one timeline each, so the size of the map is the
        // count. Path constraints hold several named timelines and need the sum of their children.
        count += (ik != nullptr ? ik->size : 0) + (transform != nullptr ? transform->size : 0);
        count += SumOfChildSizes(paths);
        // Deform nests one level deeper, as skin, slot, then attachment, so the sum is taken per
        // skin and counts attachments.
        for (const Json* skin = deform != nullptr ? deform->child : nullptr; skin != nullptr; skin = skin->next)
            count += SumOfChildSizes(skin);
        // Events and draw order make one timeline each, however many keys they have.
        count += (events != nullptr ? 1 : 0) + (drawOrder != nullptr ? 1 : 0);
        // The number passed is capped: a count of 5000 passes 4096. Add appends with push_back, so
        // it does not rely on this count. The animation must exist before any section runs,
        // because Reserve reads its name and Add appends to it.
        animation_.reset(Animation_Create(root_->name, int32_t(count < 4096 ? count : 4096)));

        // The first section to return false stops the rest, and the early return leaves the
        // partial animation to its deleter.
        if (!ReadSlots(slots) || !ReadBones(bones) || !ReadIk(ik) || !ReadTransforms(transform) || !ReadPaths(paths) ||
            !ReadDeform(deform) || !ReadDrawOrder(drawOrder) || !ReadEvents(events))
            return nullptr;
        // Without the release, the deleter would dispose of the animation when the reader goes out
        // of scope.
        return animation_.release();
    }

private:
    // Lets unique_ptr dispose of the animation through Animation_Dispose instead of a plain
    // delete.
    struct AnimationDeleter {
        void operator()(Animation* animation) const { Animation_Dispose(animation); }
    };

    // Returns false in every case, so a caller can record the error and leave with one return
    // statement.
    bool Fail(const char* message, const char* value) {
        SkeletonJson_SetError(json_, message, value);
        return false;
    }

    // Counts a timeline of `kind` over the keys (each with `valuesPerKey` more values) into the
    // read's reservations before it is made.
    bool Reserve(int32_t kind, const Json* keys, int32_t valuesPerKey = 0) {
        // False means the error is already recorded, so callers just return false. It has to come
        // before the matching create call, so that an oversized timeline is refused before it is
        // allocated.
        return SkeletonJson_Reserve(json_, Timeline_ReserveBytes(kind, keys->size, valuesPerKey),
                                    animation_->name.c_str());
    }

    // Hands the timeline to the animation and raises the duration to its last key: after timelines
    // ending at 1.5 and 0.8 the duration stays 1.5. Before this call only a local raw pointer
    // holds the timeline, so no failing return may come between create and Add. The time is read
    // here, so a timeline added before its keys are set must be checked again afterwards.
    void Add(Timeline* timeline) {
        animation_->timelines.push_back(timeline);
        const float last = timeline->LastFrameTime();
        if (last > animation_->duration) animation_->duration = last;
    }

    // Each child is a slot, and each of its children is a timeline whose own children are the
    // keys. An unknown slot or timeline name fails the whole animation.
    bool ReadSlots(const Json* slots) {
        for (const Json* slotMap = slots != nullptr ? slots->child : nullptr; slotMap != nullptr;
             slotMap = slotMap->next) {
            const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotMap->name);
            if (slotIndex == -1) return Fail("Slot not found: ", SkeletonJson_OrEmpty(slotMap->name));
            for (const Json* timelineMap = slotMap->child; timelineMap != nullptr; timelineMap = timelineMap->next) {
                // An unnamed entry becomes "", which strcmp can take and which ends in the error
                // branch below.
                const char* kind = SkeletonJson_OrEmpty(timelineMap->name);
                if (std::strcmp(kind, "color") == 0) {
                    if (!Reserve(TIMELINE_COLOR, timelineMap)) return false;
                    // Sized by the number of keys; the frame counter below moves with the key, so
                    // it stays under that size.
                    CurveTimeline* timeline = ColorTimeline_Create(timelineMap->size);
                    timeline->targetIndex = slotIndex;
                    int32_t frame = 0;
                    for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
                        // One text supplies all four channels, picked by index 0 to 3. A key
                        // without it passes null.
                        const char* color = Json_GetString(key, "color", nullptr);
                        ColorTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0),
                                               SkeletonJson_ToColor(color, 0), SkeletonJson_ToColor(color, 1),
                                               SkeletonJson_ToColor(color, 2), SkeletonJson_ToColor(color, 3));
                        SkeletonJson_ReadCurve(key, timeline, frame);
                    }
                    Add(timeline);
                } else if (std::strcmp(kind, "attachment") == 0) {
                    if (!Reserve(TIMELINE_ATTACHMENT, timelineMap)) return false;
                    // Attachment keys carry no curve, so this branch does not call
                    // SkeletonJson_ReadCurve.
                    AttachmentTimeline* timeline = AttachmentTimeline_Create(timelineMap->size);
                    timeline->slotIndex = slotIndex;
                    int32_t frame = 0;
                    for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
                        // A key without a "name" item stores a null name for its frame.
                        const Json* name = Json_GetItem(key, "name");
                        AttachmentTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0),
                                                    name != nullptr ? name->stringValue : nullptr);
                    }
                    Add(timeline);
                } else {
                    return Fail("Invalid timeline type for a slot: ", kind);
                }
            }
        }
        return true;
    }

    // All four kinds go through the same loop: the table row supplies the factory, and its kind
    // decides how a key is read. As with slots, an unknown bone or timeline name is an error.
    bool ReadBones(const Json* bones) {
        for (const Json* boneMap = bones != nullptr ? bones->child : nullptr; boneMap != nullptr;
             boneMap = boneMap->next) {
            const int32_t boneIndex = SkeletonData_FindBoneIndex(data_, boneMap->name);
            if (boneIndex == -1) return Fail("Bone not found: ", SkeletonJson_OrEmpty(boneMap->name));
            for (const Json* timelineMap = boneMap->child; timelineMap != nullptr; timelineMap = timelineMap->next) {
                const char* kind = SkeletonJson_OrEmpty(timelineMap->name);
                const BoneTimelineKind* boneKind = BoneTimelineKindOf(kind);
                if (boneKind == nullptr) return Fail("Invalid timeline type for a bone: ", kind);
                if (!Reserve(boneKind->kind, timelineMap)) return false;
                CurveTimeline* timeline = boneKind->create(timelineMap->size);
                // Only translations are lengths.
                const float scale = boneKind->kind == TIMELINE_TRANSLATE ? json_->scale : 1.0f;
                int32_t frame = 0;
                for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
                    const float time = Json_GetFloat(key, "time", 0);
                    // A rotation has one value per key, the other kinds have two.
                    if (boneKind->kind == TIMELINE_ROTATE) {
                        RotateTimeline_SetFrame(timeline, frame, time, Json_GetFloat(key, "angle", 0));
                    } else {
                        // This setter also serves scale and shear, whose factor is 1. With a
                        // reader scale of 0.5, a translate x of 100 is stored as 50, while a scale
                        // x of 2 stays 2. A missing x or y reads as 0.
                        TranslateTimeline_SetFrame(timeline, frame, time, Json_GetFloat(key, "x", 0) * scale,
                                                   Json_GetFloat(key, "y", 0) * scale);
                    }
                    SkeletonJson_ReadCurve(key, timeline, frame);
                }
                timeline->targetIndex = boneIndex;
                Add(timeline);
            }
        }
        return true;
    }

    // There is no level of timeline names here: the children of a constraint are its keys, so each
    // constraint gives exactly one timeline.
    bool ReadIk(const Json* ik) {
        for (const Json* constraintMap = ik != nullptr ? ik->child : nullptr; constraintMap != nullptr;
             constraintMap = constraintMap->next) {
            // An unknown constraint keeps index 0.
            const int32_t index = SkeletonData_FindIkConstraintIndex(data_, constraintMap->name);
            if (!Reserve(TIMELINE_IK, constraintMap)) return false;
            CurveTimeline* timeline = IkConstraintTimeline_Create(constraintMap->size);
            timeline->targetIndex = index >= 0 ? index : 0;
            int32_t frame = 0;
            for (const Json* key = constraintMap->child; key != nullptr; key = key->next, ++frame) {
                // The bend becomes a sign: 0 gives -1, any other number gives 1, and a missing
                // value counts as 1. A missing mix is 1.
                IkConstraintTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0),
                                              Json_GetFloat(key, "mix", 1),
                                              Json_GetInt(key, "bendPositive", 1) != 0 ? 1 : -1);
                SkeletonJson_ReadCurve(key, timeline, frame);
            }
            Add(timeline);
        }
        return true;
    }

    // Laid out like the IK section, with the keys directly below the constraint. A name that is
    // not found takes index 0 here too and is no error.
    bool ReadTransforms(const Json* transform) {
        for (const Json* constraintMap = transform != nullptr ? transform->child : nullptr; constraintMap != nullptr;
             constraintMap = constraintMap->next) {
            const int32_t index = SkeletonData_FindTransformConstraintIndex(data_, constraintMap->name);
            if (!Reserve(TIMELINE_TRANSFORM, constraintMap)) return false;
            CurveTimeline* timeline = TransformConstraintTimeline_Create(constraintMap->size);
            timeline->targetIndex = index >= 0 ? index : 0;
            int32_t frame = 0;
            for (const Json* key = constraintMap->child; key != nullptr; key = key->next, ++frame) {
                // The four mixes are independent, and each one a key leaves out is 1, not the
                // value of the key before.
                TransformConstraintTimeline_SetFrame(
                    timeline, frame, Json_GetFloat(key, "time", 0), Json_GetFloat(key, "rotateMix", 1),
                    Json_GetFloat(key, "translateMix", 1), Json_GetFloat(key, "scaleMix", 1),
                    Json_GetFloat(key, "shearMix", 1));
                SkeletonJson_ReadCurve(key, timeline, frame);
            }
            Add(timeline);
        }
        return true;
    }

    // Unlike the other two constraint sections, this one must find its constraint, because the
    // constraint's modes decide whether values are scaled.
    bool ReadPaths(const Json* paths) {
        for (const Json* constraintMap = paths != nullptr ? paths->child : nullptr; constraintMap != nullptr;
             constraintMap = constraintMap->next) {
            const int32_t index = SkeletonData_FindPathConstraintIndex(data_, constraintMap->name);
            // This has to come before the next line, which uses the index on the data's list.
            if (index < 0) return Fail("Path constraint not found: ", SkeletonJson_OrEmpty(constraintMap->name));
            const PathConstraintData* constraint = data_->pathConstraints[size_t(index)];
            for (const Json* timelineMap = constraintMap->child; timelineMap != nullptr;
                 timelineMap = timelineMap->next) {
                // A name other than "position", "spacing" or "mix" is skipped without an error,
                // unlike in the slot and bone sections.
                const char* kind = SkeletonJson_OrEmpty(timelineMap->name);
                const bool position = std::strcmp(kind, "position") == 0;
                const bool spacing = std::strcmp(kind, "spacing") == 0;
                if (position || spacing) {
                    if (!Reserve(position ? TIMELINE_PATH_POSITION : TIMELINE_PATH_SPACING, timelineMap)) return false;
                    CurveTimeline* timeline = position ? PathPositionTimeline_Create(timelineMap->size)
                                                       : PathSpacingTimeline_Create(timelineMap->size);
                    // Values are scaled just in the modes where they are lengths. With a reader
                    // scale of 0.5, a position of 200 under POSITION_FIXED becomes 100, while 0.25
                    // in another position mode stays 0.25. Spacing is scaled in two modes,
                    // SPACING_LENGTH and SPACING_FIXED.
                    const bool scaled = position ? constraint->positionMode == POSITION_FIXED
                                                 : constraint->spacingMode == SPACING_LENGTH ||
                                                       constraint->spacingMode == SPACING_FIXED;
                    const float scale = scaled ? json_->scale : 1.0f;
                    timeline->targetIndex = index;
                    int32_t frame = 0;
                    for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
                        // The timeline's name is also the name of the value inside each key, so
                        // kind serves for the lookup. Position and spacing share this setter.
                        PathPositionTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0),
                                                      Json_GetFloat(key, kind, 0) * scale);
                        SkeletonJson_ReadCurve(key, timeline, frame);
                    }
                    Add(timeline);
                } else if (std::strcmp(kind, "mix") == 0) {
                    if (!Reserve(TIMELINE_PATH_MIX, timelineMap)) return false;
                    CurveTimeline* timeline = PathMixTimeline_Create(timelineMap->size);
                    timeline->targetIndex = index;
                    int32_t frame = 0;
                    for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
                        // Mixes are proportions, not lengths, so no scale is applied.
                        PathMixTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0),
                                                 Json_GetFloat(key, "rotateMix", 1),
                                                 Json_GetFloat(key, "translateMix", 1));
                        SkeletonJson_ReadCurve(key, timeline, frame);
                    }
                    Add(timeline);
                }
            }
        }
        return true;
    }

    // Walks skin, slot and attachment, and leaves each attachment's keys to ReadDeformTimeline.
    bool ReadDeform(const Json* deform) {
        for (const Json* skinMap = deform != nullptr ? deform->child : nullptr; skinMap != nullptr;
             skinMap = skinMap->next) {
            const Skin* skin = SkeletonData_FindSkin(data_, skinMap->name);
            if (skin == nullptr) return Fail("Skin not found: ", SkeletonJson_OrEmpty(skinMap->name));
            for (const Json* slotMap = skinMap->child; slotMap != nullptr; slotMap = slotMap->next) {
                // An index of -1 is not reported here. It goes on to the attachment lookup, and a
                // null result there is the error.
                const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotMap->name);
                for (const Json* timelineMap = slotMap->child; timelineMap != nullptr;
                     timelineMap = timelineMap->next) {
                    if (!ReadDeformTimeline(skin, slotIndex, timelineMap)) return false;
                }
            }
        }
        return true;
    }

    // Makes one timeline for one attachment. Each frame holds a full set of values: absolute
    // positions for an attachment without weights, offsets from the setup for a weighted one.
    bool ReadDeformTimeline(const Skin* skin, int32_t slotIndex, const Json* timelineMap) {
        // The attachment must exist and be of a vertex kind, because the static_cast below does no
        // check of its own.
        const Attachment* found = Skin_GetAttachment(skin, slotIndex, timelineMap->name);
        if (found == nullptr || !Attachment_IsVertex(found))
            return Fail("Attachment not found: ", SkeletonJson_OrEmpty(timelineMap->name));
        const auto* attachment = static_cast<const VertexAttachment*>(found);
        const bool weighted = !attachment->bones.empty();
        const std::vector<float>& setup = attachment->vertices;
        // Weighted vertices are stored in threes, and a deform has two values for each three: 30
        // setup floats give a length of 20. Without weights the lengths are equal, so 8 floats
        // give 8.
        const int32_t length = weighted ? int32_t(setup.size() / 3 * 2) : int32_t(setup.size());
        // The length counts once per key, so 5 keys of 20 values reserve room for 100 values
        // besides the keys.
        if (!Reserve(TIMELINE_DEFORM, timelineMap, length)) return false;
        DeformTimeline* timeline = DeformTimeline_Create(timelineMap->size, length);
        timeline->slotIndex = slotIndex;
        timeline->attachment = attachment;
        // One buffer serves all keys. Each branch below assigns it in full, so no value carries
        // over from the key before.
        std::vector<float> buffer(size_t(length), 0.0f);
        const float scale = json_->scale;
        int32_t frame = 0;
        for (const Json* key = timelineMap->child; key != nullptr; key = key->next, ++frame) {
            const Json* vertices = Json_GetItem(key, "vertices");
            // A key without vertices means the setup shape. That is all zeros when frames hold
            // offsets, and the setup vertices themselves when frames hold positions.
            if (vertices == nullptr) {
                if (weighted) {
                    buffer.assign(size_t(length), 0.0f);
                } else {
                    buffer.assign(setup.begin(), setup.end());
                }
            } else {
                // The text may list just a run of values, so those outside the run must start at
                // zero.
                buffer.assign(size_t(length), 0.0f);
                // Values that reach past the attachment's vertices are dropped.
                int64_t at = Json_GetInt(key, "offset", 0);
                // With an offset of 4, the values 1 and 2, a length of 8 and a scale of 0.5,
                // buffer[4] becomes 0.5, buffer[5] becomes 1 and the rest stay 0. The 64-bit
                // position cannot overflow while it steps past a large offset.
                for (const Json* v = vertices->child; v != nullptr; v = v->next, ++at) {
                    if (at >= 0 && at < length)
                        buffer[size_t(at)] = scale == 1.0f ? v->floatValue : v->floatValue * scale;
                }
                // Turns offsets into positions: a setup value of 10 and an offset of 0.5 give
                // 10.5. The buffer and the setup have the same size here, since the length of an
                // unweighted attachment is that of its setup.
                if (!weighted)
                    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] += setup[i];
            }
            DeformTimeline_SetFrame(timeline, frame, Json_GetFloat(key, "time", 0), buffer.data());
            // Passes the curves vector itself, which picks the overload that does not need a
            // CurveTimeline.
            SkeletonJson_ReadCurve(key, timeline->curves, frame);
        }
        Add(timeline);
        return true;
    }

    // Turns each key's list of moved slots into a complete order, where order[place] is the index
    // of the slot drawn there.
    bool ReadDrawOrder(const Json* drawOrder) {
        if (drawOrder == nullptr) return true;
        const int32_t slotCount = int32_t(data_->slots.size());
        // Each key stores one index per slot, hence the slot count as values per key.
        if (!Reserve(TIMELINE_DRAW_ORDER, drawOrder, slotCount)) return false;
        DrawOrderTimeline* timeline = DrawOrderTimeline_Create(drawOrder->size, slotCount);
        // Added before its keys are read, because a bad key returns early and the timeline must
        // belong to the animation by then.
        Add(timeline);
        std::vector<int32_t> order(static_cast<size_t>(slotCount)), unchanged(static_cast<size_t>(slotCount));
        int32_t frame = 0;
        for (const Json* key = drawOrder->child; key != nullptr; key = key->next, ++frame) {
            const Json* offsets = Json_GetItem(key, "offsets");
            const float time = Json_GetFloat(key, "time", 0);
            // A key without offsets passes a null order instead of a list of indices.
            if (offsets == nullptr) {
                DrawOrderTimeline_SetFrame(timeline, frame, time, nullptr);
                continue;
            }
            // -1 marks a place that no slot has taken yet.
            order.assign(size_t(slotCount), -1);
            // originalIndex walks the slots in setup order, and unchangedIndex counts those met
            // that have no offset of their own.
            int32_t originalIndex = 0, unchangedIndex = 0;
            for (const Json* offsetMap = offsets->child; offsetMap != nullptr; offsetMap = offsetMap->next) {
                const char* slotName = Json_GetString(offsetMap, "slot", nullptr);
                const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotName);
                if (slotIndex == -1) return Fail("Slot not found: ", SkeletonJson_OrEmpty(slotName));
                // Offsets must come in rising slot order. After slot 2 is placed originalIndex is
                // 3, so a later entry for slot 1, or for slot 2 again, fails here.
                if (slotIndex < originalIndex) return Fail("Invalid draw order: ", SkeletonJson_OrEmpty(slotName));
                // The slots before this one keep their relative order.
                while (originalIndex != slotIndex) unchanged[size_t(unchangedIndex++)] = originalIndex++;
                // originalIndex equals slotIndex at this point. The sum is made in 64 bits so that
                // a huge offset cannot wrap round into the valid range.
                const int64_t target = int64_t(originalIndex) + Json_GetInt(offsetMap, "offset", 0);
                // The place must lie within the list and still be free, since two slots cannot
                // share one.
                if (target < 0 || target >= slotCount || order[size_t(target)] != -1)
                    return Fail("Invalid draw order: ", SkeletonJson_OrEmpty(slotName));
                order[size_t(target)] = originalIndex++;
            }
            while (originalIndex < slotCount) unchanged[size_t(unchangedIndex++)] = originalIndex++;
            // Fills the free places from the back with the unmoved slots, last one first. With 4
            // slots and slot 0 moved by 2, order[2] is 0 and unchanged is 1, 2, 3, which gives 1,
            // 2, 0, 3. There are as many free places as unmoved slots, so unchangedIndex ends at
            // 0.
            for (int32_t i = slotCount - 1; i >= 0; --i) {
                if (order[size_t(i)] == -1) order[size_t(i)] = unchanged[size_t(--unchangedIndex)];
            }
            DrawOrderTimeline_SetFrame(timeline, frame, time, order.data());
        }
        // The duration counts the keys now that they are read.
        const float last = timeline->LastFrameTime();
        if (last > animation_->duration) animation_->duration = last;
        return true;
    }

    // Makes one timeline for all events, with one event per key.
    bool ReadEvents(const Json* events) {
        if (events == nullptr) return true;
        if (!Reserve(TIMELINE_EVENT, events)) return false;
        EventTimeline* timeline = EventTimeline_Create(events->size);
        // Added early for the same reason as the draw order: an unknown event name returns from
        // inside the loop.
        Add(timeline);
        int32_t frame = 0;
        for (const Json* key = events->child; key != nullptr; key = key->next, ++frame) {
            const char* name = Json_GetString(key, "name", nullptr);
            const EventData* eventData = SkeletonData_FindEvent(data_, name);
            if (eventData == nullptr) return Fail("Event not found: ", SkeletonJson_OrEmpty(name));
            // Nothing between here and EventTimeline_SetFrame returns, so the new event always
            // reaches the timeline.
            Event* event = Event_Create(eventData, Json_GetFloat(key, "time", 0));
            // Values the key leaves out come from the event's data: if the data has 5, a key
            // without "int" gets 5. The float and the string work the same way.
            event->intValue = Json_GetInt(key, "int", eventData->intValue);
            event->floatValue = Json_GetFloat(key, "float", eventData->floatValue);
            event->stringValue = SkeletonJson_OrEmpty(Json_GetString(key, "string", eventData->stringValue.c_str()));
            EventTimeline_SetFrame(timeline, frame, event);
        }
        // Add saw the timeline before its keys were set, so the duration is checked again.
        const float last = timeline->LastFrameTime();
        if (last > animation_->duration) animation_->duration = last;
        return true;
    }

    SkeletonJson* json_;
    const Json* root_;
    SkeletonData* data_;
    // Empty until Read creates the animation, and empty again once Read has released it.
    std::unique_ptr<Animation, AnimationDeleter> animation_;
};

} // namespace

// Writes to the curves just for "stepped" or an array of at least four items. Otherwise the entry
// for the frame is left as it was.
void SkeletonJson_ReadCurve(const Json* frame, std::vector<float>& curves, int32_t frameIndex) {
    const Json* curve = Json_GetItem(frame, "curve");
    if (curve == nullptr) return;
    // The kind is tested first, so strcmp sees the text of string items alone.
    if (curve->kind == JSON_STRING && std::strcmp(curve->stringValue, "stepped") == 0) {
        Curves_SetStepped(curves, frameIndex);
        return;
    }
    // The size test keeps the walk over four children below from running off the end of the list.
    // Items after the fourth are ignored.
    if (curve->kind != JSON_ARRAY || curve->size < 4) return;
    float values[4];
    const Json* v = curve->child;
    for (float& value : values) {
        value = v->floatValue;
        v = v->next;
    }
    Curves_SetBezier(curves, frameIndex, values[0], values[1], values[2], values[3]);
}

// Forwards to the overload above, so both kinds of timeline read curves by the same rules.
void SkeletonJson_ReadCurve(const Json* frame, CurveTimeline* timeline, int32_t frameIndex) {
    SkeletonJson_ReadCurve(frame, timeline->curves, frameIndex);
}

// The reader is a temporary that ends with this statement; by then Read has released a finished
// animation to the caller.
Animation* SkeletonJson_ReadAnimation(SkeletonJson* json, const Json* root, SkeletonData* data) {
    return AnimationRead(json, root, data).Read();
}

} // namespace spine
