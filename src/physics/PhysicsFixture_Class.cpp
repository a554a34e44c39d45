/*
 * Keeps fixture definitions in a process-wide map that owns them by id, and builds their library
 * shapes. Each Set*Shape call drops the old shape and points before making a new shape. Polygons
 * and chains then collect points through AddPoint, and ApplyPoints must run before a body is made
 * so that the points reach the shape. Polygon points are checked for convexity as they arrive;
 * chains are checked only when applied.
 */
#include "physics/PhysicsFixture_Class.h"

#include "core/Error_Runtime.h"
#include "physics/Physics_Adapter.h"
#include "world/Instance_Class.h"
#include "world/Object_Table.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Definitions by id; freed with the process (or by PhysicsFixture_FreeAll).
std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& FixtureTable() {
    // A function-local static, made on first use.
    static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> table;
    return table;
}
// Never reset, so ids stay unique after Delete and FreeAll.
int32_t s_lastFixtureId = 0;

const char* FixtureObjectName(const CInstance* instance) {
    const char* name = instance != nullptr ? Object_Name(instance->object_index) : nullptr;
    return name != nullptr ? name : "<undefined>";
}

} // namespace

// Defaults are friction 0.2, no bounce, zero density, not a sensor, and group 0.
CPhysicsFixture::CPhysicsFixture(int32_t id) : id_(id) {
    def.friction = 0.2f;
    def.restitution = 0.0f;
    def.density = 0.0f;
    def.isSensor = false;
    def.filter.groupIndex = 0;
}

PhysicsShapeKind CPhysicsFixture::Kind() const {
    if (shape_ == nullptr) return PHYSICS_SHAPE_NONE;
    // The enum values 0 to 3 match the library's circle, edge, polygon and chain types, so the
    // cast maps them directly.
    return static_cast<PhysicsShapeKind>(shape_->GetType());
}

void CPhysicsFixture::DropShape() {
    shape_.reset();
    points_.clear();
    // Releases the memory as well as the points, so both the vector and capacity_ start again from
    // nothing.
    points_.shrink_to_fit();
    capacity_ = 0;
    hasPoints_ = false;
}

void CPhysicsFixture::SetCircleShape(float radius) {
    DropShape();
    auto circle = std::make_unique<b2CircleShape>();
    // A negative radius names the same circle.
    circle->m_radius = std::fabs(radius);
    circle->m_p.SetZero();
    shape_ = std::move(circle);
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    DropShape();
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(std::fabs(halfWidth), std::fabs(halfHeight));
    box->m_radius = b2_polygonRadius;
    shape_ = std::move(box);
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    DropShape();
    // The edge's points are kept so that ApplyPoints can check the edge.
    points_ = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    capacity_ = 2;
    hasPoints_ = true;
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(points_[0], points_[1]);
    edge->m_radius = b2_polygonRadius;
    shape_ = std::move(edge);
}

void CPhysicsFixture::SetPolygonShape() {
    DropShape();
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->m_radius = b2_polygonRadius;
    shape_ = std::move(polygon);
    ReservePoints(PHYSICS_POLYGON_POINTS);
}

void CPhysicsFixture::SetChainShape(bool closed) {
    DropShape();
    chainClosed = closed;
    auto chain = std::make_unique<b2ChainShape>();
    chain->m_radius = b2_polygonRadius;
    shape_ = std::move(chain);
    ReservePoints(PHYSICS_POLYGON_POINTS);
}

void CPhysicsFixture::ReservePoints(int32_t capacity) {
    capacity_ = capacity;
    hasPoints_ = true;
    points_.reserve(static_cast<size_t>(capacity > 0 ? capacity : 0));
}

bool CPhysicsFixture::AddPoint(float x, float y, bool* concave) {
    if (concave != nullptr) *concave = false;
    switch (Kind()) {
    case PHYSICS_SHAPE_POLYGON:
        // At most 8 points: the ninth is refused before it is stored.
        if (PointCount() >= PHYSICS_POLYGON_POINTS) return false;
        points_.emplace_back(x, y);
        // The new point is stored before the check, so a point that fails it stays among the
        // points.
        if (!CheckConvex()) {
            if (concave != nullptr) *concave = true;
            return false;
        }
        return true;
    case PHYSICS_SHAPE_CHAIN:
        // Grows the reserve by half: 8 points when full gives 12, then 18.
        if (PointCount() >= capacity_) ReservePoints(PointCount() * 3 / 2);
        points_.emplace_back(x, y);
        return true;
    default:
        return false;
    }
}

