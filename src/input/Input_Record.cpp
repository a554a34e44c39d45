/*
 * Writes and reads the input record files of "-record" and "-playback". One module-wide mode and
 * file serve both directions: IO_RecordOpen sets them, IO_WriteFrameRecord appends an encoded
 * record of IO_Current each step, and IO_ReadFrameRecord decodes the next record over IO_Current.
 * Writer and InputRecordReader move a cursor field by field in a fixed order, so encode and decode
 * must list the fields identically. Decoding checks a copy and stops playback at the first short
 * or damaged record.
 */
#include "input/Input_Record.h"

#include "core/Console_Output.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

IORecordMode s_mode = IORecordMode::None;
FILE* s_file = nullptr;
std::string s_fileName;
// Counts only good records; StopPlayback reports it as the position of the failure.
int64_t s_recordsRead = 0;

// Little-endian field writer and reader over one record.
struct Writer {
    uint8_t* at;
    void U16(uint16_t v) {
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
        at += 2;
    }
    void I32(int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        // Bytes are written one at a time from the low end, so the file does not depend on host
        // byte order. For example, -2 becomes FE FF FF FF.
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
        at += 4;
    }
    void Bytes(const void* from, size_t count) {
        std::memcpy(at, from, count);
        at += count;
    }
};

struct InputRecordReader {
    const uint8_t* at;
    uint16_t U16() {
        const uint16_t v = static_cast<uint16_t>(at[0] | (at[1] << 8));
        at += 2;
        return v;
    }
    int32_t I32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
        at += 4;
        return static_cast<int32_t>(v);
    }
    void Bytes(void* to, size_t count) {
        std::memcpy(to, at, count);
        at += count;
    }
};

bool FlagsValid(const uint8_t* flags, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (flags[i] > 1) return false;
    return true;
}

bool ButtonsValid(const int32_t* buttons) {
    for (int32_t d = 0; d < IO_MOUSE_DEVICES; ++d)
        if (buttons[d] < 0 || buttons[d] > IO_MOUSE_BUTTONS) return false;
    return true;
}

void StopPlayback(const char* reason) {
    g_DebugConsole->Output("Input playback of %s stops at record %lld: %s\n", s_fileName.c_str(),
                           static_cast<long long>(s_recordsRead), reason);
    std::fclose(s_file);
    s_file = nullptr;
}

} // namespace

void IO_RecordEncode(const IOCurrentState& s, uint8_t* out) {
    Writer w{out};
    w.U16(s.lastChar);
    for (uint16_t unit : s.text) w.U16(unit);
    w.I32(s.lastKey);
    w.I32(s.key);
    w.Bytes(s.keys.down, IO_KEY_COUNT);
    w.Bytes(s.keys.released, IO_KEY_COUNT);
    w.Bytes(s.keys.pressed, IO_KEY_COUNT);
    for (int32_t b : s.mouseLastButton) w.I32(b);
    for (int32_t b : s.mouseButton) w.I32(b);
    w.Bytes(s.mouseDown, sizeof s.mouseDown);
    w.Bytes(s.mouseReleased, sizeof s.mouseReleased);
    w.Bytes(s.mousePressed, sizeof s.mousePressed);
    w.Bytes(s.wheelUp, sizeof s.wheelUp);
    w.Bytes(s.wheelDown, sizeof s.wheelDown);
    w.I32(s.cursorScreenX);
    w.I32(s.cursorScreenY);
    w.I32(s.overlayX);
    w.I32(s.overlayY);
}

