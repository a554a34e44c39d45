// Conversion between runtime values and JSON: a ds_map with everything nested in it becomes
// a JSON object, and a JSON object becomes a new ds_map whose nested objects are new ds_maps
// and whose arrays are new ds_lists (their ids stored with the map and list marks).
//
// JSON trees are json-c's reference-counted nodes; JSON_TreeText writes their text (json-c's
// spaced form, with the runner's string escapes) and json-c's tokener reads text into them.
// JSON null is json-c's null pointer. Every tree made here is released with json_object_put by
// the operation that made it; a tree handed to a caller is the caller's to release (JsonTree
// does it).
//
// Encoding follows marked ids through the map and list tables under DsMutex. A map or list
// that is already being converted further out (a map holding its own id, directly or through
// nested containers) and a container nested too deeply (see kJsonMaxDepth) is written as null, so a
// script cannot make the conversion recurse without end. Decoding builds containers under
// DsMutex; nested containers take their ids before the container that holds them. The
// tokener's own nesting bound keeps decoded trees shallow.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDS_Map;
class CDS_List;

// The levels of values json-c's tokener reads by default: the top value is level 0, and a value
// (a scalar too) past level kJsonMaxDepth - 1 is refused. Encoding keeps every value within
// it, so at most kJsonMaxDepth - 1 objects and arrays nest, and every text written reads back.
constexpr int kJsonMaxDepth = JSON_TOKENER_DEFAULT_DEPTH;

// Owns one reference to a json-c tree.
struct JsonTreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};
using JsonTree = std::unique_ptr<json_object, JsonTreeRelease>;

// ---- values to JSON ----------------------------------------------------------------------

// The JSON form of one value and everything nested in it, owned by the caller. False (and `out`
// null) for a value with no JSON form: kinds without one, a marked id that names no container,
// a container already being converted, nesting past the limit. Undefined is true with `out`
// null (JSON null). `depth` is the nesting of the caller (0 at the top).
bool JSON_FromValue(const RValue& value, json_object** out, int depth = 0);
json_object* JSON_FromMap(const CDS_Map& map, int depth = 0);
json_object* JSON_FromList(const CDS_List& list, int depth = 0);
// Every element of every row, row 0 first: a two-dimensional array becomes one flat array.
json_object* JSON_FromArray(const RValue& array, int depth = 0);
// A double node written with six decimals ("%lf"); NaN, Infinity and -Infinity as json-c
// writes them.
json_object* JSON_NewDouble(double value);

// The JSON text of the map with that id, or false (text untouched) when the id names no map.
bool JSON_MapToText(int32_t id, std::string* text);

// ---- JSON text -----------------------------------------------------------------------------

// Which bytes a JSON string's writer puts as a backslash and a letter. Every other byte below
// 0x20 becomes \u00 and two lower-case hex digits, and every byte from 0x20 up (UTF-8 included)
// is written as it is, in both forms.
enum class JsonEscapes {
    // The runner's JSON text: backspace \b, tab \t, line feed \n, carriage return \r, the
    // quote \", the slash \/ and the backslash \\ (a form feed is \u000c).
    Letters,
    // Only the quote \" and the backslash \\ (the leaderboard entries' names).
    QuoteAndBackslash,
};
// Appends the text's bytes as the contents of a JSON string, without the quotes around them.
void JSON_AppendEscaped(std::string& out, std::string_view text, JsonEscapes escapes);

// The spaced text of a tree, every string and member name escaped with JsonEscapes::Letters. An
// object is "{", each member as a comma (before all but the first), a blank, the quoted name,
// a colon, a blank and the value, then " }" ("{ }" when empty); an array is "[", each element
// after a blank (the first) or ", " (the others), then " ]" ("[ ]" when empty). Doubles,
// integers, booleans and null are written as json-c writes them (a double node made by
// JSON_NewDouble with six decimals); no node is null.
std::string JSON_TreeText(json_object* tree);

// ---- JSON to values ----------------------------------------------------------------------

// Releases `out` and sets it from a scalar node: null (or no node) gives undefined, a boolean
// 1 or 0, a number its value (integers of any size json-c keeps, not cut to 32 bits), a string
// a copy of its text. Objects and arrays leave it as it is.
void JSON_ScalarToValue(json_object* node, RValue& out);
// Adds the object's members to the map (string keys; null members skipped; a key already in
// the map keeps its value).
void JSON_ObjectToMap(json_object* object, CDS_Map* map);
// A new map filled from the object, stored in a free map id; returns the id.
int32_t JSON_ObjectToNewMap(json_object* object);
// Appends the array's elements (null elements as the number 0). With a name, the array is the
// node's member of that name (nothing when there is none or it is not an array).
void JSON_ArrayToList(json_object* node, const char* name, CDS_List* list);
int32_t JSON_ArrayToNewList(json_object* node, const char* name);

// Parses the text as it is; it must be a JSON object. With id < 0 the result is the id of a
// new map made from it; otherwise its members are added to the map with that id (when there is
// one) and the result is -1. A failure gives -1 and changes nothing.
int32_t JSON_TextToMap(const char* text, int32_t id);

// Moves from `position` by `step` (+1 or -1) over at most `count` white-space characters
// (isspace) and returns where it stopped.
const char* Text_SkipSpace(const char* position, int step, ptrdiff_t count);

// The object json_decode reads from a text. A text whose first and last characters outside
// white space are '{' and '}' is parsed as it is; one in '[' ']' becomes the member "default" of
// an object; anything else becomes the string member "default" (its characters as they are,
// unescaped). When that does not parse, the text just tried is wrapped once more as a string
// member "default" and parsed again. Null when nothing parses.
JsonTree JSON_ParseForDecode(const char* text);

// json_decode: the id of a new map from the text (wrapped as JSON_ParseForDecode says), or -1.
int32_t JSON_DecodeToNewMap(const char* text);

// ---- built-ins -----------------------------------------------------------------------------

// json_encode and json_decode; the File family registers them.
BuiltinImplList Json_Builtins();
