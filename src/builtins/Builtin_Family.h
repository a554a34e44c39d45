// A family of built-ins as the start-up registers it: one order table of rows {name, registered
// argument count, flag, mode} in registration order. A family's order table gives every name its
// place; the functions come from the implementation lists (Builtin_Lists.h), found by name, so
// a family can be registered whole while only some of its names are implemented.
#pragma once

#include <cstddef>
#include <cstdint>

// Which start-ups register a row: some names exist only in one mode of the game file's header.
enum class FamilyMode : uint8_t {
    Always,
    Version1,  // version-2 mode off (the header's major version is below 2)
    Version2,  // version-2 mode on
    Format800, // format level 800 or more (a GEN8 header)
    Format700, // format level below 800
};

struct FamilyRow {
    const char* name;
    int32_t argCount; // FUNCTION_ANY_ARGS (-1): any number
    uint8_t flag;     // 0 or 1, stored with the record
    FamilyMode mode = FamilyMode::Always;
};

struct FamilyTable {
    const char* name; // for messages
    const FamilyRow* rows;
    size_t count;
};

template <size_t N>
constexpr FamilyTable MakeFamilyTable(const char* name, const FamilyRow (&rows)[N]) {
    return {name, rows, N};
}

// What the registration reads of the game file's header before the families register.
struct BuiltinContext {
    bool version2 = false;     // major version 2 or more
    int32_t formatLevel = 800; // 800 for a GEN8 header, 700 for GENL
    uint8_t headerDebug = 0;   // the header's first byte (0: the debugger's tags are recorded)
    int32_t steamAppId = 0;    // the header's Steam application id (0: no Steam)
};

// True when the row is registered by a start-up of this context.
bool Family_RowApplies(const FamilyRow& row, const BuiltinContext& context);
