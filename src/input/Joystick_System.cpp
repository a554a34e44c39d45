/*
 * Reads up to two SDL joysticks and answers the joystick_* script built-ins from them. A built-in
 * turns its script number into index 0 or 1 and ends in Joystick_Read or Joystick_GetCaps. Both
 * get an opened device from Handle and give false when there is none, so the built-in falls back
 * to a fixed value. The opened devices, the presence bits and the listener flag are state shared
 * by the functions here.
 */
#include "input/Joystick_System.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <SDL.h>

#include <algorithm>

namespace {

// An opened device with its SDL instance id. SDL indices shift as devices come and go but instance
// ids do not, so Handle compares the id to notice a swap.
struct OpenJoystick {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};
OpenJoystick s_open[2];
uint32_t s_presence = JOYSTICK_REPOLL_BIT;
bool s_listening = false;

constexpr uint32_t kPovCentred = 65535;

// The joystick for index 0 or 1, opened on first use and reopened when another device took
// its place; null when there is none.
SDL_Joystick* Handle(int32_t index) {
    if (index < 0 || index > 1 || !SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
    OpenJoystick& open = s_open[index];
    if (index >= SDL_NumJoysticks()) {
        if (open.joystick != nullptr) SDL_JoystickClose(open.joystick);
        open = OpenJoystick{};
        return nullptr;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // When the first of two devices is unplugged, the other moves to index 0. Its id differs from
    // the stored one, so the old handle is closed and the new device opened. SDL counts opens per
    // device, so each slot closes just its own.
    if (open.joystick != nullptr && open.id == id && SDL_JoystickGetAttached(open.joystick)) return open.joystick;
    if (open.joystick != nullptr) SDL_JoystickClose(open.joystick);
    open.joystick = SDL_JoystickOpen(index);
    open.id = open.joystick != nullptr ? id : -1;
    return open.joystick;
}

// SDL's -32768..32767 is shifted to 0..65535, so an axis at rest reads 32768. A missing axis gives
// 32767, which Joystick_GetDirection takes as centred.
uint32_t Position(SDL_Joystick* j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j)) return 32767;
    return static_cast<uint32_t>(SDL_JoystickGetAxis(j, axis) + 32768);
}

uint32_t Pov(SDL_Joystick* j) {
    if (SDL_JoystickNumHats(j) < 1) return kPovCentred;
    const int32_t angle = Joystick_HatAngle(SDL_JoystickGetHat(j, 0));
    return angle < 0 ? kPovCentred : static_cast<uint32_t>(angle);
}

// ---- built-ins --------------------------------------------------------------------------------

int32_t ArgIndex(int argc, RValue* args) {
    return Joystick_Index(argc > 0 ? ZOGetInt32(args, 0) : 0);
}

BUILTIN_ROUTINE(F_JoystickExists) {
    JoystickReading reading;
    RValue_SetReal(result, Joystick_Read(ArgIndex(argc, args), &reading) ? 1 : 0);
}

BUILTIN_ROUTINE(F_JoystickName) {
    JoystickCaps caps;
    RValue_SetString(result, Joystick_GetCaps(ArgIndex(argc, args), &caps) ? caps.name.c_str() : "");
}

BUILTIN_ROUTINE(F_JoystickAxes) {
    JoystickCaps caps;
    RValue_SetReal(result, Joystick_GetCaps(ArgIndex(argc, args), &caps) ? caps.axes : 0);
}

BUILTIN_ROUTINE(F_JoystickButtons) {
    JoystickCaps caps;
    RValue_SetReal(result, Joystick_GetCaps(ArgIndex(argc, args), &caps) ? caps.buttons : 0);
}

BUILTIN_ROUTINE(F_JoystickHasPov) {
    JoystickCaps caps;
    RValue_SetReal(result, Joystick_GetCaps(ArgIndex(argc, args), &caps) && caps.optional ? 1 : 0);
}

BUILTIN_ROUTINE(F_JoystickCheckButton) {
    const int32_t index = ArgIndex(argc, args);
    const int32_t n = argc > 1 ? ZOGetInt32(args, 1) : 0;
    JoystickReading reading;
    // The range test comes first because a shift by a negative count or by 32 and more is
    // undefined, and reading holds values only after Joystick_Read gave true.
    const bool held = n >= 1 && n <= 32 && Joystick_Read(index, &reading) && (reading.buttons >> (n - 1)) & 1u;
    RValue_SetReal(result, held ? 1 : 0);
}

// joystick_xpos and its kin: the position over 32767, less 1.
template <uint32_t JoystickReading::*Axis>
BUILTIN_ROUTINE(F_JoystickPos) {
    JoystickReading reading;
    if (!Joystick_Read(ArgIndex(argc, args), &reading)) {
        RValue_SetReal(result, 0);
        return;
    }
    // A raw 0 gives -1, 32767 gives 0 and 65535 gives a hair over 1.
    RValue_SetReal(result, static_cast<float>(reading.*Axis) / 32767.0f - 1.0f);
}

BUILTIN_ROUTINE(F_JoystickPov) {
    JoystickReading reading;
    double degrees = -1;
    if (Joystick_Read(ArgIndex(argc, args), &reading)) {
        // A centred hat reads 65535, which becomes 655.35 and is turned into -1 by the limit of
        // 360; 9000 gives 90.
        degrees = reading.pov / 100.0;
        if (degrees > 360) degrees = -1;
    }
    RValue_SetReal(result, degrees);
}

BUILTIN_ROUTINE(F_JoystickDirection) {
    RValue_SetReal(result, Joystick_GetDirection(ArgIndex(argc, args)));
}

const BuiltinImpl kJoystickBuiltins[] = {
    {"joystick_exists", F_JoystickExists},
    {"joystick_direction", F_JoystickDirection},
    {"joystick_name", F_JoystickName},
    {"joystick_axes", F_JoystickAxes},
    {"joystick_buttons", F_JoystickButtons},
    {"joystick_has_pov", F_JoystickHasPov},
    {"joystick_check_button", F_JoystickCheckButton},
    {"joystick_xpos", F_JoystickPos<&JoystickReading::x>},
    {"joystick_ypos", F_JoystickPos<&JoystickReading::y>},
    {"joystick_zpos", F_JoystickPos<&JoystickReading::z>},
    {"joystick_rpos", F_JoystickPos<&JoystickReading::r>},
    {"joystick_upos", F_JoystickPos<&JoystickReading::u>},
    {"joystick_vpos", F_JoystickPos<&JoystickReading::v>},
    {"joystick_pov", F_JoystickPov},
};

} // namespace

