#include "world/Room_Physics.h"

namespace {
RoomPhysicsHooks s_hooks{};
} // namespace

void Room_SetPhysicsHooks(const RoomPhysicsHooks& hooks) {
    s_hooks = hooks;
}

const RoomPhysicsHooks& Room_PhysicsHooks() {
    return s_hooks;
}
