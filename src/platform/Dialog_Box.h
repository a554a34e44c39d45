// SDL's message box, shown by a process of its own: the runner starts its own executable again
// with RUNNER_DIALOG_BOX set, hands it the box on its standard input and reads the button chosen
// from its standard output (Dialog_RunProcess, so the box ends with a quit or with the runner).
// That process shows the box during its start-up, before main, and ends there: every program
// that can start a box is also one that shows it.
#pragma once

struct DialogBoxButton {
    int id; // >= 0
    const char* label;
    bool returnKey; // Return chooses it
    bool escapeKey; // Escape chooses it
};

constexpr int DIALOG_BOX_CLOSED = -1;    // closed without a button
constexpr int DIALOG_BOX_NOT_SHOWN = -2; // no display, dialogs turned off, a quit asked, no SDL box

// An error box (or an information box) with the title, the text and the buttons: the id of the
// button chosen, or one of the two answers above.
int Dialog_ShowBox(bool error, const char* title, const char* text, const DialogBoxButton* buttons, int count);
