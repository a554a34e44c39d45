// Sound synthesis at build time: voices (an oscillator with a pitch glide, an envelope and
// vibrato) rendered into one buffer, and a note sequencer for music. Everything is computed in
// doubles from the description's numbers and a fixed noise seed, so the samples are the same in
// every build.
#pragma once

#include "Build_Description.h"

#include <cstdint>
#include <vector>

namespace gamebuild {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double start = 0;         // seconds
    double length = 0.1;      // seconds
    double from = 440;        // Hz at the start
    double to = 440;          // Hz at the end (exponential glide)
    double volume = 0.5;      // peak, 0..1
    double attack = 0.005;    // seconds to reach the peak
    double decay = 1.0;       // how fast it fades after the attack (1: linearly to 0 at the end)
    double vibrato_depth = 0; // fraction of the pitch
    double vibrato_rate = 0;  // Hz
    double duty = 0.5;        // square waves
};

// Renders the voices into `seconds` of mono samples at `rate`; the mix is scaled by `gain` and
// clipped to 16 bits. `seed` drives the noise voices.
Samples RenderVoices(const std::vector<Voice>& voices, double seconds, double gain = 1.0, uint32_t seed = 1,
                     int rate = 44100);

// A note of a part: `beat` and `beats` in beats, `key` a MIDI key number (69 = A 440 Hz).
struct Note {
    double beat = 0;
    double beats = 1;
    int key = 69;
    double volume = 1;
};

// An instrument: how its notes sound (the note's pitch replaces from/to; `glide` bends the
// pitch by that many semitones over the note).
struct Instrument {
    Voice sound{};
    double glide = 0;
};

struct Part {
    Instrument instrument{};
    std::vector<Note> notes{};
};

double KeyFrequency(int key);

// Turns parts into voices at `tempo` beats per minute.
std::vector<Voice> Sequence(const std::vector<Part>& parts, double tempo);

} // namespace gamebuild
