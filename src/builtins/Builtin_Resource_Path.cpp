// The path members of the resource family: names and existence, the path's measures and
// points, positions along it, editing its points and its shape, and the path table's adding,
// copying and deleting.
#include "builtins/Builtin_Resource.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "resources/Path_Main.h"

namespace {

// The path of argument 0, or null (the caller then leaves its default).
CPath* PathArg(const RValue* args) {
    // Reads argument 0 without looking at the count, so callers must first check that argc is at
    // least 1.
    return Path_Data(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_PathName) {
    RValue_SetReal(result, 0.0);
    // The result changes from number to string only when an argument was passed; a call with none
    // keeps the 0.
    if (argc >= 1) RValue_SetString(result, Path_GetName(ZOGetInt32(args, 0)));
}

BUILTIN_ROUTINE(F_PathExists) {
    RValue_SetReal(result, 0.0);
    // Writing result.real alone is enough because RValue_SetReal has just made the result a
    // number. The members below depend on the same order.
    if (argc >= 1) result.real = Path_Exists(ZOGetInt32(args, 0)) ? 1.0 : 0.0;
}

// A measure of a path: -1 (or `missing`) when the path does not exist.
template <double (*Measure)(const CPath&), int Missing = -1>
BUILTIN_ROUTINE(F_PathMeasure) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const CPath* path = PathArg(args);
    // Two different defaults apply: 0 when the call passed no argument, and Missing when the path
    // does not exist.
    result.real = path != nullptr ? Measure(*path) : Missing;
}

// The functions from here to Number are Measure arguments of F_PathMeasure, called only with a
// path that exists.
double Length(const CPath& p) {
    return p.GetLength();
}
double Kind(const CPath& p) {
    return p.GetKind();
}
double Closed(const CPath& p) {
    return p.GetClosed() ? 1.0 : 0.0;
}
double Precision(const CPath& p) {
    return p.GetPrecision();
}
double Number(const CPath& p) {
    return p.GetNumber();
}

// Gives the path's time multiplied by argument 1, or -1 for a missing path.
BUILTIN_ROUTINE(F_PathGetTime) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const CPath* path = PathArg(args);
    const float factor = ZOGetFloat(args, 1);
    // The product is formed in double and then narrowed to float, so the result has float
    // precision. A time of 5 and a factor of 0.5 give 2.5.
    result.real = path != nullptr ? static_cast<float>(static_cast<double>(path->GetTime()) * factor) : -1.0;
}

// A control point's field (argument 1 the point's index); -1 when the path does not exist.
template <float PathPoint::*Field>
BUILTIN_ROUTINE(F_PathPoint) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const CPath* path = PathArg(args);
    // Field picks x, y or speed from the point GetPoint returns. GetPoint receives the index as
    // passed and is not called for a missing path.
    result.real = path != nullptr ? path->GetPoint(ZOGetInt32(args, 1)).*Field : -1.0;
}

// A position's field at fraction argument 1; -1 when the path does not exist.
template <float PathPosition::*Field>
BUILTIN_ROUTINE(F_PathPosition) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const CPath* path = PathArg(args);
    // As in F_PathPoint, but argument 1 is a float along the path and not the number of a point.
    result.real = path != nullptr ? path->GetPosition(ZOGetFloat(args, 1)).*Field : -1.0;
}

// The setters from here to F_PathSetPrecision leave the result at 0 whether or not the path
// exists, and raise no error for a missing one.
BUILTIN_ROUTINE(F_PathSetKind) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CPath* path = PathArg(args)) path->SetKind(ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_PathSetClosed) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CPath* path = PathArg(args)) path->SetClosed(ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_PathSetPrecision) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CPath* path = PathArg(args)) path->SetPrecision(ZOGetInt32(args, 1));
}

// Needs no arguments; the result is what Path_Add returns.
BUILTIN_ROUTINE(F_PathAdd) {
    RValue_SetReal(result, Path_Add());
}

// A missing path gives -1 (the id no path can have), not 0, which names the first path.
BUILTIN_ROUTINE(F_PathDuplicate) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    // Must come before the copy, so that the error is raised and -1 replaces the 0 set at the
    // start.
    if (!Path_Exists(id)) {
        Error_ReportRuntime("Trying to duplicate non-existing path.", false);
        result.real = -1.0;
        return;
    }
    result.real = Path_Duplicate(id);
}

BUILTIN_ROUTINE(F_PathAssign) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    // No existence test here: Path_Assign's return value alone decides whether the error is
    // raised.
    if (!Path_Assign(ZOGetInt32(args, 0), ZOGetInt32(args, 1))) Error_ReportRuntime("Error assigning a path.", false);
}

BUILTIN_ROUTINE(F_PathAppend) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    CPath* target = Path_Data(ZOGetInt32(args, 0));
    const CPath* source = Path_Data(ZOGetInt32(args, 1));
    // The target is tested first, so when both paths are missing only the error about the target
    // appears.
    if (target == nullptr) {
        Error_ReportRuntime("Appending to non-existing path.", false);
    } else if (source == nullptr) {
        Error_ReportRuntime("Appending a non-existing path.", false);
    } else {
        // Both ids may be the same; Append then receives its own path as the source.
        target->Append(source);
    }
}

