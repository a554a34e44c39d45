// The callback glue of the Steam modules: typed objects that the library calls back during
// SteamAPI_RunCallbacks.
//
// - CCallback<Owner, Struct>: a notice handler, registered for Struct's number when it is made
//   with an owner and a handler, unregistered when destroyed.
// - CCallResult<Owner, Struct>: the answer to one asynchronous call. Set() arms it with a call
//   handle (disarming an earlier one); an answer is taken only when it carries the handle held
//   right now, so the answer to a call that was replaced meanwhile is ignored. The handle is
//   cleared before the handler runs, and the handler may destroy the object.
// - SteamRequest: the base of the per-request handler objects, which release themselves when
//   their answer has been handled. Every live one is listed, so that a shutdown can settle and
//   free those whose answers will never come.
//
// Registration goes through the entry points of the loaded library; without one, nothing is
// registered and nothing is called.
#pragma once

#include "steam/Steam_Api.h"

// The library's registration calls (nothing without a bound library).
void SteamGlue_RegisterCallback(CCallbackBase* object, int32_t number);
void SteamGlue_UnregisterCallback(CCallbackBase* object);
void SteamGlue_RegisterCallResult(CCallbackBase* object, SteamAPICall_t call);
void SteamGlue_UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call);

template <typename Struct>
class CCallbackImpl : public CCallbackBase {
public:
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Struct)); }
    void Run(void* structure, bool, SteamAPICall_t) override { Run(structure); }
    void Run(void* structure) override = 0;

protected:
    ~CCallbackImpl() = default;
};

template <typename Owner, typename Struct>
class CCallback final : public CCallbackImpl<Struct> {
public:
    using Handler = void (Owner::*)(Struct* structure);

    CCallback(Owner* owner, Handler handler) {
        if (owner == nullptr || handler == nullptr) return;
        owner_ = owner;
        handler_ = handler;
        SteamGlue_RegisterCallback(this, Struct::CALLBACK_NUMBER);
    }
    ~CCallback() {
        if ((this->callbackFlags & CCallbackBase::FLAG_REGISTERED) != 0) SteamGlue_UnregisterCallback(this);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    using CCallbackImpl<Struct>::Run;
    void Run(void* structure) override {
        if (owner_ != nullptr) (owner_->*handler_)(static_cast<Struct*>(structure));
    }

private:
    Owner* owner_ = nullptr;
    Handler handler_ = nullptr;
};

template <typename Owner, typename Struct>
class CCallResult final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Struct* structure, bool ioFailure);

    CCallResult() { callbackNumber = Struct::CALLBACK_NUMBER; }
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    void Set(SteamAPICall_t call, Owner* owner, Handler handler) {
        if (call_ != 0) SteamGlue_UnregisterCallResult(this, call_);
        call_ = call;
        owner_ = owner;
        handler_ = handler;
        if (call != 0) SteamGlue_RegisterCallResult(this, call);
    }
    // Disarms a held handle.
    void Cancel() {
        if (call_ == 0) return;
        SteamGlue_UnregisterCallResult(this, call_);
        call_ = 0;
    }
    SteamAPICall_t Held() const { return call_; }

    void Run(void* structure, bool ioFailure, SteamAPICall_t call) override {
        if (call != call_ || call == 0) return;
        call_ = 0;
        if (owner_ != nullptr) (owner_->*handler_)(static_cast<Struct*>(structure), ioFailure);
    }
    void Run(void* structure) override {
        call_ = 0;
        if (owner_ != nullptr) (owner_->*handler_)(static_cast<Struct*>(structure), false);
    }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Struct)); }

private:
    SteamAPICall_t call_ = 0;
    Owner* owner_ = nullptr;
    Handler handler_ = nullptr;
};

// A per-request handler. Constructed listed; destroyed unlisted.
class SteamRequest {
public:
    SteamRequest();
    virtual ~SteamRequest();
    SteamRequest(const SteamRequest&) = delete;
    SteamRequest& operator=(const SteamRequest&) = delete;

    // At shutdown, before the object is destroyed: settle what waits on the answer (a request
    // record completes as failed). Nothing by default.
    virtual void Abandon() {}

private:
    friend void SteamRequests_AbandonAll();
    friend int SteamRequests_LiveCount();
    SteamRequest* previous_ = nullptr;
    SteamRequest* next_ = nullptr;
};

// Abandons and destroys every live request handler (their registrations are withdrawn).
void SteamRequests_AbandonAll();
int SteamRequests_LiveCount();

// Arms a request handler's call result with the handle an SDK call returned; without a handle
// the answer can never come, so the handler's failure path runs at once instead (as for an I/O
// failure, with an empty structure). The handler may be destroyed when this returns.
template <typename Handler, typename Struct>
void Steam_ArmOrFail(Handler* handler, CCallResult<Handler, Struct>& result, SteamAPICall_t call,
                     void (Handler::*method)(Struct*, bool)) {
    if (call != 0) {
        result.Set(call, handler, method);
        return;
    }
    Struct empty{};
    (handler->*method)(&empty, true);
}
