// The world's side of the physics particles: script units (pixels, degrees, script colours) into
// the particle system's, the group slots scripts name groups by, particle data into buffers and
// particles drawn as sprite quads.
#include "physics/PhysicsWorld_Class.h"

#include "ds/Buffer_Object.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"
#include "resources/Sprite_Main.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts script values to metres and radians for the particle system, and converts results back
// when scripts read them. A group is made in steps: BeginParticleGroup and one of the shape
// setters fill pending_, AddParticleGroupPoint collects polygon corners, and EndParticleGroup
// checks it all and creates the group. Scripts know the group by its index in groupSlots_, where a
// null entry is free and GroupAt guards the lookups. For drawing, FrameOf finds the texture part
// of a sprite frame and DrawQuads batches one quad for each particle that Matches lets through.
uint8_t AlphaByte(float alpha) {
    const float scaled = alpha * 255.0f;
    // The negated test sends NaN to 0 together with negative values. Fractions are cut, so 0.5
    // gives 127, and values above 1 stop at 255.
    if (!(scaled > 0.0f)) return 0;
    return static_cast<uint8_t>(std::min(255.0f, std::trunc(scaled)));
}

// Script colours keep red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0. Bits
// above the third byte are ignored.
void ColourBytes(int32_t colour, float alpha, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(colour & 0xFF);
    out[1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
    out[3] = AlphaByte(alpha);
}

// The opposite byte order to ColourBytes: red 255, green 128, blue 0 with alpha 255 gives
// 0xFFFF8000. The bytes are widened to unsigned first, as alpha 128 or more shifted by 24 would
// not fit a signed int.
uint32_t ARGB(const PhysicsParticleColour& c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
           c.b;
}

// What a sprite frame draws from: the part of a texture and where it sits in the frame.
struct FrameImage {
    STexture* texture = nullptr;
    // In pixels measured from the sprite's origin, so left and top are negative when the origin
    // lies inside the image.
    float left = 0, top = 0, width = 1, height = 1; // target rectangle in the frame
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Fills the image for one frame, or returns false when the sprite, its frames or its texture are
// not there; callers then draw nothing.
bool FrameOf(int32_t spriteIndex, int32_t frame, FrameImage* out) {
    if (!Sprite_Exists(spriteIndex)) return false;
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr || sprite->frame_count <= 0) return false;
    const int32_t n = sprite->frame_count;
    // C++ keeps the sign of the dividend in %, so the second step lifts it: with 4 frames, frame
    // -1 becomes 3 and frame 5 becomes 1.
    const int32_t wrapped = ((frame % n) + n) % n;
    const Sprite_TextureRef ref = sprite->GetTexture(wrapped);
    // With a page entry the frame is a rectangle within a texture page; otherwise, below, it has a
    // texture of its own.
    if (ref.entry != nullptr) {
        const TPageEntry& e = *ref.entry;
        const STextureEntry* texture = GR_Texture_Entry(e.texture);
        if (texture == nullptr || texture->texture == nullptr) return false;
        out->texture = texture->texture;
        // The entry's target offset counts from the frame's corner: a target_x of 4 with origin_x
        // 16 gives left -12.
        out->left = static_cast<float>(e.target_x - sprite->origin_x);
        out->top = static_cast<float>(e.target_y - sprite->origin_y);
        // An empty target is drawn one pixel wide.
        out->width = static_cast<float>(e.target_width != 0 ? e.target_width : 1);
        out->height = static_cast<float>(e.target_height != 0 ? e.target_height : 1);
        // Texel sizes turn page pixels into texture fractions: x 64 at a texel width of 1/256
        // gives u0 = 0.25.
        out->u0 = static_cast<float>(e.x) * texture->texel_width;
        out->v0 = static_cast<float>(e.y) * texture->texel_height;
        out->u1 = static_cast<float>(e.x + e.width) * texture->texel_width;
        out->v1 = static_cast<float>(e.y + e.height) * texture->texel_height;
        return true;
    }
    const STextureEntry* texture = GR_Texture_Entry(ref.texture_id);
    if (texture == nullptr || texture->texture == nullptr) return false;
    out->texture = texture->texture;
    out->left = static_cast<float>(-sprite->origin_x);
    out->top = static_cast<float>(-sprite->origin_y);
    out->width = static_cast<float>(sprite->width);
    out->height = static_cast<float>(sprite->height);
    out->u0 = 0.0f;
    out->v0 = 0.0f;
    // The texture may be larger than the sprite: a width of 48 at a texel width of 1/64 ends at u1
    // = 0.75, which leaves the rest out.
    out->u1 = static_cast<float>(sprite->width) * texture->texel_width;
    out->v1 = static_cast<float>(sprite->height) * texture->texel_height;
    return true;
}

// Zombie particles are refused whatever the caller asks for. A particle without flags passes any
// flag mask, others need one bit in common: own flags 4 pass 12 but not 8. Category 0 from the
// caller means every category.
bool Matches(const CPhysicsParticleSystem& particles, int32_t i, uint32_t flags, int32_t category) {
    const uint32_t own = particles.Flags(i);
    if ((own & PHYSICS_PARTICLE_ZOMBIE) != 0) return false;
    return (own == 0 || (own & flags) != 0) && (category == 0 || particles.Category(i) == category);
}

// Writes the quads of the matching particles into the batch in pieces that fit it; `corners`
// gives each particle's four corners (top-left, top-right, bottom-right, bottom-left) and colour.
template <typename Corners>
void DrawQuads(const CPhysicsParticleSystem& particles, uint32_t flags, int32_t category, const FrameImage& image,
               Corners&& corners) {
    // Counting first lets each allocation be exactly as large as needed. The same Matches test
    // fills the vertices later, so no allocated vertex stays unwritten.
    int32_t matching = 0;
    for (int32_t i = 0; i < particles.Count(); ++i)
        if (Matches(particles, i, flags, category)) ++matching;
    if (matching == 0) return;
    // Six vertices make a quad, so a limit of 1000 holds 166 of them. At least 1 keeps the loop
    // below moving forward.
    const int32_t perBatch = std::max(1, GR_Batch_MaxVertices() / 6);
    const float z = g_GRTransform.depth;
    const float u[4] = {image.u0, image.u1, image.u1, image.u0};
    const float v[4] = {image.v0, image.v0, image.v1, image.v1};
    // Two triangles from four corners: top-left, top-right, bottom-right, then bottom-right,
    // bottom-left, top-left.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    // Kept across batches, so each one continues after the last particle looked at. 400 matches at
    // 166 per batch go out as 166, 166 and 68.
    int32_t next = 0;
    while (matching > 0) {
        const int32_t quads = std::min(matching, perBatch);
        auto* out = static_cast<GR_QuadVertex*>(
            GR_Batch_Alloc(kPrimTriangleList, image.texture, sizeof(GR_QuadVertex), quads * 6));
        // The quads of earlier batches stay queued; the remaining particles are not drawn.
        if (out == nullptr) return;
        int32_t written = 0;
        for (; next < particles.Count() && written < quads; ++next) {
            if (!Matches(particles, next, flags, category)) continue;
            float x[4], y[4];
            uint32_t colour = 0;
            corners(next, x, y, &colour);
            for (int k = 0; k < 6; ++k) {
                const int c = order[k];
                out[written * 6 + k] = GR_QuadVertex{x[c], y[c], z, colour, u[c], v[c]};
            }
            ++written;
        }
        matching -= quads;
    }
}

} // namespace

