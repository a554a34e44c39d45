/*
 * Keeps a path's control points and settings and turns them into a polyline that can be sampled by
 * distance. Methods that change a path edit m_points or a setting and then call Recompute, which
 * refills m_computed through ComputeStraight or ComputeSmooth and lets ComputeLength add running
 * distances, length and time. GetPosition and DrawVertices rely on those results, so a new method
 * that changes the path must end in Recompute too.
 */
#include "resources/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const PathPoint kMissingPoint{0.0f, 0.0f, 1.0f};

PathPoint Midpoint(const PathPoint& a, const PathPoint& b) {
    return PathPoint{static_cast<float>((static_cast<double>(a.x) + b.x) / 2.0),
                     static_cast<float>((static_cast<double>(a.y) + b.y) / 2.0),
                     static_cast<float>((static_cast<double>(a.speed) + b.speed) / 2.0)};
}

double SquaredDistance(const PathPoint& a, const PathPoint& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Builds the word byte by byte, so the result depends neither on the machine's byte order nor on
// the alignment of the data.
float ReadFloat(const uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t ClampPrecision(int64_t precision) {
    return static_cast<int32_t>(std::clamp<int64_t>(precision, 0, PATH_PRECISION_MAX));
}

} // namespace

bool CPath::LoadFromChunk(uint32_t kind, uint32_t closed, uint32_t precision, std::span<const uint8_t> points,
                          uint32_t point_count) {
    // Dividing avoids the overflow that point_count * 12 could have in 32 bits; 25 bytes hold 2
    // points, so a count of 3 is refused before any field changes.
    if (points.size() / 12 < point_count) return false;
    m_kind = kind;
    m_closed = closed != 0 ? 1 : 0;
    // The signed cast comes first, so a stored word above 0x7FFFFFFF turns negative and gives 0
    // rather than 8: 0xFFFFFFFF becomes -1, then 0, while 9 becomes 8.
    m_precision = ClampPrecision(static_cast<int32_t>(precision));
    m_points.assign(point_count, PathPoint{});
    for (uint32_t i = 0; i < point_count; ++i) {
        const uint8_t* p = points.data() + static_cast<size_t>(i) * 12;
        m_points[i] = PathPoint{ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
    }
    Recompute();
    return true;
}

void CPath::Assign(const CPath& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Recompute();
}

const PathPoint& CPath::GetPoint(int32_t n) const {
    if (n < 0 || n >= GetNumber()) return kMissingPoint;
    return m_points[static_cast<size_t>(n)];
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    const int32_t index = GetNumber();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::InsertPoint(int32_t n, float x, float y, float speed) {
    // n equal to the count is allowed and inserts at the end, which is how AddPoint appends.
    if (n < 0 || n > GetNumber()) return;
    m_points.insert(m_points.begin() + n, PathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n >= GetNumber()) return;
    m_points[static_cast<size_t>(n)] = PathPoint{x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t n) {
    if (n < 0 || n >= GetNumber()) return;
    m_points.erase(m_points.begin() + n);
    Recompute();
}

void CPath::ClearPoints() {
    m_points.clear();
    m_points.shrink_to_fit();
    m_computed.clear();
    m_computed.shrink_to_fit();
    Recompute();
}

void CPath::Append(const CPath* other) {
    if (other == nullptr || other->m_points.empty()) return;
    // Copied first: `other` may be this path, whose list grows while it is read.
    const std::vector<PathPoint> added = other->m_points;
    m_points.insert(m_points.end(), added.begin(), added.end());
    Recompute();
}

// `points` must not lead into this path's own list, because the insert may move the elements it is
// reading.
void CPath::AddPoints(const PathPoint* points, size_t count) {
    if (points == nullptr || count == 0) return;
    m_points.insert(m_points.end(), points, points + count);
    Recompute();
}

void CPath::Reverse() {
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

// Takes the middle of the extremes, not the average of the points: x values 0, 10, 20 and 100 give
// 50, not 32.5.
void CPath::GetCentre(float* cx, float* cy) const {
    if (m_points.empty()) {
        *cx = 0.0f;
        *cy = 0.0f;
        return;
    }
    float min_x = 1e8f, min_y = 1e8f, max_x = -1e8f, max_y = -1e8f;
    for (const PathPoint& p : m_points) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    *cx = (min_x + max_x) / 2.0f;
    *cy = (min_y + max_y) / 2.0f;
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

void CPath::Mirror() {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) p.x = 2.0f * cx - p.x;
    Recompute();
}

void CPath::Flip() {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) p.y = 2.0f * cy - p.y;
    Recompute();
}

void CPath::Rotate(float angle_degrees) {
    float cx, cy;
    GetCentre(&cx, &cy);
    const float r = static_cast<float>(static_cast<double>(angle_degrees) * 3.1415927410125732 / 180.0);
    const float c = std::cos(r);
    const float s = std::sin(r);
    for (PathPoint& p : m_points) {
        // Both offsets are taken before p.x is overwritten, since each result needs both. At 90
        // degrees an offset of (10, 0) becomes (0, -10), a counter-clockwise turn where y grows
        // downwards.
        const float x = p.x - cx;
        const float y = p.y - cy;
        p.x = c * x + s * y + cx;
        p.y = c * y - s * x + cy;
    }
    Recompute();
}

void CPath::Rescale(float sx, float sy) {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) {
        p.x = (p.x - cx) * sx + cx;
        p.y = (p.y - cy) * sy + cy;
    }
    Recompute();
}

void CPath::SetKind(int32_t kind) {
    m_kind = (kind == 0 || kind == 1) ? static_cast<uint32_t>(kind) : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed ? 1 : 0;
    Recompute();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = ClampPrecision(precision);
    Recompute();
}

void CPath::Recompute() {
    if (m_kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

void CPath::AddComputed(float x, float y, float speed) {
    m_computed.push_back(PathComputedPoint{x, y, speed, 0.0f});
}

void CPath::ComputeStraight() {
    m_computed.clear();
    for (const PathPoint& p : m_points) AddComputed(p.x, p.y, p.speed);
    // Repeating the first point makes the closing side part of the polyline and its length: a
    // closed square of 4 points gives 5 computed ones.
    if (m_closed != 0 && !m_points.empty()) AddComputed(m_points[0].x, m_points[0].y, m_points[0].speed);
}

// Halves the quadratic curve at its middle point q. The left half, q and the right half are
// handled in that order, so points come out in path order; start and end themselves are not added.
// For (0, 0), (10, 0) and (10, 10), q is (7.5, 2.5). One corner gives at most 2^depth - 1 points,
// 255 at depth 8.
void CPath::Subdivide(int32_t depth, const PathPoint& start, const PathPoint& middle, const PathPoint& end) {
    if (depth <= 0) return;
    const PathPoint q{
        static_cast<float>((static_cast<double>(start.x) + 2.0 * middle.x + end.x) / 4.0),
        static_cast<float>((static_cast<double>(start.y) + 2.0 * middle.y + end.y) / 4.0),
        static_cast<float>((static_cast<double>(start.speed) + 2.0 * middle.speed + end.speed) / 4.0),
    };
    // A half is split further only while the control point lies more than 4 units from that half's
    // outer end (16 is 4 squared), so short curves stop before the depth runs out.
    if (SquaredDistance(middle, start) > 16.0) Subdivide(depth - 1, start, Midpoint(start, middle), q);
    AddComputed(q.x, q.y, q.speed);
    if (SquaredDistance(middle, end) > 16.0) Subdivide(depth - 1, q, Midpoint(middle, end), end);
}

void CPath::ComputeSmooth() {
    m_computed.clear();
    const size_t n = m_points.size();
    if (n == 0) return;
    const bool closed = m_closed != 0;
    if (!closed) AddComputed(m_points[0].x, m_points[0].y, m_points[0].speed);

    // An open path rounds only its inner points, 1 to n - 2, so with one or two points the loop
    // does not run. A closed path goes on to i = n, where the modulo makes point 0 the last
    // corner.
    const size_t last_corner = closed ? n : (n >= 2 ? n - 2 : 0);
    for (size_t i = 1; i <= last_corner; ++i) {
        const PathPoint& a = m_points[(i - 1) % n];
        const PathPoint& b = m_points[i % n];
        const PathPoint& c = m_points[(i + 1) % n];
        Subdivide(m_precision, Midpoint(a, b), b, Midpoint(b, c));
    }

    if (!closed) {
        AddComputed(m_points[n - 1].x, m_points[n - 1].y, m_points[n - 1].speed);
        return;
    }
    // With precision 0 the corners give no curve point. The coarsest form of the closed
    // curve is then the polygon through the points where its pieces meet: the midpoints of
    // the sides.
    if (m_computed.empty()) {
        for (size_t i = 1; i <= n; ++i) {
            const PathPoint joint = Midpoint(m_points[i - 1], m_points[i % n]);
            AddComputed(joint.x, joint.y, joint.speed);
        }
    }
    const PathComputedPoint first = m_computed[0];
    AddComputed(first.x, first.y, first.speed);
}

void CPath::ComputeLength() {
    m_length = 0.0f;
    m_time = 0.0f;
    if (m_computed.empty()) return;
    m_computed[0].distance = 0.0f;
    for (size_t i = 1; i < m_computed.size(); ++i) {
        const PathComputedPoint& a = m_computed[i - 1];
        PathComputedPoint& b = m_computed[i];
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const float segment = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        m_length += segment;
        b.distance = m_length;
        // Speed 100 covers one unit of length per unit of time: 30 units between speeds 50 and 100
        // average 0.75 and add 40.
        const double average_speed = static_cast<double>(a.speed + b.speed) * 0.5 / 100.0;
        m_time = static_cast<float>(m_time + segment / average_speed);
    }
}

PathPosition CPath::GetPosition(double t) const {
    PathPosition out;
    const size_t count = m_computed.size();
    if (count == 0) return out;
    const PathComputedPoint& first = m_computed[0];
    const PathComputedPoint& last = m_computed[count - 1];
    if (count == 1 || m_length == 0.0f || t < 0.0 || t == 0.0) return PathPosition{first.x, first.y, first.speed};
    if (t >= 1.0) return PathPosition{last.x, last.y, last.speed};

    const float d = static_cast<float>(m_length * t);
    // Finds the piece holding distance d; stopping at count - 2 keeps i + 1 in range. With
    // distances 0, 10, 30 and t = 0.5, d is 15, i becomes 1 and f is 0.25.
    size_t i = 0;
    while (i < count - 2 && d >= m_computed[i + 1].distance) ++i;
    const PathComputedPoint& a = m_computed[i];
    const PathComputedPoint& b = m_computed[i + 1];
    // Rounding can bring d up to the full length, where the scan stops at a last piece that may
    // have no length; this avoids dividing by zero.
    if (b.distance == a.distance) return PathPosition{a.x, a.y, a.speed};
    const float f = (d - a.distance) / (b.distance - a.distance);
    out.x = a.x + (b.x - a.x) * f;
    out.y = a.y + (b.y - a.y) * f;
    out.speed = a.speed + (b.speed - a.speed) * f;
    return out;
}

std::vector<PathPosition> CPath::DrawVertices(float x, float y, bool absolute) const {
    std::vector<PathPosition> vertices;
    // One segment per 4 units: a length of 100 gives 25 segments and 26 vertices, while a length
    // of 1 rounds to 0 and draws nothing.
    const double segments = std::nearbyint(static_cast<double>(m_length) * 0.25);
    if (!(segments >= 1.0)) return vertices; // also a NaN length
    float offset_x = x, offset_y = y;
    if (!absolute) {
        const PathPosition start = GetPosition(0.0);
        offset_x = x - start.x;
        offset_y = y - start.y;
    }
    const double wanted = segments + 1.0;
    // The cap is compared as a double, before the cast, so a huge length cannot overflow the
    // integer. It shortens the strip rather than spreading the vertices: with 2000 segments the
    // last of 1001 vertices lies at t = 0.5.
    const int32_t made = wanted > PATH_DRAW_MAX_VERTICES ? PATH_DRAW_MAX_VERTICES : static_cast<int32_t>(wanted);
    vertices.reserve(static_cast<size_t>(made));
    for (int32_t k = 0; k < made; ++k) {
        PathPosition p = GetPosition(static_cast<double>(k) / segments);
        p.x += offset_x;
        p.y += offset_y;
        vertices.push_back(p);
    }
    return vertices;
}
