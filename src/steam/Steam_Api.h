// The Steam client library as this program calls it: an interface of our own, loaded at run
// time by Steam_Binding. A library serves it when it exports the eleven entry points below and,
// first of all, the interface-version entry, whose text must equal STEAM_RUNNER_INTERFACE. A
// library without that entry (the vendor's own among them, whose layouts are not these) is
// refused before anything in it is called.
//
// The client interface hands out the service interfaces by version text; every method is called
// on the main thread. Asynchronous methods answer a call handle (0: none) and deliver their
// result structure later, inside SteamAPI_RunCallbacks, to the object registered for that
// handle; notices (callbacks) go to every object registered for their number. Texts that the
// library returns must stay valid until the caller has copied them; the caller copies at most
// the lengths given here.
#pragma once

#include <cstddef>
#include <cstdint>

// The library's file name; the executable's folder is searched first.
constexpr char STEAM_LIBRARY_NAME[] = "libsteam_api.so";
// The entry that names the interface a library serves, and the interface this program speaks.
constexpr char STEAM_INTERFACE_VERSION_ENTRY[] = "SteamAPI_RunnerInterfaceVersion";
constexpr char STEAM_RUNNER_INTERFACE[] = "RunnerSteamInterface001";

// Version texts of the service interfaces.
constexpr char STEAMUSER_INTERFACE_VERSION[] = "SteamUser018";
constexpr char STEAMFRIENDS_INTERFACE_VERSION[] = "SteamFriends015";
constexpr char STEAMUTILS_INTERFACE_VERSION[] = "SteamUtils007";
constexpr char STEAMMATCHMAKING_INTERFACE_VERSION[] = "SteamMatchMaking009";
constexpr char STEAMMATCHMAKINGSERVERS_INTERFACE_VERSION[] = "SteamMatchMakingServers002";
constexpr char STEAMUSERSTATS_INTERFACE_VERSION[] = "STEAMUSERSTATS_INTERFACE_VERSION011";
constexpr char STEAMAPPS_INTERFACE_VERSION[] = "STEAMAPPS_INTERFACE_VERSION007";
constexpr char STEAMNETWORKING_INTERFACE_VERSION[] = "SteamNetworking005";
constexpr char STEAMREMOTESTORAGE_INTERFACE_VERSION[] = "STEAMREMOTESTORAGE_INTERFACE_VERSION013";
constexpr char STEAMSCREENSHOTS_INTERFACE_VERSION[] = "STEAMSCREENSHOTS_INTERFACE_VERSION002";
constexpr char STEAMHTTP_INTERFACE_VERSION[] = "STEAMHTTP_INTERFACE_VERSION002";
constexpr char STEAMUNIFIEDMESSAGES_INTERFACE_VERSION[] = "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001";
constexpr char STEAMCONTROLLER_INTERFACE_VERSION[] = "SteamController003";
constexpr char STEAMUGC_INTERFACE_VERSION[] = "STEAMUGC_INTERFACE_VERSION007";
constexpr char STEAMAPPLIST_INTERFACE_VERSION[] = "STEAMAPPLIST_INTERFACE_VERSION001";
constexpr char STEAMMUSIC_INTERFACE_VERSION[] = "STEAMMUSIC_INTERFACE_VERSION001";
constexpr char STEAMMUSICREMOTE_INTERFACE_VERSION[] = "STEAMMUSICREMOTE_INTERFACE_VERSION001";
constexpr char STEAMHTMLSURFACE_INTERFACE_VERSION[] = "STEAMHTMLSURFACE_INTERFACE_VERSION_003";
constexpr char STEAMINVENTORY_INTERFACE_VERSION[] = "STEAMINVENTORY_INTERFACE_V001";
constexpr char STEAMVIDEO_INTERFACE_V[] = "STEAMVIDEO_INTERFACE_V001";

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using SteamAPICall_t = uint64_t; // 0: no call
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using UGCUpdateHandle_t = uint64_t;
using ScreenshotHandle = uint32_t;
using AppId_t = uint32_t;
using AccountID_t = uint32_t;
using RTime32 = uint32_t;
using CSteamID = uint64_t; // the account id in the low 32 bits

// Result codes the program tests.
constexpr int32_t STEAM_RESULT_OK = 1;
constexpr int32_t STEAM_RESULT_INVALID_PARAM = 8; // stats: some failed to validate

