// String built-ins that build a changed text: copying, deleting and inserting characters,
// replacing substrings, case mapping, filtering, repetition, the '#' line breaks and byte
// replacement. Each returns a new string; the argument's string block never changes.
#include "builtins/Builtin_Math.h"
#include "builtins/Builtin_String.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Support_Utf8.h"
#include "core/Value_Text.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace {
// Up to count characters from the index (below 1 counts as 1; a negative count as 0).
BUILTIN_ROUTINE(F_StringCopy) {
    if (argc < 3) return;
    const char* text = String_Arg(args, 0);
    const int64_t index = ZOGetInt32(args, 1);
    const int64_t count = ZOGetInt32(args, 2);
    const char* start = String_Skip(text, std::max<int64_t>(index, 1) - 1);
    const char* end = String_Skip(start, std::max<int64_t>(count, 0));
    String_SetResult(result, std::string(start, end));
}

// Removes count characters from the index; an index outside 1..length or a count of 0 or
// less leaves the text as it is. The characters after the removed ones are re-encoded.
BUILTIN_ROUTINE(F_StringDelete) {
    if (argc < 3) return;
    const char* text = String_Arg(args, 0);
    const int64_t index = ZOGetInt32(args, 1);
    const int64_t count = ZOGetInt32(args, 2);
    const int64_t length = UTF8_Length(text);
    if (index < 1 || index > length || count <= 0) {
        RValue_SetString(result, text);
        return;
    }
    const char* start = String_Skip(text, index - 1);
    const char* rest = String_Skip(start, std::min(count, length - index + 1));
    std::string out(text, start);
    String_AppendReencoded(out, rest, rest + std::strlen(rest));
    String_SetResult(result, out);
}

// The substring inserted before the character at the index (clamped to the text).
BUILTIN_ROUTINE(F_StringInsert) {
    if (argc < 3) return;
    const char* part = String_Arg(args, 0);
    const char* text = String_Arg(args, 1);
    const int64_t index = ZOGetInt32(args, 2);
    const int64_t before = std::clamp<int64_t>(index - 1, 0, UTF8_Length(text));
    const char* split = String_Skip(text, before);
    std::string out;
    String_AppendReencoded(out, text, split);
    out += part;
    String_AppendReencoded(out, split, split + std::strlen(split));
    String_SetResult(result, out);
}

// The first occurrence (one) or every occurrence, left to right, without overlaps; the new
// text is never searched again. An empty text gives "", an empty part the text unchanged.
template <bool All>
BUILTIN_ROUTINE(F_StringReplace) {
    if (argc < 3) return;
    const char* text = String_Arg(args, 0);
    const char* part = String_Arg(args, 1);
    const char* replacement = String_Arg(args, 2);
    if (*part == '\0') {
        RValue_SetString(result, text);
        return;
    }
    const int partLength = UTF8_Length(part);
    std::string out;
    const char* rest = text;
    for (const char* found; (found = UTF8_Find(rest, part)) != nullptr;) {
        out.append(rest, found);
        out += replacement;
        rest = String_Skip(found, partLength);
        if (!All) break;
    }
    out += rest;
    String_SetResult(result, out);
}

// Case mapping in the user's locale, as the platform's wide-character functions give it.
// The locale is this call's own (not the process's), so nothing else sees it change.
template <bool Upper>
BUILTIN_ROUTINE(F_StringCase) {
    if (argc < 1) return;
    const char* text = String_Arg(args, 0);
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string out;
    for (const char* p = text; *p != '\0';) {
        wint_t c = UTF8_DecodeNext(&p);
        if (Upper && iswlower_l(c, locale)) c = towupper_l(c, locale);
        if (!Upper && iswupper_l(c, locale)) c = towlower_l(c, locale);
        char bytes[4] = {};
        char* cursor = bytes;
        UTF8_Encode(&cursor, static_cast<uint32_t>(c));
        out.append(bytes, static_cast<size_t>(cursor - bytes));
    }
    freelocale(locale);
    String_SetResult(result, out);
}

