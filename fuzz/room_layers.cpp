// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_room_layers && build/fuzz/fuzz/fuzz_room_layers
// fuzz/corpus/room_layers -max_total_time=600
//
// Feeds arbitrary bytes to the reader of a version-2 room's layer records. The first four bytes
// are the offset of the layer list; the rest is the game file image the records are read from
// (an exact-size copy, so that a read past it is a read past the allocation). Every layer that
// loads is then walked (cells read, names read), copied into a second room, animated, written as
// a saved game's layer section and read back into a third room.
#include "Fuzz_Quiet.h"
#include "Room_Layers_Walk.h"

#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "gamefile/Game_Image.h"
#include "world/Room_Chunk.h"
#include "world/Room_LayerSave.h"
#include "world/Room_Layers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The lines about damaged records are expected here; they are not printed.
    Fuzz_QuietConsoles();
    uint32_t list = 0;
    std::memcpy(&list, data, 4);
    std::vector<uint8_t> image(data + 4, data + size);
    const LayerGlobals saved = Layer_Globals();
    {
        CRoom loaded, copy, read;
        Room_LoadLayers(&loaded, GameImage(image.data(), image.size()), list);
        volatile size_t sum = RoomLayers_Walk(&loaded);
        Room_CopyLayers(&copy, &loaded);
        sum = sum + RoomLayers_Walk(&copy);
        Room_AnimateLayers(&copy, 60.0);
        const int32_t buffer = Buffer_Create(64, eBuffer_Grow, 1);
        IBuffer* bytes = Buffer_Get(buffer);
        Room_WriteLayersSave(&copy, bytes);
        bytes->Seek(0, 0);
        bool ok = false;
        void* staged = Room_ReadLayersSaveStaged(bytes, &ok);
        if (ok)
            Room_ApplyLayersSave(&read, staged);
        else
            Room_DiscardLayersSave(staged);
        sum = sum + RoomLayers_Walk(&read);
        Buffer_Delete(buffer);
        Room_ClearLayers(&loaded);
        Room_ClearLayers(&copy);
        Room_ClearLayers(&read);
        (void)sum;
    }
    Layer_Globals() = saved;
    return 0;
}
