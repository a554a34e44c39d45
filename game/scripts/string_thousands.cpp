// string_thousands (n): the text of n with a comma before every third digit from the right. The
// insertion point walks back from the length less 2 by 3 while it is above 1; it is the calling
// instance's `i`, as in every script of the game that loops with `i`.
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_string_thousands(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_string_thousands", 1);
    const Arguments argument(argc, args);
    Local text = Builtin(self, other, CallSlot::string, argument[0]);
    SetSelf(self, kSelf_i, Builtin(self, other, CallSlot::string_length, text) - Local(2.0));
    while (Above(Self(self, kSelf_i), 1)) {
        text = Builtin(self, other, CallSlot::string_insert, ",", text, Self(self, kSelf_i));
        SetSelf(self, kSelf_i, Value(Self(self, kSelf_i)) - Local(3.0));
    }
    return Return(result, text);
}
