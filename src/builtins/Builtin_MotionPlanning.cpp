// The Game family's motion-planning built-ins: straight-line and potential-field steps and
// routes of the calling instance, and the motion-planning grids. The planners live in the
// physics library; these read the arguments, check the path and pass them on.
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "physics/MotionPlanning_Grid.h"
#include "physics/MotionPlanning_Linear.h"
#include "resources/Path_Main.h"

namespace {

// The path an argument names, or null after the non-fatal report.
CPath* ExistingPath(const RValue* args, int index) {
    // Callers must stop on null: the report is non-fatal, so execution comes back to them.
    const int32_t id = ZOGetInt32(args, index);
    if (!Path_Exists(id)) {
        Error_ReportRuntime("Trying to assign to a non-existing path.", false);
        return nullptr;
    }
    return Path_Data(id);
}

void MotionPlanningSetTruth(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

// mp_linear_step (x, y, step, check all) and mp_potential_step: against every instance (-3).
template <bool (*Step)(CInstance*, float, float, float, int32_t, bool)>
BUILTIN_ROUTINE(F_StepAll) {
    // The default answer is false, and it stands when the call has too few arguments.
    RValue_SetReal(result, 0.0);
    if (argc < 4) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1), step = ZOGetFloat(args, 2);
    // The planner is a template argument, so the linear and potential steps share this body and
    // differ only in the table entry.
    MotionPlanningSetTruth(result, Step(self, x, y, step, TARGET_ALL, ZOGetBool(args, 3)));
}

// The _object forms: against the instances a target selects.
template <bool (*Step)(CInstance*, float, float, float, int32_t, bool)>
BUILTIN_ROUTINE(F_StepObject) {
    RValue_SetReal(result, 0.0);
    if (argc < 4) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1), step = ZOGetFloat(args, 2);
    // The last flag is fixed to true because these forms take no check-all argument; their fourth
    // argument is the target instead.
    MotionPlanningSetTruth(result, Step(self, x, y, step, ZOGetInt32(args, 3), true));
}

BUILTIN_ROUTINE(F_PotentialSettings) {
    if (argc < 4) return;
    // The settings are handed over without a range check here, and the script's result is not
    // written.
    Motion_PotentialSettings(ZOGetFloat(args, 0), ZOGetFloat(args, 1), ZOGetFloat(args, 2), ZOGetBool(args, 3));
}

// mp_linear_path (path, x, y, step, check all) and mp_linear_path_object (..., target).
template <bool Object>
BUILTIN_ROUTINE(F_LinearPath) {
    // Unlike the step routines, this one writes its result only after the planner has run. A short
    // call or a missing path leaves the result as the caller set it.
    if (argc < 5) return;
    CPath* path = ExistingPath(args, 0);
    if (path == nullptr) return;
    const float x = ZOGetFloat(args, 1), y = ZOGetFloat(args, 2), step = ZOGetFloat(args, 3);
    // The fifth argument has two readings: a target in the _object form, a check-all flag in the
    // plain one. The form that reads a target fixes the flag to true, and the form that reads a
    // flag fixes the target to everything.
    const int32_t target = Object ? ZOGetInt32(args, 4) : TARGET_ALL;
    const bool all = Object ? true : ZOGetBool(args, 4);
    MotionPlanningSetTruth(result, Motion_LinearPath(self, path, x, y, step, target, all));
}

// mp_potential_path (path, x, y, step, factor, check all) and mp_potential_path_object.
template <bool Object>
BUILTIN_ROUTINE(F_PotentialPath) {
    // One argument more than the linear form, because factor comes before the last one and moves
    // the target or flag to index 5.
    if (argc < 6) return;
    // The path is checked before any other argument is read, so a missing path gives its report
    // and nothing else happens.
    CPath* path = ExistingPath(args, 0);
    if (path == nullptr) return;
    const float x = ZOGetFloat(args, 1), y = ZOGetFloat(args, 2), step = ZOGetFloat(args, 3);
    const float factor = ZOGetFloat(args, 4);
    const int32_t target = Object ? ZOGetInt32(args, 5) : TARGET_ALL;
    const bool all = Object ? true : ZOGetBool(args, 5);
    MotionPlanningSetTruth(result, Motion_PotentialPath(self, path, x, y, step, factor, target, all));
}

BUILTIN_ROUTINE(F_GridCreate) {
    // -1 is the answer when fewer than six arguments are given, and no grid is created then.
    RValue_SetReal(result, -1.0);
    if (argc < 6) return;
    int32_t v[6];
    // Reading in a loop fixes the order from left to right. Getter calls written directly as
    // function arguments may run in any order in C++.
    for (int i = 0; i < 6; ++i) v[i] = ZOGetInt32(args, i);
    result.real = MotionGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]);
}

