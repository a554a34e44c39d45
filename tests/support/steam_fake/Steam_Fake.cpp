// A Steam client library for the tests: the entry points and interfaces of net/Steam_Api.h over
// an in-memory state (Steam_FakeControl.h). Linked as a shared object in three forms: whole,
// without the SteamAPI_RunCallbacks entry point, and without the interface-version entry
// (CMakeLists.txt keeps each out of the exported symbols).
#include "Steam_FakeControl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

// C linkage keeps the names unmangled, so the entry points can be looked up by name in the shared
// object.
#define STEAM_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one state behind the interfaces, the entry points and the test, which reaches it through
// SteamFake_State. The interface classes read it at each call, so a change made by a test shows in
// the next answer.
SteamFakeState g_state;

SteamFakeState& S() {
    return g_state;
}

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// against the format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // A line longer than 1023 characters is cut, and still ends with a terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    S().calls.emplace_back(line);
}

// Queues the answer to an asynchronous call; its handle, or 0 when calls get none.
template <typename Struct>
SteamAPICall_t Answer(const Struct& answer) {
    // Nothing is queued and the counter does not move, so no answer ever arrives for such a call.
    if (S().zeroCallHandles) return 0;
    SteamFakeDelivery delivery;
    // Sends the delivery to the one object registered for this handle; a notice goes to the
    // listeners of its number instead.
    delivery.isResult = true;
    delivery.number = Struct::CALLBACK_NUMBER;
    delivery.call = ++S().lastCall;
    // Counts down by one for each queued answer: set to 2, it makes the next two answers arrive
    // with ioFailure and the third arrive normally. A failed answer still carries its bytes.
    if (S().failNextResults > 0) {
        --S().failNextResults;
        delivery.ioFailure = true;
    }
    // The queue holds answers of many types, and the caller's struct is gone by the time of
    // delivery, so the raw bytes are copied. The struct must therefore be one that can be copied
    // byte by byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&answer);
    delivery.bytes.assign(bytes, bytes + sizeof answer);
    const SteamAPICall_t call = delivery.call;
    S().queue.push_back(std::move(delivery));
    return call;
}

// The size comes from the array itself. Text that does not fit is cut and still terminated: a
// field of 8 takes "leaderboard" as "leaderb".
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// Passing null to %s is undefined, so a null text is logged as a word.
const char* Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

// The pointer leads into the state's own list, so look the board up again after adding another
// one.
SteamFakeLeaderboard* BoardByName(const char* name) {
    for (SteamFakeLeaderboard& board : S().leaderboards)
        if (board.name == name) return &board;
    return nullptr;
}

// Also serves for the handle of downloaded entries, which is the board's own handle (see
// DownloadLeaderboardEntries).
SteamFakeLeaderboard* BoardByHandle(SteamLeaderboard_t handle) {
    for (SteamFakeLeaderboard& board : S().leaderboards)
        if (board.handle == handle) return &board;
    return nullptr;
}

// Null for an unknown id; each caller turns that into its own answer, such as false or a state of
// 0.
SteamFakeItem* ItemById(PublishedFileId_t id) {
    for (SteamFakeItem& item : S().items)
        if (item.id == id) return &item;
    return nullptr;
}

// The id, texts and size come from the item, the owner and application ids from the state, and the
// rest is fixed so that tests can expect exact values.
void FillDetails(const SteamFakeItem& item, SteamUGCDetails_t* details) {
    *details = SteamUGCDetails_t{};
    details->publishedFileId = item.id;
    details->result = STEAM_RESULT_OK;
    details->fileType = 0;
    details->creatorAppId = S().appId;
    details->consumerAppId = S().appId;
    CopyText(details->title, item.title);
    CopyText(details->description, item.description);
    details->owner = S().steamId;
    details->timeCreated = 1000;
    details->timeUpdated = 2000;
    details->visibility = 0;
    details->acceptedForUse = true;
    CopyText(details->tags, item.tags);
    // Both handles are derived from the id, so a test can work them out and tell them apart: item
    // 50 has file 51 and preview 52.
    details->file = item.id + 1;
    details->previewFile = item.id + 2;
    CopyText(details->fileName, "item.dat");
    details->fileSize = static_cast<int32_t>(item.sizeOnDisk);
    CopyText(details->url, "https://example.invalid/item");
    details->votesUp = 7;
    details->votesDown = 1;
    details->score = 0.75f;
}

