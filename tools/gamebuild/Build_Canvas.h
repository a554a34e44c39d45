// A picture drawn at build time: straight (not premultiplied) 8-bit RGBA pixels, rows top-down.
//
// Shapes are filled through a coverage test at 4 x 4 points per pixel and composited "over"
// what is there, so edges are smooth and every result is exact integer arithmetic on the same
// doubles from build to build. Colours are {red, green, blue, alpha} from 0 to 255.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gamebuild {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Colour with another alpha (0..1 of 255).
Rgba WithAlpha(Rgba colour, double alpha);
// Linear mix of two colours (t 0 gives a, 1 gives b), alpha included.
Rgba Mix(Rgba a, Rgba b, double t);
// Colour from a blue-green-red number, as the runner's colour constants are.
Rgba FromBgr(uint32_t bgr);

struct Point {
    double x = 0, y = 0;
};

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<Rgba>& Pixels() const { return pixels_; }

    void Fill(Rgba colour);
    // Composites `colour` at coverage 0..1 over one pixel (outside the canvas: nothing).
    void Blend(int x, int y, Rgba colour, double coverage);

    // A region given by a point test; `colour_at` (may be null) colours it per pixel centre.
    using Inside = std::function<bool(double x, double y)>;
    using ColourAt = std::function<Rgba(double x, double y)>;
    void FillRegion(double left, double top, double right, double bottom, const Inside& inside, Rgba colour,
                    const ColourAt& colour_at = nullptr);

    void FillRect(double x0, double y0, double x1, double y1, Rgba colour);
    void FillEllipse(double cx, double cy, double rx, double ry, Rgba colour);
    // An ellipse filled from `centre` at its middle to `edge` at its rim.
    void FillRadial(double cx, double cy, double rx, double ry, Rgba centre, Rgba edge);
    void FillRing(double cx, double cy, double outer, double inner, Rgba colour);
    // A polygon (even-odd rule), points in pixel coordinates.
    void FillPolygon(const std::vector<Point>& points, Rgba colour);
    // A line of the given width with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Rgba colour);
    // A rectangle filled top to bottom from `top` to `bottom` colour.
    void VerticalGradient(double x0, double y0, double x1, double y1, Rgba top, Rgba bottom);
    // A star of `points` tips between the two radii, the first tip straight up, turned by `turn`
    // degrees.
    void FillStar(double cx, double cy, double outer, double inner, int points, double turn, Rgba colour);

    // Copies `other` onto this canvas at (x, y), compositing over.
    void Draw(const Canvas& other, int x, int y);

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// A small deterministic generator for textures and noise (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    double Unit(); // 0 <= value < 1
    double Range(double low, double high) { return low + (high - low) * Unit(); }

private:
    uint32_t state_;
};

} // namespace gamebuild
