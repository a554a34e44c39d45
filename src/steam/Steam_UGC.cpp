// Workshop items: the notices, the permitted item folders and the requests answered by events.
// The direct operations are in Steam_UGC_Items.cpp.
#include "steam/Steam_UGC.h"

#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"
#include "steam/Steam_Text.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Size in bytes of the buffer that receives an item's install folder.
constexpr size_t kUgcPermitFolderSize = 1024;
// The most subscribed items and query results read from the library at once.
constexpr uint32_t kUgcInitMaxSubscribedItems = 100000;
// Caps the rows copied into "results_list"; "num_results" still reports the count Steam gave.
constexpr uint32_t kUgcMaxQueryResults = 1000;

// Steam notices name the app they concern. Those for another app are dropped, as are all of them
// when the utils interface is missing and the app cannot be compared.
bool SteamUGC_ForThisGame(AppId_t app) {
    ISteamUtils* utils = Steam_Api().utils;
    return utils != nullptr && app == utils->GetAppID();
}

// Keeps the lower half of a 64-bit id: 0x100000005 gives 5. Used for log lines and for the account
// part of an owner id.
uint32_t SteamUGC_Low32(uint64_t value) {
    return static_cast<uint32_t>(value);
}

// Notices answer no request, so their map has no "id" key. The unsigned item id is stored as a
// signed 64-bit value.
void SteamUGC_PostItemNotice(const char* eventType, PublishedFileId_t item) {
    const int32_t map = DS_MapCreate();
    DS_MapAddString(map, "event_type", eventType);
    DS_MapAddInt64(map, "published_file_id", static_cast<int64_t>(item));
    Async_PostEvent(map, STEAM_ASYNC_EVENT);
}

// Receives the notices Steam sends unasked, including for changes made outside the game. The three
// members are bound to `this` in the constructor, so the object must stay at one address; it is
// kept on the heap and deleted at shutdown.
class CUGCCallbacks {
public:
    CUGCCallbacks()
        : subscribed_(this, &CUGCCallbacks::OnItemSubscribed), unsubscribed_(this, &CUGCCallbacks::OnItemUnsubscribed),
          installed_(this, &CUGCCallbacks::OnItemInstalled) {}

    void OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* notice) {
        if (!SteamUGC_ForThisGame(notice->appId)) return;
        g_DebugConsole->Output("Steam UGC - an item was subscribed (%ld)\n",
                               static_cast<long>(SteamUGC_Low32(notice->publishedFileId)));
        SteamUGC_PostItemNotice("ugc_item_subscribed", notice->publishedFileId);
    }
    void OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* notice) {
        if (!SteamUGC_ForThisGame(notice->appId)) return;
        g_DebugConsole->Output("Steam UGC - an item was unsubscribed (%ld)\n",
                               static_cast<long>(SteamUGC_Low32(notice->publishedFileId)));
        SteamUGC_PostItemNotice("ugc_item_unsubscribed", notice->publishedFileId);
    }
    void OnItemInstalled(ItemInstalled_t* notice) {
        if (!SteamUGC_ForThisGame(notice->appId)) return;
        g_DebugConsole->Output("SteamUGC - an item was installed (%x)\n", SteamUGC_Low32(notice->publishedFileId));
        // Permitted before the event is posted, so that a script reacting to the event can already
        // open the item's folder.
        SteamUGC_PermitItem(notice->publishedFileId);
        SteamUGC_PostItemNotice("ugc_item_installed", notice->publishedFileId);
    }

private:
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> subscribed_;
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> unsubscribed_;
    CCallback<CUGCCallbacks, ItemInstalled_t> installed_;
};

CUGCCallbacks* s_ugcCallbacks = nullptr;

// ---- requests answered by an event -----------------------------------------------------------

// The result code of an answer.
template <typename Struct>
int32_t SteamUGC_ResultCode(const Struct& answer) {
    return answer.result;
}
// The details answer keeps its code inside the nested details structure. This plain overload is
// preferred to the template for that type, so OnResult needs no special case.
int32_t SteamUGC_ResultCode(const SteamUGCRequestUGCDetailsResult_t& answer) {
    return answer.details.result;
}

