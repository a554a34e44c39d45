// The runner with a tiny compiled game linked in, for the end-to-end tests:
// - code entry 0 is a Step event that counts the steps of its instance and, at the step count
//   given by the environment variable E2E_GAME_STEPS (30 when unset or invalid), prints
//   "e2e steps <n>" on standard output and ends the game with the new-room code game_end uses;
// - code entry 1 is a Create event that calls, through the call table, each built-in named in
//   the comma-separated list E2E_GAME_CALLS with the one argument 0;
// - code entry 2 is a Game Start event that writes a text file through the file built-ins,
//   reads it back and prints "e2e file read: <text>", and leaves config.ini open with a change,
//   which the program writes when it ends;
// - code entries 3 to 5 are the Create, networking (other 68) and HTTP (other 62) events of a
//   game that talks to the test: Create connects a TCP socket to 127.0.0.1 at E2E_NET_PORT; a
//   data event prints "e2e net data <size> <text>", sends the packet back and asks for
//   E2E_HTTP_URL; the HTTP answer prints "e2e http <http_status> <result>" and ends the game.
//
// A game of rooms and a persistent instance (each line on standard output):
// - code entries 6 to 14 are the events of obj_keeper: Create, Begin Step, Alarm 0, Step,
//   Collision with obj_wall, End Step, Draw, Room Start, Room End; each prints
//   "carry: r<room> keeper <event>", and Create and Alarm 0 set alarm 0 to 1, so the alarm goes
//   off every frame;
// - code entries 15 to 17 are obj_director's Room Start, Begin Step and End Step: Room Start
//   prints "carry: r<room> counts keeper <n> parent <n> all <n>" (instance_number of obj_keeper
//   and of obj_parent, and instance_count); Begin Step prints "carry: frame <n>" (frames counted
//   from the first); End Step, in the second frame of a room, goes to the next room of the
//   comma-separated list CARRY_ROOMS, and ends the game when the list is used up;
// - code entry 18 is obj_ident's Create: it prints "ident: game_id <v> display <v> project <v>
//   debug_mode <v>" (the four variables in their text form) and saves the game as "ident.sav".
//
// With E2E_GAME_BYTECODE set the compiled table stays out (the game file's bytecode runs) and
// the built-in e2e_print(value) prints "e2e value <text form of value>" on standard output.
#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Value_Text.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_Call.h"
#include "platform/File_Builtins.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Object_Table.h"
#include "world/Run_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultSteps = 30;
int g_stepsWanted = kDefaultSteps;
int g_steps = 0;

void CounterStep(CInstance*, CInstance*) {
    ++g_steps;
    if (g_steps == g_stepsWanted) {
        std::printf("e2e steps %d\n", g_steps);
        std::fflush(stdout);
        Event_SetNewRoom(RUN_CODE_END_GAME);
    }
}

void CallerCreate(CInstance* self, CInstance* other) {
    const char* calls = std::getenv("E2E_GAME_CALLS");
    std::stringstream names(calls != nullptr ? calls : "");
    std::string name;
    while (std::getline(names, name, ',')) {
        int32_t id = -1;
        if (!Function_Find(name.c_str(), &id)) {
            std::printf("e2e no built-in %s\n", name.c_str());
            continue;
        }
        RValue argument = make_real(0);
        RValue* arguments[] = {&argument};
        RValue result = make_undefined();
        VM_CallBuiltin(self, other, result, 1, id, arguments);
        RValue_Free(result);
        std::printf("e2e called %s\n", name.c_str());
    }
    std::fflush(stdout);
}

// Calls a built-in by name as compiled code does; the result is the caller's to release.
RValue Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result = make_undefined();
    if (!Function_Find(name, &id)) return result;
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(pointers.size()), id, pointers.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

void CallForEffect(const char* name, std::vector<RValue> args) {
    RValue result = Call(name, std::move(args));
    RValue_Free(result);
}

