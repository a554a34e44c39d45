// The particle step, after each library step of the world:
//   1. deleted particles leave, empty groups that go by themselves go;
//   2. gravity (wall particles never move);
//   3. pairs nearer than a diameter (found on a grid of diameter-sized cells, in a fixed order)
//      push apart by pressure, damp their approach and act out their flags; springs and elastic
//      groups pull back towards their shapes; rigid groups move as one body;
//   4. positions move by their velocities; pairs nearer than half a diameter (particles of
//      different groups, one of them solid: nearer than the pitch) are pushed apart;
//   5. each particle meets the fixtures near it as a disc of the particle radius: a path that
//      crosses a shape stops at it, a disc that overlaps one is put back out, approach velocity is
//      taken off, and dynamic bodies get the opposite impulse;
//   6. rigid groups take the rigid placement that fits their particles best.
// Speeds are limited to a diameter a step; wall particles, and the particles of solid groups for
// particles of other groups, are discs that paths stop at.
// A particle with no neighbour and no fixture near it falls exactly: v += g x scale x dt, x += v x dt.
#include "physics/PhysicsParticle_System.h"

#include "physics/PhysicsParticle_Grid.h"
#include "physics/Physics_Adapter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Wall(uint32_t flags) {
    return (flags & PHYSICS_PARTICLE_WALL) != 0;
}

// The shares of a change of relative velocity that each particle of a pair takes: an immovable
// (wall) particle takes none.
void Shares(uint32_t flagsA, uint32_t flagsB, float* shareA, float* shareB) {
    const bool wallA = Wall(flagsA), wallB = Wall(flagsB);
    *shareA = wallA ? 0.0f : (wallB ? 1.0f : 0.5f);
    *shareB = wallB ? 0.0f : (wallA ? 1.0f : 0.5f);
}

bool Rigid(const PhysicsParticleGroup* group) {
    return group != nullptr && (group->groupFlags & PHYSICS_GROUP_RIGID) != 0;
}
bool Solid(const PhysicsParticleGroup* group) {
    return group != nullptr && (group->groupFlags & PHYSICS_GROUP_SOLID) != 0;
}

// The fixtures whose boxes meet a query box, in the broad phase's order; sensors are left out.
class FixtureQuery final : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

// The direction that takes a point inside a shape's core out of it by the shortest way; `from`
// (where the particle was before the step) picks the side of an edge.
b2Vec2 OutwardNormal(const b2Shape* shape, int32_t child, const b2Transform& xf, const b2Vec2& point,
                     const b2Vec2& from, float* depth) {
    const b2Vec2 local = b2MulT(xf, point);
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        b2Vec2 d = local - circle->m_p;
        float length = d.Length();
        if (length < b2_epsilon) {
            d = b2MulT(xf, from) - circle->m_p;
            length = d.Length();
        }
        if (length < b2_epsilon) {
            d.Set(0.0f, -1.0f);
            length = 1.0f;
        }
        *depth = circle->m_radius - length;
        return b2Mul(xf.q, (1.0f / length) * d);
    }
    case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        int32_t best = 0;
        float separation = -std::numeric_limits<float>::max();
        for (int32_t i = 0; i < polygon->m_count; ++i) {
            const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
            if (s > separation) {
                separation = s;
                best = i;
            }
        }
        *depth = polygon->m_radius - separation;
        return b2Mul(xf.q, polygon->m_normals[best]);
    }
    default: {
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain) {
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        } else {
            edge = *static_cast<const b2EdgeShape*>(shape);
        }
        const b2Vec2 e = edge.m_vertex2 - edge.m_vertex1;
        b2Vec2 normal(e.y, -e.x);
        normal.Normalize();
        const b2Vec2 fromLocal = b2MulT(xf, from);
        if (b2Dot(normal, fromLocal - edge.m_vertex1) < 0.0f) normal = -normal;
        *depth = edge.m_radius - b2Dot(normal, local - edge.m_vertex1);
        return b2Mul(xf.q, normal);
    }
    }
}

} // namespace

