// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_model_read &&
// build/fuzz/fuzz/fuzz_model_read -max_total_time=300 fuzz/corpus/model_read
//
// Feeds arbitrary bytes to the 3D model reader, then writes the model in both text forms and
// reads each back: the command count and kinds must survive. The model is also drawn on the
// recording device, so that every command with whatever numbers it holds runs through the 3D
// primitives and shapes and the recorder.
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Model.h"
#include "gfx/device/recording/Recording_Device.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void ExpectSameKinds(const CModel3D& a, const CModel3D& b) {
    if (a.Commands().size() != b.Commands().size()) std::abort();
    for (size_t i = 0; i < a.Commands().size(); ++i)
        if (a.Commands()[i].kind != b.Commands()[i].kind) std::abort();
}

void ReadBack(const CModel3D& model, bool forFile) {
    std::string text;
    for (const std::string& line : model.TextLines(forFile)) text += line + (forFile ? "" : std::string(1, '\0'));
    CModel3D again;
    if (!again.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size())) std::abort();
    ExpectSameKinds(model, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool graphics = GR_D3D_Init(nullptr, 64, 64, 0, true);
    // An exact-size copy, so that any read past the input is a read past the allocation.
    const std::vector<uint8_t> bytes(data, data + size);
    CModel3D model;
    if (!model.Parse(bytes.data(), bytes.size())) {
        if (!model.Commands().empty()) std::abort();
        return 0;
    }
    // No command without a line of its own.
    if (model.Commands().size() > size / 2) std::abort();
    ReadBack(model, true);
    ReadBack(model, false);
    if (graphics && model.Commands().size() <= 64) {
        model.Draw(1, 2, 3, -1);
        model.Draw(1, 2, 3, -1);
        // The recording device keeps every call; forget them so that memory stays flat.
        if (auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device)) device->ClearRecord();
    }
    return 0;
}
