/*
 * Turns CD requests into command strings and sends them through a replaceable table of calls, by
 * default the media player. The CD functions share one static reply buffer: a command writes its
 * answer there and the next step reads it as a word, a number or a two-digit field, so a reply
 * must be read before another command is sent. The time format is state of the device as well:
 * functions that switch it to milliseconds set it back to tmsf afterwards.
 */
#include "audio/Audio_CD.h"

#include "audio/Audio_MediaPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCdReplySize = 20;
constexpr size_t kCommandReplySize = 256;

// The devices of this system: the MP3 player, and nothing else (no CD drive).
uint32_t SystemSend(const char* command, char* reply, size_t size) {
    return MediaPlayer_Command(command, reply, size);
}

std::string SystemErrorText(uint32_t error) {
    // This code is answered here, before the media player is asked; an empty text from the player
    // becomes the general message.
    if (error == MCI_NO_DEVICE) return "The multimedia device is not available on this system.";
    const std::string text = MediaPlayer_ErrorText(error);
    return text.empty() ? "Unknown MCI error." : text;
}

const MciCalls kSystemDevices = {SystemSend, SystemErrorText};
// Never null: Mci_SetCalls swaps null for the default, so the senders use it untested. The pointer
// is kept, not the table, so an installed table must outlive its use.
const MciCalls* s_calls = &kSystemDevices;

// The CD's reply buffer: kept between commands, as a failed command leaves it as it was.
char s_cdReply[kCdReplySize] = {};

void Cd(const char* command) {
    // The error code is dropped; callers judge by the reply text alone.
    Mci_Send(command, s_cdReply, sizeof s_cdReply);
}

template <typename... Values>
void CdFormat(const char* format, Values... values) {
    char command[256];
    std::snprintf(command, sizeof command, format, values...);
    Cd(command);
}

int32_t ReplyNumber() {
    // atoi reads leading digits and gives 0 for an empty or wordy reply: "12" gives 12, "true"
    // gives 0.
    return std::atoi(s_cdReply);
}

// A number of two digits at `at` of the reply (tt:mm:ss:ff); 0 where the reply is shorter.
int32_t ReplyField(size_t at) {
    // With "03:01:25:10", offset 0 gives 3, offset 3 gives 1 and offset 6 gives 25. Offset 6 needs
    // at least 8 characters.
    if (std::strlen(s_cdReply) < at + 2) return 0;
    const char digits[3] = {s_cdReply[at], s_cdReply[at + 1], '\0'};
    return std::atoi(digits);
}

bool ReplyIs(const char* text) {
    return std::strcmp(s_cdReply, text) == 0;
}

// "open cdaudio" and, when a CD is in, "status cdaudio mode".
bool ModeIs(const char* first, const char* second) {
    Cd("open cdaudio");
    // CD_Present overwrites the shared reply, so the mode must be asked after it.
    if (!CD_Present()) return false;
    Cd("status cdaudio mode");
    return ReplyIs(first) || (second != nullptr && ReplyIs(second));
}

} // namespace

void Mci_SetCalls(const MciCalls* calls) {
    s_calls = calls != nullptr ? calls : &kSystemDevices;
    // Clears the answer of the previous devices, which a refused command would otherwise leave to
    // be read.
    std::memset(s_cdReply, 0, sizeof s_cdReply);
}

uint32_t Mci_Send(const char* command, char* reply, size_t size) {
    // The installed send function therefore never sees a null pointer or a zero size.
    if (command == nullptr || reply == nullptr || size == 0) return MCI_NO_DEVICE;
    return s_calls->send(command, reply, size);
}

std::string Mci_ErrorText(uint32_t error) {
    return s_calls->errorText(error);
}

std::string MCI_Command(const char* command) {
    char reply[kCommandReplySize] = {};
    Mci_Send(command != nullptr ? command : "", reply, sizeof reply);
    // Ends the text even if a send function filled the whole buffer.
    reply[kCommandReplySize - 1] = '\0';
    return reply;
}

void CD_Init() {
    // Closing first drops a device left open, so the open that follows starts afresh.
    Cd("close cdaudio");
    Cd("open cdaudio");
}

