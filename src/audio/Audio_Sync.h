// Sync groups as game code sees them: the checks made before a sound joins a group, the
// forwarding of the other operations to the Ogg manager's groups (Audio_SyncThread.h), and the
// group's debug display. A group's id is its slot in the manager's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t AUDIO_DEBUG_SYNC = 32;

int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t group);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
float Audio_SyncGroupGetTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
// The sound's slot in the group, or -1 when it cannot join (no sound, not streamed or
// compressed, its audio group not loaded, its file not found, the group full); 0 when the
// group does not exist.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
// -1 switches the display off; any other id shows that group (and replaces every other
// display of the overlay).
void Audio_SetSyncDebug(int32_t group);

// One line of the sync-group display: its row (0 at y = 100, one line height each), its text
// and its colour (0xAARRGGBB).
struct AudioSyncDebugLine {
    int32_t row;
    std::string text;
    uint32_t colour;
    // The buffer line: one box per queued buffer before the text, and the play position's
    // marker in the first box (pixels into it; -1 none).
    int32_t boxes = 0;
    int32_t markerX = -1;
};
// What the display shows this frame; drawing it is the debug overlay's.
std::vector<AudioSyncDebugLine> Audio_SyncDebugLines();
