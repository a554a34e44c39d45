#include "core/Function_Args.h"
#include "ds/DS_Json.h"

#include "core/Function_Table.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// json_encode(map id): the map's JSON text, or the empty string when the id names no map.
BUILTIN_ROUTINE(F_JsonEncode) {
    std::string text;
    if (argc >= 1) JSON_MapToText(ZOGetInt32(args, 0), &text);
    RValue_SetString(result, text.c_str());
}

// json_decode(text): the id of a new map, or -1. A number stands for the string member
// "default" holding it with two decimals.
BUILTIN_ROUTINE(F_JsonDecode) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    const char* text = is_string(args[0]) ? RValue_GetText(args[0]) : nullptr;
    if (text != nullptr) {
        RValue_SetReal(result, JSON_DecodeToNewMap(text));
        return;
    }
    char wrapped[400];
    const int length = std::snprintf(wrapped, sizeof wrapped, "{ \"default\" : \"%.2f\" }", ZOGetReal(args, 0));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof wrapped) return;
    RValue_SetReal(result, JSON_DecodeToNewMap(wrapped));
}

const BuiltinImpl kJsonBuiltins[] = {
    {"json_encode", F_JsonEncode},
    {"json_decode", F_JsonDecode},
};

} // namespace

BuiltinImplList Json_Builtins() {
    return MakeBuiltinImplList(kJsonBuiltins);
}
