// The game's pictures, drawn at build time. Each painter draws one frame of one sprite (or a
// background) into a cleared canvas of the sprite's size; the sprite table (Assets_Sprites.cpp)
// names them.
#pragma once

#include "Build_Canvas.h"

#include <string>

namespace barrage::art {

using gamebuild::Canvas;
using gamebuild::Rgba;

constexpr double kPi = 3.14159265358979323846;

// Fonts of the Debian font packages the game's text is drawn with.
inline const std::string kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// As inline variables these paths are one string each for the whole program, however many source
// files include the header; a plain const would give every file its own copy.
inline const std::string kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::string kFontSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const std::string kFontSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
// The condensed faces (fonts-dejavu-extra), for texts that have a narrow box.
inline const std::string kFontSansCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
inline const std::string kFontSerifCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf";
inline const std::string kFontMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const std::string kFontMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
// A .ttc is a TrueType collection, which can hold several faces in one file, so this path alone
// does not say which face is meant.
inline const std::string kFontCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The ten bullet colours, frame k of a bullet sprite in colour k: white, red, orange, yellow,
// light green, green, aqua, blue, purple, black.
Rgba BulletColour(int index);

// ---- bullets (Art_Bullets.cpp) -----------------------------------------------------------
enum class BulletShape {
    // No enumerator has an explicit value, so they count up from Dot = 0 to ThinPellet = 23. One
    // inserted in the middle renumbers those after it, which matters to code that uses the number
    // rather than the name.
    Dot,
    Arrowhead,
    Ball,
    Sorro,
    Pellet,
    Kunai,
    Crystal,
    Amulet,
    DarkPellet,
    Star,
    Drop,
    // The enum is scoped, so this name does not clash with the function template Bullet below.
    Bullet,
    RingBall,
    BigBall,
    Fidget,
    Glowy,
    BigStar,
    Butterfly,
    Knife,
    BigPellet,
    Bubble,
    Curvy,
    Arrow,
    ThinPellet,
};
// The shape is a run-time argument here, which gives this function one parameter more than the
// other painters; the template below brings it back to their form.
void PaintBullet(Canvas& canvas, int frame, BulletShape shape);
// Fixes the shape at compile time so that each shape becomes a function of its own taking just a
// canvas and a frame, usable wherever a painter's address is expected. For example,
// Bullet<BulletShape::Star>(canvas, 3) calls PaintBullet(canvas, 3, BulletShape::Star).
template <BulletShape shape>
void Bullet(Canvas& canvas, int frame) {
    // The frame goes on unchanged and without a range check, so its limits are a matter for
    // PaintBullet and the caller.
    PaintBullet(canvas, frame, shape);
}
void BulletLaser(Canvas& canvas, int frame);
void SorroSpark(Canvas& canvas, int frame);
void SorroSparkMask(Canvas& canvas, int frame);

// ---- the player characters and their shots (Art_Player.cpp) --------------------------------
void VelkaHitbox(Canvas& canvas, int frame);
// A painter receives no size and returns nothing: it has to take the dimensions from the canvas,
// and it cannot report a failure through a result.
void VelkaHitboxMask(Canvas& canvas, int frame);
void VelkaOrb(Canvas& canvas, int frame);
void VelkaIdle(Canvas& canvas, int frame);
// No parameter carries a direction or a variant, so left and right are separate functions and a
// change to one has to be made in the other as well.
void VelkaLeanStartLeft(Canvas& canvas, int frame);
void VelkaLeanStartRight(Canvas& canvas, int frame);
void VelkaLeanLoopLeft(Canvas& canvas, int frame);
void VelkaLeanLoopRight(Canvas& canvas, int frame);
void TorviIdle(Canvas& canvas, int frame);
void TorviLeanStartLeft(Canvas& canvas, int frame);
void TorviLeanStartRight(Canvas& canvas, int frame);
void TorviLeft(Canvas& canvas, int frame);
void TorviRight(Canvas& canvas, int frame);
void GrazeRing(Canvas& canvas, int frame);
void ShieldBubble(Canvas& canvas, int frame);
void ShotCard(Canvas& canvas, int frame);
void ShotOrb(Canvas& canvas, int frame);
void ShotArrow(Canvas& canvas, int frame);
void BombBurst(Canvas& canvas, int frame);
void ShotHoming(Canvas& canvas, int frame);
void ShotBuster(Canvas& canvas, int frame);
void BombOrbs(Canvas& canvas, int frame);
void ShotNeedle(Canvas& canvas, int frame);
void ShotLaser(Canvas& canvas, int frame);
void Treasure(Canvas& canvas, int frame);
void TreasureMask(Canvas& canvas, int frame);
void TorviBeam(Canvas& canvas, int frame);
void TorviShot(Canvas& canvas, int frame);
void TorviOption(Canvas& canvas, int frame);

// ---- HUD, items and effects (Art_Hud.cpp) -----------------------------------------------------
void Hud(Canvas& canvas, int frame);
// These are declarations only. A painter that is named in a table but defined nowhere still
// compiles and fails at link time.
void HudBomb(Canvas& canvas, int frame);
void HudBombEmpty(Canvas& canvas, int frame);
void HudBombPart(Canvas& canvas, int frame);
void HudBossBarSpell(Canvas& canvas, int frame);
void HudBossBar(Canvas& canvas, int frame);
void HudBossLife(Canvas& canvas, int frame);
void HudLifeEmpty(Canvas& canvas, int frame);
void HudLifePart(Canvas& canvas, int frame);
void HudLife(Canvas& canvas, int frame);
void RedFlash(Canvas& canvas, int frame);
void BossMarker(Canvas& canvas, int frame);
void ItemPoint(Canvas& canvas, int frame);
void ItemPower(Canvas& canvas, int frame);
void ItemCancel(Canvas& canvas, int frame);
void ItemValue(Canvas& canvas, int frame);
void ItemBombPiece(Canvas& canvas, int frame);
void ItemBomb(Canvas& canvas, int frame);
void ItemLife(Canvas& canvas, int frame);
void ItemLifePiece(Canvas& canvas, int frame);
void EffectOfuda(Canvas& canvas, int frame);
void EffectGrazeTick(Canvas& canvas, int frame);
void EffectStar(Canvas& canvas, int frame);
void EffectLeaf(Canvas& canvas, int frame);
void Border(Canvas& canvas, int frame);
void PauseOrnament(Canvas& canvas, int frame);
void WhiteScreen(Canvas& canvas, int frame);

// ---- menus, titles and scenery (Art_Scenery.cpp) ------------------------------------------------
void StageClear(Canvas& canvas, int frame);
void AllClear(Canvas& canvas, int frame);
void SpellCardStrip(Canvas& canvas, int frame);
void TitleLogo(Canvas& canvas, int frame);
void TitleSubtitle(Canvas& canvas, int frame);
void MenuReplayPanel(Canvas& canvas, int frame);
void MenuPanel(Canvas& canvas, int frame);
void EnemyOrb(Canvas& canvas, int frame);
void BossResting(Canvas& canvas, int frame);
void BossCharging(Canvas& canvas, int frame);
void BossMoving(Canvas& canvas, int frame);
void DialogBox(Canvas& canvas, int frame);
void PortraitVelka(Canvas& canvas, int frame);
void PortraitSorro(Canvas& canvas, int frame);
void CutInSorro(Canvas& canvas, int frame);
void LoadingPicture(Canvas& canvas, int frame);
void LoadingLogo(Canvas& canvas, int frame);
// The second argument is a card number, not a frame, yet the type is the same as a painter's. The
// compiler would therefore accept this function in a painter's place, and each frame number would
// then be taken as a card; use SpellNameOf there.
void SpellName(Canvas& canvas, int card);
// Makes a painter for one fixed card. The frame parameter is unnamed because it is ignored:
// SpellNameOf<2> calls SpellName(canvas, 2) for frame 0 and frame 5 alike. The card must be a
// compile-time constant, so a loop variable cannot select it.
template <int card>
void SpellNameOf(Canvas& canvas, int) {
    SpellName(canvas, card);
}
void Moon(Canvas& canvas, int frame);
void StageTexture(Canvas& canvas, int frame);

} // namespace barrage::art
