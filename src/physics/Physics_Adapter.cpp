/*
 * Tests shapes, masses, motion and body definitions before Box2D sees them, packs 32-bit collision
 * bits into fixtures, and turns spring frequencies into stiffness and damping. A refusing test
 * hands a text to Physics_CheckFailed and answers false, and the first failure ends it, so the
 * caller must run the test before making the library call. Polygon tests go through a hull and its
 * signed area, and edge tests through the chain test. Mass tests repeat the library's own sums and
 * then move the inertia to the centre of mass. Nothing is kept between calls here: filter bits
 * live in the fixture's user data.
 */
#include "physics/Physics_Adapter.h"

#include "physics/Physics_Failure.h"

#include <cmath>

namespace {

// Margins over the library's own limits, so that a shape these tests accept is never one whose
// checks the library could fail by rounding its sums another way.
constexpr float kAreaMargin = 4.0f * b2_epsilon;
// A fraction of the inertia, not an absolute amount: with an inertia of 100, about 0.0001 must
// remain after the shift to the centre of mass. What remains is a difference of two nearly equal
// floats, so a smaller rest could be mere rounding.
constexpr float kInertiaMargin = 1e-6f;

bool Finite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The hull of the points, anticlockwise in the library's sense, after merging points nearer than
// the library's weld distance; collinear points are left out.
int32_t Hull(const b2Vec2* points, int32_t count, b2Vec2* hull) {
    // The caller's hull array needs room for b2_maxPolygonVertices points, the same bound that
    // limits this buffer.
    b2Vec2 kept[b2_maxPolygonVertices];
    int32_t n = 0;
    // Squared, because it is compared with a squared distance; the weld distance itself is half
    // the linear slop.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (int32_t i = 0; i < count && i < b2_maxPolygonVertices; ++i) {
        bool unique = true;
        for (int32_t j = 0; j < n; ++j) {
            if (b2DistanceSquared(points[i], kept[j]) < weld) {
                unique = false;
                break;
            }
        }
        if (unique) kept[n++] = points[i];
    }
    // Too few distinct points for a polygon: hull is left unwritten and the small count tells the
    // caller to refuse.
    if (n < 3) return n;
    // Gift wrapping from the rightmost (then lowest) point.
    int32_t start = 0;
    for (int32_t i = 1; i < n; ++i) {
        // An extreme point is certain to be a corner of the hull, so the wrapping can end when it
        // comes back to it.
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y)) start = i;
    }
    int32_t corners = 0;
    int32_t current = start;
    for (;;) {
        // Rounding could keep the walk from returning to its start. This stops it before it writes
        // past the array, and 0 reads as a degenerate hull. A full eight-corner hull closes before
        // reaching this test.
        if (corners >= b2_maxPolygonVertices) return 0;
        hull[corners++] = kept[current];
        int32_t next = 0;
        for (int32_t j = 1; j < n; ++j) {
            // The current corner cannot be its own successor: its edge would have zero length and
            // every cross product with it would be 0.
            if (next == current) {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative cross product puts j outside the candidate edge. From (1,0) with
            // candidate (0,0), the point (0,1) gives -1 and takes over, which is the anticlockwise
            // order.
            if (c < 0.0f) next = j;
            // Of points in one line the farthest wins, so those between are passed over.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) next = j;
        }
        current = next;
        if (next == start) break;
    }
    return corners;
}

float Area(const b2Vec2* hull, int32_t count) {
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % count];
        // Sums a fan of signed triangles from the first corner: the unit square gives 0.5 + 0.5 =
        // 1. Clockwise points give a negative area, which the callers' comparisons refuse.
        area += 0.5f * b2Cross(a - hull[0], b - hull[0]);
    }
    return area;
}

} // namespace

// ---- limits ----------------------------------------------------------------------------------------------

bool PhysicsCheck_Coordinate(const b2Vec2& point) {
    if (Finite(point) && std::fabs(point.x) <= PHYSICS_COORDINATE_LIMIT &&
        std::fabs(point.y) <= PHYSICS_COORDINATE_LIMIT)
        return true;
    Physics_CheckFailed("the point lies within the world");
    return false;
}

