/*
 * Writes, reads and shares Steam cloud files, and drives the two-stage workshop publish. The
 * publish entry point checks its input, fills the shared s_steamPublish record and starts one
 * self-deleting share handler for each file. Those handlers count themselves off in the record,
 * and the last to answer sends the publish call through the callbacks object, whose answer clears
 * the in-progress flag. SteamRemoteStorage_Init must run before a publish, since it makes the
 * object that sends the second stage. The Steam interfaces are fetched anew on each call and
 * tested for null.
 */
#include "steam/Steam_RemoteStorage.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"

namespace {

// Every platform Steam knows.
constexpr uint32_t kSteamAllPlatforms = 0xFFFFFFFFu;
// The largest cloud file read into a script's text.
constexpr int32_t kSteamMaxCloudReadSize = 256 * 1024 * 1024;

// The one publish under way. The names and texts are copies, because the publish call goes out
// from a later callback, when the caller's pointers may be gone.
struct SteamPublishState {
    bool inProgress = false;
    bool shareFailed = false;
    // Shares still to answer: 2 with a preview, 1 without. The publish moves on when this reaches
    // 0.
    int32_t pendingShares = 0;
    std::string file, preview, title, description;
};
SteamPublishState s_steamPublish;

ISteamRemoteStorage* RemoteStorage_Interface() {
    return Steam_Api().remoteStorage;
}

// A missing user interface counts as logged off.
bool RemoteStorage_LoggedOn() {
    ISteamUser* user = Steam_Api().user;
    return user != nullptr && user->BLoggedOn();
}

// Outlives the single share handlers: it owns the call result of the publish, so deleting it while
// a publish is pending destroys that call result too.
class RemoteStorageCallbacks {
public:
    void Publish() {
        ISteamRemoteStorage* storage = RemoteStorage_Interface();
        ISteamUtils* utils = Steam_Api().utils;
        // A handle of 0 stands for "nothing was sent", which also covers missing interfaces.
        const SteamAPICall_t call =
            storage != nullptr && utils != nullptr
                ? storage->PublishWorkshopFile(s_steamPublish.file.c_str(), s_steamPublish.preview.c_str(),
                                               utils->GetAppID(), s_steamPublish.title.c_str(),
                                               s_steamPublish.description.c_str(), 0, nullptr, 0)
                : 0;
        Steam_ArmOrFail(this, publishResult_, call, &RemoteStorageCallbacks::OnPublishResult);
    }

    void OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) {
        if (ioFailure || result->result != STEAM_RESULT_OK) {
            g_DebugConsole->Output("Error publishing to workshop - error code %d\n", result->result);
        } else {
            g_DebugConsole->Output("workshop publish success\n");
        }
        // Cleared on success and failure alike; otherwise each later publish would be refused as
        // already in progress.
        s_steamPublish.inProgress = false;
    }

private:
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> publishResult_;
};

RemoteStorageCallbacks* s_remoteStorageCallbacks = nullptr;

// One heap object per share, which deletes itself in its answer method. The method given to Start
// decides whether the answer is just logged or also moves the publish forward.
class CFileShareResultHandler final : public SteamRequest {
public:
    using Method = void (CFileShareResultHandler::*)(RemoteStorageFileShareResult_t*, bool);

    // Shares the file; false when no share went out (the handler has answered already).
    static bool Start(const char* name, Method method) {
        ISteamRemoteStorage* storage = RemoteStorage_Interface();
        const SteamAPICall_t call = storage != nullptr ? storage->FileShare(name) : 0;
        // Made even when no call went out, so that a failed start takes the same answer path as a
        // failed share. After the next line the handler may already be deleted, so Start returns
        // from its local `call`.
        auto* handler = new CFileShareResultHandler();
        Steam_ArmOrFail(handler, handler->result_, call, method);
        return call != 0;
    }

    void OnShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        if (ioFailure)
            g_DebugConsole->Output("File share failed : IO Failure\n");
        else if (result->result != STEAM_RESULT_OK)
            g_DebugConsole->Output("File share failed with error: %d\n", result->result);
        else
            g_DebugConsole->Output("File share success\n");
        // Must stay last: result_ and the other members are gone after it.
        delete this;
    }

    // Answers may come in either order. Each notes its failure first and then counts itself off,
    // so whichever comes last sees the outcome of both. With a preview, a failed first share takes
    // pendingShares from 2 to 1 and sets shareFailed; a good second one takes it to 0 and ends the
    // publish without sending it.
    void OnShareForPublish(RemoteStorageFileShareResult_t* result, bool ioFailure) {
        if (ioFailure) {
            g_DebugConsole->Output("File share failed: IO Failure\n");
            s_steamPublish.shareFailed = true;
        } else if (result->result != STEAM_RESULT_OK) {
            g_DebugConsole->Output("File share failed with error: %d\n", result->result);
            s_steamPublish.shareFailed = true;
        } else {
            g_DebugConsole->Output("File share success\n");
        }
        --s_steamPublish.pendingShares;
        if (s_steamPublish.pendingShares <= 0) {
            if (s_steamPublish.shareFailed)
                s_steamPublish.inProgress = false;
            else if (s_remoteStorageCallbacks != nullptr)
                s_remoteStorageCallbacks->Publish();
        }
        delete this;
    }

private:
    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> result_;
};

} // namespace