bool IO_RecordDecode(const uint8_t* in, IOCurrentState& state) {
    // Decodes into a copy, so a damaged record leaves the caller's state untouched.
    IOCurrentState s = state;
    InputRecordReader r{in};
    s.lastChar = r.U16();
    for (uint16_t& unit : s.text) unit = r.U16();
    s.lastKey = r.I32();
    s.key = r.I32();
    r.Bytes(s.keys.down, IO_KEY_COUNT);
    r.Bytes(s.keys.released, IO_KEY_COUNT);
    r.Bytes(s.keys.pressed, IO_KEY_COUNT);
    for (int32_t& b : s.mouseLastButton) b = r.I32();
    for (int32_t& b : s.mouseButton) b = r.I32();
    r.Bytes(s.mouseDown, sizeof s.mouseDown);
    r.Bytes(s.mouseReleased, sizeof s.mouseReleased);
    r.Bytes(s.mousePressed, sizeof s.mousePressed);
    r.Bytes(s.wheelUp, sizeof s.wheelUp);
    r.Bytes(s.wheelDown, sizeof s.wheelDown);
    s.cursorScreenX = r.I32();
    s.cursorScreenY = r.I32();
    s.overlayX = r.I32();
    s.overlayY = r.I32();

    bool terminated = false;
    // The text needs at least one zero unit, so that it ends inside its 1025 units.
    for (uint16_t unit : s.text) terminated = terminated || unit == 0;
    const bool valid = terminated && FlagsValid(reinterpret_cast<const uint8_t*>(&s.keys), sizeof s.keys) &&
                       FlagsValid(&s.mouseDown[0][0], sizeof s.mouseDown) &&
                       FlagsValid(&s.mouseReleased[0][0], sizeof s.mouseReleased) &&
                       FlagsValid(&s.mousePressed[0][0], sizeof s.mousePressed) &&
                       FlagsValid(s.wheelUp, sizeof s.wheelUp) && FlagsValid(s.wheelDown, sizeof s.wheelDown) &&
                       ButtonsValid(s.mouseButton) && ButtonsValid(s.mouseLastButton);
    if (!valid) return false;
    // The recorded position is where the mouse was: views, mouse_x and the at-cursor events
    // follow it during playback.
    s.mouseX[0] = s.overlayX;
    s.mouseY[0] = s.overlayY;
    state = s;
    return true;
}

void IO_RecordOpen(bool record, bool playback, const char* fileName) {
    IO_RecordClose();
    // Playback wins when both switches are given.
    s_mode = playback ? IORecordMode::PlayingBack : record ? IORecordMode::Recording : IORecordMode::None;
    s_recordsRead = 0;
    // The mode is set even when there is no file name. Writes and reads then do nothing, because
    // s_file stays null.
    if (s_mode == IORecordMode::None || fileName == nullptr || fileName[0] == '\0') return;
    s_fileName = fileName;
    s_file = std::fopen(fileName, s_mode == IORecordMode::PlayingBack ? "rb" : "w+b");
    if (s_file == nullptr) {
        g_DebugConsole->Output("Unable to open input record file %s\n", fileName);
        return;
    }
    // Unbuffered, together with the fflush after each write, so each record is on disk when the
    // step ends.
    std::setvbuf(s_file, nullptr, _IONBF, 0);
}

void IO_RecordClose() {
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
}

IORecordMode IO_RecordMode() {
    return s_mode;
}

bool IO_RecordFileOpen() {
    return s_file != nullptr;
}

void IO_WriteFrameRecord() {
    if (s_file == nullptr || s_mode != IORecordMode::Recording) return;
    uint8_t record[IO_RECORD_SIZE];
    IO_RecordEncode(IO_Current(), record);
    std::fwrite(record, 1, IO_RECORD_SIZE, s_file);
    std::fflush(s_file);
}

bool IO_ReadFrameRecord() {
    if (s_file == nullptr || s_mode != IORecordMode::PlayingBack) return false;
    uint8_t record[IO_RECORD_SIZE];
    const size_t got = std::fread(record, 1, IO_RECORD_SIZE, s_file);
    if (got == 0) {
        // The end of the file: the state keeps the last record.
        std::fclose(s_file);
        s_file = nullptr;
        return false;
    }
    // A partial record is not decoded; playback stops with a message instead.
    if (got < IO_RECORD_SIZE) {
        StopPlayback("the file ends inside the record");
        return false;
    }
    if (!IO_RecordDecode(record, IO_Current())) {
        StopPlayback("the record is damaged");
        return false;
    }
    ++s_recordsRead;
    return true;
}
