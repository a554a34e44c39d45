// Workshop items: the direct operations (item content and preview, update progress, subscribed
// items, install and update information, query construction).
#include "steam/Steam_UGC.h"

#include "core/Console_Output.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Size of the stack buffer that receives an install folder; it is passed along as `sizeof folder`,
// so the terminator has to fit in it as well.
constexpr size_t kUgcInfoFolderSize = 512;
// Limits what a reported count can make the id vector allocate: 100000 ids of 8 bytes are 800000
// bytes at most.
constexpr uint32_t kUgcListMaxSubscribedItems = 100000;

// Indexed directly by the status number Steam reports, so the order is fixed: 0 is "Invalid", 3 is
// "UploadingContent", 5 is "CommittingChanges". A new status has to go in at its own number.
const char* const kUgcUpdateStatusNames[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                             "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};

ISteamUGC* UgcItems_Interface() {
    return Steam_Api().ugc;
}

// A script's map, emptied; false when the id names no map (nothing is then written).
bool UgcItems_ClearedMap(int32_t mapId) {
    // The sign is tested before the lookup. Emptying the map keeps keys of an earlier answer from
    // being read as part of this one.
    if (mapId < 0 || DS_MapFromIndex(mapId) == nullptr) return false;
    DS_MapClear(mapId);
    return true;
}

// Gives a double because flags are stored in maps as reals. With state 5, bit 4 gives 1 and bit 2
// gives 0.
double UgcItems_Flag(uint32_t state, uint32_t bit) {
    return (state & bit) != 0 ? 1 : 0;
}

// The save area's path of a name when `exists` holds there, else the game folder's; "" when
// neither.
std::string UgcItems_Locate(const char* name, bool (*exists)(const char* path)) {
    // The save area is asked first, so a folder there hides one of the same name in the game
    // folder. An empty path means the name did not resolve and is never handed to `exists`.
    std::string path = LoadSave_SavePath(name);
    if (!path.empty() && exists(path.c_str())) return path;
    path = LoadSave_BundlePath(name);
    if (!path.empty() && exists(path.c_str())) return path;
    return std::string();
}

} // namespace

int32_t SteamUGC_SetItemContent(UGCUpdateHandle_t update, const char* folder) {
    ISteamUGC* ugc = UgcItems_Interface();
    if (ugc == nullptr) return 0;
    // Steam is given the resolved path, not the script's name, which would mean nothing outside
    // the two areas.
    const std::string path = UgcItems_Locate(folder, Directory_Exists);
    if (path.empty()) {
        g_DebugConsole->Output("ERROR:failed to find content directory %s\n", folder);
        return 0;
    }
    g_DebugConsole->Output("Found content directory: %s\n", path.c_str());
    // This only attaches the folder to the update handle; the upload itself begins when the update
    // is submitted.
    const int32_t ok = ugc->SetItemContent(update, path.c_str()) ? 1 : 0;
    g_DebugConsole->Output("SetItemContent result=%d\n", ok);
    return ok;
}

int32_t SteamUGC_SetItemPreview(UGCUpdateHandle_t update, const char* file) {
    ISteamUGC* ugc = UgcItems_Interface();
    if (ugc == nullptr) return 0;
    std::string path;
    // Files go through the save area's own existence tests, with the same precedence as folders:
    // save area, then game folder. When both fail, `path` stays empty and the next check reports
    // it.
    if (LoadSave_SaveFileExists(file))
        path = LoadSave_SavePath(file);
    else if (LoadSave_BundleFileExists(file))
        path = LoadSave_BundlePath(file);
    if (path.empty()) {
        g_DebugConsole->Output("ERROR:failed to find preview file %s\n", file);
        return 0;
    }
    g_DebugConsole->Output("found preview file: %s\n", path.c_str());
    const int32_t ok = ugc->SetItemPreview(update, path.c_str()) ? 1 : 0;
    g_DebugConsole->Output("SetItemPreview result=%d\n", ok);
    return ok;
}

int32_t SteamUGC_GetItemUpdateProgress(UGCUpdateHandle_t update, int32_t mapId) {
    ISteamUGC* ugc = UgcItems_Interface();
    if (ugc == nullptr) return 0;
    uint64_t processed = 0;
    uint64_t total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(update, &processed, &total);
    // The answer 1 means that Steam was asked, not that anything was written: a bad map id still
    // gives 1.
    if (!UgcItems_ClearedMap(mapId)) return 1;
    // Guards the table index. A status of 6 or -1 is written as "unknown", while "status_code"
    // still carries the raw number.
    const bool known = status >= 0 && status < static_cast<int32_t>(std::size(kUgcUpdateStatusNames));
    DS_MapAddReal(mapId, "status_code", status);
    DS_MapAddString(mapId, "status_string", known ? kUgcUpdateStatusNames[status] : "unknown");
    DS_MapAddReal(mapId, "bytes_processed", static_cast<double>(processed));
    DS_MapAddReal(mapId, "bytes_total", static_cast<double>(total));
    return 1;
}

