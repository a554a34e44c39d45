// The desktop's dialogs: zenity when it is installed, SDL message boxes otherwise. Both run as
// processes of their own (Dialog_Process.h), so any dialog may be shown from a worker thread.
#include "platform/Dialog_Backend.h"

#include "platform/Dialog_Box.h"
#include "platform/Dialog_Process.h"
#include "platform/File_System.h"
#include "platform/Platform_Hooks.h"
#include "platform/Shell_Process.h"

#include <cstring>

#include <unistd.h>

namespace {

// Null stands for the desktop's table. Only the pointer is kept, so later changes in an installed
// table take effect at once.
const DialogBackend* s_installed = nullptr;

// zenity's exit code: 0 confirmed, 1 cancelled or closed; anything else (or no zenity, or a
// dialog ended by a quit) means the dialog was not shown.
DialogAnswer RunZenity(const std::vector<std::string>& arguments, std::string* output) {
    const DialogProcessRun run = Dialog_RunProcess("zenity", arguments, {}, "");
    // These two are tested before the exit code, which says nothing about the player's choice when
    // the process did not start or was ended from outside.
    if (!run.started || run.ended) return DialogAnswer::Unavailable;
    if (run.exitCode == 1) return DialogAnswer::Cancel;
    if (run.exitCode != 0) return DialogAnswer::Unavailable;
    std::string captured = run.output;
    // zenity ends what it prints with one newline. Only that one goes: "a.txt\n" becomes "a.txt",
    // and a newline before it stays in the answer.
    if (!captured.empty() && captured.back() == '\n') captured.pop_back();
    // Written on Ok only, so after any other answer the caller's string is as it was. Dialogs
    // without a text to return pass null.
    if (output != nullptr) *output = captured;
    return DialogAnswer::Ok;
}

bool HasZenity() {
    // The path is searched once, at the first call, and the answer holds for the rest of the run.
    // The initialisation of a local static is thread-safe, which matters because worker threads
    // come through here too.
    static const bool found = Process_IsInPath("zenity");
    return found;
}

// Building a std::string from a null pointer is undefined, so the texts that may be null pass
// through here before they are joined to an option.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

DialogAnswer Message(const char* caption, const char* text) {
    if (!Dialog_HasDisplay()) return DialogAnswer::Unavailable;
    // Without --no-markup zenity would read the text as Pango markup, and a plain '<' or '&' in it
    // would not be shown as typed.
    if (HasZenity())
        return RunZenity({"--info", "--no-markup", "--title=" + Text(caption), "--text=" + Text(text)}, nullptr);
    const DialogBoxButton ok = {0, "OK", true, true};
    // A box closed without its button gives DIALOG_BOX_CLOSED, which is Ok here as well: the
    // message was shown, and there is nothing to refuse.
    return Dialog_ShowBox(false, caption, text, &ok, 1) == DIALOG_BOX_NOT_SHOWN ? DialogAnswer::Unavailable
                                                                                : DialogAnswer::Ok;
}

DialogAnswer Question(const char* caption, const char* text) {
    if (!Dialog_HasDisplay()) return DialogAnswer::Unavailable;
    if (HasZenity()) {
        return RunZenity({"--question", "--no-markup", "--ok-label=Yes", "--cancel-label=No",
                          "--title=" + Text(caption), "--text=" + Text(text)},
                         nullptr);
    }
    // Return chooses Yes, and no button is tied to Escape. A box closed without a button gives -1,
    // which the last line turns into Cancel, the same as No.
    const DialogBoxButton buttons[] = {{1, "Yes", true, false}, {0, "No", false, false}};
    const int chosen = Dialog_ShowBox(false, caption, text, buttons, 2);
    if (chosen == DIALOG_BOX_NOT_SHOWN) return DialogAnswer::Unavailable;
    return chosen == 1 ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

DialogAnswer Input(const char* caption, const char* prompt, const char* defaultText, std::string* answer) {
    // SDL's message boxes have buttons but no text field, so there is nothing to fall back on
    // without zenity. The same holds for the login and the file pickers.
    if (!Dialog_HasDisplay() || !HasZenity()) return DialogAnswer::Unavailable;
    return RunZenity(
        {"--entry", "--title=" + Text(caption), "--text=" + Text(prompt), "--entry-text=" + Text(defaultText)}, answer);
}

DialogAnswer Login(const char*, const char*, std::string* user, std::string* password) {
    if (!Dialog_HasDisplay() || !HasZenity()) return DialogAnswer::Unavailable;
    // The unit separator cannot be typed into the fields.
    const char separator = '\x1f';
    // Collected here first, so that the caller's two strings change only when the login was
    // confirmed.
    std::string output;
    const DialogAnswer answer = RunZenity({"--forms", "--title=Login", "--add-entry=Username",
                                           "--add-password=Password", std::string("--separator=") + separator},
                                          &output);
    if (answer != DialogAnswer::Ok) return answer;
    // With "ann", the separator and "pw", the cut is 3: the user is "ann" and the password "pw".
    // Without a separator the cut is npos, the whole output is the user and the password is empty.
    const size_t cut = output.find(separator);
    *user = output.substr(0, cut);
    *password = cut == std::string::npos ? "" : output.substr(cut + 1);
    return answer;
}

DialogAnswer File(bool save, const char* filter, const char* name, const char* folder, const char* title,
                  std::string* path) {
    if (!Dialog_HasDisplay() || !HasZenity()) return DialogAnswer::Unavailable;
    std::vector<std::string> arguments = {"--file-selection"};
    if (save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    // Without a title the option is left out, and zenity uses its own.
    if (title != nullptr && title[0] != '\0') arguments.push_back("--title=" + Text(title));
    std::string start = Text(folder);
    // The folder and the name are joined as plain text: "/home/a" and "b.txt" must give
    // "/home/a/b.txt", not "/home/ab.txt". With no name, the final '/' makes zenity open the
    // folder itself.
    if (!start.empty() && start.back() != '/') start.push_back('/');
    if (!start.empty() || (name != nullptr && name[0] != '\0')) arguments.push_back("--filename=" + start + Text(name));
    // The pairs are a fresh list made for this call, so their patterns can be changed in place. A
    // null filter gives no pairs, and zenity then lists every file.
    for (DialogFilter& entry : Dialog_ParseFilter(filter)) {
        // Windows separates patterns with ';', zenity with blanks.
        for (char& c : entry.pattern) {
            if (c == ';') c = ' ';
        }
        // zenity takes a filter as "name | pattern pattern", for example "Images | *.png *.jpg".
        arguments.push_back("--file-filter=" + entry.description + " | " + entry.pattern);
    }
    return RunZenity(arguments, path);
}

// In the order of DialogBackend's fields. The final true is threadSafe, which lets the
// asynchronous dialogs run on a worker thread.
const DialogBackend kDesktop = {&Message, &Question, &Input, &Login, &File, true};

} // namespace

const DialogBackend& Dialog_DesktopBackend() {
    return kDesktop;
}

const DialogBackend& Dialog_Backend() {
    return s_installed != nullptr ? *s_installed : Dialog_DesktopBackend();
}

void Dialog_SetBackend(const DialogBackend* backend) {
    s_installed = backend;
}

bool Dialog_HasDisplay() {
    // Headless wins over the environment: a machine with a display still shows nothing then.
    if (Platform_Hooks().headless) return false;
    std::string value;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        // A variable that is set but empty counts as missing. The display is not opened here, so a
        // wrong name is noticed only when a dialog fails to show.
        if (Platform_GetEnv(name, &value) && !value.empty()) return true;
    }
    return false;
}

std::vector<DialogFilter> Dialog_ParseFilter(const char* filter) {
    std::vector<DialogFilter> pairs;
    if (filter == nullptr) return pairs;
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = filter; *c != '\0'; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(*c);
        }
    }
    // No '|' closes the last part, so it is added after the loop. An empty filter thus gives one
    // empty part and no pair.
    parts.push_back(part);
    // The test on i + 1 drops an odd last part: "Text|*.txt|All" has three parts and gives one
    // pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.push_back({parts[i], parts[i + 1]});
    return pairs;
}

