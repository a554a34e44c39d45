// Drawing skeleton sprites: a posed skeleton becomes textured triangle lists in the vertex batch,
// slot by slot in draw order (regions as two triangles, meshes triangle by triangle), and its
// bounding polygons become lines.
#include "skeleton/Skeleton_Sprite.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "resources/Sprite_Class.h"
#include "skeleton/Skeleton_Context.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Spine_AnimationState.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Bounds.h"
#include "skeleton/Spine_Skeleton.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A channel value truncated to an integer, its low 8 bits.
uint32_t ChannelByte(float value) {
    // Values wrap instead of clamping: 255.9 gives 255, but 300 gives 44.
    return uint32_t(SkeletonContext_Truncate(double(value))) & 0xFFu;
}

// A region without an atlas entry or page yields null, which the callers pass on to the batch as
// the texture.
STexture* TextureOf(const spine::AtlasRegionEntry* region) {
    if (region == nullptr || region->page == nullptr) return nullptr;
    return GR_Texture_Get(region->page->textureId);
}

// The instance's own skeleton state when it was made from this sprite's skeleton, else null.
CSkeletonInstance* OwnState(CInstance* instance, const std::shared_ptr<SkeletonAsset>& asset) {
    // Comparing the shared asset keeps a state made for one skeleton from being posed and drawn as
    // another.
    CSkeletonInstance* state = SkeletonInstance_Of(instance);
    return state != nullptr && state->Asset() == asset ? state : nullptr;
}

// Track 0's animation name, "" without one.
const char* TrackZeroName(const CSkeletonInstance* instance) {
    return instance->GetAnimation(0);
}

// The data's first animation on track 0, looping, from frame 0 (nothing without animations).
void SetFirstAnimation(CSkeletonInstance* instance) {
    instance->SetAnimationName(nullptr);
}

// The named animation on track 0; the first one without a name; the setup pose for a name the
// data does not have.
void SetNamedAnimation(CSkeletonInstance* instance, const char* animation) {
    // The name is looked up before it is set, so an unknown one ends in a cleared track.
    if (animation == nullptr) {
        SetFirstAnimation(instance);
    } else if (spine::SkeletonData_FindAnimation(instance->Asset()->data, animation) != nullptr) {
        instance->SetAnimationName(animation);
    } else {
        instance->ClearTrack(0);
    }
}

// The default skin by name (when there is one) and the setup slots.
void SetDefaultSkin(CSkeletonInstance* instance) {
    instance->SetSkin(nullptr);
}

// One buffer shared by all meshes, so that drawing does not allocate per mesh. Its contents last
// until the next mesh is drawn, and it must not be used from two threads at once.
std::vector<float>& Scratch() {
    static std::vector<float> vertices;
    return vertices;
}

} // namespace

// Multiplies the slot's tint, the skeleton's tint and the given colour. The given colour has red
// in its low byte and the result has it in bits 16 to 23, so 0x0000FF with full tints and alpha 1
// becomes 0xFFFF0000. The top byte of the given colour is ignored; opacity comes from alpha, where
// 0.5 gives 127.
uint32_t CSkeletonSprite::VertexColour(const spine::Skeleton* skeleton, const spine::Slot* slot, uint32_t colour,
                                       float alpha) {
    const float red = float(colour & 0xFFu) / 255.0f;
    const float green = float((colour >> 8) & 0xFFu) / 255.0f;
    const float blue = float((colour >> 16) & 0xFFu) / 255.0f;
    const uint32_t a = ChannelByte(slot->a * skeleton->a * alpha * 255.0f);
    const uint32_t r = ChannelByte(slot->r * skeleton->r * red * 255.0f);
    const uint32_t g = ChannelByte(slot->g * skeleton->g * green * 255.0f);
    const uint32_t b = ChannelByte(slot->b * skeleton->b * blue * 255.0f);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Works from the bones' world transforms, so the skeleton must have been updated first. Later
// slots are submitted after earlier ones, which is what puts them on top. Empty slots and
// attachments that are neither region nor mesh add nothing.
void CSkeletonSprite::DrawSkeleton(const spine::Skeleton* skeleton, uint32_t colour, float alpha) {
    if (skeleton == nullptr) return;
    for (const spine::Slot* slot : skeleton->drawOrder) {
        if (slot == nullptr || slot->attachment == nullptr) continue;
        const uint32_t vertexColour = VertexColour(skeleton, slot, colour, alpha);
        if (slot->attachment->kind == spine::ATTACHMENT_REGION) {
            DrawRegion(slot, vertexColour);
        } else if (slot->attachment->kind == spine::ATTACHMENT_MESH) {
            DrawMesh(slot, vertexColour);
        }
    }
}

void CSkeletonSprite::DrawRegion(const spine::Slot* slot, uint32_t vertexColour) {
    const auto* region = static_cast<const spine::RegionAttachment*>(slot->attachment);
    float corners[8];
    spine::RegionAttachment_ComputeWorldVertices(region, slot->bone, corners);
    // A vertex takes 24 bytes: three floats of position, a 32-bit colour and two texture
    // coordinates. The six vertices form two triangles sharing an edge.
    auto* out = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleList, TextureOf(region->region), 24, 6));
    if (out == nullptr) return;
    // Corners 2, 3, 4, 4, 1, 2.
    static constexpr int kOrder[6] = {1, 2, 3, 3, 0, 1};
    // Vertices get the current drawing depth, since the skeleton itself supplies only x and y.
    const float z = g_GRTransform.depth;
    for (int i = 0; i < 6; ++i) {
        // Corners are stored as x, y pairs, so corner 3 starts at float 6; the texture coordinates
        // use the same layout.
        const int corner = kOrder[i] * 2;
        out[i] = GR_QuadVertex{corners[corner], corners[corner + 1], z,
                               vertexColour,    region->uvs[corner], region->uvs[corner + 1]};
    }
}

