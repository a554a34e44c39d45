// Recording. This machine has no capture device (and OpenAL's null and loopback back ends
// capture nothing), so the tests install a stand-in at the capture calls: two devices whose
// rings the test fills with a known ramp of samples.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Record.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace audio_test;

struct FakeDevice {
    std::string name;
    bool started = false;
    int32_t waiting = 0;
    // Reads carry on from here, so a lost or repeated sample shows up as a shift in every later
    // value.
    int16_t next = 0; // the next sample of the ramp
};

struct FakeCapture {
    // Names are packed one after another, each ended by a zero, and an empty name ends the list.
    // The literal's own terminator supplies that last zero.
    const char* list = "Mic A\0Mic B\0";
    // Each device is held by pointer, because its address is handed out as the device handle and
    // must not move when the vector grows. Closing a device leaves it here, so indexes follow the
    // order of opening.
    std::vector<std::unique_ptr<FakeDevice>> open;
    std::vector<std::string> calls;
    bool refuse = false;
};
// The lambdas in kFake capture nothing, so their state has to be global, and SetUp has to reset
// it.
FakeCapture g_capture;

FakeDevice* Device(void* device) {
    return static_cast<FakeDevice*>(device);
}

// The entries are matched by position: list, open, start, stop, close, samples waiting, read.
// Their order must follow the members of AudioCaptureCalls.
const AudioCaptureCalls kFake = {
    [] { return g_capture.list; },
    [](const char* name, uint32_t rate, int32_t format, int32_t samples) -> void* {
        g_capture.calls.push_back(std::string("open ") + name);
        // A ring of 32000 samples at 16000 Hz holds two seconds. These are EXPECT checks because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(rate, 16000u);
        EXPECT_EQ(format, AL_FORMAT_MONO16);
        EXPECT_EQ(samples, 32000);
        // The call is logged before the refusal, so a failed open is still found in calls.
        if (g_capture.refuse) return nullptr;
        g_capture.open.push_back(std::make_unique<FakeDevice>());
        g_capture.open.back()->name = name;
        return g_capture.open.back().get();
    },
    [](void* device) { Device(device)->started = true; },
    [](void* device) {
        g_capture.calls.push_back("stop " + Device(device)->name);
        Device(device)->started = false;
    },
    [](void* device) { g_capture.calls.push_back("close " + Device(device)->name); },
    [](void* device) { return Device(device)->waiting; },
    [](void* device, void* out, int32_t count) {
        FakeDevice* fake = Device(device);
        // Taking more than is waiting would drive the count below zero. The count is in samples,
        // so out must have room for twice as many bytes.
        EXPECT_LE(count, fake->waiting);
        auto* samples = static_cast<int16_t*>(out);
        for (int32_t i = 0; i < count; ++i) samples[i] = fake->next++;
        fake->waiting -= count;
    },
};

struct RecordEvent {
    int32_t sub;
    double buffer, channel, length;
    std::vector<int16_t> samples;
    int used;
};
std::vector<RecordEvent> g_captureEvents;

// Runs while the event is being raised and copies the samples out, because the buffer is gone
// afterwards. If no buffer has the id, used stays -1 and samples stays empty.
void CaptureRecord(int32_t sub, int32_t map) {
    RecordEvent event{sub, MapNumber(map, "buffer_id"), MapNumber(map, "channel_index"), MapNumber(map, "data_len"), {},
                      -1};
    if (IBuffer* buffer = Buffer_Get(static_cast<int>(event.buffer))) {
        event.used = buffer->GetUsedSize();
        // The size is in bytes and a sample takes two: 3202 bytes give 1601 samples.
        event.samples.resize(static_cast<size_t>(buffer->GetSize() / 2));
        std::memcpy(event.samples.data(), buffer->GetData(), event.samples.size() * 2);
    }
    g_captureEvents.push_back(event);
}

class Recording : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_capture.open.clear();
        g_capture.calls.clear();
        g_capture.refuse = false;
        g_capture.list = "Mic A\0Mic B\0";
        g_captureEvents.clear();
        Audio_SetCaptureCalls(&kFake);
        ASSERT_TRUE(Start());
    }
    // Recorders still running at the end of a test are freed while the fake calls are installed,
    // since their devices were opened through them.
    void TearDown() override {
        Audio_FreeRecorders();
        Audio_SetCaptureCalls(nullptr);
        AudioTest::TearDown();
        Buffer_FreeTable();
    }
    // Clears the earlier events first, so the result holds only what this call raised.
    std::vector<RecordEvent> Raise() {
        g_captureEvents.clear();
        Async_ProcessRequests(CaptureRecord);
        return g_captureEvents;
    }
};