std::string Dialog_DefaultExtension(const char* filter) {
    if (filter == nullptr) return "";
    const char* bar = std::strchr(filter, '|');
    if (bar == nullptr) return "";
    // The search starts behind the bar so that a dot in the description is passed over: "Ver.
    // 2|*.sav" gives "sav".
    const char* dot = std::strchr(bar + 1, '.');
    if (dot == nullptr) return "";
    const char* end = std::strchr(dot + 1, '|');
    return end != nullptr ? std::string(dot + 1, end) : std::string(dot + 1);
}

namespace {

bool FileDialog(bool save, const char* filter, const char* name, const char* folder, const char* title,
                std::string* path) {
    const DialogBackend& backend = Dialog_Backend();
    // A back end without file pickers answers like a cancelled dialog.
    if (backend.file == nullptr) return false;
    // Taken before the dialog, because a back end may change the process's current folder while it
    // runs.
    const std::string current = Directory_GetCurrent();
    std::string chosen;
    const bool confirmed =
        backend.file(save, filter, name, folder, title, &chosen) == DialogAnswer::Ok && !chosen.empty();
    // Done before the cancel test below, so the folder is put back whatever the player answered.
    // An empty name means there is no folder to return to.
    if (!current.empty() && Directory_GetCurrent() != current) {
        [[maybe_unused]] const bool restored = ::chdir(current.c_str()) == 0;
    }
    if (!confirmed) return false;
    const std::string extension = save ? Dialog_DefaultExtension(filter) : "";
    // A save under "game" with the default "txt" becomes "game.txt", while "game.dat" stays. Only
    // the part Filename_Name returns is searched for a dot, not the whole path.
    if (!extension.empty() && Filename_Name(chosen.c_str()).find('.') == std::string::npos) chosen += "." + extension;
    *path = chosen;
    return true;
}

} // namespace

bool Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder, const char* title,
                            std::string* path) {
    return FileDialog(false, filter, name, folder, title, path);
}

bool Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder, const char* title,
                            std::string* path) {
    return FileDialog(true, filter, name, folder, title, path);
}
