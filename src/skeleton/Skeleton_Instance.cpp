/*
 * Keeps one posable skeleton per user, built on shared skeleton data, and turns a game instance's
 * frame and transform into bone positions and bounds. Name-based setters choose animation, skin
 * and attachments; Update then advances the animation by the frames passed, writes the transform
 * into the root bone, and recomputes world transform and bounds, in that order. Key events met on
 * the way come back through the animation state's listener to OnEvent, which raises a game event.
 * As game events can free the object they run for, a busy count delays deletion until the last
 * user has returned.
 */
#include "skeleton/Skeleton_Instance.h"

#include "core/Console_Output.h"
#include "core/Support_Common.h"
#include "ds/DS_Map.h"
#include "gfx/GR_TPage.h"
#include "skeleton/Skeleton_Context.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_AnimationState.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_AttachmentLoader.h"
#include "skeleton/Spine_Bounds.h"
#include "skeleton/Spine_Skeleton.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// A frame number wrapped into an animation `length` frames long. An animation without duration
// has only frame 0; a length below 0 never comes here (the reader only raises a duration from 0,
// and the callers check the game speed above 0).
double SkeletonInstance_WrapFrame(double frame, double length) {
    // Frame 32 of a 30-frame animation becomes 2. The length test also keeps a zero divisor out of
    // the modulo.
    return length > 0.0 ? Math_FloorMod(frame, length) : 0.0;
}

// Poses that nest deeper than this (an event that draws its own instance again) are skipped.
constexpr int32_t kMaxUpdateNesting = 8;

// The listener is a plain function, so the object travels in userData. The destructor sets that to
// null first, which turns calls made during disposal into no-ops.
void SkeletonEvent_Callback(spine::AnimationState* state, int32_t track, int32_t kind, spine::Event* event, int32_t) {
    if (state->userData != nullptr) static_cast<CSkeletonInstance*>(state->userData)->OnEvent(track, kind, event);
}

// Gives null for a missing state or a negative track, so callers have just one null test to make
// before reading the entry.
const spine::TrackEntry* TrackOf(const spine::AnimationState* state, int32_t track) {
    if (state == nullptr || track < 0) return nullptr;
    return spine::AnimationState_GetCurrent(state, track);
}

} // namespace

// Guards may nest: an event that poses its own instance again adds a second count, and the object
// stays until both are gone.
SkeletonInstanceBusy::SkeletonInstanceBusy(CSkeletonInstance* instance) : instance_(instance) {
    ++instance_->busy_;
}

SkeletonInstanceBusy::~SkeletonInstanceBusy() {
    // The outermost guard does the delayed delete. The object may therefore be gone as soon as a
    // guard leaves scope, and code after that point must not touch its members.
    if (--instance_->busy_ == 0 && instance_->releaseRequested_) delete instance_;
}

// Each early return leaves the remaining pointers null. Methods test skeleton, state or
// skeletonData for that reason, so an object without a skeleton can still be called and does
// nothing.
CSkeletonInstance::CSkeletonInstance(const std::shared_ptr<SkeletonAsset>& asset) : asset_(asset) {
    skeletonData = asset_ != nullptr ? asset_->data : nullptr;
    if (skeletonData == nullptr) return;
    skeleton = spine::Skeleton_Create(skeletonData);
    if (skeleton == nullptr) return;
    // The root's own scale is kept aside because Update overwrites it. Each pose multiplies by
    // this base, so scales do not build up from one pose to the next.
    if (skeleton->root != nullptr) {
        baseScaleX = skeleton->root->scaleX;
        baseScaleY = skeleton->root->scaleY;
    }
    stateData = spine::AnimationStateData_Create(skeletonData);
    state = spine::AnimationState_Create(stateData);
    state->userData = this;
    state->listener = SkeletonEvent_Callback;
    // Track 0 starts on the first animation in data order and loops, so a new instance can be
    // posed before any animation is chosen.
    if (!skeletonData->animations.empty()) {
        animation = skeletonData->animations[0];
        spine::AnimationState_SetAnimation(state, 0, animation, true);
        frame = 0;
    }
    if (skeletonData->defaultSkin != nullptr)
        spine::Skeleton_SetSkinByName(skeleton, skeletonData->defaultSkin->name.c_str());
    spine::Skeleton_ResetSlots(skeleton);
    bounds = spine::SkeletonBounds_Create();
    // Nothing is posed yet: the first pose is taken whatever its arguments.
    dirty = true;
}

