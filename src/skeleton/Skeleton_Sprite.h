// Skeleton sprites: the skeleton of a sprite of kind 2, loaded from a ".json" file with its
// ".atlas" beside it or from the data a game-file sprite record stores, drawn posed into the
// vertex batch, and asked for its animations, skins and slots.
//
// The loaded reader, data and atlas form one SkeletonAsset, which the sprite and every skeleton
// instance made from it hold together: freeing or replacing the sprite while instances still use
// its skeleton leaves them a valid skeleton, and the atlas's page textures go with the last user.
//
// A game-file record keeps its texts hidden by the key of Skeleton_Scramble.h; the texts are
// copied and unscrambled, never changed in the game file image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CDS_List;
class CInstance;
class CSkeletonInstance;
class CSprite;

namespace spine {
struct Atlas;
struct SkeletonBounds;
struct SkeletonData;
struct SkeletonJson;
struct Skeleton;
struct Slot;
} // namespace spine

struct SkeletonAsset {
    SkeletonAsset() = default;
    // Disposes the data, then the reader, then the atlas with its page textures.
    ~SkeletonAsset();
    SkeletonAsset(const SkeletonAsset&) = delete;
    SkeletonAsset& operator=(const SkeletonAsset&) = delete;

    spine::SkeletonJson* json = nullptr;
    spine::SkeletonData* data = nullptr;
    spine::Atlas* atlas = nullptr;
};

// The folder (up to and including the last "/" or "\") and the base name (between it and the
// last "." after it) of a skeleton file path.
void SkeletonSprite_SplitPath(const char* path, std::string* folder, std::string* baseName);

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // sprite_add of a ".json": the atlas and skeleton files named after the path.
    bool FromFile(const char* path);
    // Reads <folder><base>.atlas and <folder><base>.json; true when the skeleton data was read.
    bool LoadFiles(const std::string& baseName, const std::string& folder);
    // The kind-2 data of a sprite record: the hidden skeleton text, the hidden atlas text and the
    // PNG page image, one after the other in `data` (whose `available` bytes were checked against
    // the lengths by the record reader). `spriteName` names the sprite in the log line of a
    // skeleton text that cannot be read.
    bool FromChunk(const uint8_t* data, size_t available, int32_t jsonLength, int32_t atlasLength, int32_t imageLength,
                   int32_t pageWidth, int32_t pageHeight, const char* spriteName);
    // Lets go of the asset (its records go when no skeleton instance holds them any more).
    void Free();
    bool IsValid() const;

    const spine::SkeletonData* Data() const;
    const std::shared_ptr<SkeletonAsset>& Asset() const { return asset_; }

    // --- drawing (angles in degrees, colours 0x00BBGGRR, alpha 0..1) ------------------------
    // draw_skeleton: the instance's own skeleton state when it has one made from this sprite,
    // else a temporary one; null names pick the first animation and the default skin.
    void Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale, float yscale,
              float angle, uint32_t colour, float alpha, CInstance* instance);
    // draw_skeleton_time: posed at a time in seconds.
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, uint32_t colour, float alpha);
    // draw_skeleton_instance: a copy of another instance's skeleton state, with its attachments.
    void DrawInstance(const CSkeletonInstance* source, const char* animation, const char* skin, int32_t frame, float x,
                      float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    // draw_skeleton_collision: the bounding polygons and their box in the current draw colour.
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale, float angle);
    // The sprite drawn as a frame (draw_sprite, draw_self, an instance without a Draw event).
    void DrawSpriteFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha);

    static void DrawSkeleton(const spine::Skeleton* skeleton, uint32_t colour, float alpha);
    static void DrawRegion(const spine::Slot* slot, uint32_t vertexColour);
    static void DrawMesh(const spine::Slot* slot, uint32_t vertexColour);
    static void DrawBounds(const spine::SkeletonBounds* bounds);
    // The device colour (alpha, red, green, blue from the top byte down) of a slot drawn in a
    // skeleton with the given colour and alpha.
    static uint32_t VertexColour(const spine::Skeleton* skeleton, const spine::Slot* slot, uint32_t colour,
                                 float alpha);

    // --- queries (nothing without a list or without data) -----------------------------------
    void AnimationList(CDS_List* list) const;
    void SkinList(CDS_List* list) const;
    // One new ds_map per slot {"name", "bone", "attachment" ("(none)" without one)}, its id added.
    void SlotData(CDS_List* list) const;

private:
    std::shared_ptr<SkeletonAsset> asset_;
};

// The hooks the sprite code calls (Sprite_Skeleton.h) and the drawing hook of kind-2 sprites.
CSkeletonSprite* SkeletonSprite_FromChunk(CSprite* sprite);
CSkeletonSprite* SkeletonSprite_FromFile(const char* path);
void SkeletonSprite_Free(CSkeletonSprite* skeleton);
void SkeletonSprite_DrawHook(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha);