bool PhysicsCheck_Speed(float speed) {
    if (std::isfinite(speed) && std::fabs(speed) <= PHYSICS_SPEED_LIMIT) return true;
    Physics_CheckFailed("the speed is within the world's limit");
    return false;
}

bool PhysicsCheck_ShapeExtent(const b2Shape& shape) {
    if (!(std::isfinite(shape.m_radius) && std::fabs(shape.m_radius) <= PHYSICS_COORDINATE_LIMIT)) {
        Physics_CheckFailed("the shape lies within the world");
        return false;
    }
    switch (shape.GetType()) {
    case b2Shape::e_circle:
        return PhysicsCheck_Coordinate(static_cast<const b2CircleShape&>(shape).m_p);
    case b2Shape::e_edge:
        return PhysicsCheck_Coordinate(static_cast<const b2EdgeShape&>(shape).m_vertex1) &&
               PhysicsCheck_Coordinate(static_cast<const b2EdgeShape&>(shape).m_vertex2);
    case b2Shape::e_polygon: {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        for (int32_t i = 0; i < polygon.m_count; ++i)
            if (!PhysicsCheck_Coordinate(polygon.m_vertices[i])) return false;
        return true;
    }
    case b2Shape::e_chain: {
        const auto& chain = static_cast<const b2ChainShape&>(shape);
        for (int32_t i = 0; i < chain.m_count; ++i)
            if (!PhysicsCheck_Coordinate(chain.m_vertices[i])) return false;
        return true;
    }
    default:
        return true;
    }
}

float PhysicsBody_InverseMass(const b2Body* body) {
    return body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
}

float PhysicsBody_InverseInertia(const b2Body* body) {
    // GetInertia is about the body's origin, so mass times the squared centre distance is taken
    // off. With inertia 20, mass 2 and centre (3,0), 20 - 18 = 2 remains and the answer is 0.5.
    const b2Vec2 c = body->GetLocalCenter();
    const float about = body->GetInertia() - body->GetMass() * b2Dot(c, c);
    return about > 0.0f ? 1.0f / about : 0.0f;
}

bool PhysicsCheck_VelocityChange(const b2Body* body, const b2Vec2& linear, float angular) {
    const b2Vec2 v = body->GetLinearVelocity() + linear;
    const float w = body->GetAngularVelocity() + angular;
    return PhysicsCheck_Speed(v.x) && PhysicsCheck_Speed(v.y) && PhysicsCheck_Speed(w);
}

// A body that is not dynamic gets false without a report; a speed beyond the limit is reported by
// PhysicsCheck_Speed. In both cases the body is left untouched.
bool PhysicsBody_ApplyImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
    if (body->GetType() != b2_dynamicBody) return false;
    // The impulse's turning effect about the centre of mass: (3,0) applied 2 above the centre
    // gives -6, a clockwise turn.
    const float turning = b2Cross(point - body->GetWorldCenter(), impulse);
    if (!PhysicsCheck_VelocityChange(body, PhysicsBody_InverseMass(body) * impulse,
                                     PhysicsBody_InverseInertia(body) * turning))
        return false;
    body->ApplyLinearImpulse(impulse, point, true);
    return true;
}

// ---- 32-bit filtering ----------------------------------------------------------------------------

uintptr_t PhysicsFilter_Pack(const PhysicsFilterBits& bits) {
    // The mask is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Category 1 and mask 0xFFFF become 0x0000FFFF00000001, so the word must be 64 bits wide.
    return (static_cast<uintptr_t>(bits.mask) << 32) | bits.category;
}

PhysicsFilterBits PhysicsFilter_Bits(const b2Fixture* fixture) {
    // The cast only reaches a non-const getter; nothing is written. A word of 0 unpacks to an
    // empty category and mask, leaving a shared positive group as the one way to collide.
    const uintptr_t word = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
    return {static_cast<uint32_t>(word & 0xFFFFFFFFu), static_cast<uint32_t>(word >> 32)};
}

