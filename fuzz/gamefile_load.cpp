// Feeds arbitrary bytes to the game-file loader: the container check, both chunk passes, the
// name resolution (variable and function records, scripts and the global code list), the
// occurrence-chain patching of every variable and function, and the debug-file reader.
// New inputs go to the scratch folder, the committed seeds stay as they are:
// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_gamefile_load && mkdir -p build/fuzz/corpus &&
// build/fuzz/fuzz/fuzz_gamefile_load -max_total_time=600 build/fuzz/corpus fuzz/corpus/gamefile_load
#include "Fuzz_Quiet.h"

#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"

#include <cstring>
#include <vector>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Fuzz_QuietConsoles();

    std::vector<uint8_t> image(bytes, bytes + size);
    GameData data;
    data.in_a_window = size > 0 && (bytes[size - 1] & 1) != 0;
    // A name the file's records give but nothing knows is a fatal load error; each input starts
    // with a clear error state.
    Error_ResetState();
    g_ErrorState.headless = true;
    if (Code_Load(data, image.data(), image.size()) && LoadGameData(data)) {
        int32_t next = 0;
        VARI_PatchChains(data, [&next](const VariableRecord&, int32_t* id) {
            *id = next++;
            return true;
        });
        FUNC_PatchChains(data, [&next](const FunctionRecord&, int32_t* id) {
            *id = next++;
            return true;
        });
    }
    GameData_Free(data);

    if (size > 0) {
        auto* debug = static_cast<uint8_t*>(MEM_ALLOC(size));
        std::memcpy(debug, bytes, size);
        DebugFile_Load(data, debug, size);
        GameData_Free(data);
    }
    return 0;
}
