// The debugger's commands, code packets and watches.
//
// Code packet (a compiled expression): {text name; u32 N, N code bytes; u32 V, V variable
// references {text name; u32 P; P offsets}, each patching the word at offset + 4 with the
// variable's id in its low 28 bits; u32 F, F function references, each patching the word at
// offset + 4 with the function's id; u32 S, S texts: the code's own string table; u32 E, E
// offsets, each making the word at offset - 4 0xC0070000, the push of the string table's entry
// that the operand at offset names}. Patches outside the code are left out.
#pragma once

#include "core/Value_RValue.h"
#include "devtools/Debug_Wire.h"

#include <cstdint>
#include <string>
#include <vector>

class zoSocket;

// Caps on what a request may ask the runner to hold.
constexpr uint32_t DEBUG_TEXT_CAP = 4096;
constexpr uint32_t DEBUG_CODE_CAP = 1u << 20;
// Strings of one code packet's table (each entry costs a string's header beyond its bytes).
constexpr uint32_t DEBUG_STRING_TABLE_CAP = 1u << 16;
// A reply stops adding images and buffer pages beyond this many bytes.
constexpr size_t DEBUG_REPLY_CAP = 64u << 20;
// Branches and calls a watch or condition may take before it counts as failed.
constexpr int64_t DEBUG_WATCH_STEP_LIMIT = 10000000;
// The limit watches and conditions run with (DEBUG_WATCH_STEP_LIMIT unless set; 0 or less puts
// that back). Tools that serve many requests lower it.
void Debug_SetWatchStepLimit(int64_t steps);
int64_t Debug_WatchStepLimit();

struct DebugCodePacket {
    std::string name;
    std::vector<uint8_t> code;
    std::vector<std::string> strings; // what the code's string pushes read
};
// Reads and patches a code packet; false when the request ends inside it.
bool Debug_ReadCodePacket(DebugReader& request, DebugCodePacket* packet);
// Runs the code as a watch: with the stopped code's self, other and locals when the game is held
// inside code, else with the watch instance, and `strings` as the table its string pushes read.
// A run that raises an error gives the string "Unable to evaluate" (and no dialog) and false.
bool Debug_EvaluateWatch(const std::vector<uint8_t>& code, RValue* result,
                         const std::vector<std::string>& strings = {});
// A code packet read from `request` and evaluated; false when the packet is cut short.
bool Debug_ExecuteCodePacket(RValue* result, DebugReader& request);

// The commands of the reply builder (1, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18); any other number is
// logged and answers nothing.
void Debug_ReadCommand(uint32_t command, DebugWriter& reply, DebugReader& request);
// The commands answered directly (2, 3, 4, 6, 9, 14, 15): true when `command` is one of them.
bool Debug_DirectCommand(uint32_t command, zoSocket* client, DebugReader& request);
// The game structure packet in the reply, sent to the client.
void Debug_SendGameStructure(zoSocket* client, DebugWriter& reply);
// Writes the structure packet (the reply header included) without sending it.
void Debug_WriteGameStructure(DebugWriter& reply);
// Frees the watch instance (end of the run).
void Debug_FreeWatchInstance();