class FakeUser final : public ISteamUser {
public:
    bool BLoggedOn() override { return S().loggedOn; }
    CSteamID GetSteamID() override { return S().steamId; }
};

class FakeFriends final : public ISteamFriends {
public:
    const char* GetPersonaName() override { return S().personaName.c_str(); }
    // An unknown user has an empty name, not a null one. The pointer is into the state's text, so
    // it holds until that text is changed or the state is reset.
    const char* GetFriendPersonaName(CSteamID user) override {
        auto found = S().personaNames.find(user);
        return found != S().personaNames.end() ? found->second.c_str() : "";
    }
    void ActivateGameOverlay(const char* dialog) override { Log("ActivateGameOverlay %s", Text(dialog)); }
    void ActivateGameOverlayToUser(const char* dialog, CSteamID user) override {
        Log("ActivateGameOverlayToUser %s %llu", Text(dialog), static_cast<unsigned long long>(user));
    }
    void ActivateGameOverlayToWebPage(const char* address) override {
        Log("ActivateGameOverlayToWebPage %s", Text(address));
    }
    void ActivateGameOverlayToStore(AppId_t app, int32_t flag) override {
        Log("ActivateGameOverlayToStore %u %d", app, flag);
    }
    // True tells the caller that the information is still to come, which a test chooses by putting
    // the user in unknownUsers. No notice is queued here.
    bool RequestUserInformation(CSteamID user, bool nameOnly) override {
        Log("RequestUserInformation %llu %d", static_cast<unsigned long long>(user), nameOnly ? 1 : 0);
        return S().unknownUsers.count(user) != 0;
    }
};

class FakeUtils final : public ISteamUtils {
public:
    AppId_t GetAppID() override { return S().appId; }
    bool IsOverlayEnabled() override { return S().overlayEnabled; }
};

