/*
 * Holds the helpers every physics built-in shares. Report and ReportFormat raise non-fatal runtime
 * errors; a formatted message is cut at 255 characters. Finite screens script numbers before any
 * of them reaches the library. World and Body pass straight through to the physics lookups for the
 * current room and for an instance.
 */
#include "physics/Physics_BuiltinArgs.h"

#include "core/Error_Runtime.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace physics_args {

void Report(const char* text) {
    Error_ReportRuntime(text, false);
}

void ReportFormat(const char* format, ...) {
    char message[256];
    va_list list;
    va_start(list, format);
    std::vsnprintf(message, sizeof message, format, list);
    va_end(list);
    Report(message);
}

bool Finite(int argc, const RValue* args) {
    for (int i = 0; i < argc; ++i) {
        if (RValue_Kind(args[i]) != VALUE_REAL) continue;
        const double value = args[i].real;
        // A double can be finite yet become infinity as a float (1e39, for example), so both forms
        // are tested.
        const bool finite = std::isfinite(value) && std::isfinite(static_cast<float>(value));
        // A finite value past PHYSICS_ARGUMENT_LIMIT, such as 2e10, gets the out-of-range text
        // instead. Only VALUE_REAL arguments are examined, and the first bad one ends the scan.
        if (finite && std::fabs(value) <= PHYSICS_ARGUMENT_LIMIT) continue;
        const char* name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "physics";
        char message[256];
        if (finite) {
            std::snprintf(message, sizeof message, "%s: argument is out of range", name);
        } else {
            std::snprintf(message, sizeof message, "%s: argument is not a finite number", name);
        }
        Report(message);
        return false;
    }
    return true;
}

CPhysicsWorld* World() {
    return Physics_CurrentWorld();
}

CPhysicsObject* Body(const CInstance* instance) {
    return Physics_ObjectOf(instance);
}

} // namespace physics_args
