// The runner with a small version-2 layer game compiled in, for the end-to-end layer test
// (tests/app/Runner_Layers_test.cpp). Its one placed instance, of obj_mover on layer "Main":
// - Create event, without LAYERS_LOAD: makes two instances of obj_thing at depth 30 (they share
//   a dynamic layer), moves the second to depth 40 through its depth variable (a dynamic layer of
//   its own), puts the first on layer "Other", deactivates layer "Other", prints the layers as
//   "saved: ..." lines and saves the game as layers.sav;
// - Create event, with LAYERS_LOAD set: loads layers.sav (applied at the next step);
// - Step event: prints the layers as "loaded: ..." lines, makes one more obj_thing at depth 40
//   and prints where it went, then ends the game.
#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_Call.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int32_t kObjectThing = 1;

RValue Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result = make_undefined();
    if (!Function_Find(name, &id)) {
        std::printf("layers: no built-in %s\n", name);
        return result;
    }
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(pointers.size()), id, pointers.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

double Number(const char* name, std::vector<RValue> args) {
    RValue result = Call(name, std::move(args));
    const double value = result.kind == VALUE_REAL || result.kind == VALUE_BOOL ? result.real : -999999;
    RValue_Free(result);
    return value;
}

std::vector<double> Numbers(const char* name, std::vector<RValue> args) {
    RValue result = Call(name, std::move(args));
    std::vector<double> out;
    if (is_array(result)) {
        for (int32_t i = 0; i < RValue_ArrayRowLength(result, 0); ++i) {
            RValue* element = RefArray_ElementPtr(result, i);
            out.push_back(element != nullptr ? element->real : -999999);
        }
    }
    RValue_Free(result);
    return out;
}

// One line per layer at the depths the game uses: its id and its instances in list order, each
// with "(off)" when deactivated.
void PrintLayers(const char* prefix) {
    for (int32_t depth : {100, 50, 40, 30}) {
        for (double layer : Numbers("layer_get_id_at_depth", {make_real(depth)})) {
            if (layer < 0) continue;
            std::string line =
                std::string(prefix) + " depth " + std::to_string(depth) + " layer " + std::to_string(int(layer)) + ":";
            for (double element : Numbers("layer_get_all_elements", {make_real(layer)})) {
                const int32_t instance = int32_t(Number("layer_instance_get_instance", {make_real(element)}));
                if (instance < 0) continue;
                line += " " + std::to_string(instance);
                if (Number("instance_exists", {make_real(instance)}) == 0) line += "(off)";
            }
            std::printf("%s\n", line.c_str());
        }
    }
    std::fflush(stdout);
}

void MoverCreate(CInstance*, CInstance*) {
    if (std::getenv("LAYERS_LOAD") != nullptr) {
        Number("game_load", {make_string("layers.sav")});
        std::printf("layers: load queued\n");
        std::fflush(stdout);
        return;
    }
    const double a =
        Number("instance_create_depth", {make_real(0), make_real(0), make_real(30), make_real(kObjectThing)});
    const double b =
        Number("instance_create_depth", {make_real(0), make_real(0), make_real(30), make_real(kObjectThing)});
    std::printf("layers: made %d and %d\n", int(a), int(b));
    // The depth variable of the second: a dynamic layer of its own.
    CInstance* second = CInstance::Find(int32_t(b));
    if (second != nullptr) Variable_SetValue_Direct(second, Variable_BuiltIn_Find("depth"), 0, make_real(40));
    Number("layer_add_instance", {make_string("Other"), make_real(a)});
    Number("instance_deactivate_layer", {make_string("Other")});
    PrintLayers("saved:");
    Number("game_save", {make_string("layers.sav")});
}

void MoverStep(CInstance*, CInstance*) {
    PrintLayers("loaded:");
    const double c =
        Number("instance_create_depth", {make_real(0), make_real(0), make_real(40), make_real(kObjectThing)});
    std::printf("layers: made %d\n", int(c));
    PrintLayers("after:");
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_mover_Create_0", MoverCreate, nullptr},
    {"vtl_Object_obj_mover_Step_0", MoverStep, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