void CPhysicsParticleSystem::Step(b2World* world, float dt) {
    RemoveZombies();
    if (Count() == 0 || !(dt > 0.0f)) return;
    const b2Vec2 gravity = world != nullptr ? world->GetGravity() : b2Vec2(0.0f, 0.0f);
    for (int32_t i = 0; i < Count(); ++i) {
        b2Vec2& v = velocities_[static_cast<size_t>(i)];
        if (Wall(flags_[static_cast<size_t>(i)])) {
            v.SetZero();
            continue;
        }
        v.x = v.x + gravity.x * gravityScale * dt;
        v.y = v.y + gravity.y * gravityScale * dt;
    }
    FindContacts();
    ApplyPairForces(dt);
    ApplySprings(dt);
    ApplyElastic(dt);
    MakeRigidVelocities();
    LimitVelocities(dt);
    const std::vector<b2Vec2> before = positions_;
    for (int32_t i = 0; i < Count(); ++i) {
        if (Wall(flags_[static_cast<size_t>(i)])) continue;
        b2Vec2& x = positions_[static_cast<size_t>(i)];
        const b2Vec2& v = velocities_[static_cast<size_t>(i)];
        x.x = x.x + v.x * dt;
        x.y = x.y + v.y * dt;
    }
    Separate(PHYSICS_SEPARATION_PASSES);
    CollideWithBarriers(before);
    if (world != nullptr) {
        CollideWithFixtures(world, before);
        // Particles pushed out of fixtures into their neighbours are parted again, and kept out.
        for (int32_t pass = 0; pass < PHYSICS_CONTACT_PASSES; ++pass) {
            Separate(1);
            ProjectFixtureContacts();
        }
    }
    MatchRigidShapes(dt);
}

void CPhysicsParticleSystem::FindContacts() {
    contacts_.clear();
    const float diameter = Diameter();
    const float reach = diameter * diameter;
    PhysicsParticleGrid grid;
    grid.Build(positions_, diameter);
    const std::vector<PhysicsGridProxy>& proxies = grid.Proxies();
    auto consider = [&](int32_t a, int32_t b) {
        const uint32_t fa = flags_[static_cast<size_t>(a)], fb = flags_[static_cast<size_t>(b)];
        if (Wall(fa) && Wall(fb)) return;
        const PhysicsParticleGroup* ga = groupOf_[static_cast<size_t>(a)];
        if (ga == groupOf_[static_cast<size_t>(b)] && Rigid(ga)) return;
        const b2Vec2 d = positions_[static_cast<size_t>(b)] - positions_[static_cast<size_t>(a)];
        const float d2 = b2Dot(d, d);
        if (!(d2 < reach)) return;
        const float distance = std::sqrt(d2);
        const b2Vec2 normal = distance > 0.0f ? (1.0f / distance) * d : b2Vec2(1.0f, 0.0f);
        contacts_.push_back({a, b, 1.0f - distance / diameter, normal});
    };
    // Keys grow along the sorted proxies, so the first cell of the next row to look at only moves
    // forward: one cursor finds it for every particle in turn.
    size_t below = 0;
    for (size_t k = 0; k < proxies.size(); ++k) {
        const PhysicsGridProxy& p = proxies[k];
        const int32_t a = p.index;
        const b2Vec2& x = positions_[static_cast<size_t>(a)];
        const int32_t cx = PhysicsCellOf(x.x, grid.Inverse()), cy = PhysicsCellOf(x.y, grid.Inverse());
        // The rest of this cell and the next cell of the row follow it directly.
        const int64_t rowEnd = PhysicsCellKey(cx < PHYSICS_CELL_LIMIT ? cx + 1 : cx, cy);
        for (size_t m = k + 1; m < proxies.size() && proxies[m].key <= rowEnd; ++m) consider(a, proxies[m].index);
        // Three cells of the next row.
        if (cy >= PHYSICS_CELL_LIMIT) continue;
        const int64_t first = PhysicsCellKey(cx > -PHYSICS_CELL_LIMIT ? cx - 1 : cx, cy + 1);
        const int64_t last = PhysicsCellKey(cx < PHYSICS_CELL_LIMIT ? cx + 1 : cx, cy + 1);
        while (below < proxies.size() && proxies[below].key < first) ++below;
        for (size_t m = below; m < proxies.size() && proxies[m].key <= last; ++m) consider(a, proxies[m].index);
    }
}