class FakeUserStats final : public ISteamUserStats {
public:
    // True says that the request was taken; how it went is in the notice's result, which listeners
    // get at the next SteamAPI_RunCallbacks.
    bool RequestCurrentStats() override {
        Log("RequestCurrentStats");
        UserStatsReceived_t received{};
        // A statsGameId other than 0 replaces the application's own id, so that a test can send a
        // notice meant for another game: with appId 10 and statsGameId 20 the notice says 20.
        received.gameId = S().statsGameId != 0 ? S().statsGameId : S().appId;
        received.result = S().statsResult;
        received.user = S().steamId;
        S().QueueNotice(received);
        return true;
    }
    // Whole and fractional stats are in separate maps, so a stat set as one kind is not found as
    // the other. When the name is missing, the caller's value is left untouched.
    bool GetStat(const char* name, int32_t* value) override {
        auto found = S().intStats.find(name);
        if (found == S().intStats.end()) return false;
        *value = found->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override {
        auto found = S().floatStats.find(name);
        if (found == S().floatStats.end()) return false;
        *value = found->second;
        return true;
    }
    // The call is logged before the switch is looked at, so a refused change appears in the log
    // while the stored value stays. The other setters of this class do the same.
    bool SetStat(const char* name, int32_t value) override {
        Log("SetStat %s %d", name, value);
        if (S().setStatsSucceed) S().intStats[name] = value;
        return S().setStatsSucceed;
    }
    bool SetStat(const char* name, float value) override {
        Log("SetStat %s %g", name, static_cast<double>(value));
        if (S().setStatsSucceed) S().floatStats[name] = value;
        return S().setStatsSucceed;
    }
    // Stores the rate of this one call and keeps no running average: a count of 30 over a length
    // of 60 gives 0.5. A length of 0 or less stores nothing, which avoids the division, but the
    // returned value does not tell.
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        Log("UpdateAvgRateStat %s %g %g", name, static_cast<double>(count), length);
        if (S().setStatsSucceed && length > 0) S().floatStats[name] = static_cast<float>(count / length);
        return S().setStatsSucceed;
    }
    // The returned value says whether the name is known, and `achieved` whether it is unlocked; a
    // known but locked achievement gives true and sets false.
    bool GetAchievement(const char* name, bool* achieved) override {
        auto found = S().achievements.find(name);
        if (found == S().achievements.end()) return false;
        *achieved = found->second;
        return true;
    }
    bool SetAchievement(const char* name) override {
        Log("SetAchievement %s", name);
        if (S().setStatsSucceed) S().achievements[name] = true;
        return S().setStatsSucceed;
    }
    // The name stays in the map with false, so GetAchievement goes on finding it.
    bool ClearAchievement(const char* name) override {
        Log("ClearAchievement %s", name);
        if (S().setStatsSucceed) S().achievements[name] = false;
        return S().setStatsSucceed;
    }
    // The setters have already changed the maps, so nothing is moved here. Success queues a notice
    // for the next SteamAPI_RunCallbacks; a refusal queues none.
    bool StoreStats() override {
        Log("StoreStats");
        if (S().storeStatsResult) {
            UserStatsStored_t stored{};
            stored.gameId = S().appId;
            stored.result = STEAM_RESULT_OK;
            S().QueueNotice(stored);
        }
        return S().storeStatsResult;
    }
    // Leaves the stats and achievements as they are; a test sees the call in the log.
    bool ResetAllStats(bool achievementsToo) override {
        Log("ResetAllStats %d", achievementsToo ? 1 : 0);
        return true;
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) override {
        Log("FindOrCreateLeaderboard %s %d %d", name, sortMethod, displayType);
        SteamFakeLeaderboard* board = BoardByName(name);
        if (board == nullptr) {
            // Handles follow the size of the list: the first board made in an empty list gets 100,
            // the next 101. The pointer is then taken from the list, where the new board now
            // lives.
            S().leaderboards.push_back({static_cast<SteamLeaderboard_t>(S().leaderboards.size() + 100), name, {}});
            board = &S().leaderboards.back();
        }
        return Answer(LeaderboardFindResult_t{board->handle, 1});
    }
    // A missing board still gets an answer, with handle 0 and the found flag 0. That differs from
    // a failed call, which is marked by ioFailure.
    SteamAPICall_t FindLeaderboard(const char* name) override {
        Log("FindLeaderboard %s", name);
        const SteamFakeLeaderboard* board = BoardByName(name);
        return Answer(
            LeaderboardFindResult_t{board != nullptr ? board->handle : 0, board != nullptr ? uint8_t{1} : uint8_t{0}});
    }
    const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) override {
        const SteamFakeLeaderboard* board = BoardByHandle(leaderboard);
        return board != nullptr ? board->name.c_str() : "";
    }
    // The asked range is logged but not applied: the answer counts the whole board. The entries
    // are not copied at this point, so GetDownloadedLeaderboardEntry reads them as they are when
    // it is called.
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t start,
                                              int32_t end) override {
        const SteamFakeLeaderboard* board = BoardByHandle(leaderboard);
        Log("DownloadLeaderboardEntries %s %d %d %d", board != nullptr ? board->name.c_str() : "?", request, start,
            end);
        LeaderboardScoresDownloaded_t answer{};
        answer.leaderboard = leaderboard;
        answer.entries = leaderboard;
        // A value of 0 or more is reported in place of the real count. With 5 reported and two
        // entries on the board, indices 2 to 4 make GetDownloadedLeaderboardEntry return false; a
        // negative value gives the real count.
        answer.entryCount = S().entriesToReport >= 0
                                ? S().entriesToReport
                                : static_cast<int32_t>(board != nullptr ? board->entries.size() : 0);
        return Answer(answer);
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t maxDetails) override {
        const SteamFakeLeaderboard* board = BoardByHandle(entries);
        if (board == nullptr || index < 0 || index >= static_cast<int32_t>(board->entries.size())) return false;
        const SteamFakeLeaderboardEntry& source = board->entries[static_cast<size_t>(index)];
        entry->user = source.user;
        entry->globalRank = source.rank;
        entry->score = source.score;
        // Tells how many details the entry has, not how many were copied. With five details and
        // room for three, it says 5 and three are written; with a maxDetails of 0 the array is not
        // touched.
        entry->detailCount = static_cast<int32_t>(source.details.size());
        entry->ugc = 0;
        const int32_t copied = std::min(maxDetails, entry->detailCount);
        for (int32_t i = 0; i < copied; ++i) details[i] = source.details[static_cast<size_t>(i)];
        return true;
    }
    // The score goes to the log and into the answer but not onto the board, so a later download
    // does not show it.
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                          const int32_t* details, int32_t detailCount) override {
        const SteamFakeLeaderboard* board = BoardByHandle(leaderboard);
        // Built as a string because the number of details varies, which also spares it the length
        // limit of Log. Details 1 and 255 end the line with "details 2 00000001 000000ff".
        std::string line = "UploadLeaderboardScore " + (board != nullptr ? board->name : std::string("?")) +
                           " method " + std::to_string(method) + " score " + std::to_string(score) + " details " +
                           std::to_string(detailCount);
        for (int32_t i = 0; i < detailCount; ++i) {
            // Room for the space, eight hexadecimal digits and the terminator.
            char word[16];
            std::snprintf(word, sizeof word, " %08x", static_cast<uint32_t>(details[i]));
            line += word;
        }
        S().calls.push_back(line);
        LeaderboardScoreUploaded_t answer{};
        answer.success = 1;
        answer.leaderboard = leaderboard;
        answer.score = score;
        answer.scoreChanged = 1;
        return Answer(answer);
    }
};