void FilesGameStart(CInstance*, CInstance*) {
    RValue writer = Call("file_text_open_write", {make_string("e2e/notes.txt")});
    CallForEffect("file_text_write_string", {writer, make_string("written at game start")});
    CallForEffect("file_text_close", {writer});
    RValue reader = Call("file_text_open_read", {make_string("e2e/notes.txt")});
    RValue text = Call("file_text_read_string", {reader});
    CallForEffect("file_text_close", {reader});
    std::printf("e2e file read: %s\n", is_string(text) && RValue_GetText(text) != nullptr ? RValue_GetText(text) : "");
    std::fflush(stdout);
    RValue_Free(text);
    Direct_ini_open("config.ini");
    Direct_ini_write_real("Settings", "volume", 0.5);
}

// The number or text of key `key` in the map async_load names.
RValue AsyncValue(const char* key) {
    return Call("ds_map_find_value", {make_real(Variable_InstanceState().async_load), make_string(key)});
}

double AsyncNumber(const char* key) {
    RValue value = AsyncValue(key);
    const double number = RValue_Kind(value) == VALUE_REAL ? value.real : -1;
    RValue_Free(value);
    return number;
}

void NetCreate(CInstance*, CInstance*) {
    const char* port = std::getenv("E2E_NET_PORT");
    RValue socket = Call("network_create_socket", {make_real(0)});
    RValue connected =
        Call("network_connect_raw", {socket, make_string("127.0.0.1"), make_real(port ? std::atoi(port) : 0)});
    std::printf("e2e net connect %g\n", RValue_Kind(connected) == VALUE_REAL ? connected.real : -99);
    std::fflush(stdout);
    RValue_Free(connected);
}

void NetData(CInstance*, CInstance*) {
    if (AsyncNumber("type") != 3) return;
    const double size = AsyncNumber("size");
    const double buffer = AsyncNumber("buffer");
    RValue text = Call("buffer_read", {make_real(buffer), make_real(11)});
    std::printf("e2e net data %g %s\n", size, is_string(text) && RValue_GetText(text) ? RValue_GetText(text) : "");
    std::fflush(stdout);
    RValue_Free(text);
    CallForEffect("network_send_packet", {make_real(AsyncNumber("id")), make_real(buffer), make_real(size)});
    const char* url = std::getenv("E2E_HTTP_URL");
    CallForEffect("http_get", {make_string(url != nullptr ? url : "")});
}

void HttpDone(CInstance*, CInstance*) {
    if (AsyncNumber("status") == 1) return; // a progress event
    RValue result = AsyncValue("result");
    std::printf("e2e http %g %s\n", AsyncNumber("http_status"),
                is_string(result) && RValue_GetText(result) ? RValue_GetText(result) : "");
    std::fflush(stdout);
    RValue_Free(result);
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

BUILTIN_ROUTINE(F_E2EPrint) {
    TextBuilder text;
    if (argc > 0) TextBuilder_AppendValue(text, args[0]);
    std::printf("e2e value %s\n", TextBuilder_Text(text));
    std::fflush(stdout);
    TextBuilder_Free(text);
    RValue_SetReal(result, 0);
}

// The text form of a value, the value released.
std::string TextOf(RValue value) {
    TextBuilder text;
    TextBuilder_AppendValue(text, value);
    std::string out = TextBuilder_Text(text);
    TextBuilder_Free(text);
    RValue_Free(value);
    return out;
}

std::string BuiltInVariable(const char* name, CInstance* self) {
    RValue value = make_undefined();
    Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), 0, value);
    return TextOf(value);
}

const char* const kKeeperEventNames[] = {"create",   "begin step", "alarm 0",    "step",    "collision wall",
                                         "end step", "draw",       "room start", "room end"};

template <int Event>
void KeeperEvent(CInstance* self, CInstance*) {
    std::printf("carry: r%d keeper %s\n", Run_CurrentRoomIndex(), kKeeperEventNames[Event]);
    std::fflush(stdout);
    if (Event == 0 || Event == 2) self->SetAlarm(0, 1);
}

