// A check of WAV file images before they are decoded: the RIFF container's chunks must lie
// inside the bytes given, with a "fmt " chunk whose fields make sense and a "data" chunk. The
// decoding itself is freealut's; this only makes sure it is never handed a file that claims
// more than it holds.
#pragma once

#include <cstdint>
#include <string>

struct WavInfo {
    uint16_t format = 0; // 1 PCM, others as the file says
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint32_t dataOffset = 0; // of the samples, from the start of the image
    uint32_t dataLength = 0;
};

// True with the image's description; false with the reason in `error`.
bool Wav_Read(const uint8_t* bytes, uint32_t length, WavInfo* info, std::string* error);
