/*
 * Passes registrations on to the loaded library's entry points, skipping an entry point that is
 * null, and keeps a doubly linked list of the live request handlers. A handler links itself in at
 * the head when constructed and unlinks itself when destroyed, so the list holds just the handlers
 * that still exist. Shutdown empties it from the head.
 */
#include "steam/Steam_Callbacks.h"

#include "steam/Steam_Binding.h"

namespace {

SteamRequest* s_liveSteamRequests = nullptr;

} // namespace

void SteamGlue_RegisterCallback(CCallbackBase* object, int32_t number) {
    if (Steam_Entry().RegisterCallback != nullptr) Steam_Entry().RegisterCallback(object, number);
}

void SteamGlue_UnregisterCallback(CCallbackBase* object) {
    if (Steam_Entry().UnregisterCallback != nullptr) Steam_Entry().UnregisterCallback(object);
}

void SteamGlue_RegisterCallResult(CCallbackBase* object, SteamAPICall_t call) {
    if (Steam_Entry().RegisterCallResult != nullptr) Steam_Entry().RegisterCallResult(object, call);
}

void SteamGlue_UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call) {
    if (Steam_Entry().UnregisterCallResult != nullptr) Steam_Entry().UnregisterCallResult(object, call);
}

SteamRequest::SteamRequest() : next_(s_liveSteamRequests) {
    if (s_liveSteamRequests != nullptr) s_liveSteamRequests->previous_ = this;
    s_liveSteamRequests = this;
}

SteamRequest::~SteamRequest() {
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        s_liveSteamRequests = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
}

void SteamRequests_AbandonAll() {
    // The loop ends because each delete moves the head on. Abandon() must therefore leave the
    // object alive, and handlers must have been made with new.
    while (s_liveSteamRequests != nullptr) {
        SteamRequest* request = s_liveSteamRequests;
        request->Abandon();
        delete request;
    }
}

int SteamRequests_LiveCount() {
    int count = 0;
    for (SteamRequest* request = s_liveSteamRequests; request != nullptr; request = request->next_) ++count;
    return count;
}
