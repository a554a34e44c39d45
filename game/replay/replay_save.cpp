// replay_save (header, inputs): writes the run's replay to the file named by `replayCurrent`
// while `mode` is "write": the header completed with the graze, score, game mode and stage at
// the save, every input byte of the recording however long it is, then 0 and the end marker.
// Works in the caller's `head` and `rep` (copies: the arrays given stay as they are), `i` and
// `j`. Returns 1 when the file was written; 0 in any other mode or when it could not be written
// (an existing file is then kept whole, since the file is replaced through a temporary one).
#include "Game_Code.h"
#include "replay/Replay_Arrays.h"
#include "replay/Replay_File.h"

#include "core/Console_Output.h"

#include <cmath>

using namespace game;

namespace {

// Entries first..first+count-1 of `head` = the little-endian bytes of `value`.
void StoreLittleEndian(CInstance* self, int32_t first, int32_t count, double value) {
    for (int32_t i = first; i < first + count; ++i) {
        const double byte = std::fmod(std::floor(value / std::pow(256.0, i - first)), 256.0);
        SetElementOf(Variable_Instance_Ref(self, kSelf_head), i, Local(byte));
    }
}

} // namespace

RValue& vtl_Script_replay_save(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_replay_save", 1);
    const Arguments argument(argc, args);
    SetSelf(self, kSelf_head, argument[0]);
    SetSelf(self, kSelf_rep, argument[1]);
    if (!EqualsText(Global(kGlobal_mode), "write")) return Return(result, 0);
    StoreLittleEndian(self, 44, 4, GlobalNumber(kGlobal_graze));
    StoreLittleEndian(self, 49, 5, Number(BuiltinVariable(self, "score")));
    SetElementOf(Variable_Instance_Ref(self, kSelf_head), 57, Value(Global(kGlobal_gameMode)));
    SetElementOf(Variable_Instance_Ref(self, kSelf_head), 58, Value(Global(kGlobal_stage)));
    const std::vector<double> inputs = ReplayArrays_All(Self(self, kSelf_rep));
    const std::vector<uint8_t> bytes =
        ReplayFile_Build(ReplayArrays_First(Self(self, kSelf_head), kReplayHeaderSize), inputs);
    SetSelf(self, kSelf_i, kReplayHeaderSize);
    SetSelf(self, kSelf_j, static_cast<double>(inputs.size()));
    const Local path = Value(Global(kGlobal_replayCurrent));
    const char* name = is_string(path.rv()) ? RValue_GetText(path.rv()) : nullptr;
    if (name == nullptr || !ReplayFile_Save(name, bytes)) {
        g_DebugConsole->Output("The replay could not be saved to %s\n", name != nullptr ? name : "(no name)");
        return Return(result, 0);
    }
    (void)other;
    return Return(result, 1);
}
