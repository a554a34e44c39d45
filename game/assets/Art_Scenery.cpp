// Titles, banners, menu panels, the boss and its familiars, the dialogue box and portraits, the
// loading screen, the spell-card name images, the moon and the 3D stage texture.
#include "Art.h"

#include "Build_Fail.h"
#include "Build_Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace barrage::art {
namespace {

using gamebuild::FontFace;
using gamebuild::Mix;
using gamebuild::Utf32;
using gamebuild::WithAlpha;

// Text with a dark outline: the text drawn around itself, then on top.
void OutlinedText(Canvas& c, const FontFace& face, double x, double baseline, const std::string& text, Rgba fill,
                  Rgba outline) {
    const std::u32string line = Utf32(text);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) face.Draw(c, x + dx, baseline + dy, line, outline);
        }
    }
    face.Draw(c, x, baseline, line, fill);
}

void Banner(Canvas& c, const std::string& text, Rgba colour) {
    c.FillRect(10, 10, c.Width() - 10, c.Height() - 10, {10, 10, 30, 150});
    const FontFace face(kFontSerifBold, 26);
    const double x = (c.Width() - face.TextWidth(Utf32(text))) / 2.0;
    OutlinedText(c, face, std::floor(x), 38, text, colour, {20, 10, 40, 255});
}

// A face of a portrait: head, hair, eyes and a mouth that shows the mood.
struct Face {
    Rgba hair, skin, eyes;
};
void DrawFace(Canvas& c, double cx, double cy, double r, const Face& f, int mood) {
    c.FillEllipse(cx, cy - r * 0.15, r * 1.15, r * 1.2, f.hair);
    c.FillEllipse(cx, cy, r * 0.9, r, f.skin);
    c.FillEllipse(cx, cy - r * 0.55, r * 0.95, r * 0.45, f.hair);
    const double eye_y = cy - r * 0.05, eye_dx = r * 0.35;
    const double open = mood == 1 ? 0.08 : 0.16; // sad eyes droop
    for (int side = -1; side <= 1; side += 2) {
        c.FillEllipse(cx + side * eye_dx, eye_y, r * 0.12, r * open * 1.2, f.eyes);
        if (mood == 2)
            c.Line(cx + side * eye_dx * 1.5, eye_y - r * 0.3, cx + side * eye_dx * 0.5, eye_y - r * 0.2, r * 0.05,
                   {60, 30, 30, 255});
    }
    const double mouth_y = cy + r * 0.45;
    if (mood == 0 || mood >= 3) {
        c.FillEllipse(cx, mouth_y, r * 0.22, r * 0.08, {190, 80, 90, 255});
    } else {
        c.Line(cx - r * 0.18, mouth_y, cx + r * 0.18, mouth_y + (mood == 1 ? -r * 0.04 : 0), r * 0.04,
               {150, 70, 70, 255});
    }
}

void Bust(Canvas& c, double cx, double top, double scale, Rgba robe, const Face& face, int mood) {
    c.FillEllipse(cx, top + 4.2 * scale, 2.6 * scale, 2.2 * scale, robe);
    c.FillRect(cx - 2.6 * scale, top + 4.2 * scale, cx + 2.6 * scale, c.Height(), robe);
    DrawFace(c, cx, top + 2 * scale, 1.25 * scale, face, mood);
}

const Face kVelkaFace{{250, 220, 120, 255}, {255, 226, 204, 255}, {90, 40, 140, 255}};
const Face kSorroFace{{70, 70, 90, 255}, {246, 222, 210, 255}, {200, 40, 60, 255}};

} // namespace

void StageClear(Canvas& c, int) {
    Banner(c, "STAGE CLEAR!!", {255, 240, 160, 255});
}
void AllClear(Canvas& c, int) {
    Banner(c, "ALL CLEAR!!", {160, 240, 255, 255});
}

void SpellCardStrip(Canvas& c, int) {
    for (int x = 0; x < c.Width(); ++x) {
        const double t = static_cast<double>(x) / c.Width();
        c.VerticalGradient(x, 14, x + 1, 28, WithAlpha({120, 30, 60, 255}, 0.15 + 0.65 * t),
                           WithAlpha({40, 10, 30, 255}, 0.15 + 0.65 * t));
    }
    c.FillRect(0, 27, c.Width(), 29, {255, 200, 220, 200});
}

