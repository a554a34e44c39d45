/*
 * Keeps one running game for a whole suite of boss tests and brings it back to the same empty
 * field around each test. The suite starts the harness, puts logging wrappers over three instance
 * built-ins and only then enters the game room. Each wrapper notes the calls the tests care about
 * in a shared list and passes every call on to the routine it displaced. ClearField empties that
 * list along with the harness's own call log, so what a test reads there comes from its own steps.
 */
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Commands.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// What the tests and the attacks leave behind.
constexpr int32_t kBossWorldCleared[] = {kObject_enemy_parent,
                                         kObject_bullet_parent,
                                         kObject_familiar_parent,
                                         kObject_item_parent,
                                         kObject_obj_item_cancel,
                                         kObject_obj_timer_boss,
                                         kObject_obj_boss_drawhud,
                                         kObject_obj_spellcard,
                                         kObject_player_parent,
                                         kObject_obj_main_boss_explosion,
                                         kObject_obj_last_boss_explosion,
                                         kObject_obj_item_point,
                                         kObject_obj_item_power,
                                         kObject_obj_item_piv,
                                         kObject_obj_item_1up,
                                         kObject_obj_item_bomb,
                                         kObject_obj_item_bombPiece,
                                         kObject_obj_item_lifePiece};

// The calls an end-of-attack block makes, as kinds: "destroy <object of the destroyed>",
// "change <object>", "create <object>" for the items and defeat effects.
std::vector<std::string> s_endLog;
// The routines the wrappers displaced, by built-in name. Forward must be given only names stored
// here: operator[] would insert a null routine for another name, and that would then be called.
std::map<std::string, TRoutine> s_original;

// Relies on the attack objects having consecutive indices; both ends of the range count as
// attacks.
bool IsAttack(const CInstance* instance) {
    return instance != nullptr && instance->object_index >= kObject_obj_test_sorro &&
           instance->object_index <= kObject_obj_test_sorro_last;
}

void Forward(const char* name, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    s_original[name](result, self, other, argc, args);
}

// Only an instance destroying itself is logged; a call with arguments is passed on unlogged. The
// entry is written before the call is forwarded, while object_index can still be read from the
// living instance.
BUILTIN_ROUTINE(LoggedDestroy) {
    if (self != nullptr && argc == 0 &&
        (IsAttack(self) || self->object_index == kObject_obj_timer_boss ||
         (self->object_index >= kObject_obj_stg0_card1 && self->object_index <= kObject_obj_stg0_card7))) {
        s_endLog.push_back("destroy " + std::to_string(self->object_index));
    }
    Forward("instance_destroy", result, self, other, argc, args);
}

// Logs the object changed into, not the one that changes. Writing before forwarding puts this
// entry ahead of any that the change itself sets off.
BUILTIN_ROUTINE(LoggedChange) {
    if (argc >= 1) s_endLog.push_back("change " + std::to_string(as_int32(args[0])));
    Forward("instance_change", result, self, other, argc, args);
}

BUILTIN_ROUTINE(LoggedCreate) {
    // The object is the third argument, after x and y; -1 marks a shorter call, which is forwarded
    // without an entry.
    const int32_t object = argc >= 3 ? as_int32(args[2]) : -1;
    if (object == kObject_obj_item_point || object == kObject_obj_item_power ||
        object == kObject_obj_main_boss_explosion || object == kObject_obj_last_boss_explosion) {
        s_endLog.push_back("create " + std::to_string(object));
    }
    Forward("instance_create", result, self, other, argc, args);
}

void EndLog_Install() {
    const std::pair<const char*, TRoutine> wrappers[] = {
        {"instance_destroy", LoggedDestroy}, {"instance_change", LoggedChange}, {"instance_create", LoggedCreate}};
    for (const auto& [name, wrapper] : wrappers) {
        int32_t id = -1;
        TRoutine current = nullptr;
        if (!Function_Find(name, &id) || !Function_GetInfo(id, nullptr, &current, nullptr, nullptr)) continue;
        // The current routine has to be saved before it is replaced, or Forward would call the
        // wrapper again without end.
        s_original[name] = current;
        Function_Replace(name, wrapper);
    }
}

} // namespace

std::vector<std::string>& BossSuite::EndLog() {
    return s_endLog;
}

double Wrapped(double degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 on the next line, while
    // 725 gives 5.
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360 : d;
}

double Towards(double x1, double y1, double x2, double y2) {
    // Room y grows downwards and directions turn counter-clockwise, hence the negated y: from (0,
    // 0) to (0, 10) atan2 gives -90, returned as 270, which is down.
    return Wrapped(std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI);
}

GameHarness* BossSuite::game_ = nullptr;

void BossSuite::SetUpTestSuite() {
    game_ = new GameHarness();
    if (!game_->Start()) {
        // The harness log has to be read before the harness is deleted; the null pointer left
        // behind makes SetUp fail each test.
        ADD_FAILURE() << game_->Log();
        delete game_;
        game_ = nullptr;
        return;
    }
    WorldDoubles_Record({"audio_play_sound"});
    EndLog_Install();
    game_->RequestRoom(kRoom_rm_game);
    game_->Run(151);
}

void BossSuite::TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
}

void BossSuite::SetUp() {
    ASSERT_NE(game_, nullptr);
    ClearField();
}

void BossSuite::TearDown() {
    EXPECT_TRUE(game_->Errors().empty()) << game_->Log();
    ClearField();
}

void BossSuite::ClearField() {
    for (int32_t object : kBossWorldCleared) DestroyAll(*game_, object);
    SetGlobalNumber(kGlobal_pause, 0);
    SetGlobalNumber(kGlobal_instcount, 0);
    SetGlobalNumber(kGlobal_playerDead, 0);
    SetBuiltinGlobal("room_speed", 60);
    game_->Run(1);
    // Emptied last, because destroying the leftovers and running the step above can write entries
    // of their own.
    Harness_CallLog().clear();
    s_endLog.clear();
}

void BossSuite::ClearFieldOf(std::initializer_list<int32_t> objects) {
    for (int32_t object : objects) DestroyAll(*game_, object);
}

CInstance* BossSuite::PlacePlayer(float x, float y) {
    return game_->Create(kObject_player_parent, x, y);
}

CInstance* BossSuite::StartAttack(int32_t attack, float x, float y) {
    return game_->Create(attack, x, y);
}

CInstance* BossSuite::StartAttackAt(int32_t attack, double timer, float x, float y) {
    CInstance* boss = StartAttack(attack, x, y);
    // Written after the Create event has run, so it replaces whatever timer that event set.
    SetVar(boss, kSelf_timer, timer);
    return boss;
}

double BossSuite::Var(CInstance* instance, InstanceSlot slot) {
    return InstanceNumber(instance, slot);
}

void BossSuite::SetVar(CInstance* instance, InstanceSlot slot, double value) {
    Variable_Instance_Set(instance, slot, make_real(value));
}

std::vector<CInstance*> BossSuite::Exactly(int32_t object) {
    std::vector<CInstance*> found;
    for (CInstance* instance : game_->Instances(object)) {
        // Instances also returns children of the object, so the index is compared again.
        if (instance->object_index == object) found.push_back(instance);
    }
    return found;
}

size_t BossSuite::SoundsPlayed(int32_t sound) {
    // The comma closes the number: without it sound 1 would also match calls for sound 12.
    return CallsStarting("audio_play_sound(" + std::to_string(sound) + ",").size();
}

double BossSuite::RoomSpeed() {
    return game_->BuiltinGlobal("room_speed");
}
