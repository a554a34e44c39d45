// Steam cloud files and the whole-file workshop publishing.
//
// A publish shares the file (and its preview, when one is named) and, once every share has
// answered well, publishes them; a failed share ends the publish without publishing. Only one
// publish runs at a time. Share and publish outcomes are only logged: no event comes from here.
#pragma once

#include <cstdint>
#include <string>

void SteamRemoteStorage_Init();
void SteamRemoteStorage_Shutdown();

// Writes `size` bytes of `data` as the cloud file (forgetting the old one first); 1 or 0.
int32_t SteamRemoteStorage_WriteFile(const char* name, const void* data, int32_t size);
// Writes a local file (the save area's before the game folder's) into the cloud; 1 or 0.
int32_t SteamRemoteStorage_WriteLocalFile(const char* cloudName, const char* localName);
// The cloud file's bytes; false (logged) when it is missing, empty or cannot be read whole.
bool SteamRemoteStorage_ReadFile(const char* name, std::string* text);
// Shares a cloud file; 1 when the share went out, else 0 (logged).
int32_t SteamRemoteStorage_ShareFile(const char* name);
// Starts a publish (an empty preview name: none); 1 when it is under way, else 0 (logged).
int32_t SteamRemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                               const char* description);
bool SteamRemoteStorage_PublishInProgress();
