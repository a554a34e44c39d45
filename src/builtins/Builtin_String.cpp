// String built-ins that convert values to text, build single characters and read texts:
// string, string_format, chr, ansi_char, ord, lengths, positions, characters and bytes at a
// position, and string_count.
//
// Texts are UTF-8 with 16-bit code points (Support_Utf8): "character" positions and counts
// walk lead bytes, "byte" ones count bytes. Positions are 1-based. Every text result is a new
// string; the argument's string block never changes.
#include "builtins/Builtin_String.h"
#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_Math.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Support_Utf8.h"
#include "core/Value_Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// string_format's field width and precision are kept within this many characters, so the
// text it prints stays bounded whatever the arguments.
constexpr int kMaxFormatField = 65535;

BUILTIN_ROUTINE(F_String) {
    if (argc < 1) return;
    RValue_ToString(result, args[0]);
}

// A string value comes back unchanged. A number is printed fixed-point with the field width
// total + decimals (not total) and `decimals` digits after the point; the text is as long as
// it needs to be. A negative width aligns left; a negative precision counts as 0.
BUILTIN_ROUTINE(F_StringFormat) {
    if (argc < 3) return;
    if (args[0].kind == VALUE_STRING) {
        RValue_Assign(result, args[0]);
        return;
    }
    const double value = ZOGetReal(args, 0);
    const int64_t total = ZOGetInt32(args, 1);
    const int64_t decimals = ZOGetInt32(args, 2);
    const int width = static_cast<int>(std::clamp<int64_t>(total + decimals, -kMaxFormatField, kMaxFormatField));
    const int precision = static_cast<int>(std::clamp<int64_t>(decimals, 0, kMaxFormatField));
    char* text = nullptr;
    if (asprintf(&text, "%*.*f", width, precision, value) < 0) return;
    RValue_SetString(result, text);
    std::free(text);
}

// One character: below 0 one byte (code & 0x7F), 0 the empty string, else UTF-8 (codes from
// 0x800 take three bytes from their low 16 bits).
BUILTIN_ROUTINE(F_Chr) {
    if (argc < 1) return;
    const int32_t code = ZOGetInt32(args, 0);
    char bytes[4] = {};
    if (code < 0) {
        bytes[0] = static_cast<char>(code & 0x7F);
    } else {
        char* cursor = bytes;
        UTF8_Encode(&cursor, static_cast<uint32_t>(code));
    }
    RValue_SetString(result, bytes);
}

// One byte, the low 8 bits of the code, not UTF-8 encoded.
BUILTIN_ROUTINE(F_AnsiChar) {
    if (argc < 1) return;
    const char bytes[2] = {static_cast<char>(ZOGetInt32(args, 0) & 0xFF), '\0'};
    RValue_SetString(result, bytes);
}

BUILTIN_ROUTINE(F_Ord) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = UTF8_Decode(String_Arg(args, 0));
}

BUILTIN_ROUTINE(F_StringLength) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = UTF8_Length(String_Arg(args, 0));
}

BUILTIN_ROUTINE(F_StringByteLength) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = static_cast<double>(std::strlen(String_Arg(args, 0)));
}

// Character position (1-based) of the first occurrence; 0 when absent or either is empty.
BUILTIN_ROUTINE(F_StringPos) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const char* part = String_Arg(args, 0);
    const char* text = String_Arg(args, 1);
    if (*part == '\0') return;
    const char* found = UTF8_Find(text, part);
    if (found == nullptr) return;
    int position = 1;
    for (const char* p = text; p < found; ++position) UTF8_DecodeNext(&p);
    result.real = position;
}

// The start of the character at a 1-based position (below 1 counts as 1); the end of the
// text past it.
const char* CharacterAt(const RValue* args) {
    const int32_t position = ZOGetInt32(args, 1);
    return String_Skip(String_Arg(args, 0), std::max<int64_t>(position, 1) - 1);
}

BUILTIN_ROUTINE(F_StringCharAt) {
    if (argc < 2) return;
    const char* start = CharacterAt(args);
    const char* end = start;
    UTF8_DecodeNext(&end);
    String_SetResult(result, std::string(start, end));
}

BUILTIN_ROUTINE(F_StringOrdAt) {
    RValue_SetReal(result, -1.0);
    if (argc < 2) return;
    const char* start = CharacterAt(args);
    if (*start != '\0') result.real = UTF8_Decode(start);
}

BUILTIN_ROUTINE(F_StringByteAt) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const char* text = String_Arg(args, 0);
    result.real = Direct_string_byte_at(text, ZOGetInt32(args, 1));
}

// Occurrences of the part, overlapping ones included: each search resumes one character
// after the start of the last match. An empty part matches at every character.
BUILTIN_ROUTINE(F_StringCount) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const char* part = String_Arg(args, 0);
    const char* p = String_Arg(args, 1);
    int count = 0;
    while ((p = UTF8_Find(p, part)) != nullptr) {
        ++count;
        UTF8_DecodeNext(&p);
    }
    result.real = count;
}

const BuiltinImpl kStringBuiltins[] = {
    {"string", F_String},
    {"string_format", F_StringFormat},
    {"chr", F_Chr},
    {"ansi_char", F_AnsiChar},
    {"ord", F_Ord},
    {"string_length", F_StringLength},
    {"string_pos", F_StringPos},
    {"string_char_at", F_StringCharAt},
    {"string_ord_at", F_StringOrdAt},
    {"string_byte_length", F_StringByteLength},
    {"string_byte_at", F_StringByteAt},
    {"string_count", F_StringCount},
};
} // namespace

double Direct_string_byte_at(const char* text, int32_t position) {
    if (text == nullptr) return 0.0;
    const size_t length = std::strlen(text);
    if (length == 0) return 0.0;
    const size_t index = static_cast<size_t>(std::clamp<int64_t>(position, 1, static_cast<int64_t>(length))) - 1;
    return static_cast<int8_t>(text[index]);
}

char* String_FromValue(const RValue& value) {
    TextBuffer buffer;
    TextBuffer_Init(buffer, 256);
    RValue_AppendText(buffer, value);
    if (buffer.start == nullptr) return nullptr;
    char* text = String_Duplicate(buffer.start); // trimmed to its length
    TextBuffer_Free(buffer);
    return text;
}

const char* String_FindLastOfTwo(const char* text, uint16_t a, uint16_t b) {
    const char* last = nullptr;
    if (text == nullptr) return nullptr;
    for (const char* p = text; *p != '\0';) {
        const char* start = p;
        const uint16_t c = UTF8_DecodeNext(&p);
        if (c == a || c == b) last = start;
    }
    return last;
}

const char* String_Arg(const RValue* args, int index) {
    const char* text = ZOGetString(args, index);
    return text != nullptr ? text : "";
}

const char* String_Skip(const char* text, int64_t count) {
    for (; count > 0 && *text != '\0'; --count) UTF8_DecodeNext(&text);
    return text;
}

void String_AppendReencoded(std::string& out, const char* from, const char* to) {
    while (from < to && *from != '\0') {
        char bytes[4] = {};
        char* cursor = bytes;
        UTF8_Encode(&cursor, UTF8_DecodeNext(&from));
        out.append(bytes, static_cast<size_t>(cursor - bytes));
    }
}

void String_SetResult(RValue& result, const std::string& bytes) {
    RValue_SetString(result, bytes.c_str());
}

BuiltinImplList String_Builtins() {
    return MakeBuiltinImplList(kStringBuiltins);
}
