/*
 * Keeps a slot table of gamepads filled from SDL: recognised game controllers go into the first
 * slots, other joysticks into pool pads after them. Gamepad_Start brings up the back ends, builds
 * the pool and creates the table; device rescans then match opened devices to pads by SDL instance
 * id, and Gamepad_Update copies device state into the pads that have a device. The table holds
 * plain pointers, while s_controllerPads and s_pool own the pads, so resizing the table frees
 * nothing. The pool must exist before the table is created, and devices must be closed before the
 * SDL subsystems stop.
 */
#include "input/Gamepad_Main.h"

#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "input/Joystick_System.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ControllerSlot {
    // Open handle owned by this slot; null means the slot is free for a new controller.
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    uint16_t sentLeft = 0, sentRight = 0; // motor speeds last sent
};

// A joystick of the pool back end and the pool pad it was given (none past the eighth).
struct JoystickNode {
    SDL_JoystickID id = -1;
    // Open handle, closed when a rescan no longer finds the device or at shutdown.
    SDL_Joystick* joystick = nullptr;
    std::string name;
    // Borrowed from s_pool; a joystick without a pad is kept open but not polled.
    Gamepad* pad = nullptr;
};

bool StartSdlControllers() {
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}
void StopSdlControllers() {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
bool StartSdlJoysticks() {
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}
void StopSdlJoysticks() {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

const GamepadBackends kSdlBackends{StartSdlControllers, StopSdlControllers, StartSdlJoysticks, StopSdlJoysticks};
const GamepadBackends* s_backends = &kSdlBackends;

// Non-owning, indexed by slot; an entry is null where the table grew and no pad was placed.
std::vector<Gamepad*> s_table;
std::array<std::unique_ptr<Gamepad>, GAMEPAD_CONTROLLER_SLOTS> s_controllerPads;
std::array<std::unique_ptr<Gamepad>, GAMEPAD_POOL_SIZE> s_pool;
std::vector<Gamepad*> s_freePool; // a stack: the back is handed out first
std::array<ControllerSlot, GAMEPAD_CONTROLLER_SLOTS> s_controllers;
std::vector<JoystickNode> s_nodes; // newest enumerated first
bool s_controllersUp = false;
bool s_joysticksUp = false;
bool s_controllersAllowed = true;
// Read by Gamepad_CreatePads, Gamepad_Update and Gamepad_RescanJoysticks, so Gamepad_Start sets it
// before calling any of them.
bool s_noDirectInput = false;
bool s_warned = false;

// The controller buttons in the order of the pad's button numbers (-1: not a controller button;
// 10 and 11 carry the triggers).
// clang-format off
constexpr int kControllerButtons[GAMEPAD_CONTROLLER_BUTTONS] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1,                                 -1,
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
};
// clang-format on

// The descriptions of the controller kinds.
struct ControllerKind {
    SDL_JoystickType type;
    const char* description;
};
// Matched on the exact type; a controller of another type keeps the description its pad already
// has.
constexpr ControllerKind kControllerKinds[] = {
    {SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Xbox 360 Controller (XInput STANDARD GAMEPAD)"},
    {SDL_JOYSTICK_TYPE_WHEEL, "Xbox 360 Controller (XInput WHEEL)"},
    {SDL_JOYSTICK_TYPE_ARCADE_STICK, "Xbox 360 Controller (XInput ARCADE STICK)"},
    {SDL_JOYSTICK_TYPE_FLIGHT_STICK, "Xbox 360 Controller (XInput FLIGHT STICK)"},
    {SDL_JOYSTICK_TYPE_DANCE_PAD, "Xbox 360 Controller (XInput DANCE PAD)"},
    {SDL_JOYSTICK_TYPE_GUITAR, "Xbox 360 Controller (XInput GUITAR)"},
    {SDL_JOYSTICK_TYPE_DRUM_KIT, "Xbox 360 Controller (XInput DRUM KIT)"},
};

// Button and axis numbers of the script constants: controller slots, then pool slots. Pool pads
// read the pad directions from the first hat's axes (0x1000 marks an axis used as a button,
// 0x2000 its negative side).
constexpr int32_t kControllerButtonMap[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// Bit 0x1000 plus 0x20 or 0x21 names axis 32 or 33, the sine and cosine of the first hat. With the
// hat up the angle is 0 and the cosine 1, so up is 0x1021 and down its negative side, 0x3021;
// right is a sine of 1, so 0x1020, and left 0x3020.
constexpr int32_t kPoolButtonMap[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x1021, 0x3021, 0x3020, 0x1020};
// Both y axes are stored with up positive by ReadController; the negate flag turns them round for
// the script constants, so there up is negative.
constexpr int32_t kControllerAxisMap[] = {0, 1 | GAMEPAD_NEGATE_AXIS, 2, 3 | GAMEPAD_NEGATE_AXIS};
constexpr int32_t kPoolAxisMap[] = {0, 1, 2, 5};

bool ControllersActive() {
    return s_controllersUp && s_controllersAllowed;
}

Gamepad* PopFreePad() {
    if (s_freePool.empty()) return nullptr;
    Gamepad* pad = s_freePool.back();
    s_freePool.pop_back();
    return pad;
}

void CloseController(ControllerSlot& slot) {
    // Resetting the slot afterwards also clears the sent motor speeds, so the next controller in
    // it starts as one that was sent nothing.
    if (slot.controller != nullptr) SDL_GameControllerClose(slot.controller);
    slot = ControllerSlot{};
}

// Compares instance ids because SDL device indexes shift as devices come and go, while an instance
// id stays with its device until it is unplugged.
bool ControllerHeld(SDL_JoystickID id) {
    for (const ControllerSlot& slot : s_controllers)
        if (slot.controller != nullptr && slot.id == id) return true;
    return false;
}

// Gamepad_SetCount can make the table shorter than the controller slots, so loops over s_table use
// the smaller number.
int32_t ControllerSlotCount() {
    return std::min<int32_t>(GAMEPAD_CONTROLLER_SLOTS, static_cast<int32_t>(s_table.size()));
}

// A stick's y as a standard controller reports it: up is positive.
int32_t UpPositive(int16_t sdlValue) {
    // Plain negation of -32768 gives 32768, one past the 16-bit range, and would scale to exactly
    // 1.0; capping it keeps the result below 1, as for the x axes.
    return sdlValue == -32768 ? 32767 : -static_cast<int32_t>(sdlValue);
}

void ReadController(ControllerSlot& slot, Gamepad* pad) {
    SDL_GameController* c = slot.controller;
    float buttons[GAMEPAD_CONTROLLER_BUTTONS];
    for (int32_t b = 0; b < GAMEPAD_CONTROLLER_BUTTONS; ++b) {
        const int sdlButton = kControllerButtons[b];
        // Buttons 10 and 11 have -1 here and get 0 for now; the trigger values overwrite them
        // below.
        buttons[b] =
            sdlButton >= 0 && SDL_GameControllerGetButton(c, SDL_GameControllerButton(sdlButton)) ? 1.0f : 0.0f;
    }
    // Triggers as bytes 0..255, then over 256.
    auto trigger = [c](SDL_GameControllerAxis axis) {
        const int32_t raw = std::max<int32_t>(0, SDL_GameControllerGetAxis(c, axis));
        // The shift turns 0..32767 into 0..255: half travel, 16384, gives 128 / 256 = 0.5, and a
        // full pull gives 255 / 256, about 0.996, so a trigger never reads 1.
        return static_cast<float>(raw >> 7) / 256.0f;
    };
    buttons[10] = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    buttons[11] = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    float axes[GAMEPAD_CONTROLLER_AXES];
    axes[0] = static_cast<float>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)) / 32768.0f;
    axes[1] = static_cast<float>(UpPositive(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY))) / 32768.0f;
    axes[2] = static_cast<float>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX)) / 32768.0f;
    axes[3] = static_cast<float>(UpPositive(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY))) / 32768.0f;
    pad->NewFrame(buttons, axes);

    // The speeds must lie in 0..1 to fit 16 bits: 0.5 becomes 32767 and 1 becomes 65535.
    const uint16_t left = static_cast<uint16_t>(pad->VibrationLeft() * 65535.0f);
    const uint16_t right = static_cast<uint16_t>(pad->VibrationRight() * 65535.0f);
    // Each rumble command lasts 1000 ms, so a nonzero speed is sent again at every poll to keep
    // the motors running. Zero is sent only once, when it replaces a nonzero speed, which stops
    // them at once instead of letting the last second run out.
    if (left != slot.sentLeft || right != slot.sentRight || left != 0 || right != 0) {
        SDL_GameControllerRumble(c, left, right, 1000);
        slot.sentLeft = left;
        slot.sentRight = right;
    }
}

