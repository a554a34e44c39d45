// The fake Steam client library of the tests (Steam_Fake.cpp, built as a shared object that the
// binding loads like the real thing) and how tests drive it.
//
// The library keeps one SteamFakeState: what its interfaces answer (the controls and the
// stored data below) and a log of every interface call, one line each ("Name arguments").
// Asynchronous calls answer a new call handle and queue their result; SteamAPI_RunCallbacks
// delivers everything queued before it started, in order: notices to every object registered
// for their number, results to the object registered for their handle (a result whose handle
// is no longer registered is dropped).
//
// Tests reach the state through the exported SteamFake_State (look it up with dlsym in the
// loaded library) and start each test with SteamFake_Reset.
#pragma once

#include "steam/Steam_Api.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct SteamFakeLeaderboardEntry {
    CSteamID user = 0;
    int32_t rank = 0;
    int32_t score = 0;
    std::vector<int32_t> details;
};

struct SteamFakeLeaderboard {
    SteamLeaderboard_t handle = 0;
    std::string name;
    std::vector<SteamFakeLeaderboardEntry> entries;
};

struct SteamFakeItem {
    PublishedFileId_t id = 0;
    uint32_t state = 0;   // STEAM_ITEM_* bits
    std::string folder{}; // install folder (a file for a legacy item); none when empty
    uint64_t sizeOnDisk = 0;
    uint64_t downloaded = 0;
    uint64_t total = 0;
    std::string title{};
    std::string description{};
    std::string tags{};
};

// One queued notice or result.
struct SteamFakeDelivery {
    bool isResult = false;
    int32_t number = 0;
    SteamAPICall_t call = 0;
    bool ioFailure = false;
    std::vector<uint8_t> bytes;
};

struct SteamFakeState {
    // ---- controls ----
    std::string interfaceVersion = STEAM_RUNNER_INTERFACE; // what the version entry answers
    bool initSafe = true;
    bool nullClient = false;              // SteamClient answers null
    std::set<std::string> nullInterfaces; // version texts answered with null
    bool loggedOn = true;
    AppId_t appId = 480;
    CSteamID steamId = 0x0110000100000042ull;
    bool zeroCallHandles = false; // asynchronous calls answer 0 and queue nothing
    int32_t failNextResults = 0;  // that many next results carry the I/O failure
    uint64_t statsGameId = 0;     // the game id of received stats (0: appId)
    int32_t statsResult = STEAM_RESULT_OK;
    bool setStatsSucceed = true; // the stat and achievement setters
    bool storeStatsResult = true;
    bool overlayEnabled = true;
    std::string personaName = "Player";
    std::map<CSteamID, std::string> personaNames;
    std::set<CSteamID> unknownUsers; // RequestUserInformation answers true for them
    std::string language = "english";
    std::string languages = "english,french";
    int32_t entriesToReport = -1; // a download's entry count (-1: the board's size)
    int32_t shareResult = STEAM_RESULT_OK;
    int32_t publishResult = STEAM_RESULT_OK;
    bool fileWriteSucceeds = true;
    uint64_t quotaTotal = 1000000;
    uint64_t quotaAvailable = 400000;
    bool cloudForApp = true;
    bool cloudForAccount = true;
    int32_t queryResult = STEAM_RESULT_OK;
    std::set<uint32_t> failingQueryIndices; // GetQueryUGCResult fails for them
    bool legalAgreementRequired = false;
    bool itemSettersSucceed = true;
    int32_t updateStatus = 3;
    uint64_t updateProcessed = 10;
    uint64_t updateTotal = 40;

    // ---- stored data ----
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achievements;
    std::vector<SteamFakeLeaderboard> leaderboards;
    std::map<std::string, std::string> files;
    std::vector<SteamFakeItem> items; // the workshop (also the query results)
    std::vector<PublishedFileId_t> subscribed;
    std::set<UGCQueryHandle_t> releasedQueries;

    // ---- record ----
    std::vector<std::string> calls;
    std::vector<SteamFakeDelivery> queue;
    std::vector<CCallbackBase*> callbacks;                // registered notice objects
    std::map<SteamAPICall_t, CCallbackBase*> callResults; // registered result objects
    SteamAPICall_t lastCall = 0;
    SteamAPIWarningMessageHook_t warningHook = nullptr;
    int32_t initCalls = 0;
    int32_t shutdownCalls = 0;

    // Queues a notice for the next SteamAPI_RunCallbacks.
    template <typename Struct>
    void QueueNotice(const Struct& notice) {
        SteamFakeDelivery delivery;
        delivery.number = Struct::CALLBACK_NUMBER;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&notice);
        delivery.bytes.assign(bytes, bytes + sizeof notice);
        queue.push_back(std::move(delivery));
    }
    // The calls whose line begins with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : calls)
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }
};

extern "C" {
// The library's one state.
SteamFakeState* SteamFake_State();
// Puts every control and all data back to the defaults and forgets the record.
void SteamFake_Reset();
}
using SteamFake_State_t = SteamFakeState* (*)();
using SteamFake_Reset_t = void (*)();
