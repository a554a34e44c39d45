/*
 * Renders sound effects and music into 16-bit samples by adding voices into one buffer of doubles.
 * Sequence turns notes into voices; RenderVoices mixes a list of voices and clips once, after the
 * sum. Noise voices draw from one shared generator, so their order in the list changes the
 * samples.
 */
#include "Build_Synth.h"

#include "Build_Canvas.h"

#include <algorithm>
#include <cmath>

namespace gamebuild {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// Phase counts cycles, not radians. A triangle rises from -1 at 0 to 1 at 0.5 and falls back.
double Oscillate(Wave wave, double phase, double duty, Noise& noise) {
    const double cycle = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * cycle);
    case Wave::Square:
        return cycle < duty ? 1.0 : -1.0;
    case Wave::Triangle:
        return cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
    case Wave::Saw:
        return 2 * cycle - 1;
    case Wave::Noise:
        return noise.Unit() * 2 - 1;
    }
    return 0;
}

} // namespace

Samples RenderVoices(const std::vector<Voice>& voices, double seconds, double gain, uint32_t seed, int rate) {
    const size_t count = static_cast<size_t>(std::ceil(seconds * rate));
    std::vector<double> mix(count, 0.0);
    Noise noise(seed);
    for (const Voice& voice : voices) {
        const size_t first = static_cast<size_t>(std::max(0.0, std::floor(voice.start * rate)));
        const size_t length = static_cast<size_t>(std::ceil(voice.length * rate));
        double phase = 0;
        for (size_t i = 0; i < length && first + i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double through = t / voice.length;
            // Both pitches must be above zero. A glide from 440 to 880 Hz passes 622 Hz halfway,
            // an even musical step.
            double frequency = voice.from * std::pow(voice.to / voice.from, through);
            if (voice.vibrato_depth != 0)
                frequency *= 1 + voice.vibrato_depth * std::sin(kTwoPi * voice.vibrato_rate * t);
            double envelope;
            // An attack of 0 skips this branch, and with it a division by zero.
            if (t < voice.attack) {
                envelope = t / voice.attack;
            } else {
                // At 0.3 s of a 0.5 s voice with 0.1 s attack, half the fade is over: decay 1
                // gives 0.5, decay 2 gives 0.25.
                const double after = (t - voice.attack) / std::max(voice.length - voice.attack, 1e-9);
                envelope = std::pow(std::max(0.0, 1 - after), voice.decay);
            }
            mix[first + i] += voice.volume * envelope * Oscillate(voice.wave, phase, voice.duty, noise);
            // Summing the steps keeps the wave continuous while the pitch changes.
            phase += frequency / rate;
        }
    }
    Samples out;
    out.rate = rate;
    out.data.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const double value = std::clamp(mix[i] * gain, -1.0, 1.0);
        out.data[i] = static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return out;
}

double KeyFrequency(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

std::vector<Voice> Sequence(const std::vector<Part>& parts, double tempo) {
    // At tempo 120 a beat is 0.5 s, so a note on beat 3 starts at 1.5 s.
    const double beat = 60.0 / tempo;
    std::vector<Voice> voices;
    for (const Part& part : parts) {
        for (const Note& note : part.notes) {
            Voice voice = part.instrument.sound;
            voice.start = note.beat * beat;
            voice.length = note.beats * beat;
            voice.from = KeyFrequency(note.key);
            voice.to = voice.from * std::pow(2.0, part.instrument.glide / 12.0);
            voice.volume *= note.volume;
            voices.push_back(voice);
        }
    }
    return voices;
}

} // namespace gamebuild
