// Leaderboards: the table of found (or being found) leaderboards, the queue of requests that
// wait for a find, and the handlers of finds, uploads and downloads.
//
// Every request ends in an answer for the script: an SDK call that gives no call handle, or a
// find that cannot start, fails its request at once (an upload event with success 0, a
// download event with status -1) instead of leaving it waiting for ever.
#include "steam/Steam_Leaderboards.h"

#include "core/Console_Output.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"
#include "steam/Steam_LeaderboardText.h"
#include "steam/Steam_Text.h"
#include "steam/Steam_UserStats.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The most bytes of a buffer that go out with a score: 256 bytes make 64 detail words.
constexpr int32_t kLeaderboardMaxDetailBytes = 256;

// A leaderboard that has been asked for by name. The record is added before its find starts; until
// found is set, the handle stays 0 and requests for the name wait in the queue. A find that fails
// removes the record, so a later request starts a new one.
struct LeaderboardRecord {
    SteamLeaderboard_t handle = 0;
    std::string name; // at most LEADERBOARD_NAME_SIZE bytes
    bool found = false;
    // Marks that a find-or-create was started, so that a repeated create does not send another.
    bool createRequested = false;
};

// An upload or download held back until its leaderboard is found. Uploads fill score, postId and
// details; downloads fill type, start, end and request.
struct LeaderboardRequest {
    std::string name;
    bool isPost = false;
    int32_t type = 0;
    int32_t score = 0;
    int32_t start = 0;
    int32_t end = 0;
    // The queue only points at this record and does not delete it.
    HTTP_REQ_CONTEXT* request = nullptr; // downloads
    int32_t postId = 0;
    std::vector<int32_t> details;
};

std::vector<LeaderboardRecord> s_leaderboardRecords;
std::vector<LeaderboardRequest> s_leaderboardQueue; // the head (newest) first
int32_t s_leaderboardNextPostId = 1;

std::string Leaderboard_BoardName(const char* name) {
    return Steam_Text(name, LEADERBOARD_NAME_SIZE);
}

// The pointer is good only until the table changes: adding a record can reallocate the vector, and
// removing one moves another record into its place.
LeaderboardRecord* Leaderboard_FindRecord(const std::string& name) {
    for (LeaderboardRecord& record : s_leaderboardRecords)
        if (record.name == name) return &record;
    return nullptr;
}

void Leaderboard_AddRecord(const std::string& name, bool createRequested) {
    s_leaderboardRecords.push_back({0, name, false, createRequested});
}

// The last record moves into the hole.
void Leaderboard_RemoveRecord(const std::string& name) {
    for (size_t i = 0; i < s_leaderboardRecords.size(); ++i) {
        if (s_leaderboardRecords[i].name != name) continue;
        // The test avoids moving the last record onto itself.
        if (i + 1 < s_leaderboardRecords.size()) s_leaderboardRecords[i] = std::move(s_leaderboardRecords.back());
        s_leaderboardRecords.pop_back();
        return;
    }
}

bool Leaderboard_FoundHandle(const std::string& name, SteamLeaderboard_t* handle) {
    for (const LeaderboardRecord& record : s_leaderboardRecords) {
        // A record whose find is still under way counts as absent, and *handle is then left as it
        // was.
        if (record.name != name || !record.found) continue;
        *handle = record.handle;
        return true;
    }
    return false;
}

std::string Leaderboard_Name(SteamLeaderboard_t handle) {
    ISteamUserStats* stats = Steam_Api().userStats;
    return stats != nullptr ? Steam_Text(stats->GetLeaderboardName(handle), LEADERBOARD_NAME_SIZE) : std::string();
}

// ---- download records ----------------------------------------------------------------------

HTTP_REQ_CONTEXT* Leaderboard_PendingRequest(int32_t id) {
    // Held while the list is walked. Download handlers keep an id instead of a pointer and look
    // the record up again, so an answer that comes after the record has left the list gets null
    // here.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    for (HTTP_REQ_CONTEXT* record = Async_PendingHead(); record != nullptr; record = record->next)
        if (record->id == id) return record;
    return nullptr;
}

// The download's event will report status -1.
void Leaderboard_FailDownload(HTTP_REQ_CONTEXT* record) {
    if (record == nullptr) return;
    // Leaderboard_DownloadToMap chooses its failure form by this negative value, so it is written
    // before the record is marked as done.
    record->httpStatus = -1;
    record->status = ASYNC_STATUS_DONE;
}

