/*
 * Turns JSON text into a linked tree of nodes by recursive descent and looks members up in it.
 * Json_Create makes a parser for one text. ParseValue picks the reader by the first character, and
 * the array and object readers call it back for each child, passing a cursor that moves on past
 * what was read. A failure returns false through every level, and the half-built tree is freed at
 * the root. Where it failed is kept in two globals that the next parse resets.
 */
#include "skeleton/Spine_Json.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>

namespace spine {

namespace {

// Points into the caller's text, not a copy, so it can be used only while that text is alive.
const char* g_errorAt = nullptr;
size_t g_errorLength = 0;

// Numbers are read with the "C" decimal point whatever locale the process runs in; a locale
// object instead of setlocale, which would change the locale of every thread.
locale_t NumericLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHex accepts; 'F' gives 15.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Characters a number's text can be made of, as the C conversion reads it (signs, digits,
// points, exponents, hexadecimal digits, "inf" and "nan").
bool IsNumberCharacter(char c) {
    // Deliberately wide: it only bounds the run of text handed to the conversion, which then
    // decides how much of it is a number.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.' || c == '(' || c == ')' || c == '_';
}

// Writes one code point as one to four bytes, six low bits in each trailing byte. 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The lower bound is the next float below -2147483648, so that value itself still converts. The
// test is negated so that NaN, for which comparisons are false, also ends in INT32_MIN instead of
// an undefined cast.
int32_t TruncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

class JsonParser {
public:
    JsonParser(const char* text, size_t length) : end_(text + length) {}

