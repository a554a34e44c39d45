// The replay file (".rpy"): a 61-byte header, one input byte per recorded frame, a gap byte 0
// and the end marker 255.
//
// Header: bytes 0-31 the owner name, 32-35 the seed R drawn at the run's start (least
// significant byte first), 36 lives, 37 bombs, 38 player, 39 difficulty, 40 power, 42 life
// pieces, 43 bomb pieces, 44-47 graze, 49-53 score (both least significant byte first), 54 and
// 55 the start game mode and stage, 57 and 58 the end game mode and stage; 41, 48, 56, 59 and 60
// hold 0 or what the header array held there. An input byte has bit k set while control k
// (left, right, up, down, shot, bomb, focus, skip) was held; 255 ends the playback.
//
// The run's generator is seeded not with R but with S = b32 + 256 * b33 + b34 + 65536 +
// 16777216 * b35, from the four stored bytes; recorded runs and their playbacks alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

constexpr int32_t kReplayHeaderSize = 61;
constexpr uint8_t kReplayEndMarker = 255;
// The longest run a replay holds: a day of play at 60 frames a second. A playback keeps one
// value per input byte, so a file must be refused before it is read rather than by the memory
// it would take; the save refuses a longer recording in the same way.
constexpr int64_t kReplayMostFrames = int64_t{24} * 60 * 60 * 60;
// The largest file a run can give: the header, one byte per frame, the gap byte and the end.
constexpr int64_t kReplayMostBytes = kReplayHeaderSize + kReplayMostFrames + 2;

// A value as a file byte: truncated toward zero to a 32-bit integer, of which the low 8 bits are
// kept (-1 gives 255, 300 gives 44). Values that are not finite give 0.
uint8_t ReplayFile_Byte(double value);

// The generator seed S of the four seed bytes.
double ReplayFile_Seed(const uint8_t bytes[4]);

// The file: the header values (missing entries 0), the input bytes, then 0 and 255.
std::vector<uint8_t> ReplayFile_Build(const std::vector<double>& header, const std::vector<double>& inputs);

// What a playback reads of a file: the header and every byte from offset 61 to the end (the gap
// and the end marker included).
struct ReplayFile_Contents {
    std::vector<uint8_t> header; // 61 bytes
    std::vector<uint8_t> inputs;
};
// Empty `problem` when the file can be played; otherwise why not: it is missing, shorter than
// its header, longer than kReplayMostBytes, or holds no end marker after the header.
struct ReplayFile_Read {
    ReplayFile_Contents contents;
    std::string problem;
};
ReplayFile_Read ReplayFile_Parse(const uint8_t* bytes, size_t size);
ReplayFile_Read ReplayFile_Load(const char* name);

// Writes the file through a temporary file renamed over the old one (the save area's rules for
// the name). False when it could not be written or is longer than kReplayMostBytes; an existing
// file is then left as it was.
bool ReplayFile_Save(const char* name, const std::vector<uint8_t>& bytes);

} // namespace game