// One handler per request: the event map starts with "id", "event_type" and "result" (0 when
// the I/O failed or the request never went out); `Fill` adds the keys of its kind. `subject`
// is what the request was about (a handle or an item), reported when no answer came.
template <typename Struct>
class CUGCRequestHandler final : public SteamRequest {
public:
    using Fill = void (*)(int32_t map, const Struct& answer, bool failed, const CUGCRequestHandler& handler);

    // The id is taken here, before it is known whether the call can go out, so a request that
    // fails at once still has an id for its event. `eventType_` keeps just the pointer, so the
    // text must outlive the request; the callers pass literals.
    CUGCRequestHandler(const char* eventType, Fill fill, uint64_t subject)
        : requestId(Async_TakeRequestId()), subject(subject), eventType_(eventType), fill_(fill) {}

    // Runs once per request and ends the handler's life. The common keys go in first, then `fill_`
    // adds its own, and the event is posted once the map is complete. `answer` is dereferenced for
    // `fill_` even on failure, so it must point to a structure in that case too.
    void OnResult(Struct* answer, bool ioFailure) {
        const int32_t map = DS_MapCreate();
        DS_MapAddReal(map, "id", requestId);
        DS_MapAddString(map, "event_type", eventType_);
        DS_MapAddReal(map, "result", ioFailure ? 0 : SteamUGC_ResultCode(*answer));
        fill_(map, *answer, ioFailure, *this);
        Async_PostEvent(map, STEAM_ASYNC_EVENT);
        // Nothing may touch a member after this, in Start either.
        delete this;
    }

    // Sends the request (call: the SDK call's handle, 0 when none went out); the request id.
    int32_t Start(SteamAPICall_t call) {
        // Copied to a local because a call of 0 can be answered inside Steam_ArmOrFail: OnResult
        // then deletes this handler, and reading requestId afterwards would read freed memory. In
        // that case the event is posted before the caller has the id.
        const int32_t id = requestId;
        Steam_ArmOrFail(this, result, call, &CUGCRequestHandler::OnResult);
        return id;
    }

    const int32_t requestId;
    const uint64_t subject;
    // Set after construction and before Start, since the answer may come during Start.
    std::string destination; // downloads: the name the script gave
    CCallResult<CUGCRequestHandler, Struct> result;

private:
    const char* eventType_;
    Fill fill_;
};

using CUGCDownloadResultHandler = CUGCRequestHandler<RemoteStorageDownloadUGCResult_t>;
using CCreateItemResultHandler = CUGCRequestHandler<CreateItemResult_t>;
using CSubmitItemUpdateResultHandler = CUGCRequestHandler<SubmitItemUpdateResult_t>;
using CSubscribeItemResultHandler = CUGCRequestHandler<RemoteStorageSubscribePublishedFileResult_t>;
using CUnsubscribeItemResultHandler = CUGCRequestHandler<RemoteStorageUnsubscribePublishedFileResult_t>;
using CRequestUGCDetailsResultHandler = CUGCRequestHandler<SteamUGCRequestUGCDetailsResult_t>;
using CQueryUGCResultHandler = CUGCRequestHandler<SteamUGCQueryCompleted_t>;

// Picks the id to report: if a request about item 42 gets no answer, the event still says 42
// rather than whatever the answer structure holds. An answer with an error code is not `failed`
// here, so its own id is used.
uint64_t SteamUGC_Reported(uint64_t answered, bool failed, uint64_t subject) {
    return failed ? subject : answered;
}

void SteamUGC_FillDownload(int32_t map, const RemoteStorageDownloadUGCResult_t& answer, bool failed,
                           const CUGCDownloadResultHandler& handler) {
    // The temporary string lives until the end of this statement, so its c_str() is valid for the
    // whole call.
    DS_MapAddString(map, "original_filename", failed ? "" : Steam_FieldText(answer.fileName).c_str());
    DS_MapAddString(map, "dest_filename", handler.destination.c_str());
    // "dest_filename" above is the script's own name for the file, not the full path the download
    // was written to.
    DS_MapAddInt64(map, "ugc_handle", static_cast<int64_t>(SteamUGC_Reported(answer.file, failed, handler.subject)));
}

