/*
 * Turns assembly text into bytecode in two passes. Assemble feeds the lines in order to one
 * Assembler, which appends instruction words and operands to the output, notes where each label
 * stands and keeps a list of branches; Finish then writes the branch distances, so it has to run
 * after the last line. Names without a known id get 0, and the position of their instruction is
 * recorded for the caller. Input that is rejected ends the process through Fail.
 */
#include "gamefile/GameFile_Bytecode.h"

#include "core/vm/VM_Opcodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gamefile {
namespace {

[[noreturn]] void Fail(int line, const std::string& text, const std::string& why) {
    std::fprintf(stderr, "gamefile::Assemble: line %d \"%s\": %s\n", line, text.c_str(), why.c_str());
    std::abort();
}

struct MnemonicDef {
    const char* name;
    uint8_t opcode;
};

// Opcode bytes by name; the types follow as suffixes.
// clang-format off
constexpr MnemonicDef kMnemonics[] = {
    {"push", OP_PUSH},   {"push.l", OP_PUSHLOC}, {"push.g", OP_PUSHGLB}, {"push.b", OP_PUSHBLTN},
    {"push.i", OP_PUSHIMM}, {"pop", OP_POP},     {"dup", OP_DUP},        {"conv", OP_CONV},
    {"mul", OP_MUL},     {"div", OP_DIV},        {"rem", OP_REM},        {"mod", OP_MOD},
    {"add", OP_ADD},     {"sub", OP_SUB},        {"and", OP_AND},        {"or", OP_OR},
    {"xor", OP_XOR},     {"neg", OP_NEG},        {"not", OP_NOT},        {"shl", OP_SHL},
    {"shr", OP_SHR},     {"set", OP_SET},        {"b", OP_B},            {"bt", OP_BT},
    {"bf", OP_BF},       {"call", OP_CALL},      {"pushenv", OP_PUSHENV}, {"popenv", OP_POPENV},
    {"ret", OP_RET},     {"exit", OP_EXIT},      {"popz", OP_POPZ},      {"break", OP_BREAK},
};
// clang-format on

struct TypeDef {
    const char* suffix;
    uint8_t type;
};
constexpr TypeDef kTypes[] = {{"d", VM_TYPE_DOUBLE}, {"f", VM_TYPE_FLOAT},         {"i", VM_TYPE_INT},
                              {"l", VM_TYPE_LONG},   {"b", VM_TYPE_BOOL},          {"v", VM_TYPE_VAR},
                              {"s", VM_TYPE_STRING}, {"ds", VM_TYPE_DEBUG_STRING}, {"e", VM_TYPE_IMM}};

struct ScopeDef {
    const char* name;
    int32_t scope;
};
constexpr ScopeDef kScopes[] = {{"self", -1},   {"other", -2},   {"all", -3},   {"noone", -4},
                                {"global", -5}, {"builtin", -6}, {"local", -7}, {"stacktop", -9}};

// The position in this table is the comparison's number; the empty first entry puts lt at 1 and gt
// at 6.
constexpr const char* kCompares[] = {"", "lt", "le", "eq", "ne", "ge", "gt"};

// An empty part between two separators is kept, which keeps line numbers right across blank lines,
// but a final separator adds no part: "a..b." split at dots gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

// Holds references to the symbols and the output, so both must outlive it. Output grows by whole
// 32-bit words only, so every position in it is a multiple of 4.
class Assembler {
public:
    Assembler(const BytecodeSymbols& symbols, Bytecode& out) : symbols_(symbols), out_(out) {}

    void Line(int number, const std::string& raw) {
        line_ = number;
        text_ = raw;
        std::vector<std::string> tokens = Tokens(raw);
        if (tokens.empty()) return;
        // A label takes the position before the rest of its line is emitted, so it names the
        // instruction that follows, on this line or a later one. Only one label is taken per line:
        // in "a: b: ret" the second reaches Instruction and fails as unknown.
        if (tokens[0].back() == ':') {
            const std::string label = tokens[0].substr(0, tokens[0].size() - 1);
            if (out_.labels.count(label) != 0) Fail(line_, text_, "label defined twice");
            out_.labels[label] = Position();
            tokens.erase(tokens.begin());
            if (tokens.empty()) return;
        }
        Instruction(tokens);
    }