int32_t Joystick_HatAngle(uint8_t hat) {
    struct Direction {
        uint8_t hat;
        int32_t angle;
    };
    static constexpr Direction kDirections[] = {
        {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
    };
    // Whole values are compared, not single bits, so the centred 0 and contradictory sets such as
    // up with down match no entry and give -1.
    for (const Direction& d : kDirections)
        if (d.hat == hat) return d.angle;
    return -1;
}

int32_t Joystick_Index(int32_t scriptId) {
    return scriptId == 2 ? 1 : 0;
}

bool Joystick_Read(int32_t index, JoystickReading* out) {
    SDL_Joystick* j = Handle(index);
    if (j == nullptr) return false;
    out->x = Position(j, 0);
    out->y = Position(j, 1);
    out->z = Position(j, 2);
    out->r = Position(j, 3);
    out->u = Position(j, 4);
    out->v = Position(j, 5);
    out->buttons = 0;
    // The mask has 32 bits, so further buttons are dropped. A negative count, SDL's error return,
    // skips the loop.
    const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) out->buttons |= 1u << b;
    out->pov = Pov(j);
    return true;
}

bool Joystick_GetCaps(int32_t index, JoystickCaps* out) {
    SDL_Joystick* j = Handle(index);
    if (j == nullptr) return false;
    const char* name = SDL_JoystickName(j);
    out->name = name != nullptr ? name : "";
    out->axes = std::max(SDL_JoystickNumAxes(j), 0);
    out->buttons = std::max(SDL_JoystickNumButtons(j), 0);
    out->optional = out->axes > 2 || SDL_JoystickNumHats(j) > 0;
    return true;
}

int32_t Joystick_GetDirection(int32_t index) {
    JoystickReading reading;
    if (!Joystick_Read(index, &reading)) return 101;
    // Row and column add up to a numpad code: up and left is 97 + 6 = 103, centred is 98 + 3 =
    // 101. A small y means up. The limits 20000 and 44000 themselves still count as the middle.
    const int32_t row = reading.y < 20000 ? 6 : reading.y > 44000 ? 0 : 3;
    const int32_t column = reading.x < 20000 ? 97 : reading.x > 44000 ? 99 : 98;
    return column + row;
}

void Joystick_CloseAll() {
    for (OpenJoystick& open : s_open) {
        // Once SDL's joystick subsystem has shut down, the pointers are dropped without a close
        // call. A later read opens the device again through Handle.
        if (open.joystick != nullptr && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(open.joystick);
        open = OpenJoystick{};
    }
}

uint32_t& Joystick_PresenceBits() {
    return s_presence;
}

bool& Joystick_Listening() {
    return s_listening;
}

// Only bits 0 and 1 change here; the re-poll bit stays as it is. Without a listener the bits keep
// their last values.
void Joystick_Poll() {
    if (!s_listening) return;
    JoystickReading reading;
    for (int32_t index = 0; index < 2; ++index) {
        const uint32_t bit = 1u << index;
        if (Joystick_Read(index, &reading)) {
            s_presence |= bit;
        } else {
            s_presence &= ~bit;
        }
    }
}

void Joystick_ResetStage() {
    s_presence = JOYSTICK_REPOLL_BIT;
    s_listening = false;
}

BuiltinImplList Joystick_Builtins() {
    return MakeBuiltinImplList(kJoystickBuiltins);
}