// Handed to the record as its release function. The block was made with new in
// SteamStats_DownloadScores, and clearing the pointer keeps a second call from deleting it again.
void Leaderboard_FreeDownloadBlock(HTTP_REQ_CONTEXT* record) {
    delete static_cast<LeaderboardDownload*>(record->userData);
    record->userData = nullptr;
}

// Runs for each entry while the event's text is built, so the names are those Steam gives at that
// moment, not when the scores arrived. Without the friends interface a name is empty.
std::string Leaderboard_PersonaName(CSteamID user, void*) {
    ISteamFriends* friends = Steam_Api().friends;
    return friends != nullptr ? Steam_Text(friends->GetFriendPersonaName(user), LEADERBOARD_NAME_SIZE) : std::string();
}

// ---- upload events -------------------------------------------------------------------------

void Leaderboard_PostUploadEvent(const std::string& name, bool success, bool updated, int32_t postId, int32_t score) {
    // Answered uploads and uploads that could not be sent both end here, so the script finds the
    // same keys in either case.
    const int32_t map = DS_MapCreate();
    DS_MapAddString(map, "event_type", "leaderboard_upload");
    DS_MapAddString(map, "lb_name", name.c_str());
    DS_MapAddReal(map, "success", success ? 1 : 0);
    DS_MapAddReal(map, "updated", updated ? 1 : 0);
    DS_MapAddReal(map, "post_id", postId);
    DS_MapAddReal(map, "score", score);
    Async_PostEvent(map, STEAM_ASYNC_EVENT);
}

// An upload that could not be sent.
void Leaderboard_FailUpload(const std::string& name, int32_t postId, int32_t score) {
    g_DebugConsole->Output("Failed to upload score %d to \"%s\"\n", score, name.c_str());
    Leaderboard_PostUploadEvent(name, false, false, postId, score);
}

// ---- handlers ------------------------------------------------------------------------------

class CLeaderboardUploadHandler final : public SteamRequest {
public:
    // Keeps the number that SteamStats_UploadScore returned, by which the script can match the
    // event to its call.
    explicit CLeaderboardUploadHandler(int32_t postId) : postId_(postId) {}

    void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure) {
        const std::string name = Leaderboard_Name(result->leaderboard);
        // Success needs both a working transfer and Steam's acceptance, and updated needs a
        // changed score on top. A score that does not beat the stored one under keep-best gives
        // success 1 and updated 0.
        const bool success = result->success != 0 && !ioFailure;
        const bool updated = success && result->scoreChanged != 0;
        if (ioFailure) {
            g_DebugConsole->Output("IO Error uploading score %d to \"%s\"\n", result->score, name.c_str());
        } else if (result->success == 0) {
            g_DebugConsole->Output("Failed to upload score %d to \"%s\"\n", result->score, name.c_str());
        } else if (updated) {
            g_DebugConsole->Output("uploaded score %d to lb %s - score was updated\n", result->score, name.c_str());
        } else {
            g_DebugConsole->Output("uploaded score %d to lb %s - score was not updated\n", result->score, name.c_str());
        }
        Leaderboard_PostUploadEvent(name, success, updated, postId_, result->score);
        // No member may be used after this. CCallResult::Run touches nothing of its own once the
        // handler has been called, which is what allows the object to be destroyed from inside it.
        delete this;
    }

    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> result;

private:
    int32_t postId_;
};

// Carries the answer of one download into the block of its pending record and then deletes itself.
// If the answer will not come because of a shutdown, Abandon marks the record as failed instead.
class CLeaderboardDownloadHandler final : public SteamRequest {
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : requestId_(requestId) {}

