// Asking the player: modal dialogs that return the answer at once, and asynchronous ones that
// return a request id at once and deliver the answer later as asynchronous event 63 (dialog)
// with a result map.
//
// An asynchronous dialog is a request of the pending-request list. One dialog is shown at a
// time, in request order: the oldest queued request has the open dialog, the others wait. A
// back end that may run on a worker thread shows it there while the game goes on, and the
// request's step in the asynchronous stage notices the answer; otherwise the dialog runs on the
// main thread when it opens. A dialog that cannot be shown answers as cancelled, so the queue
// behind it moves on.
#pragma once

#include "ds/Async_Requests.h"

#include <cstdint>
#include <string>

constexpr int32_t ASYNC_EVENT_DIALOG = 63;

enum class DialogKind : int32_t { String = 0, Question = 1, Message = 2, Login = 3 };

// Each modal dialog first leaves full screen (the platform hook), so that it shows over the
// window.
//
// A message, question or input box that cannot be shown (no display, a headless run, dialogs
// turned off, the program ending) leaves its caption and text on stderr (Console_WriteUnshownBox),
// the asynchronous ones too; a login's texts are never written.
//
// Modal: true on OK, the answer replacing `result`; false on Cancel (`result` unchanged). A
// dialog that cannot be shown counts as OK with the default text.
bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* result);
// True for Yes; a dialog that cannot be shown counts as Yes.
bool Dialog_Question(const char* caption, const char* prompt);
// A message with OK: false when it cannot be shown.
bool Platform_ShowMessage(const char* caption, const char* text);

// Asynchronous: each queues a request and gives its id.
int32_t AsyncDialog_GetString(const char* caption, const char* prompt, const char* defaultText);
int32_t AsyncDialog_ShowQuestion(const char* caption, const char* question);
int32_t AsyncDialog_ShowMessage(const char* caption, const char* message);
int32_t AsyncDialog_GetLogin(const char* user, const char* password);

// Marks the pending request `id` done with the status value and the answer; a request no longer
// pending is ignored. The login's answer is the user name and the password.
void InputQuery_CompleteText(int32_t id, int32_t status, const std::string& text);
void InputQuery_CompleteLogin(int32_t id, const std::string& user, const std::string& password);

// The number of asynchronous dialogs waiting or open (tests).
int32_t DialogQueue_Count();
// Waits for a dialog open on a worker thread to be answered (tests and shutdown).
void DialogQueue_WaitForOpenDialog();
// Shutdown and tests: forgets the queue (the requests themselves belong to the pending list).
void DialogQueue_Reset();
