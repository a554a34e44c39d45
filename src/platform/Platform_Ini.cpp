/*
 * Turns ini text into lists of sections and keys, answers lookups and edits on them, and builds
 * the text again. IniFile::Parse drives an IniParser, which walks one position forward through the
 * text while ReadSection and ReadKey copy names and values out. New entries go to the front of
 * their list and lookups stop at the first match, so the latest duplicate wins. Edits set dirty_,
 * and Write saves to disk only when that flag and a name are present.
 */
#include "platform/Platform_Ini.h"

#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"

#include <climits>
#include <cstring>

namespace {

// Membership in a small set of characters; unlike strchr a zero byte is never a member.
bool IsOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// The parse state: a bounded view of the text, a position that never passes its size, and
// a line counter that only matters for noticing that a line end was passed.
struct IniParser {
    std::string_view text;
    size_t position = 0;
    int line = 0;
    bool passed_line_end = false; // set by Skip when it moved over CR, LF or a comment

    bool AtEnd() const { return position >= text.size(); }
    // Needs AtEnd() to be false; there is no terminator to read at the end of the view.
    char Peek() const { return text[position]; }

    // Moves over blanks (space, tab, CR, LF) and over comments ('#' or ';' to the end of the
    // line) together with the line end that closes them.
    void Skip() {
        // Reset on each call, so the flag describes only the latest Skip; ReadKey depends on that
        // to recognise an empty value.
        passed_line_end = false;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == ' ' || c == '\t') {
                ++position;
            } else if (c == '\r') {
                ++position;
                passed_line_end = true;
            } else if (c == '\n') {
                ++position;
                ++line;
                passed_line_end = true;
            } else if (c == '#' || c == ';') {
                while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++position;
                // CR and LF are taken one after the other, so a comment may close with CR LF, with
                // either alone or at the end of the text.
                if (!AtEnd() && Peek() == '\r') ++position;
                if (!AtEnd() && Peek() == '\n') ++position;
                ++line;
                passed_line_end = true;
            } else {
                break;
            }
        }
    }

    // Moves to the next '[' and takes the name up to the following ']'. False at the end of
    // the text or when the ']' is missing (the parser then stands at the end).
    bool ReadSection(std::string* name) {
        // Leading comments go first, so a '[' inside one is not taken for a section. Other text
        // before the next '[' is passed over.
        Skip();
        const size_t open = text.find('[', position);
        if (open == std::string_view::npos) {
            position = text.size();
            return false;
        }
        const size_t close = text.find(']', open + 1);
        if (close == std::string_view::npos) {
            position = text.size();
            return false;
        }
        *name = std::string(text.substr(open + 1, close - open - 1));
        position = close + 1;
        return true;
    }

    // Read fills the key. Dropped means a key with no value, after which parsing goes on. None
    // means no key stands here: the parser is at a '[' or at the end of the text.
    enum class KeyResult { Read, Dropped, None };

    // Reads one name=value pair from the current position. Each Read or Dropped result has moved
    // past an '=', which is what lets the loop in Parse end.
    KeyResult ReadKey(IniKey* key) {
        Skip();
        if (AtEnd() || Peek() == '[') return KeyResult::None;
        const size_t equals = text.find('=', position);
        if (equals == std::string_view::npos) {
            // Standing at the end makes Parse stop, as no further key can follow without an '='.
            position = text.size();
            return KeyResult::None;
        }
        // Trims the name from the right, so "speed = 5" gives "speed". The lower bound keeps "=5"
        // from running back past its start and gives an empty name.
        size_t name_end = equals;
        while (name_end > position && IsOneOf(text[name_end - 1], " \t\r\n#;")) --name_end;
        key->name = std::string(text.substr(position, name_end - position));
        position = equals + 1;

        // Also steps over blank lines and comments after an empty value, so for "a=" followed by
        // "b=1" the parser already stands on "b".
        Skip();
        // A value that is empty or only a comment: the key does not exist. The end of the text
        // and a lone CR count as an empty value too.
        if (passed_line_end || AtEnd()) return KeyResult::Dropped;

        // Either quote opens a value and only the same one closes it, so '#', ';' and outer blanks
        // survive inside. Without a closing quote the value ends with the line.
        const char first = Peek();
        if (first == '"' || first == '\'') {
            const size_t start = position + 1;
            size_t end = start;
            while (end < text.size() && text[end] != first && text[end] != '\r' && text[end] != '\n') ++end;
            key->value = std::string(text.substr(start, end - start));
            position = end;
            if (end < text.size() && text[end] == first) {
                // The rest of the line after a closing quote is ignored.
                while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++position;
            }
            return KeyResult::Read;
        }
        // An unquoted value stops at a comment or line end and loses trailing blanks: "10 ; note"
        // gives "10". The position stays on the ';' for the next Skip.
        size_t end = position;
        while (end < text.size() && !IsOneOf(text[end], "#;\r\n")) ++end;
        size_t value_end = end;
        while (value_end > position && (text[value_end - 1] == ' ' || text[value_end - 1] == '\t')) --value_end;
        key->value = std::string(text.substr(position, value_end - position));
        position = end;
        return KeyResult::Read;
    }
};

} // namespace

int32_t Ini_ParseInt(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        // Digits stop counting once the value is above 2147483648, so it stays far inside 64 bits
        // yet still beyond the limit. For "99999999999" it stops at 9999999999 and is clamped to
        // 2147483647.
        if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (*text - '0');
        ++text;
    }
    // Negating in 64 bits lets "-2147483648" come out exactly.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void IniFile::Clear() {
    sections_.clear();
    name_.clear();
    has_name_ = false;
    dirty_ = false;
}