void PhysicsFilter_Set(b2Fixture* fixture, const PhysicsFilterBits& bits, int16_t group) {
    fixture->GetUserData().pointer = PhysicsFilter_Pack(bits);
    b2Filter filter = fixture->GetFilterData();
    filter.groupIndex = group;
    // Needed even when the group is unchanged: writing the user data alone tells the library
    // nothing, while this call marks existing contacts for filtering again.
    fixture->SetFilterData(filter);
}

bool PhysicsFilter_ShouldCollide(const PhysicsFilterBits& a, int16_t groupA, const PhysicsFilterBits& b,
                                 int16_t groupB) {
    if (groupA == groupB && groupA != 0) return groupA > 0;
    // Both directions must agree. If a has category 1 and mask 2, and b has category 2 and mask 4,
    // a accepts b but b refuses a, so they pass through each other.
    return (a.mask & b.category) != 0 && (b.mask & a.category) != 0;
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    return PhysicsFilter_ShouldCollide(PhysicsFilter_Bits(fixtureA), fixtureA->GetFilterData().groupIndex,
                                       PhysicsFilter_Bits(fixtureB), fixtureB->GetFilterData().groupIndex);
}

// ---- pre-tests -------------------------------------------------------------------------------------

bool PhysicsCheck_Polygon(const b2Vec2* points, int32_t count) {
    if (count < 3 || count > b2_maxPolygonVertices) {
        Physics_CheckFailed("3 <= count && count <= b2_maxPolygonVertices");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Must come before the hull, whose comparisons mean nothing with NaN.
        if (!Finite(points[i])) {
            Physics_CheckFailed("v.IsValid()");
            return false;
        }
    }
    b2Vec2 hull[b2_maxPolygonVertices];
    const int32_t corners = Hull(points, count, hull);
    if (corners < 3) {
        Physics_CheckFailed("the polygon is degenerate: its hull has fewer than 3 points");
        return false;
    }
    // Written as a negated "greater than" so that a NaN area is refused too.
    if (!(Area(hull, corners) > kAreaMargin)) {
        Physics_CheckFailed("area > b2_epsilon");
        return false;
    }
    return true;
}

bool PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop) {
    if (count < (loop ? 3 : 2)) {
        Physics_CheckFailed(loop ? "count >= 3" : "count >= 2");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!Finite(points[i])) {
            Physics_CheckFailed("v.IsValid()");
            return false;
        }
    }
    const float slop = b2_linearSlop * b2_linearSlop;
    // Four points make three pairs in an open chain and four in a loop, where the modulo joins
    // point 3 to point 0.
    const int32_t pairs = loop ? count : count - 1;
    for (int32_t i = 0; i < pairs; ++i) {
        if (!(b2DistanceSquared(points[i], points[(i + 1) % count]) > slop)) {
            Physics_CheckFailed("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
            return false;
        }
    }
    return true;
}

bool PhysicsCheck_Edge(const b2Vec2& a, const b2Vec2& b) {
    const b2Vec2 points[2] = {a, b};
    return PhysicsCheck_Chain(points, 2, false);
}

bool PhysicsCheck_MassData(const b2MassData& data, bool fixedRotation) {
    if (!std::isfinite(data.mass) || !Finite(data.center) || !std::isfinite(data.I)) {
        Physics_CheckFailed("b2IsValid(massData)");
        return false;
    }
    // The library replaces a mass of 0 or less with 1, so the inertia must be judged with that
    // same mass.
    const float mass = data.mass > 0.0f ? data.mass : 1.0f;
    if (data.I > 0.0f && !fixedRotation) {
        const float about = data.I - mass * b2Dot(data.center, data.center);
        if (!(about > 0.0f) || !(about > data.I * kInertiaMargin)) {
            Physics_CheckFailed("m_I > 0.0f");
            return false;
        }
    }
    return true;
}

// The parts borrow the fixtures' shapes, so the list must not outlive them.
std::vector<PhysicsMassPart> PhysicsMass_Parts(const b2Body* body) {
    std::vector<PhysicsMassPart> parts;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        parts.push_back({f->GetShape(), f->GetDensity()});
    return parts;
}