// Everything freed here was built on the shared asset's data. asset_ is a member and lets go only
// after this body, so the data outlives its users.
CSkeletonInstance::~CSkeletonInstance() {
    // Must come before the dispose calls: a listener call made by them would otherwise reach an
    // object that is half torn down.
    if (state != nullptr) state->userData = nullptr;
    spine::AnimationState_Dispose(state);
    spine::AnimationStateData_Dispose(stateData);
    spine::SkeletonBounds_Dispose(bounds);
    // The skeleton goes before the run-time attachments, since its slots may still point at them.
    spine::Skeleton_Dispose(skeleton);
    // The small atlases around the game's own textures go without freeing those textures.
    for (size_t i = 0; i < createdAttachments.size(); ++i) {
        // The two vectors run in parallel: entry i of one belongs to entry i of the other.
        // AddCreatedAttachment keeps them equally long, which this loop relies on.
        spine::Atlas_Dispose(createdAtlases[i]);
        spine::Attachment_Dispose(createdAttachments[i]);
    }
}

// The caller gives up its pointer either way. While a guard is held the request is just noted, and
// the last guard's destructor carries it out.
void CSkeletonInstance::Release(CSkeletonInstance* instance) {
    if (instance == nullptr) return;
    if (instance->busy_ > 0) {
        instance->releaseRequested_ = true;
        return;
    }
    delete instance;
}