// No item exists before the answer, so there is no subject to fall back on and a failure reports
// item 0.
void SteamUGC_FillCreate(int32_t map, const CreateItemResult_t& answer, bool failed, const CCreateItemResultHandler&) {
    DS_MapAddReal(map, "legal_agreement_required", !failed && answer.userNeedsToAcceptLegalAgreement ? 1 : 0);
    DS_MapAddInt64(map, "published_file_id", failed ? 0 : static_cast<int64_t>(answer.publishedFileId));
}

void SteamUGC_FillSubmit(int32_t map, const SubmitItemUpdateResult_t& answer, bool failed,
                         const CSubmitItemUpdateResultHandler&) {
    DS_MapAddReal(map, "legal_agreement_required", !failed && answer.userNeedsToAcceptLegalAgreement ? 1 : 0);
}

// Serves both subscribe and unsubscribe, whose answers each have a publishedFileId. The handler's
// constructor fixes Struct when this name is passed as its Fill.
template <typename Struct>
void SteamUGC_FillItem(int32_t map, const Struct& answer, bool failed, const CUGCRequestHandler<Struct>& handler) {
    DS_MapAddInt64(map, "published_file_id",
                   static_cast<int64_t>(SteamUGC_Reported(answer.publishedFileId, failed, handler.subject)));
}

void SteamUGC_FillDetails(int32_t map, const SteamUGCRequestUGCDetailsResult_t& answer, bool failed,
                          const CRequestUGCDetailsResultHandler&) {
    DS_MapAddReal(map, "cached_data", !failed && answer.cachedData ? 1 : 0);
    // The detail keys are added just for a good answer, so a script must check "result" before
    // reading them. SteamUGC_AddDetailsToMap writes "result" again, with the same value OnResult
    // put there.
    if (!failed && answer.details.result == STEAM_RESULT_OK) SteamUGC_AddDetailsToMap(answer.details, map);
}

// Turns a finished query into an event whose "results_list" holds one map per row. The rows are
// still in the library at this point, so they must be read before the query handle is released at
// the end. "results_list" is missing when the query failed or matched nothing.
void SteamUGC_FillQuery(int32_t map, const SteamUGCQueryCompleted_t& answer, bool failed,
                        const CQueryUGCResultHandler& handler) {
    // Zeroed on failure, so that the counts and the row loop below do not rely on an answer that
    // never came.
    const uint32_t returned = failed ? 0 : answer.resultsReturned;
    DS_MapAddReal(map, "num_results", returned);
    DS_MapAddReal(map, "total_matching", failed ? 0 : answer.totalMatching);
    DS_MapAddInt64(map, "ugc_query_handle", static_cast<int64_t>(handler.subject));
    DS_MapAddReal(map, "cached_data", !failed && answer.cachedData ? 1 : 0);
    ISteamUGC* ugc = Steam_Api().ugc;
    // Without the interface there are no rows to read; the summary keys above are already in the
    // map.
    if (ugc == nullptr) return;
    if (!failed && answer.result == STEAM_RESULT_OK && returned > 0) {
        const int32_t list = DS_ListCreate();
        // One structure is reused for all rows. It holds several fixed text arrays, so it is kept
        // off the stack, and it is reset for each row so that no text from the row before is left
        // in it.
        auto details = std::make_unique<SteamUGCDetails_t>();
        for (uint32_t i = 0; i < std::min(returned, kUgcMaxQueryResults); ++i) {
            *details = SteamUGCDetails_t{};
            // An unreadable row is skipped, so the list can be shorter than "num_results". With 50
            // rows returned and 2 unreadable, the list has 48 entries; scripts should go by the
            // list's own size.
            if (!ugc->GetQueryUGCResult(handler.subject, i, details.get())) continue;
            const int32_t item = DS_MapCreate();
            SteamUGC_AddDetailsToMap(*details, item);
            DS_ListAddMap(list, item);
        }
        // Attached after the loop, once each row has been added.
        DS_MapAddList(map, "results_list", list);
    }
    // The query handle is released in every case.
    ugc->ReleaseQueryUGCRequest(handler.subject);
}

ISteamUGC* SteamUGC_Interface() {
    return Steam_Api().ugc;
}

} // namespace

