// obj_border_bullet: the invisible walls around the playing field (four scaled instances in the
// game room); enemy bullets test themselves against them. The walls do nothing themselves.
#include "Game_Code.h"

using namespace game;

void vtl_Object_obj_border_bullet_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_border_bullet_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 0);
}
