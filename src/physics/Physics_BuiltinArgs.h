// What every physics built-in shares: the current room's world, the fixed failure texts, the
// refusal of arguments that are not finite numbers, and the argument getters by position.
#pragma once

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

namespace physics_args {

inline constexpr char kNoRoom[] = "No room is available to create a physics world for";
inline constexpr char kNoWorld[] = "The current room does not have a physics world representation";
inline constexpr char kNoFixture[] = "The physics fixture does not exist";
inline constexpr char kBadPoint[] =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
inline constexpr char kNoBindWorld[] = "Cannot bind a fixture if no physics world exists for the current room";
inline constexpr char kNoBody[] = "The instance does not have an associated physics representation";
inline constexpr char kNoJoint[] = "A joint does not exist";

// A non-fatal runtime error with a fixed text, or a formatted one.
void Report(const char* text);
void ReportFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// False, after "<name>: argument is not a finite number", when an argument is a number that is
// not finite or leaves single precision (the physics library works in floats).
bool Finite(int argc, const RValue* args);

CPhysicsWorld* World();
CPhysicsObject* Body(const CInstance* instance);

inline int32_t Int(const RValue* args, int argc, int i) {
    return i < argc ? ZOGetInt32(args, i) : 0;
}
inline uint32_t Uint(const RValue* args, int argc, int i) {
    return i < argc ? ZOGetUint32(args, i) : 0;
}
inline float Real(const RValue* args, int argc, int i) {
    return i < argc ? ZOGetFloat(args, i) : 0.0f;
}
inline bool Bool(const RValue* args, int argc, int i) {
    return i < argc && ZOGetBool(args, i);
}

} // namespace physics_args