void CPhysicsParticleSystem::ApplyPairForces(float dt) {
    if (contacts_.empty()) return;
    const float critical = Diameter() / dt;
    std::vector<float> weight(static_cast<size_t>(Count()), 0.0f);
    for (const Contact& c : contacts_) {
        weight[static_cast<size_t>(c.a)] += c.weight;
        weight[static_cast<size_t>(c.b)] += c.weight;
    }
    for (float& w : weight)
        w = PHYSICS_PRESSURE_STRENGTH *
            std::max(0.0f, std::min(w, PHYSICS_PRESSURE_MAX_WEIGHT) - PHYSICS_PRESSURE_REST_WEIGHT);
    const float pairDamping = std::max(0.0f, damping);
    for (const Contact& c : contacts_) {
        const uint32_t fa = flags_[static_cast<size_t>(c.a)], fb = flags_[static_cast<size_t>(c.b)];
        float shareA, shareB;
        Shares(fa, fb, &shareA, &shareB);
        b2Vec2& va = velocities_[static_cast<size_t>(c.a)];
        b2Vec2& vb = velocities_[static_cast<size_t>(c.b)];
        const uint32_t either = fa | fb;
        // Pressure (a powder pushes harder when crowded); each of a pair of movable particles takes
        // half of the push.
        float push = 0.5f * critical * (weight[static_cast<size_t>(c.a)] + weight[static_cast<size_t>(c.b)]) * c.weight;
        if ((either & PHYSICS_PARTICLE_POWDER) != 0) {
            const float crowded = c.weight - (1.0f - PHYSICS_PARTICLE_PITCH);
            if (crowded > 0.0f) push += PHYSICS_POWDER_STRENGTH * PHYSICS_PRESSURE_STRENGTH * critical * crowded;
        } else if ((fa & fb & PHYSICS_PARTICLE_TENSILE) != 0) {
            push -= PHYSICS_TENSILE_STRENGTH * PHYSICS_PRESSURE_STRENGTH * critical * c.weight * (1.0f - c.weight);
        }
        va -= (2.0f * shareA * push) * c.normal;
        vb += (2.0f * shareB * push) * c.normal;
        // Damping of the approach, and of half of the parting.
        const float approach = b2Dot(vb - va, c.normal);
        const float taken = std::min(1.0f, pairDamping * c.weight) * (approach < 0.0f ? approach : 0.5f * approach);
        va += (shareA * taken) * c.normal;
        vb -= (shareB * taken) * c.normal;
        // Viscosity: neighbours share their velocities.
        if ((either & PHYSICS_PARTICLE_VISCOUS) != 0) {
            const b2Vec2 relative = vb - va;
            const float k = PHYSICS_VISCOUS_STRENGTH * c.weight;
            va += (2.0f * shareA * k) * relative;
            vb -= (2.0f * shareB * k) * relative;
        }
    }
}

void CPhysicsParticleSystem::ApplySprings(float dt) {
    for (const SpringPair& spring : springs_) {
        const uint32_t fa = flags_[static_cast<size_t>(spring.a)], fb = flags_[static_cast<size_t>(spring.b)];
        if ((fa & fb & PHYSICS_PARTICLE_SPRING) == 0) continue;
        const b2Vec2 d = positions_[static_cast<size_t>(spring.b)] - positions_[static_cast<size_t>(spring.a)];
        const float length = d.Length();
        if (!(length > 0.0f)) continue;
        const PhysicsParticleGroup* group = groupOf_[static_cast<size_t>(spring.a)];
        const float strength = PHYSICS_SPRING_STRENGTH * (group != nullptr ? group->strength : 1.0f);
        const float change = strength * (length - spring.rest) / dt;
        float shareA, shareB;
        Shares(fa, fb, &shareA, &shareB);
        const b2Vec2 n = (1.0f / length) * d;
        velocities_[static_cast<size_t>(spring.a)] += (shareA * change) * n;
        velocities_[static_cast<size_t>(spring.b)] -= (shareB * change) * n;
    }
}

void CPhysicsParticleSystem::ApplyElastic(float dt) {
    for (const auto& owned : groups_) {
        const PhysicsParticleGroup& group = *owned;
        if (group.count == 0 || Rigid(&group) || group.local.size() != static_cast<size_t>(group.count)) continue;
        bool elastic = false;
        for (int32_t k = 0; k < group.count && !elastic; ++k)
            elastic = (flags_[static_cast<size_t>(group.first + k)] & PHYSICS_PARTICLE_ELASTIC) != 0;
        if (!elastic) continue;
        b2Vec2 position;
        float angle;
        FitTransform(group, &position, &angle);
        const b2Transform fit(position, b2Rot(angle));
        const float k = PHYSICS_ELASTIC_STRENGTH * group.strength / dt;
        for (int32_t i = 0; i < group.count; ++i) {
            const size_t index = static_cast<size_t>(group.first + i);
            if ((flags_[index] & PHYSICS_PARTICLE_ELASTIC) == 0 || Wall(flags_[index])) continue;
            velocities_[index] += k * (b2Mul(fit, group.local[static_cast<size_t>(i)]) - positions_[index]);
        }
    }
}

