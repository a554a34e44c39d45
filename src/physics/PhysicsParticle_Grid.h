// The particle solver's neighbour grid: points sorted by the square cell they lie in (row by row,
// then by index), so that the points of a run of cells in one row are found by a binary search.
// Points nearer than a cell's width lie in the same or neighbouring cells.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Cell numbers are held within +-2^30, so that a neighbour's number never overflows.
constexpr int32_t PHYSICS_CELL_LIMIT = 1 << 30;

inline int32_t PhysicsCellOf(float value, float inverseCell) {
    const double cell = std::floor(static_cast<double>(value) * inverseCell);
    if (!(cell > -PHYSICS_CELL_LIMIT)) return -PHYSICS_CELL_LIMIT;
    if (!(cell < PHYSICS_CELL_LIMIT)) return PHYSICS_CELL_LIMIT;
    return static_cast<int32_t>(cell);
}

inline int64_t PhysicsCellKey(int32_t x, int32_t y) {
    return static_cast<int64_t>(y) * (int64_t{1} << 32) + static_cast<int64_t>(x);
}

struct PhysicsGridProxy {
    int64_t key;
    int32_t index;
    bool operator<(const PhysicsGridProxy& other) const {
        return key != other.key ? key < other.key : index < other.index;
    }
};

class PhysicsParticleGrid {
public:
    void Build(const std::vector<b2Vec2>& positions, float cell) {
        inverse_ = 1.0f / cell;
        proxies_.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            proxies_[i] = {
                PhysicsCellKey(PhysicsCellOf(positions[i].x, inverse_), PhysicsCellOf(positions[i].y, inverse_)),
                static_cast<int32_t>(i)};
        }
        std::sort(proxies_.begin(), proxies_.end());
    }
    float Inverse() const { return inverse_; }
    const std::vector<PhysicsGridProxy>& Proxies() const { return proxies_; }
    // Calls visit(index) for every point in the cells x0..x1 of row y.
    template <typename Visit>
    void VisitRow(int32_t x0, int32_t x1, int32_t y, Visit&& visit) const {
        const PhysicsGridProxy start{PhysicsCellKey(x0, y), -1};
        auto it = std::lower_bound(proxies_.begin(), proxies_.end(), start);
        const int64_t last = PhysicsCellKey(x1, y);
        for (; it != proxies_.end() && it->key <= last; ++it) visit(it->index);
    }
    // Calls visit(index) for every point in the point's cell and the eight around it.
    template <typename Visit>
    void VisitNeighbours(const b2Vec2& point, Visit&& visit) const {
        const int32_t cx = PhysicsCellOf(point.x, inverse_), cy = PhysicsCellOf(point.y, inverse_);
        const int32_t x0 = std::max(cx - 1, -PHYSICS_CELL_LIMIT), x1 = std::min(cx + 1, PHYSICS_CELL_LIMIT);
        const int32_t y0 = std::max(cy - 1, -PHYSICS_CELL_LIMIT), y1 = std::min(cy + 1, PHYSICS_CELL_LIMIT);
        for (int32_t y = y0; y <= y1; ++y) VisitRow(x0, x1, y, visit);
    }

private:
    float inverse_ = 1.0f;
    std::vector<PhysicsGridProxy> proxies_;
};