BUILTIN_ROUTINE(F_PathDelete) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    // A missing path is reported and leaves 0, so 1 is seen only after Path_Delete succeeds.
    if (!Path_Exists(id)) {
        Error_ReportRuntime("Trying to delete non-existing path.", false);
        return;
    }
    result.real = Path_Delete(id) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_PathAddPoint) {
    RValue_SetReal(result, 0.0);
    // Three values must follow the path. With fewer, nothing is added; no value is filled in by
    // default.
    if (argc < 4) return;
    if (CPath* path = PathArg(args)) path->AddPoint(ZOGetFloat(args, 1), ZOGetFloat(args, 2), ZOGetFloat(args, 3));
}

// path_insert_point and path_change_point: (path, n, x, y, speed).
template <void (CPath::*Edit)(int32_t, float, float, float)>
BUILTIN_ROUTINE(F_PathEditPoint) {
    RValue_SetReal(result, 0.0);
    if (argc < 5) return;
    // Edit is a member function pointer fixed in the table, so any method used here must take
    // (int32_t, float, float, float). The brackets around path->*Edit are required, because a call
    // binds tighter than ->*.
    if (CPath* path = PathArg(args)) {
        (path->*Edit)(ZOGetInt32(args, 1), ZOGetFloat(args, 2), ZOGetFloat(args, 3), ZOGetFloat(args, 4));
    }
}

// Argument 1 is the point's index, handed to DeletePoint as it is. A missing path is ignored
// silently.
BUILTIN_ROUTINE(F_PathDeletePoint) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CPath* path = PathArg(args)) path->DeletePoint(ZOGetInt32(args, 1));
}

// path_clear_points, path_reverse, path_mirror, path_flip.
template <void (CPath::*Change)()>
BUILTIN_ROUTINE(F_PathChange) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    // Change takes no arguments, so the path alone is enough for these four members.
    if (CPath* path = PathArg(args)) (path->*Change)();
}

// Passes argument 1 to Rotate as a float, with no conversion of its unit here.
BUILTIN_ROUTINE(F_PathRotate) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CPath* path = PathArg(args)) path->Rotate(ZOGetFloat(args, 1));
}

// path_rescale and path_shift: (path, a, b).
template <void (CPath::*Transform)(float, float)>
BUILTIN_ROUTINE(F_PathTransform) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    // Rescale and Shift share this body because both take two floats; the table decides which one
    // a name calls.
    if (CPath* path = PathArg(args)) (path->*Transform)(ZOGetFloat(args, 1), ZOGetFloat(args, 2));
}

// Maps names to routines, with template arguments choosing the measure, field or CPath method.
// path_get_closed passes 0 for a missing path, which thus reads as not closed; the other measures
// keep the default of -1.
const BuiltinImpl kPathBuiltins[] = {
    {"path_name", F_PathName},
    {"path_exists", F_PathExists},
    {"path_get_name", F_PathName},
    {"path_get_length", F_PathMeasure<Length>},
    {"path_get_time", F_PathGetTime},
    {"path_get_kind", F_PathMeasure<Kind>},
    {"path_get_closed", F_PathMeasure<Closed, 0>},
    {"path_get_precision", F_PathMeasure<Precision>},
    {"path_get_number", F_PathMeasure<Number>},
    {"path_get_point_x", F_PathPoint<&PathPoint::x>},
    {"path_get_point_y", F_PathPoint<&PathPoint::y>},
    {"path_get_point_speed", F_PathPoint<&PathPoint::speed>},
    {"path_get_x", F_PathPosition<&PathPosition::x>},
    {"path_get_y", F_PathPosition<&PathPosition::y>},
    {"path_get_speed", F_PathPosition<&PathPosition::speed>},
    {"path_set_kind", F_PathSetKind},
    {"path_set_closed", F_PathSetClosed},
    {"path_set_precision", F_PathSetPrecision},
    {"path_add", F_PathAdd},
    {"path_duplicate", F_PathDuplicate},
    {"path_assign", F_PathAssign},
    {"path_append", F_PathAppend},
    {"path_delete", F_PathDelete},
    {"path_add_point", F_PathAddPoint},
    {"path_insert_point", F_PathEditPoint<&CPath::InsertPoint>},
    {"path_change_point", F_PathEditPoint<&CPath::ChangePoint>},
    {"path_delete_point", F_PathDeletePoint},
    {"path_clear_points", F_PathChange<&CPath::ClearPoints>},
    {"path_reverse", F_PathChange<&CPath::Reverse>},
    {"path_mirror", F_PathChange<&CPath::Mirror>},
    {"path_flip", F_PathChange<&CPath::Flip>},
    {"path_rotate", F_PathRotate},
    {"path_rescale", F_PathTransform<&CPath::Rescale>},
    {"path_shift", F_PathTransform<&CPath::Shift>},
};

} // namespace

// The one function here that other files can call; it exposes the table, which lives as long as
// the program.
BuiltinImplList PathResource_Builtins() {
    return MakeBuiltinImplList(kPathBuiltins);
}