bool CD_Present() {
    Cd("open cdaudio");
    Cd("status cdaudio media present");
    return ReplyIs("true");
}

int32_t CD_TrackCount() {
    Cd("open cdaudio");
    if (!CD_Present()) return 0;
    Cd("status cdaudio number of tracks");
    return ReplyNumber();
}

bool CD_IsPlaying() {
    return ModeIs("playing", nullptr);
}

bool CD_IsPaused() {
    // A stopped CD counts as paused too.
    return ModeIs("paused", "stopped");
}

int32_t CD_CurrentTrack() {
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CD_Present()) return 0;
    Cd("status cdaudio position");
    // In tmsf format the first field is the track: "05:01:25:10" gives 5.
    return ReplyField(0);
}

int32_t CD_Length() {
    Cd("open cdaudio");
    Cd("set cdaudio time format ms wait");
    int32_t length = 0;
    if (CD_Present()) {
        Cd("status cdaudio length wait");
        length = ReplyNumber();
    }
    // Runs with or without a CD, as the format was switched before the test for one.
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_TrackLength(int32_t track) {
    Cd("open cdaudio");
    // Tracks count from 1. Without a CD the count is 0, so any track is refused here, before the
    // time format is touched.
    if (track <= 0 || track > CD_TrackCount()) return 0;
    Cd("set cdaudio time format milliseconds wait");
    int32_t length = 0;
    if (CD_Present()) {
        CdFormat("status cdaudio length track %d", track);
        length = ReplyNumber();
    }
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_Position() {
    Cd("open cdaudio");
    Cd("set cdaudio time format milliseconds wait");
    int32_t position = 0;
    if (CD_Present()) {
        Cd("status cdaudio position");
        position = ReplyNumber();
    }
    Cd("set cdaudio time format tmsf wait");
    return position;
}

int32_t CD_TrackPosition() {
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CD_Present()) return 0;
    Cd("status cdaudio position");
    // Minutes and seconds within the track, frames ignored: "03:01:25:10" gives 60000 + 25000 =
    // 85000 ms.
    return ReplyField(3) * 60000 + ReplyField(6) * 1000;
}

void CD_Play(int32_t first, int32_t last) {
    if (!CD_Present()) return;
    Cd("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first < 1) first = 1;
    // "to" names where playing ends, so the start of the following track is given: tracks 2 to 4
    // of 10 become "from 2 to 5". The last track has no follower, so "to" is left out.
    if (last < CD_TrackCount())
        CdFormat("play cdaudio from %d to %d", first, last + 1);
    else
        CdFormat("play cdaudio from %d", first);
}

void CD_Stop() {
    if (CD_Present()) Cd("stop cdaudio");
}

void CD_Pause() {
    if (CD_Present()) Cd("pause cdaudio");
}

void CD_Resume() {
    // "play" without a start goes on from the current position.
    if (CD_Present()) Cd("play cdaudio");
}

void CD_SetPosition(int32_t milliseconds) {
    if (!CD_Present()) return;
    Cd("set cdaudio time format milliseconds wait");
    // A playing CD plays on from the new place; otherwise "seek" moves there without starting it.
    if (CD_IsPlaying())
        CdFormat("play cdaudio from %d", milliseconds);
    else
        CdFormat("seek cdaudio to %d", milliseconds);
    Cd("set cdaudio time format tmsf");
}

void CD_SetTrackPosition(int32_t milliseconds) {
    if (!CD_Present()) return;
    const int32_t track = CD_CurrentTrack();
    if (track <= 0) return;
    char position[64];
    // Fractions of a second are dropped: 85000 ms in track 3 becomes "3:1:25".
    std::snprintf(position, sizeof position, "%d:%d:%d", track, milliseconds / 60000, milliseconds % 60000 / 1000);
    Cd("set cdaudio time format tmsf wait");
    CdFormat(CD_IsPlaying() ? "play cdaudio from %s" : "seek cdaudio to %s", position);
    Cd("set cdaudio time format tmsf");
}

void CD_OpenDoor() {
    Cd("open cdaudio");
    // No test for a CD, since the door must also open on an empty drive.
    Cd("set cdaudio door open");
}

void CD_CloseDoor() {
    Cd("open cdaudio");
    Cd("set cdaudio door closed");
}
