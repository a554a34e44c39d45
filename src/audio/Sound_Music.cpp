#include "audio/Sound_Music.h"

#include "audio/Audio_CD.h"
#include "audio/Audio_MediaPlayer.h"
#include "audio/Sound_Hardware.h"
#include "core/Console_Output.h"
#include "platform/File_SaveArea.h"

#include <cstdio>
#include <string>
#include <strings.h>

namespace {

constexpr size_t kCommandSize = 1024;

int32_t s_alias = 0;

// Sends a command of the open file; on failure logs `failure` with the error text (and the
// path when the format takes it). True on success.
bool Send(const char* command, char* reply, size_t size, const char* failure, const char* path = nullptr) {
    const uint32_t error = Mci_Send(command, reply, size);
    if (error == 0) return true;
    const std::string text = Mci_ErrorText(error);
    if (path != nullptr)
        g_DebugConsole->Output(failure, path, text.c_str());
    else
        g_DebugConsole->Output(failure, text.c_str());
    return false;
}

bool SendFormatted(const char* failure, const char* path, const char* format, auto... values) {
    char command[kCommandSize];
    std::snprintf(command, sizeof command, format, values...);
    char reply[kCommandSize] = {};
    return Send(command, reply, sizeof reply, failure, path);
}

// The reply of "status MediaFile<n> mode", or "" when the command fails.
std::string Mode() {
    char command[64];
    std::snprintf(command, sizeof command, "status MediaFile%d mode", s_alias);
    char reply[kCommandSize] = {};
    if (!Send(command, reply, sizeof reply, "error getting mp3 status - %s\n")) return "";
    return reply;
}

} // namespace

void MP3_Init() {}

void MP3_Shutdown() {
    MP3_Stop();
    // A file that played out stays open until now.
    MediaPlayer_CloseAll();
}

int32_t MP3_AliasNumber() {
    return s_alias;
}

void MP3_Play(const char* fileName, bool loop) {
    if (fileName == nullptr) return;
    std::string path = fileName;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) path = LoadSave_GameFolder() + path;
    // The open command with its quotes and alias must fit the command buffer.
    if (path.size() > kCommandSize - 64) {
        g_DebugConsole->Output("error opening mp3 file %s - %s\n", fileName, "the file name is too long");
        return;
    }
    ++s_alias;
    const char* p = path.c_str();
    SendFormatted("error opening mp3 file %s - %s\n", p, "open \"%s\" type mpegvideo alias MediaFile%d", p, s_alias);
    SendFormatted("error opening set file time format for %s - %s\n", p, "set MediaFile%d time format milliseconds",
                  s_alias);
    SendFormatted("error opening set file seek exactly for %s - %s\n", p, "set MediaFile%d seek exactly on", s_alias);
    SendFormatted("error playing file for %s - %s\n", p, loop ? "play MediaFile%d repeat" : "play MediaFile%d",
                  s_alias);
    const SoundHardware* backend = Sound_Backend();
    MP3_SetVolume(backend != nullptr ? backend->musicVolume : 1.0f);
}

void MP3_SetVolume(float volume) {
    if (s_alias == 0) return;
    const int32_t value = static_cast<int32_t>(volume * 1000.0f);
    char command[128];
    std::snprintf(command, sizeof command, "setaudio MediaFile%d volume to %d", s_alias, value);
    char reply[kCommandSize] = {};
    const uint32_t error = Mci_Send(command, reply, sizeof reply);
    if (error != 0)
        g_DebugConsole->Output("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(volume), value,
                               Mci_ErrorText(error).c_str());
}

bool MP3_IsPlaying() {
    if (s_alias == 0) return false;
    return strcasecmp(Mode().c_str(), "playing") == 0;
}

bool MP3_GetStatus() {
    if (s_alias == 0) return false;
    const std::string mode = Mode();
    return strcasecmp(mode.c_str(), "playing") == 0 || strcasecmp(mode.c_str(), "paused") == 0;
}

void MP3_Stop() {
    // A file that has played out stays open: the next one opens under the next alias.
    if (s_alias == 0 || !MP3_GetStatus()) return;
    SendFormatted("error stopping mp3 file seeking - %s\n", nullptr, "seek MediaFile%d to start", s_alias);
    SendFormatted("error stopping mp3 - %s\n", nullptr, "stop MediaFile%d", s_alias);
    SendFormatted("error closing mp3 - %s\n", nullptr, "close MediaFile%d", s_alias);
    s_alias = 0;
}

// The device streams the playing file: its buffers are refilled once a frame.
void MP3_Tick() {
    MediaPlayer_Tick();
}
