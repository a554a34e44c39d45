// The game's sounds, synthesised at build time: the sound effects (Sound_Effects.cpp) and the
// music tracks (Sound_Music.cpp).
#pragma once

#include "Build_Description.h"

namespace barrage::sound {

using gamebuild::Samples;

Samples Bomb();
Samples BombGet();
Samples BonusBomb();
Samples BonusLife();
Samples Charge();
Samples Silence();
Samples Explosion();
Samples EnemyExplosion();
Samples Extend();
Samples Graze();
Samples Hit();
Samples HitLowHealth();
Samples ItemCollect();
Samples MenuScroll();
Samples Pause();
Samples PlayerHit();
Samples Plink();
Samples Select();
Samples Shoot();
Samples ShotBig();
Samples ShotHuge();
Samples ShotLaser();
Samples ShotSpecial();
Samples ShotStandard();
Samples SpellCard();
Samples Slash();
Samples Bell();
Samples Timeout();
Samples TimerTick();
Samples TimerTickHigh();
Samples Weird();
Samples Thunder();

Samples MenuTheme();
Samples BossTheme();
Samples SpareTheme();
Samples BossThemeAlternative();
// The boss theme's second version: the same length, tempo and harmony as BossTheme, so the game
// can switch between them at the same track position.
Samples BossThemeBass();
Samples LastSpellTheme();

} // namespace barrage::sound