int g_carryFrame = 0;
int g_carryFramesInRoom = 0;
size_t g_carryVisit = 0;

void DirectorRoomStart(CInstance* self, CInstance*) {
    g_carryFramesInRoom = 0;
    auto count = [](const char* name) { return TextOf(Call("instance_number", {make_real(Object_Find(name))})); };
    std::printf("carry: r%d counts keeper %s parent %s all %s\n", Run_CurrentRoomIndex(), count("obj_keeper").c_str(),
                count("obj_parent").c_str(), BuiltInVariable("instance_count", self).c_str());
    std::fflush(stdout);
}

void DirectorBeginStep(CInstance*, CInstance*) {
    ++g_carryFrame;
    ++g_carryFramesInRoom;
    std::printf("carry: frame %d\n", g_carryFrame);
    std::fflush(stdout);
}

void DirectorEndStep(CInstance*, CInstance*) {
    if (g_carryFramesInRoom != 2) return;
    std::vector<int> rooms;
    std::stringstream list(std::getenv("CARRY_ROOMS") != nullptr ? std::getenv("CARRY_ROOMS") : "");
    for (std::string room; std::getline(list, room, ',');) rooms.push_back(std::atoi(room.c_str()));
    if (g_carryVisit < rooms.size()) {
        CallForEffect("room_goto", {make_real(rooms[g_carryVisit++])});
    } else {
        Event_SetNewRoom(RUN_CODE_END_GAME);
    }
}

void IdentCreate(CInstance* self, CInstance*) {
    std::printf("ident: game_id %s display %s project %s debug_mode %s\n", BuiltInVariable("game_id", self).c_str(),
                BuiltInVariable("game_display_name", self).c_str(), BuiltInVariable("game_project_name", self).c_str(),
                BuiltInVariable("debug_mode", self).c_str());
    std::fflush(stdout);
    CallForEffect("game_save", {make_string("ident.sav")});
}

const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_counter_Step_0", CounterStep, nullptr},
    {"vtl_Object_obj_caller_Create_0", CallerCreate, nullptr},
    {"vtl_Object_obj_files_Other_2", FilesGameStart, nullptr},
    {"vtl_Object_obj_net_Create_0", NetCreate, nullptr},
    {"vtl_Object_obj_net_Other_68", NetData, nullptr},
    {"vtl_Object_obj_net_Other_62", HttpDone, nullptr},
    {"vtl_Object_obj_keeper_Create_0", KeeperEvent<0>, nullptr},
    {"vtl_Object_obj_keeper_Step_1", KeeperEvent<1>, nullptr},
    {"vtl_Object_obj_keeper_Alarm_0", KeeperEvent<2>, nullptr},
    {"vtl_Object_obj_keeper_Step_0", KeeperEvent<3>, nullptr},
    {"vtl_Object_obj_keeper_Collision_obj_wall", KeeperEvent<4>, nullptr},
    {"vtl_Object_obj_keeper_Step_2", KeeperEvent<5>, nullptr},
    {"vtl_Object_obj_keeper_Draw_0", KeeperEvent<6>, nullptr},
    {"vtl_Object_obj_keeper_Other_4", KeeperEvent<7>, nullptr},
    {"vtl_Object_obj_keeper_Other_5", KeeperEvent<8>, nullptr},
    {"vtl_Object_obj_director_Other_4", DirectorRoomStart, nullptr},
    {"vtl_Object_obj_director_Step_1", DirectorBeginStep, nullptr},
    {"vtl_Object_obj_director_Step_2", DirectorEndStep, nullptr},
    {"vtl_Object_obj_ident_Create_0", IdentCreate, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    if (const char* wanted = std::getenv("E2E_GAME_STEPS")) {
        const int steps = std::atoi(wanted);
        if (steps > 0 && steps <= 100000) g_stepsWanted = steps;
    }
    if (std::getenv("E2E_GAME_BYTECODE") != nullptr)
        Function_Add("e2e_print", F_E2EPrint, 1, 0);
    else
        Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
