// Input record files: the record layout, a recording made from queued window events played
// back into the same tables, and record files that end early or are damaged.
#include "Input_TestSupport.h"
#include "support/Console_Capture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace input_test;
using Record = std::array<uint8_t, IO_RECORD_SIZE>;

// Turns a state into a plain byte array, so that two states can be compared with == and a mismatch
// in one byte shows up. The array starts uninitialised, so the comparison relies on
// IO_RecordEncode filling the full IO_RECORD_SIZE bytes.
Record Encode(const IOCurrentState& state) {
    Record record;
    IO_RecordEncode(state, record.data());
    return record;
}

// Puts four bytes together with the lowest first, independent of the host's byte order and of
// alignment. The top byte is widened to uint32_t before the shift, because a byte of 128 or more
// shifted by 24 does not fit an int. The bytes F9 FF FF FF give 0xFFFFFFF9, which is -7.
int32_t I32At(const Record& r, size_t at) {
    return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) |
                                (static_cast<uint32_t>(r[at + 3]) << 24));
}

// The playback tests use this fixture in a fixed order: RecordRun writes `file` and keeps the
// states the steps saw, the test may replace the bytes with WriteFile, and StartRun(false, true)
// then reads the same path back. What playback puts into the current tables is compared with the
// kept states.
class InputRecord : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The process id keeps test processes that run side by side from sharing a folder and
        // overwriting each other's recording.
        folder = std::filesystem::temp_directory_path() / ("input_record_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        file = (folder / "run.rec").string();
    }
    void TearDown() override {
        InputTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Starts a run that records or plays back `file`.
    void StartRun(bool record, bool playback) {
        IO_ResetState();
        IOSettings settings;
        settings.record = record;
        settings.playback = playback;
        // The path is read at the moment of the call, so a test that wants another file assigns
        // `file` before StartRun.
        settings.inputFile = file;
        IO_Init(settings);
    }

    // Scripted window input, one list of events per step; the current state after each step.
    std::vector<Record> RecordRun() {
        StartRun(true, false);
        std::vector<Record> states;
        // Queues the events first, runs one step, then takes the snapshot. states[i] therefore
        // matches record i in the file, which the playback tests rely on.
        auto frame = [&](auto&& queue) {
            queue();
            Frame();
            states.push_back(Encode(IO_Current()));
        };
        frame([] {}); // the run's first step starts from the current tables
        frame([] {
            PushMotion(40, 50);
            PushKey(true, SDL_SCANCODE_Z);
            PushText("zq");
        });
        frame([] {
            PushButton(true, SDL_BUTTON_LEFT, 40, 50);
            PushWheel(1);
            PushKey(true, SDL_SCANCODE_LSHIFT);
        });
        frame([] {
            // The negative x proves that coordinates survive the file with their sign. Shift is
            // left held from the step before, so it is still down in the last record.
            PushMotion(-5, 700);
            PushKey(false, SDL_SCANCODE_Z);
            PushButton(false, SDL_BUTTON_LEFT, -5, 700);
            PushKey(true, SDL_SCANCODE_BACKSPACE);
        });
        // X goes down in the last step and is not released, which leaves a one-step pressed flag
        // in the final record for the end-of-file test to see cleared.
        frame([] { PushKey(true, SDL_SCANCODE_X); });
        // The recording is closed before the function returns, because callers go on to measure
        // the file or open it again.
        IO_RecordClose();
        return states;
    }

    // Opening for output cuts the old recording to nothing first. The stream closes when it leaves
    // scope, so the bytes are written out before a following StartRun opens the file.
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path folder;
    std::string file;
};