void CSkeletonSprite::DrawMesh(const spine::Slot* slot, uint32_t vertexColour) {
    const auto* mesh = static_cast<const spine::MeshAttachment*>(slot->attachment);
    const size_t worldLength = size_t(mesh->worldLength > 0 ? mesh->worldLength : 0);
    // Leftover indices that do not make a triangle are dropped: 10 indices draw as 9.
    const size_t triangleCount = mesh->triangles.size() - mesh->triangles.size() % 3;
    if (worldLength == 0 || triangleCount == 0) return;
    std::vector<float>& world = Scratch();
    // The buffer grows but does not shrink, so it may hold stale floats from a larger mesh beyond
    // worldLength.
    if (world.size() < worldLength) world.resize(worldLength);
    spine::VertexAttachment_ComputeAllWorldVertices(mesh, slot, world.data());
    STexture* texture = TextureOf(mesh->region);
    const float z = g_GRTransform.depth;
    // A mesh larger than the batch goes in whole triangles, as many as fit at a time.
    const size_t most = size_t(std::max(GR_Batch_MaxVertices() / 3 * 3, 3));
    for (size_t first = 0; first < triangleCount; first += most) {
        const size_t count = std::min(most, triangleCount - first);
        auto* out = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleList, texture, 24, int32_t(count)));
        // Parts already placed in the batch stay there; the rest of the mesh is not drawn.
        if (out == nullptr) return;
        for (size_t i = 0; i < count; ++i) {
            const size_t index = size_t(mesh->triangles[first + i]) * 2;
            // Checked against worldLength and not the buffer's size, because of those stale
            // floats. A vertex whose index lies outside either array collapses to position 0,0 and
            // texture coordinate 0,0 instead of reading past the end.
            const bool inside = index + 1 < worldLength && index + 1 < mesh->uvs.size();
            out[i] =
                GR_QuadVertex{inside ? world[index] : 0.0f,     inside ? world[index + 1] : 0.0f,    z, vertexColour,
                              inside ? mesh->uvs[index] : 0.0f, inside ? mesh->uvs[index + 1] : 0.0f};
        }
    }
}

// Draws the four sides of the enclosing box first, then the outline of each polygon. The bounds
// must already be up to date.
void CSkeletonSprite::DrawBounds(const spine::SkeletonBounds* bounds) {
    if (bounds == nullptr) return;
    GR_Draw_Line(bounds->minX, bounds->minY, bounds->minX, bounds->maxY);
    GR_Draw_Line(bounds->minX, bounds->maxY, bounds->maxX, bounds->maxY);
    GR_Draw_Line(bounds->maxX, bounds->maxY, bounds->maxX, bounds->minY);
    GR_Draw_Line(bounds->maxX, bounds->minY, bounds->minX, bounds->minY);
    for (int32_t p = 0; p < bounds->count; ++p) {
        const spine::Polygon* polygon = bounds->polygons[size_t(p)];
        // An unpaired last float is ignored.
        const int32_t count = polygon->count & ~1;
        const float* v = polygon->vertices.data();
        for (int32_t k = 0; k < count; k += 2) {
            // The last point connects to the first, which closes the outline.
            const int32_t next = k + 2 < count ? k + 2 : 0;
            GR_Draw_Line(v[k], v[k + 1], v[next], v[next + 1]);
        }
    }
}

// Poses and draws with a chosen animation and skin. When the instance's own state fits this
// sprite, that state is used and keeps the new animation, skin and pose afterwards; otherwise a
// temporary one is made and discarded.
void CSkeletonSprite::Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha, CInstance* instance) {
    if (Data() == nullptr) return;
    // Set before posing, because world transforms depend on it and the room's y axis points down.
    spine::Bone_SetYDown(true);
    CSkeletonInstance* state = OwnState(instance, asset_);
    std::unique_ptr<CSkeletonInstance> temporary;
    if (state == nullptr) {
        temporary = std::make_unique<CSkeletonInstance>(asset_);
        state = temporary.get();
    }
    // Declared after the temporary, so it is destroyed first and still finds the state alive.
    SkeletonInstanceBusy busy(state);
    if (animation != nullptr) {
        // An animation already on track 0 is not set again, and the same holds for the skin below.
        if (std::strcmp(TrackZeroName(state), animation) != 0) state->SetAnimationName(animation);
    } else {
        SetFirstAnimation(state);
    }
    if (skin != nullptr) {
        if (std::strcmp(state->GetSkin(), skin) != 0) state->SetSkin(skin);
    } else {
        SetDefaultSkin(state);
    }
    // The animation and skin have to be chosen by now, as this is where they become a pose.
    state->Update(SkeletonPose{frame, x, y, xscale, yscale, angle}, nullptr);
    DrawSkeleton(state->skeleton, colour, alpha);
}

