// Sound files made at build time: WAV images for sound effects and Ogg Vorbis for music
// (libvorbisenc, a fixed stream serial number, so the same samples give the same bytes).
#pragma once

#include "Build_Description.h"

#include <cstdint>
#include <vector>

namespace gamebuild {

// A RIFF WAVE image: 16-bit PCM, the samples' rate and channel count.
std::vector<uint8_t> EncodeWav(const Samples& samples);

// An Ogg Vorbis file image at variable bit rate of the given quality (-0.1 .. 1).
std::vector<uint8_t> EncodeVorbis(const Samples& samples, float quality);

} // namespace gamebuild
