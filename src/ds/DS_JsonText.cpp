/*
 * Holds the JSON node tree, reads text into it, writes it back in the spaced form, and picks how
 * json_decode wraps a text before parsing it. Json_Parse runs one Reader, a recursive descent over
 * a string_view that keeps a single position, counts container nesting against kJsonMaxDepth and
 * records where and why it first failed. Json_Write walks a tree recursively and sends numbers and
 * strings through Json_WriteDouble and Json_WriteString, whose NaN and Infinity spellings the
 * Reader accepts back. Objects are built through JsonObjectBuilder, whose name index and member
 * vector stay in step until Take empties both. Json_ParseForDecode wraps the text and then calls
 * Json_Parse at most twice.
 */
#include "ds/DS_JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <utility>

// ---- nodes --------------------------------------------------------------------------

JsonNode JsonNode::Null() { return JsonNode{}; }

JsonNode JsonNode::Bool(bool value) {
    JsonNode node;
    node.kind = JsonKind::Bool;
    node.boolean = value;
    return node;
}

JsonNode JsonNode::Double(double value) {
    JsonNode node;
    node.kind = JsonKind::Double;
    node.number = value;
    return node;
}

JsonNode JsonNode::Int(int32_t value) {
    JsonNode node;
    node.kind = JsonKind::Int;
    node.integer = value;
    return node;
}

JsonNode JsonNode::String(std::string value) {
    JsonNode node;
    node.kind = JsonKind::String;
    node.text = std::move(value);
    return node;
}

JsonNode JsonNode::Array() {
    JsonNode node;
    node.kind = JsonKind::Array;
    return node;
}

JsonNode JsonNode::Object() {
    JsonNode node;
    node.kind = JsonKind::Object;
    return node;
}

// A linear scan; because the builder keeps names unique, the first match is the only one.
const JsonNode* JsonNode::Member(std::string_view name) const {
    for (const JsonMember& member : members)
        if (member.name == name) return &member.value;
    return nullptr;
}

// index_ maps each name to its position in object_.members, so a repeated name overwrites that
// member's value in place: adding a:1, b:2, a:3 leaves [a:3, b:2], with a still first.
void JsonObjectBuilder::Add(std::string name, JsonNode value) {
    auto found = index_.find(name);
    if (found != index_.end()) {
        object_.members[found->second].value = std::move(value);
        return;
    }
    // The name is copied into the index here, before the next line moves it into the member; the
    // current size is the position push_back is about to fill.
    index_.emplace(name, object_.members.size());
    object_.members.push_back(JsonMember{std::move(name), std::move(value)});
}

// object_ is reset to a fresh empty object and the index is cleared, so no index entry points past
// the now empty member list and the builder can be used again.
JsonNode JsonObjectBuilder::Take() {
    JsonNode object = std::move(object_);
    object_ = JsonNode::Object();
    index_.clear();
    return object;
}

// ---- reader ---------------------------------------------------------------------------

namespace {

// These are the six characters C's isspace gives in the C locale, tested directly so the process's
// locale cannot change what counts as white space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is not a hex digit, and ReadHex4 turns that into a failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes one code point as UTF-8 in one to four bytes; for example, 0xE9 gives 0xC3 0xA9. Callers
// pass at most 0x10FFFF, the largest surrogate pair, and never a lone surrogate, because those
// become kReplacementCharacter first.
void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// U+FFFD, written in place of a surrogate escape that has no partner.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Numbers are read in the C locale whatever the process's locale says.
double ParseDoubleC(const std::string& token) {
    // The locale is made once, on first use; when newlocale fails, strtod runs in whatever locale
    // is current.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0)) return std::strtod(token.c_str(), nullptr);
    return strtod_l(token.c_str(), nullptr, cLocale);
}

// Keeps one position into the text. Each Parse method starts with pos_ on the first character of
// its construct and, on success, leaves it just past that construct. The reader holds only a view,
// so the text must outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // White space may surround the single value; anything else left over fails with the offset of
    // its first character.
    bool ParseDocument(JsonNode* out) {
        SkipSpace();
        if (!ParseValue(out, 0)) return false;
        SkipSpace();
        if (pos_ != text_.size()) return Fail("text after the value");
        return true;
    }