// A joystick axis on the pool pads' scale: whole thousandths of -1..1.
float PoolAxis(int16_t raw) {
    const int32_t clamped = std::max<int32_t>(raw, -32767);
    // Integer division drops what is below a thousandth, towards zero: 16384 gives 500 and so 0.5,
    // while 32 gives 0, which makes the smallest deflections read as centred.
    return static_cast<float>(clamped * 1000 / 32767) / 1000.0f;
}

void ReadJoystick(JoystickNode& node) {
    SDL_Joystick* j = node.joystick;
    // NewFrame takes the pad's full counts, so the arrays have the pool size and whatever the
    // device lacks stays 0.
    float buttons[GAMEPAD_POOL_BUTTONS] = {};
    const int32_t buttonCount = std::min<int32_t>(SDL_JoystickNumButtons(j), GAMEPAD_POOL_BUTTONS);
    for (int32_t b = 0; b < buttonCount; ++b) buttons[b] = SDL_JoystickGetButton(j, b) ? 1.0f : 0.0f;
    float axes[GAMEPAD_POOL_AXES] = {};
    // Capped at 32 because axes 32..39 belong to the hats; a further device axis would land in the
    // first hat's sine.
    const int32_t axisCount = std::min<int32_t>(SDL_JoystickNumAxes(j), 32);
    for (int32_t a = 0; a < axisCount; ++a) axes[a] = PoolAxis(SDL_JoystickGetAxis(j, a));
    const int32_t hatCount = std::min<int32_t>(SDL_JoystickNumHats(j), 4);
    for (int32_t k = 0; k < hatCount; ++k) {
        const int32_t angle = Joystick_HatAngle(SDL_JoystickGetHat(j, k));
        // A negative angle leaves this hat's sine and cosine both at 0, which no real direction
        // gives.
        if (angle < 0) continue;
        // The angle is in hundredths of a degree, so 18000 is half a turn: 9000 gives sine 1 and
        // cosine about 0, and 4500 gives about 0.707 for both, which puts two directions above the
        // default button threshold of 0.5.
        const double a = angle * 3.141592 / 18000.0;
        axes[32 + 2 * k] = static_cast<float>(std::sin(a));
        axes[33 + 2 * k] = static_cast<float>(std::cos(a));
    }
    // The values go in before the pad is marked connected, so they are already there when a newly
    // connected pad posts its event.
    node.pad->NewFrame(buttons, axes);
    node.pad->SetConnected(true);
}