class FakeApps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override { return S().language.c_str(); }
    const char* GetAvailableGameLanguages() override { return S().languages.c_str(); }
};

class FakeRemoteStorage final : public ISteamRemoteStorage {
public:
    bool FileWrite(const char* name, const void* data, int32_t size) override {
        Log("FileWrite %s %d", name, size);
        // A negative size must be turned away before the cast to size_t, which would make it huge.
        // A refused write leaves the earlier contents in place.
        if (!S().fileWriteSucceeds || size < 0) return false;
        S().files[name].assign(static_cast<const char*>(data), static_cast<size_t>(size));
        return true;
    }
    // Gives the number of bytes copied, at most `size`, and adds no terminator. An unknown file
    // and an empty one both give 0, so FileExists is what tells them apart.
    int32_t FileRead(const char* name, void* data, int32_t size) override {
        auto found = S().files.find(name);
        if (found == S().files.end() || size < 0) return 0;
        const size_t count = std::min(found->second.size(), static_cast<size_t>(size));
        std::memcpy(data, found->second.data(), count);
        return static_cast<int32_t>(count);
    }
    // The file stays in the state, and the answer is true even for a name that is not there;
    // FileDelete is the one that removes it.
    bool FileForget(const char* name) override {
        Log("FileForget %s", name);
        return true;
    }
    bool FileDelete(const char* name) override {
        Log("FileDelete %s", name);
        return S().files.erase(name) != 0;
    }
    // The file need not exist: the result is what the test put in shareResult, and the handle is
    // the same for every file.
    SteamAPICall_t FileShare(const char* name) override {
        Log("FileShare %s", name);
        RemoteStorageFileShareResult_t answer{};
        answer.result = S().shareResult;
        answer.file = 77;
        CopyText(answer.fileName, name);
        return Answer(answer);
    }
    bool SetSyncPlatforms(const char* name, uint32_t platforms) override {
        Log("SetSyncPlatforms %s %08x", name, platforms);
        return true;
    }
    bool FileExists(const char* name) override { return S().files.count(name) != 0; }
    bool FilePersisted(const char* name) override { return S().files.count(name) != 0; }
    int32_t GetFileSize(const char* name) override {
        auto found = S().files.find(name);
        return found != S().files.end() ? static_cast<int32_t>(found->second.size()) : 0;
    }
    bool GetQuota(uint64_t* total, uint64_t* available) override {
        *total = S().quotaTotal;
        *available = S().quotaAvailable;
        return true;
    }
    bool IsCloudEnabledForAccount() override { return S().cloudForAccount; }
    bool IsCloudEnabledForApp() override { return S().cloudForApp; }
    // No item is added to the state, and the answer carries the same id whatever publishResult
    // says.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                       const char* title, const char* description, int32_t visibility,
                                       const SteamParamStringArray_t* tags, int32_t fileType) override {
        // A null tag list is logged as -1, which keeps it apart from an empty list, logged as 0.
        Log("PublishWorkshopFile %s [%s] %u %s %s %d %d %d", file, previewFile, consumerApp, title, description,
            visibility, tags != nullptr ? tags->count : -1, fileType);
        RemoteStoragePublishFileResult_t answer{};
        answer.result = S().publishResult;
        answer.publishedFileId = 5000;
        return Answer(answer);
    }
    // Nothing is written at the location; the answer repeats the asked handle, with a fixed size
    // and name.
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) override {
        Log("UGCDownloadToLocation %llu %s %u", static_cast<unsigned long long>(content), location, priority);
        RemoteStorageDownloadUGCResult_t answer{};
        answer.result = STEAM_RESULT_OK;
        answer.file = content;
        answer.appId = S().appId;
        answer.sizeInBytes = 12;
        CopyText(answer.fileName, "remote.dat");
        answer.owner = S().steamId;
        return Answer(answer);
    }
};