// The copy shares the asset but owns its skeleton, state, bounds and run-time attachments, so
// either object can be released first. The caller owns the result, which has no skeleton if the
// source has none.
CSkeletonInstance* CSkeletonInstance::Clone(const CSkeletonInstance* source) {
    auto* copy = new CSkeletonInstance(source->asset_);
    if (copy->skeleton == nullptr || source->skeleton == nullptr) return copy;
    // Only track 0 is carried over; other tracks of the source are not read. The copy's frame
    // starts at 0 so that the pose at the end can advance it to the source's frame.
    if (const spine::TrackEntry* entry = TrackOf(source->state, 0)) {
        if (entry->animation != nullptr) {
            const spine::Animation* found =
                spine::SkeletonData_FindAnimation(copy->skeletonData, entry->animation->name.c_str());
            if (found != nullptr) {
                spine::AnimationState_SetAnimation(copy->state, 0, found, true);
                copy->animation = found;
                copy->frame = 0;
            }
        }
    }
    if (source->skeleton->skin != nullptr) {
        const std::string& name = source->skeleton->skin->name;
        // A skin without a name cannot be looked up by name, so the default skin stands in for it.
        if (!name.empty()) {
            spine::Skeleton_SetSkinByName(copy->skeleton, name.c_str());
        } else if (copy->skeletonData->defaultSkin != nullptr) {
            spine::Skeleton_SetSkinByName(copy->skeleton, copy->skeletonData->defaultSkin->name.c_str());
        }
    }
    spine::Skeleton_ResetSlots(copy->skeleton);
    // Run-time attachments are rebuilt before the slots are filled, because SetAttachment finds
    // them by name in the copy's own list. The texture and its coordinates come from the source's
    // small atlas, the placement from the attachment.
    for (size_t i = 0; i < source->createdAttachments.size(); ++i) {
        const spine::RegionAttachment* attachment = source->createdAttachments[i];
        const spine::Atlas* atlas = source->createdAtlases[i];
        const spine::AtlasRegionEntry* region = atlas != nullptr ? atlas->regions : nullptr;
        const spine::AtlasPageEntry* page = atlas != nullptr ? atlas->pages : nullptr;
        if (region == nullptr || page == nullptr) continue;
        copy->CreateRegionAttachment(attachment->name.c_str(), page->name.c_str(), page->textureId, region->width,
                                     region->height, region->u, region->v, region->u2, region->v2, attachment->x,
                                     attachment->y, attachment->scaleX, attachment->scaleY, attachment->rotation);
    }
    // Slots are matched by name, and the search covers skins first and then the attachments just
    // rebuilt. A pointer from the source must not be stored, as it may belong to a run-time
    // attachment the source will free.
    for (const spine::Slot& slot : source->skeleton->slots) {
        if (slot.attachment != nullptr)
            copy->SetAttachment(slot.data->name.c_str(), slot.attachment->name.c_str(), false);
    }
    for (const spine::MixDuration& mix : source->stateData->mixes) {
        if (mix.from != nullptr && mix.to != nullptr)
            spine::AnimationStateData_SetMixByName(copy->stateData, mix.from->name.c_str(), mix.to->name.c_str(),
                                                   mix.duration);
    }
    copy->drawCollision = source->drawCollision;
    // Posed as the source was last posed (a different x makes sure the pose is taken).
    copy->skeleton->x = -source->skeleton->x;
    // Negating x gives a different value except at 0: 5 becomes -5, but -0 compares equal to 0.
    // The flag covers that case.
    if (copy->skeleton->x == source->skeleton->x) copy->dirty = true;
    SkeletonPose pose;
    pose.frame = source->frame;
    pose.x = source->skeleton->x;
    pose.y = source->skeleton->y;
    pose.xscale = source->poseXScale;
    pose.yscale = source->poseYScale;
    // The angle has no field of its own; Update stores it as the root bone's rotation, so it is
    // read back from there.
    pose.angle = source->skeleton->root != nullptr ? source->skeleton->root->rotation : 0.0f;
    // With a source frame of 12 this advances the copy 12 frames from 0. Passing no instance keeps
    // the Animation Update event from being performed for the copy.
    copy->Update(pose, nullptr);
    copy->dirty = false;
    return copy;
}

// --- animations ----------------------------------------------------------------------------------

void CSkeletonInstance::SetAnimation(const char* name, int32_t track) {
    if (skeletonData == nullptr || state == nullptr) return;
    const spine::Animation* found = nullptr;
    if (name == nullptr) {
        // Null means the first animation on the main track only; on other tracks it is ignored.
        if (track != 0 || skeletonData->animations.empty()) return;
        found = skeletonData->animations[0];
    } else {
        found = spine::SkeletonData_FindAnimation(skeletonData, name);
    }
    if (found == nullptr) return;
    SkeletonInstanceBusy busy(this);
    // Update advances by the difference to the last frame, so the count restarts with the
    // animation. If the old one stood at 20 and the next pose is at frame 3, the new one must move
    // 3 frames forward, not 17 back.
    if (track == 0) {
        animation = found;
        frame = 0;
    }
    spine::AnimationState_SetAnimation(state, track, found, true);
}

void CSkeletonInstance::SetAnimationName(const char* name) {
    SetAnimation(name, 0);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (stateData != nullptr) spine::AnimationStateData_SetMixByName(stateData, from, to, duration);
}

void CSkeletonInstance::ClearTrack(int32_t track) {
    // Tracks that were never used are ignored, so the state is asked to clear only entries inside
    // its track list.
    if (state == nullptr || track < 0 || size_t(track) >= state->tracks.size()) return;
    SkeletonInstanceBusy busy(this);
    spine::AnimationState_ClearTrack(state, track);
}

// The pointer refers to the name inside the shared skeleton data, not to a copy. It must not be
// kept beyond the asset's life.
const char* CSkeletonInstance::GetAnimation(int32_t track) const {
    const spine::TrackEntry* entry = TrackOf(state, track);
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name.c_str() : "";
}

