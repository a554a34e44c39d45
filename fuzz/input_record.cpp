// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_input_record && mkdir -p build/fuzz/corpus_input &&
// build/fuzz/fuzz/fuzz_input_record -max_total_time=120 -max_len=8000 build/fuzz/corpus_input fuzz/corpus/input_record
//
// Feeds arbitrary bytes to the two readers of saved input: each whole 3034-byte piece as an
// input record (an accepted record must encode back to the same bytes, a refused one must leave
// the state alone), and the whole input as a saved game's virtual-button section (accepted or
// not, the table keeps its 128 slots at most, every slot keeps its own number, and a pointer on
// the buttons it holds sets flags only for their valid keys and buttons).
#include "input/Input_Record.h"
#include "ds/Buffer_Object.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + IO_RECORD_SIZE <= size; at += IO_RECORD_SIZE) {
        // An exact-size copy, so that any read past the record is a read past the allocation.
        const std::vector<uint8_t> record(data + at, data + at + IO_RECORD_SIZE);
        static IOCurrentState state;
        const IOCurrentState before = state;
        if (IO_RecordDecode(record.data(), state)) {
            std::vector<uint8_t> again(IO_RECORD_SIZE);
            IO_RecordEncode(state, again.data());
            if (again != record) std::abort();
            if (state.mouseX[0] != state.overlayX || state.mouseY[0] != state.overlayY) std::abort();
        } else if (std::memcmp(&before, &state, sizeof state) != 0) {
            std::abort();
        }
    }

    if (size == 0) return 0;
    VirtualButton_FreeTable();
    VirtualButton_CreateTable();
    std::vector<uint8_t> bytes(data, data + size);
    Buffer_Standard buffer;
    buffer.InitOverMemory(bytes.data(), static_cast<int>(bytes.size()), eBuffer_Fixed, 1, false);
    VirtualButton_Load(&buffer);
    if (VirtualButton_Count() > VIRTUAL_BUTTON_SLOTS) std::abort();
    for (int32_t slot = 0; slot < VirtualButton_Count(); ++slot)
        if (VirtualButton_Get(slot)->slot != slot) std::abort();
    // A pointer down on whatever the section left: its keys and buttons are checked before use.
    uint32_t* pointer = IO_PointerStepTable();
    pointer[0] = IO_POINTER_LEFT_DOWN;
    pointer[1] = pointer[2] = 5;
    VirtualButton_Update();
    VirtualButton_FreeTable();
    return 0;
}