class FakeScreenshots final : public ISteamScreenshots {
public:
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                            int32_t height) override {
        Log("AddScreenshotToLibrary %s %s %d %d", file, thumbnail != nullptr ? thumbnail : "-", width, height);
        // Raised before it is returned, so the first handle is 1. SteamFake_Reset starts the count
        // again by replacing the client.
        return ++handles_;
    }
    void HookScreenshots(bool hook) override { Log("HookScreenshots %d", hook ? 1 : 0); }

private:
    ScreenshotHandle handles_ = 0;
};

// Query and update handles are plain numbers with nothing stored behind them. Settings are logged
// beside the handle and do not filter anything: each query gives the state's items.
class FakeUGC final : public ISteamUGC {
public:
    UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, int32_t listType, int32_t matchingType,
                                               int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                               uint32_t page) override {
        Log("CreateQueryUserUGCRequest %u %d %d %d %u %u %u", account, listType, matchingType, sortOrder, creatorApp,
            consumerApp, page);
        // Both kinds of query draw from this counter, so their handles do not clash; the first one
        // is 0x701.
        return ++queries_;
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, AppId_t creatorApp,
                                              AppId_t consumerApp, uint32_t page) override {
        Log("CreateQueryAllUGCRequest %d %d %u %u %u", queryType, matchingType, creatorApp, consumerApp, page);
        return ++queries_;
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        Log("SendQueryUGCRequest %llu", static_cast<unsigned long long>(query));
        SteamUGCQueryCompleted_t answer{};
        answer.query = query;
        answer.result = S().queryResult;
        answer.resultsReturned = static_cast<uint32_t>(S().items.size());
        // Kept 10 above the returned count so that a test can tell the two apart: three items give
        // 3 and 13.
        answer.totalMatching = static_cast<uint32_t>(S().items.size()) + 10;
        return Answer(answer);
    }
    bool GetQueryUGCResult(UGCQueryHandle_t, uint32_t index, SteamUGCDetails_t* details) override {
        // An index in failingQueryIndices fails although it is in range, which gives the caller a
        // gap in the middle of its results. The handle is not looked at, so a released query
        // answers too.
        if (index >= S().items.size() || S().failingQueryIndices.count(index) != 0) return false;
        FillDetails(S().items[index], details);
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override {
        Log("ReleaseQueryUGCRequest %llu", static_cast<unsigned long long>(query));
        // Kept besides the log line so that a test can ask whether a given query was released.
        S().releasedQueries.insert(query);
        return true;
    }
    bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) override {
        return Setting("AddRequiredTag", query, tag);
    }
    bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) override {
        return Setting("AddExcludedTag", query, tag);
    }
    bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) override {
        return Setting("SetReturnLongDescription", query, on ? "1" : "0");
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) override {
        return Setting("SetReturnTotalOnly", query, on ? "1" : "0");
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAge) override {
        // The temporary string lives until the whole call has ended, so the pointer is good while
        // Setting logs it.
        return Setting("SetAllowCachedResponse", query, std::to_string(maxAge).c_str());
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* name) override {
        return Setting("SetCloudFileNameFilter", query, name);
    }
    bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) override {
        return Setting("SetMatchAnyTag", query, on ? "1" : "0");
    }
    bool SetSearchText(UGCQueryHandle_t query, const char* text) override {
        return Setting("SetSearchText", query, text);
    }
    bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) override {
        return Setting("SetRankedByTrendDays", query, std::to_string(days).c_str());
    }
    // An unknown item is answered too, and is told by details.result, not by ioFailure. Answer
    // copies the bytes, so the struct can be freed on return.
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAge) override {
        Log("RequestUGCDetails %llu %u", static_cast<unsigned long long>(item), maxAge);
        auto answer = std::make_unique<SteamUGCRequestUGCDetailsResult_t>();
        if (const SteamFakeItem* found = ItemById(item))
            FillDetails(*found, &answer->details);
        else
            answer->details.result = 9;
        answer->cachedData = true;
        return Answer(*answer);
    }
    SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) override {
        Log("CreateItem %u %d", consumerApp, fileType);
        CreateItemResult_t answer{};
        answer.result = STEAM_RESULT_OK;
        // Derived from the number of items, to which the new one is not added: with two items the
        // id is 9002, and asking again gives 9002 again.
        answer.publishedFileId = 9000 + S().items.size();
        answer.userNeedsToAcceptLegalAgreement = S().legalAgreementRequired;
        return Answer(answer);
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) override {
        Log("StartItemUpdate %u %llu", consumerApp, static_cast<unsigned long long>(item));
        // Lets a test work out the handle from the item: item 3 gives 0x5003, which the log shows
        // in decimal as 20483.
        return 0x5000 + item;
    }
    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override {
        return Setting("SetItemTitle", update, title);
    }
    bool SetItemDescription(UGCUpdateHandle_t update, const char* text) override {
        return Setting("SetItemDescription", update, text);
    }
    bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) override {
        return Setting("SetItemVisibility", update, std::to_string(visibility).c_str());
    }
    // Tags "a" and "b" are logged as "a,b". A null list and an empty one both give an empty text.
    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override {
        std::string joined;
        for (int32_t i = 0; tags != nullptr && i < tags->count; ++i) {
            if (i > 0) joined += ',';
            joined += tags->strings[i];
        }
        return Setting("SetItemTags", update, joined.c_str());
    }
    bool SetItemContent(UGCUpdateHandle_t update, const char* folder) override {
        return Setting("SetItemContent", update, folder);
    }
    bool SetItemPreview(UGCUpdateHandle_t update, const char* file) override {
        return Setting("SetItemPreview", update, file);
    }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* note) override {
        Log("SubmitItemUpdate %llu %s", static_cast<unsigned long long>(update), note);
        SubmitItemUpdateResult_t answer{};
        answer.result = STEAM_RESULT_OK;
        answer.userNeedsToAcceptLegalAgreement = S().legalAgreementRequired;
        return Answer(answer);
    }
    // Reports the numbers set by the test for whichever update is asked about; SubmitItemUpdate
    // does not move them.
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t, uint64_t* processed, uint64_t* total) override {
        *processed = S().updateProcessed;
        *total = S().updateTotal;
        return S().updateStatus;
    }
    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override {
        Log("SubscribeItem %llu", static_cast<unsigned long long>(item));
        // The list changes at once, before the answer is delivered and even when that answer is
        // set to fail. A second subscription to the same item adds it again, while UnsubscribeItem
        // removes all its copies.
        S().subscribed.push_back(item);
        return Answer(RemoteStorageSubscribePublishedFileResult_t{STEAM_RESULT_OK, item});
    }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override {
        Log("UnsubscribeItem %llu", static_cast<unsigned long long>(item));
        std::erase(S().subscribed, item);
        return Answer(RemoteStorageUnsubscribePublishedFileResult_t{STEAM_RESULT_OK, item});
    }
    uint32_t GetNumSubscribedItems() override { return static_cast<uint32_t>(S().subscribed.size()); }
    // Copies no more than the caller has room for and returns the number copied: five
    // subscriptions and a maxEntries of 3 give the first three.
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) override {
        const uint32_t count = std::min(maxEntries, static_cast<uint32_t>(S().subscribed.size()));
        for (uint32_t i = 0; i < count; ++i) items[i] = S().subscribed[i];
        return count;
    }
    uint32_t GetItemState(PublishedFileId_t item) override {
        const SteamFakeItem* found = ItemById(item);
        return found != nullptr ? found->state : 0;
    }
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override {
        const SteamFakeItem* found = ItemById(item);
        // An item with an empty folder counts as not installed. With a folderSize of 0 there would
        // be no room even for the terminator. In these cases the outputs are left untouched.
        if (found == nullptr || found->folder.empty() || folderSize == 0) return false;
        *sizeOnDisk = found->sizeOnDisk;
        std::snprintf(folder, folderSize, "%s", found->folder.c_str());
        *timeStamp = 1234;
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) override {
        const SteamFakeItem* found = ItemById(item);
        if (found == nullptr) return false;
        *downloaded = found->downloaded;
        *total = found->total;
        return true;
    }

