// Built-ins of the dialogs and of opening URLs.
#pragma once

#include "core/Function_Table.h"

#include <string>

BuiltinImplList Dialog_Builtins(); // show_message ... message_caption
BuiltinImplList Url_Builtins();    // url_open, url_open_ext, url_open_full (and their Ruvo_ names), url_get_domain

// Hands a URL to the desktop's browser (xdg-open) after its slashes are made single: 0 when the
// opener started, 1 otherwise (a line on the debug console, then the runtime error "Could not
// launch openUrl").
int OpenURL(const char* url);
// Backslashes become slashes and every run of slashes one slash, except the "//" that follows
// a colon (the scheme's).
std::string Url_NormaliseSlashes(const std::string& url);
// The program that opens URLs (tests): true when it started. Null restores xdg-open; headless
// runs open nothing.
void Url_SetLauncher(bool (*launch)(const std::string& url));
