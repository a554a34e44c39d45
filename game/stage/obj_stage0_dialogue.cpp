// obj_stage0_dialogue: the conversation before the boss fight. The box opens over 10 steps; then
// each message is revealed 3 characters a step (4 while shot is held). A complete message gives
// way to the next on a fresh shot press (shot released since the last advance), and holding skip
// moves on every step. Shot and skip are recorded into the replay, and read back from it while a
// replay plays, so a replayed run reads the dialogue on the same steps. The dialogue brings the
// boss in as soon as it takes input and starts the boss music when its last message begins.
#include "Game_Code.h"
#include "Game_Colours.h"

#include "builtins/Builtin_Direct_Draw.h"
#include "input/Input_Builtins.h"
#include "replay/Replay_Input.h"

using namespace game;

namespace {

constexpr int32_t kColourGray = 8421504;
constexpr double kOpeningSteps = 10;
constexpr int32_t kShotColumn = 4;
constexpr int32_t kSkipColumn = 7;
constexpr int32_t kBoxRowsPerStep = 12;

constexpr const char* kPlayerName = "Velka";
constexpr const char* kBossName = "Pello";

struct Message {
    const char* speaker;
    const char* emotion;
    const char* text; // its length sets the reveal time
};

// Speakers, emotions and lengths (10, 3, 10, 3, 5) are fixed by the fight's timing.
constexpr Message kMessages[] = {
    {"pello", "happy", "Who goes?!"}, {"velka", "happy", "Me."}, {"pello", "happy", "Turn back."},
    {"velka", "sad", "No."},          {"velka", "mad", "Move!"},
};
constexpr int32_t kLastMessage = 4;

// The player character's portrait frame for each emotion (other emotions keep the frame).
struct DialogueFrame {
    const char* emotion;
    int32_t frame;
};
constexpr DialogueFrame kVelkaFrames[] = {{"happy", 5}, {"sad", 1}, {"mad", 2}};

bool TextIs(CInstance* self, InstanceSlot slot, const char* text) {
    return EqualsText(Self(self, slot), text);
}

// A control on the keyboard or on gamepad 0, asked with the same code.
bool Stage0DialogueControlHeld(CInstance* self, CInstance* other, int32_t control) {
    const Local code = GlobalAt(kGlobal_control, control);
    return Direct_keyboard_check(RValue_TruncateInt32(code.real())) != 0 ||
           IsTrue(Builtin(self, other, CallSlot::gamepad_button_check, 0, code));
}

// The step's shot and skip: recorded columns while a replay plays, else the live controls,
// which are then written into the replay's current row.
void ReadInput(CInstance* self, CInstance* other) {
    if (EqualsText(Global(kGlobal_mode), "read")) {
        SetSelf(self, kSelf_skip, GlobalAt(kGlobal_repCurrent, kSkipColumn));
        SetSelf(self, kSelf_zpress, GlobalAt(kGlobal_repCurrent, kShotColumn));
        return;
    }
    SetSelf(self, kSelf_skip, Stage0DialogueControlHeld(self, other, kSkipColumn) ? 1 : 0);
    if (Equals(Self(self, kSelf_skip), 1)) Replay_MarkHeld(kSkipColumn);
    SetSelf(self, kSelf_zpress, Stage0DialogueControlHeld(self, other, kShotColumn) ? 1 : 0);
    if (Equals(Self(self, kSelf_zpress), 1)) Replay_MarkHeld(kShotColumn);
}

// The skip flag's integer part is 1.
bool Skipping(CInstance* self) {
    const double skip = SelfNumber(self, kSelf_skip);
    return std::isfinite(skip) && std::trunc(skip) == 1;
}

bool Revealing(CInstance* self) {
    return Value(Self(self, kSelf_characters)) < Value(Self(self, kSelf_message_length));
}

Local MessageText(CInstance* self, const RValue& index) {
    return ElementOf(Variable_Instance_Ref(self, kSelf_message), RValue_TruncateInt32(Number(index)));
}

void NextMessage(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_message_current, SelfNumber(self, kSelf_message_current) + 1);
    SetSelf(self, kSelf_message_length,
            Builtin(self, other, CallSlot::string_length, MessageText(self, Self(self, kSelf_message_current))));
    SetSelf(self, kSelf_characters, 0);
    SetSelf(self, kSelf_message_draw, "");
    SetSelf(self, kSelf_advance, 1);
}

// The speaking side in full colour and the other dimmed; the name's colour is left set.
void ApplySpeaker(CInstance* self, CInstance* other) {
    const Local emotion = Value(Self(self, kSelf_charEmotion));
    if (TextIs(self, kSelf_charCurrent, "velka")) {
        SetSelf(self, kSelf_spritePro, kSprite_spr_portrait_velka);
        for (const DialogueFrame& frame : kVelkaFrames) {
            if (EqualsText(emotion.rv(), frame.emotion)) SetSelf(self, kSelf_indexPro, frame.frame);
        }
        SetSelf(self, kSelf_blendPro, kColourWhite);
        SetSelf(self, kSelf_blendAnt, kColourGray);
        Builtin(self, other, CallSlot::draw_set_colour, kColourAqua);
        SetSelf(self, kSelf_charString, kPlayerName);
    }
    if (TextIs(self, kSelf_charCurrent, "pello")) {
        SetSelf(self, kSelf_spriteAnt, kSprite_spr_portrait_sorro);
        if (EqualsText(emotion.rv(), "happy")) SetSelf(self, kSelf_indexAnt, 0);
        SetSelf(self, kSelf_blendPro, kColourGray);
        SetSelf(self, kSelf_blendAnt, kColourWhite);
        Builtin(self, other, CallSlot::draw_set_colour, kColourAqua);
        SetSelf(self, kSelf_charString, kBossName);
    }
}

} // namespace

