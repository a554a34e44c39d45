// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_physics_calls
// build/fuzz/fuzz/fuzz_physics_calls -max_total_time=600 fuzz/corpus/physics_calls
//
// Calls the physics built-ins, steps the world and reads and writes the phy_ variables with any
// values. A writer-built game gives physics objects (a ball, a box, a floor, all colliding) and a
// physics room on the recording device; every input starts from four fresh instances in a fresh
// world and is read as operations: a byte picks a built-in (or a frame, a phy_ read or write, an
// instance destroyed or changed), and each argument comes from a byte that picks a small number,
// an id of the world (the newest fixture definition's or joint's among them), a value at the edge
// (0, negative, huge, not finite) or the next four bytes as a float. Whatever the values, nothing
// may abort, read or write out of bounds or leak.
#include "Fuzz_Quiet.h"

#include "app/Main_Physics.h"
#include "builtins/Builtin_Families.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Variable_Global.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_List.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "gfx/GR_Frame.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Builtins.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Instance.h"
#include "physics/Physics_Variables.h"
#include "support/Hooks_Edit.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

GameData s_game;
std::vector<uint8_t> s_image;
std::vector<BuiltinImpl> s_builtins;
std::vector<int32_t> s_argCounts;
int32_t s_buffer = -1, s_list = -1;
// The ids the last fixture and joint creations of this input answered (ids are never reused, so
// an input cannot know them).
double s_lastFixture = -1, s_lastJoint = -1;
constexpr int32_t kParticleLimit = 4000;
constexpr int64_t kFillMissLimit = 100000;
constexpr int32_t kUpdateSpeedLimit = 240;
// FUZZ_PHYSICS_TRACE set: every operation is written on standard error (to read a finding).
const bool s_trace = std::getenv("FUZZ_PHYSICS_TRACE") != nullptr;

bool CountEvent(int32_t, CInstance*, CInstance*) {
    return true;
}