void TitleLogo(Canvas& c, int) {
    const FontFace face(kFontSerifBold, 54);
    const std::string title = "Barrage";
    const double x = (c.Width() - face.TextWidth(Utf32(title))) / 2.0;
    OutlinedText(c, face, std::floor(x), 76, title, {255, 230, 250, 255}, {90, 30, 110, 255});
}

void TitleSubtitle(Canvas& c, int) {
    const FontFace face(kFontSerif, 12);
    gamebuild::DrawCentredText(c, face, "a shooting game of many bullets", {230, 220, 255, 255});
}

void MenuReplayPanel(Canvas& c, int) {
    c.FillRect(0, 0, c.Width(), c.Height(), {10, 8, 30, 200});
    c.FillRect(0, 0, c.Width(), 3, {180, 150, 230, 255});
    c.FillRect(0, c.Height() - 3, c.Width(), c.Height(), {180, 150, 230, 255});
}

void MenuPanel(Canvas& c, int) {
    c.VerticalGradient(0, 0, c.Width(), c.Height(), {60, 30, 100, 220}, {20, 10, 40, 220});
    c.FillRect(0, 0, c.Width(), 4, {230, 200, 255, 255});
    c.FillRect(0, c.Height() - 4, c.Width(), c.Height(), {230, 200, 255, 255});
}

void EnemyOrb(Canvas& c, int) {
    c.FillRadial(16, 16, 15.5, 15.5, {255, 230, 255, 255}, {170, 60, 200, 200});
    c.FillRing(16, 16, 15.5, 14, {90, 20, 120, 255});
}

namespace {
void Boss(Canvas& c, double lift, double sway, bool charging) {
    const Rgba dress = charging ? Rgba{200, 40, 80, 255} : Rgba{60, 50, 110, 255};
    c.FillPolygon({{24 - 7 + sway, 26 - lift}, {24 + 7 + sway, 26 - lift}, {38, 62 - lift}, {10, 62 - lift}}, dress);
    c.FillEllipse(24 + sway, 16 - lift, 9, 10, kSorroFace.hair);
    c.FillEllipse(24 + sway, 17 - lift, 6.5, 7.5, kSorroFace.skin);
    c.FillEllipse(21.5 + sway, 17 - lift, 1, 1.5, kSorroFace.eyes);
    c.FillEllipse(26.5 + sway, 17 - lift, 1, 1.5, kSorroFace.eyes);
    if (charging) c.FillRing(24, 32, 23.5, 21, {255, 120, 160, 160});
}
} // namespace

void BossResting(Canvas& c, int frame) {
    Boss(c, 1 + std::sin(frame * kPi / 2), 0, false);
}
void BossCharging(Canvas& c, int) {
    Boss(c, 1, 0, true);
}
void BossMoving(Canvas& c, int frame) {
    Boss(c, 1, (frame % 2 == 0 ? -1.5 : 1.5), false);
}

void DialogBox(Canvas& c, int) {
    c.VerticalGradient(0, 0, c.Width(), 120, {20, 16, 50, 210}, {8, 6, 24, 230});
    c.FillRect(0, 0, c.Width(), 3, {200, 180, 255, 255});
    c.FillRect(0, 120, c.Width(), c.Height(), {8, 6, 24, 230});
}

void PortraitVelka(Canvas& c, int frame) {
    // Frames: 0-4 the moods neutral, sad, mad, surprised, smiling (5 happy, 1 sad, 2 mad as the
    // dialogue uses them); 5 happy; 6 thinking.
    static const int kMoods[7] = {0, 1, 2, 3, 3, 0, 4};
    Bust(c, 159, 60, 60, {88, 40, 140, 255}, kVelkaFace, kMoods[frame % 7]);
    const double hat_x = 159;
    c.FillEllipse(hat_x, 92, 120, 22, {40, 20, 70, 255});
    c.FillPolygon({{hat_x - 70, 92}, {hat_x + 70, 92}, {hat_x + 40, 0}}, {40, 20, 70, 255});
}

void PortraitSorro(Canvas& c, int) {
    Bust(c, 140, 70, 62, {60, 50, 110, 255}, kSorroFace, 0);
}

void CutInSorro(Canvas& c, int) {
    c.FillRadial(256, 286, 250, 280, {255, 200, 230, 120}, {120, 40, 90, 0});
    Bust(c, 256, 80, 95, {60, 50, 110, 255}, kSorroFace, 2);
}