// The joysticks that are not controllers, newest first, reusing the nodes of `known`.
std::vector<JoystickNode> EnumerateJoysticks(std::vector<JoystickNode>& known, bool giveNewPads) {
    std::vector<JoystickNode> found;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Left to Gamepad_RescanControllers, so that one device does not fill both a controller
        // slot and a pool slot.
        if (SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        auto old = std::find_if(known.begin(), known.end(), [id](const JoystickNode& n) { return n.id == id; });
        if (old != known.end()) {
            // The node moves over with its open handle and pad, which keeps the joystick in its
            // slot. Erasing it from `known` matters as much: what remains there after the loop is
            // what the caller treats as unplugged.
            found.insert(found.begin(), *old);
            known.erase(old);
            continue;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (joystick == nullptr) continue;
        JoystickNode node;
        node.id = id;
        node.joystick = joystick;
        const char* name = SDL_JoystickName(joystick);
        node.name = name != nullptr ? name : "";
        // False at start, where Gamepad_CreatePads hands out the pads once the table has its
        // slots.
        if (giveNewPads) {
            node.pad = PopFreePad();
            if (node.pad != nullptr) {
                node.pad->SetDescription(node.name.c_str());
                node.pad->SetConnected(true);
            }
        }
        // Inserting at the front reverses SDL's order: devices 0, 1, 2 come out as 2, 1, 0.
        found.insert(found.begin(), node);
    }
    return found;
}

void CreatePool() {
    // Drops the old pointers before the pads they name are replaced below.
    s_freePool.clear();
    for (int32_t k = 0; k < GAMEPAD_POOL_SIZE; ++k)
        s_pool[static_cast<size_t>(k)] = std::make_unique<Gamepad>(GAMEPAD_POOL_BUTTONS, GAMEPAD_POOL_AXES);
    // Pushed from last to first so that pad 0 is on top of the stack; the first joystick served
    // then gets pool pad 0, which sits in slot 4.
    for (int32_t k = GAMEPAD_POOL_SIZE - 1; k >= 0; --k) s_freePool.push_back(s_pool[static_cast<size_t>(k)].get());
}

} // namespace