// Leaderboard upload methods and download requests.
constexpr int32_t STEAM_LEADERBOARD_KEEP_BEST = 1;
constexpr int32_t STEAM_LEADERBOARD_FORCE_UPDATE = 2;
constexpr int32_t STEAM_LEADERBOARD_MAX_DETAILS = 64;

// Item state bits.
constexpr uint32_t STEAM_ITEM_SUBSCRIBED = 1;
constexpr uint32_t STEAM_ITEM_LEGACY = 2;
constexpr uint32_t STEAM_ITEM_INSTALLED = 4;
constexpr uint32_t STEAM_ITEM_NEEDS_UPDATE = 8;
constexpr uint32_t STEAM_ITEM_DOWNLOADING = 16;
constexpr uint32_t STEAM_ITEM_DOWNLOAD_PENDING = 32;

// Text sizes of the structures below (bytes, the terminator included when there is one).
constexpr size_t STEAM_ACHIEVEMENT_NAME_SIZE = 128;
constexpr size_t STEAM_FILE_NAME_SIZE = 260;
constexpr size_t STEAM_TITLE_SIZE = 129;
constexpr size_t STEAM_DESCRIPTION_SIZE = 8000;
constexpr size_t STEAM_TAGS_SIZE = 1025;
constexpr size_t STEAM_URL_SIZE = 256;

// ---- result and notice structures ---------------------------------------------------------
// Each carries its number (what it is registered under); texts in them are read up to their
// array's size, terminated or not.

struct UserStatsReceived_t {
    static constexpr int CALLBACK_NUMBER = 1101;
    uint64_t gameId;
    int32_t result;
    CSteamID user;
};
struct UserStatsStored_t {
    static constexpr int CALLBACK_NUMBER = 1102;
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored_t {
    static constexpr int CALLBACK_NUMBER = 1103;
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[STEAM_ACHIEVEMENT_NAME_SIZE];
    uint32_t currentProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {
    static constexpr int CALLBACK_NUMBER = 1104;
    SteamLeaderboard_t leaderboard;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int CALLBACK_NUMBER = 1105;
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {
    static constexpr int CALLBACK_NUMBER = 1106;
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};
struct GameOverlayActivated_t {
    static constexpr int CALLBACK_NUMBER = 331;
    uint8_t active;
};
struct ScreenshotRequested_t {
    static constexpr int CALLBACK_NUMBER = 2302;
    uint8_t unused;
};
struct RemoteStorageFileShareResult_t {
    static constexpr int CALLBACK_NUMBER = 1307;
    int32_t result;
    UGCHandle_t file;
    char fileName[STEAM_FILE_NAME_SIZE];
};
struct RemoteStoragePublishFileResult_t {
    static constexpr int CALLBACK_NUMBER = 1309;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptLegalAgreement;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    static constexpr int CALLBACK_NUMBER = 1313;
    int32_t result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    static constexpr int CALLBACK_NUMBER = 1315;
    int32_t result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageDownloadUGCResult_t {
    static constexpr int CALLBACK_NUMBER = 1317;
    int32_t result;
    UGCHandle_t file;
    AppId_t appId;
    int32_t sizeInBytes;
    char fileName[STEAM_FILE_NAME_SIZE];
    uint64_t owner;
};
struct RemoteStoragePublishedFileSubscribed_t {
    static constexpr int CALLBACK_NUMBER = 1321;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    static constexpr int CALLBACK_NUMBER = 1322;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct SteamUGCQueryCompleted_t {
    static constexpr int CALLBACK_NUMBER = 3401;
    UGCQueryHandle_t query;
    int32_t result;
    uint32_t resultsReturned;
    uint32_t totalMatching;
    bool cachedData;
};
// An item's details (GetQueryUGCResult, RequestUGCDetails).
struct SteamUGCDetails_t {
    PublishedFileId_t publishedFileId;
    int32_t result;
    int32_t fileType;
    AppId_t creatorAppId;
    AppId_t consumerAppId;
    char title[STEAM_TITLE_SIZE];
    char description[STEAM_DESCRIPTION_SIZE];
    uint64_t owner;
    RTime32 timeCreated;
    RTime32 timeUpdated;
    RTime32 timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    bool tagsTruncated;
    char tags[STEAM_TAGS_SIZE];
    UGCHandle_t file;
    UGCHandle_t previewFile;
    char fileName[STEAM_FILE_NAME_SIZE];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[STEAM_URL_SIZE];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};
struct SteamUGCRequestUGCDetailsResult_t {
    static constexpr int CALLBACK_NUMBER = 3402;
    SteamUGCDetails_t details;
    bool cachedData;
};
struct CreateItemResult_t {
    static constexpr int CALLBACK_NUMBER = 3403;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptLegalAgreement;
};
struct SubmitItemUpdateResult_t {
    static constexpr int CALLBACK_NUMBER = 3404;
    int32_t result;
    bool userNeedsToAcceptLegalAgreement;
};
struct ItemInstalled_t {
    static constexpr int CALLBACK_NUMBER = 3405;
    AppId_t appId;
    PublishedFileId_t publishedFileId;
};

// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
    CSteamID user;
    int32_t globalRank;
    int32_t score;
    int32_t detailCount; // details the entry holds (more than were asked for, possibly)
    UGCHandle_t ugc;
};

// A list of texts handed to the library (item tags).
struct SteamParamStringArray_t {
    const char** strings;
    int32_t count;
};

// ---- the callback glue's base --------------------------------------------------------------
// The library records the number and sets the registered bit of an object it registers, and
// calls its Run operations during SteamAPI_RunCallbacks: notices through Run (structure), call
// results through Run (structure, I/O failure, call handle).
class CCallbackBase {
public:
    static constexpr uint8_t FLAG_REGISTERED = 0x01;

    virtual void Run(void* structure, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* structure) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t callbackFlags = 0;
    int32_t callbackNumber = 0;

protected:
    CCallbackBase() = default;
    ~CCallbackBase() = default;
};

// ---- the service interfaces ------------------------------------------------------------------

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual CSteamID GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

// Overlay dialogs, persona names.
class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(CSteamID user) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, CSteamID user) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* address) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t app, int32_t flag) = 0;
    // True when the name is not known yet and is being fetched.
    virtual bool RequestUserInformation(CSteamID user, bool nameOnly) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t start,
                                                      int32_t end) = 0;
    // Fills the entry and at most `maxDetails` details of entry `index`.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t maxDetails) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // The number of bytes read.
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, uint32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                               const char* title, const char* description, int32_t visibility,
                                               const SteamParamStringArray_t* tags, int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots {
public:
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;
    virtual void HookScreenshots(bool hook) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUGC {
public:
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, int32_t listType, int32_t matchingType,
                                                       int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, AppId_t creatorApp,
                                                      AppId_t consumerApp, uint32_t page) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    virtual SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) = 0;
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) = 0;
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    // Fills at most `maxEntries` ids; the number filled.
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) = 0;