    Json* ParseRoot(const char* text) {
        const char* p = Skip(text);
        Json* root = new Json;
        if (ParseValue(root, &p, 0)) return root;
        // Children are linked into the tree before they are parsed, so freeing the root frees
        // whatever a failed parse had built.
        Json_Dispose(root);
        return nullptr;
    }

private:
    // Bytes 1 to 32 count as blank. A zero byte does not, so it stops the skip and is then judged
    // as ordinary text.
    const char* Skip(const char* p) const {
        while (p < end_ && static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
        return p;
    }

    // Returns false so that a reader can return the call itself. Callers pass the failure up
    // without calling this again, so the innermost position is the one kept.
    bool Fail(const char* at) {
        g_errorAt = at;
        g_errorLength = size_t(end_ - at);
        return false;
    }

    bool Word(const char* p, const char* word) const {
        const size_t n = std::strlen(word);
        // The length is compared first, so a word cut off by the end of the text is not read past
        // it.
        return size_t(end_ - p) >= n && std::memcmp(p, word, n) == 0;
    }

    // Expects blanks to be skipped already. The caller's cursor moves only on success.
    bool ParseValue(Json* item, const char** p, int32_t depth) {
        const char* at = *p;
        if (at >= end_) return Fail(at);
        const char c = *at;
        if (c == '"') return ParseString(item, p);
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(item, p);
        if (c == '[' || c == '{') {
            // The root has depth 0, so 256 nested containers are accepted and the 257th fails. The
            // limit bounds the recursion here and in Json_Dispose.
            if (depth >= kJsonMaxDepth) return Fail(at);
            return c == '[' ? ParseArray(item, p, depth + 1) : ParseObject(item, p, depth + 1);
        }
        if (Word(at, "false")) {
            item->kind = JSON_FALSE;
            *p = at + 5;
            return true;
        }
        if (Word(at, "null")) {
            item->kind = JSON_NULL;
            *p = at + 4;
            return true;
        }
        if (Word(at, "true")) {
            item->kind = JSON_TRUE;
            item->intValue = 1;
            *p = at + 4;
            return true;
        }
        return Fail(at);
    }

    bool ParseNumber(Json* item, const char** p) {
        const char* at = *p;
        const char* stop = at;
        while (stop < end_ && IsNumberCharacter(*stop)) ++stop;
        // The conversion needs a terminating zero, which the text may lack, so it works on a copy.
        const std::string text(at, size_t(stop - at));
        char* converted = nullptr;
        const double value = strtod_l(text.c_str(), &converted, NumericLocale());
        const size_t used = size_t(converted - text.c_str());
        // A lone "-" converts nothing and fails here. With "12abc" two characters are used and
        // parsing goes on at the "a".
        if (used == 0) return Fail(at);
        item->kind = JSON_NUMBER;
        item->floatValue = static_cast<float>(value);
        // Taken from the float, not the double, so both fields agree: 16777217 is stored as
        // 16777216 in each.
        item->intValue = TruncateToInt(item->floatValue);
        *p = at + used;
        return true;
    }

    // Up to four hexadecimal digits from `at`, not past `stop`.
    static uint32_t ReadHex(const char* at, const char* stop) {
        uint32_t code = 0;
        // Stops early at a character that is not hexadecimal; with no digits at all the result is
        // 0, which UnicodeEscape drops.
        for (int i = 0; i < 4 && at < stop && IsHex(*at); ++i, ++at) code = code * 16 + uint32_t(HexValue(*at));
        return code;
    }

    bool ParseString(Json* item, const char** p) {
        const char* start = *p + 1;
        // The string's extent: up to the closing quote or the end of the text, a backslash and
        // the character after it counting as one.
        const char* stop = start;
        while (stop < end_ && *stop != '"') stop += (*stop == '\\' && stop + 1 < end_) ? 2 : 1;
        if (stop > end_) stop = end_;

        std::string out;
        // An escape never decodes to more bytes than it occupies, so the raw length is enough
        // room.
        out.reserve(size_t(stop - start));
        const char* s = start;
        while (s < stop) {
            if (*s != '\\') {
                out += *s++;
                continue;
            }
            if (s + 1 >= stop) break; // a lone backslash at the end gives nothing
            const char escaped = s[1];
            switch (escaped) {
            case 'b':
                out += '\b';
                s += 2;
                break;
            case 'f':
                out += '\f';
                s += 2;
                break;
            case 'n':
                out += '\n';
                s += 2;
                break;
            case 'r':
                out += '\r';
                s += 2;
                break;
            case 't':
                out += '\t';
                s += 2;
                break;
            case 'u':
                s = UnicodeEscape(out, s, stop);
                break;
            default:
                // Covers the quote, backslash and slash; an unknown escape gives the character
                // itself.
                out += escaped;
                s += 2;
                break;
            }
        }
        item->kind = JSON_STRING;
        item->stringText = std::move(out);
        // Points into the node's own string, so a node must not be copied or moved as a plain
        // value, and changing stringText makes this pointer stale.
        item->stringValue = item->stringText.c_str();
        *p = stop < end_ ? stop + 1 : end_;
        return true;
    }

    // A \u escape at `s`: six characters (twelve for a surrogate pair), never past `stop`.
    static const char* UnicodeEscape(std::string& out, const char* s, const char* stop) {
        // Compares the bytes left before adding, so no pointer beyond the string's end is ever
        // formed.
        auto advance = [stop](const char* from, size_t count) {
            return size_t(stop - from) < count ? stop : from + count;
        };
        uint32_t code = ReadHex(s + 2, stop);
        const char* next = advance(s, 6);
        if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) return next;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high half with no escape after it is dropped alone; the text that follows is read
            // normally.
            if (size_t(stop - next) < 2 || next[0] != '\\' || next[1] != 'u') return next;
            const uint32_t low = ReadHex(next + 2, stop);
            next = advance(s, 12);
            // Here the second escape has been consumed too, so both are dropped.
            if (low < 0xDC00 || low > 0xDFFF) return next;
            // Each half carries ten bits: D83D and DE00 give 0x3D and 0x200, which combine to
            // 0xF600 and, with 0x10000 added, to 0x1F600.
            code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
        }
        AppendUtf8(out, code);
        return next;
    }

