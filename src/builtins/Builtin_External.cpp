// The external library built-ins of the Misc family: external_define and its fixed-arity forms
// bind an export of a library, external_call and its forms call it, external_free unloads a
// library. The binding and the call belong to External_Library.h; these check and pass.
//
// A call with fewer arguments than a built-in reads leaves its default result (-1 for the
// definitions, 0 for the calls) without reading past the arguments.
#include "builtins/Builtin_Platform.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "platform/External_Library.h"

namespace {

constexpr int32_t kStringKind = 1;

void ReportDefineFailure(int32_t index) {
    if (index < 0) Error_ReportRuntime("Error defining an external function.", false);
}

// external_define(library, name, call type, result kind, n, kind 1, ..., kind n)
BUILTIN_ROUTINE(F_ExternalDefine) {
    RValue_SetReal(result, -1);
    const int32_t count = argc >= 5 ? ZOGetInt32(args, 4) : -1;
    if (argc < 5 || count < 0 || argc != count + 5) {
        Error_ReportRuntime("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count > EXTERNAL_MAX_ARGUMENTS) {
        Error_ReportRuntime("DLL functions can have at most 16 arguments", false);
        return;
    }
    bool strings[EXTERNAL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = ZOGetInt32(args, 5 + i);
        if (count > EXTERNAL_MAX_STRING_ARGUMENTS && kind != 0) {
            Error_ReportRuntime("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
        strings[i] = kind == kStringKind;
    }
    const int32_t index = DLL_Define(ZOGetString(args, 0), ZOGetString(args, 1), ZOGetInt32(args, 2), count, strings,
                                     ZOGetInt32(args, 3) == kStringKind);
    ReportDefineFailure(index);
    RValue_SetReal(result, index);
}

// external_defineN(library, name, kind 1..N, result kind) for N up to 4; external_defineN(library,
// name, result kind) with N real arguments for N of 5 to 8.
template <int32_t N>
BUILTIN_ROUTINE(F_ExternalDefineN) {
    RValue_SetReal(result, -1);
    constexpr int32_t kinds = N <= EXTERNAL_MAX_STRING_ARGUMENTS ? N : 0;
    if (argc < 3 + kinds) return;
    bool strings[EXTERNAL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < kinds; ++i) strings[i] = ZOGetInt32(args, 2 + i) == kStringKind;
    const int32_t index = DLL_Define(ZOGetString(args, 0), ZOGetString(args, 1), 0, N, strings,
                                     ZOGetInt32(args, 2 + kinds) == kStringKind);
    ReportDefineFailure(index);
    RValue_SetReal(result, index);
}

// external_call(id, arguments...): at most 16 arguments can match a definition.
BUILTIN_ROUTINE(F_ExternalCall) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (id < 0) {
        RValue_SetReal(result, -1);
        return;
    }
    const int32_t count = argc - 1;
    if (count > EXTERNAL_MAX_ARGUMENTS) return;
    RValue copies[EXTERNAL_MAX_ARGUMENTS];
    for (int32_t i = 0; i < count; ++i) copies[i] = RValue_Copy(args[1 + i]);
    RValue temporary = make_real(0);
    External_Call(id, count, copies, temporary);
    RValue_Assign(result, temporary);
    RValue_Free(temporary);
    for (int32_t i = 0; i < count; ++i) RValue_Free(copies[i]);
}

// external_callN(id, a1..aN)
template <int32_t N>
BUILTIN_ROUTINE(F_ExternalCallN) {
    RValue_SetReal(result, 0);
    if (argc < 1 + N) return;
    External_Call(ZOGetInt32(args, 0), N, args + 1, result);
}

BUILTIN_ROUTINE(F_ExternalFree) {
    if (argc < 1) return;
    if (const char* library = ZOGetString(args, 0)) Extension_FreeLibrary(library);
}

const BuiltinImpl kExternalBuiltins[] = {
    {"external_call", F_ExternalCall},          {"external_call0", F_ExternalCallN<0>},
    {"external_call1", F_ExternalCallN<1>},     {"external_call2", F_ExternalCallN<2>},
    {"external_call3", F_ExternalCallN<3>},     {"external_call4", F_ExternalCallN<4>},
    {"external_call5", F_ExternalCallN<5>},     {"external_call6", F_ExternalCallN<6>},
    {"external_call7", F_ExternalCallN<7>},     {"external_call8", F_ExternalCallN<8>},
    {"external_define", F_ExternalDefine},      {"external_define0", F_ExternalDefineN<0>},
    {"external_define1", F_ExternalDefineN<1>}, {"external_define2", F_ExternalDefineN<2>},
    {"external_define3", F_ExternalDefineN<3>}, {"external_define4", F_ExternalDefineN<4>},
    {"external_define5", F_ExternalDefineN<5>}, {"external_define6", F_ExternalDefineN<6>},
    {"external_define7", F_ExternalDefineN<7>}, {"external_define8", F_ExternalDefineN<8>},
    {"external_free", F_ExternalFree},
};

} // namespace

BuiltinImplList External_Builtins() {
    return MakeBuiltinImplList(kExternalBuiltins);
}