int32_t CSkeletonInstance::FrameCount(int32_t track) const {
    const spine::TrackEntry* entry = TrackOf(state, track);
    if (entry == nullptr || entry->animation == nullptr) return 0;
    // Adding 0.5 before truncating rounds to the nearest frame: 1.01 seconds at speed 30 is 30.3,
    // which gives 30, and 1.25 seconds is 37.5, which gives 38.
    return SkeletonContext_Truncate(double(entry->animation->duration) * SkeletonContext_GameSpeed() + 0.5);
}

// The entry's time can run past the duration on a looping track, so it is wrapped: 2.5 seconds of
// a 1-second animation at speed 30 is frame 75, reported as 15.
double CSkeletonInstance::GetFrame(int32_t track) const {
    const spine::TrackEntry* entry = TrackOf(state, track);
    const int32_t speed = SkeletonContext_GameSpeed();
    if (entry == nullptr || entry->animation == nullptr || speed <= 0) return 0.0;
    return SkeletonInstance_WrapFrame(double(entry->time) * speed, double(entry->animation->duration) * speed);
}

void CSkeletonInstance::SetFrame(int32_t track, double newFrame) {
    spine::TrackEntry* entry =
        state != nullptr && track >= 0 ? spine::AnimationState_GetCurrent(state, track) : nullptr;
    const int32_t speed = SkeletonContext_GameSpeed();
    if (entry == nullptr || entry->animation == nullptr || speed <= 0) return;
    // Wrapped first, then turned into seconds: frame 45 of a 30-frame animation at speed 30
    // becomes frame 15, or 0.5 seconds.
    entry->time = float(SkeletonInstance_WrapFrame(newFrame, double(entry->animation->duration) * speed) / speed);
    // The track's time changed while the instance's frame may not have. Without the flag Update
    // would see equal arguments and keep the old pose.
    dirty = true;
}

float CSkeletonInstance::GetDuration(const char* name) const {
    const spine::Animation* found =
        skeletonData != nullptr ? spine::SkeletonData_FindAnimation(skeletonData, name) : nullptr;
    if (found == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0.0f;
    }
    return found->duration;
}

// Rounds as FrameCount does, so the named animation reports the same number of frames here as when
// it plays on a track.
int32_t CSkeletonInstance::GetFrames(const char* name) const {
    const spine::Animation* found =
        skeletonData != nullptr ? spine::SkeletonData_FindAnimation(skeletonData, name) : nullptr;
    if (found == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return SkeletonContext_Truncate(double(found->duration) * SkeletonContext_GameSpeed() + 0.5);
}

// --- skins and attachments -----------------------------------------------------------------------

void CSkeletonInstance::SetSkin(const char* name) {
    if (skeleton == nullptr) return;
    if (name == nullptr && skeletonData->defaultSkin != nullptr) name = skeletonData->defaultSkin->name.c_str();
    if (name != nullptr) spine::Skeleton_SetSkinByName(skeleton, name);
    spine::Skeleton_ResetSlots(skeleton);
}

const char* CSkeletonInstance::GetSkin() const {
    return skeleton != nullptr && skeleton->skin != nullptr ? skeleton->skin->name.c_str() : "";
}

// A null attachment name empties the slot. Otherwise the current skin is searched first, then the
// other skins, then the run-time attachments; when none has the name, the slot keeps what it
// shows. With runtimeOnly the skins are passed over, which lets a run-time attachment win over a
// skin entry of the same name.
void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachmentName, bool runtimeOnly) {
    if (skeleton == nullptr) return;
    spine::Slot* slot = spine::Skeleton_FindSlot(skeleton, slotName);
    if (slot == nullptr) return;
    if (attachmentName == nullptr) {
        spine::Slot_SetAttachment(slot, nullptr);
        return;
    }
    const int32_t slotIndex = slot->data->index;
    if (!runtimeOnly) {
        spine::Attachment* found = nullptr;
        if (skeleton->skin != nullptr) found = spine::Skin_GetAttachment(skeleton->skin, slotIndex, attachmentName);
        // Then the first other skin in data order that has it.
        for (const int32_t at : spine::SkeletonData_SkinsWithEntry(skeletonData, slotIndex, attachmentName)) {
            if (found != nullptr) break;
            const spine::Skin* skin = skeletonData->skins[size_t(at)];
            // The current skin was tried above, so it is not asked again.
            if (skin != skeleton->skin) found = spine::Skin_GetAttachment(skin, slotIndex, attachmentName);
        }
        if (found != nullptr) {
            spine::Slot_SetAttachment(slot, found);
            return;
        }
    }
    // Run-time attachments belong to no slot and fit any of them. Creation does not look for
    // duplicates, so of two with one name the older is found.
    for (spine::RegionAttachment* created : createdAttachments) {
        if (created->name == attachmentName) {
            spine::Slot_SetAttachment(slot, created);
            return;
        }
    }
}