// The offsets are spelled out as numbers instead of taken from the structure, so a moved or
// resized field fails here. The values sit mostly in first or last elements, where a wrong table
// size or order would shift them. In both the key and mouse tables, released comes before pressed.
TEST_F(InputRecord, FieldsLieAtTheirOffsets) {
    IOCurrentState& s = IO_Current();
    s.lastChar = 0x1234;
    s.text[0] = 'h';
    s.text[1024] = 0xBEEF; // the whole buffer, also past the terminator
    s.lastKey = 90;
    s.key = -7;
    s.keys.down[255] = 1;
    s.keys.released[1] = 1;
    s.keys.pressed[2] = 1;
    s.mouseLastButton[9] = 3;
    s.mouseButton[0] = 2;
    s.mouseDown[9][2] = 1;
    s.mouseReleased[0][1] = 1;
    s.mousePressed[1][0] = 1;
    s.wheelUp[3] = 1;
    s.wheelDown[9] = 1;
    s.cursorScreenX = 1000;
    s.cursorScreenY = -1;
    s.overlayX = 321;
    s.overlayY = -654;
    const Record r = Encode(s);
    EXPECT_EQ(r[0] | (r[1] << 8), 0x1234);
    EXPECT_EQ(r[2], 'h');
    // Text starts at byte 2 with two bytes per unit, so unit 1024 lies at 2 + 2048 = 2050. The
    // buffer of 1025 units ends at 2052, where the last key begins.
    EXPECT_EQ(r[2 + 2048] | (r[2 + 2049] << 8), 0xBEEF);
    EXPECT_EQ(I32At(r, 2052), 90);
    EXPECT_EQ(I32At(r, 2056), -7);
    EXPECT_EQ(r[2060 + 255], 1);
    EXPECT_EQ(r[2316 + 1], 1);
    EXPECT_EQ(r[2572 + 2], 1);
    // Four bytes per device: device 9 lies 9 * 4 = 36 bytes in, and its value ends at 2868, where
    // mouseButton starts.
    EXPECT_EQ(I32At(r, 2828 + 36), 3);
    EXPECT_EQ(I32At(r, 2868), 2);
    // The button tables go device by device with three buttons for each, so [9][2] is byte 9 * 3 +
    // 2 = 29, the last of 30.
    EXPECT_EQ(r[2908 + 29], 1);
    EXPECT_EQ(r[2938 + 1], 1);
    EXPECT_EQ(r[2968 + 3], 1);
    EXPECT_EQ(r[2998 + 3], 1);
    EXPECT_EQ(r[3008 + 9], 1);
    // 3018 is not a multiple of four, so the fields are packed without padding and have to be read
    // byte by byte.
    EXPECT_EQ(I32At(r, 3018), 1000);
    EXPECT_EQ(I32At(r, 3022), -1);
    EXPECT_EQ(I32At(r, 3026), 321);
    EXPECT_EQ(I32At(r, 3030), -654);
}

TEST_F(InputRecord, PlaybackRestoresEveryStepByteForByte) {
    const std::vector<Record> recorded = RecordRun();
    // The file holds the records and nothing else, with no header or trailer, so its size is the
    // step count times the record size.
    ASSERT_EQ(std::filesystem::file_size(file), recorded.size() * IO_RECORD_SIZE);
    // The state the steps saw is not trivial.
    EXPECT_NE(recorded[1], recorded[2]);
    EXPECT_NE(recorded[3], recorded[4]);

    StartRun(false, true);
    for (size_t step = 0; step < recorded.size(); ++step) {
        // Live input during playback is never merged.
        PushKey(true, SDL_SCANCODE_C);
        PushMotion(1, 1);
        Frame();
        EXPECT_EQ(Encode(IO_Current()), recorded[step]) << "step " << step;
        EXPECT_FALSE(IO_KeyDown('C'));
    }
    // The recorded position moves the mouse itself: views and mouse_x read it.
    EXPECT_EQ(IO_GetMouseRawX(0), -5);
    EXPECT_EQ(IO_GetMouseRawY(0), 700);
}

TEST_F(InputRecord, AtTheEndTheLastRecordStaysWithoutItsOneStepFlags) {
    const std::vector<Record> recorded = RecordRun();
    StartRun(false, true);
    for (size_t step = 0; step < recorded.size(); ++step) Frame();
    // The five records are used up by now, so the next Frame finds the end of the file with a live
    // key waiting.
    PushKey(true, SDL_SCANCODE_C);
    Frame();
    EXPECT_TRUE(IO_KeyDown(16));      // Shift was held in the last record
    EXPECT_TRUE(IO_KeyDown('X'));     // X went down in the last record:
    EXPECT_FALSE(IO_KeyPressed('X')); // its one-step flag is cleared
    EXPECT_FALSE(IO_KeyDown('C'));    // and still no live input
    EXPECT_FALSE(IO_RecordFileOpen());
}