// Draws the animation at a point in time, given in the same unit as its duration, on a temporary
// state, so no instance is affected.
void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                               float yscale, float angle, uint32_t colour, float alpha) {
    if (Data() == nullptr) return;
    spine::Bone_SetYDown(true);
    CSkeletonInstance temporary(asset_);
    SetNamedAnimation(&temporary, animation);
    if (skin != nullptr) {
        temporary.SetSkin(skin);
    } else {
        SetDefaultSkin(&temporary);
    }
    // Stays 0 when there is no animation or its duration is 0, which also avoids dividing by zero.
    int32_t frame = 0;
    const spine::TrackEntry* entry =
        temporary.state != nullptr ? spine::AnimationState_GetCurrent(temporary.state, 0) : nullptr;
    // Turns the share of the duration into a frame, rounded to the nearest for times from 0 up.
    // Time 0.5 of a duration of 2 with 60 frames is 0.25 * 60 + 0.5 = 15.5, so frame 15. Times
    // past the end are not wrapped here.
    if (entry != nullptr && entry->animation != nullptr && entry->animation->duration > 0.0f)
        frame = SkeletonContext_Truncate(double(time) / entry->animation->duration * temporary.FrameCount(0) + 0.5);
    temporary.Update(SkeletonPose{frame, x, y, xscale, yscale, angle}, nullptr);
    DrawSkeleton(temporary.skeleton, colour, alpha);
}

// Poses a clone, so the source keeps its own animation, skin and pose. The clone is freed on
// return, after the busy guard declared below it is gone.
void CSkeletonSprite::DrawInstance(const CSkeletonInstance* source, const char* animation, const char* skin,
                                   int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                   uint32_t colour, float alpha) {
    if (Data() == nullptr || source == nullptr) return;
    spine::Bone_SetYDown(true);
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance::Clone(source));
    if (copy->skeleton == nullptr) return;
    SkeletonInstanceBusy busy(copy.get());
    if (animation != nullptr) {
        copy->SetAnimationName(animation);
    } else {
        SetFirstAnimation(copy.get());
    }
    if (skin != nullptr) {
        copy->SetSkin(skin);
    } else {
        SetDefaultSkin(copy.get());
    }
    // Posing comes before the attachments are copied; in the other order an animation that
    // switches attachments could replace the copied ones.
    copy->Update(SkeletonPose{frame, x, y, xscale, yscale, angle}, nullptr);
    // The copy shows what the source shows, its run-time attachments included.
    if (source->skeleton != nullptr) {
        // Slots are matched by name, and an empty slot in the source empties the one in the copy.
        for (const spine::Slot& slot : source->skeleton->slots) {
            copy->SetAttachment(slot.data->name.c_str(),
                                slot.attachment != nullptr ? slot.attachment->name.c_str() : nullptr, true);
        }
    }
    DrawSkeleton(copy->skeleton, colour, alpha);
}

// Shows the outlines alone, on a temporary state. Update also fills the bounds drawn here, so it
// cannot be left out although no skeleton is drawn.
void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale,
                                    float angle) {
    if (Data() == nullptr) return;
    spine::Bone_SetYDown(true);
    CSkeletonInstance temporary(asset_);
    SetNamedAnimation(&temporary, animation);
    temporary.Update(SkeletonPose{frame, x, y, xscale, yscale, angle}, nullptr);
    DrawBounds(temporary.bounds);
}

// The path for ordinary sprite drawing, which names no animation or skin: the current instance's
// state supplies both. Without a fitting state, Draw shows the first animation with the default
// skin.
void CSkeletonSprite::DrawSpriteFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                      uint32_t colour, float alpha) {
    CInstance* current = SkeletonContext_CurrentInstance();
    CSkeletonInstance* state = OwnState(current, asset_);
    if (state == nullptr || state->skeleton == nullptr) {
        Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    spine::Bone_SetYDown(true);
    SkeletonInstanceBusy busy(state);
    // The instance is passed along here, where the other draw routines pass null.
    state->Update(SkeletonPose{frame, x, y, xscale, yscale, angle}, current);
    DrawSkeleton(state->skeleton, colour, alpha);
    // The outlines go on after the skeleton and use the bounds from the same update.
    if (state->drawCollision) DrawBounds(state->bounds);
}

// Lets sprite code draw a skeleton through a plain function; a sprite without one is ignored.
void SkeletonSprite_DrawHook(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha) {
    if (sprite == nullptr || sprite->skeleton == nullptr) return;
    sprite->skeleton->DrawSpriteFrame(frame, x, y, xscale, yscale, angle, colour, alpha);
}