protected:
    ~ISteamUGC() = default;
};

using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

// The client interface: the service interfaces for a user and pipe, by version text (null when
// the library does not serve that version). The twelve roles the program never calls come as
// untyped pointers.
class ISteamClient {
public:
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;
    virtual ISteamUser* GetISteamUser(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUtils* GetISteamUtils(HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMatchmaking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMatchmakingServers(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamApps* GetISteamApps(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamNetworking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamScreenshots* GetISteamScreenshots(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTTP(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamUnifiedMessages(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamController(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUGC* GetISteamUGC(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamAppList(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusic(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusicRemote(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTMLSurface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamInventory(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamVideo(HSteamUser user, HSteamPipe pipe, const char* version) = 0;

protected:
    ~ISteamClient() = default;
};

// ---- the entry points, as the library exports them (C linkage) ------------------------------

using SteamAPI_InterfaceVersion_t = const char* (*)();
using SteamAPI_Init_t = bool (*)();
using SteamAPI_InitSafe_t = bool (*)();
using SteamClient_t = ISteamClient* (*)();
using SteamAPI_RunCallbacks_t = void (*)();
using SteamAPI_Shutdown_t = void (*)();
using SteamAPI_GetHSteamUser_t = HSteamUser (*)();
using SteamAPI_GetHSteamPipe_t = HSteamPipe (*)();
using SteamAPI_RegisterCallback_t = void (*)(CCallbackBase* object, int32_t number);
using SteamAPI_UnregisterCallback_t = void (*)(CCallbackBase* object);
using SteamAPI_RegisterCallResult_t = void (*)(CCallbackBase* object, SteamAPICall_t call);
using SteamAPI_UnregisterCallResult_t = void (*)(CCallbackBase* object, SteamAPICall_t call);
