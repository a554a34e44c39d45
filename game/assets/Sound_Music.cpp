// Music: short looping tracks made by a small composer from a plan (tempo, key, chord per bar,
// a seed for the melody), with bass, arpeggio, lead and drum parts, at 44100 Hz, mono.
#include "Sounds.h"

#include "Build_Canvas.h"
#include "Build_Synth.h"

#include <algorithm>

namespace barrage::sound {
namespace {

using gamebuild::Instrument;
using gamebuild::Note;
using gamebuild::Part;
using gamebuild::Voice;
using gamebuild::Wave;

// Turns a plan into a finished track. Each theme fills in a Plan and passes it to Compose, which
// writes notes bar by bar in beats, four to a bar, then has Sequence place them at the plan's
// tempo and RenderVoices render them. ScaleStep turns scale degrees into semitones, so one set of
// chords works in major or minor. The tempo divides the length and must not be zero; an empty
// chord list gives a length of zero.
struct Plan {
    double tempo = 140;
    int root = 57; // MIDI key of the tonic
    bool minor = true;
    std::vector<int> chords{}; // scale degree (0-6) of each bar's chord; the track is as many bars long
    uint32_t seed = 1;
    double lead = 1.0; // lead volume (0: no lead)
    double bass = 1.0; // bass volume
    Wave lead_wave = Wave::Square;
};

int ScaleStep(bool minor, int degree) {
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    // Rounds down for negative degrees too, where plain division would round towards zero and
    // leave a negative index. Degree -1 gives octave -1 and within 6, so -2 semitones in minor;
    // degree 9 gives octave 1 and within 2, so 15.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int within = degree - octave * 7;
    return 12 * octave + (minor ? kMinor[within] : kMajor[within]);
}

Samples Compose(const Plan& plan) {
    Part bass{{{.wave = Wave::Square, .volume = 0.22 * plan.bass, .attack = 0.004, .decay = 1.2, .duty = 0.25}}, {}};
    Part arpeggio{{{.wave = Wave::Triangle, .volume = 0.10, .attack = 0.003, .decay = 2}}, {}};
    Part lead{{{.wave = plan.lead_wave,
                .volume = 0.13 * plan.lead,
                .attack = 0.01,
                .decay = 0.8,
                .vibrato_depth = 0.006,
                .vibrato_rate = 5.5,
                .duty = 0.5}},
              {}};
    Part kick{{{.wave = Wave::Sine, .volume = 0.5, .attack = 0.001, .decay = 2}, -24}, {}};
    Part snare{{{.wave = Wave::Noise, .volume = 0.22, .attack = 0.001, .decay = 3}}, {}};
    Part hat{{{.wave = Wave::Noise, .volume = 0.06, .attack = 0.001, .decay = 4}}, {}};

    gamebuild::Noise noise(plan.seed);
    int melody = 7; // scale degree of the lead, an octave above the tonic
    for (size_t bar = 0; bar < plan.chords.size(); ++bar) {
        const double start = 4.0 * static_cast<double>(bar);
        const int chord = plan.chords[bar];
        const int chord_root = plan.root + ScaleStep(plan.minor, chord);
        for (int eighth = 0; eighth < 8; ++eighth) {
            // The fourth and eighth eighths jump to the chord's fifth, measured along the scale:
            // in minor, chord 4 gives 14 - 7 = 7 semitones, but chord 1 would give 8 - 2 = 6.
            const int key =
                chord_root - 24 +
                (eighth == 3 || eighth == 7 ? ScaleStep(plan.minor, chord + 4) - ScaleStep(plan.minor, chord) : 0);
            bass.notes.push_back({start + eighth * 0.5, 0.45, key, eighth % 2 == 0 ? 1.0 : 0.7});
            hat.notes.push_back({start + eighth * 0.5, 0.12, 69, eighth % 2 == 0 ? 1.0 : 0.6});
        }
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
            const int tone = (sixteenth % 4 == 3 ? 1 : sixteenth % 4) * 2; // 0, 2, 4, 2: root, third, fifth, third
            arpeggio.notes.push_back(
                {start + sixteenth * 0.25, 0.25, plan.root + ScaleStep(plan.minor, chord + tone), 1.0});
        }
        kick.notes.push_back({start, 0.3, 48, 1.0});
        kick.notes.push_back({start + 2, 0.3, 48, 1.0});
        snare.notes.push_back({start + 1, 0.25, 69, 1.0});
        snare.notes.push_back({start + 3, 0.25, 69, 1.0});
        // The lead walks the scale, leaning towards the chord's tones on strong beats.
        double beat = 0;
        while (beat < 4) {
            // Every draw advances the same generator, so adding, removing or reordering one
            // changes the rest of the melody.
            const double length = noise.Unit() < 0.35 ? 0.5 : 1.0;
            // The cast drops the fraction: a draw of 0.7 gives -2 and one of 4.2 gives +2.
            const int step = static_cast<int>(noise.Range(0, 5)) - 2;
            melody += step;
            // Replaces the step on the bar's first note with the chord's root or third. Chord 6
            // can reach 15, which the clamp lowers to 14.
            if (beat == 0) melody = chord + 7 + (noise.Unit() < 0.5 ? 0 : 2);
            melody = std::clamp(melody, 3, 14);
            // A one-beat note may start at 3.5 and sound into the next bar, whose own lead still
            // begins on its first beat.
            lead.notes.push_back({start + beat, length * 0.9, plan.root + 12 + ScaleStep(plan.minor, melody), 1.0});
            beat += length;
        }
    }
    std::vector<Part> parts = {bass, arpeggio, kick, snare, hat};
    // The lead is composed even when left out, and its volume never affects the draws.
    if (plan.lead > 0) parts.push_back(lead);
    // Four beats a bar: the boss theme's 16 bars at 160 last 4 x 16 x 60 / 160 = 24 seconds.
    const double seconds = 4.0 * static_cast<double>(plan.chords.size()) * 60.0 / plan.tempo;
    return gamebuild::RenderVoices(gamebuild::Sequence(parts, plan.tempo), seconds, 0.9, plan.seed ^ 0x5EED, 44100);
}

// The boss theme's plan; its bass version keeps everything but the balance.
Plan BossPlan() {
    return {.tempo = 160,
            .root = 50,
            .minor = true,
            .chords = {0, 0, 5, 5, 3, 3, 4, 4, 0, 0, 5, 5, 3, 4, 0, 0},
            .seed = 0x7072616E};
}

} // namespace