// Sets up the notices, then permits the folders of items already subscribed; later arrivals are
// permitted by OnItemInstalled. The callbacks object is made before the interface check, so it
// exists even when the rest of the start is skipped. An older object is deleted first, so a second
// start does not deliver each notice twice.
void SteamUGC_Init() {
    delete s_ugcCallbacks;
    s_ugcCallbacks = new CUGCCallbacks();
    if (ISteamUser* user = Steam_Api().user; user != nullptr && user->BLoggedOn()) {
        g_DebugConsole->Output("Logged in steam user id %ld\n", static_cast<long>(SteamUGC_Low32(user->GetSteamID())));
    }
    ISteamUGC* ugc = SteamUGC_Interface();
    if (ugc == nullptr) {
        g_DebugConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    // The cap bounds the vector below: a count of 250000 would be cut to 100000, and the items
    // beyond it would not be permitted here.
    const uint32_t count = std::min(ugc->GetNumSubscribedItems(), kUgcInitMaxSubscribedItems);
    g_DebugConsole->Output("Found %d subscribed items\n", static_cast<int>(count));
    if (count == 0) return;
    std::vector<PublishedFileId_t> items(count);
    // The library may fill fewer entries than it counted, and the unfilled ones are zeros, so just
    // the filled part is walked. The outer min keeps the loop inside the vector.
    const uint32_t filled = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    for (uint32_t i = 0; i < filled; ++i) SteamUGC_PermitItem(items[i]);
}

void SteamUGC_Shutdown() {
    delete s_ugcCallbacks;
    s_ugcCallbacks = nullptr;
}

// An item without install information, such as one subscribed but not yet downloaded, is passed
// over; its install notice brings it back here. The state goes along because its legacy bit
// changes how the folder text is read.
void SteamUGC_PermitItem(PublishedFileId_t item) {
    ISteamUGC* ugc = SteamUGC_Interface();
    if (ugc == nullptr) return;
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[kUgcPermitFolderSize] = {};
    if (ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp)) {
        // Steam_FieldText stops at the end of the buffer, so a path that fills all 1024 bytes
        // without a terminator is still read within bounds.
        SteamUGC_PermitFolder(Steam_FieldText(folder).c_str(), state);
    }
}

// Adds an item's folder to the save-side list of permitted path prefixes. For a legacy item the
// value is a file path, so its directory is used instead.
void SteamUGC_PermitFolder(const char* folder, uint32_t state) {
    // A legacy item's value names its file.
    std::string path = (state & STEAM_ITEM_LEGACY) != 0 ? Filename_Dir(folder) : std::string(folder);
    // Must come before the back() call below, which is undefined on an empty string. It also keeps
    // an empty folder from turning into the prefix "/".
    if (path.empty()) return;
    // The prefix ends in a separator, so that it covers this folder and no sibling sharing
    // its name's beginning.
    if (path.back() != '/' && path.back() != '\\') path += '/';
    // The same folder can arrive from the start-up pass and again from an install notice; this
    // keeps it from being listed twice.
    if (PickedPaths_ContainsPrefix(PickedPathList::Save, path.c_str())) return;
    g_DebugConsole->Output("Adding Workshop Item to whitelist: %s\n", path.c_str());
    PickedPaths_Add(PickedPathList::Save, path.c_str(), true);
}

// The handler is made first, so even a refused name or a missing interface gives back a request
// id, and the failure arrives as an event with result 0.
int32_t SteamUGC_Download(UGCHandle_t content, const char* destination) {
    auto* handler = new CUGCDownloadResultHandler("ugc_download", SteamUGC_FillDownload, content);
    // At most 1023 bytes are kept and a null name becomes "". The shortened copy is used both for
    // the path and for "dest_filename".
    handler->destination = Steam_Text(destination, 1023);
    // The destination follows the save area's rules: a name it refuses fails the request.
    const std::string path = LoadSave_SavePath(handler->destination.c_str());
    ISteamRemoteStorage* storage = Steam_Api().remoteStorage;
    const SteamAPICall_t call =
        storage != nullptr && !path.empty() ? storage->UGCDownloadToLocation(content, path.c_str(), 0) : 0;
    return handler->Start(call);
}

// The subject is 0 because the item has no id yet; the new one arrives in the event as
// "published_file_id".
int32_t SteamUGC_CreateItem(AppId_t consumerApp, int32_t fileType) {
    auto* handler = new CCreateItemResultHandler("ugc_create_item", SteamUGC_FillCreate, 0);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->CreateItem(consumerApp, fileType)
                                                          : 0);
}