    JsonParseError error;

private:
    // Returns false so a failing step can simply return Fail(...). The reasons are string
    // literals, so the pointer stays valid after the reader is gone.
    bool Fail(const char* reason) {
        error.offset = pos_;
        error.reason = reason;
        return false;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Returning '\0' at the end lets the callers' tests for '}', ',', digits and the like simply
    // fail there without a bounds check.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
    }

    // substr clamps at the end of the text, so a word cut short by the end just does not match.
    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // depth counts the containers around the value. A nested object or array is handed depth + 1,
    // so the outermost one is level 1 and scalars add no level. In [[1]] the inner array is level
    // 2; with kJsonMaxDepth at 32, the 33rd nested container fails.
    bool ParseValue(JsonNode* out, int depth) {
        if (AtEnd()) return Fail("value expected");
        switch (text_[pos_]) {
        case '{':
            return ParseObject(out, depth + 1);
        case '[':
            return ParseArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!ParseString(&text)) return false;
            *out = JsonNode::String(std::move(text));
            return true;
        }
        case 't':
            if (!Literal("true")) return Fail("bad literal");
            *out = JsonNode::Bool(true);
            return true;
        case 'f':
            if (!Literal("false")) return Fail("bad literal");
            *out = JsonNode::Bool(false);
            return true;
        case 'n':
            if (!Literal("null")) return Fail("bad literal");
            *out = JsonNode::Null();
            return true;
        // NaN and Infinity are accepted because Json_WriteDouble writes them; -Infinity is handled
        // in ParseNumber after the sign.
        case 'N':
            if (!Literal("NaN")) return Fail("bad literal");
            *out = JsonNode::Double(std::numeric_limits<double>::quiet_NaN());
            return true;
        case 'I':
            if (!Literal("Infinity")) return Fail("bad literal");
            *out = JsonNode::Double(std::numeric_limits<double>::infinity());
            return true;
        // Every other character goes to ParseNumber, which also reports "value expected" for
        // characters that cannot start a number.
        default:
            return ParseNumber(out);
        }
    }

    bool ParseObject(JsonNode* out, int depth) {
        // The depth is checked before the brace is consumed, so a failure reports the brace's
        // offset. Member values are parsed at this same depth.
        if (depth > kJsonMaxDepth) return Fail("nested too deeply");
        ++pos_; // '{'
        JsonObjectBuilder builder;
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            *out = builder.Take();
            return true;
        }
        for (;;) {
            SkipSpace();
            // This is reached again after every comma, so a trailing comma such as {"a":1,} fails
            // here.
            if (Peek() != '"') return Fail("member name expected");
            std::string name;
            if (!ParseString(&name)) return false;
            SkipSpace();
            if (Peek() != ':') return Fail("':' expected");
            ++pos_;
            SkipSpace();
            JsonNode value;
            if (!ParseValue(&value, depth)) return false;
            // A repeated name replaces the earlier value through the builder and keeps the first
            // position.
            builder.Add(std::move(name), std::move(value));
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                *out = builder.Take();
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool ParseArray(JsonNode* out, int depth) {
        if (depth > kJsonMaxDepth) return Fail("nested too deeply");
        ++pos_; // '['
        JsonNode array = JsonNode::Array();
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            *out = std::move(array);
            return true;
        }
        for (;;) {
            SkipSpace();
            JsonNode value;
            // After a comma a value must follow: in [1,] the ']' reaches ParseNumber and fails
            // with "value expected".
            if (!ParseValue(&value, depth)) return false;
            array.elements.push_back(std::move(value));
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                *out = std::move(array);
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    // Four hex digits after "\u" (the position is on the 'u').
    bool ReadHex4(uint32_t* code) {
        // Needs the 'u' plus four digits. pos_ is below the text size whenever this is called, so
        // the subtraction cannot wrap. On success pos_ ends just past the last digit.
        if (text_.size() - pos_ < 5) return Fail("short \\u escape");
        uint32_t value = 0;
        for (size_t i = 1; i <= 4; ++i) {
            const int digit = HexDigit(text_[pos_ + i]);
            if (digit < 0) return Fail("bad \\u escape");
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        pos_ += 5;
        *code = value;
        return true;
    }

    bool ParseString(std::string* out) {
        // All bytes other than the backslash and the quote, control bytes and non-ASCII included,
        // are copied as they are, with no UTF-8 check.
        ++pos_; // opening quote
        for (;;) {
            if (AtEnd()) return Fail("unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c != '\\') {
                out->push_back(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (AtEnd()) return Fail("unterminated string");
            const char escape = text_[pos_];
            switch (escape) {
            case '"': out->push_back('"'); break;
            case '\\': out->push_back('\\'); break;
            case '/': out->push_back('/'); break;
            case 'b': out->push_back('\b'); break;
            case 'f': out->push_back('\f'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'u': {
                uint32_t code = 0;
                if (!ReadHex4(&code)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A high surrogate joins the low surrogate that follows it; alone it
                    // stands for no character.
                    uint32_t low = 0;
                    if (text_.substr(pos_, 2) == "\\u") {
                        const size_t save = pos_;
                        ++pos_;
                        if (!ReadHex4(&low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            pos_ = save; // the next escape is read on its own
                            code = kReplacementCharacter;
                        }
                    } else {
                        code = kReplacementCharacter;
                    }
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    code = kReplacementCharacter;
                }
                AppendUtf8(code, out);
                continue; // ReadHex4 has moved past the escape
            }
            default:
                return Fail("bad escape");
            }
            // Moves past the one-letter escape just handled.
            ++pos_;
        }
    }

    // The grammar is an optional '-', then a lone '0' or a run of digits, then an optional
    // fraction and an optional exponent. A leading '+' fails here. In 01 only the 0 is read, so
    // the 1 then fails in the caller.
    bool ParseNumber(JsonNode* out) {
        const size_t start = pos_;
        if (Peek() == '-') {
            ++pos_;
            // -Infinity is recognised only after a '-'.
            if (Literal("Infinity")) {
                *out = JsonNode::Double(-std::numeric_limits<double>::infinity());
                return true;
            }
        }
        if (!IsDigit(Peek())) return Fail("value expected");
        if (Peek() == '0') {
            ++pos_;
        } else {
            while (IsDigit(Peek())) ++pos_;
        }
        bool integral = true;
        if (Peek() == '.') {
            integral = false;
            ++pos_;
            if (!IsDigit(Peek())) return Fail("digit expected");
            while (IsDigit(Peek())) ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integral = false;
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!IsDigit(Peek())) return Fail("digit expected");
            while (IsDigit(Peek())) ++pos_;
        }
        // The token includes the sign, since start was taken before it.
        const std::string_view token = text_.substr(start, pos_ - start);
        if (integral) {
            int32_t value = 0;
            // from_chars fails with result_out_of_range for values beyond 32 bits. So 2147483648
            // falls through to a double, while -2147483648 stays an integer; -0 becomes the
            // integer 0.
            const auto [end, code] = std::from_chars(token.data(), token.data() + token.size(), value);
            if (code == std::errc() && end == token.data() + token.size()) {
                *out = JsonNode::Int(value);
                return true;
            }
        }
        // Fractions, exponents and integers beyond 32 bits keep their value as a double.
        *out = JsonNode::Double(ParseDoubleC(std::string(token)));
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

bool Json_Parse(std::string_view text, JsonNode* out, JsonParseError* error) {
    Reader reader(text);
    JsonNode node;
    const bool ok = reader.ParseDocument(&node);
    // On success the error is reset to its defaults rather than left as it was. On failure out
    // gets null, never a partly built tree, because the reader filled a local node.
    if (error != nullptr) *error = ok ? JsonParseError{} : reader.error;
    *out = ok ? std::move(node) : JsonNode::Null();
    return ok;
}

// ---- writer ---------------------------------------------------------------------------

void Json_WriteDouble(double value, std::string* out) {
    // These spellings are the literals the reader accepts, so non-finite values read back.
    if (std::isnan(value)) {
        out->append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out->append(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // "%lf" of the largest double needs 316 characters.
    char buffer[400];
    // Six decimals are always written, so 0.1 becomes 0.100000 and 1e-7 becomes 0.000000.
    const int length = std::snprintf(buffer, sizeof buffer, "%lf", value);
    // Nothing is appended when snprintf fails or the text did not fit.
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) out->append(buffer, static_cast<size_t>(length));
}

void Json_WriteString(std::string_view text, std::string* out) {
    static const char kHex[] = "0123456789abcdef";
    out->push_back('"');
    for (const char c : text) {
        switch (c) {
        case '\b': out->append("\\b"); break;
        case '\t': out->append("\\t"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        case '"': out->append("\\\""); break;
        case '/': out->append("\\/"); break;
        case '\\': out->append("\\\\"); break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20) {
                out->append("\\u00");
                out->push_back(kHex[byte >> 4]);
                out->push_back(kHex[byte & 15]);
            } else {
                out->push_back(c);
            }
        }
        }
    }
    out->push_back('"');
}

void Json_Write(const JsonNode& node, std::string* out) {
    switch (node.kind) {
    case JsonKind::Null:
        out->append("null");
        break;
    case JsonKind::Bool:
        out->append(node.boolean ? "true" : "false");
        break;
    case JsonKind::Double:
        Json_WriteDouble(node.number, out);
        break;
    case JsonKind::Int: {
        // "-2147483648" is the longest int32 text at 11 characters, so 16 always fits.
        char buffer[16];
        const int length = std::snprintf(buffer, sizeof buffer, "%d", node.integer);
        out->append(buffer, static_cast<size_t>(length));
        break;
    }
    case JsonKind::String:
        Json_WriteString(node.text, out);
        break;
    // Produces [ 1, 2 ], and [ ] when there are no elements.
    case JsonKind::Array: {
        out->push_back('[');
        bool first = true;
        for (const JsonNode& element : node.elements) {
            out->append(first ? " " : ", ");
            first = false;
            // Recursion goes as deep as the tree; for trees from the reader, that is within
            // kJsonMaxDepth.
            Json_Write(element, out);
        }
        out->append(" ]");
        break;
    }
    // Produces { "a": 1, "b": 2 }, and { } when there are no members; members come out in stored
    // order.
    case JsonKind::Object: {
        out->push_back('{');
        bool first = true;
        for (const JsonMember& member : node.members) {
            if (!first) out->push_back(',');
            first = false;
            out->push_back(' ');
            Json_WriteString(member.name, out);
            out->append(": ");
            Json_Write(member.value, out);
        }
        out->append(" }");
        break;
    }
    }
}

std::string Json_ToText(const JsonNode& node) {
    std::string text;
    Json_Write(node, &text);
    return text;
}

// ---- json_decode's wrapping ---------------------------------------------------------------

namespace {

// The text goes in unescaped, so abc becomes { "default" : "abc" }, while a quote or backslash
// inside it acts as JSON syntax.
std::string WrapAsString(std::string_view text) {
    std::string wrapped = "{ \"default\" : \"";
    wrapped.append(text);
    wrapped.append("\" }");
    return wrapped;
}

} // namespace

// Trimming only decides which wrapping to use; tried keeps the text untrimmed.
bool Json_ParseForDecode(std::string_view text, JsonNode* out) {
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    size_t end = text.size();
    while (end > first && IsSpace(text[end - 1])) --end;
    // Gives '\0' for a text that is empty or all white space, which sends it to the string
    // wrapping.
    const char head = first < end ? text[first] : '\0';
    const char tail = first < end ? text[end - 1] : '\0';

    std::string tried;
    if (head == '{' && tail == '}') {
        tried.assign(text);
    } else if (head == '[' && tail == ']') {
        // For example, [1, 2] becomes { "default" : [1, 2] }.
        tried = "{ \"default\" : ";
        tried.append(text);
        tried.append(" }");
    } else {
        tried = WrapAsString(text);
    }
    if (Json_Parse(tried, out) && out->kind == JsonKind::Object) return true;
    // The second try wraps tried, not the original text. {bad} fails first, then { "default" :
    // "{bad}" } parses to that string. For a"b, both tries fail and the result is null.
    if (Json_Parse(WrapAsString(tried), out) && out->kind == JsonKind::Object) return true;
    *out = JsonNode::Null();
    return false;
}