void CPhysicsParticleSystem::MakeRigidVelocities() {
    for (const auto& owned : groups_) {
        const PhysicsParticleGroup& group = *owned;
        if (!Rigid(&group) || group.count == 0) continue;
        const b2Vec2 centre = GroupCentre(group);
        const b2Vec2 velocity = GroupLinearVelocity(group);
        const float spin = GroupAngularVelocity(group);
        for (int32_t k = 0; k < group.count; ++k) {
            const size_t index = static_cast<size_t>(group.first + k);
            if (Wall(flags_[index])) continue;
            velocities_[index] = velocity + b2Cross(spin, positions_[index] - centre);
        }
    }
}

void CPhysicsParticleSystem::LimitVelocities(float dt) {
    const float critical = Diameter() / dt;
    const float limit = critical * critical;
    for (b2Vec2& v : velocities_) {
        const float squared = b2Dot(v, v);
        if (squared > limit) v *= std::sqrt(limit / squared);
    }
}

void CPhysicsParticleSystem::CollideWithBarriers(const std::vector<b2Vec2>& before) {
    // Barriers: wall particles (discs of the radius) and particles of solid groups (discs of the
    // pitch, for particles of other groups). Their discs overlap along a wall or a group's edge,
    // so a path through it meets one of them.
    std::vector<b2Vec2> barriers;
    std::vector<int32_t> barrierIndex;
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Wall(flags_[static_cast<size_t>(i)]) && !Solid(groupOf_[static_cast<size_t>(i)])) continue;
        barriers.push_back(positions_[static_cast<size_t>(i)]);
        barrierIndex.push_back(i);
    }
    if (barriers.empty()) return;
    const float r = radius;
    const float reach = Pitch() + Diameter();
    PhysicsParticleGrid grid;
    grid.Build(barriers, Diameter());
    const float inverse = grid.Inverse();
    for (int32_t i = 0; i < Count(); ++i) {
        const size_t index = static_cast<size_t>(i);
        if (Wall(flags_[index])) continue;
        const PhysicsParticleGroup* own = groupOf_[index];
        b2Vec2& x = positions_[index];
        b2Vec2& v = velocities_[index];
        const b2Vec2 low = b2Min(before[index], x) - b2Vec2(reach, reach);
        const b2Vec2 high = b2Max(before[index], x) + b2Vec2(reach, reach);
        const int32_t x0 = PhysicsCellOf(low.x, inverse), x1 = PhysicsCellOf(high.x, inverse);
        for (int32_t y = PhysicsCellOf(low.y, inverse); y <= PhysicsCellOf(high.y, inverse); ++y) {
            grid.VisitRow(x0, x1, y, [&](int32_t k) {
                const int32_t j = barrierIndex[static_cast<size_t>(k)];
                if (j == i) return;
                const size_t other = static_cast<size_t>(j);
                const bool wall = Wall(flags_[other]);
                if (!wall && groupOf_[other] == own) return;
                const float radiusOf = wall ? r : Pitch();
                // The path relative to the barrier, which may move too.
                const b2Vec2 start = before[index] - before[other];
                const b2Vec2 end = x - positions_[other];
                b2Vec2 relative;
                if (b2Dot(start, start) >= radiusOf * radiusOf) {
                    const b2Vec2 d = end - start;
                    const float a = b2Dot(d, d);
                    if (!(a > 0.0f)) return;
                    const float bHalf = b2Dot(start, d);
                    const float c = b2Dot(start, start) - radiusOf * radiusOf;
                    const float discriminant = bHalf * bHalf - a * c;
                    if (discriminant < 0.0f) return;
                    const float t = (-bHalf - std::sqrt(discriminant)) / a;
                    if (!(t >= 0.0f && t <= 1.0f)) return;
                    relative = start + t * d;
                } else {
                    if (!(b2Dot(end, end) < radiusOf * radiusOf)) return;
                    relative =
                        end.LengthSquared() > 0.0f ? end : (start.LengthSquared() > 0.0f ? start : b2Vec2(0, -1));
                }
                b2Vec2 normal = relative;
                normal.Normalize();
                x = positions_[other] + radiusOf * normal;
                const float approach = b2Dot(v - velocities_[other], normal);
                if (approach < 0.0f) {
                    if (wall) {
                        v -= approach * normal;
                    } else {
                        v -= (0.5f * approach) * normal;
                        velocities_[other] += (0.5f * approach) * normal;
                    }
                }
            });
        }
    }
}

