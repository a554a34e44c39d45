/*
 * Checks a WAV image before it is decoded. Wav_Read first checks the RIFF/WAVE header, then walks
 * the chunks from offset 12. It hands the first "fmt " chunk to ReadFormat, skips other chunks,
 * and stops at the first "data" chunk, recording its offset and length. Fail stores the reason
 * only when `error` is non-null.
 */
#include "audio/Audio_Wav.h"

#include <cstring>

namespace {

// Both readers are little-endian, as RIFF fields are.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// Bytes outside printable ASCII become '?' so a broken chunk name can go into the message.
std::string Tag(const uint8_t* p) {
    std::string tag(reinterpret_cast<const char*>(p), 4);
    for (char& c : tag)
        if (c < 32 || c > 126) c = '?';
    return tag;
}

bool ReadFormat(const uint8_t* body, uint32_t size, WavInfo* info, std::string* error) {
    if (size < 16) return Fail(error, "its fmt chunk is shorter than 16 bytes");
    info->format = U16(body);
    info->channels = U16(body + 2);
    info->sampleRate = U32(body + 4);
    info->blockAlign = U16(body + 12);
    info->bits = U16(body + 14);
    if (info->channels == 0) return Fail(error, "it has no channels");
    if (info->sampleRate == 0) return Fail(error, "its sample rate is 0");
    // Only PCM (format 1) has its bit depth checked; other formats pass as they are.
    if (info->format == 1 && info->bits != 8 && info->bits != 16)
        return Fail(error, "its samples are " + std::to_string(info->bits) + "-bit (8 or 16 play)");
    return true;
}

} // namespace

bool Wav_Read(const uint8_t* bytes, uint32_t length, WavInfo* info, std::string* error) {
    *info = WavInfo{};
    if (bytes == nullptr || length < 12) return Fail(error, "it is too short for a WAV file");
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(error, "it is not a RIFF WAVE file");
    bool haveFormat = false;
    uint64_t at = 12;
    while (at + 8 <= length) {
        const uint8_t* header = bytes + at;
        const uint32_t size = U32(header + 4);
        const uint64_t body = at + 8;
        // Since `at` + 8 ≤ `length`, `length` − `body` cannot underflow, so a huge `size` cannot
        // wrap this test.
        if (size > length - body)
            return Fail(error, "its " + Tag(header) + " chunk of " + std::to_string(size) + " bytes runs past the end");
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (!ReadFormat(bytes + body, size, info, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "its data chunk comes before its fmt chunk");
            info->dataOffset = static_cast<uint32_t>(body);
            info->dataLength = size;
            return true;
        }
        // Chunks are padded to even length: a 5-byte chunk at 12 puts the next header at
        // 12+8+5+1=26.
        at = body + size + (size & 1);
    }
    return Fail(error, haveFormat ? "it has no data chunk" : "it has no fmt chunk");
}