const char* CSkeletonInstance::GetAttachment(const char* slotName) const {
    if (skeleton == nullptr) return "";
    const spine::Slot* slot = spine::Skeleton_FindSlot(skeleton, slotName);
    return slot != nullptr && slot->attachment != nullptr ? slot->attachment->name.c_str() : "";
}

// Answers with the caller's own pointer, not one into the data, so the result lives just as long
// as the argument. Run-time attachments match whatever the slot is.
const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* attachmentName) const {
    if (skeleton == nullptr || attachmentName == nullptr) return nullptr;
    const int32_t slotIndex = spine::Skeleton_FindSlotIndex(skeleton, slotName);
    for (const int32_t at : spine::SkeletonData_SkinsWithEntry(skeletonData, slotIndex, attachmentName))
        if (spine::Skin_GetAttachment(skeletonData->skins[size_t(at)], slotIndex, attachmentName) != nullptr)
            return attachmentName;
    for (const spine::RegionAttachment* created : createdAttachments)
        if (created->name == attachmentName) return attachmentName;
    return nullptr;
}

void CSkeletonInstance::AddCreatedAttachment(spine::RegionAttachment* attachment, spine::Atlas* atlas) {
    createdAttachments.push_back(attachment);
    createdAtlases.push_back(atlas);
}

// Wraps one frame of a sprite as a region attachment. The picture stays on its existing texture
// page; only coordinates are worked out here.
void CSkeletonInstance::CreateSpriteAttachment(const char* name, const CSprite* sprite, int32_t spriteFrame,
                                               float xorigin, float yorigin, float xscale, float yscale, float angle) {
    if (sprite == nullptr) return;
    if (sprite->page_entries.empty()) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                               sprite->name != nullptr ? sprite->name : "");
        return;
    }
    const int32_t count = int32_t(sprite->page_entries.size());
    // The frame is wrapped by the number of entries before it is used as an index, so a frame
    // beyond the last one is accepted.
    const TPageEntry* entry = sprite->page_entries[size_t(Sprite_WrapFrame(spriteFrame, count))];
    if (entry == nullptr) return;
    const int32_t textureId = entry->texture;
    const STextureEntry* texture = GR_Texture_Entry(textureId);
    // Texel sizes turn pixel positions into texture coordinates: on a page 256 wide, an entry at x
    // 64 with width 32 runs from 0.25 to 0.375.
    const float pu = texture != nullptr ? texture->texel_width : 1.0f;
    const float pv = texture != nullptr ? texture->texel_height : 1.0f;
    CreateRegionAttachment(name, sprite->name != nullptr ? sprite->name : "", textureId, entry->width, entry->height,
                           float(entry->x) * pu, float(entry->y) * pv, float(entry->x + entry->width) * pu,
                           float(entry->y + entry->height) * pv, xorigin - float(entry->target_x),
                           yorigin - float(entry->target_y), xscale, yscale, angle);
}

