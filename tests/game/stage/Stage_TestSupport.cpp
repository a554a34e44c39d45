#include "game/stage/Stage_TestSupport.h"

#include "world/Instance_Class.h"

#include <gtest/gtest.h>

void Stage_Clear(GameHarness& game) {
    // Objects 103-162 are the stage's: explosions, boss attacks and phases, their bullets, the
    // declarations, familiars, the stage script, music, background, bonus and cut-in. The
    // bullets, the spell timer, results, bombs, deaths and menus go too, so that no leftover
    // changes what a test sees.
    for (int32_t object = 103; object <= 162; ++object) DestroyAll(game, object);
    DestroyAll(game, kObject_bullet_parent);
    DestroyAll(game, kObject_obj_timer_boss);
    DestroyAll(game, kObject_obj_text_spell);
    DestroyAll(game, kObject_bomb_parent);
    DestroyAll(game, kObject_obj_death_control);
    DestroyAll(game, kObject_obj_menu_pause);
    DestroyAll(game, kObject_obj_menu_gameOver);
}

void Stage_SetPaused(bool paused) {
    SetGlobalNumber(kGlobal_pause, paused ? 1 : 0);
    SetGlobalNumber(kGlobal_menuPause, paused ? 1 : 0);
}

int Stage_CallCount(const std::string& prefix) {
    return static_cast<int>(CallsStarting(prefix).size());
}

void StageSuite::SetUp() {
    ASSERT_NE(game_, nullptr);
    Stage_Clear(*game_);
    Stage_SetPaused(false);
    SetGlobalNumber(kGlobal_stage, 0);
    SetGlobalNumber(kGlobal_scriptEnd, 0);
    Harness_CallLog().clear();
}

void StageSuite::TearDown() {
    Stage_SetPaused(false);
    Stage_Clear(*game_);
}

CInstance* StageSuite::Only(int32_t object) {
    const std::vector<CInstance*> found = game_->Instances(object);
    EXPECT_EQ(found.size(), 1u) << "instances of object " << object;
    return found.empty() ? nullptr : found.front();
}
