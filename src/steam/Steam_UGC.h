// Steam workshop items: downloading content, creating and updating items, subscribing,
// item state, install and download information, item details and paged queries.
//
// Requests answer with a request id at once and with an asynchronous event (69) later, whose
// map names its kind in "event_type"; a request that cannot go out (no call handle, or a
// destination the save area refuses) gets its event at once, with "result" 0. Steam's own item
// notices (subscribed, unsubscribed, installed) become events too. The folders of installed
// items are added to the save area's permitted paths, so that scripts may read their files.
#pragma once

#include "steam/Steam_Api.h"

#include <cstdint>

void SteamUGC_Init();
void SteamUGC_Shutdown();

// Permits the folder of an installed item (its file's folder for a legacy item).
void SteamUGC_PermitItem(PublishedFileId_t item);
void SteamUGC_PermitFolder(const char* folder, uint32_t state);

// Requests, each answering its request id.
int32_t SteamUGC_Download(UGCHandle_t content, const char* destination);
int32_t SteamUGC_CreateItem(AppId_t consumerApp, int32_t fileType);
int32_t SteamUGC_SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote);
int32_t SteamUGC_SubscribeItem(PublishedFileId_t item);
int32_t SteamUGC_UnsubscribeItem(PublishedFileId_t item);
int32_t SteamUGC_RequestItemDetails(PublishedFileId_t item, uint32_t maxAgeSeconds);
int32_t SteamUGC_SendQuery(UGCQueryHandle_t query);

// Direct operations; map and list ids that name no container are left alone.
int32_t SteamUGC_SetItemContent(UGCUpdateHandle_t update, const char* folder);
int32_t SteamUGC_SetItemPreview(UGCUpdateHandle_t update, const char* file);
int32_t SteamUGC_GetItemUpdateProgress(UGCUpdateHandle_t update, int32_t mapId);
int32_t SteamUGC_GetSubscribedItems(int32_t listId);
int32_t SteamUGC_GetItemInstallInfo(PublishedFileId_t item, int32_t mapId);
int32_t SteamUGC_GetItemUpdateInfo(PublishedFileId_t item, int32_t mapId);
UGCQueryHandle_t SteamUGC_CreateQueryUser(int32_t listType, int32_t matchType, int32_t sortOrder, uint32_t page);
UGCQueryHandle_t SteamUGC_CreateQueryAll(int32_t queryType, int32_t matchType, uint32_t page);

// Adds an item's details to a map, key by key in the documented order.
void SteamUGC_AddDetailsToMap(const SteamUGCDetails_t& details, int32_t mapId);