    void Finish() {
        for (const auto& [at, label, line] : branches_) {
            auto found = out_.labels.find(label);
            if (found == out_.labels.end()) Fail(line, label, "no such label");
            // The distance counts words from the branch instruction itself and goes into the low
            // 23 bits in two's complement. A branch at byte 8 to a label at byte 0 gives -2,
            // stored as 0x7FFFFE; the mask keeps the opcode and bit 23.
            const int32_t words = (static_cast<int32_t>(found->second) - static_cast<int32_t>(at)) / 4;
            uint32_t word = Read(at);
            word = (word & 0xFF800000u) | (static_cast<uint32_t>(words) & 0x7FFFFFu);
            Write(at, word);
        }
    }

private:
    // Words, keeping a quoted string as one token (with its quotes).
    std::vector<std::string> Tokens(const std::string& raw) const {
        std::vector<std::string> tokens;
        size_t at = 0;
        while (at < raw.size()) {
            const char c = raw[at];
            if (c == ';') break;
            if (c == ' ' || c == '\t' || c == ',') {
                ++at;
                continue;
            }
            size_t end = at;
            // A quoted string is taken up to its closing quote, so spaces, commas and semicolons
            // inside it do not end the token. There is no escape for a quote inside.
            if (c == '"') {
                end = raw.find('"', at + 1);
                if (end == std::string::npos) Fail(line_, text_, "unterminated string");
                ++end;
            } else {
                while (end < raw.size() && raw[end] != ' ' && raw[end] != '\t' && raw[end] != ',' && raw[end] != ';')
                    ++end;
            }
            tokens.push_back(raw.substr(at, end - at));
            at = end;
        }
        return tokens;
    }

    uint32_t Position() const { return static_cast<uint32_t>(out_.bytes.size()); }

    uint32_t Read(uint32_t at) const {
        return static_cast<uint32_t>(out_.bytes[at]) | static_cast<uint32_t>(out_.bytes[at + 1]) << 8 |
               static_cast<uint32_t>(out_.bytes[at + 2]) << 16 | static_cast<uint32_t>(out_.bytes[at + 3]) << 24;
    }
    void Write(uint32_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i) out_.bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
    }
    void Emit32(uint32_t word) {
        for (int i = 0; i < 4; ++i) out_.bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    void Emit64(uint64_t bits) {
        Emit32(static_cast<uint32_t>(bits));
        Emit32(static_cast<uint32_t>(bits >> 32));
    }

    uint8_t Type(const std::string& suffix) const {
        for (const TypeDef& type : kTypes)
            if (suffix == type.suffix) return type.type;
        Fail(line_, text_, "unknown type suffix ." + suffix);
    }

    int64_t Integer(const std::string& token) const {
        char* end = nullptr;
        // Base 0 reads 0x10 as 16 and 010 as 8. An empty token needs its own test, because strtoll
        // then stops at the terminator, just as it does after a complete number.
        const long long value = std::strtoll(token.c_str(), &end, 0);
        if (token.empty() || *end != '\0') Fail(line_, text_, "not a number: " + token);
        return value;
    }

    double Number(const std::string& token) const {
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        if (token.empty() || *end != '\0') Fail(line_, text_, "not a number: " + token);
        return value;
    }

    const std::string& Operand(const std::vector<std::string>& tokens, size_t i) const {
        if (i >= tokens.size()) Fail(line_, text_, "operand missing");
        return tokens[i];
    }

    // The id of a name (or number); an unknown name is recorded as a use at `position`.
    int32_t Resolve(const std::string& name, const std::map<std::string, int32_t>& symbols,
                    std::map<std::string, std::vector<uint32_t>>& uses, uint32_t position) {
        // A known name wins, then a number stands for itself. Anything else yields the placeholder
        // 0 and is recorded; a name used twice has both positions in its list, in code order.
        auto found = symbols.find(name);
        if (found != symbols.end()) return found->second;
        if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-'))
            return static_cast<int32_t>(Integer(name));
        uses[name].push_back(position);
        return 0;
    }

    int32_t StringIndex(const std::string& quoted) {
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            Fail(line_, text_, "a string is written in quotation marks");
        const std::string text = quoted.substr(1, quoted.size() - 2);
        // With a callback the numbering belongs to the caller and out_.strings is left alone.
        // Otherwise equal texts share one entry: pushing "a", "b" and "a" again gives 0, 1 and 0.
        if (symbols_.stringIndex) return symbols_.stringIndex(text);
        for (size_t i = 0; i < out_.strings.size(); ++i)
            if (out_.strings[i] == text) return static_cast<int32_t>(i);
        out_.strings.push_back(text);
        return static_cast<int32_t>(out_.strings.size() - 1);
    }

    // <scope>.<name>[[]]: the immediate (scope) and the operand of a variable reference.
    void VariableRef(const std::string& token, uint32_t position, uint16_t* immediate, uint32_t* operand) {
        const size_t dot = token.find('.', token[0] == '-' ? 1 : 0);
        if (dot == std::string::npos) Fail(line_, text_, "a variable is written <scope>.<name>");
        const std::string scopeText = token.substr(0, dot);
        std::string name = token.substr(dot + 1);
        // Starts as a variable without index whose scope is in the instruction word; a [] suffix
        // and a [stack] scope each clear one of the flags. "self.x" keeps both and gives the
        // immediate 0xFFFF, while "[stack].x[]" clears both and gives 0.
        uint32_t bits = VM_REF_NO_INDEX | VM_REF_WORD_SCOPE;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
            bits &= ~VM_REF_NO_INDEX;
            name.resize(name.size() - 2);
        }
        int32_t scope = 0;
        if (scopeText == "[stack]") {
            bits &= ~VM_REF_WORD_SCOPE;
        } else {
            bool named = false;
            for (const ScopeDef& def : kScopes) {
                if (scopeText == def.name) {
                    scope = def.scope;
                    named = true;
                }
            }
            if (!named) scope = static_cast<int32_t>(Integer(scopeText));
            // The immediate has only 16 bits, so a scope from 100000 up is stored without that
            // base and flagged: 100007 becomes 7.
            if (scope >= 100000) {
                scope -= 100000;
                bits |= VM_REF_ADD_ID_BASE;
            }
        }
        const int32_t id = Resolve(name, symbols_.variables, out_.variableUses, position);
        *immediate = static_cast<uint16_t>(scope);
        *operand = bits | (static_cast<uint32_t>(id) & VM_REF_ID_MASK);
    }