private:
    // The one log form shared by the setters, with the handle in decimal: SetMatchAnyTag on query
    // 0x701 gives "SetMatchAnyTag 1793 1". The call is logged also when itemSettersSucceed makes
    // it fail.
    bool Setting(const char* name, uint64_t handle, const char* value) {
        Log("%s %llu %s", name, static_cast<unsigned long long>(handle), Text(value));
        return S().itemSettersSucceed;
    }

    UGCQueryHandle_t queries_ = 0x700;
};

// Any non-null pointer serves for the interfaces the program never calls.
int g_unusedInterface = 0;

// The version text is the key by which a test withholds a single interface; it is not compared
// with anything else.
template <typename Interface>
Interface* Served(Interface* interface, const char* version) {
    return S().nullInterfaces.count(version) != 0 ? nullptr : interface;
}

// Owns one object of each interface in use, so repeated requests give the same pointer. The user
// and pipe handles passed in are ignored.
class FakeClient final : public ISteamClient {
public:
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override {
        Log("SetWarningMessageHook");
        // Kept so that a test can call the hook itself through the state.
        S().warningHook = hook;
    }
    // The interface type is spelled out because deduction would take it from the pointer and give
    // FakeUser instead of ISteamUser.
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char* v) override { return Served<ISteamUser>(&user_, v); }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char* v) override {
        return Served<ISteamFriends>(&friends_, v);
    }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char* v) override { return Served<ISteamUtils>(&utils_, v); }
    void* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char* v) override {
        return Served<ISteamUserStats>(&stats_, v);
    }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char* v) override { return Served<ISteamApps>(&apps_, v); }
    void* GetISteamNetworking(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char* v) override {
        return Served<ISteamRemoteStorage>(&storage_, v);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char* v) override {
        return Served<ISteamScreenshots>(&screenshots_, v);
    }
    void* GetISteamHTTP(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamController(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char* v) override { return Served<ISteamUGC>(&ugc_, v); }
    void* GetISteamAppList(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamMusic(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamInventory(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }
    void* GetISteamVideo(HSteamUser, HSteamPipe, const char* v) override { return Unused(v); }

private:
    // Goes through Served as well, so a test can make these interfaces null too.
    static void* Unused(const char* version) { return Served<void>(&g_unusedInterface, version); }

    FakeUser user_;
    FakeFriends friends_;
    FakeUtils utils_;
    FakeUserStats stats_;
    FakeApps apps_;
    FakeRemoteStorage storage_;
    FakeScreenshots screenshots_;
    FakeUGC ugc_;
};

FakeClient g_client;

} // namespace

// The address stays the same through SteamFake_Reset, which assigns into the object, so a test may
// keep the pointer.
STEAM_FAKE_EXPORT SteamFakeState* SteamFake_State() {
    return &g_state;
}

// Forgets the queue, the log and every registration without telling the registered objects. The
// client is replaced to restart its handle counters; it too is assigned in place, so interface
// pointers handed out earlier still point to live objects.
STEAM_FAKE_EXPORT void SteamFake_Reset() {
    g_state = SteamFakeState();
    g_client = FakeClient();
}

STEAM_FAKE_EXPORT const char* SteamAPI_RunnerInterfaceVersion() {
    return S().interfaceVersion.c_str();
}

// Shares the initSafe switch with SteamAPI_InitSafe but does not raise initCalls, so that count
// covers the other entry point alone.
STEAM_FAKE_EXPORT bool SteamAPI_Init() {
    Log("SteamAPI_Init");
    return S().initSafe;
}

STEAM_FAKE_EXPORT bool SteamAPI_InitSafe() {
    Log("SteamAPI_InitSafe");
    ++S().initCalls;
    return S().initSafe;
}

STEAM_FAKE_EXPORT ISteamClient* SteamClient() {
    return S().nullClient ? nullptr : &g_client;
}

STEAM_FAKE_EXPORT void SteamAPI_RunCallbacks() {
    // What was queued before this call, in order; what the handlers queue waits for the next.
    std::vector<SteamFakeDelivery> due = std::move(S().queue);
    // A moved-from vector is valid but has no promised contents, so it is emptied explicitly
    // before handlers can add to it.
    S().queue.clear();
    for (SteamFakeDelivery& delivery : due) {
        if (delivery.isResult) {
            auto found = S().callResults.find(delivery.call);
            // An answer that nobody is registered for is dropped, not kept for later. The caller
            // has to register for its handle before the next run of the callbacks.
            if (found == S().callResults.end()) continue;
            CCallbackBase* object = found->second;
            // Removed before the object runs, because a result is delivered once and the handler
            // may itself register or unregister results, which could make `found` invalid.
            S().callResults.erase(found);
            object->Run(delivery.bytes.data(), delivery.ioFailure, delivery.call);
            continue;
        }
        // A copy, since handlers may change the list while it is being walked. A listener added by
        // a handler is left out of this delivery but hears the next one, even within the same run.
        const std::vector<CCallbackBase*> listeners = S().callbacks;
        for (CCallbackBase* object : listeners) {
            // A handler may have unregistered another listener meanwhile.
            const bool still = std::find(S().callbacks.begin(), S().callbacks.end(), object) != S().callbacks.end();
            // `still` comes first because an object that was unregistered may already be
            // destroyed; its pointer is compared above but must not be followed.
            if (still && object->callbackNumber == delivery.number) object->Run(delivery.bytes.data());
        }
    }
}

// Registrations and queued deliveries stay as they are until SteamFake_Reset.
STEAM_FAKE_EXPORT void SteamAPI_Shutdown() {
    Log("SteamAPI_Shutdown");
    ++S().shutdownCalls;
}

// The user and pipe handles are fixed, not 0 and different from each other.
STEAM_FAKE_EXPORT HSteamUser SteamAPI_GetHSteamUser() {
    return 1;
}

STEAM_FAKE_EXPORT HSteamPipe SteamAPI_GetHSteamPipe() {
    return 2;
}

// The number stored in the object is what SteamAPI_RunCallbacks compares with a delivery. An
// object registered twice is in the list twice and hears each notice twice; unregistering it once
// removes both entries.
STEAM_FAKE_EXPORT void SteamAPI_RegisterCallback(CCallbackBase* object, int32_t number) {
    object->callbackFlags |= CCallbackBase::FLAG_REGISTERED;
    object->callbackNumber = number;
    S().callbacks.push_back(object);
}

STEAM_FAKE_EXPORT void SteamAPI_UnregisterCallback(CCallbackBase* object) {
    // Clears this one flag and keeps the others. The cast is there because ~ works on an int.
    object->callbackFlags &= static_cast<uint8_t>(~CCallbackBase::FLAG_REGISTERED);
    std::erase(S().callbacks, object);
}

STEAM_FAKE_EXPORT void SteamAPI_RegisterCallResult(CCallbackBase* object, SteamAPICall_t call) {
    // One object for each call: a later registration for the same handle replaces the earlier one.
    S().callResults[call] = object;
}

STEAM_FAKE_EXPORT void SteamAPI_UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call) {
    auto found = S().callResults.find(call);
    // The object is checked so that one already replaced cannot remove its successor's
    // registration. Once the result has been delivered the entry is gone, and this does nothing.
    if (found != S().callResults.end() && found->second == object) S().callResults.erase(found);
}