    void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
        HTTP_REQ_CONTEXT* record = Leaderboard_PendingRequest(requestId_);
        // Without a record there is no block to fill, so only the handler itself is left to free.
        if (record == nullptr) {
            g_DebugConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
            delete this;
            return;
        }
        // Leaderboard_DownloadToMap takes 0 or more as good and a negative value as failed. On an
        // I/O failure the result is not read, which is why Steam_ArmOrFail can send an empty
        // structure down the same path.
        record->httpStatus = 1;
        if (ioFailure) {
            record->httpStatus = -1;
            g_DebugConsole->Output("Download leaderboard scores: IO Failure\n");
        } else {
            Fill(*static_cast<LeaderboardDownload*>(record->userData), *result);
        }
        // Set last, so that the record is not marked as done while its block is still being
        // filled.
        record->status = ASYNC_STATUS_DONE;
        delete this;
    }
    // Leaves the object alive, because SteamRequests_AbandonAll deletes it right afterwards. A
    // record that is already gone is ignored by Leaderboard_FailDownload.
    void Abandon() override { Leaderboard_FailDownload(Leaderboard_PendingRequest(requestId_)); }

    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> result;

private:
    static void Fill(LeaderboardDownload& block, const LeaderboardScoresDownloaded_t& result) {
        // An answer of 250 entries is cut to 100, and a negative count becomes 0.
        block.count = std::clamp(result.entryCount, 0, LEADERBOARD_MAX_ENTRIES);
        block.leaderboard = result.leaderboard;
        const std::string name = Leaderboard_Name(result.leaderboard);
        // A shorter name is followed by zeros, but one of the full 128 bytes has no terminator;
        // readers must go through Steam_FieldText.
        std::memset(block.name, 0, sizeof block.name);
        std::memcpy(block.name, name.data(), name.size());
        g_DebugConsole->Output("got scores for lb:%s %d entries\n", name.c_str(), block.count);
        ISteamUserStats* stats = Steam_Api().userStats;
        for (int32_t i = 0; i < block.count; ++i) {
            LeaderboardEntry_t& entry = block.entries[i];
            LeaderboardDetails& details = block.details[i];
            // Steam writes the details straight into the block. An entry that cannot be read keeps
            // its place as an empty one, so the entries after it do not shift and its detail count
            // comes out as 0.
            if (stats == nullptr || !stats->GetDownloadedLeaderboardEntry(result.entries, i, &entry, details.values,
                                                                          STEAM_LEADERBOARD_MAX_DETAILS)) {
                entry = LeaderboardEntry_t{};
            }
            // Keeps the count within the values array, whatever number the entry reports.
            details.count = std::clamp(entry.detailCount, 0, STEAM_LEADERBOARD_MAX_DETAILS);
        }
    }

    int32_t requestId_;
};

// Sends an upload to a found leaderboard.
void Leaderboard_SendUpload(SteamLeaderboard_t handle, const std::string& name, int32_t method, int32_t score,
                            const std::vector<int32_t>& details, int32_t postId) {
    ISteamUserStats* stats = Steam_Api().userStats;
    // A missing interface gives 0 as well, so it shares the failure path of a call that gave no
    // handle.
    const SteamAPICall_t call =
        stats != nullptr
            ? stats->UploadLeaderboardScore(handle, method, score, details.empty() ? nullptr : details.data(),
                                            static_cast<int32_t>(details.size()))
            : 0;
    if (call == 0) {
        Leaderboard_FailUpload(name, postId, score);
        return;
    }
    // Nothing else owns the handler: OnScoreUploaded frees it, or SteamRequests_AbandonAll does at
    // shutdown.
    auto* handler = new CLeaderboardUploadHandler(postId);
    handler->result.Set(call, handler, &CLeaderboardUploadHandler::OnScoreUploaded);
}

// Sends a download to a found leaderboard.
void Leaderboard_SendDownload(SteamLeaderboard_t handle, HTTP_REQ_CONTEXT* record, int32_t type, int32_t start,
                              int32_t end) {
    ISteamUserStats* stats = Steam_Api().userStats;
    const SteamAPICall_t call = stats != nullptr ? stats->DownloadLeaderboardEntries(handle, type, start, end) : 0;
    // Made even when the call gave no handle: Steam_ArmOrFail then runs OnScoresDownloaded at once
    // as an I/O failure, which fails the record and deletes the handler. The handler must not be
    // used after that call.
    auto* handler = new CLeaderboardDownloadHandler(record->id);
    Steam_ArmOrFail(handler, handler->result, call, &CLeaderboardDownloadHandler::OnScoresDownloaded);
}

