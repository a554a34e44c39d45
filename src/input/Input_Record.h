// Input record files of "-record" and "-playback": one 3034-byte record of the current
// keyboard and mouse state per step, little-endian, packed, with no header.
//
// | offset | size | field                                           |
// |      0 |    2 | keyboard_lastchar                               |
// |      2 | 2050 | keyboard_string, all 1025 UTF-16 units          |
// |   2052 |    4 | keyboard_lastkey                                |
// |   2056 |    4 | keyboard_key                                    |
// |   2060 |  768 | key down, released, pressed (256 bytes each)    |
// |   2828 |   80 | mouse_lastbutton, mouse_button (10 x i32 each)  |
// |   2908 |   90 | mouse down, released, pressed (10 x 3 bytes)    |
// |   2998 |   20 | wheel up, wheel down (10 bytes each)            |
// |   3018 |    8 | cursor screen x, y                              |
// |   3026 |    8 | device 0's window x, y                          |
//
// A record file is outside data: playback checks each record (a short read, flag bytes other
// than 0 and 1, mouse buttons outside 0..3, a text without terminator) and stops at the first
// bad one with a message on the debug console, keeping the state of the last good record.
#pragma once

#include "input/Input_State.h"

#include <cstddef>
#include <cstdint>

constexpr size_t IO_RECORD_SIZE = 3034;

enum class IORecordMode { None, Recording, PlayingBack };

// The record of a state.
void IO_RecordEncode(const IOCurrentState& state, uint8_t* out);
// Reads a record over the state; false (the state unchanged) when the record is damaged. The
// record's device 0 position becomes the mouse position too, so that playback moves the mouse.
bool IO_RecordDecode(const uint8_t* in, IOCurrentState& state);

// Opens the file of "-record" (mode "w+b") or "-playback" ("rb"; both switches play back),
// closing one left open. A file that cannot be opened leaves the mode set without a file.
void IO_RecordOpen(bool record, bool playback, const char* fileName);
void IO_RecordClose();
IORecordMode IO_RecordMode();
bool IO_RecordFileOpen();

// Writes the current state as the next record and flushes (recording with an open file).
void IO_WriteFrameRecord();
// Reads the next record into the current state; false when nothing was read (no file, the
// end of the file, or a short or damaged record, which also closes the file).
bool IO_ReadFrameRecord();