// ---- particles ---------------------------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                                      int32_t category) {
    PhysicsParticleDef def;
    def.flags = flags;
    // Pixels times metres per pixel: x 250 at scale 0.1 is 25 metres. The checks below therefore
    // see metres.
    def.position.Set(x * scale_, y * scale_);
    def.velocity.Set(vx * scale_, vy * scale_);
    if (!PhysicsCheck_Coordinate(def.position) || !PhysicsCheck_Speed(def.velocity.x) ||
        !PhysicsCheck_Speed(def.velocity.y))
        return -1;
    ColourBytes(colour, alpha, def.colour);
    def.category = category;
    return particles_.CreateParticle(def);
}

void CPhysicsWorld::DeleteParticle(int32_t index) {
    particles_.DestroyParticle(index);
}

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius) {
    b2CircleShape circle;
    // A negative radius works like the positive one. The circle stays at its own origin and the
    // transform places it.
    circle.m_radius = std::fabs(radius * scale_);
    return particles_.DestroyParticlesInShape(circle, b2Transform(b2Vec2(x * scale_, y * scale_), b2Rot(0.0f)));
}

int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    b2PolygonShape box;
    // SetAsBox takes half sizes, as the parameters are. Negative ones are made positive, since
    // they could turn the corner order round.
    box.SetAsBox(std::fabs(halfWidth * scale_), std::fabs(halfHeight * scale_));
    box.m_radius = b2_polygonRadius;
    return particles_.DestroyParticlesInShape(box, b2Transform(b2Vec2(x * scale_, y * scale_), b2Rot(0.0f)));
}