void CPhysicsParticleSystem::Separate(int32_t passes) {
    const float least = PHYSICS_PARTICLE_MIN_SEPARATION * Diameter();
    const float apart = Pitch();
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (const Contact& c : contacts_) {
            const uint32_t fa = flags_[static_cast<size_t>(c.a)], fb = flags_[static_cast<size_t>(c.b)];
            float shareA, shareB;
            Shares(fa, fb, &shareA, &shareB);
            const PhysicsParticleGroup* ga = groupOf_[static_cast<size_t>(c.a)];
            const PhysicsParticleGroup* gb = groupOf_[static_cast<size_t>(c.b)];
            const float wanted = ga != gb && (Solid(ga) || Solid(gb)) ? apart : least;
            b2Vec2& xa = positions_[static_cast<size_t>(c.a)];
            b2Vec2& xb = positions_[static_cast<size_t>(c.b)];
            const b2Vec2 d = xb - xa;
            const float squared = b2Dot(d, d);
            if (!(squared < wanted * wanted)) continue;
            const float length = std::sqrt(squared);
            const b2Vec2 n = length > b2_epsilon ? (1.0f / length) * d : c.normal;
            const float gap = wanted - length;
            xa -= (shareA * gap) * n;
            xb += (shareB * gap) * n;
            // A pair held apart stops closing in.
            b2Vec2& va = velocities_[static_cast<size_t>(c.a)];
            b2Vec2& vb = velocities_[static_cast<size_t>(c.b)];
            const float approach = b2Dot(vb - va, n);
            if (approach < 0.0f) {
                va += (shareA * approach) * n;
                vb -= (shareB * approach) * n;
            }
        }
    }
}

bool CPhysicsParticleSystem::ResolveFixture(int32_t i, b2Fixture* fixture, int32_t child, const b2Vec2& from,
                                            bool sweep) {
    const float r = radius;
    const size_t index = static_cast<size_t>(i);
    b2Body* body = fixture->GetBody();
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = body->GetTransform();
    b2Vec2& x = positions_[index];
    b2Vec2& v = velocities_[index];
    b2Vec2 normal(0.0f, 0.0f);
    b2Vec2 at(0.0f, 0.0f);
    bool touched = false;
    // A path that crosses the shape stops where it meets it, a radius back.
    if (sweep && (from.x != x.x || from.y != x.y)) {
        b2RayCastInput ray;
        ray.p1 = from;
        ray.p2 = x;
        ray.maxFraction = 1.0f;
        b2RayCastOutput hit;
        if (shape->RayCast(&hit, ray, xf, child)) {
            at = from + hit.fraction * (x - from);
            normal = hit.normal;
            x = at + r * normal;
            touched = true;
        }
    }
    // A disc that overlaps the shape goes back out of it.
    b2DistanceProxy shapeProxy;
    shapeProxy.Set(shape, child);
    const b2Vec2 origin(0.0f, 0.0f);
    b2DistanceInput input;
    input.proxyA = shapeProxy;
    input.proxyB.Set(&origin, 1, 0.0f);
    input.transformA = xf;
    input.transformB = b2Transform(x, b2Rot(0.0f));
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    const bool near = output.distance < 1.5f * r;
    if (output.distance < r) {
        if (output.distance > 1e-4f * r) {
            normal = (1.0f / output.distance) * (output.pointB - output.pointA);
            at = output.pointA;
        } else {
            float depth = 0.0f;
            normal = OutwardNormal(shape, child, xf, x, from, &depth);
            at = x + depth * normal;
        }
        x = at + r * normal;
        touched = true;
    }
    if (touched) {
        const float approach = b2Dot(v - body->GetLinearVelocityFromWorldPoint(at), normal);
        if (approach < 0.0f) {
            const b2Vec2 change = -approach * normal;
            v += change;
            if (body->GetType() == b2_dynamicBody) PhysicsBody_ApplyImpulse(body, -(ParticleMass() * change), at);
        }
    }
    return near || touched;
}

