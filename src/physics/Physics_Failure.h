// The physics library's check hook, and the reports of its failed checks.
//
// Debian's Box2D keeps its internal checks live and aborts the process on a failed one, with no
// hook to install. So the adapter tests, before every library call a script can reach, what the
// library would check, refuses the call when the check would fail, and reports the check's text
// through this hook. The hook does nothing until Physics_InstallErrorHandler installs
// Physics_ReportError ("-debug" on the command line, or Debug in options.ini).
#pragma once

// (condition, text): called with a false condition and the check's text.
using PhysicsCheckHook = void (*)(bool condition, const char* text);

// Installs Physics_ReportError as the hook and clears its extra text.
void Physics_InstallErrorHandler();
// The hook of a "-debug" run: a false condition reports "<text> <extra text>" (the extra text is
// always empty) as a non-fatal runtime error.
void Physics_ReportError(bool condition, const char* text);
// Installs any hook (null: the default, which does nothing); gives the previous one.
PhysicsCheckHook Physics_SetCheckHook(PhysicsCheckHook hook);
// A check the adapter made failed: the hook hears of it.
void Physics_CheckFailed(const char* text);
