// Every camera built-in takes a camera id, looks it up and does nothing (result -1) for an id
// without camera. A call with another argument count than the registered one shows
// "<name>() - wrong number of arguments" and does nothing else.
#include "render/Camera_Builtins.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "render/Camera_Class.h"
#include "render/View_Main.h"

#include <string>

namespace {

// The match is exact, so surplus arguments are refused as well as missing ones.
bool CountIs(int argc, int wanted, const char* name) {
    if (argc == wanted) return true;
    Error_Display((std::string(name) + "() - wrong number of arguments").c_str(), false);
    return false;
}

// The camera of argument 0 when the count is right, else null; the result starts at -1.
CCamera* CameraArgument(RValue& result, int argc, RValue* args, int wanted, const char* name) {
    // Set before any check, so each early return leaves -1 behind. The setters built on this leave
    // it at -1 on success too.
    RValue_SetReal(result, -1);
    if (!CountIs(argc, wanted, name)) return nullptr;
    return Camera_Manager().Get(ZOGetInt32(args, 0));
}

// Replaces whatever the result held with a one-row array of reals. When no array can be made, the
// result is left without one and nothing is stored.
void SetRealArray(RValue& result, const float* values, int count) {
    RValue_Free(result);
    result = make_array();
    if (result.arr == nullptr) return;
    result.arr->owner = &result;
    // Runs from the last index down, so the first store already brings the row to its full length.
    for (int i = count - 1; i >= 0; --i) RefArray_SetValue(result, make_real(values[i]), i);
}

// The 16 numbers of the first row of an array argument; false (with the runtime error) when it
// is not an array or has not 16 entries.
bool MatrixArgument(const RValue& value, const char* name, GR_Matrix* out) {
    // The order of the tests matters: the kind is checked before the pointer, and the pointer
    // before the row count, so that rows[0] is read below only when it exists.
    if (!is_array(value) || value.arr == nullptr || value.arr->rowCount < 1) {
        Error_ReportRuntime((std::string(name) + "() - array invalid (has it been created properly?)").c_str(), false);
        return false;
    }
    if (RValue_ArrayRowLength(value, 0) != 16) {
        Error_ReportRuntime((std::string(name) + "() - must be 16 entries in array").c_str(), false);
        return false;
    }
    // The output is written only after both checks have passed; on a false return the caller's
    // matrix holds nothing usable. Script numbers are narrowed from double to float here.
    float* data = out->Data();
    const RValue* row = value.arr->rows[0].values;
    for (int i = 0; i < 16; ++i) data[i] = static_cast<float>(ZOGetReal(row, i));
    return true;
}

BUILTIN_ROUTINE(F_CameraCreate) {
    RValue_SetReal(result, -1);
    if (argc != 0) {
        Error_Display("camera_create() - doesn't take any arguments", false);
        return;
    }
    // Writing the number alone is enough, because RValue_SetReal above has already made the result
    // a real.
    result.real = Camera_Manager().Create()->id;
}

// Arguments are x, y, width, height, then optionally angle, target, speed x, speed y, border x and
// border y; more than ten are ignored. With (0, 0, 640, 480, 45) the angle becomes 45, both speeds
// stay at -1, and the target and borders keep the values of a new camera.
BUILTIN_ROUTINE(F_CameraCreateView) {
    RValue_SetReal(result, -1);
    if (argc < 4) {
        Error_Display("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    CCamera* camera = Camera_Manager().Create();
    camera->x = ZOGetFloat(args, 0);
    camera->y = ZOGetFloat(args, 1);
    camera->width = ZOGetFloat(args, 2);
    camera->height = ZOGetFloat(args, 3);
    camera->speed_x = camera->speed_y = -1.0f;
    if (argc > 4) camera->angle = ZOGetFloat(args, 4);
    if (argc > 5) camera->target = ZOGetInt32(args, 5);
    if (argc > 6) camera->speed_x = ZOGetFloat(args, 6);
    if (argc > 7) camera->speed_y = ZOGetFloat(args, 7);
    if (argc > 8) camera->border_x = ZOGetFloat(args, 8);
    if (argc > 9) camera->border_y = ZOGetFloat(args, 9);
    // Has to follow all the field writes, since the matrices are built from the area and the
    // angle.
    camera->RebuildFromArea();
    result.real = camera->id;
}

// The result is -1 whether or not a camera was destroyed, so a script cannot tell the two apart by
// it.
BUILTIN_ROUTINE(F_CameraDestroy) {
    RValue_SetReal(result, -1);
    if (CountIs(argc, 1, "camera_destroy")) Camera_Manager().Destroy(ZOGetInt32(args, 0));
}

// Applies the matrices as they stand. A position set just before through camera_set_view_pos only
// marks the area as changed, and shows after the matrices have been rebuilt.
BUILTIN_ROUTINE(F_CameraApply) {
    if (CCamera* camera = CameraArgument(result, argc, args, 1, "camera_apply")) camera->Apply();
}

BUILTIN_ROUTINE(F_CameraGetActive) {
    const CCamera* camera = Camera_Manager().GetActive();
    RValue_SetReal(result, camera != nullptr ? camera->id : -1);
}

// The default id can outlive its camera, because destroying a camera does not reset it; hence the
// lookup before it is handed out.
BUILTIN_ROUTINE(F_CameraGetDefault) {
    RValue_SetReal(result, Camera_Manager().Get(Camera_DefaultId()) != nullptr ? Camera_DefaultId() : -1);
}

// An id without camera, such as -1, leaves the old default in place, so the default cannot be
// cleared from here. The result is 0 in each case.
BUILTIN_ROUTINE(F_CameraSetDefault) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (Camera_Manager().Get(id) != nullptr) Camera_SetDefaultId(id);
}

// The matrix goes in through the camera's own setter, not straight into the field, because the
// setter also renews the inverse and the combined matrices. The camera is looked up first, so a
// wrong id gives -1 without an array error.
template <void (CCamera::*Set)(const GR_Matrix&)>
void SetMatrix(RValue& result, int argc, RValue* args, const char* name) {
    CCamera* camera = CameraArgument(result, argc, args, 2, name);
    GR_Matrix matrix;
    if (camera != nullptr && MatrixArgument(args[1], name, &matrix)) (camera->*Set)(matrix);
}
BUILTIN_ROUTINE(F_CameraSetViewMat) {
    SetMatrix<&CCamera::SetViewMatrix>(result, argc, args, "camera_set_view_mat");
}
BUILTIN_ROUTINE(F_CameraSetProjMat) {
    SetMatrix<&CCamera::SetProjMatrix>(result, argc, args, "camera_set_proj_mat");
}

// Gives the script a fresh array, so changing its entries does not touch the camera. For an
// unknown id the result is the number -1, not an array, which the script has to check before
// indexing.
template <GR_Matrix CCamera::*Field>
void GetMatrix(RValue& result, int argc, RValue* args, const char* name) {
    if (CCamera* camera = CameraArgument(result, argc, args, 1, name))
        SetRealArray(result, (camera->*Field).Data(), 16);
}
BUILTIN_ROUTINE(F_CameraGetViewMat) {
    GetMatrix<&CCamera::view>(result, argc, args, "camera_get_view_mat");
}
BUILTIN_ROUTINE(F_CameraGetProjMat) {
    GetMatrix<&CCamera::projection>(result, argc, args, "camera_get_proj_mat");
}

// Setters of one or two fields; `marks` sets the area-changed flag.
struct FieldPair {
    const char* name;
    float CCamera::*first;
    float CCamera::*second;
    // True for values that go into the matrices, so that CCamera::Update rebuilds them. Speed and
    // border only steer the following of a target and need no rebuild.
    bool marks;
};
// One routine is generated per description. A reference as template argument needs an object with
// static storage, which is why the descriptions are namespace-scope constants.
template <const FieldPair& Pair>
BUILTIN_ROUTINE(F_SetFields) {
    // The camera id plus one or two values: the angle, which has no second field, wants 2
    // arguments and a position wants 3.
    const int wanted = Pair.second != nullptr ? 3 : 2;
    CCamera* camera = CameraArgument(result, argc, args, wanted, Pair.name);
    if (camera == nullptr) return;
    camera->*Pair.first = ZOGetFloat(args, 1);
    if (Pair.second != nullptr) camera->*Pair.second = ZOGetFloat(args, 2);
    if (Pair.marks) camera->area_changed = true;
}
constexpr FieldPair kSetPos{"camera_set_view_pos", &CCamera::x, &CCamera::y, true};
constexpr FieldPair kSetSize{"camera_set_view_size", &CCamera::width, &CCamera::height, true};
constexpr FieldPair kSetSpeed{"camera_set_view_speed", &CCamera::speed_x, &CCamera::speed_y, false};
constexpr FieldPair kSetBorder{"camera_set_view_border", &CCamera::border_x, &CCamera::border_y, false};
constexpr FieldPair kSetAngle{"camera_set_view_angle", &CCamera::angle, nullptr, true};

struct IntField {
    const char* name;
    int32_t CCamera::*field;
};
// Does not mark the area: scripts play no part in the matrices, and a camera with a target is
// rebuilt by Update whenever the target is found.
template <const IntField& Field>
BUILTIN_ROUTINE(F_SetInt) {
    if (CCamera* camera = CameraArgument(result, argc, args, 2, Field.name)) camera->*Field.field = ZOGetInt32(args, 1);
}
template <const IntField& Field>
BUILTIN_ROUTINE(F_GetInt) {
    if (CCamera* camera = CameraArgument(result, argc, args, 1, Field.name)) result.real = camera->*Field.field;
}
// A setter and a getter of the same field need separate entries, because the name is what the
// wrong-count message shows.
constexpr IntField kSetUpdate{"camera_set_update_script", &CCamera::update_script};
constexpr IntField kSetBegin{"camera_set_begin_script", &CCamera::begin_script};
constexpr IntField kSetEnd{"camera_set_end_script", &CCamera::end_script};
constexpr IntField kSetTarget{"camera_set_view_target", &CCamera::target};
constexpr IntField kGetUpdate{"camera_get_update_script", &CCamera::update_script};
constexpr IntField kGetBegin{"camera_get_begin_script", &CCamera::begin_script};
constexpr IntField kGetEnd{"camera_get_end_script", &CCamera::end_script};
constexpr IntField kGetTarget{"camera_get_view_target", &CCamera::target};

struct FloatField {
    const char* name;
    float CCamera::*field;
};
template <const FloatField& Field>
BUILTIN_ROUTINE(F_GetFloat) {
    if (CCamera* camera = CameraArgument(result, argc, args, 1, Field.name)) result.real = camera->*Field.field;
}
// These read the area fields, not the matrices: after camera_set_view_mat they still give the
// earlier position and size.
constexpr FloatField kGetX{"camera_get_view_x", &CCamera::x};
constexpr FloatField kGetY{"camera_get_view_y", &CCamera::y};
constexpr FloatField kGetWidth{"camera_get_view_width", &CCamera::width};
constexpr FloatField kGetHeight{"camera_get_view_height", &CCamera::height};
constexpr FloatField kGetSpeedX{"camera_get_view_speed_x", &CCamera::speed_x};
constexpr FloatField kGetSpeedY{"camera_get_view_speed_y", &CCamera::speed_y};
constexpr FloatField kGetBorderX{"camera_get_view_border_x", &CCamera::border_x};
constexpr FloatField kGetBorderY{"camera_get_view_border_y", &CCamera::border_y};
constexpr FloatField kGetAngle{"camera_get_view_angle", &CCamera::angle};

// view_get_* and view_set_*: the view variables by index (no count check).
template <ViewVariable Which>
BUILTIN_ROUTINE(F_ViewGet) {
    // Without an argument the variable of view 0 is read.
    View_GetVariable(Which, argc > 0 ? ZOGetInt32(args, 0) : 0, result);
}
template <ViewVariable Which>
BUILTIN_ROUTINE(F_ViewSet) {
    // The result stays 0 in both cases; with fewer than two arguments nothing is set.
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    View_SetVariable(Which, ZOGetInt32(args, 0), make_real(ZOGetReal(args, 1)));
}

// Ties each script name to its routine. For the templated camera routines the name stands a second
// time in the description used for messages, so a renaming has to change both places.
const BuiltinImpl kCameraBuiltins[] = {
    {"camera_create", F_CameraCreate},
    {"camera_create_view", F_CameraCreateView},
    {"camera_destroy", F_CameraDestroy},
    {"camera_apply", F_CameraApply},
    {"camera_get_active", F_CameraGetActive},
    {"camera_get_default", F_CameraGetDefault},
    {"camera_set_default", F_CameraSetDefault},
    {"camera_set_view_mat", F_CameraSetViewMat},
    {"camera_set_proj_mat", F_CameraSetProjMat},
    {"camera_set_update_script", F_SetInt<kSetUpdate>},
    {"camera_set_begin_script", F_SetInt<kSetBegin>},
    {"camera_set_end_script", F_SetInt<kSetEnd>},
    {"camera_set_view_pos", F_SetFields<kSetPos>},
    {"camera_set_view_size", F_SetFields<kSetSize>},
    {"camera_set_view_speed", F_SetFields<kSetSpeed>},
    {"camera_set_view_border", F_SetFields<kSetBorder>},
    {"camera_set_view_angle", F_SetFields<kSetAngle>},
    {"camera_set_view_target", F_SetInt<kSetTarget>},
    {"camera_get_view_mat", F_CameraGetViewMat},
    {"camera_get_proj_mat", F_CameraGetProjMat},
    {"camera_get_update_script", F_GetInt<kGetUpdate>},
    {"camera_get_begin_script", F_GetInt<kGetBegin>},
    {"camera_get_end_script", F_GetInt<kGetEnd>},
    {"camera_get_view_x", F_GetFloat<kGetX>},
    {"camera_get_view_y", F_GetFloat<kGetY>},
    {"camera_get_view_width", F_GetFloat<kGetWidth>},
    {"camera_get_view_height", F_GetFloat<kGetHeight>},
    {"camera_get_view_speed_x", F_GetFloat<kGetSpeedX>},
    {"camera_get_view_speed_y", F_GetFloat<kGetSpeedY>},
    {"camera_get_view_border_x", F_GetFloat<kGetBorderX>},
    {"camera_get_view_border_y", F_GetFloat<kGetBorderY>},
    {"camera_get_view_angle", F_GetFloat<kGetAngle>},
    {"camera_get_view_target", F_GetInt<kGetTarget>},
    {"view_get_camera", F_ViewGet<ViewVariable::Camera>},
    {"view_get_visible", F_ViewGet<ViewVariable::Visible>},
    {"view_get_xport", F_ViewGet<ViewVariable::XPort>},
    {"view_get_yport", F_ViewGet<ViewVariable::YPort>},
    {"view_get_wport", F_ViewGet<ViewVariable::WPort>},
    {"view_get_hport", F_ViewGet<ViewVariable::HPort>},
    {"view_get_surface_id", F_ViewGet<ViewVariable::SurfaceId>},
    {"view_set_camera", F_ViewSet<ViewVariable::Camera>},
    {"view_set_visible", F_ViewSet<ViewVariable::Visible>},
    {"view_set_xport", F_ViewSet<ViewVariable::XPort>},
    {"view_set_yport", F_ViewSet<ViewVariable::YPort>},
    {"view_set_wport", F_ViewSet<ViewVariable::WPort>},
    {"view_set_hport", F_ViewSet<ViewVariable::HPort>},
    {"view_set_surface_id", F_ViewSet<ViewVariable::SurfaceId>},
};

} // namespace

BuiltinImplList Camera_Builtins() {
    return MakeBuiltinImplList(kCameraBuiltins);
}