TEST_F(Recording, TheDeviceListIsReadWhenCountedAndDescribesEachDevice) {
    // Not read yet: every device index is refused.
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_NE(DebugText().find("audio_start_recording: device 0 not available\n"), std::string::npos);
    EXPECT_EQ(Audio_GetRecorderCount(), 2);
    const int32_t info = Audio_GetRecorderInfo(1);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapText(info, "name"), "Mic B");
    EXPECT_EQ(MapNumber(info, "index"), 1);
    EXPECT_EQ(MapNumber(info, "data_format"), 4);
    EXPECT_EQ(MapNumber(info, "sample_rate"), 16000);
    EXPECT_EQ(MapNumber(info, "channels"), 0);
    DS_MapDestroy(info);
    struct Case {
        int32_t device;
        const char* infoLine;
        const char* startLine;
    };
    // With two devices attached, index 2 equals the count and gets other messages than the indexes
    // beyond it or below zero.
    const Case cases[] = {
        {2, "audio_get_recorder_info: device 2 no longer attached\n",
         "audio_start_recording: device 2 not available\n"},
        {3, "audio_get_recorder_info: device 3 not available\n", "audio_start_recording: device 3 out of range\n"},
        {-1, "audio_get_recorder_info: device -1 not available\n", "audio_start_recording: device -1 out of range\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Audio_GetRecorderInfo(c.device), -1);
        EXPECT_EQ(Audio_StartRecording(c.device), -1);
        EXPECT_NE(DebugText().find(c.infoLine), std::string::npos) << c.infoLine;
        EXPECT_NE(DebugText().find(c.startLine), std::string::npos) << c.startLine;
    }
    // No refusal above got as far as opening a device.
    EXPECT_TRUE(g_capture.calls.empty());
}

TEST_F(Recording, RecordersTakeSlotsAndStopByRecorderIndex) {
    ASSERT_EQ(Audio_GetRecorderCount(), 2);
    // The result is the recorder's slot: device 1 takes slot 0 and device 0 then takes slot 1.
    EXPECT_EQ(Audio_StartRecording(1), 0);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_NE(DebugText().find("audio_start_recording: device 1 already recording\n"), std::string::npos);
    EXPECT_EQ(Audio_StartRecording(0), 1);
    ASSERT_EQ(g_capture.open.size(), 2u);
    EXPECT_TRUE(g_capture.open[0]->started);
    // The recorder index, not the device index.
    EXPECT_EQ(Audio_StopRecording(0), 0);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_NE(DebugText().find("audio_stop_recording : recorder 0 is not currently recording\n"), std::string::npos);
    // The second start of device 1 left no open here, so it was refused before the capture calls
    // were reached.
    const std::vector<std::string> calls = {"open Mic B", "open Mic A", "stop Mic B", "close Mic B"};
    EXPECT_EQ(g_capture.calls, calls);
    // The emptied slot is taken by the next start.
    EXPECT_EQ(Audio_StartRecording(1), 0);
    // Recorder 0 is stopped first. Otherwise device 1 would be refused as already recording and
    // the failing open would not be reached.
    g_capture.refuse = true;
    Audio_StopRecording(0);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_NE(DebugText().find("audio_start_recording : Unable to open recording device 'Mic B'\n"), std::string::npos);
}

TEST_F(Recording, TheTickDeliversMoreThanATenthOfASecondAsABufferWithEvent73) {
    // Counting also reads the device list, without which both starts would be refused.
    ASSERT_EQ(Audio_GetRecorderCount(), 2);
    // This recorder's ring stays empty, so the single event expected below can only come from the
    // other one.
    Audio_StartRecording(0);
    const int32_t recorder = Audio_StartRecording(1);
    ASSERT_EQ(recorder, 1);
    FakeDevice& device = *g_capture.open[1];
    struct Case {
        int32_t waiting;
        bool delivered;
    };
    // 1600 samples are exactly a tenth of a second at 16000 Hz: not more than it.
    const Case cases[] = {{1000, false}, {1600, false}, {1601, true}, {2000, true}};
    // The ramp value the next delivery must begin with. Undelivered samples are not read, so it
    // moves only on delivery: 0 for the 1601 samples, then 1601 for the 2000.
    int16_t first = 0;
    for (const Case& c : cases) {
        device.waiting = c.waiting;
        Tick();
        const std::vector<RecordEvent> events = Raise();
        if (!c.delivered) {
            EXPECT_TRUE(events.empty()) << c.waiting;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.waiting;
        const RecordEvent& event = events[0];
        EXPECT_EQ(event.sub, AUDIO_RECORD_EVENT);
        EXPECT_EQ(event.channel, recorder);
        EXPECT_EQ(event.length, c.waiting * 2);
        EXPECT_EQ(event.used, c.waiting * 2);
        ASSERT_EQ(event.samples.size(), static_cast<size_t>(c.waiting));
        for (int32_t i = 0; i < c.waiting; ++i)
            ASSERT_EQ(event.samples[static_cast<size_t>(i)], static_cast<int16_t>(first + i)) << i;
        first = static_cast<int16_t>(first + c.waiting);
        EXPECT_EQ(device.waiting, 0);
        // The buffer lives only while the event runs.
        EXPECT_EQ(Buffer_Get(static_cast<int>(event.buffer)), nullptr);
    }
}

} // namespace
