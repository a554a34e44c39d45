// Sound effects: short mixes of voices (tones with pitch glides, noise bursts) at 22050 Hz.
#include "Sounds.h"

#include "Build_Synth.h"

namespace barrage::sound {
namespace {

using gamebuild::RenderVoices;
using gamebuild::Voice;
using gamebuild::Wave;

// Builds the game's short sounds as lists of synthesiser voices rendered to samples. Each public
// function takes no input and keeps no state: it describes its voices and hands them to Mix, or
// gives a run of keys to Chime, which turns them into voices and calls Mix itself. Mix passes the
// list on to RenderVoices at the one rate all of them share. The functions don't call one another,
// so they can run in any order.
constexpr int kRate = 22050;

// The length is not worked out from the voices, so a caller passes the latest start plus length
// itself: PlayerHit's second voice gives 0.1 + 0.35 = 0.45. Change both together. Seed comes after
// gain, so an effect with its own seed has to spell out the 0.9 too.
Samples Mix(const std::vector<Voice>& voices, double seconds, double gain = 0.9, uint32_t seed = 1) {
    return RenderVoices(voices, seconds, gain, seed, kRate);
}

// A chime: the notes of `keys` one after another, each ringing on.
Samples Chime(std::initializer_list<int> keys, double step, Wave wave = Wave::Triangle) {
    std::vector<Voice> voices;
    double at = 0;
    for (int key : keys) {
        const double f = gamebuild::KeyFrequency(key);
        // The same frequency at both ends keeps the pitch level. A step shorter than 0.45 makes
        // neighbouring notes overlap.
        voices.push_back({.wave = wave, .start = at, .length = 0.45, .from = f, .to = f, .volume = 0.45, .decay = 2});
        at += step;
    }
    // By now the start time has moved one step past the last note, so the mix outlasts it by a
    // step. BombGet's four notes start at 0, 0.07, 0.14 and 0.21; the last ends at 0.66 and the
    // mix at 0.73.
    return Mix(voices, at + 0.45);
}

} // namespace

Samples Bomb() {
    return Mix({{.wave = Wave::Sine, .length = 1.2, .from = 110, .to = 30, .volume = 0.8, .decay = 1.5},
                {.wave = Wave::Noise, .length = 1.0, .from = 1, .to = 1, .volume = 0.5, .decay = 2}},
               1.2);
}
Samples BombGet() {
    return Chime({72, 76, 79, 84}, 0.07);
}
Samples BonusBomb() {
    return Chime({79, 84, 88}, 0.08);
}
// BombGet's four keys an octave (12) higher, on a sine and slightly slower.
Samples BonusLife() {
    return Chime({84, 88, 91, 96}, 0.08, Wave::Sine);
}
// Both voices have an attack nearly as long as themselves (0.8 and 0.9 of 1.0), so the sound
// swells while the saw climbs from 120 to 900.
Samples Charge() {
    return Mix({{.wave = Wave::Saw, .length = 1.0, .from = 120, .to = 900, .volume = 0.3, .attack = 0.8, .decay = 0.5},
                {.wave = Wave::Noise, .length = 1.0, .from = 1, .to = 1, .volume = 0.15, .attack = 0.9, .decay = 0.5}},
               1.0);
}
// Has no voices but still asks for 0.05 seconds, so the length requested is not zero.
Samples Silence() {
    return Mix({}, 0.05);
}
// Passes seed 7 for its noise, where Bomb and Charge leave the default 1; the later noise effects
// each pass another number.
Samples Explosion() {
    return Mix({{.wave = Wave::Noise, .length = 0.6, .from = 1, .to = 1, .volume = 0.8, .decay = 2.5},
                {.wave = Wave::Sine, .length = 0.5, .from = 90, .to = 40, .volume = 0.6, .decay = 2}},
               0.6, 0.9, 7);
}
Samples EnemyExplosion() {
    return Mix({{.wave = Wave::Noise, .length = 0.35, .from = 1, .to = 1, .volume = 0.7, .decay = 3}}, 0.35, 0.9, 11);
}
Samples Extend() {
    return Chime({67, 71, 74, 79, 83, 86}, 0.06);
}
Samples Graze() {
    return Mix({{.wave = Wave::Noise, .length = 0.04, .from = 1, .to = 1, .volume = 0.35, .attack = 0.001, .decay = 3}},
               0.04, 0.9, 13);
}
Samples Hit() {
    return Mix({{.wave = Wave::Square, .length = 0.05, .from = 1400, .to = 700, .volume = 0.25, .attack = 0.001}},
               0.05);
}
Samples HitLowHealth() {
    return Mix({{.wave = Wave::Square, .length = 0.07, .from = 800, .to = 300, .volume = 0.3, .attack = 0.001}}, 0.07);
}
Samples ItemCollect() {
    return Mix({{.wave = Wave::Square, .length = 0.08, .from = 1200, .to = 1800, .volume = 0.2, .duty = 0.25}}, 0.08);
}
Samples MenuScroll() {
    return Mix({{.wave = Wave::Square, .length = 0.05, .from = 900, .to = 900, .volume = 0.2, .duty = 0.25}}, 0.05);
}
Samples Pause() {
    // Falls seven semitones, where Select rises seven (79 to 86) at twice the pace.
    return Chime({76, 69}, 0.1, Wave::Square);
}
// Two falling squares: the second starts at 0.1, before the first ends at 0.12, so no gap opens
// between the crack and the long drop.
Samples PlayerHit() {
    return Mix(
        {{.wave = Wave::Square, .length = 0.12, .from = 1600, .to = 1000, .volume = 0.35, .attack = 0.001},
         {.wave = Wave::Square, .start = 0.1, .length = 0.35, .from = 700, .to = 90, .volume = 0.35, .attack = 0.002}},
        0.45);
}
Samples Plink() {
    return Mix(
        {{.wave = Wave::Sine, .length = 0.15, .from = 2400, .to = 2300, .volume = 0.35, .attack = 0.001, .decay = 3}},
        0.15);
}
Samples Select() {
    return Chime({79, 86}, 0.05, Wave::Square);
}
Samples Shoot() {
    return Mix({{.wave = Wave::Noise, .length = 0.05, .from = 1, .to = 1, .volume = 0.25, .attack = 0.001, .decay = 2}},
               0.05, 0.9, 17);
}
Samples ShotBig() {
    return Mix({{.wave = Wave::Sine, .length = 0.25, .from = 220, .to = 80, .volume = 0.6, .decay = 2},
                {.wave = Wave::Noise, .length = 0.1, .from = 1, .to = 1, .volume = 0.3, .decay = 2}},
               0.25, 0.9, 19);
}
// ShotBig's recipe made lower, louder and twice as long; here too the noise stops before the sine
// does.
Samples ShotHuge() {
    return Mix({{.wave = Wave::Sine, .length = 0.5, .from = 160, .to = 40, .volume = 0.8, .decay = 1.5},
                {.wave = Wave::Noise, .length = 0.3, .from = 1, .to = 1, .volume = 0.4, .decay = 2}},
               0.5, 0.9, 23);
}
Samples ShotLaser() {
    return Mix({{.wave = Wave::Saw,
                 .length = 0.4,
                 .from = 1800,
                 .to = 200,
                 .volume = 0.3,
                 .vibrato_depth = 0.05,
                 .vibrato_rate = 30}},
               0.4);
}
Samples ShotSpecial() {
    return Mix({{.wave = Wave::Triangle,
                 .length = 0.3,
                 .from = 600,
                 .to = 1200,
                 .volume = 0.35,
                 .vibrato_depth = 0.08,
                 .vibrato_rate = 18}},
               0.3);
}
Samples ShotStandard() {
    return Mix(
        {{.wave = Wave::Square, .length = 0.08, .from = 900, .to = 400, .volume = 0.25, .attack = 0.001, .duty = 0.3}},
        0.08);
}
// A rising saw that runs into a chord. The saw ends at 0.6 and the chord enters at 0.55, so they
// overlap by 0.05.
Samples SpellCard() {
    std::vector<Voice> voices = {
        {.wave = Wave::Saw, .length = 0.6, .from = 200, .to = 1600, .volume = 0.3, .attack = 0.5, .decay = 0.5}};
    for (int key : {72, 76, 79, 84}) {
        const double f = gamebuild::KeyFrequency(key);
        // All four notes share one start, unlike a Chime, so their volumes add up: 4 x 0.25. The
        // end at 0.55 + 1.0 gives the 1.55 below.
        voices.push_back(
            {.wave = Wave::Triangle, .start = 0.55, .length = 1.0, .from = f, .to = f, .volume = 0.25, .decay = 1.5});
    }
    return Mix(voices, 1.55);
}
Samples Slash() {
    return Mix({{.wave = Wave::Noise, .length = 0.3, .from = 1, .to = 1, .volume = 0.6, .attack = 0.05, .decay = 2},
                {.wave = Wave::Saw, .length = 0.3, .from = 3000, .to = 300, .volume = 0.2}},
               0.3, 0.9, 29);
}
// The upper tone is about 2.52 times the lower, not a whole multiple, and it is quieter, shorter
// and faster to decay, so the 880 is left ringing alone.
Samples Bell() {
    return Mix(
        {{.wave = Wave::Sine, .length = 1.0, .from = 880, .to = 880, .volume = 0.4, .attack = 0.002, .decay = 3},
         {.wave = Wave::Sine, .length = 0.8, .from = 2217, .to = 2217, .volume = 0.15, .attack = 0.002, .decay = 4}},
        1.0);
}
Samples Timeout() {
    return Mix({{.wave = Wave::Square, .length = 0.5, .from = 220, .to = 220, .volume = 0.3, .decay = 0.3}}, 0.5);
}
Samples TimerTick() {
    return Mix({{.wave = Wave::Square, .length = 0.04, .from = 1000, .to = 1000, .volume = 0.25, .attack = 0.001}},
               0.04);
}
Samples TimerTickHigh() {
    return Mix({{.wave = Wave::Square, .length = 0.05, .from = 1500, .to = 1500, .volume = 0.3, .attack = 0.001}},
               0.05);
}
// The two glides run in opposite directions over nearly the same range and cross on the way, with
// vibratos of different rates (7 and 5).
Samples Weird() {
    return Mix({{.wave = Wave::Sine,
                 .length = 0.8,
                 .from = 300,
                 .to = 450,
                 .volume = 0.4,
                 .vibrato_depth = 0.2,
                 .vibrato_rate = 7},
                {.wave = Wave::Triangle,
                 .length = 0.8,
                 .from = 451,
                 .to = 300,
                 .volume = 0.25,
                 .vibrato_depth = 0.15,
                 .vibrato_rate = 5}},
               0.8);
}
Samples Thunder() {
    return Mix({{.wave = Wave::Noise, .length = 2.0, .from = 1, .to = 1, .volume = 0.7, .attack = 0.02, .decay = 1.5},
                {.wave = Wave::Sine, .length = 1.8, .from = 60, .to = 35, .volume = 0.6, .attack = 0.05, .decay = 1.2}},
               2.0, 0.9, 31);
}

} // namespace barrage::sound