void CPhysicsParticleSystem::CollideWithFixtures(b2World* world, const std::vector<b2Vec2>& before) {
    fixtureContacts_.clear();
    const float r = radius;
    const float diameter = Diameter();
    b2AABB all;
    all.lowerBound = positions_[0];
    all.upperBound = positions_[0];
    for (int32_t i = 0; i < Count(); ++i) {
        all.lowerBound =
            b2Min(all.lowerBound, b2Min(positions_[static_cast<size_t>(i)], before[static_cast<size_t>(i)]));
        all.upperBound =
            b2Max(all.upperBound, b2Max(positions_[static_cast<size_t>(i)], before[static_cast<size_t>(i)]));
    }
    const b2Vec2 margin(r, r);
    all.lowerBound -= margin;
    all.upperBound += margin;
    if (!all.IsValid()) return;
    FixtureQuery query;
    world->QueryAABB(&query, all);
    if (query.found.empty()) return;

    PhysicsParticleGrid grid;
    grid.Build(positions_, diameter);
    const float inverse = grid.Inverse();
    const int32_t lowX = PhysicsCellOf(all.lowerBound.x, inverse);
    const int32_t highX = PhysicsCellOf(all.upperBound.x, inverse);
    const int32_t lowY = PhysicsCellOf(all.lowerBound.y, inverse);
    const int32_t highY = PhysicsCellOf(all.upperBound.y, inverse);
    for (b2Fixture* fixture : query.found) {
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            // The particles that were or are within a diameter and a radius of the shape.
            const float reach = r + diameter;
            const int32_t x0 = std::max(lowX, PhysicsCellOf(box.lowerBound.x - reach, inverse));
            const int32_t x1 = std::min(highX, PhysicsCellOf(box.upperBound.x + reach, inverse));
            const int32_t y0 = std::max(lowY, PhysicsCellOf(box.lowerBound.y - reach, inverse));
            const int32_t y1 = std::min(highY, PhysicsCellOf(box.upperBound.y + reach, inverse));
            for (int32_t y = y0; y <= y1; ++y) {
                grid.VisitRow(x0, x1, y, [&](int32_t i) {
                    if (Wall(flags_[static_cast<size_t>(i)])) return;
                    if (ResolveFixture(i, fixture, child, before[static_cast<size_t>(i)], true))
                        fixtureContacts_.push_back({i, fixture, child});
                });
            }
        }
    }
}

void CPhysicsParticleSystem::ProjectFixtureContacts() {
    for (const FixtureContact& contact : fixtureContacts_)
        ResolveFixture(contact.particle, contact.fixture, contact.child,
                       positions_[static_cast<size_t>(contact.particle)], false);
}

void CPhysicsParticleSystem::FitTransform(const PhysicsParticleGroup& group, b2Vec2* position, float* angle) const {
    b2Vec2 centre(0.0f, 0.0f), localCentre(0.0f, 0.0f);
    const float share = 1.0f / static_cast<float>(group.count);
    for (int32_t k = 0; k < group.count; ++k) {
        centre += positions_[static_cast<size_t>(group.first + k)];
        localCentre += group.local[static_cast<size_t>(k)];
    }
    centre *= share;
    localCentre *= share;
    float along = 0.0f, across = 0.0f;
    for (int32_t k = 0; k < group.count; ++k) {
        const b2Vec2 q = group.local[static_cast<size_t>(k)] - localCentre;
        const b2Vec2 p = positions_[static_cast<size_t>(group.first + k)] - centre;
        along += b2Dot(q, p);
        across += b2Cross(q, p);
    }
    float fitted = group.angle;
    if (along != 0.0f || across != 0.0f) {
        fitted = std::atan2(across, along);
        // The nearest turn to the group's last angle, so that the angle keeps counting turns.
        const float twoPi = 2.0f * b2_pi;
        const float turns = std::round((group.angle - fitted) / twoPi);
        fitted += turns * twoPi;
    }
    *angle = fitted;
    *position = centre - b2Mul(b2Rot(fitted), localCentre);
}

void CPhysicsParticleSystem::MatchRigidShapes(float dt) {
    (void)dt;
    for (const auto& owned : groups_) {
        PhysicsParticleGroup& group = *owned;
        if (!Rigid(&group) || group.count == 0 || group.local.size() != static_cast<size_t>(group.count)) continue;
        b2Vec2 position;
        float angle;
        FitTransform(group, &position, &angle);
        group.position = position;
        group.angle = angle;
        const b2Transform placed(position, b2Rot(angle));
        for (int32_t k = 0; k < group.count; ++k) {
            const size_t index = static_cast<size_t>(group.first + k);
            if (Wall(flags_[index])) continue;
            positions_[index] = b2Mul(placed, group.local[static_cast<size_t>(k)]);
        }
    }
    MakeRigidVelocities();
}
