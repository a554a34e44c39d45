// The HUD frame and its icons, the items, the particle sprites and other plain pictures.
#include "Art.h"

#include "Build_Text.h"

#include <algorithm>
#include <cmath>

namespace barrage::art {
namespace {

using gamebuild::Mix;
using gamebuild::WithAlpha;

// The play field: the HUD is fully transparent over (95, 15) to (544, 464) inclusive.
constexpr int kFieldLeft = 95, kFieldTop = 15, kFieldRight = 544, kFieldBottom = 464;

// The edge disc goes down first and the fill covers all but its outer 1.5 pixels. The coordinates
// are fixed for a 16 x 16 picture. The star tells the full icons from the part icons, which pass
// false.
void Icon(Canvas& c, Rgba fill, Rgba edge, bool star) {
    c.FillEllipse(8, 8, 7.5, 7.5, edge);
    c.FillEllipse(8, 8, 6, 6, fill);
    if (star) c.FillStar(8, 8, 4.5, 2, 5, 0, WithAlpha(gamebuild::kWhite, 0.85));
}

void Letter(Canvas& c, const char* text, Rgba colour, int points) {
    const gamebuild::FontFace face(kFontSansBold, points);
    gamebuild::DrawCentredText(c, face, text, colour);
}

void ItemSquare(Canvas& c, Rgba colour, const char* letter) {
    const double w = c.Width(), h = c.Height();
    // The lighter square is painted first and shows as a one-pixel border around the second.
    c.FillRect(0.5, 0.5, w - 0.5, h - 0.5, Mix(colour, gamebuild::kWhite, 0.5));
    c.FillRect(1.5, 1.5, w - 1.5, h - 1.5, colour);
    // The letter size is 0.55 of the height, halved for labels longer than one character and then
    // cut to a whole number. At a height of 16, "B" gets 8 points and "1UP" gets 4.
    Letter(c, letter, gamebuild::kWhite, static_cast<int>(h * 0.55 / (std::string(letter).size() > 1 ? 2 : 1)));
}

} // namespace

void Hud(Canvas& c, int) {
    c.VerticalGradient(0, 0, c.Width(), c.Height(), {40, 24, 72, 255}, {14, 10, 34, 255});
    gamebuild::Noise noise(0x48554421);
    // The stars are scattered over the whole picture, the play field included. Those inside the
    // field vanish when it is cleared at the end, so that step has to come last.
    for (int i = 0; i < 220; ++i) {
        const double x = noise.Range(0, c.Width()), y = noise.Range(0, c.Height());
        c.FillEllipse(x, y, noise.Range(0.4, 1.2), noise.Range(0.4, 1.2),
                      WithAlpha({220, 210, 255, 255}, noise.Range(0.2, 0.7)));
    }
    // A frame around the field, then the field cut out.
    c.FillRect(kFieldLeft - 4, kFieldTop - 4, kFieldRight + 5, kFieldBottom + 5, {180, 150, 230, 255});
    // The field constants name the last pixel inside, while a rectangle ends at an edge, so the
    // right and bottom sides need one more than the left and top. The field's right edge is 545,
    // and 544 + 3 = 547 is two pixels beyond it, as 95 - 2 is on the left.
    c.FillRect(kFieldLeft - 2, kFieldTop - 2, kFieldRight + 3, kFieldBottom + 3, {70, 50, 110, 255});
    // Both bounds are inclusive, which clears 450 x 450 pixels. The pixels are assigned outright,
    // because blending a transparent colour over them would leave the background in place.
    for (int y = kFieldTop; y <= kFieldBottom; ++y) {
        for (int x = kFieldLeft; x <= kFieldRight; ++x) c.At(x, y) = gamebuild::kClear;
    }
}

void HudBomb(Canvas& c, int) {
    Icon(c, {60, 200, 90, 255}, {20, 90, 40, 255}, true);
}
// The ring has the same radii, 7.5 and 6, as the edge band of Icon, so an empty slot lines up with
// a full one.
void HudBombEmpty(Canvas& c, int) {
    c.FillRing(8, 8, 7.5, 6, {90, 110, 95, 255});
}
void HudBombPart(Canvas& c, int) {
    Icon(c, {150, 160, 150, 255}, {80, 90, 80, 255}, false);
}
void HudLife(Canvas& c, int) {
    Icon(c, {235, 80, 200, 255}, {120, 20, 100, 255}, true);
}
void HudLifeEmpty(Canvas& c, int) {
    c.FillRing(8, 8, 7.5, 6, {110, 90, 105, 255});
}
void HudLifePart(Canvas& c, int) {
    Icon(c, {160, 150, 158, 255}, {90, 80, 88, 255}, false);
}

void HudBossBarSpell(Canvas& c, int) {
    // One column of the bar: light orange with a darker top and bottom pixel.
    for (int y = 0; y < 8; ++y) c.At(0, y) = {255, 200, 145, 255};
    // The two end pixels overwrite what the loop has just set, so they must follow it.
    c.At(0, 0) = {223, 168, 113, 255};
    c.At(0, 7) = {191, 136, 81, 255};
}

void HudBossBar(Canvas& c, int) {
    for (int y = 0; y < 8; ++y) c.At(0, y) = {255, 255, 255, 255};
    c.At(0, 0) = {191, 191, 191, 255};
    c.At(0, 7) = {127, 127, 127, 255};
}

void HudBossLife(Canvas& c, int) {
    c.FillRect(0, 0, 8, 8, {100, 100, 100, 255});
    c.FillRect(1, 1, 7, 7, {170, 170, 170, 255});
}

void RedFlash(Canvas& c, int) {
    c.Fill({230, 20, 30, 255});
}

void BossMarker(Canvas& c, int) {
    // Red, opaque at the centre column, fading to nearly transparent at both ends.
    for (int x = 0; x < c.Width(); ++x) {
        // Measured from the pixel's centre, hence the 0.5, which keeps both halves symmetric. At a
        // width of 64, column 0 gives 31.5 / 32, or about 0.98. That would leave an alpha of about
        // 0.02, which the next line raises to 0.06.
        const double from_centre = std::fabs(x + 0.5 - c.Width() / 2.0) / (c.Width() / 2.0);
        const Rgba colour = WithAlpha({255, 30, 30, 255}, std::max(0.06, 1.0 - from_centre));
        for (int y = 0; y < c.Height(); ++y) c.At(x, y) = colour;
    }
}

void ItemPoint(Canvas& c, int) {
    ItemSquare(c, {50, 90, 230, 255}, "P");
}
// Has the same letter as the point item, so the colour alone tells the two apart.
void ItemPower(Canvas& c, int) {
    ItemSquare(c, {220, 40, 40, 255}, "P");
}
void ItemCancel(Canvas& c, int) {
    c.FillStar(7, 7, 6.8, 3, 5, 0, {120, 230, 140, 255});
    c.FillEllipse(7, 7, 2, 2, gamebuild::kWhite);
}
void ItemValue(Canvas& c, int) {
    c.FillEllipse(3, 3, 2.8, 2.8, {120, 220, 255, 255});
}
void ItemBombPiece(Canvas& c, int) {
    // The larger star is translucent and lies under an opaque smaller one, so it shows as a halo.
    // ItemLifePiece is built the same way.
    c.FillStar(16, 16, 15, 7, 5, 0, {70, 200, 100, 200});
    c.FillStar(16, 16, 10, 4.5, 5, 0, {200, 255, 210, 255});
}
void ItemBomb(Canvas& c, int) {
    ItemSquare(c, {40, 170, 70, 255}, "B");
}
void ItemLife(Canvas& c, int) {
    ItemSquare(c, {220, 60, 190, 255}, "1UP");
}
void ItemLifePiece(Canvas& c, int) {
    c.FillStar(20, 20, 19, 9, 5, 0, {230, 80, 200, 200});
    c.FillStar(20, 20, 12, 5.5, 5, 0, {255, 210, 245, 255});
}

void EffectOfuda(Canvas& c, int frame) {
    // Half the width of the turning card: 6 at frame 0, about 4.5 at frame 1, 1 at frame 2, then
    // back to 6 at frame 4. At frame 2 the red panel below has no width left and just the white
    // edge shows.
    const double half = 1 + 5 * std::fabs(std::cos(kPi * frame / 4));
    c.FillRect(8 - half, 2, 8 + half, 14, {255, 255, 255, 210});
    c.FillRect(8 - half + 1, 4, 8 + half - 1, 12, {220, 50, 70, 220});
}

void EffectGrazeTick(Canvas& c, int frame) {
    // A four-pointed star looks the same after 90 degrees, so the spin repeats after four frames.
    c.FillStar(4, 4, 3.8, 1, 4, frame * 22.5, {255, 255, 255, 230});
}

void EffectStar(Canvas& c, int) {
    c.FillStar(8, 8, 7.5, 3, 5, 0, {255, 255, 255, 255});
}

void EffectLeaf(Canvas& c, int frame) {
    static const Rgba kLeaves[4] = {{120, 200, 60, 255}, {200, 190, 50, 255}, {230, 120, 40, 255}, {180, 60, 40, 255}};
    // The frame picks the colour and the shape stays the same. The remainder lets frames run past
    // 3, but a negative frame would index before the table.
    c.FillEllipse(8, 8, 6.5, 3.5, kLeaves[frame % 4]);
    c.Line(2, 8, 14, 8, 0.8, Mix(kLeaves[frame % 4], gamebuild::kBlack, 0.4));
}

void Border(Canvas& c, int) {
    c.Fill({90, 90, 90, 255});
}

void PauseOrnament(Canvas& c, int frame) {
    // A ring of twelve petals, turning 1/60 of a turn per frame.
    const double turn = 2 * kPi * frame / 60;
    c.FillRing(80, 80, 62, 58, {230, 220, 255, 140});
    for (int petal = 0; petal < 12; ++petal) {
        const double a = turn + petal * 2 * kPi / 12;
        // The petals reach 70 + 6 = 76 pixels from the centre at (80, 80), which keeps the ring
        // four pixels inside a 160 x 160 picture at each angle.
        c.FillEllipse(80 + 70 * std::cos(a), 80 + 70 * std::sin(a), 6, 6, {240, 230, 255, 200});
    }
    c.FillStar(80, 80, 40, 18, 6, frame * 6.0, {200, 180, 255, 90});
}

void WhiteScreen(Canvas& c, int) {
    c.Fill(gamebuild::kWhite);
}

} // namespace barrage::art