TEST_F(InputRecord, AShortOrDamagedRecordStopsPlaybackWithAMessage) {
    const std::vector<Record> recorded = RecordRun();
    std::vector<uint8_t> bytes;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 5 * IO_RECORD_SIZE);

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // Two good records, then a bad third one.
    const size_t third = 2 * IO_RECORD_SIZE;
    // Keeps two whole records and the first 100 bytes of the third, whose zero-based number is the
    // 2 in the expected message.
    std::vector<uint8_t> shortFile(bytes.begin(), bytes.begin() + third + 100);
    std::vector<uint8_t> badFlag(bytes.begin(), bytes.begin() + third + IO_RECORD_SIZE);
    // 2060 is where the key-down flags start. A flag is 0 or 1, so 7 marks the record as damaged.
    badFlag[third + 2060 + 'Q'] = 7;
    std::vector<uint8_t> badButton = badFlag;
    // Takes back the damage copied from badFlag, since Q was not pressed in the recording. The
    // button value is then the sole fault in this copy.
    badButton[third + 2060 + 'Q'] = 0;
    badButton[third + 2868] = 9;
    std::vector<uint8_t> noTerminator = badButton;
    noTerminator[third + 2868] = 0;
    // 2050 bytes cover the 1025 text units. Each unit becomes 0x6161, so there is no zero unit
    // left to end the text.
    for (size_t i = 0; i < 2050; ++i) noTerminator[third + 2 + i] = 'a';
    const Case cases[] = {
        {"short", shortFile, "the file ends inside the record"},
        {"flag byte 7", badFlag, "the record is damaged"},
        {"mouse button 9", badButton, "the record is damaged"},
        {"text without end", noTerminator, "the record is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.file);
        // Created before StartRun and once per case, so the message searched for below belongs to
        // this case alone.
        ConsoleCapture console;
        StartRun(false, true);
        Frame();
        Frame();
        // The two good records still play normally; the bad one is met by the third Frame, not
        // when the file is opened.
        EXPECT_EQ(Encode(IO_Current()), recorded[1]);
        Frame();
        EXPECT_NE(console.debug.text.find("stops at record 2: " + std::string(c.reason)), std::string::npos)
            << console.debug.text;
        EXPECT_FALSE(IO_RecordFileOpen());
        // The state of the last good record stays (without its one-step flags).
        EXPECT_TRUE(IO_KeyDown('Z'));
        EXPECT_FALSE(IO_KeyPressed('Z'));
        EXPECT_EQ(Text(), "zq");
    }
}

TEST_F(InputRecord, PlaybackWithoutAFileSeesNoInputAtAll) {
    file = (folder / "missing.rec").string();
    ConsoleCapture console;
    StartRun(true, true); // both switches: playback wins
    // The mode stays PlayingBack although no file could be opened. That is why the key pushed
    // below is dropped instead of falling back to live input.
    EXPECT_EQ(IO_RecordMode(), IORecordMode::PlayingBack);
    EXPECT_NE(console.debug.text.find("missing.rec"), std::string::npos);
    Frame();
    PushKey(true, SDL_SCANCODE_Z);
    Frame();
    EXPECT_FALSE(IO_KeyDown('Z'));
}

TEST_F(InputRecord, RecordingWithoutAFileKeepsTheLiveInput) {
    // The parent folder does not exist, so the recording cannot be created. Unlike a failed
    // playback, the run carries on with live input.
    file = (folder / "no_such_folder" / "run.rec").string();
    ConsoleCapture console;
    StartRun(true, false);
    Frame();
    PushKey(true, SDL_SCANCODE_Z);
    Frame();
    EXPECT_TRUE(IO_KeyDown('Z'));
}

} // namespace
