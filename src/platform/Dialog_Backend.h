// The dialogs the runner shows to the player: a message, a yes/no question, a text input, a
// login and the file pickers. A back end shows them and waits for the answer.
//
// The desktop back end uses zenity when it is installed (any dialog) and SDL message boxes
// otherwise (messages and questions only), each in a process of its own (Dialog_Process.h);
// headless runs, machines without a display and runs with dialogs turned off show nothing, and
// the dialog's text goes to stderr (Dialog_Input.h). Tests install their own back end.
#pragma once

#include <string>
#include <vector>

enum class DialogAnswer {
    Ok,          // OK, Yes, or a path chosen
    Cancel,      // Cancel, No, or closed
    Unavailable, // the dialog could not be shown
};

struct DialogBackend {
    DialogAnswer (*message)(const char* caption, const char* text);
    DialogAnswer (*question)(const char* caption, const char* text);
    // `answer` receives the typed text on Ok.
    DialogAnswer (*input)(const char* caption, const char* prompt, const char* defaultText, std::string* answer);
    DialogAnswer (*login)(const char* user, const char* password, std::string* userOut, std::string* passwordOut);
    // `filter` as the file built-ins give it ("Text files|*.txt|All files|*.*"), may be null.
    DialogAnswer (*file)(bool save, const char* filter, const char* name, const char* folder, const char* title,
                         std::string* path);
    // The dialogs may run on a worker thread while the game goes on (asynchronous dialogs);
    // otherwise they run on the main thread and the game waits.
    bool threadSafe;
};

// The back end in use: the installed one, else the desktop's.
const DialogBackend& Dialog_Backend();
// Installs a back end (null: the desktop's again). The table must outlive its use.
void Dialog_SetBackend(const DialogBackend* backend);
const DialogBackend& Dialog_DesktopBackend();

// Whether a display is there to show dialogs on: X11 or Wayland named, or an SDL video driver
// chosen, and the run is not headless.
bool Dialog_HasDisplay();

// The filter list "description|pattern|description|pattern" as pairs; an odd last part is a
// description without pattern and is dropped.
struct DialogFilter {
    std::string description;
    std::string pattern;
};
std::vector<DialogFilter> Dialog_ParseFilter(const char* filter);
// The extension a save dialog suggests: the text after the first '.' that follows the first
// '|', up to the next '|' ("Text files|*.txt|All|*.*" gives "txt"); "" when there is none.
std::string Dialog_DefaultExtension(const char* filter);

// The open and save dialogs of get_open_filename and get_save_filename: the chosen path, or
// false when cancelled or not shown. The current folder is the same afterwards. A save dialog
// adds the filter's default extension to a name typed without one.
bool Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder, const char* title,
                            std::string* path);
bool Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder, const char* title,
                            std::string* path);
