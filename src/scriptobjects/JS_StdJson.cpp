// The JSON object: parse over json-c's tokener and stringify through the runner's JSON text
// writer, with the runner's own conversions between values and JSON trees (JSON_FromValue,
// JS_ValueFromJSON). No reviver, replacer or indentation.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "ds/DS_Json.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"

#include <json-c/json.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

BUILTIN_ROUTINE(JSON_Parse) {
    std::string text;
    const int code = JS_Std_ToText(JS_Std_Argument(argc, args, 0), &text);
    if (code == JS_EXCEPTION) return;
    if (code == JS_CONVERSION_FAILED) {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    if (text.size() >= static_cast<size_t>(INT_MAX)) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // The terminating zero goes with the text, so that a value at its very end (a number, true)
    // is complete.
    json_object* parsed = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()) + 1);
    const size_t stop = json_tokener_get_parse_end(tokener);
    const json_tokener_error error = json_tokener_get_error(tokener);
    const bool failed = error != json_tokener_success;
    json_tokener_free(tokener);
    // Nesting past json-c's depth stops the tokenizer inside the text: an error of the data, not
    // text after a complete value.
    if (stop < text.size() && error != json_tokener_error_depth) {
        json_object_put(parsed);
        char message[128];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      static_cast<int>(stop));
        JS_ThrowSyntaxError(message);
        return;
    }
    if (failed) {
        json_object_put(parsed);
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    RValue value = make_undefined();
    JS_ValueFromJSON(parsed, value);
    json_object_put(parsed);
    JS_Std_SetResult(result, value);
}

BUILTIN_ROUTINE(JSON_Stringify) {
    json_object* tree = nullptr;
    JSON_FromValue(JS_Std_Argument(argc, args, 0), &tree);
    const JsonTree owned(tree);
    JS_Std_SetText(result, JSON_TreeText(tree));
}

} // namespace

void JS_JSON_Init() {
    ZOObjectBase* json = JS_NewPlainObject();
    JS_Std_AddMethod(json, "parse", &JSON_Parse, 0, JS_ATTR_HIDDEN);
    JS_Std_AddMethod(json, "stringify", &JSON_Stringify, 0, JS_ATTR_HIDDEN);
    JS_Std_AddGlobal("JSON", json, JS_ATTR_NONE);
}
