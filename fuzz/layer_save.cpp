// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_layer_save && build/fuzz/fuzz/fuzz_layer_save
// fuzz/corpus/layer_save -max_total_time=600
//
// Feeds arbitrary bytes to the reader of a saved game's layer section (the layers of one room):
// the section is read into its staged record, which is applied to a room when the reader took
// it whole (else discarded). Every layer that comes back is walked, written as a section again
// and read back once more; a size the bytes cannot hold must refuse the section, never allocate
// for it or read past the buffer.
#include "Fuzz_Quiet.h"
#include "Room_Layers_Walk.h"

#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "world/Room_Chunk.h"
#include "world/Room_LayerSave.h"
#include "world/Room_Layers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads one section from the buffer into `room`; false when it was refused.
bool ReadInto(IBuffer* buffer, CRoom* room) {
    bool ok = false;
    void* staged = Room_ReadLayersSaveStaged(buffer, &ok);
    if (!ok) {
        Room_DiscardLayersSave(staged);
        return false;
    }
    Room_ApplyLayersSave(room, staged);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // The lines about damaged records are expected here; they are not printed.
    Fuzz_QuietConsoles();
    const LayerGlobals saved = Layer_Globals();
    const int32_t first = Buffer_Create(size > 0 ? static_cast<int>(size) : 1, eBuffer_Fixed, 1);
    IBuffer* bytes = Buffer_Get(first);
    if (size > 0) bytes->WriteBytes(data, 1, static_cast<int>(size));
    bytes->Seek(0, 0);
    {
        CRoom room, again;
        if (ReadInto(bytes, &room)) {
            volatile size_t sum = RoomLayers_Walk(&room);
            const int32_t second = Buffer_Create(64, eBuffer_Grow, 1);
            IBuffer* written = Buffer_Get(second);
            Room_WriteLayersSave(&room, written);
            written->Seek(0, 0);
            // What this program wrote it must read back.
            if (!ReadInto(written, &again)) __builtin_trap();
            sum = sum + RoomLayers_Walk(&again);
            (void)sum;
            Buffer_Delete(second);
        }
        Room_ClearLayers(&room);
        Room_ClearLayers(&again);
    }
    Buffer_Delete(first);
    Layer_Globals() = saved;
    return 0;
}
