// Shared rules of the layer, tilemap and tile built-ins (Layer_Builtins*.cpp, Tilemap_Builtins.cpp,
// and the tilemap drawing built-ins of render/Tilemap_DrawBuiltins.cpp).
//
// Each function sets its result to its default first, then checks its argument count (a wrong
// count shows its message through Error_Display without ending the game and leaves the
// default). They act on the room acted on: the target room when one is set and a room with that
// index exists (its running copy when it has one, else the room resource), otherwise the
// running room; with no room at all every function returns its default.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "world/Layer_Builtins.h"
#include "world/Room_Layers.h"

#include <cstdint>
#include <string>
#include <vector>

class CRoom;

namespace layer_builtins {

CRoom* RoomActedOn();

// True when argc is `wanted`; otherwise `message` goes through Error_Display.
bool CountIs(int argc, int wanted, const char* message);
// "<name>() - wrong number of arguments".
std::string WrongCount(const char* name);
// Writes a line on the debug console (the texts carry their own line breaks).
void Console(const char* text);

// A layer given by name (a string, ignoring case) or by id (any other value as an integer).
CLayer* LayerArgument(CRoom* room, const RValue* args, int index);
// The element of an element id in the room, whatever its kind.
CLayerElement* ElementArgument(CRoom* room, const RValue* args, int index, CLayer** owner = nullptr);
// The element when it has the kind, else null.
template <typename T>
T* ElementOfKind(CLayerElement* element, int32_t kind) {
    return element != nullptr && element->kind == kind ? static_cast<T*>(element) : nullptr;
}
// The tilemap element the first argument names in the room acted on, else null.
CLayerTilemapElement* TilemapArgument(const RValue* args, CLayer** owner = nullptr);
// The mask a tilemap's cell words are tested and drawn with: its own AND the global mask.
uint32_t EffectiveMask(const CLayerTilemapElement* tilemap);

void SetIds(RValue& result, const std::vector<int32_t>& ids);
void SetString(RValue& result, const char* text);

// The element destroy family: removes the element (of any kind) without destroying an instance,
// then its layer when that is dynamic and now empty; silent when not found.
void DestroyElement(RValue& result, int argc, RValue* args, const char* name);
// `<name>(layer, element)`: 1 when the layer's own list holds the element id with that kind; the
// console line (when given) for a layer that is not found.
void ElementExists(RValue& result, int argc, RValue* args, int32_t kind, const char* name, const char* not_found);

} // namespace layer_builtins
