// Ini files: one text parsed into sections of keys with values.
//
// Sections and keys are kept in the order opposite to that in which they were read or added
// (each new one goes to the front), so a lookup finds the last occurrence in the file and a
// written file lists everything in reverse. Names compare exactly (case matters).
//
// The parser works on a bounded view of the text and never reads past its end: lines of any
// length, a missing "]" or "=", an empty text and CR LF line ends are all handled by the
// rules in Platform_Ini.cpp. Malformed text never fails; it only decides what survives.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

struct IniKey {
    std::string name;
    std::string value;
};

struct IniSection {
    std::string name;
    std::list<IniKey> keys; // newest first
};

class IniFile {
public:
    // Keeps the name and parses the file: from the save area when it exists there, else from
    // the game folder. A file found in neither parses as empty.
    void Open(const char* name);
    // Keeps the name and parses `text`, already read by the caller (options.ini beside the
    // game file is read this way). The name is where a later write goes.
    void OpenPreloaded(const char* name, std::string_view text);
    // Forgets everything, then parses a copy of `text` with no name: such a file is never
    // written to disk.
    void OpenFromString(std::string_view text);
    // Frees every section, key and the name.
    void Clear();

    const IniSection* FindSection(std::string_view section) const;
    const IniKey* FindKey(std::string_view section, std::string_view key) const;

    // The key's value (owned by the file, valid until it changes) or `fallback`.
    const char* ReadString(std::string_view section, std::string_view key, const char* fallback) const;
    // The value as a base-10 integer (white space, sign, digits; no digits gives 0; clamped to
    // the 32-bit range), or `fallback` when the key is missing.
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t fallback) const;

    // Sets a key, creating its section and the key when missing. The section "SYSTEM_COMMAND"
    // with key "INI_FILE_FLUSH" and value "NOW" writes the file at once instead. A null
    // section or key name returns false; a null value is the empty text.
    bool WriteString(const char* section, const char* key, const char* value);
    // Remove the first match; false (and no change) when nothing matches.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The file's text ("[name]" CR LF, then name="value" CR LF per key). When the file is
    // changed and has a name it is also written to the save area, and the change flag is
    // cleared whether or not that write succeeded.
    std::string Write();
    // The length of the text Write builds.
    int TextLength() const;

    bool Dirty() const { return dirty_; }
    bool HasName() const { return has_name_; }
    const std::list<IniSection>& Sections() const { return sections_; }

private:
    void Parse(std::string_view text);

    std::list<IniSection> sections_; // newest first
    std::string name_;
    bool has_name_ = false;
    bool dirty_ = false;
};

// The integer reading of ReadInt on a bare text.
int32_t Ini_ParseInt(const char* text);