std::vector<uint8_t> BuildGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .last_instance_id = 100000, .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "collide", .bytecode = {0, 0, 0, 0}}});
    writer.PageEntries(
        {{.width = 16, .height = 16, .target_width = 16, .target_height = 16, .full_width = 16, .full_height = 16}});
    gamefile::SpriteDef block{.name = "spr_block", .width = 16, .height = 16, .bbox_right = 15, .bbox_bottom = 15};
    block.entries = {0};
    writer.Sprites({block});
    auto physical = [](const char* name, int32_t shape, float density) {
        gamefile::ObjectDef object{
            .name = name, .sprite = 0, .physics = true, .shape = shape, .density = density, .event_types = 15};
        object.points = shape == 0 ? std::vector<std::pair<float, float>>{{8, 8}, {8, 0}}
                                   : std::vector<std::pair<float, float>>{{0, 0}, {16, 0}, {16, 16}, {0, 16}};
        for (int32_t other = 0; other < 3; ++other) object.events.push_back({.type = 4, .sub = other, .code_ids = {0}});
        return object;
    };
    writer.Objects({physical("obj_ball", 0, 1),
                    physical("obj_box", 1, 1),
                    physical("obj_floor", 1, 0),
                    {.name = "obj_plain", .sprite = 0}});
    gamefile::RoomDef room{.name = "room", .width = 640, .height = 480, .speed = 60, .physics = 1};
    room.gravity_y = 10;
    room.pixels_to_metres = 0.1f;
    writer.Rooms({room});
    return writer.Build();
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_QuietConsolesAndErrors();
    g_ErrorState.headless = true;
    Physics_InstallErrorHandler();
    GR_D3D_Init(nullptr, 64, 64, 0, true);
    s_image = BuildGame();
    if (!Code_Load(s_game, s_image.data(), s_image.size()) || !Code_LoadChunks(s_game)) __builtin_trap();
    if (!Game_LoadPageResources(s_game)) __builtin_trap();
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, CountEvent);
    ReplaceWorldHooks(&WorldHooks::step, {});
    Main_InstallPhysicsHooks();
    Run_Start();
    for (const BuiltinImplList& list : {PhysicsWorld_Builtins(), PhysicsJoint_Builtins(), PhysicsParticle_Builtins()})
        for (size_t i = 0; i < list.count; ++i) s_builtins.push_back(list.rows[i]);
    const FamilyTable family = Family_Physics();
    for (const BuiltinImpl& builtin : s_builtins) {
        int32_t count = 4;
        for (size_t i = 0; i < family.count; ++i)
            if (std::strcmp(family.rows[i].name, builtin.name) == 0) count = family.rows[i].argCount;
        s_argCounts.push_back(count);
    }
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    float Float() {
        float value = 0;
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        std::memcpy(&value, bytes, 4);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

double Argument(Reader& in, const std::vector<CInstance*>& instances) {
    const uint8_t pick = in.Byte();
    const double kInf = std::numeric_limits<double>::infinity();
    switch (pick % 32) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return -1;
    case 3:
        return -2;
    case 4:
        return -3;
    case 5:
        return 0.5;
    case 6:
        return 10;
    case 7:
        return 100;
    case 8:
        return 1e6;
    case 9:
        return -1e6;
    case 10:
        return std::nan("");
    case 11:
        return kInf;
    case 12:
        return -kInf;
    case 13:
        return 1e30;
    case 14:
        return 1e-30;
    case 15:
    case 16:
    case 17:
    case 18: {
        const CInstance* instance = instances[static_cast<size_t>(pick % 4)];
        return instance != nullptr ? instance->id : 100001;
    }
    case 19:
        return pick % 5; // an object index
    case 20:
        return PhysicsFixture_Count() > 0 ? 1 + pick % 40 : 1; // a fixture or joint id
    case 21:
        return s_buffer;
    case 22:
        return s_list;
    case 23:
        return 2147483647.0;
    case 24:
        return 4294967295.0;
    case 25:
        return 1e300;
    case 26:
        return -0.0001;
    case 27:
        return s_lastFixture;
    case 28:
        return s_lastJoint;
    default:
        return in.Float();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return 0;
    // A fresh world with four fresh instances.
    room->RemoveAllInstances();
    if (room->physics_world != nullptr) Physics_DestroyWorld(room->physics_world);
    room->physics_world = Physics_CreateRoomWorld(*room);
    room->physics_world->Particles().maxCount = kParticleLimit;
    room->physics_world->Particles().fillMissLimit = kFillMissLimit;
    PhysicsFixture_FreeAll();
    s_lastFixture = s_lastJoint = -1;
    Error_ResetState();
    std::vector<CInstance*> instances(4, nullptr);
    std::vector<int32_t> ids(4, -1);
    // A buffer and a list of six numbers for the data and region built-ins, for this input only.
    s_buffer = Buffer_Create(64, eBuffer_Grow, 1);
    s_list = DS_ListCreate();
    for (double v : {100.0, 100.0, 200.0, 100.0, 200.0, 200.0}) DS_ListTable().Get(s_list)->Add(make_real(v));
    Reader in(data, size);
    RValue result = make_real(0);
    for (int operations = 0; in.More() && operations < 64; ++operations) {
        // Instances a frame removed are made again, so that every pointer held is live.
        for (size_t i = 0; i < instances.size(); ++i) {
            instances[i] = CInstance::Find(ids[i]);
            if (instances[i] == nullptr) {
                instances[i] =
                    room->CreateInstance(100.0f + 40.0f * static_cast<float>(i), 100, static_cast<int32_t>(i));
                ids[i] = instances[i]->id;
            }
        }
        const uint8_t op = in.Byte();
        CInstance* self = instances[op % 4];
        if (op >= 240) {
            if (s_trace) std::fprintf(stderr, "special %d\n", op % 5);
            // A frame, a phy_ read or write, an instance destroyed or changed.
            switch (op % 5) {
            case 0:
                DoAStep();
                room = Room_Current();
                break;
            case 1: {
                RValue out = make_real(0);
                Physics_GetVariable(self, static_cast<PhysicsVariable>(in.Byte() % 28), in.Byte() % 3 - 1, out);
                break;
            }
            case 2:
                Physics_SetVariable(self, static_cast<PhysicsVariable>(in.Byte() % 28),
                                    make_real(Argument(in, instances)));
                break;
            case 3:
                Command_InstanceDestroy(self);
                break;
            default:
                self->ChangeObject(in.Byte() % 4);
                break;
            }
            if (room == nullptr) break;
            continue;
        }
        const size_t which = op % s_builtins.size();
        const int32_t count = s_argCounts[which];
        std::vector<RValue> args;
        for (int32_t i = 0; i < count; ++i) args.push_back(make_real(Argument(in, instances)));
        if (s_trace) {
            std::fprintf(stderr, "%s(", s_builtins[which].name);
            for (const RValue& a : args) std::fprintf(stderr, "%g, ", a.real);
            std::fprintf(stderr, ") self %d\n", self->id);
        }
        RFunction record{};
        std::snprintf(record.name, sizeof record.name, "%s", s_builtins[which].name);
        CurrentBuiltinScope running(&record);
        RValue_Free(result);
        result = make_real(0);
        s_builtins[which].function(result, self, instances[(op + 1) % 4], count, args.data());
        Error_ResetState();
        if (RValue_Kind(result) == VALUE_REAL && result.real > 0) {
            const std::string name = s_builtins[which].name;
            const bool creates = name.size() > 7 && name.compare(name.size() - 7, 7, "_create") == 0;
            if (name == "physics_fixture_create") s_lastFixture = result.real;
            if (creates && name.rfind("physics_joint_", 0) == 0) s_lastJoint = result.real;
        }
        // Worlds of a million particles, or of a hundred library steps a frame, are allowed, but each
        // of their frames takes seconds: the fuzzer keeps to a few thousand particles and a few steps
        // a frame, and a group's filling to fewer fruitless steps, so that it can try more.
        if (room->physics_world != nullptr) {
            CPhysicsParticleSystem& particles = room->physics_world->Particles();
            if (particles.maxCount <= 0 || particles.maxCount > kParticleLimit) particles.maxCount = kParticleLimit;
            particles.fillMissLimit = kFillMissLimit;
            if (room->physics_world->UpdateSpeed() > kUpdateSpeedLimit)
                room->physics_world->SetUpdateSpeed(kUpdateSpeedLimit);
        }
    }
    RValue_Free(result);
    for (int frames = 0; frames < 3 && Room_Current() != nullptr; ++frames) DoAStep();
    if (Room_Current() != nullptr) Room_Current()->RemoveMarkedInstances();
    Buffer_Delete(s_buffer);
    DS_ListTable().Destroy(s_list);
    return 0;
}