void Leaderboard_SendRequest(const LeaderboardRequest& request, SteamLeaderboard_t handle) {
    if (request.isPost) {
        g_DebugConsole->Output("Sending queued LB post: %s, %d \n", Leaderboard_Name(handle).c_str(), request.score);
        // A queued upload always keeps the best score.
        Leaderboard_SendUpload(handle, request.name, STEAM_LEADERBOARD_KEEP_BEST, request.score, request.details,
                               request.postId);
        return;
    }
    g_DebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", request.name.c_str(), request.request->id,
                           request.type, request.start, request.end);
    Leaderboard_SendDownload(handle, request.request, request.type, request.start, request.end);
}

// Sends each queued request whose leaderboard is found by now and keeps the others in their order.
// The queue is newest first, so if A was queued before B for the same leaderboard, B goes out
// first.
void Leaderboard_SendQueued() {
    std::vector<LeaderboardRequest> waiting;
    std::vector<LeaderboardRequest> queue = std::move(s_leaderboardQueue);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    s_leaderboardQueue.clear();
    for (LeaderboardRequest& request : queue) {
        SteamLeaderboard_t handle = 0;
        if (Leaderboard_FoundHandle(request.name, &handle))
            Leaderboard_SendRequest(request, handle);
        else
            waiting.push_back(std::move(request));
    }
    s_leaderboardQueue = std::move(waiting);
}

// Queued downloads of the leaderboard fail; queued uploads vanish.
void Leaderboard_DropQueued(const std::string& name) {
    std::erase_if(s_leaderboardQueue, [&name](const LeaderboardRequest& request) {
        if (request.name != name) return false;
        if (!request.isPost) Leaderboard_FailDownload(request.request);
        return true;
    });
}

// Ends a find that led to nothing. With the record gone, the next request for this name starts a
// new find instead of joining the queue.
void Leaderboard_NotFound(const std::string& name) {
    g_DebugConsole->Output("Failed to find leaderboard \"%s\"\n", name.c_str());
    Leaderboard_DropQueued(name);
    Leaderboard_RemoveRecord(name);
}

// Holds all the arguments of a find, so that the same call can be sent again after an I/O failure.
// The object deletes itself once an answer is final, but lives on when a retry has armed it again.
class CLeaderboardFindHandler final : public SteamRequest {
public:
    CLeaderboardFindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : name_(std::move(name)), create_(create), sort_(sort), display_(display) {}

    void OnFindResult(LeaderboardFindResult_t* answer, bool ioFailure) {
        LeaderboardRecord* record = Leaderboard_FindRecord(name_);
        // The record can be gone by now, for example when Leaderboards_Stop emptied the table
        // while the call was out.
        if (record == nullptr) {
            g_DebugConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", name_.c_str());
        } else if (ioFailure) {
            g_DebugConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", name_.c_str());
            const SteamAPICall_t call = Call();
            if (call != 0) {
                // Arming again from inside the handler works because CCallResult clears its old
                // handle before calling it. The return skips the delete below, since the object
                // has to wait for the new answer.
                result.Set(call, this, &CLeaderboardFindHandler::OnFindResult);
                return;
            }
            Leaderboard_NotFound(name_);
        } else if (answer->found != 0) {
            g_DebugConsole->Output("found leaderboard: %s\n", name_.c_str());
            // Both fields must be set before the queue is sent, because Leaderboard_SendQueued
            // looks up the handles of found records by name.
            record->found = true;
            record->handle = answer->leaderboard;
            Leaderboard_SendQueued();
        } else {
            Leaderboard_NotFound(name_);
        }
        delete this;
    }

    // Starts the find (or find-or-create); 0 when no call went out.
    SteamAPICall_t Call() const {
        ISteamUserStats* stats = Steam_Api().userStats;
        if (stats == nullptr) return 0;
        return create_ ? stats->FindOrCreateLeaderboard(name_.c_str(), sort_, display_)
                       : stats->FindLeaderboard(name_.c_str());
    }

    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> result;

private:
    std::string name_;
    bool create_;
    int32_t sort_;
    int32_t display_;
};

// Starts a find; false (and nothing armed) when it could not start.
bool Leaderboard_StartFind(const std::string& name, bool create, int32_t sort, int32_t display) {
    auto* handler = new CLeaderboardFindHandler(name, create, sort, display);
    const SteamAPICall_t call = handler->Call();
    if (call == 0) {
        // An unarmed handler gets no answer that would free it, so it is deleted here.
        delete handler;
        return false;
    }
    handler->result.Set(call, handler, &CLeaderboardFindHandler::OnFindResult);
    return true;
}

