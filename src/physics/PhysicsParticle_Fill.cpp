// Making a particle group: its particles fill the shape on a square grid of the pitch in the
// shape's own frame (row by row from the bottom of the shape's box, left to right within a row,
// each point the shape's own point test holds), and spring particles are paired with their
// first neighbours on that grid.
//
// A row is searched only where the shape crosses it, widened by what the single-precision point
// test may let through, so that filling costs the rows and particles it makes rather than the
// whole box: a shape far larger than the cap fills up to the cap. Grid points that single
// precision cannot tell apart (far from the shape's origin) are made once. Filling gives up
// after `fillMissLimit` rows and grid points that made no particle.
#include "physics/PhysicsParticle_System.h"

#include "physics/PhysicsParticle_Grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Where, along row y, the shape's point test may hold points: [low, high] in metres (none when
// low > high). `slack` bounds the test's rounding, in metres along the shape's normals.
struct RowSpan {
    double low, high;
};

RowSpan ShapeRowSpan(const b2Shape& shape, float y, double slack, const b2AABB& box) {
    RowSpan span{box.lowerBound.x, box.upperBound.x};
    switch (shape.GetType()) {
    case b2Shape::e_circle: {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const double dy = std::max(0.0, std::fabs(static_cast<double>(y) - circle.m_p.y) - slack);
        const double r = static_cast<double>(circle.m_radius) + slack;
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy)) + slack;
        span = {circle.m_p.x - half, circle.m_p.x + half};
        break;
    }
    case b2Shape::e_polygon: {
        // A point is held when n . (p - v) <= 0 for every edge (normal n, vertex v): along the
        // row, an edge whose normal has an x part bounds x on one side.
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        for (int32_t i = 0; i < polygon.m_count; ++i) {
            const b2Vec2& n = polygon.m_normals[i];
            const b2Vec2& v = polygon.m_vertices[i];
            if (n.x == 0.0f) continue;
            const double bound =
                static_cast<double>(v.x) - static_cast<double>(n.y) * (static_cast<double>(y) - v.y) / n.x;
            const double margin = slack / std::fabs(static_cast<double>(n.x));
            if (n.x > 0.0f) {
                span.high = std::min(span.high, bound + margin);
            } else {
                span.low = std::max(span.low, bound - margin);
            }
        }
        break;
    }
    default:
        break;
    }
    return span;
}

// The grid coordinate of index k from `start`, as the grid has always computed it (single
// precision), so that the same shape gives the same points.
float GridAt(float start, int64_t k, float pitch) {
    return start + static_cast<float>(k) * pitch;
}

} // namespace

PhysicsParticleGroup* CPhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape) {
    auto made = std::make_unique<PhysicsParticleGroup>();
    PhysicsParticleGroup* group = made.get();
    group->first = Count();
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->position = def.position;
    group->angle = def.angle;
    group->destroyAutomatically = def.destroyAutomatically;
    groups_.push_back(std::move(made));
    groupWork_ = GroupWork{};
    FillGroup(*group, def, shape);
    if ((def.particleFlags & PHYSICS_PARTICLE_SPRING) != 0) AddSprings(*group);
    return group;
}

void CPhysicsParticleSystem::FillGroup(PhysicsParticleGroup& group, const PhysicsParticleGroupDef& def,
                                       const b2Shape& shape) {
    const float pitch = Pitch();
    const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
    const b2Transform place(def.position, b2Rot(def.angle));
    int64_t misses = 0;
    for (int32_t child = 0; child < shape.GetChildCount(); ++child) {
        b2AABB box;
        shape.ComputeAABB(&box, identity, child);
        const float startX = std::floor(box.lowerBound.x / pitch) * pitch;
        const float startY = std::floor(box.lowerBound.y / pitch) * pitch;
        // Every coordinate the test meets is within `largest` of the origin; its rounding (and the
        // grid's own) stays well within `slack`.
        const double largest =
            std::max(
                {std::fabs(static_cast<double>(box.lowerBound.x)), std::fabs(static_cast<double>(box.lowerBound.y)),
                 std::fabs(static_cast<double>(box.upperBound.x)), std::fabs(static_cast<double>(box.upperBound.y))}) +
            pitch;
        const double slack = 16.0 * FLT_EPSILON * largest;
        float lastY = 0.0f;
        for (int64_t row = 0; GridAt(startY, row, pitch) <= box.upperBound.y; ++row) {
            ++groupWork_.fillSteps;
            if (++misses > fillMissLimit) return;
            const float y = GridAt(startY, row, pitch);
            if (row > 0 && y == lastY) continue;
            lastY = y;
            const RowSpan span = ShapeRowSpan(shape, y, slack, box);
            if (!(span.low <= span.high)) continue;
            // The first column whose point may lie at or after the span's start.
            const double from = std::floor((span.low - slack - startX) / pitch) - 1.0;
            int64_t column = from > 0.0 ? static_cast<int64_t>(from) : 0;
            bool any = false;
            float lastX = 0.0f;
            for (; GridAt(startX, column, pitch) <= box.upperBound.x; ++column) {
                const float x = GridAt(startX, column, pitch);
                if (x > span.high) break;
                ++groupWork_.fillSteps;
                if (!(any && x == lastX) && shape.TestPoint(identity, b2Vec2(x, y))) {
                    const b2Vec2 local(x, y);
                    PhysicsParticleDef particle;
                    particle.flags = def.particleFlags;
                    particle.position = b2Mul(place, local);
                    particle.velocity =
                        def.linearVelocity + b2Cross(def.angularVelocity, particle.position - def.position);
                    std::copy(def.colour, def.colour + 4, particle.colour);
                    particle.category = def.category;
                    // A full system takes no more: the filling stops.
                    if (AddParticle(particle, &group) < 0) return;
                    group.local.push_back(local);
                    ++group.count;
                    any = true;
                    lastX = x;
                    continue;
                }
                if (++misses > fillMissLimit) return;
            }
        }
    }
}

void CPhysicsParticleSystem::AddSprings(const PhysicsParticleGroup& group) {
    // Every pair of the group nearer than 1.5 pitches, ordered by first particle, then by second.
    // Such pairs lie in neighbouring cells of a grid of cells two pitches wide, and no cell holds
    // more than a few of the group's points: they are grid points, made once each.
    const float reach = 1.5f * Pitch();
    PhysicsParticleGrid grid;
    grid.Build(group.local, 2.0f * Pitch());
    std::vector<int32_t> near;
    for (int32_t i = 0; i < group.count; ++i) {
        const b2Vec2& from = group.local[static_cast<size_t>(i)];
        near.clear();
        grid.VisitNeighbours(from, [&near, i](int32_t j) {
            if (j > i) near.push_back(j);
        });
        std::sort(near.begin(), near.end());
        groupWork_.springVisits += static_cast<int64_t>(near.size());
        for (int32_t j : near) {
            const float length = (group.local[static_cast<size_t>(j)] - from).Length();
            if (length < reach) springs_.push_back({group.first + i, group.first + j, length});
        }
    }
}