    // The word in the numbering the assembly is written for.
    uint32_t Numbered(uint32_t word) const {
        if (!symbols_.oldNumbering) return word;
        // Only the low five opcode bits are renumbered; the top three pass through. The one set
        // instruction with a comparison field becomes six separate ones: kind 3 (eq) gives 16 + 3
        // = 19, and the field is cleared because the number now carries it.
        const uint8_t opcode = static_cast<uint8_t>(word >> 24);
        const uint8_t index = opcode & 0x1F;
        int old = -1;
        if (index == VM_SET) {
            old = 16 + static_cast<int>((word >> 8) & 0xF);
            word &= 0xFFFF00FFu;
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kVMOldToRunner[i] == index) {
                    old = i;
                    break;
                }
            }
        }
        // Kinds 1 to 6 give 17 to 22; a set with another kind has no old number, nor has an index
        // absent from the table.
        if (old < 0 || (index == VM_SET && (old < 17 || old > 22)))
            Fail(line_, text_, "the older numbering has no such instruction");
        return (word & 0xE0FFFFFFu) | static_cast<uint32_t>(old) << 24;
    }

    // Builds one instruction: the opcode in the top byte, the first type in bits 16 to 19, the
    // second in bits 20 to 23 and a 16-bit immediate below, followed by an operand for some forms.
    // Branches and break return early, because they use the lower bits in their own way.
    void Instruction(const std::vector<std::string>& tokens) {
        const std::string& mnemonic = tokens[0];
        // Taken before anything is emitted, so branches and recorded name uses point at the
        // instruction word, not at the operand after it.
        const uint32_t position = Position();
        // Raw words are handled first: they skip the renumbering, and splitting ".word" at its dot
        // would leave an empty name.
        if (mnemonic == ".word") {
            Emit32(static_cast<uint32_t>(Integer(Operand(tokens, 1))));
            return;
        }
        std::vector<std::string> parts = Split(mnemonic, '.');
        std::string name = parts[0];
        size_t firstType = 1;
        // Three parts are needed to tell the push variant from a type: "push.i.e" is the
        // instruction push.i with type e, whereas "push.i" is a plain push with type i.
        if (parts.size() == 3 && name == "push" &&
            (parts[1] == "l" || parts[1] == "g" || parts[1] == "b" || parts[1] == "i")) {
            name += "." + parts[1];
            firstType = 2;
        }
        int opcode = -1;
        for (const MnemonicDef& def : kMnemonics)
            if (name == def.name) opcode = def.opcode;
        if (opcode < 0) Fail(line_, text_, "unknown instruction " + name);
        std::vector<uint8_t> types;
        for (size_t i = firstType; i < parts.size(); ++i) types.push_back(Type(parts[i]));
        if (name == "call" && !types.empty() && types[0] == VM_TYPE_VAR) opcode = OP_CALLV;

        uint32_t word = static_cast<uint32_t>(opcode) << 24;
        if (!types.empty()) word |= static_cast<uint32_t>(types[0]) << 16;
        if (types.size() > 1) word |= static_cast<uint32_t>(types[1]) << 20;
        const uint8_t type1 = types.empty() ? static_cast<uint8_t>(VM_TYPE_IMM) : types[0];
        const uint8_t index = static_cast<uint8_t>(opcode) & 0x1F;

        // Branch forms: the offset is filled in once every label is known.
        if (index == VM_B || index == VM_BT || index == VM_BF || index == VM_PUSHENV || index == VM_POPENV) {
            const std::string& target = Operand(tokens, 1);
            // "popenv exit" sets bits 20 to 23 and does not join the pending branches, so popenv
            // cannot reach a label named exit.
            if (index == VM_POPENV && target == "exit") {
                Emit32(Numbered(word | 0xF00000u));
                return;
            }
            branches_.push_back({position, target, line_});
            Emit32(Numbered(word));
            return;
        }
        if (index == VM_BREAK && opcode == OP_BREAK) {
            // Both type fields are forced to 0xF, whatever the suffix; the number fills the low 16
            // bits, so -1 becomes 0xFFFF.
            word |= 0x00FF0000u | (static_cast<uint32_t>(Integer(Operand(tokens, 1))) & 0xFFFF);
            Emit32(Numbered(word));
            return;
        }

        uint16_t immediate = 0;
        bool hasOperand = false;
        uint64_t operand = 0;
        switch (index) {
        case VM_PUSH:
            // For type e the value travels in the immediate, so no operand follows.
            hasOperand = type1 != VM_TYPE_IMM;
            switch (type1) {
            case VM_TYPE_DOUBLE: {
                const double value = Number(Operand(tokens, 1));
                std::memcpy(&operand, &value, sizeof value);
                break;
            }
            case VM_TYPE_FLOAT: {
                const float value = static_cast<float>(Number(Operand(tokens, 1)));
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                operand = bits;
                break;
            }
            case VM_TYPE_BOOL:
                operand = Operand(tokens, 1) == "true"    ? 1
                          : Operand(tokens, 1) == "false" ? 0
                                                          : static_cast<uint32_t>(Integer(Operand(tokens, 1)));
                break;
            case VM_TYPE_VAR: {
                uint32_t ref;
                VariableRef(Operand(tokens, 1), position, &immediate, &ref);
                operand = ref;
                break;
            }
            case VM_TYPE_STRING:
                operand = static_cast<uint32_t>(StringIndex(Operand(tokens, 1)));
                break;
            case VM_TYPE_IMM:
                immediate = static_cast<uint16_t>(Integer(Operand(tokens, 1)));
                break;
            default:
                operand = static_cast<uint64_t>(Integer(Operand(tokens, 1)));
                break;
            }
            break;
        case VM_PUSHLOC:
        case VM_PUSHGLB:
        case VM_PUSHBLTN: {
            hasOperand = true;
            // The token is a bare name here, since the opcode fixes the scope; the immediate
            // repeats it with the number kScopes has for local, global or builtin.
            const int32_t id = Resolve(Operand(tokens, 1), symbols_.variables, out_.variableUses, position);
            immediate = static_cast<uint16_t>(index == VM_PUSHLOC ? -7 : index == VM_PUSHGLB ? -5 : -6);
            operand = VM_REF_NO_INDEX | VM_REF_WORD_SCOPE | (static_cast<uint32_t>(id) & VM_REF_ID_MASK);
            break;
        }
        case VM_PUSHIMM:
            immediate = static_cast<uint16_t>(Integer(Operand(tokens, 1)));
            break;
        case VM_POP:
            if (type1 == VM_TYPE_IMM) {
                // Two byte-sized numbers share the immediate: "pop.e.v 5 6" gives 0x0605.
                immediate = static_cast<uint16_t>((Integer(Operand(tokens, 1)) & 0xFF) |
                                                  (Integer(Operand(tokens, 2)) & 0xFF) << 8);
            } else {
                hasOperand = true;
                uint32_t ref;
                VariableRef(Operand(tokens, 1), position, &immediate, &ref);
                operand = ref;
            }
            break;
        case VM_DUP:
            if (Operand(tokens, 1) == "swap") {
                // Bit 8 marks the swap form, with the first number in bits 4 to 7 and the second
                // in bits 0 to 3: "dup.v swap 2 1" gives 0x121.
                immediate = static_cast<uint16_t>(0x100 | (Integer(Operand(tokens, 2)) & 0xF) << 4 |
                                                  (Integer(Operand(tokens, 3)) & 0xF));
            } else {
                immediate = static_cast<uint16_t>(Integer(Operand(tokens, 1)) & 0xFF);
            }
            break;
        case VM_SET: {
            const std::string& kind = Operand(tokens, 1);
            int value = -1;
            for (int k = 1; k <= 6; ++k)
                if (kind == kCompares[k]) value = k;
            // A kind that matches no name is read as a number. It is shifted to bit 8, where
            // Numbered looks for it: lt gives 0x0100.
            if (value < 0) value = static_cast<int>(Integer(kind));
            immediate = static_cast<uint16_t>(value << 8);
            break;
        }
        case VM_CALL:
            if (opcode == OP_CALLV) {
                immediate = static_cast<uint16_t>(Integer(Operand(tokens, 1)));
            } else {
                hasOperand = true;
                // Unlike a variable's, a function's id fills the whole operand without flags;
                // "call.i f 2" puts 2 in the immediate.
                operand =
                    static_cast<uint32_t>(Resolve(Operand(tokens, 1), symbols_.functions, out_.functionUses, position));
                immediate = static_cast<uint16_t>(Integer(Operand(tokens, 2)));
            }
            break;
        default:
            // The remaining instructions accept just two optional operands, in either order:
            // "bits8=3" gives 0x0300, "top" gives 0x8000, and both together give 0x8300.
            for (size_t i = 1; i < tokens.size(); ++i) {
                if (tokens[i].rfind("bits8=", 0) == 0)
                    immediate |= static_cast<uint16_t>((Integer(tokens[i].substr(6)) & 0xF) << 8);
                else if (tokens[i] == "top")
                    immediate |= 0x8000;
                else
                    Fail(line_, text_, "unexpected operand " + tokens[i]);
            }
            break;
        }
        word |= immediate;
        Emit32(Numbered(word));
        // An operand is emitted only if the opcode has bit 0x40, and its length follows from the
        // first type; a size other than 8 or 4 adds nothing.
        if (hasOperand && (opcode & 0x40) != 0) {
            const int32_t size = VM_PreparedOperandSize(type1);
            if (size == 8)
                Emit64(operand);
            else if (size == 4)
                Emit32(static_cast<uint32_t>(operand));
        }
    }

    struct PendingBranch {
        uint32_t at;
        std::string label;
        int line;
    };

    const BytecodeSymbols& symbols_;
    Bytecode& out_;
    std::vector<PendingBranch> branches_;
    int line_ = 0;
    std::string text_;
};

} // namespace

Bytecode Assemble(const std::string& text, const BytecodeSymbols& symbols) {
    Bytecode out;
    Assembler assembler(symbols, out);
    int number = 0;
    for (const std::string& line : Split(text, '\n')) assembler.Line(++number, line);
    // Labels may stand after the branches that use them, so they are looked up only now.
    assembler.Finish();
    return out;
}

} // namespace gamefile
