// Ini built-ins: one current ini file at a time, read from the save area (else the game
// folder) and written to the save area when it is closed, replaced by another, flushed, or
// still open when the program ends. The game's "config.ini" goes through them: compiled code
// calls the fast entries Direct_ini_open, Direct_ini_read_real and Direct_ini_write_real.
#include "platform/File_Builtins.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Value_Text.h"
#include "platform/Platform_Ini.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Owns the open file; null means none is open, which is what Current reports. Only one is held, so
// opening another goes through CloseCurrent first.
std::unique_ptr<IniFile> s_current;

constexpr const char kUndefinedRead[] = "Trying to read from undefined INI file";
constexpr const char kUndefinedChange[] = "Trying to change undefined INI file";

// The current file, or null after reporting `message`.
IniFile* Current(const char* message) {
    // Callers must still test for null, since the null pointer is returned after the report.
    if (s_current == nullptr) Error_ReportRuntime(message, false);
    return s_current.get();
}

// Writes the current file when changed and named, ends it and gives its text.
std::string CloseCurrent() {
    if (s_current == nullptr) return "";
    // The text has to be taken before reset destroys the file object.
    std::string text = s_current->Write();
    s_current.reset();
    return text;
}

std::string TextOf(const RValue& value) {
    TextBuffer buffer;
    TextBuffer_Init(buffer, 16);
    RValue_AppendText(buffer, value);
    // Copied out before TextBuffer_Free releases the buffer; a buffer with no start gives the
    // empty text.
    std::string text = buffer.start != nullptr ? std::string(buffer.start, buffer.position) : "";
    TextBuffer_Free(buffer);
    return text;
}

BUILTIN_ROUTINE(F_IniOpenFromString) {
    if (argc < 1) return;
    const char* text = ZOGetString(args, 0);
    CloseCurrent();
    s_current = std::make_unique<IniFile>();
    s_current->OpenFromString(text != nullptr ? text : "");
}

BUILTIN_ROUTINE(F_IniOpen) {
    // Without an argument, or with a null name, the current file stays open.
    if (argc >= 1) Direct_ini_open(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_IniClose) {
    RValue_SetString(result, CloseCurrent().c_str());
}

BUILTIN_ROUTINE(F_IniReadString) {
    // With too few arguments or no open file, result is left as it came in.
    if (argc < 3) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    IniFile* ini = Current(kUndefinedRead);
    if (ini == nullptr) return;
    const IniKey* found = section != nullptr && key != nullptr ? ini->FindKey(section, key) : nullptr;
    // A key with an empty value counts as found and gives the empty text, not the default. The
    // default goes through TextOf, so a number passed there comes back as text.
    RValue_SetString(result, found != nullptr ? found->value.c_str() : TextOf(args[2]).c_str());
}

BUILTIN_ROUTINE(F_IniReadReal) {
    // Set first so that a call with too few arguments still gives the number 0. With no open file
    // the caller's default is the result instead.
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    RValue_SetReal(result, Direct_ini_read_real(section, key, ZOGetReal(args, 2)));
}

BUILTIN_ROUTINE(F_IniWriteString) {
    if (argc < 3) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    const char* text = ZOGetString(args, 2);
    if (IniFile* ini = Current(kUndefinedRead)) ini->WriteString(section, key, text != nullptr ? text : "");
}

BUILTIN_ROUTINE(F_IniWriteReal) {
    if (argc < 3) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    Direct_ini_write_real(section, key, ZOGetReal(args, 2));
}

BUILTIN_ROUTINE(F_IniKeyExists) {
    if (argc < 2) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    // The result is set only when a file is open; a null section or key then gives 0.
    IniFile* ini = Current(kUndefinedRead);
    if (ini != nullptr)
        RValue_SetReal(result, section != nullptr && key != nullptr && ini->FindKey(section, key) ? 1 : 0);
}

BUILTIN_ROUTINE(F_IniSectionExists) {
    if (argc < 1) return;
    const char* section = ZOGetString(args, 0);
    IniFile* ini = Current(kUndefinedRead);
    if (ini != nullptr) RValue_SetReal(result, section != nullptr && ini->FindSection(section) ? 1 : 0);
}

BUILTIN_ROUTINE(F_IniKeyDelete) {
    if (argc < 2) return;
    const char* section = ZOGetString(args, 0);
    const char* key = ZOGetString(args, 1);
    IniFile* ini = Current(kUndefinedChange);
    if (ini != nullptr && section != nullptr && key != nullptr) ini->DeleteKey(section, key);
}

BUILTIN_ROUTINE(F_IniSectionDelete) {
    if (argc < 1) return;
    const char* section = ZOGetString(args, 0);
    IniFile* ini = Current(kUndefinedChange);
    if (ini != nullptr && section != nullptr) ini->DeleteSection(section);
}

// Pairs a script name with its routine; Ini_Builtins hands out just what is listed here, so a new
// routine needs an entry.
const BuiltinImpl kIniBuiltins[] = {
    {"ini_open_from_string", F_IniOpenFromString},
    {"ini_open", F_IniOpen},
    {"ini_close", F_IniClose},
    {"ini_read_string", F_IniReadString},
    {"ini_read_real", F_IniReadReal},
    {"ini_write_string", F_IniWriteString},
    {"ini_write_real", F_IniWriteReal},
    {"ini_key_exists", F_IniKeyExists},
    {"ini_section_exists", F_IniSectionExists},
    {"ini_key_delete", F_IniKeyDelete},
    {"ini_section_delete", F_IniSectionDelete},
};

} // namespace

void Direct_ini_open(const char* name) {
    if (name == nullptr) return;
    // Closing comes first so that changes to the old file are written before the new one is read,
    // which matters when both are the same file.
    CloseCurrent();
    s_current = std::make_unique<IniFile>();
    s_current->Open(name);
}

double Direct_ini_read_real(const char* section, const char* key, double fallback) {
    IniFile* ini = Current(kUndefinedRead);
    if (ini == nullptr || section == nullptr || key == nullptr) return fallback;
    const IniKey* found = ini->FindKey(section, key);
    // atof reads a leading number and gives 0 when there is none: "12.5px" gives 12.5 and "abc"
    // gives 0. The fallback is kept for a missing key, a null name or no open file.
    return found != nullptr ? std::atof(found->value.c_str()) : fallback;
}

void Direct_ini_write_real(const char* section, const char* key, double value) {
    IniFile* ini = Current(kUndefinedRead);
    if (ini == nullptr) return;
    // "%f" of the largest doubles takes about 320 characters.
    char text[512];
    // "%f" keeps six decimals, so 0.1 is stored as "0.100000" and 0.0000001 as "0.000000", which
    // reads back as 0.
    std::snprintf(text, sizeof text, "%f", value);
    ini->WriteString(section, key, text);
}

void Ini_CloseCurrent() {
    // The returned text is dropped; with no file open this does nothing.
    CloseCurrent();
}

BuiltinImplList Ini_Builtins() {
    return MakeBuiltinImplList(kIniBuiltins);
}
