// An assembler of bytecode instruction words, so that tests and game files read as programs.
//
// The text is one instruction per line, in the names the code dump prints:
//
//     loop:                       ; a label
//         push.l.v i              ; local i (0xC1)
//         push.d 10               ; a double constant
//         set.d.v lt              ; compare kinds: lt le eq ne ge gt, or a number
//         bf done
//         push.l.v total
//         push.l.v i
//         add.v.v                 ; first type (right operand), then second type (left)
//         pop.v.v local.total     ; pop.<destination>.<source> <variable>
//         ...
//         b loop
//     done:
//         push.l.v total
//         ret.v
//
// Variables are written <scope>.<name>, with [] after the name when the array index comes from
// the stack; scopes are self, other, all, noone, global, builtin, local, stacktop, a number
// (object index or instance id), or [stack] when the scope comes from the stack. push.l.v,
// push.g.v and push.b.v take the name alone. Names and functions resolve through the symbol
// maps (or are numbers); a name that no map knows is assembled with an empty operand and its
// use is recorded, for the game-file writer's occurrence chains. Strings ("text") go into the
// assembly's own string table unless a string-index function is given.
//
// Other forms: call.i <function> <argument count>; call.v <argument count>; pushenv <label>;
// popenv <label>; popenv exit; break <n>; dup.<t> <n>; dup.v swap <top> <next>;
// pop.e.<t> <exchange words> <move words>; push.i.e <n> (0x84); .word <n>; and on operators
// bits8=<n> (bits 8-11) or top (shr: bit 15).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gamefile {

struct BytecodeSymbols {
    std::map<std::string, int32_t> variables; // name -> variable id
    std::map<std::string, int32_t> functions; // name -> function id
    // text -> string-table index; null: the assembly's own table.
    std::function<int32_t(const std::string&)> stringIndex;
    // Emit the older opcode numbering (game files of bytecode version 14 and older).
    bool oldNumbering = false;
};

struct Bytecode {
    std::vector<uint8_t> bytes;
    std::vector<std::string> strings;
    // Byte positions of the instructions that use each unresolved name.
    std::map<std::string, std::vector<uint32_t>> variableUses;
    std::map<std::string, std::vector<uint32_t>> functionUses;
    std::map<std::string, uint32_t> labels; // byte positions
};

// Assembles the text. A line it cannot read ends the program with a message naming the line
// (tests and tools only).
Bytecode Assemble(const std::string& text, const BytecodeSymbols& symbols = {});

} // namespace gamefile