// Found means the handle was filled in, Pending that the caller has to queue its request, and
// Failed that no find could start and the record has been removed again.
enum class LeaderboardFindState { Found, Pending, Failed };

LeaderboardFindState Leaderboard_Find(const std::string& name, SteamLeaderboard_t* handle) {
    if (LeaderboardRecord* record = Leaderboard_FindRecord(name)) {
        if (!record->found) return LeaderboardFindState::Pending;
        *handle = record->handle;
        return LeaderboardFindState::Found;
    }
    // The record goes in before the find, so the next request for the same name becomes Pending
    // instead of starting another find.
    Leaderboard_AddRecord(name, false);
    // The two zeros are not used: Call() passes sort and display only to a find-or-create.
    if (Leaderboard_StartFind(name, false, 0, 0)) return LeaderboardFindState::Pending;
    Leaderboard_NotFound(name);
    return LeaderboardFindState::Failed;
}

void Leaderboard_FindOrCreate(const std::string& name, int32_t sort, int32_t display) {
    LeaderboardRecord* record = Leaderboard_FindRecord(name);
    // The leaderboard exists or its creation is under way, so the sort and display given now have
    // no effect.
    if (record != nullptr && (record->found || record->createRequested)) return;
    if (record != nullptr) {
        // A plain find is under way; the create goes out beside it.
        record->createRequested = true;
        // Only the mark is taken back on failure; the record stays, because the plain find can
        // still answer it.
        if (!Leaderboard_StartFind(name, true, sort, display)) record->createRequested = false;
        return;
    }
    Leaderboard_AddRecord(name, true);
    // No other find is under way for a new record, so a failed start removes it.
    if (!Leaderboard_StartFind(name, true, sort, display)) Leaderboard_NotFound(name);
}

bool Leaderboard_LoggedOn() {
    ISteamUser* user = Steam_Api().user;
    return user != nullptr && user->BLoggedOn();
}

// The details of an upload: the buffer's bytes (at most 256) as little-endian 32-bit words.
std::vector<int32_t> Leaderboard_BufferDetails(int32_t bufferId) {
    std::vector<int32_t> details;
    // A negative id gives an upload without details, and without a message.
    if (bufferId < 0) return details;
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        g_DebugConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferId);
        return details;
    }
    int32_t size = buffer->GetSize();
    if (size <= 0 || buffer->GetData() == nullptr) return details;
    if (size > kLeaderboardMaxDetailBytes) {
        g_DebugConsole->Output(
            "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", size);
        size = kLeaderboardMaxDetailBytes;
    }
    // Zero-filled, so that a size that is no multiple of 4 pads its last word: 5 bytes give (5 +
    // 3) / 4 = 2 words, the second made of the fifth byte and three zeros.
    uint8_t area[kLeaderboardMaxDetailBytes] = {};
    std::memcpy(area, buffer->GetData(), static_cast<size_t>(size));
    details.resize(static_cast<size_t>((size + 3) / 4));
    for (size_t i = 0; i < details.size(); ++i) {
        const uint8_t* word = area + i * 4;
        // Bytes 2, 1, 0, 0 give 258 on any host; the unsigned casts keep the shift by 24 away from
        // the sign bit of an int.
        details[i] = static_cast<int32_t>(static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                                          static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24);
    }
    return details;
}

} // namespace

// Post ids begin at 1 again, so they are distinct only within one start.
void Leaderboards_Start() {
    s_leaderboardRecords.clear();
    s_leaderboardQueue.clear();
    s_leaderboardNextPostId = 1;
}

// Queued downloads are failed before the queue is emptied, as no find will send them any more.
// Downloads already sent are not in the queue; their handlers settle them through Abandon.
void Leaderboards_Stop() {
    s_leaderboardRecords.clear();
    for (LeaderboardRequest& request : s_leaderboardQueue)
        if (!request.isPost) Leaderboard_FailDownload(request.request);
    s_leaderboardQueue.clear();
}

