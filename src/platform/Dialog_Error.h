// The runtime error dialog ("Code Error"): the report's text with Abort, Ignore (when the error
// allows going on), Copy (the text to the clipboard) and Clear (forget the text). Copy and Clear
// keep the dialog open. Shown as an SDL message box (Dialog_Box.h); when it cannot be shown the
// text goes to stderr (Console_WriteUnshownBox).
#pragma once

#include <string>

// Button ids of the dialog.
constexpr int ERROR_DIALOG_ABORT = 3;
constexpr int ERROR_DIALOG_IGNORE = 4;
constexpr int ERROR_DIALOG_COPY = 1063;
constexpr int ERROR_DIALOG_CLEAR = 1064;

// The error form: what the dialog shows and whether Ignore is offered. The start-up creates it
// empty for each pass; each dialog keeps its text and flag there (Clear empties the text).
struct ErrorForm {
    std::string text;
    bool ignoreAllowed = false;
};
void ErrorDialog_CreateForm();
const ErrorForm& ErrorDialog_Form();

// 1 when the player chose Abort, 0 for Ignore (also when no dialog could be shown).
int ErrorDialog_Show(const char* text, bool canIgnore);
// The error reports' dialog hook: true when Abort was chosen.
bool ErrorDialog_ShowReport(const char* dialogText, bool ignoreAllowed);

// Shows one box: the title, the text and the buttons (ids and labels); gives the id chosen, or
// -1 when no box could be shown.
using ErrorDialogBox = int (*)(const char* title, const char* text, const int* ids, const char* const* labels,
                               int count);
// Replaces the box and the clipboard (tests); null restores SDL's.
void ErrorDialog_SetBox(ErrorDialogBox box, void (*clipboard)(const char* text));
