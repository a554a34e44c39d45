// The runner with a small compiled game for the skeleton end-to-end test, run headless. Its game
// file (written by the test) holds a kind-2 sprite with hidden texts, objects obj_hero (that
// sprite, with Animation Update and Animation Event handlers) and obj_driver, and a room with two
// heroes and the driver. The driver's Create event:
// - adds the fixture skeleton beside the game with sprite_add("hero.json") and gives it to the
//   second hero, printing "e2e added <index> kind <kind>";
// - draws each hero with draw_self at frames 1 to 30 and then 0 (its image_index), so that the
//   skeletons animate and raise their events, and prints "e2e <id> frame <frame> updates <n>";
// - prints "e2e point <x> <y> <instance>" for collision_point on the first hero at points inside
//   and beside its bounding polygon.
// The Animation Event handler prints "e2e event <id> <name> integer <n> string <text>" from the
// event's ds_map in event_data.
#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"
#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<int32_t, int32_t> g_updates;

// Calls a built-in by name as compiled code does; the result is the caller's to release.
RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    int32_t id = -1;
    RValue result = make_undefined();
    if (!Function_Find(name, &id)) {
        std::printf("e2e no built-in %s\n", name);
        return result;
    }
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(self, self, result, static_cast<int>(pointers.size()), id, pointers.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

double Number(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    RValue result = Call(name, std::move(args), self);
    const double value = result.kind == VALUE_REAL ? result.real : -9999;
    RValue_Free(result);
    return value;
}

std::string Text(RValue value) {
    std::string text = is_string(value) && RValue_GetText(value) != nullptr ? RValue_GetText(value) : "";
    if (value.kind == VALUE_REAL) text = std::to_string(static_cast<int>(value.real));
    RValue_Free(value);
    return text;
}

void HeroAnimationUpdate(CInstance* self, CInstance*) {
    ++g_updates[self->id];
}

void HeroAnimationEvent(CInstance* self, CInstance*) {
    const double map = Variable_InstanceState().event_data;
    const std::string name = Text(Call("ds_map_find_value", {make_real(map), make_string("name")}));
    const std::string integer = Text(Call("ds_map_find_value", {make_real(map), make_string("integer")}));
    const std::string text = Text(Call("ds_map_find_value", {make_real(map), make_string("string")}));
    std::printf("e2e event %d %s integer %s string %s\n", self->id, name.c_str(), integer.c_str(), text.c_str());
}

void DriverCreate(CInstance* self, CInstance*) {
    const int32_t added =
        static_cast<int32_t>(Number("sprite_add", {make_string("hero.json"), make_real(1), make_real(0), make_real(0),
                                                   make_real(0), make_real(0)}));
    const CSprite* sprite = Sprite_Data(added);
    std::printf("e2e added %d kind %d\n", added, sprite != nullptr ? sprite->kind : -1);
    CInstance* first = CInstance::Find(100001);
    CInstance* second = CInstance::Find(100002);
    if (first == nullptr || second == nullptr) return;
    second->SetSprite(added);
    for (CInstance* hero : {first, second}) {
        for (int frame = 1; frame <= 30; ++frame) {
            hero->image_index = static_cast<float>(frame % 30);
            RValue drawn = Call("draw_self", {}, hero);
            RValue_Free(drawn);
        }
        std::printf("e2e %d frame %d updates %d\n", hero->id,
                    static_cast<int>(Number("skeleton_animation_get_frame", {make_real(0)}, hero)),
                    g_updates[hero->id]);
    }
    const double hero = first->object_index;
    for (const auto& point : std::vector<std::pair<double, double>>{{100, 40}, {112, 60}, {118, 40}, {100, 90}}) {
        const double found = Number(
            "collision_point",
            {make_real(point.first), make_real(point.second), make_real(hero), make_real(1), make_real(0)}, self);
        std::printf("e2e point %d %d %d\n", static_cast<int>(point.first), static_cast<int>(point.second),
                    static_cast<int>(found));
    }
    std::fflush(stdout);
}

const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_hero_Other_58", HeroAnimationUpdate, nullptr},
    {"vtl_Object_obj_hero_Other_59", HeroAnimationEvent, nullptr},
    {"vtl_Object_obj_driver_Create_0", DriverCreate, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