    bool ParseArray(Json* item, const char** p, int32_t depth) {
        item->kind = JSON_ARRAY;
        const char* at = Skip(*p + 1);
        if (at < end_ && *at == ']') {
            *p = at + 1;
            return true;
        }
        // Holds the address of the pointer to fill next, so appending needs no walk along the
        // chain.
        Json** link = &item->child;
        while (true) {
            Json* child = new Json;
            *link = child;
            link = &child->next;
            ++item->size;
            if (!ParseValue(child, &at, depth)) return false;
            at = Skip(at);
            if (at < end_ && *at == ',') {
                // A value must follow the comma: in "[1,]" ParseValue meets the bracket and fails.
                at = Skip(at + 1);
                continue;
            }
            break;
        }
        if (at >= end_ || *at != ']') return Fail(at);
        *p = at + 1;
        return true;
    }

    bool ParseObject(Json* item, const char** p, int32_t depth) {
        item->kind = JSON_OBJECT;
        const char* at = Skip(*p + 1);
        if (at < end_ && *at == '}') {
            *p = at + 1;
            return true;
        }
        Json** link = &item->child;
        while (true) {
            Json* child = new Json;
            *link = child;
            link = &child->next;
            ++item->size;
            if (at >= end_ || *at != '"') return Fail(at);
            if (!ParseString(child, &at)) return false;
            // ParseString left the key in the value fields. It moves to the name, and the value
            // fields are emptied, since a number or container would not overwrite them and the key
            // would pass for the member's text.
            child->nameText = std::move(child->stringText);
            child->name = child->nameText.c_str();
            child->stringText.clear();
            child->stringValue = nullptr;
            at = Skip(at);
            if (at >= end_ || *at != ':') return Fail(at);
            at = Skip(at + 1);
            if (!ParseValue(child, &at, depth)) return false;
            at = Skip(at);
            if (at < end_ && *at == ',') {
                at = Skip(at + 1);
                continue;
            }
            break;
        }
        if (at >= end_ || *at != '}') return Fail(at);
        *p = at + 1;
        return true;
    }

    const char* end_;
};

} // namespace

Json* Json_Create(const char* text, size_t length) {
    // Cleared before the null check, so a null text does not report an earlier parse's error.
    g_errorAt = nullptr;
    g_errorLength = 0;
    if (text == nullptr) return nullptr;
    JsonParser parser(text, length);
    return parser.ParseRoot(text);
}

Json* Json_Create(const char* text) {
    return Json_Create(text, text != nullptr ? std::strlen(text) : 0);
}

void Json_Dispose(Json* node) {
    while (node != nullptr) {
        // Read before the node is deleted. Siblings are handled by this loop and only children by
        // recursion, so a long array does not deepen the stack.
        Json* next = node->next;
        if (node->child != nullptr) Json_Dispose(node->child);
        delete node;
        node = next;
    }
}

const char* Json_GetError() {
    return g_errorAt;
}

size_t Json_GetErrorLength() {
    return g_errorLength;
}

Json* Json_GetItem(const Json* object, const char* name) {
    // Lets the getters take a null object and answer with their defaults.
    if (object == nullptr) return nullptr;
    for (Json* child = object->child; child != nullptr; child = child->next) {
        if (name == nullptr) {
            if (child->name == nullptr) return child;
        } else if (child->name != nullptr && strcasecmp(child->name, name) == 0) {
            return child;
        }
    }
    return nullptr;
}

const char* Json_GetString(const Json* object, const char* name, const char* defaultValue) {
    const Json* item = Json_GetItem(object, name);
    return item != nullptr ? item->stringValue : defaultValue;
}

float Json_GetFloat(const Json* object, const char* name, float defaultValue) {
    const Json* item = Json_GetItem(object, name);
    // The default stands in for a missing member, not for one of another kind: a member that is
    // true gives 0 here but 1 from Json_GetInt.
    return item != nullptr ? item->floatValue : defaultValue;
}

int32_t Json_GetInt(const Json* object, const char* name, int32_t defaultValue) {
    const Json* item = Json_GetItem(object, name);
    // Text is not converted: a member holding the string "12" gives 0.
    return item != nullptr ? item->intValue : defaultValue;
}

} // namespace spine
