// Script objects and parsed JSON objects of json-c: an object's own enumerable properties become
// a JSON object for the runner's JSON encoder, and a JSON object becomes a new plain object.
#pragma once

#include "core/Value_RValue.h"

struct json_object;

// The JSON form of an object value (the encoder's converter for kind 6): the own enumerable
// properties with visible names, each read with JS_Get and converted at `depth` + 1. False
// (and null) for a value that is not an object.
bool JSON_FromObject(const RValue& value, json_object** out, int depth);
// Out becomes a new plain object with the members in order (attribute bits 7).
void JS_ObjectFromJSON(json_object* object, RValue& out);