// Adds to the lists without clearing them, so the callers run Clear first. Keys before the first
// section are ignored, and text without a section leaves the file empty.
void IniFile::Parse(std::string_view text) {
    IniParser parser;
    parser.text = text;
    // A UTF-8 byte-order mark is stepped over.
    if (text.size() > 2 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) parser.position = 3;

    IniSection first;
    if (!parser.ReadSection(&first.name)) return;
    sections_.push_front(std::move(first));
    // List nodes do not move when others are added, so this pointer stays valid until it is set to
    // the next section.
    IniSection* current = &sections_.front();
    while (!parser.AtEnd()) {
        IniKey key;
        const IniParser::KeyResult result = parser.ReadKey(&key);
        if (result == IniParser::KeyResult::Read) {
            current->keys.push_front(std::move(key));
        } else if (result == IniParser::KeyResult::Dropped) {
            continue;
        } else if (!parser.AtEnd() && parser.Peek() == '[') {
            // A repeated name makes a separate section in front of the older one; the two are not
            // merged.
            IniSection next;
            if (!parser.ReadSection(&next.name)) break;
            sections_.push_front(std::move(next));
            current = &sections_.front();
        }
    }
}

// The name is kept even when no file is found, so a later Write can create it.
void IniFile::Open(const char* name) {
    Clear();
    if (name == nullptr) return;
    name_ = name;
    has_name_ = true;
    int size = 0;
    void* bytes =
        LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return;
    Parse(std::string_view(static_cast<const char*>(bytes), size > 0 ? static_cast<size_t>(size) : 0));
    // Parse has copied the names and values into strings, so nothing points into the block any
    // more.
    MEM_FREE(bytes);
}

void IniFile::OpenPreloaded(const char* name, std::string_view text) {
    Clear();
    if (name != nullptr) {
        name_ = name;
        has_name_ = true;
    }
    Parse(text);
}

void IniFile::OpenFromString(std::string_view text) {
    Clear();
    Parse(text);
}

const IniSection* IniFile::FindSection(std::string_view section) const {
    for (const IniSection& entry : sections_) {
        if (entry.name == section) return &entry;
    }
    return nullptr;
}

// Looks only in the newest section of that name. With [a] x=1 followed by another [a] y=2, x is
// not found.
const IniKey* IniFile::FindKey(std::string_view section, std::string_view key) const {
    const IniSection* found = FindSection(section);
    if (found == nullptr) return nullptr;
    for (const IniKey& entry : found->keys) {
        if (entry.name == key) return &entry;
    }
    return nullptr;
}

const char* IniFile::ReadString(std::string_view section, std::string_view key, const char* fallback) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? found->value.c_str() : fallback;
}

int32_t IniFile::ReadInt(std::string_view section, std::string_view key, int32_t fallback) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? Ini_ParseInt(found->value.c_str()) : fallback;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    // Set before any check, so the flush command below reaches the disk even when no key has
    // changed.
    dirty_ = true;
    // Nothing is stored under this section name; each such call returns true, whether or not it is
    // the flush command.
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0) {
            (void)Write();
        }
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    IniKey* target = const_cast<IniKey*>(FindKey(section, key));
    if (target == nullptr) {
        IniSection* owner = const_cast<IniSection*>(FindSection(section));
        if (owner == nullptr) {
            // Added at the front, where FindSection looks first.
            sections_.push_front(IniSection{section, {}});
            owner = &sections_.front();
        }
        owner->keys.push_front(IniKey{key, {}});
        target = &owner->keys.front();
    }
    target->value = value != nullptr ? value : "";
    return true;
}

// Removes only the newest duplicate. If x was read as 1 and then 2, deleting x once makes lookups
// give 1.
bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (IniSection& entry : sections_) {
        if (entry.name != section) continue;
        for (auto it = entry.keys.begin(); it != entry.keys.end(); ++it) {
            if (it->name == key) {
                entry.keys.erase(it);
                dirty_ = true;
                return true;
            }
        }
        // Only the first section of the name is searched, the same one FindKey uses.
        return false;
    }
    return false;
}

bool IniFile::DeleteSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->name == section) {
            sections_.erase(it);
            dirty_ = true;
            return true;
        }
    }
    return false;
}

// Must match the layout in Write: 4 bytes for the brackets and CR LF, 5 for the '=', two quotes
// and CR LF. Section "a" with x="1" gives 5 + 7 = 12.
int IniFile::TextLength() const {
    size_t length = 0;
    for (const IniSection& section : sections_) {
        length += section.name.size() + 4;
        for (const IniKey& key : section.keys) length += key.name.size() + key.value.size() + 5;
    }
    return length > size_t(INT32_MAX) ? INT32_MAX : static_cast<int>(length);
}

// Returns the text in each case; an unchanged or unnamed file just skips the disk.
std::string IniFile::Write() {
    std::string text;
    text.reserve(static_cast<size_t>(TextLength()));
    for (const IniSection& section : sections_) {
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const IniKey& key : section.keys) {
            text += key.name;
            text += "=\"";
            text += key.value;
            text += "\"\r\n";
        }
    }
    if (dirty_ && has_name_) {
        // A refused or failed write is silent; the change flag is cleared all the same.
        (void)LoadSave_WriteSaveFile(name_.c_str(), text.data(), static_cast<int>(text.size()));
        dirty_ = false;
    }
    return text;
}
