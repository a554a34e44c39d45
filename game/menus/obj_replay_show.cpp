// obj_replay_show: the replay information page of rm_menu2. Its Create reads the 61-byte header
// of the replay file `replayCurrent` into `header`, restores the run's set-up from it and keeps
// the owner, score, graze and last stage for the page; the shot control starts the playback and
// the bomb control returns to the title room.
//
// The page reads the power from bytes 40 and 41 as one big-endian number in hundredths (a
// recorded full power, 128 and 0, gives 327.68); the replay's run start reads byte 40 alone and
// its room start resets the power, so the page's value does not reach the run. A missing file,
// or one shorter than its header, reads as zeros past its end instead of failing a read per
// byte.
#include "Game_Code.h"
#include "input/Input_Builtins.h"
#include "menus/Menu_Keys.h"

#include <cmath>

using namespace game;

namespace {

constexpr int kHeaderBytes = 61;

double HeaderByte(int index) {
    return GlobalAt(kGlobal_header, index).real();
}

// The little-endian number of header bytes [first, last].
double LittleEndian(int first, int last) {
    double value = 0, weight = 1;
    for (int index = first; index <= last; ++index, weight *= 256) value += HeaderByte(index) * weight;
    return value;
}

struct ReplayShowName {
    double value;
    const char* text;
};
const ReplayShowName kReplayShowPlayers[] = {{0, "VelkaA"}, {1, "VelkaB"}, {2, "VelkaC"}, {3, "Torvi"}};
const ReplayShowName kGameModes[] = {
    {0, "Main Game"}, {1, "Practice Mode"}, {2, "Extra Mode"}, {3, "Boss Practice Mode"}};
const ReplayShowName kReplayShowDifficulties[] = {{0, "Easy"},    {1, "Normal"}, {2, "Hard"},
                                                  {3, "Lunatic"}, {4, "Extra"},  {5, "Bonus"}};

// The name of a value in a table; "NULL" for any other value, a text or undefined.
template <size_t N>
const char* NameOf(const ReplayShowName (&table)[N], const RValue& value) {
    for (const ReplayShowName& name : table) {
        if (Equals(value, name.value)) return name.text;
    }
    return "NULL";
}

void ReadHeader(CInstance* self, CInstance* other) {
    const Local file = Builtin(self, other, CallSlot::file_bin_open, Self(self, kSelf_currentrep), 0);
    const bool open = file.real() >= 0;
    const double size = open ? Builtin(self, other, CallSlot::file_bin_size, file).real() : 0;
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), kHeaderBytes);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        const int32_t index = RValue_TruncateInt32(SelfNumber(self, kSelf_i));
        Local byte(0.0);
        if (index < size) {
            Builtin(self, other, CallSlot::file_bin_seek, file, index);
            byte = Builtin(self, other, CallSlot::file_bin_read_byte, file);
        }
        SetGlobalAt(kGlobal_header, index, byte);
    }
    if (open) Builtin(self, other, CallSlot::file_bin_close, file);
}

bool ControlHeld(CInstance* self, CInstance* other, int32_t control) {
    const Local key = GlobalAt(kGlobal_control, control);
    return Direct_keyboard_check(RValue_TruncateInt32(key.real())) != 0 ||
           IsTrue(Builtin(self, other, CallSlot::gamepad_button_check, 0, key));
}

} // namespace

