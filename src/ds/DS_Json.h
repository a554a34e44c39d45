// Conversion between runtime values and JSON: a ds_map with everything nested in it becomes
// a JSON object, and a JSON object becomes a new ds_map whose nested objects are new ds_maps
// and whose arrays are new ds_lists (their ids stored with the map and list marks).
//
// Encoding follows marked ids through the map and list tables under DsMutex. A map or list
// that is already being converted further out (a map holding its own id, directly or through
// nested containers) and anything nested deeper than kJsonMaxDepth is written as null, so a
// script cannot make the conversion recurse without end. Decoding builds containers under
// DsMutex; nested containers take their ids before the container that holds them.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "ds/DS_JsonText.h"

#include <cstdint>
#include <string>

class CDS_Map;
class CDS_List;

// ---- values to JSON ----------------------------------------------------------------------

// The JSON form of one value and everything nested in it. False (and `out` null) for a value
// with no JSON form: kinds without one, a marked id that names no container, a container
// already being converted, nesting past the limit. `depth` is the nesting of the caller (0 at
// the top).
bool JSON_FromValue(const RValue& value, JsonNode* out, int depth = 0);
JsonNode JSON_FromMap(const CDS_Map& map, int depth = 0);
JsonNode JSON_FromList(const CDS_List& list, int depth = 0);
// Every element of every row, row 0 first: a two-dimensional array becomes one flat array.
JsonNode JSON_FromArray(const RValue& array, int depth = 0);

// The JSON form of values of the script-object kind (6), installed by the script-object
// library; without one such values have no JSON form.
using JsonObjectConverter = bool (*)(const RValue& value, JsonNode* out, int depth);
void JSON_SetObjectConverter(JsonObjectConverter converter);

// The JSON text of the map with that id, or false (text untouched) when the id names no map.
bool JSON_MapToText(int32_t id, std::string* text);

// ---- JSON to values ----------------------------------------------------------------------

// Releases `out` and sets it from a scalar node: null (or no node) gives undefined, a boolean
// 1 or 0, a number its value, a string a copy of its text. Objects and arrays leave it as it is.
void JSON_ScalarToValue(const JsonNode* node, RValue& out);
// Adds the object's members to the map (string keys; null members skipped; a key already in
// the map keeps its value).
void JSON_ObjectToMap(const JsonNode& object, CDS_Map* map);
// A new map filled from the object, stored in a free map id; returns the id.
int32_t JSON_ObjectToNewMap(const JsonNode& object);
// Appends the array's elements (null elements as the number 0). With a name, the array is the
// node's member of that name (nothing when there is none or it is not an array).
void JSON_ArrayToList(const JsonNode& node, const char* name, CDS_List* list);
int32_t JSON_ArrayToNewList(const JsonNode& node, const char* name);

// Parses the text as it is; it must be a JSON object. With id < 0 the result is the id of a
// new map made from it; otherwise its members are added to the map with that id (when there is
// one) and the result is -1. A failure gives -1 and changes nothing.
int32_t JSON_TextToMap(const char* text, int32_t id);

// json_decode: the id of a new map from the text (wrapped as Json_ParseForDecode says), or -1.
int32_t JSON_DecodeToNewMap(const char* text);

// ---- built-ins -----------------------------------------------------------------------------

// json_encode and json_decode, in registration order (flag 0).
FunctionFamily DS_JsonFamily();
