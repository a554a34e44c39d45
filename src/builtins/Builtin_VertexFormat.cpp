// The vertex_format_* built-ins: a format is begun, given its elements in order and ended,
// which gives its id. Every error here is a non-fatal report that leaves the format under
// construction as it was.
#include "builtins/Builtin_Vertex.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/GR_VertexFormat.h"

#include <string>

namespace {

void VertexFormatReport(const std::string& message) {
    Error_ReportRuntime(message.c_str(), false);
}

BUILTIN_ROUTINE(F_FormatBegin) {
    // Set before the checks, so the script gets -1 whether the begin succeeds or is refused; the
    // id only comes from vertex_format_end.
    RValue_SetReal(result, -1.0);
    if (argc != 0) {
        VertexFormatReport("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (VertexFormat_IsBuilding()) {
        VertexFormatReport("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    VertexFormat_Begin();
}

// Adds an element; the messages begin with the adder's name.
void AddElement(const char* name, int32_t type, int32_t usage) {
    // Added is the only silent outcome; the other two report and return normally, so the script
    // carries on with its next call.
    switch (VertexFormat_Add(type, usage)) {
    case VertexFormatAdd::Added:
        return;
    case VertexFormatAdd::NotBuilding:
        VertexFormatReport(std::string(name) + "(): haven't started a new format.");
        return;
    case VertexFormatAdd::TooMany:
        VertexFormatReport(std::string(name) + "(): Too many elements");
        return;
    }
}

struct NamedAdder {
    const char* name;
    int32_t type, usage;
};
// The position in this table is the template argument of F_FormatAdd, so reordering rows means
// renumbering the entries of kVertexFormatBuiltins.
constexpr NamedAdder kAdders[] = {
    {"vertex_format_add_position", kVertexFloat2, kUsagePosition},
    {"vertex_format_add_position_3d", kVertexFloat3, kUsagePosition},
    {"vertex_format_add_normal", kVertexFloat3, kUsageNormal},
    {"vertex_format_add_colour", kVertexColour, kUsageColour},
    {"vertex_format_add_textcoord", kVertexFloat2, kUsageTexCoord},
};

// One function per row of kAdders: F_FormatAdd<1> adds a kVertexFloat3 element with
// kUsagePosition. Arguments are not looked at and the result is not written.
template <int Index>
BUILTIN_ROUTINE(F_FormatAdd) {
    AddElement(kAdders[Index].name, kAdders[Index].type, kAdders[Index].usage);
}

BUILTIN_ROUTINE(F_FormatAddCustom) {
    // A missing argument counts as 0 and goes through the same range checks as a given one.
    int32_t type = argc > 0 ? ZOGetInt32(args, 0) : 0;
    int32_t usage = argc > 1 ? ZOGetInt32(args, 1) : 0;
    // Type is tested before usage, and both before AddElement looks for a begun format, so a call
    // with several mistakes reports just the first.
    if (type < kVertexFloat1 || type > kVertexUByte4) {
        VertexFormatReport("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < kUsagePosition || usage > kUsageSample) {
        VertexFormatReport("vertex_format_add_custom(): illegal usage");
        return;
    }
    AddElement("vertex_format_add_custom", type, usage);
}

BUILTIN_ROUTINE(F_FormatEnd) {
    // On this path the result keeps whatever the caller put there.
    if (!VertexFormat_IsBuilding()) {
        VertexFormatReport("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    RValue_SetReal(result, VertexFormat_End());
}

BUILTIN_ROUTINE(F_FormatDelete) {
    if (argc < 1) return;
    // The id is read unsigned and then reinterpreted, so 4294967295 arrives as -1.
    VertexFormat_Delete(int32_t(ZOGetUint32(args, 0)));
}

// Both spellings of colour share row 3, and textcoord and texcoord share row 4, so their messages
// name the first spelling.
const BuiltinImpl kVertexFormatBuiltins[] = {
    {"vertex_format_begin", F_FormatBegin},
    {"vertex_format_add_position", F_FormatAdd<0>},
    {"vertex_format_add_position_3d", F_FormatAdd<1>},
    {"vertex_format_add_normal", F_FormatAdd<2>},
    {"vertex_format_add_colour", F_FormatAdd<3>},
    {"vertex_format_add_color", F_FormatAdd<3>},
    {"vertex_format_add_textcoord", F_FormatAdd<4>},
    {"vertex_format_add_texcoord", F_FormatAdd<4>},
    {"vertex_format_add_custom", F_FormatAddCustom},
    {"vertex_format_end", F_FormatEnd},
    {"vertex_format_delete", F_FormatDelete},
};

} // namespace

BuiltinImplList VertexFormat_Builtins() {
    return MakeBuiltinImplList(kVertexFormatBuiltins);
}
