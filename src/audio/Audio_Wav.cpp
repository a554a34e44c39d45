/*
 * Walks the chunks of a WAV image and fills a WavInfo without touching the samples. Wav_Read
 * checks the RIFF header, then goes from chunk to chunk until it meets "data"; ReadFormat takes
 * the fields of "fmt ", which has to come first. Each failure goes through Fail, which stores the
 * reason when the caller gave a string for it.
 */
#include "audio/Audio_Wav.h"

#include "core/Byte_Reader.h"

#include <cstring>

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

std::string Tag(const uint8_t* p) {
    std::string tag(reinterpret_cast<const char*>(p), 4);
    for (char& c : tag)
        if (c < 32 || c > 126) c = '?';
    return tag;
}

bool ReadFormat(const ByteReader& format, WavInfo* info, std::string* error) {
    const uint64_t at = format.Begin();
    if (!format.U16(at, &info->format) || !format.U16(at + 2, &info->channels) ||
        !format.U32(at + 4, &info->sampleRate) || !format.U16(at + 12, &info->blockAlign) ||
        !format.U16(at + 14, &info->bits))
        return Fail(error, "its fmt chunk is shorter than 16 bytes");
    if (info->channels == 0) return Fail(error, "it has no channels");
    if (info->sampleRate == 0) return Fail(error, "its sample rate is 0");
    // Only format 1 is held to 8 or 16 bits: 24-bit PCM fails here, while other format numbers
    // pass with the bit count they state.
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
    const ByteReader file(bytes, length);
    bool haveFormat = false;
    uint64_t at = 12;
    uint32_t size = 0;
    // Ends when no whole chunk header is left, so a file without "data" falls through to the last
    // return.
    while (file.U32(at + 4, &size)) {
        const uint8_t* header = bytes + at;
        const uint64_t body = at + 8;
        if (!file.Contains(body, size))
            return Fail(error, "its " + Tag(header) + " chunk of " + std::to_string(size) + " bytes runs past the end");
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (!ReadFormat(file.Part(body, size), info, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "its data chunk comes before its fmt chunk");
            info->dataOffset = static_cast<uint32_t>(body);
            info->dataLength = size;
            return true;
        }
        // Chunks start at even offsets, so an odd size has a padding byte: a 5-byte chunk at 12
        // has its body at 20 and the next header at 26.
        at = body + size + (size & 1);
    }
    return Fail(error, haveFormat ? "it has no data chunk" : "it has no fmt chunk");
}