// Like the other plans here, it begins and ends on chord 0, so the loop returns from tonic to
// tonic.
Samples MenuTheme() {
    return Compose({.tempo = 120,
                    .root = 60,
                    .minor = false,
                    .chords = {0, 5, 3, 4, 0, 5, 3, 4, 5, 3, 0, 4, 5, 3, 4, 0},
                    .seed = 0x6D656E75,
                    .lead_wave = Wave::Triangle});
}

Samples BossTheme() {
    return Compose(BossPlan());
}

Samples BossThemeBass() {
    Plan plan = BossPlan();
    plan.lead = 0.35;
    plan.bass = 1.8;
    return Compose(plan);
}

Samples SpareTheme() {
    return Compose({.tempo = 100,
                    .root = 55,
                    .minor = false,
                    .chords = {0, 3, 4, 0, 5, 3, 4, 0},
                    .seed = 0x73706172,
                    .lead_wave = Wave::Triangle});
}

Samples BossThemeAlternative() {
    return Compose({.tempo = 150,
                    .root = 52,
                    .minor = true,
                    .chords = {0, 3, 4, 0, 5, 3, 6, 4, 0, 3, 4, 0, 5, 6, 4, 0},
                    .seed = 0x616C7462,
                    .lead_wave = Wave::Saw});
}

Samples LastSpellTheme() {
    return Compose({.tempo = 140,
                    .root = 53,
                    .minor = true,
                    .chords = {0, 5, 6, 4, 0, 5, 6, 4, 3, 4, 5, 4, 3, 6, 4, 0},
                    .seed = 0x6C617374});
}

} // namespace barrage::sound
