// Skeleton instances: the animation state of one skeleton sprite as one game instance uses it (a
// posable skeleton, its bounds, an animation state with mix data, the frame it was last posed at,
// and the attachments made at run time from the game's own sprites), or a temporary one made for
// one drawing call.
//
// Posing (Update) turns the instance's frame into the animation's time: the state advances by the
// number of frames between the last pose and this one, so stepping from the last frame to frame 0
// moves one frame on. With a game instance it performs that instance's Animation Update event
// (other event 58) before the world transform is computed; key events of the animations raise the
// current skeleton instance's Animation Event (other event 59) with event_data naming a ds_map.
//
// An instance freed while one of its own events runs (the event changed the sprite) goes once that
// event returns.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CSprite;
struct SkeletonAsset;

namespace spine {
struct Animation;
struct AnimationState;
struct AnimationStateData;
struct Atlas;
struct Event;
struct RegionAttachment;
struct Skeleton;
struct SkeletonBounds;
struct SkeletonData;
} // namespace spine

// What a skeleton is posed at: the instance's frame, position, scales and angle.
struct SkeletonPose {
    int32_t frame = 0;
    float x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
};

class CSkeletonInstance {
public:
    // Made from the sprite's skeleton (no skeleton when it has none).
    explicit CSkeletonInstance(const std::shared_ptr<SkeletonAsset>& asset);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // A copy of another instance's state: its track-0 animation, skin, run-time attachments, shown
    // attachments, mix durations and collision flag, posed as the source was last posed.
    static CSkeletonInstance* Clone(const CSkeletonInstance* source);
    // Frees the instance, or, while one of its events runs, once that event returns.
    static void Release(CSkeletonInstance* instance);

    // --- animations (track 0 is the main one) -----------------------------------------------
    // Null on track 0: the first animation. Unknown names change nothing.
    void SetAnimation(const char* name, int32_t track);
    void SetAnimationName(const char* name);
    void SetMix(const char* from, const char* to, float duration);
    void ClearTrack(int32_t track);
    // The track's animation name, "" when none.
    const char* GetAnimation(int32_t track) const;
    int32_t FrameCount(int32_t track) const;
    double GetFrame(int32_t track) const;
    void SetFrame(int32_t track, double frame);
    // Seconds / frames of the named animation; 0 with a warning when there is none.
    float GetDuration(const char* name) const;
    int32_t GetFrames(const char* name) const;

    // --- skins and attachments ----------------------------------------------------------------
    void SetSkin(const char* name);
    const char* GetSkin() const;
    void SetAttachment(const char* slot, const char* attachment, bool runtimeOnly);
    const char* GetAttachment(const char* slot) const;
    const char* FindAttachment(const char* slot, const char* attachment) const;
    void CreateSpriteAttachment(const char* name, const CSprite* sprite, int32_t frame, float xorigin, float yorigin,
                                float xscale, float yscale, float angle);
    void CreateRegionAttachment(const char* name, const char* pageName, int32_t textureId, int32_t width,
                                int32_t height, float u, float v, float u2, float v2, float x, float y, float xscale,
                                float yscale, float angle);

    // --- posing ---------------------------------------------------------------------------------
    void Update(const SkeletonPose& pose, CInstance* instance);
    void OnEvent(int32_t track, int32_t kind, const spine::Event* event);

    // --- bounds, collisions and bones (Skeleton_Collision.cpp) --------------------------------
    bool GetBBox(Sprite_Rect* box, const SkeletonPose& pose);
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
    int32_t GetNumBounds();
    // The polygon's attachment name and its points (x, y alternating).
    bool GetBounds(int32_t index, std::string* name, int32_t* pointCount, std::vector<float>* points);
    bool CollidePoint(const SkeletonPose& pose, float px, float py);
    bool CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollideRectangle(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance* other, const SkeletonPose& otherPose);
    bool CollideSprite(const SkeletonPose& pose, CSprite* sprite, const Sprite_Rect& rect, int32_t spriteFrame,
                       float spriteX, float spriteY, float spriteXScale, float spriteYScale, float spriteAngle);
    bool CollideEllipse(const SkeletonPose& pose, const Sprite_Rect& rect);
    bool GetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map);
    bool SetBoneData(const char* bone, int32_t map);
    bool SetBoneState(const char* bone, int32_t map);

    const std::shared_ptr<SkeletonAsset>& Asset() const { return asset_; }
    const spine::SkeletonData* Data() const { return skeletonData; }

    int32_t frame = 0;
    bool drawCollision = false;
    bool dirty = false;
    float baseScaleX = 1, baseScaleY = 1;
    std::vector<spine::RegionAttachment*> createdAttachments;
    std::vector<spine::Atlas*> createdAtlases;
    spine::Skeleton* skeleton = nullptr;
    spine::SkeletonBounds* bounds = nullptr;
    const spine::Animation* animation = nullptr;
    spine::AnimationState* state = nullptr;
    spine::AnimationStateData* stateData = nullptr;
    const spine::SkeletonData* skeletonData = nullptr;
    // The scales of the last pose, which a copy is posed with.
    float poseXScale = 1, poseYScale = 1;
    // The bounds have been brought up to date at least once.
    bool boundsUpdated = false;

private:
    friend class SkeletonInstanceBusy;
    void AddCreatedAttachment(spine::RegionAttachment* attachment, spine::Atlas* atlas);

    std::shared_ptr<SkeletonAsset> asset_;
    int32_t busy_ = 0;
    bool releaseRequested_ = false;
    bool performingUpdateEvent_ = false;
};

// Keeps an instance alive while code that may run game events uses it.
class SkeletonInstanceBusy {
public:
    explicit SkeletonInstanceBusy(CSkeletonInstance* instance);
    ~SkeletonInstanceBusy();
    SkeletonInstanceBusy(const SkeletonInstanceBusy&) = delete;
    SkeletonInstanceBusy& operator=(const SkeletonInstanceBusy&) = delete;

private:
    CSkeletonInstance* instance_;
};

// The skeleton state of a game instance (CInstance::GetSkeleton), or null.
CSkeletonInstance* SkeletonInstance_Of(CInstance* instance);
// The pose of a game instance: its frame (image_index truncated), position, scales and angle.
SkeletonPose SkeletonInstance_PoseOf(const CInstance* instance);