// The text count times; empty for a count of 0 or less. A result beyond what a string can
// hold (2^31 - 1 bytes) is reported and gives the empty string.
BUILTIN_ROUTINE(F_StringRepeat) {
    if (argc < 2) return;
    const char* text = String_Arg(args, 0);
    const int64_t count = ZOGetInt32(args, 1);
    const auto length = static_cast<int64_t>(std::strlen(text));
    if (count <= 0 || length == 0) {
        RValue_SetString(result, "");
        return;
    }
    if (length * count >= INT32_MAX) {
        Error_ReportRuntime("string_repeat : result too long", false);
        RValue_SetString(result, "");
        return;
    }
    std::string out;
    out.reserve(static_cast<size_t>(length * count));
    for (int64_t i = 0; i < count; ++i) out += text;
    String_SetResult(result, out);
}

bool IsLetter(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(uint16_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(uint16_t c) {
    return IsLetter(c) || IsDigit(c);
}

// Keeps the characters the test accepts (all ASCII), as single bytes.
template <bool (*Keep)(uint16_t)>
BUILTIN_ROUTINE(F_StringFilter) {
    if (argc < 1) return;
    std::string out;
    for (const char* p = String_Arg(args, 0); *p != '\0';) {
        const uint16_t c = UTF8_DecodeNext(&p);
        if (Keep(c)) out += static_cast<char>(c);
    }
    String_SetResult(result, out);
}

// Every '#' not directly after a backslash becomes CR LF; the backslash stays. A value that
// is not a string is turned into its text form first.
BUILTIN_ROUTINE(F_StringHashToNewline) {
    if (argc < 1) return;
    TextBuffer form;
    const char* text;
    if (RValue_Kind(args[0]) == VALUE_STRING) {
        const char* own = RValue_GetText(args[0]);
        text = own != nullptr ? own : "";
    } else {
        TextBuffer_Init(form, 1024);
        RValue_AppendText(form, args[0]);
        text = form.start != nullptr ? form.start : "";
    }
    std::string out;
    char previous = '\0';
    for (const char* p = text; *p != '\0'; previous = *p++) {
        if (*p == '#' && previous != '\\')
            out += "\r\n";
        else
            out += *p;
    }
    if (RValue_Kind(args[0]) != VALUE_STRING) TextBuffer_Free(form);
    String_SetResult(result, out);
}

// A copy of the text with one byte replaced; a position outside 1..length is reported and
// gives the copy unchanged.
BUILTIN_ROUTINE(F_StringSetByteAt) {
    if (argc < 3) return;
    std::string out = String_Arg(args, 0);
    const int64_t position = ZOGetInt32(args, 1);
    const int32_t byte = ZOGetInt32(args, 2);
    if (position >= 1 && position <= static_cast<int64_t>(out.size()))
        out[static_cast<size_t>(position - 1)] = static_cast<char>(byte & 0xFF);
    else
        Error_ReportRuntime("string_set_byte_at : index beyond end of string", false);
    String_SetResult(result, out);
}

const BuiltinImpl kStringEditBuiltins[] = {
    {"string_copy", F_StringCopy},
    {"string_delete", F_StringDelete},
    {"string_insert", F_StringInsert},
    {"string_set_byte_at", F_StringSetByteAt},
    {"string_lower", F_StringCase<false>},
    {"string_upper", F_StringCase<true>},
    {"string_repeat", F_StringRepeat},
    {"string_letters", F_StringFilter<IsLetter>},
    {"string_digits", F_StringFilter<IsDigit>},
    {"string_lettersdigits", F_StringFilter<IsLetterOrDigit>},
    {"string_replace", F_StringReplace<false>},
    {"string_replace_all", F_StringReplace<true>},
    {"string_hash_to_newline", F_StringHashToNewline},
};
} // namespace

BuiltinImplList StringEdit_Builtins() {
    return MakeBuiltinImplList(kStringEditBuiltins);
}
