// A room of the collision test world for the motion planners: an object table, a current room,
// a 16 x 16 block sprite (origin 0, 0) and a precise one solid in its left half.
#pragma once

#include "world/Collision_TestWorld.h"

#include "core/Error_Runtime.h"
#include "core/Value_TestSupport.h"
#include "support/Console_Capture.h"
#include "world/Event_Dispatch.h"

class MotionWorld : public CollisionWorld {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        Error_ResetState();
        Error_SetLastText("");
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_InitTables();
        room = NewRoom();
        Room_SetCurrent(room);
        block = AddSprite(16, 16, 0, 0);
        half = AddSprite(16, 16, 0, 0, true);
        mover = Object(block);
        wall = Object(block, true);
        post = Object(block);
    }
    void TearDown() override {
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_FreeAll();
        CollisionWorld::TearDown();
    }
    int32_t Object(int32_t sprite, bool solid = false) {
        int32_t o = table.Add(sprite);
        table.objects[static_cast<size_t>(o)].settings.solid = solid;
        return o;
    }
    CInstance* Make(int32_t object, float x, float y) { return room->CreateInstance(x, y, object); }

    CRunningRoom* room = nullptr;
    int32_t block = -1, half = -1;
    int32_t mover = -1, wall = -1, post = -1;
    ErrorCapture errors;
    ConsoleCapture console;
};