// The update handle is kept as the subject, but the event does not report it; a script matches the
// answer by "id".
int32_t SteamUGC_SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) {
    auto* handler = new CSubmitItemUpdateResultHandler("ugc_update_item", SteamUGC_FillSubmit, update);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->SubmitItemUpdate(update, changeNote)
                                                          : 0);
}

// On success the event reports the item from the answer, on an I/O failure the one passed here.
int32_t SteamUGC_SubscribeItem(PublishedFileId_t item) {
    auto* handler = new CSubscribeItemResultHandler("ugc_subscribe_item", SteamUGC_FillItem, item);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->SubscribeItem(item) : 0);
}

int32_t SteamUGC_UnsubscribeItem(PublishedFileId_t item) {
    auto* handler = new CUnsubscribeItemResultHandler("ugc_unsubscribe_item", SteamUGC_FillItem, item);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->UnsubscribeItem(item) : 0);
}

// `maxAgeSeconds` goes to Steam as the oldest cached answer the caller accepts; "cached_data" in
// the event tells whether the cache was used.
int32_t SteamUGC_RequestItemDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) {
    auto* handler = new CRequestUGCDetailsResultHandler("ugc_item_details", SteamUGC_FillDetails, item);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->RequestUGCDetails(item, maxAgeSeconds)
                                                          : 0);
}

// Hands the query handle over: SteamUGC_FillQuery releases it once the answer has been read, so
// the caller must not send or change it afterwards.
int32_t SteamUGC_SendQuery(UGCQueryHandle_t query) {
    auto* handler = new CQueryUGCResultHandler("ugc_query", SteamUGC_FillQuery, query);
    return handler->Start(SteamUGC_Interface() != nullptr ? SteamUGC_Interface()->SendQueryUGCRequest(query) : 0);
}

// Fills either the event map of a details request or one row map of a query, so both offer scripts
// the same keys. The 64-bit ids and handles go in as int64, since a double is exact just up to
// 2^53 and would turn 9007199254740993 into 9007199254740992. Texts are read within their arrays,
// and flags become 1 or 0.
void SteamUGC_AddDetailsToMap(const SteamUGCDetails_t& d, int32_t map) {
    DS_MapAddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    // In a query row this is the item's own code, separate from the "result" of the query as a
    // whole.
    DS_MapAddReal(map, "result", d.result);
    DS_MapAddReal(map, "file_type", d.fileType);
    DS_MapAddReal(map, "creator_app_id", d.creatorAppId);
    DS_MapAddReal(map, "consumer_app_id", d.consumerAppId);
    DS_MapAddString(map, "title", Steam_FieldText(d.title).c_str());
    DS_MapAddString(map, "description", Steam_FieldText(d.description).c_str());
    DS_MapAddInt64(map, "steam_id_owner", static_cast<int64_t>(d.owner));
    DS_MapAddReal(map, "time_created", d.timeCreated);
    DS_MapAddReal(map, "time_updated", d.timeUpdated);
    DS_MapAddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
    DS_MapAddReal(map, "visibility", d.visibility);
    DS_MapAddReal(map, "banned", d.banned ? 1 : 0);
    DS_MapAddReal(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DS_MapAddReal(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    DS_MapAddString(map, "tags", Steam_FieldText(d.tags).c_str());
    DS_MapAddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DS_MapAddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    DS_MapAddString(map, "filename", Steam_FieldText(d.fileName).c_str());
    DS_MapAddReal(map, "file_size", d.fileSize);
    DS_MapAddReal(map, "preview_file_size", d.previewFileSize);
    DS_MapAddString(map, "url", Steam_FieldText(d.url).c_str());
    DS_MapAddReal(map, "votes_up", d.votesUp);
    DS_MapAddReal(map, "votes_down", d.votesDown);
    DS_MapAddReal(map, "score", d.score);
    DS_MapAddReal(map, "num_children", d.numChildren);
    // The account number is the low half of the 64-bit Steam id: 76561197960265729 gives 1. The
    // full id is in "steam_id_owner".
    DS_MapAddReal(map, "account_id_owner", static_cast<int32_t>(SteamUGC_Low32(d.owner)));
}
