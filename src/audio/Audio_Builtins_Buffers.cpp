// The built-ins of buffer sounds, play queues, streams, recording and sync groups.
#include "audio/Audio_Buffer.h"
#include "audio/Audio_BuiltinArgs.h"
#include "audio/Audio_Builtins.h"
#include "audio/Audio_Queue.h"
#include "audio/Audio_Record.h"
#include "audio/Audio_Sync.h"

#include "core/Function_Table.h"

namespace {

using namespace audio_builtins;

// ---- buffer sounds, queues, streams ------------------------------------------------------

BUILTIN_ROUTINE(F_AudioCreateBufferSound) {
    // The count is tested before the first read, and six is the highest count in this table, since
    // the arguments go on in the order the script gave them.
    if (argc >= 6)
        SetNumber(result,
                  Audio_CreateBufferSound(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5)));
}
BUILTIN_ROUTINE(F_AudioFreeBufferSound) {
    // The outcome goes out as a bool here, while audio_destroy_stream hands out a number, so the
    // two releases differ in the kind of result a script gets.
    if (argc >= 1) SetBool(result, Audio_FreeBufferSound(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioCreatePlayQueue) {
    if (argc >= 3) SetNumber(result, Audio_CreatePlayQueue(I(args, 0), I(args, 1), I(args, 2)));
}
// Registered without arguments but given the queue id: without one nothing is freed.
BUILTIN_ROUTINE(F_AudioFreePlayQueue) {
    // The && keeps the argument from being read when argc is 0. SetBool stands outside that test,
    // so a call without an id still gets a definite false.
    SetBool(result, argc >= 1 && Audio_FreePlayQueue(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioQueueSound) {
    if (argc >= 4) SetNumber(result, Audio_QueueSound(I(args, 0), I(args, 1), I(args, 2), I(args, 3)));
}
BUILTIN_ROUTINE(F_AudioCreateStream) {
    // The argument is read as a string, unlike the numeric ones of the other built-ins here.
    if (argc >= 1) SetNumber(result, Audio_CreateStream(ZOGetString(args, 0)));
}
BUILTIN_ROUTINE(F_AudioDestroyStream) {
    if (argc >= 1) SetNumber(result, Audio_DestroyStream(I(args, 0)));
}

// ---- recording ---------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioGetRecorderCount) {
    // Uses no argument, so there is no count to test and the result is set on each call.
    SetNumber(result, Audio_GetRecorderCount());
}
BUILTIN_ROUTINE(F_AudioGetRecorderInfo) {
    if (argc >= 1) SetNumber(result, Audio_GetRecorderInfo(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioStartRecording) {
    if (argc >= 1) SetNumber(result, Audio_StartRecording(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioStopRecording) {
    // The table lists this routine without Guarded, so the argument count is the sole condition in
    // front of the call.
    if (argc >= 1) SetNumber(result, Audio_StopRecording(I(args, 0)));
}

// ---- sync groups -------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioCreateSyncGroup) {
    // The number becomes a flag by its sign: 1 gives true, 0 and -1 give false.
    if (argc >= 1) SetNumber(result, Audio_CreateSyncGroup(I(args, 0) > 0));
}
BUILTIN_ROUTINE(F_AudioPlayInSyncGroup) {
    if (argc >= 2) SetNumber(result, Audio_PlayInSyncGroup(I(args, 0), I(args, 1)));
}
BUILTIN_ROUTINE(F_AudioSyncGroupGetTrackPos) {
    if (argc >= 1) SetNumber(result, Audio_SyncGroupGetTrackPos(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioSyncGroupIsPlaying) {
    if (argc >= 1) SetBool(result, Audio_SyncGroupIsPlaying(I(args, 0)));
}

// The group operations without a result of their own give 0.
template <void (*Operation)(int32_t)>
BUILTIN_ROUTINE(GroupOperation) {
    // The operation is a template argument, so each one gets a routine of its own from this single
    // body. Without an id the operation is skipped.
    if (argc >= 1) Operation(I(args, 0));
    // Outside the if on purpose of the rule above: 0 is given even when no id came and nothing
    // ran.
    SetNumber(result, 0);
}

// Guarded is applied row by row, so a new row without it also runs under "-noaudio". Six rows
// share the GroupOperation body and differ just in the function they name.
const BuiltinImpl kAudioBufferBuiltins[] = {
    {"audio_create_buffer_sound", Guarded<F_AudioCreateBufferSound>},
    {"audio_free_buffer_sound", Guarded<F_AudioFreeBufferSound>},
    {"audio_create_play_queue", Guarded<F_AudioCreatePlayQueue>},
    {"audio_free_play_queue", Guarded<F_AudioFreePlayQueue>},
    {"audio_queue_sound", Guarded<F_AudioQueueSound>},
    {"audio_start_recording", Guarded<F_AudioStartRecording>},
    {"audio_stop_recording", F_AudioStopRecording},
    {"audio_get_recorder_count", Guarded<F_AudioGetRecorderCount>},
    {"audio_get_recorder_info", Guarded<F_AudioGetRecorderInfo>},
    {"audio_create_sync_group", Guarded<F_AudioCreateSyncGroup>},
    {"audio_destroy_sync_group", Guarded<GroupOperation<Audio_DestroySyncGroup>>},
    {"audio_play_in_sync_group", Guarded<F_AudioPlayInSyncGroup>},
    {"audio_start_sync_group", Guarded<GroupOperation<Audio_StartSyncGroup>>},
    {"audio_pause_sync_group", Guarded<GroupOperation<Audio_PauseSyncGroup>>},
    {"audio_resume_sync_group", Guarded<GroupOperation<Audio_ResumeSyncGroup>>},
    {"audio_stop_sync_group", Guarded<GroupOperation<Audio_StopSyncGroup>>},
    {"audio_sync_group_get_track_pos", Guarded<F_AudioSyncGroupGetTrackPos>},
    {"audio_sync_group_debug", Guarded<GroupOperation<Audio_SetSyncDebug>>},
    {"audio_sync_group_is_playing", Guarded<F_AudioSyncGroupIsPlaying>},
    {"audio_create_stream", Guarded<F_AudioCreateStream>},
    {"audio_destroy_stream", Guarded<F_AudioDestroyStream>},
};

} // namespace

BuiltinImplList AudioBuffer_Builtins() {
    // The table has static storage, so its rows exist for as long as the program can use the list.
    return MakeBuiltinImplList(kAudioBufferBuiltins);
}
