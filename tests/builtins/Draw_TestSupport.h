// Shared fixture of the drawing built-in tests: graphics started on the recording device, the
// consoles captured (non-fatal reports land on the error console), fatal errors collected, and
// helpers that call a built-in of an implementation list and take what the device drew.
#pragma once

#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_TestSupport.h"
#include "core/Error_Runtime.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace draw_test {

// One draw call as the device received it.
struct Drawn {
    int32_t kind;
    int32_t primitives;
    int32_t stride;
    std::vector<uint8_t> bytes;
    bool operator==(const Drawn&) const = default;
};

inline std::vector<RValue> Numbers(const std::vector<double>& values) {
    std::vector<RValue> out;
    for (double v : values) out.push_back(make_real(v));
    return out;
}

class DrawBuiltinTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        gfx::test::RecordingGraphics::SetUp();
        Error_ResetState();
        Error_SetLastText("");
        Sprite_Init();
        Background_Reset();
    }
    void TearDown() override {
        GR_Batch_Flush();
        Sprite_FreeAll();
        Background_Reset();
        GR_PageEntry_ClearTable();
        gfx::test::RecordingGraphics::TearDown();
    }

    // Calls `name` of `list` with the arguments on `self`; the result (the caller frees it).
    RValue Call(const BuiltinImplList& list, const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        return CallBuiltin(list, name, std::move(args), self);
    }
    double CallNumber(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                      CInstance* self = nullptr) {
        return TakeNumber(Call(list, name, std::move(args), self));
    }
    void Run(const BuiltinImplList& list, const char* name, std::vector<double> args, CInstance* self = nullptr) {
        RValue result = Call(list, name, Numbers(args), self);
        RValue_Free(result);
    }

    // Everything drawn since the last take, after a flush.
    std::vector<Drawn> Take() {
        GR_Batch_Flush();
        std::vector<Drawn> out;
        for (const gfx::RecordedDraw& d : m_device->Draws())
            out.push_back({int32_t(d.kind), d.primitiveCount, d.stride, d.vertices});
        m_device->ClearRecord();
        return out;
    }
    std::vector<GR_QuadVertex> TakeQuads() { return gfx::test::TakeDrawnQuads(m_device); }

    // The non-fatal reports made since the test began.
    std::vector<std::string> Reports() const { return ConsoleErrorReports(m_consoles.error.text); }
    bool Reported(const std::string& text) const {
        for (const std::string& report : Reports())
            if (report.find(text) != std::string::npos) return true;
        return false;
    }

    ConsoleCapture m_consoles;
    ErrorCapture m_fatal;
};

} // namespace draw_test
