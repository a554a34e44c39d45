// The desktop services behind the window, clipboard and priority built-ins, over SDL and the
// scheduler. Main thread only; without a window or the video subsystem the window and clipboard
// services do nothing and answer false or "".
#pragma once

#include <cstdint>
#include <string>

// True when the keyboard focus is on the main window.
bool Window_HasFocus();
void Window_SetTitle(const char* title);

bool Clipboard_HasText();
// The clipboard's text, or "" when it holds none or cannot be read.
std::string Clipboard_GetText();
// An empty text empties the clipboard.
void Clipboard_SetText(const char* text);

// The nice value a program priority gives the main thread: -3 idle (19), -2 (2), -1 (1), 0 (0),
// 1 (-1), 2 high (-5), 3 real time (-10); any other value is normal, 0. (The nice value belongs
// to a thread here, and the process class and thread priority pairs become one value each.)
int32_t Window_NiceForPriority(int32_t priority);
// Applies it to the calling thread. Raising the priority above normal needs the right to do so;
// without it the system refuses and false is the answer.
bool Window_SetPriority(int32_t priority);
