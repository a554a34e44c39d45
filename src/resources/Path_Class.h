// CPath: a route through the room as control points {x, y, speed}, and the dense polyline
// computed from them.
//
// After every change to the control points, the kind, the closed flag or the precision the
// computed points, their running distances, the length and the traversal time are rebuilt at
// once, so readers never see stale computed points. A straight path joins the control points
// directly; a smooth path replaces each corner by a quadratic curve from the midpoint of the
// side before it to the midpoint of the side after it, with the corner as control point,
// subdivided down to `precision` levels. All stored values are 32-bit floats; intermediate
// sums are formed in double and rounded once, so computed paths are the same on every run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f; // percentage of the follower's own path speed (100 = unchanged)
};

struct PathComputedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
    float distance = 0.0f; // length of the polyline from the first computed point
};

struct PathPosition {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

enum : uint32_t { PATH_KIND_STRAIGHT = 0, PATH_KIND_SMOOTH = 1 };
constexpr int32_t PATH_PRECISION_MAX = 8;

class CPath {
public:
    // A new path: no points, straight, closed, precision 4.
    CPath() = default;
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Takes a stored record: kind as stored, closed for any non-zero value, the precision
    // limited to 0..8 (a larger subdivision depth would make the point count explode), and
    // `point_count` points of 12 little-endian bytes each from `points` (which must hold them).
    bool LoadFromChunk(uint32_t kind, uint32_t closed, uint32_t precision, std::span<const uint8_t> points,
                       uint32_t point_count);
    // Copies kind, closed flag, precision and control points of `other`.
    void Assign(const CPath& other);

    // Point n, or the constant point {0, 0, 1} for an n outside the points.
    const PathPoint& GetPoint(int32_t n) const;
    // Appends a point; returns its index.
    int32_t AddPoint(float x, float y, float speed);
    // Ignored unless 0 <= n <= count.
    void InsertPoint(int32_t n, float x, float y, float speed);
    // Ignored unless 0 <= n < count.
    void ChangePoint(int32_t n, float x, float y, float speed);
    void DeletePoint(int32_t n);
    void ClearPoints();
    // Copies the other path's points after our own (a path appended to itself doubles).
    void Append(const CPath* other);
    // Appends the points and computes the path once (AddPoint computes it for every point).
    void AddPoints(const PathPoint* points, size_t count);
    void Reverse();

    // Geometric changes of the control points about the centre of their bounding box (taken
    // once, before the change). Speeds are never changed.
    void Shift(float dx, float dy);
    void Mirror();
    void Flip();
    void Rotate(float angle_degrees);
    void Rescale(float sx, float sy);

    // Kind 0 or 1 (anything else becomes 0); precision limited to 0..8.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);

    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    int32_t GetNumber() const { return static_cast<int32_t>(m_points.size()); }
    uint32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed != 0; }
    int32_t GetPrecision() const { return m_precision; }

    // Position and speed at fraction t of the length; t outside 0..1 clamps to the ends.
    // A path without computed points gives (0, 0, 100).
    PathPosition GetPosition(double t) const;
    float GetX(double t) const { return GetPosition(t).x; }
    float GetY(double t) const { return GetPosition(t).y; }
    float GetSpeed(double t) const { return GetPosition(t).speed; }

    // Centre of the control points' bounding box; (0, 0) without points.
    void GetCentre(float* cx, float* cy) const;

    // The line strip that draws the path: length x 0.25 (to the nearest integer) segments, a
    // vertex at each fraction k / segments, moved so that the start lies at (x, y), or by
    // (x, y) when `absolute`. Empty when there are no segments. The user primitive that draws
    // it keeps at most `PATH_DRAW_MAX_VERTICES` vertices, so no more are made.
    static constexpr int32_t PATH_DRAW_MAX_VERTICES = 1001;
    std::vector<PathPosition> DrawVertices(float x, float y, bool absolute) const;

    const std::vector<PathComputedPoint>& Computed() const { return m_computed; }
    const std::vector<PathPoint>& Points() const { return m_points; }

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void ComputeLength();
    void AddComputed(float x, float y, float speed);
    void Subdivide(int32_t depth, const PathPoint& start, const PathPoint& middle, const PathPoint& end);

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    uint32_t m_kind = PATH_KIND_STRAIGHT;
    uint8_t m_closed = 1;
    int32_t m_precision = 4;
    float m_length = 0.0f;
    float m_time = 0.0f;
};
