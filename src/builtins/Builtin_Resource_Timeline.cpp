// The timeline members of the resource family: names and existence, adding and deleting
// timelines, and the moments' scripts.
#include "builtins/Builtin_Resource.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "world/Timeline_Table.h"

namespace {

// Every built-in here except the deprecated stub and timeline_add follows one shape: it writes a
// default into the result, leaves early when too few arguments came, and only then reads the
// timeline id. The routines that work on a timeline's contents fetch it again by id on each call
// through one helper and test it for null, so no pointer is kept between calls. The table at the
// end ties script names to routines, and the function below it hands that table out.
CTimeLine* TimelineArg(const RValue* args) {
    return TimeLine_Data(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_TimelineName) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) RValue_SetString(result, TimeLine_GetName(ZOGetInt32(args, 0)));
}

BUILTIN_ROUTINE(F_TimelineExists) {
    RValue_SetReal(result, 0.0);
    // The line above already made the result a real, so only the number is replaced here.
    if (argc >= 1) result.real = TimeLine_Exists(ZOGetInt32(args, 0)) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_TimelineAdd) {
    RValue_SetReal(result, TimeLine_Add());
}

BUILTIN_ROUTINE(F_TimelineDelete) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    // Tested first so that a bad id gets a report and the answer 0 and never reaches
    // TimeLine_Delete.
    if (!TimeLine_Exists(id)) {
        Error_ReportRuntime("Trying to delete non-existing timeline.", false);
        return;
    }
    result.real = TimeLine_Delete(id) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_TimelineMomentClear) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    if (CTimeLine* timeline = TimelineArg(args)) timeline->DeleteMoment(ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_TimelineClear) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    if (CTimeLine* timeline = TimelineArg(args)) timeline->Clear();
}

BUILTIN_ROUTINE(F_TimelineMomentAdd) {
    RValue_SetReal(result, 0.0);
    // The arguments are ignored; the only effects are the answer 0 and this line on the debug
    // console.
    g_DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

// A new moment at its sorted place, or the existing moment at that time gets the script.
BUILTIN_ROUTINE(F_TimelineMomentAddScript) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    CTimeLine* timeline = TimelineArg(args);
    if (timeline == nullptr) return;
    const int32_t time = ZOGetInt32(args, 1), script = ZOGetInt32(args, 2);
    // A negative answer from FindMoment means that no moment has this time yet.
    if (timeline->FindMoment(time) < 0) {
        timeline->AddScript(time, script);
    } else {
        timeline->SetMomentScript(time, script);
    }
}

BUILTIN_ROUTINE(F_TimelineSize) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const CTimeLine* timeline = TimelineArg(args);
    // An unknown timeline answers -1, so a script can tell it from an empty one, which answers 0.
    // A call without arguments also answers 0.
    result.real = timeline != nullptr ? timeline->GetMomentCount() : -1.0;
}

BUILTIN_ROUTINE(F_TimelineMaxMoment) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const CTimeLine* timeline = TimelineArg(args);
    if (timeline == nullptr) {
        result.real = -1.0;
    } else if (timeline->GetMomentCount() > 0) {
        // Moments are kept sorted by time, so the last one has the greatest. With moments at 5, 20
        // and 60 the count is 3 and index 2 gives 60. An empty timeline keeps the 0 set above.
        result.real = timeline->GetMomentTime(timeline->GetMomentCount() - 1);
    }
}

const BuiltinImpl kTimelineBuiltins[] = {
    {"timeline_name", F_TimelineName},
    {"timeline_exists", F_TimelineExists},
    {"timeline_get_name", F_TimelineName},
    {"timeline_add", F_TimelineAdd},
    {"timeline_delete", F_TimelineDelete},
    {"timeline_moment_clear", F_TimelineMomentClear},
    {"timeline_clear", F_TimelineClear},
    {"timeline_moment_add", F_TimelineMomentAdd},
    {"timeline_moment_add_script", F_TimelineMomentAddScript},
    {"timeline_size", F_TimelineSize},
    {"timeline_max_moment", F_TimelineMaxMoment},
};

} // namespace

BuiltinImplList TimelineResource_Builtins() {
    return MakeBuiltinImplList(kTimelineBuiltins);
}
