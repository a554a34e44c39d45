/*
 * Runs the game for the bullet tests with some built-ins swapped for small doubles, and gives the
 * tests a way to set a scene and call game scripts directly. Start builds the list of doubles and
 * creates the harness, so it must come before the other methods, which all work through that one
 * harness. Scripts get their arguments through Call and return ids that Find turns back into
 * instances. Clear takes the scene down again between tests.
 */
#include "game/bullets/Bullet_World.h"

#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"

namespace {

float Arg(RValue* args, int i) {
    return static_cast<float>(as_real(args[i]));
}

// Answers with the id found, or with -4 (noone) when nothing is hit or fewer than seven arguments
// came. As in GameMaker, a real above 0.5 counts as true for the two flags.
BUILTIN_ROUTINE(CollisionEllipseDouble) {
    CInstance* found = argc >= 7
                           ? Command_CollisionEllipse(self, Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3),
                                                      as_int32(args[4]), as_real(args[5]) > 0.5, as_real(args[6]) > 0.5)
                           : nullptr;
    result = make_real(found != nullptr ? found->id : -4);
}

BUILTIN_ROUTINE(CollisionLineDouble) {
    CInstance* found = argc >= 7
                           ? Command_CollisionLine(self, Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3),
                                                   as_int32(args[4]), as_real(args[5]) > 0.5, as_real(args[6]) > 0.5)
                           : nullptr;
    result = make_real(found != nullptr ? found->id : -4);
}

BUILTIN_ROUTINE(InstanceChangeDouble) {
    // Without a self or with fewer than two arguments nothing is changed.
    if (self != nullptr && argc >= 2) Command_InstanceChange(self, as_int32(args[0]), as_real(args[1]) > 0.5);
    result = make_real(0);
}

// Objects the tests place and clear.
constexpr int32_t kMadeObjects[] = {kObject_bullet_parent,      kObject_item_parent,       kObject_obj_item_cancel,
                                    kObject_obj_item_point,     kObject_obj_item_power,    kObject_obj_item_lifePiece,
                                    kObject_obj_item_bombPiece, kObject_player_parent,     kObject_obj_graze_hitbox,
                                    kObject_bomb_parent,        kObject_obj_border_bullet, kObject_familiar_parent,
                                    kObject_obj_fam_sorro_non,  kObject_obj_intro};

} // namespace

std::vector<BuiltinImpl> BulletWorld_Doubles() {
    std::vector<BuiltinImpl> doubles = Harness_InstanceDoubles();
    doubles.push_back({"collision_ellipse", CollisionEllipseDouble});
    doubles.push_back({"collision_line", CollisionLineDouble});
    doubles.push_back({"instance_change", InstanceChangeDouble});
    // The world stays in its first room: the intro's fade to the title would clear it.
    doubles.push_back({"room_goto", Harness_RecordCall});
    return doubles;
}

bool BulletWorld::Start() {
    HarnessOptions options;
    options.builtins = BulletWorld_Doubles();
    // The draws the tests check are recorded in place of the real ones.
    for (const BuiltinImpl& row :
         Harness_Recording({"draw_line", "draw_sprite_ext", "draw_set_blend_mode", "draw_set_colour"}))
        options.builtins.push_back(row);
    // Stored before it is started, so that the log can still be read through Game when the start
    // fails.
    game_ = new GameHarness(options);
    return game_->Start();
}

void BulletWorld::Clear() {
    for (int32_t object : kMadeObjects) {
        for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
    }
    Variable_Global_Set(kGlobal_pause, make_real(0));
    // A count left near the cap by one test would make the creation scripts refuse bullets in the
    // next.
    Variable_Global_Set(kGlobal_instcount, make_real(0));
    Variable_Global_Set(kGlobal_playerDead, make_real(0));
    Variable_Global_Set(kGlobal_graze, make_real(0));
    // The step runs after the resets, so it is not a paused one; the call log is emptied after it
    // to drop what the step recorded.
    game_->Run(1);
    Harness_CallLog().clear();
}

CInstance* BulletWorld::PlacePlayer(float x, float y, bool shielded) {
    // The player comes with its spawn shield and its graze box; unless asked, the shield goes.
    CInstance* player = game_->Create(kObject_obj_player_velkaA, x, y);
    if (!shielded)
        for (CInstance* shield : game_->Instances(kObject_obj_shield_start)) Command_InstanceDestroy(shield);
    // Cleared for a shielded player as well, so any protection it has comes from the shield
    // itself.
    Variable_Instance_Set(player, kSelf_invincible, make_real(0));
    // Made only when there is none yet, so that a second box is not added.
    if (game_->Instances(kObject_obj_graze_hitbox).empty()) game_->Create(kObject_obj_graze_hitbox, x, y);
    return player;
}

CInstance* BulletWorld::Place(int32_t object, float x, float y) {
    return game_->Create(object, x, y);
}

CInstance* BulletWorld::Caller() {
    // Needs at least one such instance, since front on an empty list is undefined; the object is
    // not in the list that Clear destroys.
    return game_->Instances(kObject_obj_globalize).front();
}

Local BulletWorld::Call(CompiledScript script, std::vector<Local> args) {
    std::vector<RValue*> pointers;
    // The pointers lead into this method's own copy of the arguments, which must not grow or
    // shrink until the script returns.
    for (Local& value : args) pointers.push_back(&value.rv());
    // Starts as the number 0, which is what the caller gets from a script that leaves its result
    // alone.
    Local result(0.0);
    CInstance* self = Caller();
    script(self, self, result.rv(), static_cast<int>(pointers.size()), pointers.data());
    return result;
}

CInstance* BulletWorld::Find(const Local& id) {
    return CInstance::Find(RValue_TruncateInt32(id.real()));
}