int32_t SteamUGC_GetSubscribedItems(int32_t listId) {
    ISteamUGC* ugc = UgcItems_Interface();
    // All three checks come before the clear, so an early exit here leaves the list as it was.
    if (ugc == nullptr || listId < 0 || DS_ListTable().Get(listId) == nullptr) return 0;
    const uint32_t count = std::min(ugc->GetNumSubscribedItems(), kUgcListMaxSubscribedItems);
    // Cleared before the count is looked at, so a user without subscriptions gets an empty list
    // and not the previous contents.
    DS_ListClear(listId);
    if (count == 0) return 0;
    std::vector<PublishedFileId_t> items(count);
    // The second answer may differ from the first count. Holding it to `count` keeps the loop
    // inside the vector; a smaller answer leaves the unfilled zeros out of the list.
    const uint32_t filled = std::min(ugc->GetSubscribedItems(items.data(), count), count);
    // Ids are 64 bits wide and are added as integers, because a double is exact only up to 2^53.
    for (uint32_t i = 0; i < filled; ++i) DS_ListAddInt64(listId, static_cast<int64_t>(items[i]));
    return static_cast<int32_t>(filled);
}

int32_t SteamUGC_GetItemInstallInfo(PublishedFileId_t item, int32_t mapId) {
    ISteamUGC* ugc = UgcItems_Interface();
    if (ugc == nullptr) return 0;
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[kUgcInfoFolderSize] = {};
    const bool ok = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp);
    const std::string folderText = Steam_FieldText(folder);
    // The order of this condition matters: the map is emptied even when `ok` is false, so a failed
    // request leaves an empty map. With `ok` first, old keys would survive.
    if (UgcItems_ClearedMap(mapId) && ok) {
        DS_MapAddReal(mapId, "size_on_disk", static_cast<double>(size));
        DS_MapAddReal(mapId, "legacy_item", UgcItems_Flag(state, STEAM_ITEM_LEGACY));
        DS_MapAddString(mapId, "folder", folderText.c_str());
    }
    // Does not depend on the map: an installed item's folder is permitted even when the script
    // passed a bad map id. `state` goes along because a legacy item is a single file whose folder
    // is wanted.
    if (ok) SteamUGC_PermitFolder(folderText.c_str(), state);
    return ok ? 1 : 0;
}

int32_t SteamUGC_GetItemUpdateInfo(PublishedFileId_t item, int32_t mapId) {
    ISteamUGC* ugc = UgcItems_Interface();
    if (ugc == nullptr) return 0;
    uint64_t downloaded = 0;
    uint64_t total = 0;
    // This answer alone decides the result. When Steam has no download information for the item,
    // the state flags are not written either.
    const bool ok = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(item);
    // The clear comes first here too, so a failure empties the map.
    if (UgcItems_ClearedMap(mapId) && ok) {
        DS_MapAddReal(mapId, "needs_update", UgcItems_Flag(state, STEAM_ITEM_NEEDS_UPDATE));
        DS_MapAddReal(mapId, "is_downloading", UgcItems_Flag(state, STEAM_ITEM_DOWNLOADING));
        DS_MapAddReal(mapId, "bytes_downloaded", static_cast<double>(downloaded));
        DS_MapAddReal(mapId, "bytes_total", static_cast<double>(total));
        DS_MapAddReal(mapId, "is_legacy", UgcItems_Flag(state, STEAM_ITEM_LEGACY));
        DS_MapAddReal(mapId, "is_download_pending", UgcItems_Flag(state, STEAM_ITEM_DOWNLOAD_PENDING));
        DS_MapAddReal(mapId, "is_installed", UgcItems_Flag(state, STEAM_ITEM_INSTALLED));
    }
    return ok ? 1 : 0;
}

UGCQueryHandle_t SteamUGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page) {
    const SteamInterfaces& api = Steam_Api();
    // The cast sets all bits of the handle, which is Steam's invalid query handle.
    if (api.ugc == nullptr || api.user == nullptr || api.utils == nullptr) return static_cast<UGCQueryHandle_t>(-1);
    // The account id is the low 32 bits of the 64-bit Steam id, so the cast takes 5 from
    // 0x0110000100000005.
    const AccountID_t account = static_cast<AccountID_t>(api.user->GetSteamID());
    // The 0 leaves the creator app unset and the running game is passed as the consumer app. The
    // query is only built here; it goes out through SteamUGC_SendQuery.
    return api.ugc->CreateQueryUserUGCRequest(account, listType, matchType, sortOrder, 0, api.utils->GetAppID(), page);
}

UGCQueryHandle_t SteamUGC_CreateQueryAll(int32_t queryType, int32_t matchType, uint32_t page) {
    const SteamInterfaces& api = Steam_Api();
    // A query over all items concerns no account, so the user interface is not required.
    if (api.ugc == nullptr || api.utils == nullptr) return static_cast<UGCQueryHandle_t>(-1);
    return api.ugc->CreateQueryAllUGCRequest(queryType, matchType, 0, api.utils->GetAppID(), page);
}