// Can be called again without a shutdown between: the old callbacks object is deleted before the
// new one is made.
void SteamRemoteStorage_Init() {
    s_steamPublish = SteamPublishState{};
    delete s_remoteStorageCallbacks;
    s_remoteStorageCallbacks = new RemoteStorageCallbacks();
}

void SteamRemoteStorage_Shutdown() {
    delete s_remoteStorageCallbacks;
    s_remoteStorageCallbacks = nullptr;
    s_steamPublish = SteamPublishState{};
}

int32_t SteamRemoteStorage_WriteFile(const char* name, const void* data, int32_t size) {
    ISteamRemoteStorage* storage = RemoteStorage_Interface();
    if (storage == nullptr) return 0;
    // The result is ignored, so a name with no earlier cloud file goes straight on to the write.
    storage->FileForget(name);
    if (!storage->FileWrite(name, data, size)) return 0;
    storage->SetSyncPlatforms(name, kSteamAllPlatforms);
    return 1;
}

// The save area is tried first, so a file there hides a bundled one of the same name. The size
// comes from the read, and the block is freed whether or not the cloud write succeeds.
int32_t SteamRemoteStorage_WriteLocalFile(const char* cloudName, const char* localName) {
    std::string path;
    if (LoadSave_SaveFileExists(localName))
        path = LoadSave_SavePath(localName);
    else if (LoadSave_BundleFileExists(localName))
        path = LoadSave_BundlePath(localName);
    if (path.empty()) {
        g_DebugConsole->Output("Failed to find local file %s\n", localName);
        return 0;
    }
    int size = 0;
    void* block = LoadSave_ReadFile(path.c_str(), &size);
    if (block == nullptr) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return 0;
    }
    const int32_t written = SteamRemoteStorage_WriteFile(cloudName, block, size);
    MEM_FREE(block);
    return written;
}

// `text` is left untouched when a check fails before the read, but is emptied when the read itself
// comes up short, so no partial content gets out.
bool SteamRemoteStorage_ReadFile(const char* name, std::string* text) {
    ISteamRemoteStorage* storage = RemoteStorage_Interface();
    if (storage == nullptr) return false;
    if (!storage->FileExists(name)) {
        g_DebugConsole->Output("File read failed: file does not exist\n");
        return false;
    }
    const int32_t size = storage->GetFileSize(name);
    // Also stops a negative size, which would turn into a huge length in the cast to size_t below.
    if (size <= 0) return false;
    if (size > kSteamMaxCloudReadSize) {
        g_DebugConsole->Output("File read failed: %d bytes is too large\n", size);
        return false;
    }
    // The string is sized first because FileRead writes straight into its buffer. Zero bytes in
    // the file are kept, as the length comes from the file size.
    text->assign(static_cast<size_t>(size), '\0');
    if (storage->FileRead(name, text->data(), size) != size) {
        text->clear();
        return false;
    }
    return true;
}

int32_t SteamRemoteStorage_ShareFile(const char* name) {
    if (!RemoteStorage_LoggedOn()) {
        g_DebugConsole->Output("File share failed: must be logged on\n");
        return 0;
    }
    ISteamRemoteStorage* storage = RemoteStorage_Interface();
    if (storage == nullptr || !storage->FileExists(name)) {
        g_DebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0;
    }
    g_DebugConsole->Output("Uploading %s to cloud...\n", name);
    return CFileShareResultHandler::Start(name, &CFileShareResultHandler::OnShareResult) ? 1 : 0;
}

// All four texts must be non-null: `preview` is indexed and the others are assigned to strings.
// Each check comes before s_steamPublish is touched, so a refused call leaves a running publish
// undisturbed.
int32_t SteamRemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                               const char* description) {
    ISteamRemoteStorage* storage = RemoteStorage_Interface();
    if (storage == nullptr) return 0;
    if (s_steamPublish.inProgress) {
        g_DebugConsole->Output("Workshop publish already in progress...\n");
        return 0;
    }
    if (!storage->FileExists(file)) {
        g_DebugConsole->Output("Write file \"%s\" to remote storage first\n", file);
        return 0;
    }
    const bool hasPreview = preview[0] != '\0';
    if (hasPreview && !storage->FileExists(preview)) {
        g_DebugConsole->Output("Write file \"%s\" to remote storage first\n", preview);
        return 0;
    }
    if (!RemoteStorage_LoggedOn()) {
        g_DebugConsole->Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    g_DebugConsole->Output("workshop publish - uploading to cloud...\n");
    // The state is set before the shares go out: a share that cannot go out answers at once.
    s_steamPublish.inProgress = true;
    s_steamPublish.shareFailed = false;
    // Must hold the full count before the first Start. Counting up per share would let a first
    // share that answers at once reach 0 and end the stage before the preview is shared.
    s_steamPublish.pendingShares = hasPreview ? 2 : 1;
    s_steamPublish.file = file;
    s_steamPublish.preview = preview;
    s_steamPublish.title = title;
    s_steamPublish.description = description;
    CFileShareResultHandler::Start(file, &CFileShareResultHandler::OnShareForPublish);
    if (hasPreview) CFileShareResultHandler::Start(preview, &CFileShareResultHandler::OnShareForPublish);
    // If every share failed on the spot, the handlers have already cleared the flag and this gives
    // 0. If just one of two did, the other is still pending and this gives 1, though the publish
    // will end unsent.
    return s_steamPublish.inProgress ? 1 : 0;
}

bool SteamRemoteStorage_PublishInProgress() {
    return s_steamPublish.inProgress;
}