void CSkeletonInstance::CreateRegionAttachment(const char* name, const char* pageName, int32_t textureId, int32_t width,
                                               int32_t height, float u, float v, float u2, float v2, float x, float y,
                                               float xscale, float yscale, float angle) {
    // The atlas loader takes its picture from an atlas region, so a private atlas with one page
    // and one region is built around the texture. It has to live as long as the attachment, which
    // is why the two are stored together.
    auto* atlas = new spine::Atlas;
    spine::AtlasPageEntry* page = spine::AtlasPageEntry_Create(atlas, pageName);
    page->textureId = textureId;
    if (const STextureEntry* texture = GR_Texture_Entry(textureId)) {
        page->width = texture->width;
        page->height = texture->height;
    }
    spine::AtlasRegionEntry* region = spine::AtlasRegionEntry_Create();
    // The loader is given this same name to look up, so region and attachment carry one name, and
    // a null name becomes an empty one in both.
    region->name = name != nullptr ? name : "";
    region->u = u;
    region->v = v;
    region->u2 = u2;
    region->v2 = v2;
    region->width = width;
    region->height = height;
    region->originalWidth = width;
    region->originalHeight = height;
    region->page = page;
    atlas->pages = page;
    atlas->regions = region;

    spine::AttachmentLoader* loader = spine::AtlasAttachmentLoader_Create(atlas);
    const spine::Skin* firstSkin =
        skeletonData != nullptr && !skeletonData->skins.empty() ? skeletonData->skins[0] : nullptr;
    spine::Attachment* created = spine::AttachmentLoader_CreateAttachment(loader, firstSkin, spine::ATTACHMENT_REGION,
                                                                          region->name.c_str(), region->name.c_str());
    spine::AttachmentLoader_Dispose(loader);
    if (created == nullptr) {
        // Nothing has been stored yet at this point, so the atlas is freed here or not at all.
        spine::Atlas_Dispose(atlas);
        return;
    }
    auto* attachment = static_cast<spine::RegionAttachment*>(created);
    attachment->width = float(width);
    attachment->height = float(height);
    attachment->x = x;
    attachment->y = y;
    attachment->scaleX = xscale;
    attachment->scaleY = yscale;
    attachment->rotation = angle;
    // The corner offsets are computed from the size, placement, scale and rotation, so this
    // follows all the assignments above. Changing one of those fields later needs another call.
    spine::RegionAttachment_UpdateOffset(attachment);
    AddCreatedAttachment(attachment, atlas);
}

// --- posing --------------------------------------------------------------------------------------