// Keeps the pointer and not a copy, so the struct must outlive its use. Set it before
// Gamepad_Start, and leave it until Gamepad_Shutdown, which calls the stop functions of whichever
// set is current then.
void Gamepad_SetBackends(const GamepadBackends* backends) {
    s_backends = backends != nullptr ? backends : &kSdlBackends;
}
GamepadBackends Gamepad_SdlBackends() {
    return kSdlBackends;
}

void Gamepad_Start(bool noDirectInput, bool controllersAllowed) {
    s_noDirectInput = noDirectInput;
    s_controllersAllowed = controllersAllowed;
    s_warned = false;
    // A missing start function counts as a back end that failed to start.
    s_controllersUp = s_backends->startControllers != nullptr && s_backends->startControllers();
    CreatePool();
    if (noDirectInput) {
        Gamepad_CreatePads(0);
        return;
    }
    s_joysticksUp = s_backends->startJoysticks != nullptr && s_backends->startJoysticks();
    if (!s_joysticksUp) {
        // Without joysticks the controller slots still exist.
        g_DebugConsole->Output("Joysticks are not available: %s\n", SDL_GetError());
        Gamepad_CreatePads(0);
        return;
    }
    std::vector<JoystickNode> none;
    // No nodes are known yet, so every joystick is opened afresh; the nodes must be there before
    // Gamepad_CreatePads, which walks them to assign pads.
    s_nodes = EnumerateJoysticks(none, false);
    Gamepad_CreatePads(GAMEPAD_POOL_SIZE);
}

// Devices are closed while their subsystems still run, and the nodes and table are emptied before
// the pads they point to are freed. SDL counts subsystem starts, so a stop is called only for a
// back end that came up.
void Gamepad_Shutdown() {
    for (ControllerSlot& slot : s_controllers) CloseController(slot);
    for (JoystickNode& node : s_nodes) SDL_JoystickClose(node.joystick);
    s_nodes.clear();
    Gamepad_SetCount(0);
    s_freePool.clear();
    for (auto& pad : s_controllerPads) pad.reset();
    for (auto& pad : s_pool) pad.reset();
    if (s_joysticksUp && s_backends->stopJoysticks != nullptr) s_backends->stopJoysticks();
    if (s_controllersUp && s_backends->stopControllers != nullptr) s_backends->stopControllers();
    s_joysticksUp = s_controllersUp = false;
}

void Gamepad_SetCount(int32_t count) {
    g_DebugConsole->Output("Attempting to set gamepadcount to %d\n", count);
    // The log line above shows the number as requested; a negative one then empties the table.
    if (count < 0) count = 0;
    if (count != static_cast<int32_t>(s_table.size())) s_table.resize(static_cast<size_t>(count), nullptr);
}

int32_t Gamepad_Count() {
    return static_cast<int32_t>(s_table.size());
}

Gamepad* Gamepad_Get(int32_t slot) {
    if (slot < 0 || slot >= Gamepad_Count()) return nullptr;
    return s_table[static_cast<size_t>(slot)];
}

