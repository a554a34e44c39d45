/*
 * Shows the player dialogs in two ways. The blocking calls ask the back end on the calling thread
 * and return its answer. The asynchronous ones add a record to the pending list and return its id,
 * and only the oldest queued id has its dialog open. A worker thread leaves its answer in a shared
 * job, the record's step callback copies it into the record, and the process callback builds the
 * event's map and opens the next dialog. The queue and the open job have no lock, so they belong
 * to the thread that runs the asynchronous stage; workers touch only their job.
 */
#include "platform/Dialog_Input.h"

#include "core/Console_Output.h"
#include "ds/Buffer_Async.h"
#include "platform/Dialog_Backend.h"
#include "platform/Platform_Hooks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What a dialog answered.
struct DialogResult {
    // 0 when cancelled or not shown, 1 when confirmed; a login gives the length of the user name
    // plus one.
    int32_t status = 0;
    std::string text;
    std::string password; // login only
};

// A dialog shown on a worker thread: the thread writes the result and raises `answered`.
struct DialogJob {
    // Guards `answered` and `result`, which the worker writes and the main thread reads.
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    DialogResult result;
};

// Declared ahead because the request's constructor needs their addresses, while their bodies need
// the complete request type.
int32_t ProcessString(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId);
int32_t ProcessQuestion(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId);
int32_t ProcessMessage(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId);
int32_t ProcessLogin(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId);

AsyncProcessCallback ProcessFor(DialogKind kind) {
    switch (kind) {
    case DialogKind::String:
        return &ProcessString;
    case DialogKind::Question:
        return &ProcessQuestion;
    case DialogKind::Message:
        return &ProcessMessage;
    case DialogKind::Login:
        return &ProcessLogin;
    }
    return nullptr;
}

} // namespace

// A dialog request of the pending list: its texts (caption and prompt; for a login the default
// user name and password), and the answer once the dialog closed.
struct DIALOG_REQ_CONTEXT final : HTTP_REQ_CONTEXT {
    // The base is built before the members, so the callback is chosen from the parameter and not
    // from `kind`, which has no value yet. Null texts become empty strings.
    DIALOG_REQ_CONTEXT(DialogKind dialogKind, const char* first, const char* second, const char* third)
        : HTTP_REQ_CONTEXT(nullptr, 0, ProcessFor(dialogKind), nullptr, nullptr, false), kind(dialogKind),
          text1(first != nullptr ? first : ""), text2(second != nullptr ? second : ""),
          text3(third != nullptr ? third : "") {}

    DialogKind kind;
    std::string text1;
    std::string text2;
    std::string text3;
    DialogResult answer;
    std::shared_ptr<DialogJob> job; // while a worker thread shows the dialog
};