void CSkeletonInstance::Update(const SkeletonPose& pose, CInstance* instance) {
    if (skeleton == nullptr || busy_ > kMaxUpdateNesting) return;
    SkeletonInstanceBusy busy(this);
    // Size and sign are split: the root gets the absolute scale and the skeleton's flip flags the
    // sign. A scale of -2 on a base of 0.5 gives root scale 1 and flipX set.
    const float sx = std::fabs(pose.xscale * baseScaleX);
    const float sy = std::fabs(pose.yscale * baseScaleY);
    spine::Bone* root = skeleton->root;
    bool changed = dirty || pose.frame != frame || pose.x != skeleton->x || pose.y != skeleton->y;
    if (root != nullptr) changed = changed || sx != root->scaleX || sy != root->scaleY || pose.angle != root->rotation;
    if (changed) {
        const int32_t length = FrameCount(0);
        const spine::TrackEntry* entry = TrackOf(state, 0);
        const spine::Animation* timed =
            animation != nullptr ? animation : (entry != nullptr ? entry->animation : nullptr);
        // Without frames, as at game speed 0, no time passes, but position, scale and angle below
        // are still taken.
        if (length > 0 && timed != nullptr) {
            const int32_t now = pose.frame % length, before = frame % length;
            int32_t delta = now - before;
            // A step from the last frame to the first counts as forward: with 30 frames, 29 to 0
            // gives -29, and adding 30 makes it 1. Smaller steps back stay negative, so 5 to 3
            // moves the animation two frames back.
            if (before - now >= length - 1) delta += length;
            spine::AnimationState_Update(state, float(delta) / float(length) * timed->duration);
            spine::AnimationState_Apply(state, skeleton);
        }
        frame = pose.frame;
        skeleton->x = pose.x;
        skeleton->y = pose.y;
        skeleton->flipX = pose.xscale * baseScaleX < 0.0f;
        skeleton->flipY = pose.yscale * baseScaleY < 0.0f;
        // Written after the animation was applied, so the instance's scale and angle replace
        // whatever the animation put on the root bone.
        if (root != nullptr) {
            root->scaleX = sx;
            root->scaleY = sy;
            root->rotation = pose.angle;
        }
        poseXScale = pose.xscale;
        poseYScale = pose.yscale;
        // Cleared before the event below, so a SetFrame made inside that event marks the instance
        // again for the next pose.
        dirty = false;
    }
    // With nothing changed and no event to perform, the last world transform and bounds still
    // hold. With an instance the work goes on, since its event may move bones.
    if (!changed && instance == nullptr) return;
    // The flag stops recursion: if the event poses this instance again, the inner call computes
    // the transforms but does not perform the event a second time.
    if (instance != nullptr && !performingUpdateEvent_) {
        // The event may move bones before the world transform is computed.
        performingUpdateEvent_ = true;
        Event_Perform(instance, instance, 7, 58);
        performingUpdateEvent_ = false;
    }
    spine::Skeleton_UpdateWorldTransform(skeleton);
    // Bounds are taken from world positions, so they follow the world transform.
    spine::SkeletonBounds_Update(bounds, skeleton, true);
    boundsUpdated = true;
}

// The event goes to the context's current instance, not to one stored here; without a current
// instance it is dropped. Other kinds of track notice are ignored.
void CSkeletonInstance::OnEvent(int32_t track, int32_t kind, const spine::Event* event) {
    if (kind != spine::TRACK_EVENT || event == nullptr) return;
    CInstance* current = SkeletonContext_CurrentInstance();
    if (current == nullptr) return;
    const spine::EventData* data = event->data;
    // Each of the five entries is a key, a number and a string; the numeric ones pass null for the
    // string.
    const int32_t map = CreateDsMap(5, "name", 0.0, data != nullptr ? data->name.c_str() : "", "track", double(track),
                                    nullptr, "integer", double(data != nullptr ? data->intValue : 0), nullptr, "float",
                                    double(data != nullptr ? data->floatValue : 0.0f), nullptr, "string", 0.0,
                                    data != nullptr ? data->stringValue.c_str() : "");
    int32_t& eventData = Variable_InstanceState().event_data;
    // The event may itself lead to another one that sets event_data, so the outer value is saved
    // here and put back at the end.
    const int32_t previous = eventData;
    eventData = map;
    Event_Perform(current, current, 7, 59);
    // The map lives only while the event runs, so a handler has to copy what it wants to keep. The
    // lock covers the removal alone and is not held while game code runs.
    if (map >= 0) {
        std::lock_guard<std::recursive_mutex> lock(DsMutex());
        DS_MapTable().Destroy(map);
    }
    eventData = previous;
}

CSkeletonInstance* SkeletonInstance_Of(CInstance* instance) {
    return instance != nullptr ? static_cast<CSkeletonInstance*>(instance->GetSkeleton()) : nullptr;
}

// The instance must not be null. An image_index of 2.9 gives frame 2, so fractions of a frame do
// not cause a new pose.
SkeletonPose SkeletonInstance_PoseOf(const CInstance* instance) {
    SkeletonPose pose;
    pose.frame = SkeletonContext_Truncate(instance->image_index);
    pose.x = instance->x;
    pose.y = instance->y;
    pose.xscale = instance->image_xscale;
    pose.yscale = instance->image_yscale;
    pose.angle = instance->image_angle;
    return pose;
}