int32_t Gamepad_SlotOf(const Gamepad* pad) {
    for (size_t i = 0; i < s_table.size(); ++i)
        if (s_table[i] == pad) return static_cast<int32_t>(i);
    return -1;
}

// Replaces the controller pads with new, unconnected ones and points the table at them. The
// closing rescan therefore connects the pads of controllers that are already open as well as those
// it finds.
void Gamepad_CreatePads(int32_t poolSlots) {
    poolSlots = std::clamp(poolSlots, 0, GAMEPAD_POOL_SIZE);
    Gamepad_SetCount(GAMEPAD_CONTROLLER_SLOTS + poolSlots);
    for (int32_t k = 0; k < GAMEPAD_CONTROLLER_SLOTS; ++k) {
        auto& pad = s_controllerPads[static_cast<size_t>(k)];
        pad = std::make_unique<Gamepad>(GAMEPAD_CONTROLLER_BUTTONS, GAMEPAD_CONTROLLER_AXES);
        s_table[static_cast<size_t>(k)] = pad.get();
    }
    if (!s_noDirectInput) {
        int32_t given = 0;
        for (JoystickNode& node : s_nodes) {
            // With fewer pool slots than joysticks, those at the end of the list, enumerated first
            // by SDL, go without a pad.
            if (given++ >= poolSlots) break;
            node.pad = PopFreePad();
            // Only the description is set here; the pad connects at its first poll, in
            // ReadJoystick.
            if (node.pad != nullptr) node.pad->SetDescription(node.name.c_str());
        }
        for (int32_t k = 0; k < poolSlots; ++k)
            s_table[static_cast<size_t>(GAMEPAD_CONTROLLER_SLOTS + k)] = s_pool[static_cast<size_t>(k)].get();
    }
    Gamepad_RescanControllers();
}

void Gamepad_Update() {
    // SDL's button and axis calls return the state of the last update, so this must run before any
    // device is read.
    if (s_controllersUp || s_joysticksUp) SDL_JoystickUpdate();
    if (!s_noDirectInput) {
        for (JoystickNode& node : s_nodes) {
            if (node.pad == nullptr) continue;
            if (!SDL_JoystickGetAttached(node.joystick)) {
                // The node keeps its pad and handle until Gamepad_RescanJoysticks finds the device
                // gone and returns the pad to the pool.
                node.pad->SetConnected(false);
                continue;
            }
            ReadJoystick(node);
        }
    }
    if (!ControllersActive()) return;
    for (int32_t k = 0; k < ControllerSlotCount(); ++k) {
        Gamepad* pad = s_table[static_cast<size_t>(k)];
        // Polling never connects a controller pad; that happens only in Gamepad_RescanControllers.
        if (pad == nullptr || !pad->Connected()) continue;
        ControllerSlot& slot = s_controllers[static_cast<size_t>(k)];
        if (slot.controller == nullptr || !SDL_GameControllerGetAttached(slot.controller)) {
            CloseController(slot);
            pad->SetDescription("");
            pad->SetConnected(false);
            continue;
        }
        ReadController(slot, pad);
    }
}

// Works in three passes: drop detached controllers, open new ones into free slots, then connect
// the pads. As the drop comes first, a controller swapped between two rescans can take the same
// slot, and its pad goes through disconnected and back to connected.
void Gamepad_RescanControllers() {
    if (!ControllersActive()) return;
    const int32_t slots = ControllerSlotCount();
    for (int32_t k = 0; k < slots; ++k) {
        ControllerSlot& slot = s_controllers[static_cast<size_t>(k)];
        if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller)) CloseController(slot);
        Gamepad* pad = s_table[static_cast<size_t>(k)];
        if (slot.controller == nullptr && pad != nullptr && pad->Connected()) {
            pad->SetDescription("");
            pad->SetConnected(false);
        }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (ControllerHeld(id)) continue;
        int32_t free = -1;
        // Takes the lowest slot that has a pad but no controller.
        for (int32_t k = 0; k < slots && free < 0; ++k)
            if (s_controllers[static_cast<size_t>(k)].controller == nullptr &&
                s_table[static_cast<size_t>(k)] != nullptr)
                free = k;
        // With no slot left, the remaining controllers stay unopened until a later rescan finds
        // room.
        if (free < 0) break;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller == nullptr) continue;
        s_controllers[static_cast<size_t>(free)] = ControllerSlot{controller, id, 0, 0};
    }
    for (int32_t k = 0; k < slots; ++k) {
        const ControllerSlot& slot = s_controllers[static_cast<size_t>(k)];
        Gamepad* pad = s_table[static_cast<size_t>(k)];
        // Pads already connected are passed over, so a rescan does not touch controllers that
        // stayed.
        if (slot.controller == nullptr || pad == nullptr || pad->Connected()) continue;
        pad->SetConnected(true);
        const SDL_JoystickType type = SDL_JoystickGetType(SDL_GameControllerGetJoystick(slot.controller));
        for (const ControllerKind& kind : kControllerKinds)
            if (kind.type == type) pad->SetDescription(kind.description);
    }
}

