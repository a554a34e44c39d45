/*
 * Draws smooth-edged shapes into an RGBA pixel array. A shape method works out a bounding box and
 * a point test and hands both to FillRegion, which turns the share of sample points hit into a
 * coverage and passes it to Blend. Blend clips to the canvas and composites, so shapes may hang
 * over the edges and later ones lie over earlier ones. Noise stands apart: a number generator
 * whose sequence depends only on its seed.
 */
#include "Build_Canvas.h"

#include <algorithm>
#include <cmath>

namespace gamebuild {
namespace {

constexpr int kSamples = 4; // per axis, per pixel
constexpr double kPi = 3.14159265358979323846;

// Rounds halves up, then clamps: 127.5 gives 128, 300 gives 255. The clamp comes before the cast
// because converting an out-of-range double to a byte is undefined.
uint8_t ToByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// Counts the edges crossed by a ray going right from the point; an odd count means inside. The
// uneven comparison (one end above y, the other not) counts a corner shared by two edges correctly
// and skips horizontal edges, which would divide by zero.
bool InsidePolygon(const std::vector<Point>& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    // This is the squared length. Dividing the dot product by it gives the position along the
    // segment, 0 to 1; clamping that makes the ends round. A segment of no length is measured as a
    // point.
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((px - x0) * dx + (py - y0) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

Rgba WithAlpha(Rgba colour, double alpha) {
    colour.a = ToByte(255.0 * alpha);
    return colour;
}

// Channels are mixed separately, without weighting by alpha: 0 to 255 at t = 0.25 gives 63.75,
// stored as 64.
Rgba Mix(Rgba a, Rgba b, double t) {
    return {ToByte(a.r + (b.r - a.r) * t), ToByte(a.g + (b.g - a.g) * t), ToByte(a.b + (b.b - a.b) * t),
            ToByte(a.a + (b.a - a.a) * t)};
}

// Red is the lowest byte, so 0x0000FF is pure red. The top byte is ignored and the result is
// opaque.
Rgba FromBgr(uint32_t bgr) {
    return {static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8), static_cast<uint8_t>(bgr >> 16), 255};
}

// A size below 1 is raised to 1, so there is at least one pixel. The pixels start fully
// transparent. Their count is taken from width_ and height_, which must therefore stay declared
// before pixels_.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

void Canvas::Fill(Rgba colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Canvas::Blend(int x, int y, Rgba colour, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Rgba& dst = At(x, y);
    const double sa = colour.a / 255.0 * std::min(coverage, 1.0);
    const double da = dst.a / 255.0;
    const double out = sa + da * (1 - sa);
    // Nothing visible remains, and the division by `out` below would be 0 / 0.
    if (out <= 0) {
        dst = kClear;
        return;
    }
    // Colours are weighted by alpha and divided by the resulting alpha, as the pixels are not
    // premultiplied. Opaque white at coverage 0.5 gives grey 128 over opaque black, but stays
    // white with alpha 128 over a clear pixel.
    auto channel = [&](uint8_t s, uint8_t d) { return ToByte((s * sa + d * da * (1 - sa)) / out); };
    dst = {channel(colour.r, dst.r), channel(colour.g, dst.g), channel(colour.b, dst.b), ToByte(out * 255.0)};
}

void Canvas::FillRegion(double left, double top, double right, double bottom, const Inside& inside, Rgba colour,
                        const ColourAt& colour_at) {
    // The box only limits which pixels are tried; `inside` decides what is filled. A box too small
    // would cut the shape off.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The sample points lie at 0.125, 0.375, 0.625 and 0.875 of the pixel on each
                    // axis.
                    if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
                }
            }
            if (hits == 0) continue;
            // 8 hits of 16 give coverage 0.5. The colour is asked for once per pixel, at its
            // centre.
            Blend(x, y, colour_at ? colour_at(x + 0.5, y + 0.5) : colour,
                  static_cast<double>(hits) / (kSamples * kSamples));
        }
    }
}

void Canvas::FillRect(double x0, double y0, double x1, double y1, Rgba colour) {
    // Right and bottom edges are excluded, so rectangles that share an edge never both claim a
    // sample point. With x1 = 2.5, pixel column 2 has two of its four sample columns inside.
    FillRegion(
        x0, y0, x1, y1, [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, colour);
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgba colour) {
    if (rx <= 0 || ry <= 0) return;
    FillRegion(
        cx - rx, cy - ry, cx + rx, cy + ry,
        [=](double x, double y) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1;
        },
        colour);
}

void Canvas::FillRadial(double cx, double cy, double rx, double ry, Rgba centre, Rgba edge) {
    if (rx <= 0 || ry <= 0) return;
    auto distance = [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return std::sqrt(dx * dx + dy * dy);
    };
    // The centre of a rim pixel can lie outside the ellipse though some of its sample points are
    // inside, so the distance is capped at 1 before mixing.
    FillRegion(
        cx - rx, cy - ry, cx + rx, cy + ry, [=](double x, double y) { return distance(x, y) <= 1; }, centre,
        [=](double x, double y) { return Mix(centre, edge, std::min(distance(x, y), 1.0)); });
}

void Canvas::FillRing(double cx, double cy, double outer, double inner, Rgba colour) {
    FillRegion(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](double x, double y) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= outer * outer && d >= inner * inner;
        },
        colour);
}

void Canvas::FillPolygon(const std::vector<Point>& points, Rgba colour) {
    // Fewer than three points enclose no area; the test also guards points[0] below.
    if (points.size() < 3) return;
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    FillRegion(
        left, top, right, bottom, [&points](double x, double y) { return InsidePolygon(points, x, y); }, colour);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, Rgba colour) {
    const double r = width / 2;
    FillRegion(
        std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
        [=](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) <= r; }, colour);
}

void Canvas::VerticalGradient(double x0, double y0, double x1, double y1, Rgba top, Rgba bottom) {
    // Colours are taken at pixel centres: over a height of 4 from a whole y0, the rows mix at
    // 0.125, 0.375, 0.625 and 0.875.
    const double height = y1 - y0;
    FillRegion(
        x0, y0, x1, y1, [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, top,
        [=](double, double y) { return Mix(top, bottom, height > 0 ? (y - y0) / height : 0); });
}

void Canvas::FillStar(double cx, double cy, double outer, double inner, int points, double turn, Rgba colour) {
    std::vector<Point> corners;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Corners alternate between the outer and inner radius. As y grows downwards, -90 degrees
        // points up. Five tips make ten corners, 36 degrees apart.
        const double angle = (turn - 90.0 + 180.0 * i / points) * kPi / 180.0;
        corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    FillPolygon(corners, colour);
}

void Canvas::Draw(const Canvas& other, int x, int y) {
    for (int sy = 0; sy < other.Height(); ++sy) {
        for (int sx = 0; sx < other.Width(); ++sx) Blend(x + sx, y + sy, other.At(sx, sy), 1.0);
    }
}

// A state of zero would yield zero for ever, which is why the constructor replaces a zero seed;
// from any other state these steps never reach zero.
uint32_t Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

double Noise::Unit() {
    // The upper 24 bits over 2^24, so the largest result is 16777215 / 16777216, still below 1.
    return (Next() >> 8) / 16777216.0;
}

} // namespace gamebuild
