// Enemy bullets: one frame per bullet colour. Shapes that turn with their direction point right
// (image angle 0); the rest are round. Each is a coloured body with a light core and a soft rim.
#include "Art.h"

#include <cmath>

namespace barrage::art {
namespace {

using gamebuild::Mix;
using gamebuild::Point;
using gamebuild::WithAlpha;

// The body colour of a frame and its core (near white; for black bullets a dark grey).
struct BulletInk {
    // Ink fills these by position and all three have the same type, so a change of order here
    // would swap colours without a compile error.
    Rgba body, core, rim;
};
// Frame 9 is the black entry of BulletColour. Its ink is written out by hand, with a light grey
// rim that sets the dark body off from a dark background, where a rim made from black would not
// show.
BulletInk Ink(int frame) {
    const Rgba body = BulletColour(frame);
    if (frame == 9) return {{20, 20, 24, 255}, {70, 70, 80, 255}, {200, 200, 210, 160}};
    // The core is the body taken three quarters of the way to white, so red (255, 0, 0) gives
    // about (255, 191, 191). The rim keeps the body's hue at 0.45 opacity.
    return {body, Mix(body, gamebuild::kWhite, 0.75), WithAlpha(body, 0.45)};
}

// A body of ellipse radii (rx, ry) around the centre with a rim and a core.
void Orb(Canvas& c, double cx, double cy, double rx, double ry, const BulletInk& ink) {
    // Painted from the largest ellipse to the smallest, since each covers the middle of the one
    // before. The rim reaches one pixel past the radii given, so an orb of radius 3.5 needs 9
    // pixels of canvas.
    c.FillEllipse(cx, cy, rx + 1, ry + 1, ink.rim);
    c.FillEllipse(cx, cy, rx, ry, ink.body);
    c.FillEllipse(cx, cy, rx * 0.55, ry * 0.55, ink.core);
}

// Fills the outline with the body colour, then a copy shrunk towards the canvas centre with the
// core colour. The points are canvas coordinates, and the rim is not used. With a scale of 0.5 a
// tip at cx + 6 gives a core tip at cx + 3. The shrinking is about the canvas centre and not the
// middle of the outline, so an off-centre outline gets a core shifted towards the centre.
void Shape(Canvas& c, const std::vector<Point>& points, const BulletInk& ink, double core_scale) {
    const double cx = c.Width() / 2.0, cy = c.Height() / 2.0;
    c.FillPolygon(points, ink.body);
    std::vector<Point> inner;
    for (const Point& p : points) inner.push_back({cx + (p.x - cx) * core_scale, cy + (p.y - cy) * core_scale});
    c.FillPolygon(inner, ink.core);
}

} // namespace

Rgba BulletColour(int index) {
    // The position in this table is the frame number. Ink and BulletLaser both treat 9 as black,
    // so reordering the table means changing them too.
    static const Rgba kColours[10] = {
        {255, 255, 255, 255}, {255, 0, 0, 255},   {255, 116, 24, 255}, {255, 255, 0, 255}, {29, 255, 29, 255},
        {0, 128, 0, 255},     {0, 255, 255, 255}, {0, 0, 255, 255},    {128, 0, 128, 255}, {0, 0, 0, 255},
    };
    // The second step is for negative indices, where the C++ remainder is negative or zero: -1 %
    // 10 is -1, which becomes 9. An index of 12 gives 2.
    return kColours[((index % 10) + 10) % 10];
}

// Shapes are placed relative to the canvas centre, in pixels that do not scale with the canvas, so
// a smaller canvas would cut them. A shape value without a case leaves the canvas as it was.
void PaintBullet(Canvas& c, int frame, BulletShape shape) {
    const BulletInk ink = Ink(frame);
    const double cx = c.Width() / 2.0, cy = c.Height() / 2.0;
    switch (shape) {
    case BulletShape::Dot:
        Orb(c, cx, cy, 3.5, 3.5, ink);
        break;
    case BulletShape::Ball:
        Orb(c, cx, cy, 5.5, 5.5, ink);
        break;
    case BulletShape::BigBall:
        Orb(c, cx, cy, 9.5, 9.5, ink);
        break;
    case BulletShape::Curvy:
        Orb(c, cx, cy, 4.5, 4.5, ink);
        break;
    case BulletShape::Sorro:
        // The outer colour is the body with zero alpha, so the glow takes on the bullet's hue as
        // it fades out.
        c.FillRadial(cx, cy, 7.5, 7.5, ink.core, WithAlpha(ink.body, 0));
        c.FillEllipse(cx, cy, 3.5, 3.5, ink.core);
        break;
    case BulletShape::Glowy:
        // The glow stands one pixel above the origin, as the bullet's hit shape does.
        c.FillRadial(cx, cy - 1, 7.5, 7.5, ink.body, WithAlpha(ink.body, 0));
        c.FillEllipse(cx, cy - 1, 4, 4, ink.core);
        break;
    // The pellets are wider than they are high, so their long axis lies along the direction of
    // flight at angle 0.
    case BulletShape::Pellet:
        Orb(c, cx, cy, 4.5, 2.5, ink);
        break;
    case BulletShape::ThinPellet:
        Orb(c, cx, cy, 6, 1.5, ink);
        break;
    case BulletShape::BigPellet:
        Orb(c, cx, cy, 6.5, 4, ink);
        break;
    case BulletShape::DarkPellet:
        c.FillEllipse(cx, cy, 5, 3, ink.body);
        // The core is a fixed near-black for each colour, in place of the light core from Ink.
        c.FillEllipse(cx, cy, 3, 1.5, {10, 10, 10, 255});
        break;
    case BulletShape::RingBall:
        // The ring covers radii 3.5 to 5.5 and the dot ends at 2, so the band between them stays
        // unpainted.
        c.FillRing(cx, cy, 5.5, 3.5, ink.body);
        c.FillEllipse(cx, cy, 2, 2, ink.core);
        break;
    case BulletShape::Bubble:
        // The fill is thin in the middle and denser towards the edge, which makes it look hollow.
        // The small white ellipse up and to the left is the highlight.
        c.FillRadial(cx, cy, 14, 14, WithAlpha(ink.body, 0.25), WithAlpha(ink.body, 0.8));
        c.FillRing(cx, cy, 14, 12.5, ink.core);
        c.FillEllipse(cx - 5, cy - 5, 3, 2, WithAlpha(gamebuild::kWhite, 0.8));
        break;
    case BulletShape::Arrowhead:
        // The third point, at cx - 2, lies ahead of the two barbs at cx - 5 and cuts the notch in
        // the back.
        Shape(c, {{cx + 6, cy}, {cx - 5, cy - 5}, {cx - 2, cy}, {cx - 5, cy + 5}}, ink, 0.5);
        break;
    case BulletShape::Kunai:
        Shape(c,
              {{cx + 7, cy},
               {cx, cy - 3},
               {cx - 4, cy - 1},
               {cx - 7, cy - 2},
               {cx - 7, cy + 2},
               {cx - 4, cy + 1},
               {cx, cy + 3}},
              ink, 0.5);
        break;
    case BulletShape::Crystal:
        Shape(c, {{cx + 7, cy}, {cx, cy - 3}, {cx - 7, cy}, {cx, cy + 3}}, ink, 0.5);
        break;
    case BulletShape::Amulet:
        c.FillRect(cx - 6, cy - 3.5, cx + 6, cy + 3.5, ink.body);
        c.FillRect(cx - 4, cy - 1.5, cx + 4, cy + 1.5, ink.core);
        break;
    case BulletShape::Star:
        c.FillStar(cx, cy, 6.5, 2.8, 5, 0, ink.body);
        c.FillEllipse(cx, cy, 2, 2, ink.core);
        break;
    case BulletShape::BigStar:
        c.FillStar(cx, cy, 10.5, 4.5, 5, 0, ink.body);
        c.FillEllipse(cx, cy, 3.5, 3.5, ink.core);
        break;
    case BulletShape::Drop:
        c.FillEllipse(cx - 1, cy, 4.5, 4.5, ink.body);
        // The triangle's base is the vertical diameter of the circle just drawn, from cy - 4.5 to
        // cy + 4.5 at cx - 1, so the two join without a step at the widest point.
        c.FillPolygon({{cx + 7, cy}, {cx - 1, cy - 4.5}, {cx - 1, cy + 4.5}}, ink.body);
        c.FillEllipse(cx - 1, cy, 2.2, 2.2, ink.core);
        break;
    case BulletShape::Bullet:
        c.FillRect(cx - 6, cy - 2.5, cx + 3, cy + 2.5, ink.body);
        // Centred on the front edge of the rectangle and just as high, so its front half rounds
        // the nose out to cx + 7.
        c.FillEllipse(cx + 3, cy, 4, 2.5, ink.body);
        c.FillRect(cx - 5, cy - 1, cx + 4, cy + 1, ink.core);
        break;
    case BulletShape::Arrow:
        // The shaft runs to cx + 3, two pixels under the head that starts at cx + 1, so no gap
        // opens between them.
        c.Line(cx - 7, cy, cx + 3, cy, 2, ink.body);
        Shape(c, {{cx + 7, cy}, {cx + 1, cy - 4}, {cx + 1, cy + 4}}, ink, 0.5);
        break;
    case BulletShape::Knife:
        Shape(c, {{cx + 7.5, cy}, {cx - 2, cy - 2.5}, {cx - 7.5, cy - 1}, {cx - 7.5, cy + 1}, {cx - 2, cy + 2.5}}, ink,
              0.55);
        break;
    case BulletShape::Butterfly:
        c.FillEllipse(cx - 2, cy - 3.5, 4.5, 3, ink.body);
        c.FillEllipse(cx - 2, cy + 3.5, 4.5, 3, ink.body);
        c.FillEllipse(cx + 2.5, cy - 2.5, 3, 2.2, ink.body);
        c.FillEllipse(cx + 2.5, cy + 2.5, 3, 2.2, ink.body);
        c.FillEllipse(cx, cy, 4, 1.2, ink.core);
        break;
    case BulletShape::Fidget:
        for (int lobe = 0; lobe < 3; ++lobe) {
            // The lobes stand at 90, 210 and 330 degrees. Rows grow downwards, so the sine is
            // subtracted below and the first lobe lands at the top, at (cx, cy - 6).
            const double a = kPi / 2 + lobe * 2 * kPi / 3;
            c.FillEllipse(cx + 6 * std::cos(a), cy - 6 * std::sin(a), 4.5, 4.5, ink.body);
        }
        c.FillEllipse(cx, cy, 4.5, 4.5, ink.body);
        c.FillEllipse(cx, cy, 2.5, 2.5, ink.core);
        break;
    }
}

void BulletLaser(Canvas& c, int frame) {
    // Sixteen beam colours: the ten bullet colours, then pink, sky, lime, gold, grey, violet.
    static const Rgba kExtra[6] = {{255, 120, 200, 255}, {120, 200, 255, 255}, {190, 255, 80, 255},
                                   {255, 210, 60, 255},  {160, 160, 160, 255}, {170, 110, 255, 255}};
    // Frame 10 takes the first extra colour and frame 15 the last. Nothing wraps here, so the
    // frame must not go above 15.
    const Rgba colour = frame < 10 ? BulletColour(frame) : kExtra[frame - 10];
    const Rgba core = frame == 9 ? Rgba{80, 80, 90, 255} : Mix(colour, gamebuild::kWhite, 0.8);
    const double cy = c.Height() / 2.0;
    // The two gradients meet at full colour on the centre line and fade to nothing seven pixels
    // above and below it. The core goes on last, over the seam.
    c.VerticalGradient(0, cy - 7, 16, cy, WithAlpha(colour, 0), colour);
    c.VerticalGradient(0, cy, 16, cy + 7, colour, WithAlpha(colour, 0));
    c.FillRect(0, cy - 2, 16, cy + 2, core);
}

void SorroSpark(Canvas& c, int) {
    c.FillRadial(12, 12, 6, 6, {255, 255, 230, 255}, {255, 170, 40, 200});
    // The 45 degree turn puts the four points on the diagonals.
    c.FillStar(12, 12, 6, 2, 4, 45, {255, 240, 160, 255});
}

void SorroSparkMask(Canvas& c, int) {
    // Round, solid over columns and rows 6 to 17.
    c.FillEllipse(12, 12, 6, 6, gamebuild::kWhite);
}

} // namespace barrage::art