namespace {

// Request ids, oldest first; the oldest has the open dialog.
std::deque<int32_t> s_queue;
// The job of the last dialog opened on a worker. It stays set after the answer was taken, and
// waiting on it then returns at once.
std::shared_ptr<DialogJob> s_openJob;

// The back end's message, question and input boxes; a box that cannot be shown leaves its text
// on stderr.
DialogAnswer MessageAnswer(const DialogBackend& backend, const char* caption, const char* text) {
    // A back end may leave out a dialog. The null entry counts as a box that could not be shown,
    // so the text still reaches the console.
    const DialogAnswer answer = backend.message != nullptr ? backend.message(caption, text) : DialogAnswer::Unavailable;
    if (answer == DialogAnswer::Unavailable) Console_WriteUnshownBox(caption, text);
    return answer;
}

DialogAnswer QuestionAnswer(const DialogBackend& backend, const char* caption, const char* prompt) {
    const DialogAnswer answer =
        backend.question != nullptr ? backend.question(caption, prompt) : DialogAnswer::Unavailable;
    // Only a question that was really shown reports how it finished.
    if (answer != DialogAnswer::Unavailable) {
        g_DebugConsole->Output(answer == DialogAnswer::Ok ? "Finished dialog - IDOK\n"
                                                          : "Finished dialog - IDCANCEL\n");
    } else {
        Console_WriteUnshownBox(caption, prompt);
    }
    return answer;
}

DialogAnswer InputAnswer(const DialogBackend& backend, const char* caption, const char* prompt, const char* defaultText,
                         std::string* typed) {
    const DialogAnswer answer =
        backend.input != nullptr ? backend.input(caption, prompt, defaultText, typed) : DialogAnswer::Unavailable;
    if (answer == DialogAnswer::Unavailable) Console_WriteUnshownBox(caption, prompt);
    return answer;
}

// Runs on the worker or on the main thread, so it works on the texts it is given and never looks
// at the pending list. Unless a case below fills it, the result stays at status 0 with empty
// texts.
DialogResult RunDialog(DialogKind kind, const std::string& text1, const std::string& text2, const std::string& text3) {
    const DialogBackend& backend = Dialog_Backend();
    DialogResult result;
    switch (kind) {
    case DialogKind::String: {
        std::string typed;
        if (InputAnswer(backend, text1.c_str(), text2.c_str(), text3.c_str(), &typed) == DialogAnswer::Ok)
            result = {1, typed, ""};
        break;
    }
    case DialogKind::Question:
        // The text "1" becomes the event's "value" 1; a No leaves it empty, which reads as 0. A
        // question that cannot be shown also ends as 0 here, whereas the blocking Dialog_Question
        // counts it as confirmed.
        if (QuestionAnswer(backend, text1.c_str(), text2.c_str()) == DialogAnswer::Ok) result = {1, "1", ""};
        break;
    case DialogKind::Message:
        // Closing the box counts as having seen it, so only a message that was not shown leaves
        // status 0.
        if (MessageAnswer(backend, text1.c_str(), text2.c_str()) != DialogAnswer::Unavailable) result = {1, "OK", ""};
        break;
    case DialogKind::Login: {
        std::string user;
        std::string password;
        if (backend.login != nullptr &&
            backend.login(text1.c_str(), text2.c_str(), &user, &password) == DialogAnswer::Ok) {
            // The user "ann" gives status 4. A confirmed login with no user name gives 0, as a
            // cancelled one does, but keeps the password typed.
            result = {user.empty() ? 0 : static_cast<int32_t>(user.size()) + 1, user, password};
        }
        break;
    }
    }
    return result;
}

DIALOG_REQ_CONTEXT* FindPending(int32_t id) {
    for (HTTP_REQ_CONTEXT* record = Async_PendingHead(); record != nullptr; record = record->next) {
        // The list also holds requests that are not dialogs; for such an id the cast gives null,
        // just as for an id that is gone.
        if (record->id == id) return dynamic_cast<DIALOG_REQ_CONTEXT*>(record);
    }
    return nullptr;
}

void Complete(int32_t id, const DialogResult& result) {
    std::lock_guard<std::recursive_mutex> guard(DsMutex());
    DIALOG_REQ_CONTEXT* request = FindPending(id);
    // The request may have left the list while its dialog was open; the answer is then dropped.
    if (request == nullptr) return;
    request->answer = result;
    request->httpStatus = result.status;
    // Set last, after the answer is in place, and all of it under the lock.
    request->status = ASYNC_STATUS_DONE;
}

// The request's part of the asynchronous stage: an answer from the worker completes it.
void StepOpenDialog(HTTP_REQ_CONTEXT* record) {
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    // No worker is showing this request, or its answer was taken already.
    if (request->job == nullptr) return;
    DialogResult result;
    {
        // The inner block ends the guard before the job is released below: that may be the last
        // share, and the mutex lives inside the job. If there is no answer yet, the next step asks
        // again.
        std::lock_guard<std::mutex> guard(request->job->lock);
        if (!request->job->answered) return;
        result = request->job->result;
    }
    request->job.reset();
    Complete(request->id, result);
}

// Opens the dialog of the oldest queued request that is still pending.
void ShowNext() {
    while (!s_queue.empty()) {
        DIALOG_REQ_CONTEXT* request = FindPending(s_queue.front());
        // A request that ended before its turn is skipped, and the next id is tried.
        if (request == nullptr) {
            s_queue.pop_front();
            continue;
        }
        // A job means the dialog is on the screen. Done means it was answered but its event has
        // not run yet; Finish opens the next one then.
        if (request->job != nullptr || request->status == ASYNC_STATUS_DONE) return; // open already
        if (Dialog_Backend().threadSafe) {
            auto job = std::make_shared<DialogJob>();
            request->job = job;
            request->stepCallback = &StepOpenDialog;
            s_openJob = job;
            // The thread gets copies of the kind and the texts and a share of the job, never the
            // request, which may be deleted while the dialog is open. It is detached, so nothing
            // has to join it.
            std::thread([job, kind = request->kind, a = request->text1, b = request->text2, c = request->text3] {
                const DialogResult result = RunDialog(kind, a, b, c);
                std::lock_guard<std::mutex> guard(job->lock);
                job->result = result;
                job->answered = true;
                job->done.notify_all();
            }).detach();
        } else {
            // Here the game waits inside the call: the request is done on return, and its event
            // still comes from the asynchronous stage.
            Complete(request->id, RunDialog(request->kind, request->text1, request->text2, request->text3));
        }
        return;
    }
}

int32_t Queue(DialogKind kind, const char* first, const char* second, const char* third) {
    Platform_LeaveFullScreen();
    int32_t id;
    {
        // Covers the creation only. It is released before ShowNext, which may sit in a dialog for
        // as long as the player likes. The record is reached by its id from here on.
        std::lock_guard<std::recursive_mutex> guard(DsMutex());
        id = (new DIALOG_REQ_CONTEXT(kind, first, second, third))->id;
    }
    s_queue.push_back(id);
    // Only the first in an empty queue opens at once; with one already waiting, the new id gets
    // its turn from Finish.
    if (s_queue.size() == 1) ShowNext();
    return id;
}

// The request leaves the queue and the next dialog opens.
void Finish(const HTTP_REQ_CONTEXT* record) {
    const auto found = std::find(s_queue.begin(), s_queue.end(), record->id);
    // The id can be missing after DialogQueue_Reset; that is no error, and the next dialog is
    // still looked for.
    if (found != s_queue.end()) s_queue.erase(found);
    ShowNext();
}

int32_t ProcessWithResult(HTTP_REQ_CONTEXT* record, int32_t* mapId) {
    const auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    const int32_t map = Async_MapCreate();
    Async_MapAddReal(map, "id", request->id);
    Async_MapAddString(map, "result", request->answer.text.c_str());
    // strtod reads the leading number: "12abc" gives 12, "abc" and an empty text give 0.
    Async_MapAddReal(map, "value", std::strtod(request->answer.text.c_str(), nullptr));
    Async_MapAddReal(map, "status", request->answer.status);
    *mapId = map;
    // Called once the map is complete, since it may open the next dialog and, with a back end that
    // is not thread-safe, wait for it.
    Finish(record);
    return ASYNC_EVENT_DIALOG;
}

int32_t ProcessString(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    return ProcessWithResult(record, mapId);
}

int32_t ProcessQuestion(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    return ProcessWithResult(record, mapId);
}

int32_t ProcessMessage(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    const auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    const int32_t map = Async_MapCreate();
    Async_MapAddReal(map, "id", request->id);
    // A message has nothing to return but its status, so the map carries no "result" or "value".
    Async_MapAddReal(map, "status", request->answer.status);
    *mapId = map;
    Finish(record);
    return ASYNC_EVENT_DIALOG;
}

int32_t ProcessLogin(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    const auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    const int32_t map = Async_MapCreate();
    Async_MapAddReal(map, "id", request->id);
    Async_MapAddString(map, "username", request->answer.text.c_str());
    Async_MapAddString(map, "password", request->answer.password.c_str());
    Async_MapAddReal(map, "status", request->answer.status);
    *mapId = map;
    Finish(record);
    return ASYNC_EVENT_DIALOG;
}

} // namespace

bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* result) {
    Platform_LeaveFullScreen();
    std::string typed;
    const DialogAnswer answer = InputAnswer(Dialog_Backend(), caption, prompt, defaultText, &typed);
    // On Cancel the caller's string is left as it was.
    if (answer == DialogAnswer::Cancel) return false;
    // A box that could not be shown counts as confirmed with the default text, so a run without a
    // display goes on.
    if (result != nullptr) *result = answer == DialogAnswer::Ok ? typed : (defaultText != nullptr ? defaultText : "");
    return true;
}

bool Dialog_Question(const char* caption, const char* prompt) {
    Platform_LeaveFullScreen();
    // A question that cannot be shown counts as confirmed.
    return QuestionAnswer(Dialog_Backend(), caption, prompt) != DialogAnswer::Cancel;
}

bool Platform_ShowMessage(const char* caption, const char* text) {
    Platform_LeaveFullScreen();
    // True also when the player closed the box; false only when it was not shown.
    return MessageAnswer(Dialog_Backend(), caption, text) != DialogAnswer::Unavailable;
}

int32_t AsyncDialog_GetString(const char* caption, const char* prompt, const char* defaultText) {
    return Queue(DialogKind::String, caption, prompt, defaultText);
}

int32_t AsyncDialog_ShowQuestion(const char* caption, const char* question) {
    return Queue(DialogKind::Question, caption, question, nullptr);
}

int32_t AsyncDialog_ShowMessage(const char* caption, const char* message) {
    return Queue(DialogKind::Message, caption, message, nullptr);
}

// The user name and the password take the places that hold the caption and the prompt in the other
// kinds.
int32_t AsyncDialog_GetLogin(const char* user, const char* password) {
    return Queue(DialogKind::Login, user, password, nullptr);
}

// Ends a pending request with a given answer, without its dialog. An id that is not a pending
// dialog request is ignored.
void InputQuery_CompleteText(int32_t id, int32_t status, const std::string& text) {
    Complete(id, DialogResult{status, text, ""});
}

void InputQuery_CompleteLogin(int32_t id, const std::string& user, const std::string& password) {
    Complete(id, DialogResult{user.empty() ? 0 : static_cast<int32_t>(user.size()) + 1, user, password});
}

int32_t DialogQueue_Count() {
    return static_cast<int32_t>(s_queue.size());
}

void DialogQueue_WaitForOpenDialog() {
    // The local share keeps the job alive during the wait, even if s_openJob is replaced.
    const std::shared_ptr<DialogJob> job = s_openJob;
    if (job == nullptr) return;
    std::unique_lock<std::mutex> guard(job->lock);
    // The condition is tested before sleeping, so an answer that came earlier is not missed. The
    // wait does not complete the request; its next step does.
    job->done.wait(guard, [&] { return job->answered; });
}

void DialogQueue_Reset() {
    // The records on the pending list are not touched, and a worker still running keeps its own
    // share of its job.
    s_queue.clear();
    s_openJob.reset();
}
