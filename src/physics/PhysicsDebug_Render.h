// Debug drawing of the physics world with the ordinary 2D primitives, in room pixels: the library
// draws the world through this renderer (physics_world_draw_debug), and a physics object draws
// its own fixtures and joints (physics_draw_debug).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// The phy_debug_render_ flags scripts give, and the library's drawing bits they select.
constexpr uint32_t PHYSICS_DEBUG_SHAPES = 1;
constexpr uint32_t PHYSICS_DEBUG_JOINTS = 2;
constexpr uint32_t PHYSICS_DEBUG_COMS = 4;
constexpr uint32_t PHYSICS_DEBUG_AABB = 8;
constexpr uint32_t PHYSICS_DEBUG_OBB = 16;
constexpr uint32_t PHYSICS_DEBUG_CORE_SHAPES = 32;
constexpr uint32_t PHYSICS_DEBUG_COLLISION_PAIRS = 64;
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags);

// A library colour (components 0 to 1) as a script colour: each component times 256, at most 255.
uint32_t PhysicsDebug_Colour(const b2Color& colour);

class CPhysicsDebugRender final : public b2Draw {
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : world_(world) {}

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;
    // Particles as outlines of their radius in their own colours (the library never asks for it).
    void DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4], int32_t count);

private:
    float Factor() const;
    CPhysicsWorld* world_;
};