BUILTIN_ROUTINE(F_GridDestroy) {
    if (argc >= 1) MotionGrid_Destroy(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_GridClearAll) {
    if (argc >= 1) MotionGrid_ClearAll(ZOGetInt32(args, 0));
}

// Clearing and adding a cell take the same three integers, so the table supplies the grid function
// and this body serves both.
template <void (*Cell)(int32_t, int32_t, int32_t)>
BUILTIN_ROUTINE(F_GridCell) {
    if (argc >= 3) Cell(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2));
}

BUILTIN_ROUTINE(F_GridGetCell) {
    // A call with fewer than three arguments answers -1 without asking the grid.
    RValue_SetReal(result, -1.0);
    if (argc >= 3) result.real = MotionGrid_GetCell(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2));
}

// The first integer is the grid and the other four are passed on in script order, without sorting
// the corners here.
template <void (*Rectangle)(int32_t, int32_t, int32_t, int32_t, int32_t)>
BUILTIN_ROUTINE(F_GridRectangle) {
    if (argc < 5) return;
    int32_t v[5];
    for (int i = 0; i < 5; ++i) v[i] = ZOGetInt32(args, i);
    Rectangle(v[0], v[1], v[2], v[3], v[4]);
}

BUILTIN_ROUTINE(F_GridAddInstances) {
    if (argc < 3) return;
    const int32_t grid = ZOGetInt32(args, 0), target = ZOGetInt32(args, 1);
    const bool precise = ZOGetBool(args, 2);
    // The target is resolved relative to the calling self and other. The grid and the precise flag
    // are read once beforehand, so every selected instance is added with the same values.
    Builtin_ForEachSelected(target, self, other, [&](CInstance* i) { MotionGrid_AddInstance(grid, i, precise); });
}

BUILTIN_ROUTINE(F_GridPath) {
    if (argc < 7) return;
    const int32_t grid = ZOGetInt32(args, 0);
    // Only the path is checked here; the grid number goes on to the planner as given. As in the
    // other path routines, a missing path ends the call before the result is written.
    CPath* path = ExistingPath(args, 1);
    if (path == nullptr) return;
    int32_t v[4];
    // Arguments 2 to 5 fill the four integers, and argument 6 is the flag read in the call below,
    // hence the minimum of seven.
    for (int i = 0; i < 4; ++i) v[i] = ZOGetInt32(args, 2 + i);
    MotionPlanningSetTruth(result, MotionGrid_Path(grid, path, v[0], v[1], v[2], v[3], ZOGetBool(args, 6)));
}

BUILTIN_ROUTINE(F_GridDraw) {
    if (argc >= 1) MotionGrid_Draw(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_GridToDsGrid) {
    if (argc >= 2) MotionGrid_ToDsGrid(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}

// The template arguments carry the differences between related names: the planner for the step
// forms, the grid function for cells and rectangles, and whether the last argument is a target for
// the path forms. A wrong argument here can still compile, since the alternatives have the same
// signature.
const BuiltinImpl kMotionPlanningBuiltins[] = {
    {"mp_linear_step", F_StepAll<Motion_LinearStep>},
    {"mp_linear_path", F_LinearPath<false>},
    {"mp_linear_step_object", F_StepObject<Motion_LinearStep>},
    {"mp_linear_path_object", F_LinearPath<true>},
    {"mp_potential_settings", F_PotentialSettings},
    {"mp_potential_step", F_StepAll<Motion_PotentialStep>},
    {"mp_potential_path", F_PotentialPath<false>},
    {"mp_potential_step_object", F_StepObject<Motion_PotentialStep>},
    {"mp_potential_path_object", F_PotentialPath<true>},
    {"mp_grid_create", F_GridCreate},
    {"mp_grid_destroy", F_GridDestroy},
    {"mp_grid_clear_all", F_GridClearAll},
    {"mp_grid_clear_cell", F_GridCell<MotionGrid_ClearCell>},
    {"mp_grid_clear_rectangle", F_GridRectangle<MotionGrid_ClearRectangle>},
    {"mp_grid_add_cell", F_GridCell<MotionGrid_AddCell>},
    {"mp_grid_get_cell", F_GridGetCell},
    {"mp_grid_add_rectangle", F_GridRectangle<MotionGrid_AddRectangle>},
    {"mp_grid_add_instances", F_GridAddInstances},
    {"mp_grid_path", F_GridPath},
    {"mp_grid_draw", F_GridDraw},
    {"mp_grid_to_ds_grid", F_GridToDsGrid},
};

} // namespace

BuiltinImplList MotionPlanning_Builtins() {
    return MakeBuiltinImplList(kMotionPlanningBuiltins);
}