bool CPhysicsFixture::CheckConvex() {
    const int32_t n = PointCount();
    // Two points or fewer cannot be concave.
    if (n <= 2) return true;
    for (int32_t i = 0; i < n; ++i) {
        const b2Vec2& a = points_[static_cast<size_t>(i)];
        const b2Vec2& b = points_[static_cast<size_t>((i + 1) % n)];
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2& p = points_[static_cast<size_t>(j)];
            // Cross product of the edge a→b with a→p; with y pointing downwards, a positive value
            // puts p on the clockwise side. For a (0,0), b (1,0) and p (0,1), it is 1·1 − 0·0 = 1,
            // which passes.
            const float cross = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
            // Written as a negated comparison so that NaN also fails; the small tolerance accepts
            // collinear points.
            if (!(cross > -0.00001f)) {
                Error_Runtime("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id_);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::ApplyPoints(const CInstance* instance) {
    // Circles and boxes were built whole when set, so there is nothing left to apply.
    if (shape_ == nullptr || !hasPoints_) return true;
    switch (Kind()) {
    case PHYSICS_SHAPE_POLYGON: {
        if (PointCount() <= 2) {
            char message[512];
            std::snprintf(message, sizeof message, "Too few vertices in polygon shape fixture for %s",
                          FixtureObjectName(instance));
            Error_ReportRuntime(message, true);
            return false;
        }
        if (!PhysicsCheck_Polygon(points_.data(), PointCount())) return false;
        static_cast<b2PolygonShape*>(shape_.get())->Set(points_.data(), PointCount());
        static_cast<b2PolygonShape*>(shape_.get())->m_radius = b2_polygonRadius;
        return true;
    }
    case PHYSICS_SHAPE_CHAIN: {
        auto* chain = static_cast<b2ChainShape*>(shape_.get());
        // The library makes a chain once: the vertices of an earlier binding go first.
        chain->Clear();
        if (!PhysicsCheck_Chain(points_.data(), PointCount(), chainClosed)) return false;
        if (chainClosed) {
            chain->CreateLoop(points_.data(), PointCount());
        } else {
            const b2Vec2& first = points_.front();
            const b2Vec2& last = points_.back();
            // Open chains get ghost vertices by mirroring the neighbouring point through each end:
            // (0,0), (1,0), (2,1) gives before (−1,0) and after (3,2).
            const b2Vec2 before = first + (first - points_[1]);
            const b2Vec2 after = last + (last - points_[points_.size() - 2]);
            chain->CreateChain(points_.data(), PointCount(), before, after);
        }
        chain->m_radius = b2_polygonRadius;
        return true;
    }
    case PHYSICS_SHAPE_EDGE:
        // The edge shape was already built in SetEdgeShape; only the check is left.
        return PhysicsCheck_Edge(points_[0], points_[1]);
    default:
        return true;
    }
}

CPhysicsFixture* PhysicsFixture_Create() {
    // Pre-increment makes the first id 1.
    const int32_t id = ++s_lastFixtureId;
    auto fixture = std::make_unique<CPhysicsFixture>(id);
    CPhysicsFixture* made = fixture.get();
    FixtureTable()[id] = std::move(fixture);
    return made;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto found = FixtureTable().find(id);
    return found != FixtureTable().end() ? found->second.get() : nullptr;
}

bool PhysicsFixture_Delete(int32_t id) {
    // Erasing destroys the definition, so pointers got from Create or Find for it must not be used
    // afterwards.
    return FixtureTable().erase(id) > 0;
}

void PhysicsFixture_FreeAll() {
    // The id counter is left as it is.
    FixtureTable().clear();
}

int32_t PhysicsFixture_Count() {
    return static_cast<int32_t>(FixtureTable().size());
}