void vtl_Object_obj_replay_show_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_replay_show_Create_0", 1);
    SetSelf(self, kSelf_repReadName, "                                ");
    SetGlobal(kGlobal_mode, "read");
    SetSelf(self, kSelf_repReadScore, 0);
    SetSelf(self, kSelf_repReadGraze, 0);
    frame.SetLine(2);
    SetSelf(self, kSelf_currentrep, Global(kGlobal_replayCurrent));
    ReadHeader(self, other);
    frame.SetLine(5);
    for (int index = 1; index <= 31; ++index) {
        if (!Equals(HeaderByte(index), 0)) {
            SetSelf(self, kSelf_repReadName,
                    Builtin(self, other, CallSlot::string_set_byte_at, Self(self, kSelf_repReadName), index + 1,
                            HeaderByte(index)));
        }
    }
    frame.SetLine(6);
    SetSelf(self, kSelf_repReadGraze, LittleEndian(44, 47));
    SetSelf(self, kSelf_repReadScore, LittleEndian(49, 53));
    frame.SetLine(8);
    SetBuiltinVariable(self, "lives", Local(HeaderByte(36)));
    SetGlobal(kGlobal_bombs, HeaderByte(37));
    SetGlobal(kGlobal_playerChoice, HeaderByte(38));
    SetGlobal(kGlobal_difficulty, HeaderByte(39));
    frame.SetLine(9);
    const auto high = static_cast<int64_t>(HeaderByte(40)), low = static_cast<int64_t>(HeaderByte(41));
    SetGlobal(kGlobal_pwr, static_cast<double>((high << 8) | low) / 100);
    frame.SetLine(10);
    SetGlobal(kGlobal_lifePiece, HeaderByte(42));
    SetGlobal(kGlobal_bombPiece, HeaderByte(43));
    SetGlobal(kGlobal_gameMode, HeaderByte(54));
    SetGlobal(kGlobal_stage, HeaderByte(55));
    SetSelf(self, kSelf_repReadStage, HeaderByte(58));
}

void vtl_Object_obj_replay_show_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_replay_show_Step_0", 1);
    // One playback per choice: a held shot control starts the transition once.
    if (ControlHeld(self, other, 4) && !TransitionRunning(self, other)) {
        SetGlobal(kGlobal_mode, "read");
        CreateAt(self, other, 0, 0, kObject_obj_transition_next);
    }
    frame.SetLine(2);
    if (ControlHeld(self, other, 5)) {
        SetGlobal(kGlobal_mode, "write");
        Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu);
    }
}

void vtl_Object_obj_replay_show_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_replay_show_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_menu_replay, 0, 16, 16);
    Builtin(self, other, CallSlot::draw_set_colour, 16777215);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud);
    frame.SetLine(3);
    const Local folderLength =
        Builtin(self, other, CallSlot::string_length, BuiltinVariable(self, "working_directory"));
    const Local pathLength = Builtin(self, other, CallSlot::string_length, Global(kGlobal_replayCurrent));
    const Local fileName = Builtin(self, other, CallSlot::string_copy, Global(kGlobal_replayCurrent),
                                   folderLength + Local(1.0), pathLength - folderLength);
    frame.SetLine(4);
    const Local stageText = Local("Stage: St") + Builtin(self, other, CallSlot::string, Global(kGlobal_stage)) +
                            Local(" -> St") + Builtin(self, other, CallSlot::string, Self(self, kSelf_repReadStage));
    const Local lines[] = {
        Local("Replay Filename: ") + fileName,
        Local("Replay Owner: ") + Value(Self(self, kSelf_repReadName)),
        Local("Player: ") + Local(NameOf(kReplayShowPlayers, Global(kGlobal_playerChoice))),
        Local("Game Mode: ") + Local(NameOf(kGameModes, Global(kGlobal_gameMode))),
        Local("Difficulty: ") + Local(NameOf(kReplayShowDifficulties, Global(kGlobal_difficulty))),
        stageText,
        Local("Score: ") + Script(vtl_Script_string_thousands, self, other, Self(self, kSelf_repReadScore)),
        Local("Graze: ") + Script(vtl_Script_string_thousands, self, other, Self(self, kSelf_repReadGraze)),
    };
    for (int line = 0; line < 8; ++line) Builtin(self, other, CallSlot::draw_text, 96, 96 + 20 * line, lines[line]);
    frame.SetLine(5);
    Builtin(self, other, CallSlot::draw_text, 16, 280,
            "Press SHOT button to load the replay#Press BOMB button to go back");
}
