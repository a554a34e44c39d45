// The machine's identity as text: the id the system keeps for this installation, written as
// a GUID ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"), or "NOT SUPPORTED" when none can be read.
// Secure map files are keyed to it.
#pragma once

#include <string>

constexpr const char PLATFORM_MACHINE_ID_UNSUPPORTED[] = "NOT SUPPORTED";

// The id of this machine. Read from /etc/machine-id (else /var/lib/dbus/machine-id) on the
// first call and kept; an override set below wins.
std::string Platform_GetMachineId();

// Makes Platform_GetMachineId answer `id` (tests that play another machine); null goes back
// to the system's id.
void Platform_SetMachineIdOverride(const char* id);

// The id as Platform_GetMachineId writes it from the content of a machine-id file: 32 hex
// digits become a lower-case GUID, any other non-empty single line is kept as it is, and an
// empty or unprintable content gives "NOT SUPPORTED".
std::string Platform_MachineIdFromFileText(const std::string& content);