void vtl_Object_obj_stage0_dialogue_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_dialogue_Create_0", 1);
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, 0);
    for (int32_t i = 0; i <= kLastMessage; ++i) {
        SetElementOf(Variable_Instance_Ref(self, kSelf_message), i, Local(kMessages[i].text));
    }
    SetSelf(self, kSelf_message_current, 0);
    SetSelf(self, kSelf_message_end, kLastMessage);
    SetSelf(self, kSelf_message_draw, "");
    SetSelf(self, kSelf_increase, 1);
    SetSelf(self, kSelf_characters, 0);
    SetSelf(self, kSelf_hold, 0);
    SetSelf(self, kSelf_skip, 0);
    SetSelf(self, kSelf_charCurrent, "velka");
    SetSelf(self, kSelf_charEmotion, "ashamed");
    SetSelf(self, kSelf_spritePro, 0);
    SetSelf(self, kSelf_spriteAnt, 0);
    SetSelf(self, kSelf_indexPro, 0);
    SetSelf(self, kSelf_indexAnt, 0);
    SetSelf(self, kSelf_blendPro, kColourWhite);
    SetSelf(self, kSelf_charString, kPlayerName);
    SetSelf(self, kSelf_advance, 1);
    frame.SetLine(20);
    SetSelf(self, kSelf_message_length,
            Builtin(self, other, CallSlot::string_length, MessageText(self, Local(0.0).rv())));
}

void vtl_Object_obj_stage0_dialogue_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_dialogue_Step_0", 1);
    if (GamePaused()) return;
    for (int32_t i = 0; i <= kLastMessage; ++i) {
        if (Equals(Self(self, kSelf_message_current), i)) {
            SetSelf(self, kSelf_charCurrent, kMessages[i].speaker);
            SetSelf(self, kSelf_charEmotion, kMessages[i].emotion);
        }
    }
    frame.SetLine(2);
    if (Below(Self(self, kSelf_timer), kOpeningSteps)) {
        SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
        return;
    }
    frame.SetLine(3);
    ReadInput(self, other);
    frame.SetLine(4);
    if (Equals(Self(self, kSelf_zpress), 0)) SetSelf(self, kSelf_advance, 0);
    frame.SetLine(5);
    if (Revealing(self)) {
        SetSelf(self, kSelf_hold, Self(self, kSelf_zpress));
        SetSelf(self, kSelf_characters,
                Value(Self(self, kSelf_characters)) +
                    Value(Self(self, kSelf_increase)) * (Local(3.0) + Value(Self(self, kSelf_hold))));
        SetSelf(self, kSelf_message_draw,
                Builtin(self, other, CallSlot::string_copy, MessageText(self, Self(self, kSelf_message_current)), 0,
                        Self(self, kSelf_characters)));
    }
    frame.SetLine(6);
    if (!Revealing(self) || Skipping(self)) {
        const bool pressed = Equals(Self(self, kSelf_zpress), 1) && Equals(Self(self, kSelf_advance), 0);
        if (pressed || Skipping(self)) {
            if (Value(Self(self, kSelf_message_current)) < Value(Self(self, kSelf_message_end))) {
                NextMessage(self, other);
            } else {
                Builtin(self, other, CallSlot::instance_destroy);
            }
        }
    }
    frame.SetLine(7);
    if (AtLeast(Self(self, kSelf_message_current), 0) &&
        !IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_ninae_prefight))) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_ninae_prefight);
    }
    frame.SetLine(8);
    if (AtLeast(Self(self, kSelf_message_current), kLastMessage) &&
        !IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_sorro_music))) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_sorro_music);
    }
}

void vtl_Object_obj_stage0_dialogue_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_dialogue_Draw_0", 1);
    if (GamePaused()) return;
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
    ApplySpeaker(self, other);
    frame.SetLine(3);
    const double timer = SelfNumber(self, kSelf_timer);
    if (Below(timer, kOpeningSteps)) {
        Builtin(self, other, CallSlot::draw_sprite_part, kSprite_spr_dialog_box, 0, 0, 0, 640, timer * kBoxRowsPerStep,
                0, 360);
        return;
    }
    frame.SetLine(4);
    Builtin(self, other, CallSlot::draw_sprite_ext, Self(self, kSelf_spritePro), Self(self, kSelf_indexPro), 0, 0, 1, 1,
            0, Self(self, kSelf_blendPro), 1);
    Builtin(self, other, CallSlot::draw_sprite_ext, Self(self, kSelf_spriteAnt), Self(self, kSelf_indexAnt), 640, 0, 1,
            1, 0, Self(self, kSelf_blendAnt), 1);
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_dialog_box, 0, 0, 360);
    Builtin(self, other, CallSlot::draw_text, 8, 368, Self(self, kSelf_charString));
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_text, 8, 390, Self(self, kSelf_message_draw));
}
