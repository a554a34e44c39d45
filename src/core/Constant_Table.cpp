/*
 * Keeps named constants in a table that grows by one entry per definition and turns the text of a
 * constant into a number or a string. Built-in constants are loaded first, then definitions are
 * parsed one by one, so a value can name an asset or an earlier constant but not a later one.
 * Nothing is replaced: a repeated name is appended, and searches run from the end so that the
 * newest entry wins. Code_Constant_Find asks the asset finders before the table, while
 * Code_Constant_Lookup reads the table alone.
 */
#include "core/Constant_Table.h"

#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "core/Script_Table.h"
#include "core/String_Support.h"
#include "core/Value_Model.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
// Parallel arrays: entry i has its name in s_names and its value in s_values, and both are owned
// here until Code_Constant_FreeAll.
char** s_names = nullptr;
RValue* s_values = nullptr;
int32_t s_count = 0;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without leading and trailing characters of code 32 or less.
std::string Trimmed(const char* text) {
    if (text == nullptr) return {};
    const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
    while (*start != 0 && *start <= 32) ++start;
    const unsigned char* end = start + std::strlen(reinterpret_cast<const char*>(start));
    while (end > start && end[-1] <= 32) --end;
    return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
}

int32_t FindAsset(const char* name) {
    // Kinds are tried in enum order, so a name shared by two kinds gives the index from the lower
    // kind. Index 0 is a valid hit.
    for (int kind = 0; kind < ASSET_KIND_COUNT; ++kind) {
        AssetFinder finder = Code_Constant_AssetFinder(static_cast<AssetKind>(kind));
        if (finder == nullptr) continue;
        int32_t index = finder(name);
        if (index >= 0) return index;
    }
    return -1;
}

int32_t FindConstant(const char* name) {
    for (int32_t i = s_count - 1; i >= 0; --i)
        if (std::strcmp(s_names[i], name) == 0) return i;
    return -1;
}

// A whole text read as a number (decimal, "$" or "0x" hexadecimal); false otherwise.
bool ParseNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    if (text[0] == '$' || (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) {
        const char* digits = begin + (text[0] == '$' ? 1 : 2);
        // strtoull would skip blanks and accept a sign; this check demands a digit right after the
        // prefix. "$FF" gives 255, and "$" alone fails.
        if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
        unsigned long long number = std::strtoull(digits, &end, 16);
        if (*end != '\0' || errno != 0) return false;
        *out = static_cast<double>(number);
        return true;
    }
    // Without this test strtod would read a bare "inf" or "nan" as a number, though either can be
    // the name of a constant.
    if (!(IsDigit(text[0]) || text[0] == '-' || text[0] == '+' || text[0] == '.')) return false;
    double number = std::strtod(begin, &end);
    if (end == begin || *end != '\0') return false;
    *out = number;
    return true;
}
} // namespace

AssetFinder Code_Constant_AssetFinder(AssetKind kind) {
    const int index = static_cast<int>(kind);
    if (index < 0 || index >= ASSET_KIND_COUNT) return nullptr;
    const AssetFinder finder = Core_Hooks().constants.assetFinders[index];
    // An installed script finder takes precedence; Script_Find is the fallback for this kind
    // alone.
    if (finder == nullptr && kind == AssetKind::Script) return &Script_Find;
    return finder;
}

void Code_Constant_Init(bool version2Mode, bool steam) {
    for (size_t i = 0; i < g_BuiltinConstantCount; ++i) {
        const BuiltinConstant& constant = g_BuiltinConstants[i];
        if (constant.group == CONSTANT_V2 && !version2Mode) continue;
        if (constant.group == CONSTANT_NO_STEAM && steam) continue;
        Code_Constant_AddReal(constant.name, constant.value);
    }
    if (Core_Hooks().constants.platform != nullptr) Core_Hooks().constants.platform();
}

