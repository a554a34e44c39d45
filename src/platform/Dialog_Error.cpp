/*
 * Asks the player what to do about a runtime error, and shows the box again until an answer ends
 * it. ErrorDialog_Show puts the text and the flag in the one shared form, then calls the box
 * through a replaceable pointer, so an installed box takes the same path as SDL's. The form keeps
 * its last content after the dialog ends.
 */
#include "platform/Dialog_Error.h"

#include "core/Console_Output.h"
#include "platform/Dialog_Box.h"

#include <SDL.h>

#include <string>

namespace {

// Return and Escape choose the first button (Abort).
int SdlBox(const char* title, const char* text, const int* ids, const char* const* labels, int count) {
    DialogBoxButton buttons[4];
    for (int i = 0; i < count && i < 4; ++i) buttons[i] = {ids[i], labels[i], i == 0, i == 0};
    const int chosen = Dialog_ShowBox(true, title, text, buttons, count < 4 ? count : 4);
    // Closed (-1) and not shown (-2) both become -1, so closing the box also sends the text to the
    // console and lets the game go on.
    return chosen >= 0 ? chosen : -1;
}

void SdlClipboard(const char* text) {
    SDL_SetClipboardText(text);
}

ErrorDialogBox s_box = &SdlBox;
ErrorForm s_form;
void (*s_clipboard)(const char*) = &SdlClipboard;

} // namespace

void ErrorDialog_CreateForm() {
    s_form = ErrorForm{};
}

const ErrorForm& ErrorDialog_Form() {
    return s_form;
}

int ErrorDialog_Show(const char* text, bool canIgnore) {
    s_form.text = text != nullptr ? text : "";
    s_form.ignoreAllowed = canIgnore;
    // A reference into the form, so Clear changes the form's text as well.
    std::string& shown = s_form.text;
    bool cleared = false;
    const int allIds[] = {ERROR_DIALOG_ABORT, ERROR_DIALOG_IGNORE, ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR};
    const char* const allLabels[] = {"Abort", "Ignore", "Copy", "Clear"};
    const int withoutIgnoreIds[] = {ERROR_DIALOG_ABORT, ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR};
    const char* const withoutIgnoreLabels[] = {"Abort", "Copy", "Clear"};
    for (;;) {
        // The counts must match the tables above: four buttons with Ignore, three without.
        const int chosen = canIgnore ? s_box("Code Error", shown.c_str(), allIds, allLabels, 4)
                                     : s_box("Code Error", shown.c_str(), withoutIgnoreIds, withoutIgnoreLabels, 3);
        if (chosen == ERROR_DIALOG_COPY) {
            // After Clear only a blank is left, and Copy leaves the clipboard alone.
            if (!cleared && s_clipboard != nullptr) s_clipboard(shown.c_str());
        } else if (chosen == ERROR_DIALOG_CLEAR) {
            shown = " ";
            cleared = true;
        } else if (chosen == ERROR_DIALOG_ABORT) {
            return 1;
        } else if (chosen == ERROR_DIALOG_IGNORE) {
            return 0;
        } else {
            // No box: the text goes where it can be read.
            Console_WriteUnshownBox(nullptr, shown.c_str());
            return 0;
        }
    }
}

bool ErrorDialog_ShowReport(const char* dialogText, bool ignoreAllowed) {
    return ErrorDialog_Show(dialogText, ignoreAllowed) == 1;
}

void ErrorDialog_SetBox(ErrorDialogBox box, void (*clipboard)(const char* text)) {
    s_box = box != nullptr ? box : &SdlBox;
    // An installed box brings its own clipboard function, and null there turns Copy into a no-op.
    s_clipboard = box != nullptr ? clipboard : &SdlClipboard;
}
