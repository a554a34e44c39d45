// What the boss's eleven attack objects share: the set-up of the health bar, countdown and bar
// display (Create), the step frame around each attack's pattern (pause test, step counter,
// end-of-attack block and hand-over), the damage from the player's shots and bombs, and the
// drawing. Each attack's own file holds its pattern and its events, which call in here with the
// attack's object index; the attacks' differences are rows of one table.
#pragma once

#include "Game_Code.h"

#include <vector>

namespace game {

// Where the low-health hit sound starts: a tenth of the bar's span (the first non-spell, the
// non-spells and the first two cards), or a tenth of the span above the end level (the rest).
enum class LowHealthLevel { TenthOfSpan, TenthAboveEnd };

struct BossAttack {
    int32_t object;
    // The bar: health (also startHP), end level, damage factors, further bars and colouring.
    double health, endHP, dmgModifier, bomModifier, lives, lifeType;
    double countdown; // whole seconds of the attack's obj_timer_boss
    double hudX;      // where its bar display is made
    // Pattern variables set to 0 besides `timer` and `angle`.
    std::vector<InstanceSlot> zeroed;
    LowHealthLevel lowHealth;
    // The end-of-attack block.
    int32_t card;       // the spell-card object destroyed, or -1
    bool restoresSpeed; // room_speed back to 60
    bool dropsItems;
    double points, powers;
    bool itemsBeforeCancel; // createPoints before DeleteShotAll (the cards) or after (the non-spells)
    int32_t next;           // the in-between object the boss changes into, or -1
    int32_t explosion;      // else the defeat effect made before the boss destroys itself
};

// The row of an attack object (its object index).
const BossAttack& BossAttack_Of(int32_t object);

using BossPattern = void (*)(CInstance* self, CInstance* other);

void BossAttack_Create(CInstance* self, CInstance* other, int32_t object);
// Pause test, `timer` += 1, the pattern, then the end-of-attack test and block.
void BossAttack_Step(CInstance* self, CInstance* other, int32_t object, BossPattern pattern);
// One Collision run with `other` (a shot or one of the three bombs), `with` the event's object.
void BossAttack_Hit(CInstance* self, CInstance* other, int32_t object, int32_t with);
void BossAttack_Draw(CInstance* self);
// The survival card and last spell: half transparent.
void BossAttack_DrawFaded(CInstance* self);

// ---- what the patterns share ---------------------------------------------------------------

inline double Timer(CInstance* self) {
    return SelfNumber(self, kSelf_timer);
}
// `timer` mod n = 0, the floating remainder within the epsilon.
inline bool Every(double timer, double n) {
    return Equals(std::fmod(timer, n), 0);
}
void PlaySound(CInstance* self, CInstance* other, int32_t sound);
// CreateShotA1 (x, y, speed, direction, sprite, layer, colour, object): the new id or -4.
Local ShotA1(CInstance* self, CInstance* other, double x, double y, double speed, double direction, int32_t sprite,
             double layer, double colour, int32_t object);
// The new instance's id (its Create event has run).
double MakeInstance(double x, double y, int32_t object);
// The non-spells' links: the `alarm`[0] of each of `bul1`, `bul2`, `bul3` (those that are
// instances) takes `idfam`, then the familiar's takes `partner` (an id, or -4).
void LinkFamiliar(CInstance* self, CInstance* other, double partner);
// The stop at the firing position (320, 96): within 4 pixels on both axes the boss stands still.
void StopAtFiringPosition(CInstance* self, CInstance* other);
// The standing sprite while `speed` is 0, else the moving one.
void SpriteBySpeed(CInstance* self);
// `i` after a loop of n rounds, as the game's loops over the instance's `i` leave it.
inline void LoopEnded(CInstance* self, InstanceSlot counter, double last) {
    SetSelf(self, counter, last);
}

} // namespace game