void Code_Constant_Add(const char* name, const RValue& value) {
    int32_t count = s_count + 1;
    auto* names = static_cast<char**>(
        MemoryManager::ReAlloc(s_names, sizeof(char*) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    if (names == nullptr) return;
    // Stored at once because the old block may be gone after the ReAlloc. If growing s_values then
    // fails, s_names merely has a spare slot, as s_count moves last. The value passed in must not
    // refer to an entry of this table, since its array may move before the copy.
    s_names = names;
    auto* values = static_cast<RValue*>(
        MemoryManager::ReAlloc(s_values, sizeof(RValue) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    if (values == nullptr) return;
    s_values = values;
    s_names[s_count] = String_Duplicate(name != nullptr ? name : "");
    // The new slot holds no valid value yet, and RValue_Assign works on an existing one.
    s_values[s_count] = make_undefined();
    RValue_Assign(s_values[s_count], value);
    s_count = count;
}

void Code_Constant_AddReal(const char* name, double number) {
    Code_Constant_Add(name, make_real(number));
}

bool Code_Constant_IsValidName(const char* text) {
    if (text == nullptr || text[0] == '\0') return false;
    if (!IsLetter(text[0]) && text[0] != '_') return false;
    for (const char* p = text + 1; *p != '\0'; ++p)
        if (!IsLetter(*p) && !IsDigit(*p) && *p != '_') return false;
    return true;
}

RValue Code_Constant_ParseValue(const char* valueText) {
    std::string text = Trimmed(valueText);
    double number = 0;
    // The order decides the type: 12 becomes a number, while "12" in quotes becomes a string
    // without them. The words true and false are taken before any asset or constant of that name,
    // and a name that is not found ends up as a string of its own text.
    if (ParseNumber(text, &number)) return make_real(number);
    if (text == "true") return make_real(1);
    if (text == "false") return make_real(0);
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return make_string(text.substr(1, text.size() - 2).c_str());
    if (Code_Constant_IsValidName(text.c_str())) {
        RValue found = make_undefined();
        if (Code_Constant_Find(text.c_str(), found)) return found;
        RValue_Free(found);
    }
    return make_string(text.c_str());
}

bool Code_Constant_Define(const char* name, const char* valueText) {
    std::string trimmed = Trimmed(name);
    if (!Code_Constant_IsValidName(trimmed.c_str())) {
        std::string text = "Constant name " + trimmed + "  is not valid.";
        Console_ShowMessageBox(nullptr, text.c_str());
        return false;
    }
    // Parsed before the name is added, so a constant whose value is its own name gets the previous
    // definition, if there is one.
    RValue value = Code_Constant_ParseValue(valueText);
    Code_Constant_Add(trimmed.c_str(), value);
    RValue_Free(value);
    return true;
}

bool Code_Constant_Prepare(const ConstantText* constants, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!Code_Constant_Define(constants[i].name, constants[i].value)) return false;
    return true;
}

bool Code_Constant_Find(const char* name, RValue& out) {
    // The old content is released, so out must hold a valid value on entry; on failure it is left
    // at the number -1.
    RValue_Free(out);
    out = make_real(-1);
    if (name == nullptr) return false;
    int32_t asset = FindAsset(name);
    if (asset >= 0) {
        out = make_real(asset);
        return true;
    }
    int32_t constant = FindConstant(name);
    if (constant < 0) return false;
    RValue_Assign(out, s_values[constant]);
    return true;
}

const RValue* Code_Constant_Lookup(const char* name) {
    if (name == nullptr) return nullptr;
    // Ignores case, so the newest entry that differs just in case wins even over an older exact
    // match. The pointer holds until the next addition or Code_Constant_FreeAll.
    for (int32_t i = s_count - 1; i >= 0; --i)
        if (strcasecmp(s_names[i], name) == 0) return &s_values[i];
    return nullptr;
}

int32_t Code_Constant_Count() {
    return s_count;
}
const char* Code_Constant_NameAt(int32_t i) {
    return i >= 0 && i < s_count ? s_names[i] : nullptr;
}
const RValue* Code_Constant_ValueAt(int32_t i) {
    return i >= 0 && i < s_count ? &s_values[i] : nullptr;
}

void Code_Constant_FreeAll() {
    for (int32_t i = 0; i < s_count; ++i) {
        MemoryManager::Free(s_names[i]);
        RValue_Free(s_values[i]);
    }
    MemoryManager::Free(s_names);
    MemoryManager::Free(s_values);
    s_names = nullptr;
    s_values = nullptr;
    s_count = 0;
}