void LoadingPicture(Canvas& c, int) {
    c.VerticalGradient(0, 0, c.Width(), c.Height(), {24, 16, 52, 255}, {6, 4, 16, 255});
    gamebuild::Noise noise(0x4C4F4144);
    for (int i = 0; i < 400; ++i) {
        c.FillEllipse(noise.Range(0, 640), noise.Range(0, 480), 0.8, 0.8,
                      WithAlpha(gamebuild::kWhite, noise.Range(0.2, 0.9)));
    }
}

void LoadingLogo(Canvas& c, int) {
    c.FillEllipse(180, 90, 178, 88, {40, 20, 70, 110});
    const FontFace face(kFontSerifBold, 40);
    gamebuild::DrawCentredText(c, face, "Barrage", {255, 235, 255, 200});
}

// Where a text's pixels fall, with the pen at 0 on the baseline: columns [left, right), and the
// rows above and below the baseline.
struct InkBox {
    int left = 0, right = 0, above = 0, below = 0;
};
InkBox MeasureInk(const FontFace& face, const std::u32string& text) {
    InkBox box{1 << 20, -(1 << 20), 0, 0};
    int pen = 0;
    for (char32_t character : text) {
        const FontFace::Glyph glyph = face.Render(character);
        if (glyph.width > 0 && glyph.rows > 0) {
            box.left = std::min(box.left, pen + glyph.left);
            box.right = std::max(box.right, pen + glyph.left + glyph.width);
            box.above = std::max(box.above, glyph.top);
            box.below = std::max(box.below, glyph.rows - glyph.top);
        }
        pen += glyph.advance;
    }
    return box.right < box.left ? InkBox{} : box;
}

void SpellName(Canvas& c, int card) {
    static const char* const kNames[7] = {
        "Prank \"Marble Rain\"",
        "Trick \"Rain That Forgot to Fall\"",
        "Slash \"Cross-Cut Curtain\"",
        "Storm \"Thousand Paper Cranes\"",
        "Charm \"Lanterns in a Maze\"",
        "Survival \"Night of Falling Stars\"",
        "Last Word \"Moon Over the Bell Tower\"",
    };
    const std::string name = kNames[(card - 1 + 7) % 7];
    const std::u32string text = Utf32(name);
    // The name, outline included, ends at the image's origin: two pixels left of the right edge
    // (sixteen for the first card), so that it ends at the card's x. It keeps a clear pixel at
    // the other edges, so nothing of it is cut. A condensed face at 11 points, smaller for a name
    // that does not fit its image at that size.
    const int end = c.Width() - (card == 1 ? 16 : 2);
    for (int points = 11; points >= 8; --points) {
        const FontFace face(kFontSerifCondensedBold, points);
        const InkBox ink = MeasureInk(face, text);
        // Rows: the outline's lowest row stays above the bottom row for the face's deepest
        // descender, and its top row below the top row.
        const int baseline = c.Height() - 2 + face.Descender();
        const int x = end - ink.right;
        if (x + ink.left - 1 < 1 || baseline - ink.above - 1 < 1 || baseline + ink.below + 1 > c.Height() - 1) continue;
        OutlinedText(c, face, x, baseline, name, gamebuild::kWhite, {60, 10, 40, 255});
        return;
    }
    gamebuild::Fail("the name of spell card " + std::to_string(card) + " does not fit its image even at 8 points");
}

void Moon(Canvas& c, int) {
    c.FillRadial(53.5, 53.5, 53, 53, {255, 250, 230, 255}, {220, 210, 170, 255});
    gamebuild::Noise noise(0x4D4F4F4E);
    for (int i = 0; i < 9; ++i) {
        const double a = noise.Range(0, 2 * kPi), d = noise.Range(0, 38);
        c.FillEllipse(53.5 + d * std::cos(a), 53.5 + d * std::sin(a), noise.Range(3, 9), noise.Range(3, 9),
                      {200, 190, 150, 120});
    }
}

void StageTexture(Canvas& c, int) {
    // Stone slabs in a 4 x 4 grid with mortar lines, seamless when repeated.
    gamebuild::Noise noise(0x53544F4E);
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const int shade = 70 + static_cast<int>(noise.Range(0, 30));
            c.At(x, y) = {static_cast<uint8_t>(shade), static_cast<uint8_t>(shade - 10),
                          static_cast<uint8_t>(shade + 25), 255};
        }
    }
    for (int line = 0; line < 4; ++line) {
        c.FillRect(line * 64, 0, line * 64 + 3, c.Height(), {30, 24, 50, 255});
        c.FillRect(0, line * 64, c.Width(), line * 64 + 3, {30, 24, 50, 255});
    }
}

} // namespace barrage::art
