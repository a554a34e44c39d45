// Fixture definitions: reusable descriptions of one collision shape with its material and the
// settings of a body made from it, kept in one table for the whole process by id. Scripts make
// them, give them a shape and bind them to instances; binding copies the definition into the
// library, so later changes do not reach bodies made before. Lengths here are metres.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

enum PhysicsShapeKind : int32_t {
    PHYSICS_SHAPE_CIRCLE = 0,
    PHYSICS_SHAPE_EDGE = 1,
    PHYSICS_SHAPE_POLYGON = 2,
    PHYSICS_SHAPE_CHAIN = 3,
    PHYSICS_SHAPE_NONE = -1,
};

constexpr int32_t PHYSICS_POLYGON_POINTS = 8;

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t id);
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closed);
    // A polygon point (false when the polygon holds 8 already, or the points stop being convex
    // and clockwise: that one is a fatal error); a chain point (always true); any other shape
    // keeps nothing and answers false. `concave` is set when the fatal error was raised.
    bool AddPoint(float x, float y, bool* concave = nullptr);
    void ReservePoints(int32_t capacity);
    // Every edge keeps every other point on its clockwise side (y growing downwards); a
    // failure is the fatal "concave or ordered anti-clockwise" error.
    bool CheckConvex();
    // Gives the collected points to the shape before a body or fixture is made from it. False when
    // the shape cannot be made: a polygon under 3 points (the fatal error naming the instance's
    // object) or one the library would refuse, a chain the library would refuse.
    bool ApplyPoints(const CInstance* instance);

    PhysicsShapeKind Kind() const;
    const b2Shape* Shape() const { return shape_.get(); }
    int32_t Id() const { return id_; }
    int32_t PointCount() const { return static_cast<int32_t>(points_.size()); }
    int32_t PointCapacity() const { return capacity_; }
    const std::vector<b2Vec2>& Points() const { return points_; }

    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false;
    bool chainClosed = false;
    // The library's definition; its shape pointer is set from Shape() when a fixture is made.
    b2FixtureDef def;
    // The 32-bit filter bits a fixture made from this definition gets (category 1, mask 0xFFFF).
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;

private:
    void DropShape();

    int32_t id_;
    int32_t capacity_ = 0;
    // Polygons, chains and edges keep their points; circles and boxes have none to give.
    bool hasPoints_ = false;
    std::vector<b2Vec2> points_;
    std::unique_ptr<b2Shape> shape_;
};

// A new definition with the next id (ids start at 1 and are never reused).
CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Every definition destroyed (process exit); the id counter goes on.
void PhysicsFixture_FreeAll();
int32_t PhysicsFixture_Count();