bool PhysicsCheck_BodyMass(const std::vector<PhysicsMassPart>& parts, b2BodyType type, bool fixedRotation) {
    if (type != b2_dynamicBody) return true;
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (const PhysicsMassPart& part : parts) {
        // The library skips parts without density in its own sum, so their area is not judged here
        // either.
        if (part.density == 0.0f) continue;
        // A polygon the library would refuse to weigh is refused before it is weighed.
        if (part.shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(part.shape);
            if (polygon->m_count < 3 || !(Area(polygon->m_vertices, polygon->m_count) > kAreaMargin)) {
                Physics_CheckFailed("area > b2_epsilon");
                return false;
            }
        }
        b2MassData data;
        part.shape->ComputeMass(&data, part.density);
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    }
    // Until this division centre holds a mass-weighted sum: masses 1 at (0,0) and 3 at (4,0) give
    // (12,0), then (3,0). A massless body skips it to avoid dividing by 0.
    if (mass > 0.0f) centre *= 1.0f / mass;
    // Tested after summing, because parts that are finite one by one can still overflow together.
    if (!std::isfinite(mass) || !std::isfinite(inertia) || !Finite(centre)) {
        Physics_CheckFailed("b2IsValid(m_mass)");
        return false;
    }
    if (inertia > 0.0f && !fixedRotation) {
        const float about = inertia - mass * b2Dot(centre, centre);
        if (!(about > 0.0f) || !(about > inertia * kInertiaMargin)) {
            Physics_CheckFailed("m_I > 0.0f");
            return false;
        }
    }
    return true;
}

bool PhysicsCheck_BodyDef(const b2BodyDef& def) {
    if (!def.position.IsValid()) {
        Physics_CheckFailed("bd->position.IsValid()");
        return false;
    }
    if (!PhysicsCheck_Coordinate(def.position)) return false;
    if (!def.linearVelocity.IsValid()) {
        Physics_CheckFailed("bd->linearVelocity.IsValid()");
        return false;
    }
    if (!b2IsValid(def.angle)) {
        Physics_CheckFailed("b2IsValid(bd->angle)");
        return false;
    }
    if (!b2IsValid(def.angularVelocity)) {
        Physics_CheckFailed("b2IsValid(bd->angularVelocity)");
        return false;
    }
    if (!(b2IsValid(def.angularDamping) && def.angularDamping >= 0.0f)) {
        Physics_CheckFailed("b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f");
        return false;
    }
    if (!(b2IsValid(def.linearDamping) && def.linearDamping >= 0.0f)) {
        Physics_CheckFailed("b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
        return false;
    }
    return true;
}

// ---- joints -----------------------------------------------------------------------------------------

namespace {

// Zeroes both outputs on failure, so a caller that ignores the answer still holds finite numbers.
bool SpringIsFinite(float* stiffness, float* damping) {
    if (std::isfinite(*stiffness) && std::isfinite(*damping)) return true;
    *stiffness = 0.0f;
    *damping = 0.0f;
    Physics_CheckFailed("b2IsValid(stiffness) && b2IsValid(damping)");
    return false;
}

} // namespace

bool PhysicsSpring_Linear(float frequency, float dampingRatio, const b2Body* a, const b2Body* b, float* stiffness,
                          float* damping) {
    *stiffness = 0.0f;
    *damping = 0.0f;
    // The library derives the spring from the bodies' masses: two of mass 2 act as 1, so 1 hertz
    // at ratio 0.5 gives a stiffness near 39.5 and a damping near 6.28. A NaN frequency fails the
    // comparison and leaves both at 0.
    if (frequency > 0.0f) b2LinearStiffness(*stiffness, *damping, frequency, dampingRatio, a, b);
    return SpringIsFinite(stiffness, damping);
}

bool PhysicsSpring_Angular(float frequency, float dampingRatio, const b2Body* a, const b2Body* b, float* stiffness,
                           float* damping) {
    *stiffness = 0.0f;
    *damping = 0.0f;
    // Same path as the linear spring, but the bodies' rotational inertias take the place of their
    // masses.
    if (frequency > 0.0f) b2AngularStiffness(*stiffness, *damping, frequency, dampingRatio, a, b);
    return SpringIsFinite(stiffness, damping);
}