// A result of 1 says only that the player was logged on; whether the leaderboard was found or
// created shows later, in its record.
int32_t SteamStats_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) {
    if (!Leaderboard_LoggedOn()) {
        g_DebugConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    Leaderboard_FindOrCreate(Leaderboard_BoardName(name), sortMethod, displayType);
    return 1;
}

// Returns the post id that the upload event will carry, or -1 when not logged on, in which case no
// id is used up.
int32_t SteamStats_UploadScore(const char* name, int32_t score, int32_t bufferId, bool force) {
    if (!Leaderboard_LoggedOn()) {
        g_DebugConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    const int32_t postId = s_leaderboardNextPostId++;
    // The buffer is read now, so a queued upload carries the bytes of this moment even if the
    // buffer changes or is deleted before the find is answered.
    std::vector<int32_t> details = Leaderboard_BufferDetails(bufferId);
    const std::string board = Leaderboard_BoardName(name);
    SteamLeaderboard_t handle = 0;
    switch (Leaderboard_Find(board, &handle)) {
    case LeaderboardFindState::Found:
        Leaderboard_SendUpload(handle, board, force ? STEAM_LEADERBOARD_FORCE_UPDATE : STEAM_LEADERBOARD_KEEP_BEST,
                               score, details, postId);
        break;
    case LeaderboardFindState::Pending: {
        LeaderboardRequest request;
        request.name = board;
        request.isPost = true;
        request.score = score;
        request.postId = postId;
        request.details = std::move(details);
        s_leaderboardQueue.insert(s_leaderboardQueue.begin(), std::move(request));
        break;
    }
    case LeaderboardFindState::Failed:
        Leaderboard_FailUpload(board, postId, score);
        break;
    }
    return postId;
}

int32_t SteamStats_DownloadScores(const char* name, int32_t type, int32_t start, int32_t end) {
    if (!Leaderboard_LoggedOn()) {
        g_DebugConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    // Made before the find, so that each outcome has a record to settle and the script gets an id
    // even when the find cannot start.
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, Leaderboard_DownloadToMap, Leaderboard_FreeDownloadBlock,
                                        new LeaderboardDownload{}, false);
    const int32_t id = record->id;
    const std::string board = Leaderboard_BoardName(name);
    SteamLeaderboard_t handle = 0;
    switch (Leaderboard_Find(board, &handle)) {
    case LeaderboardFindState::Found:
        Leaderboard_SendDownload(handle, record, type, start, end);
        break;
    case LeaderboardFindState::Pending: {
        LeaderboardRequest request;
        request.name = board;
        request.type = type;
        request.start = start;
        request.end = end;
        request.request = record;
        s_leaderboardQueue.insert(s_leaderboardQueue.begin(), std::move(request));
        break;
    }
    case LeaderboardFindState::Failed:
        Leaderboard_FailDownload(record);
        break;
    }
    return id;
}

// Called with the download's record to build the script's map, which goes out through mapId, while
// the return value names the kind of event. A failed download has the same keys, with 0 in place
// of the name, the count and the entries.
int32_t Leaderboard_DownloadToMap(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId) {
    const auto* block = static_cast<const LeaderboardDownload*>(userData);
    const bool ok = record->httpStatus >= 0 && block != nullptr;
    const int32_t map = DS_MapCreate();
    DS_MapAddString(map, "event_type", "leaderboard_download");
    DS_MapAddReal(map, "id", record->id);
    DS_MapAddReal(map, "status", ok ? 0 : -1);
    if (ok) {
        DS_MapAddString(map, "lb_name", Steam_FieldText(block->name).c_str());
        // Clamped as in Leaderboard_EntriesText, so the number agrees with the objects in the
        // entries text.
        DS_MapAddReal(map, "num_entries", std::clamp(block->count, 0, LEADERBOARD_MAX_ENTRIES));
        DS_MapAddString(map, "entries", Leaderboard_EntriesText(*block, Leaderboard_PersonaName, nullptr).c_str());
    } else {
        DS_MapAddReal(map, "lb_name", 0);
        DS_MapAddReal(map, "num_entries", 0);
        DS_MapAddReal(map, "entries", 0);
    }
    *mapId = map;
    return STEAM_ASYNC_EVENT;
}

// Includes leaderboards whose find is still under way.
int32_t SteamStats_LeaderboardCount() {
    return static_cast<int32_t>(s_leaderboardRecords.size());
}

int32_t SteamStats_QueuedCount() {
    return static_cast<int32_t>(s_leaderboardQueue.size());
}
