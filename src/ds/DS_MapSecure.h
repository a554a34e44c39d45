// Secure map text: a map's JSON text, base64-encoded, behind an 80-digit header that only
// this machine produces. The header depends on the machine id alone (never on the content):
// it keeps a file written on one machine from loading on another, and it is the only check a
// reader makes.
//
// Header: from the machine id, a three-digit check code is derived and spliced into the id;
// D1 = SHA-1 of the spliced id with its terminator, D2 = SHA-1 of the code with its
// terminator; the header is D1 word 0, D2 word 0, D1 word 1, ... D2 word 4, each "%08x".
#pragma once

#include "core/Function_Table.h"

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t DS_SECURE_HEADER_LENGTH = 80;
// What a map that cannot be encoded is stored as.
constexpr const char DS_SECURE_EMPTY_MAP[] = "{ }";

// The header for a machine id (an empty id is taken as "NOT SUPPORTED").
std::string DS_SecureHeaderFor(std::string_view machineId);
// The header of this machine (Platform_GetMachineId).
std::string DS_SecureHeader();
// Whether the text begins with this machine's header (all 80 characters).
bool DS_SecureHeaderMatches(std::string_view text);

// Header + base64 of the JSON text and one NUL byte, with nothing in between or after.
std::string DS_SecureEncode(std::string_view jsonText);
// The JSON text of a secure map text: false when the header is not this machine's. Decoding
// stops at the first '=' or character outside the base64 alphabet; the text ends at the
// first NUL byte decoded.
bool DS_SecureDecode(std::string_view secureText, std::string* jsonText);

// The implementation list of ds_map_secure_save, ds_map_secure_load,
// ds_map_secure_save_buffer and ds_map_secure_load_buffer.
BuiltinImplList DsMapSecure_Builtins();
