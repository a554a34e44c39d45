// The two player characters (32 x 48, origin at the centre), the hitbox marker, the option
// orbs, the shots, bombs and shields.
#include "Art.h"

#include <cmath>

namespace barrage::art {
namespace {

using gamebuild::Mix;
using gamebuild::Point;
using gamebuild::WithAlpha;

struct Palette {
    // The two palettes below fill these by position, so the order matters and a swap would still
    // compile.
    Rgba robe, trim, hair, skin, hat;
};
const Palette kVelka{
    {88, 40, 140, 255}, {230, 200, 90, 255}, {250, 220, 120, 255}, {255, 224, 200, 255}, {40, 20, 70, 255}};
const Palette kTorvi{
    {30, 110, 120, 255}, {220, 240, 255, 255}, {200, 90, 60, 255}, {250, 220, 196, 255}, {20, 60, 70, 255}};

// A character standing in the 32 x 48 frame, raised by `lift` pixels and leaning by `lean`
// (pixels the head moves sideways; the feet stay).
void Character(Canvas& c, const Palette& p, double lift, double lean) {
    // The lift is taken off the feet and the head alike, so the whole figure rises without
    // stretching.
    const double base = 46 - lift, head_y = 14 - lift;
    // Sideways shift at row y: nothing at the feet, the full lean at the head, and in proportion
    // between and beyond. The divisor is 32 for any lift, because the lift cancels out. With a
    // lean of 4 and no lift, row 20 moves by 4 * 26 / 32 = 3.25 pixels.
    auto lean_at = [&](double y) { return lean * (base - y) / (base - head_y); };
    c.FillPolygon({{16 + lean_at(20) - 5, 20 - lift}, {16 + lean_at(20) + 5, 20 - lift}, {26, base}, {6, base}},
                  p.robe);
    c.FillRect(6, base - 3, 26, base, p.trim);
    c.FillEllipse(16 + lean_at(head_y), head_y + 1, 7.5, 8, p.hair);
    // The face is smaller than the hair and one pixel lower, so the hair shows mostly above and at
    // the sides.
    c.FillEllipse(16 + lean_at(head_y), head_y + 2, 5.5, 6, p.skin);
    c.FillEllipse(16 + lean_at(head_y) - 2, head_y + 2, 0.9, 1.3, {30, 30, 60, 255});
    c.FillEllipse(16 + lean_at(head_y) + 2, head_y + 2, 0.9, 1.3, {30, 30, 60, 255});
    // The hat takes its shift from six rows above the head's centre, so it moves a little further
    // than the head: 4.75 pixels for a lean of 4. It is drawn last to cover the top of the hair.
    const double hx = 16 + lean_at(head_y - 6);
    c.FillEllipse(hx, head_y - 4, 11, 2.5, p.hat);
    c.FillPolygon({{hx - 6, head_y - 4}, {hx + 6, head_y - 4}, {hx + 3 + lean * 0.4, head_y - 14}}, p.hat);
}

double Bob(int frame, int frames) {
    return 1.5 + 1.5 * std::sin(2 * kPi * frame / frames);
}

} // namespace

void VelkaHitbox(Canvas& c, int) {
    // The red square covers columns and rows 2 to 4, the same nine pixels as the mask, with the
    // middle one white.
    c.FillRect(2, 2, 5, 5, {255, 40, 40, 255});
    c.FillRect(3, 3, 4, 4, gamebuild::kWhite);
}

void VelkaHitboxMask(Canvas& c, int) {
    // Exactly the nine pixels of columns 2-4, rows 2-4.
    for (int y = 2; y <= 4; ++y) {
        for (int x = 2; x <= 4; ++x) c.At(x, y) = gamebuild::kWhite;
    }
}

void VelkaOrb(Canvas& c, int frame) {
    static const Rgba kOrbs[4] = {{255, 80, 80, 255}, {80, 160, 255, 255}, {90, 230, 110, 255}, {250, 210, 70, 255}};
    c.FillRadial(8, 8, 7.5, 7.5, Mix(kOrbs[frame % 4], gamebuild::kWhite, 0.7), kOrbs[frame % 4]);
    c.FillEllipse(5.5, 5.5, 2, 1.5, WithAlpha(gamebuild::kWhite, 0.9));
}

void VelkaIdle(Canvas& c, int frame) {
    // The 5 is the length of the bobbing cycle, so an idle animation with another number of frames
    // would jump where it loops.
    Character(c, kVelka, Bob(frame, 5), 0);
}
void VelkaLeanStartLeft(Canvas& c, int) {
    // Half the lean of the loop frames, at the height where the idle bob starts, which makes it a
    // step between the two. A negative lean is to the left.
    Character(c, kVelka, 1.5, -2);
}
void VelkaLeanStartRight(Canvas& c, int) {
    Character(c, kVelka, 1.5, 2);
}
void VelkaLeanLoopLeft(Canvas& c, int frame) {
    // The figure rises one pixel per frame and nothing here wraps, so the number of frames decides
    // how high it gets.
    Character(c, kVelka, 1 + frame, -4);
}
void VelkaLeanLoopRight(Canvas& c, int frame) {
    Character(c, kVelka, 1 + frame, 4);
}
void TorviIdle(Canvas& c, int frame) {
    // Both characters share Character and the same lifts and leans, so a change to that geometry
    // alters both.
    Character(c, kTorvi, Bob(frame, 5), 0);
}
void TorviLeanStartLeft(Canvas& c, int) {
    Character(c, kTorvi, 1.5, -2);
}
void TorviLeanStartRight(Canvas& c, int) {
    Character(c, kTorvi, 1.5, 2);
}
void TorviLeft(Canvas& c, int frame) {
    Character(c, kTorvi, 1 + frame, -4);
}
void TorviRight(Canvas& c, int frame) {
    Character(c, kTorvi, 1 + frame, 4);
}

void GrazeRing(Canvas& c, int) {
    c.FillRing(24, 24, 23.5, 21.5, {255, 255, 255, 110});
    c.FillRing(24, 24, 21.5, 20.5, {190, 220, 255, 60});
}

void ShieldBubble(Canvas& c, int) {
    c.FillRadial(24, 24, 23.5, 23.5, {180, 220, 255, 30}, {140, 190, 255, 150});
    c.FillRing(24, 24, 23.5, 22, {220, 240, 255, 200});
}

void ShotCard(Canvas& c, int frame) {
    // A spinning card: its width follows the turn.
    const double half = 1.5 + 5.5 * std::fabs(std::cos(kPi * frame / 8));
    c.FillRect(8 - half, 1, 8 + half, 15, {255, 255, 255, 200});
    c.FillRect(8 - half + 1, 3, 8 + half - 1, 13, {230, 60, 80, 220});
}

void ShotOrb(Canvas& c, int) {
    c.FillRadial(8, 8, 7, 7.5, {255, 255, 255, 230}, {160, 120, 255, 120});
}

void ShotArrow(Canvas& c, int) {
    // The tip is at the left, x = 2, so this picture points left, while TorviShot points right.
    c.FillPolygon({{2, 8}, {13, 1}, {13, 15}}, {120, 255, 160, 200});
    c.FillPolygon({{5, 8}, {12, 4}, {12, 12}}, {230, 255, 240, 230});
}

void BombBurst(Canvas& c, int) {
    c.FillRadial(16, 16, 15.5, 11.5, {255, 255, 255, 230}, {255, 160, 60, 60});
}

void ShotHoming(Canvas& c, int) {
    c.FillEllipse(8, 8, 6.5, 4.5, {120, 180, 255, 180});
    c.FillEllipse(8, 8, 4, 2.5, {240, 250, 255, 240});
}

void ShotBuster(Canvas& c, int frame) {
    const Rgba colour = frame == 0 ? Rgba{255, 220, 120, 230} : Rgba{255, 180, 80, 230};
    c.FillEllipse(36, 5, 27.5, 4.8, WithAlpha(colour, 0.6));
    // The bright core spans x 17 to 63 inside a glow from 8.5 to 63.5, so the glow trails off to
    // the left and the weight is at the right end.
    c.FillEllipse(40, 5, 23, 2.5, colour);
}

void BombOrbs(Canvas& c, int frame) {
    static const Rgba kColours[3] = {{255, 90, 90, 255}, {90, 140, 255, 255}, {90, 230, 120, 255}};
    c.FillRadial(48, 48, 47.5, 47.5, Mix(kColours[frame % 3], gamebuild::kWhite, 0.8),
                 WithAlpha(kColours[frame % 3], 0.2));
}

void ShotNeedle(Canvas& c, int) {
    c.FillRect(0, 1, 64, 8, {200, 230, 255, 110});
    c.FillRect(0, 3, 64, 6, {245, 250, 255, 240});
}

void ShotLaser(Canvas& c, int) {
    c.VerticalGradient(0, 0, 56, 3.5, {120, 255, 200, 60}, {220, 255, 240, 255});
    // The mirror image of the gradient above. Both are opaque in the same colour at 3.5, so the
    // join does not show.
    c.VerticalGradient(0, 3.5, 56, 7, {220, 255, 240, 255}, {120, 255, 200, 60});
}

void Treasure(Canvas& c, int) {
    c.FillRadial(100, 100, 64, 64, {255, 250, 200, 255}, {255, 180, 40, 40});
    c.FillStar(100, 100, 64, 30, 8, 0, {255, 230, 120, 120});
}

// The radius is half a pixel more than the 64 of the glow and the star in Treasure, so the mask
// covers both.
void TreasureMask(Canvas& c, int) {
    // Solid within columns and rows 36 to 164.
    c.FillEllipse(100, 100, 64.5, 64.5, gamebuild::kWhite);
}

void TorviBeam(Canvas& c, int frame) {
    // The beam's glow pulses over its 40 frames.
    const double pulse = 0.75 + 0.25 * std::sin(2 * kPi * frame / 40);
    // The pulse runs from 0.5 to 1: 0.75 at frame 0, 1 at frame 10 and 0.5 at frame 30. It scales
    // just the glow, and the white core below keeps its strength.
    c.VerticalGradient(0, 0, 16, 8, {255, 120, 90, 0}, WithAlpha({255, 200, 160, 255}, pulse));
    c.VerticalGradient(0, 8, 16, 16, WithAlpha({255, 200, 160, 255}, pulse), {255, 120, 90, 0});
    c.FillRect(0, 6.5, 16, 9.5, gamebuild::kWhite);
}

void TorviShot(Canvas& c, int) {
    c.FillPolygon({{0, 0}, {14.5, 8}, {0, 15.5}}, {255, 150, 110, 200});
    c.FillPolygon({{2, 4}, {11, 8}, {2, 12}}, {255, 235, 220, 240});
}

void TorviOption(Canvas& c, int) {
    c.FillStar(8, 8, 7.5, 3.5, 4, 0, {120, 230, 240, 255});
    c.FillEllipse(8, 8, 2.5, 2.5, gamebuild::kWhite);
}

} // namespace barrage::art