void Gamepad_RescanJoysticks() {
    if (s_noDirectInput || !s_joysticksUp) return;
    std::vector<JoystickNode> old = std::move(s_nodes);
    s_nodes = EnumerateJoysticks(old, true);
    // The enumeration removed every joystick it found again from `old`, so these are the unplugged
    // ones. Their pads go back only after newcomers have drawn theirs, so a new joystick does not
    // get a pad freed in the same rescan; the last pad returned is the next one handed out.
    for (JoystickNode& lost : old) {
        if (lost.pad != nullptr) {
            lost.pad->SetConnected(false);
            lost.pad->SetDescription("");
            s_freePool.push_back(lost.pad);
        }
        SDL_JoystickClose(lost.joystick);
    }
}

void Gamepad_PostDiscovered() {
    for (size_t i = 0; i < s_table.size(); ++i)
        if (s_table[i] != nullptr && s_table[i]->Connected()) Gamepad_PostConnection(static_cast<int32_t>(i), true);
}

void Gamepad_PostConnection(int32_t slot, bool connected) {
    const int32_t map = Async_MapCreate();
    Async_MapAddString(map, "event_type", connected ? "gamepad discovered" : "gamepad lost");
    Async_MapAddReal(map, "pad_index", slot);
    Async_PostEvent(map, GAMEPAD_SYSTEM_EVENT);
}

bool Gamepad_IsSupported() {
    // Tells only whether the back end started; it stays true when Gamepad_Start was told
    // controllers are not allowed and none are polled.
    return s_controllersUp;
}

void Gamepad_WarnUnsupported() {
    // The flag is cleared by Gamepad_Start, so the message can appear once per start.
    if (s_controllersUp || s_warned) return;
    s_warned = true;
    g_DebugConsole->Output("!!!!! %s not found. Gamepad support disabled\n", "SDL game controller support");
}

bool Gamepad_NoDirectInput() {
    return s_noDirectInput;
}

int32_t Gamepad_MapButton(int32_t slot, int32_t constant) {
    // Plain indexes, negative ones included, pass through; 32768 itself lies below GP_FACE1 and
    // gives 0.
    if (constant < 32768) return constant;
    if (constant < GP_FACE1 || constant > GP_PADR) return 0;
    const size_t index = static_cast<size_t>(constant - GP_FACE1);
    // The last constant, 32784, has index 15: button 3 on a controller slot, and 0x1020, the
    // positive side of axis 32, on a pool slot.
    return slot < GAMEPAD_CONTROLLER_SLOTS ? kControllerButtonMap[index] : kPoolButtonMap[index];
}

int32_t Gamepad_MapAxis(int32_t slot, int32_t constant) {
    if (constant < 32768) return constant;
    if (constant < GP_AXISLH || constant > GP_AXISRV) return 0;
    const size_t index = static_cast<size_t>(constant - GP_AXISLH);
    // The last constant, 32788, has index 3: axis 3 with the negate flag on a controller slot,
    // axis 5 on a pool slot.
    return slot < GAMEPAD_CONTROLLER_SLOTS ? kControllerAxisMap[index] : kPoolAxisMap[index];
}
