// Calling the 3D, GPU-state, matrix and vertex built-ins in tests: their lists are added to the
// function table, graphics run headless on the recording device, and array results are read
// back as numbers.
#pragma once

#include "Builtin_TestSupport.h"
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_Vertex.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/device/recording/Recording_Device.h"

#include <string>
#include <vector>

class D3DBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        RegisterBuiltinLists({GPUSetter_Builtins(), GPUGetter_Builtins(), GPUState_Builtins(), Matrix_Builtins(),
                              VertexFormat_Builtins(), Vertex_Builtins(), D3D_Builtins(), D3DLight_Builtins(),
                              D3DModel_Builtins()});
        g_Display = SDisplayState{};
        GR_Batch_SetMethod(kBatchMethodShared);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        GR_Batch_Flush();
        device->ClearRecord();
        errors.Clear();
    }
    void TearDown() override {
        GR_Texture_FreeAll();
        GR_Shutdown();
    }

    // The numbers of an array result's first row ({} when the result is not an array).
    static std::vector<double> Numbers(const RValue& value) {
        std::vector<double> numbers;
        if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr || value.arr->rowCount < 1) return numbers;
        const ArrayRow& row = value.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) numbers.push_back(row.values[i].real);
        return numbers;
    }
    // An array value of numbers, owned by the caller.
    static RValue Array(const std::vector<double>& numbers) {
        RValue array = make_array();
        array.arr->owner = nullptr;
        for (int32_t i = int32_t(numbers.size()) - 1; i >= 0; --i) RefArray_SetValue(array, make_real(numbers[i]), i);
        return array;
    }
    // The last fatal message ("" when none).
    std::string LastFatal() const { return errors.Messages().empty() ? "" : errors.Messages().back(); }

    gfx::RecordingDevice* device = nullptr;
};