// count is the number of points, so xy must hold twice as many floats, x before y.
int32_t CPhysicsWorld::DeleteParticlesInPolygon(const float* xy, int32_t count) {
    // The local array has room for b2_maxPolygonVertices points; those after that are ignored.
    const int32_t used = std::min(count, b2_maxPolygonVertices);
    b2Vec2 points[b2_maxPolygonVertices];
    for (int32_t i = 0; i < used; ++i) points[i].Set(xy[2 * i] * scale_, xy[2 * i + 1] * scale_);
    // Under 3 points, or points in a line, make no region: nothing is deleted.
    if (!PhysicsCheck_Polygon(points, used)) return 0;
    b2PolygonShape polygon;
    polygon.Set(points, used);
    // The points are already world positions in metres, so the shape is tested without any shift
    // or turn.
    return particles_.DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {
    particles_.SetFlags(index, flags);
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags) {
    // Category 0 selects every particle, as it does when drawing.
    for (int32_t i = 0; i < particles_.Count(); ++i)
        if (category == 0 || particles_.Category(i) == category) particles_.SetFlags(i, flags);
}

// ---- groups --------------------------------------------------------------------------------------------------

void CPhysicsWorld::BeginParticleGroup(uint32_t particleFlags, uint32_t groupFlags, float x, float y, float angle,
                                       float vx, float vy, float angularVelocity, int32_t colour, float alpha,
                                       float strength, int32_t category) {
    // Only the values of the group are stored. The pending shape is not touched, so one set
    // earlier stays in place until a shape setter replaces it.
    pending_.particleFlags = particleFlags;
    pending_.groupFlags = groupFlags;
    pending_.position.Set(x * scale_, y * scale_);
    // Negated like a body's angle: 90 degrees becomes about -1.571 radians.
    pending_.angle = static_cast<float>(Physics_DegreesToRadians(-static_cast<double>(angle)));
    pending_.linearVelocity.Set(vx * scale_, vy * scale_);
    pending_.angularVelocity = static_cast<float>(Physics_DegreesToRadians(angularVelocity));
    ColourBytes(colour, alpha, pending_.colour);
    pending_.strength = strength;
    pending_.destroyAutomatically = true;
    pending_.category = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius) {
    auto circle = std::make_unique<b2CircleShape>();
    // Centred on the group's own origin: the group's position places it.
    circle->m_radius = std::fabs(radius * scale_);
    pending_.shape = std::move(circle);
    pending_.polygonPoints.clear();
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight) {
    auto box = std::make_unique<b2PolygonShape>();
    // A box without width or height has no area to fill, so a half size of 0 counts as 1 pixel
    // before scaling.
    const float w = halfWidth != 0.0f ? halfWidth : 1.0f;
    const float h = halfHeight != 0.0f ? halfHeight : 1.0f;
    box->SetAsBox(std::fabs(scale_ * w), std::fabs(scale_ * h));
    box->m_radius = b2_polygonRadius;
    pending_.shape = std::move(box);
    // A box is a polygon to Box2D too, so points left from an earlier polygon would replace it in
    // EndParticleGroup.
    pending_.polygonPoints.clear();
}

void CPhysicsWorld::SetParticleGroupPolygon() {
    // Starts without vertices; EndParticleGroup builds it from the points collected in between.
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->m_radius = b2_polygonRadius;
    pending_.shape = std::move(polygon);
    pending_.polygonPoints.clear();
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y) {
    // Without a pending shape, or with a circle, the point is dropped. A box passes this test, and
    // points added after it take its place.
    if (pending_.shape == nullptr || pending_.shape->GetType() != b2Shape::e_polygon) return;
    // The limit is 8 points; the ninth and later ones are ignored, and the polygon is made from
    // those before.
    if (static_cast<int32_t>(pending_.polygonPoints.size()) >= b2_maxPolygonVertices) return;
    pending_.polygonPoints.emplace_back(x * scale_, y * scale_);
}

// Makes a group from the pending definition and returns its slot, or -1 when a check refuses it.
// The pending definition is kept, so calling it again makes another group from the same values.
int32_t CPhysicsWorld::EndParticleGroup() {
    if (pending_.shape == nullptr) {
        Physics_CheckFailed("shape != nullptr");
        return -1;
    }
    const bool polygon = pending_.shape->GetType() == b2Shape::e_polygon;
    if (polygon && !pending_.polygonPoints.empty()) {
        // A polygon under 3 points, or one in a line, makes no group.
        if (!PhysicsCheck_Polygon(pending_.polygonPoints.data(), static_cast<int32_t>(pending_.polygonPoints.size())))
            return -1;
        static_cast<b2PolygonShape*>(pending_.shape.get())
            ->Set(pending_.polygonPoints.data(), static_cast<int32_t>(pending_.polygonPoints.size()));
        pending_.shape->m_radius = b2_polygonRadius;
    } else if (polygon && static_cast<const b2PolygonShape*>(pending_.shape.get())->m_count < 3) {
        Physics_CheckFailed("3 <= count && count <= b2_maxPolygonVertices");
        return -1;
    }
    // The extent can be judged only now, since a polygon has no vertices until Set has run.
    if (!PhysicsCheck_Coordinate(pending_.position) || !std::isfinite(pending_.angle) ||
        !PhysicsCheck_ShapeExtent(*pending_.shape))
        return -1;
    PhysicsParticleGroupDef def;
    def.particleFlags = pending_.particleFlags;
    def.groupFlags = pending_.groupFlags;
    def.position = pending_.position;
    def.angle = pending_.angle;
    def.linearVelocity = pending_.linearVelocity;
    def.angularVelocity = pending_.angularVelocity;
    std::copy(pending_.colour, pending_.colour + 4, def.colour);
    def.strength = pending_.strength;
    def.destroyAutomatically = pending_.destroyAutomatically;
    def.category = pending_.category;
    PhysicsParticleGroup* group = particles_.CreateGroup(def, *pending_.shape);
    const int32_t slot = AllocParticleGroupSlot();
    // The slot counts as taken from this store on. AllocParticleGroupSlot merely finds a null
    // entry, so a second call before the store would return the same one.
    groupSlots_[static_cast<size_t>(slot)] = group;
    return slot;
}

// Returns the lowest free slot, which means numbers of groups that are gone are used again.
int32_t CPhysicsWorld::AllocParticleGroupSlot() {
    for (size_t i = 0; i < groupSlots_.size(); ++i)
        if (groupSlots_[i] == nullptr) return static_cast<int32_t>(i);
    const size_t old = groupSlots_.size();
    // Grows by about half, rounded up: 0, 1, 3, 6, 10. Adding 3 makes even an empty table grow.
    // The new entries are null, and the first of them has the old size as its index.
    groupSlots_.resize((old * 3 + 3) / 2, nullptr);
    return static_cast<int32_t>(old);
}

PhysicsParticleGroup* CPhysicsWorld::GroupAt(int32_t slot) const {
    if (slot < 0 || slot >= GroupSlotCapacity()) return nullptr;
    return groupSlots_[static_cast<size_t>(slot)];
}

// Frees whatever slot names the group, so that GroupAt cannot hand out a pointer to it afterwards.
// The pointer is compared and not followed.
void CPhysicsWorld::GroupDestroyed(PhysicsParticleGroup* group) {
    for (PhysicsParticleGroup*& slot : groupSlots_)
        if (slot == group) slot = nullptr;
}

void CPhysicsWorld::JoinParticleGroups(int32_t a, int32_t b) {
    PhysicsParticleGroup* target = GroupAt(a);
    PhysicsParticleGroup* source = GroupAt(b);
    // Two slot numbers that lead to the same group have nothing to join.
    if (target == nullptr || source == nullptr || target == source) return;
    particles_.JoinGroups(target, source);
    // The particles now belong to the group in slot a, so b becomes free for the next group.
    groupSlots_[static_cast<size_t>(b)] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) {
    PhysicsParticleGroup* group = GroupAt(slot);
    if (group == nullptr) return;
    particles_.DestroyGroupParticles(group);
    // Cleared here at once, so the number stops naming the group as soon as this returns.
    groupSlots_[static_cast<size_t>(slot)] = nullptr;
}

void CPhysicsWorld::SetParticleGroupFlags(int32_t slot, uint32_t flags) {
    // Replaces the whole set of group flags rather than adding to it; a free or invalid slot is
    // ignored.
    if (PhysicsParticleGroup* group = GroupAt(slot)) group->groupFlags = flags;
}

// A free slot or one outside the table reads as 0, and the other group getters below do the same.
uint32_t CPhysicsWorld::GetParticleGroupFlags(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->groupFlags : 0;
}

int32_t CPhysicsWorld::GetParticleGroupCount(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->count : 0;
}

// Mass, like the inertia below, is passed on as the particle system computes it, without
// conversion to pixels.
float CPhysicsWorld::GetParticleGroupMass(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? particles_.GroupMass(*group) : 0.0f;
}

float CPhysicsWorld::GetParticleGroupInertia(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? particles_.GroupInertia(*group) : 0.0f;
}

float CPhysicsWorld::GetParticleGroupCentreX(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    // Dividing by the scale undoes the multiplication on the way in: 25 metres at scale 0.1 are
    // 250 pixels.
    return group != nullptr ? particles_.GroupCentre(*group).x / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupCentreY(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? particles_.GroupCentre(*group).y / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupVelX(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    // Velocities were scaled the same way as positions in BeginParticleGroup, so the same division
    // brings them back to pixels.
    return group != nullptr ? particles_.GroupLinearVelocity(*group).x / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupVelY(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? particles_.GroupLinearVelocity(*group).y / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupAngularVelocity(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? static_cast<float>(Physics_RadiansToDegrees(particles_.GroupAngularVelocity(*group)))
                            : 0.0f;
}

// Reads the position stored in the group, whereas GetParticleGroupCentreX asks the particle system
// for the group's centre.
float CPhysicsWorld::GetParticleGroupX(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->position.x / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupY(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? group->position.y / scale_ : 0.0f;
}

float CPhysicsWorld::GetParticleGroupAngle(int32_t slot) const {
    const PhysicsParticleGroup* group = GroupAt(slot);
    return group != nullptr ? static_cast<float>(Physics_RadiansToDegrees(group->angle)) : 0.0f;
}

// ---- data into buffers -------------------------------------------------------------------------------------------

void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t dataFlags) {
    // With no particles the range is refused in WriteParticleData and the buffer stays untouched.
    WriteParticleData(buffer, dataFlags, 0, particles_.Count());
}

void CPhysicsWorld::GetParticleDataParticle(int32_t index, IBuffer* buffer, uint32_t dataFlags) {
    if (index < 0 || index >= particles_.Count()) return;
    WriteParticleData(buffer, dataFlags, index, index + 1);
}

void CPhysicsWorld::GetParticleGroupData(int32_t slot, IBuffer* buffer, uint32_t dataFlags) {
    const PhysicsParticleGroup* group = GroupAt(slot);
    if (group == nullptr) return;
    // Relies on a group's particles lying side by side in the particle system, from first onward.
    WriteParticleData(buffer, dataFlags, group->first, group->first + group->count);
}

// Writes one record per particle, its fields in fixed order for the bits set in dataFlags: 1
// flags, 2 position, 4 velocity, 8 colour, 16 category. With 18 a record is x, y and category;
// with 31 it holds 4 + 8 + 8 + 4 + 4 = 28 bytes of values.
void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end) {
    const int32_t count = particles_.Count();
    // end is one past the last particle, so it may equal the count. An empty range inside the
    // table is accepted and writes nothing.
    if (buffer == nullptr || first < 0 || first >= count || end < first || end > count) return;
    const int start = buffer->GetPosition();
    for (int32_t i = first; i < end; ++i) {
        if ((dataFlags & 1) != 0) buffer->Write(eBuffer_U32, BufferNumber(particles_.Flags(i)));
        if ((dataFlags & 2) != 0) {
            buffer->Write(eBuffer_F32, BufferNumber(particles_.Position(i).x / scale_));
            buffer->Write(eBuffer_F32, BufferNumber(particles_.Position(i).y / scale_));
        }
        if ((dataFlags & 4) != 0) {
            buffer->Write(eBuffer_F32, BufferNumber(particles_.Velocity(i).x / scale_));
            buffer->Write(eBuffer_F32, BufferNumber(particles_.Velocity(i).y / scale_));
        }
        if ((dataFlags & 8) != 0) buffer->Write(eBuffer_U32, BufferNumber(ARGB(particles_.Colour(i))));
        if ((dataFlags & 16) != 0) buffer->Write(eBuffer_S32, BufferNumber(particles_.Category(i)));
    }
    // Goes back to the position held before the first write, so the records can be read from
    // there.
    buffer->Seek(0, start);
}

// ---- drawing -------------------------------------------------------------------------------------------------------

void CPhysicsWorld::DrawParticles(uint32_t particleFlags, int32_t category, int32_t sprite, int32_t frame) {
    FrameImage image;
    if (!FrameOf(sprite, frame, &image)) return;
    const float inverse = 1.0f / scale_;
    DrawQuads(particles_, particleFlags, category, image, [&](int32_t i, float* x, float* y, uint32_t* colour) {
        const b2Vec2& p = particles_.Position(i);
        // Metres become pixels first, then the frame's offset from the origin is added: 25 metres
        // at scale 0.1 with left -8 starts at 242.
        const float left = p.x * inverse + image.left, top = p.y * inverse + image.top;
        const float right = left + image.width, bottom = top + image.height;
        x[0] = left, y[0] = top;
        x[1] = right, y[1] = top;
        x[2] = right, y[2] = bottom;
        x[3] = left, y[3] = bottom;
        PhysicsParticleColour c = particles_.Colour(i);
        c.a = AlphaByte(static_cast<float>(c.a) / 255.0f);
        *colour = ARGB(c);
    });
}

// Scales and turns the frame and gives every quad the one colour and alpha passed in; the
// particles' own colours are not used. The angle goes straight to std::cos, so it is in radians.
void CPhysicsWorld::DrawParticlesExt(uint32_t particleFlags, int32_t category, int32_t sprite, int32_t frame,
                                     float xscale, float yscale, float angle, int32_t colour, float alpha) {
    FrameImage image;
    if (!FrameOf(sprite, frame, &image)) return;
    const float inverse = 1.0f / scale_;
    // Scaling is around the sprite's origin: left -8 and width 16 at xscale 2 span -16 to 16. A
    // negative scale swaps the sides and so mirrors the image.
    const float left = image.left * xscale, top = image.top * yscale;
    const float right = left + image.width * xscale, bottom = top + image.height * yscale;
    // The corner offsets are the same for all particles, so they are worked out once, in the order
    // DrawQuads expects.
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    // Angles under 0.001 radians skip the rotation; the negated test makes NaN count as turned.
    const bool turned = !(std::fabs(angle) < 0.001f);
    const float c = std::cos(angle), s = std::sin(angle);
    const uint32_t argb = GR_Colour_ToARGB(static_cast<uint32_t>(colour) & 0xFFFFFFu, AlphaByte(alpha));
    DrawQuads(particles_, particleFlags, category, image, [&](int32_t i, float* x, float* y, uint32_t* out) {
        const b2Vec2& p = particles_.Position(i);
        const float px = p.x * inverse, py = p.y * inverse;
        for (int k = 0; k < 4; ++k) {
            if (turned) {
                // With y pointing down, a positive angle turns counter-clockwise on the screen:
                // offset (10, 0) at a quarter turn becomes (0, -10), straight above the particle.
                x[k] = px + dx[k] * c + dy[k] * s;
                y[k] = py - dx[k] * s + dy[k] * c;
            } else {
                x[k] = px + dx[k];
                y[k] = py + dy[k];
            }
        }
        *out = argb;
    });
}
