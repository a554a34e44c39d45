// The skeleton reader's own small JSON parser: a tree of nodes, member lookup by name (letter
// case ignored, the first of equal names wins) and typed getters with defaults.
//
// It differs from the runner's JSON built-ins on purpose: a duplicate member keeps every copy and
// lookups find the first, a string cut off by the end of the text ends there, and "\u0000" is
// dropped from a string. The parser takes a text and its length and never reads past it; numbers
// are read in the "C" locale whatever the process's locale; nesting deeper than kJsonMaxDepth
// fails the parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace spine {

enum JsonKind : int32_t {
    JSON_FALSE = 0,
    JSON_TRUE = 1,
    JSON_NULL = 2,
    JSON_NUMBER = 3,
    JSON_STRING = 4,
    JSON_ARRAY = 5,
    JSON_OBJECT = 6,
};

constexpr int32_t kJsonMaxDepth = 256;

struct Json {
    Json* next = nullptr;  // the next element or member of the same container
    Json* child = nullptr; // the first element or member of an array or object
    int32_t kind = JSON_NULL;
    int32_t size = 0;                  // elements or members of an array or object
    const char* stringValue = nullptr; // a string node's text, else null
    int32_t intValue = 0;              // a number truncated toward zero; 1 for true
    float floatValue = 0.0f;
    const char* name = nullptr; // a member's name, else null
    std::string stringText;
    std::string nameText;
};

// Parses `length` bytes; null when the text is null or does not parse (then Json_GetError
// tells where the parse stopped).
Json* Json_Create(const char* text, size_t length);
// Zero-terminated text.
Json* Json_Create(const char* text);
// Frees the node, every node after it in its chain and all their children.
void Json_Dispose(Json* node);

// Where the last failed parse stopped: a pointer into its text and the bytes left from there
// (null and 0 after a parse that did not fail on the text).
const char* Json_GetError();
size_t Json_GetErrorLength();

// The first child whose name equals `name` without regard to letter case; a null name matches
// only a child without a name.
Json* Json_GetItem(const Json* object, const char* name);
// The child's text (null when it is not a string), else the default.
const char* Json_GetString(const Json* object, const char* name, const char* defaultValue);
// The child's number (0 for a child that is not a number), else the default.
float Json_GetFloat(const Json* object, const char* name, float defaultValue);
// The child's integer (1 for true, 0 for other non-numbers), else the default.
int32_t Json_GetInt(const Json* object, const char* name, int32_t defaultValue);

} // namespace spine
