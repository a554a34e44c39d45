// JSON text: a small tree of nodes, a reader that builds one from text and a writer that
// prints one in the runner's spaced form.
//
// The tree has the node kinds the value conversion needs: null, boolean, double, 32-bit
// integer, string, array and object. Objects keep their members in order; adding a member
// whose name is already present replaces that member's value where it stands, so a name
// occurs once and keeps the place of its first occurrence.
//
// The reader takes standard JSON, plus raw control bytes inside strings and the literals
// NaN, Infinity and -Infinity (which the writer produces for non-finite doubles). Integer
// texts that fit in 32 bits become integer nodes; every other number is a double. Nesting
// deeper than kJsonMaxDepth objects and arrays is refused, so neither reading, converting,
// writing nor destroying a tree can run the stack out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The deepest nesting of objects and arrays a text or a tree may have; the outermost object or
// array is level 1.
constexpr int kJsonMaxDepth = 32;

enum class JsonKind : uint8_t { Null, Bool, Double, Int, String, Array, Object };

struct JsonMember;

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0.0;   // Double
    int32_t integer = 0;   // Int
    std::string text;      // String
    std::vector<JsonNode> elements;  // Array
    std::vector<JsonMember> members; // Object, in order, names unique

    static JsonNode Null();
    static JsonNode Bool(bool value);
    static JsonNode Double(double value);
    static JsonNode Int(int32_t value);
    static JsonNode String(std::string value);
    static JsonNode Array();
    static JsonNode Object();

    // The member of that name, or null.
    const JsonNode* Member(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    JsonNode value;
};

// Builds an object member by member with a name index, so that replacing a repeated name
// costs no scan of the members (untrusted texts may hold very many).
class JsonObjectBuilder {
public:
    // Appends the member, or replaces the value of the member already named so.
    void Add(std::string name, JsonNode value);
    // The object built so far; the builder is empty afterwards.
    JsonNode Take();

private:
    JsonNode object_ = JsonNode::Object();
    std::unordered_map<std::string, size_t> index_;
};

// Where and why a text did not parse.
struct JsonParseError {
    size_t offset = 0;
    const char* reason = "";
};

// Parses the whole text (one value, white space around it allowed). False, with `error` filled
// when given, for anything else; `out` is then left null.
bool Json_Parse(std::string_view text, JsonNode* out, JsonParseError* error = nullptr);

// Appends the text of the tree: objects as { "name": value, ... } ("{ }" when empty), arrays
// as [ a, b ] ("[ ]"), doubles with six decimals, integers in decimal.
void Json_Write(const JsonNode& node, std::string* out);
std::string Json_ToText(const JsonNode& node);
// Appends a double as the writer prints it ("%lf"; NaN, Infinity and -Infinity otherwise).
void Json_WriteDouble(double value, std::string* out);
// Appends the text in double quotes with the writer's escapes.
void Json_WriteString(std::string_view text, std::string* out);

// The text json_decode parses, and its parse. A text whose first and last characters outside
// white space are '{' and '}' is parsed as it is; one in '[' ']' becomes the member "default"
// of an object; anything else becomes the string member "default" (its characters as they
// are, unescaped). When that does not parse, the text just tried is wrapped once more as a
// string member "default" and parsed again. True with the object in `out`, else false.
bool Json_ParseForDecode(std::string_view text, JsonNode* out);
