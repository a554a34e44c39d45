// The smaller Steam services: the overlay (opening it on a dialog, a web page, a user or a
// store page, and whether it is shown), persona names, and screenshots handed to Steam's
// library when Steam asks the game for one.
#pragma once

#include "steam/Steam_Api.h"

#include <cstdint>

void SteamFriends_Init();
void SteamFriends_Shutdown();
void SteamScreenshots_Init();
void SteamScreenshots_Shutdown();

// Opens the overlay on dialog `index` (0 "Friends" ... 5 "Achievements"); 1, or 0 for an
// index outside 0..5 or without the friends interface.
int32_t SteamFriends_ActivateOverlay(int32_t index);
// Whether Steam reported the overlay as shown.
bool SteamFriends_OverlayActive();
// A request id. When Steam knows the user's name already, a user_persona_name event carries
// it; otherwise Steam fetches it and a later request answers.
int32_t SteamFriends_RequestPersonaName(CSteamID user);

// Hands a screenshot file (the save area's before the game folder's) to Steam's library: the
// screenshot's handle, or -1 when the file is in neither area.
double SteamScreenshots_Send(const char* file, int32_t width, int32_t height);
// Whether Steam asked for a screenshot since the last time this was asked (answered once).
bool SteamScreenshots_TakeRequest();
