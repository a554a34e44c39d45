/*
 * Holds the one installed copy of the physics hooks, all null until set.
 */
#include "world/Room_Physics.h"

namespace {
RoomPhysicsHooks s_roomPhysicsHooks{};
} // namespace

void Room_SetPhysicsHooks(const RoomPhysicsHooks& hooks) {
    s_roomPhysicsHooks = hooks;
}

const RoomPhysicsHooks& Room_PhysicsHooks() {
    return s_roomPhysicsHooks;
}
