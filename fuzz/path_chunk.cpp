// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_path_chunk && build/fuzz/fuzz/fuzz_path_chunk
// -max_total_time=300
//
// Feeds arbitrary bytes to the "PATH" chunk reader: the input is both the game file image and
// the chunk body. Every path that loads is then measured, sampled along its length, edited
// and transformed, so that a computed list that was not built right shows up as a read past
// its end.
#include "resources/Path_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<uint8_t> file(data, data + size);
    const ChunkInput input = Chunk_InputOver(file, "PATH", 0, file.size());

    std::string error;
    if (Path_Load(input, &error)) {
        for (int32_t id = 0; id < Path_Count(); ++id) {
            CPath* path = Path_Data(id);
            if (path == nullptr) continue;
            (void)Path_GetName(id);
            for (double t : {-1.0, 0.0, 0.3, 0.5, 0.999, 1.0, 2.0}) (void)path->GetPosition(t);
            (void)path->DrawVertices(1.0f, 2.0f, false);
            (void)path->GetPoint(path->GetNumber());
            path->SetKind(1);
            path->SetClosed(!path->GetClosed());
            (void)path->GetPosition(0.5);
            path->SetPrecision(0);
            path->SetClosed(true);
            (void)path->GetPosition(0.25);
            path->Reverse();
            path->Rotate(30.0f);
            path->Mirror();
            path->Rescale(2.0f, 0.5f);
            path->DeletePoint(0);
            path->InsertPoint(0, 1.0f, 1.0f, 100.0f);
            (void)path->GetPosition(0.75);
        }
        if (Path_Count() > 0) {
            (void)Path_Duplicate(0);
            (void)Path_Find("path");
        }
    }
    Path_Free();
    return 0;
}
