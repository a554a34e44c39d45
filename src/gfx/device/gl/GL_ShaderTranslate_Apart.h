// Inside the HLSL translator: one stage's translation, made in this process (GL_ShaderTranslate.cpp)
// or in a bounded child process with its answer kept (GL_ShaderTranslate_Apart.cpp), and the
// budget of the current load.
#pragma once

#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// Everything one stage's translation hands back.
struct HLSLStageResult {
    std::string glsl;
    std::vector<ShaderConstant> constants;
    std::vector<TranslatedUniform> uniforms;
    std::string messages;
};

// The whole translation of one stage in this process: glslang, SPIRV-Cross, the constants'
// numbering and the wrapper. False with the messages in `result`.
bool HLSL_TranslateStage(ShaderStage stage, std::string_view source, HLSLStageResult* result);

// Builds glslang's tables of built-ins for the stage in this process, once while glslang is
// initialised, so that each child starts with them instead of building its own.
void HLSL_WarmFrontEnd(ShaderStage stage);

// HLSL_TranslateStage in a child process within the stage's bounds and the current budget, or
// the answer kept from an earlier translation of the same program.
bool HLSL_TranslateStageApart(ShaderStage stage, std::string_view source, HLSLStageResult* result);

// Takes `bytes` of translated text from the current budget; false with the reason when that
// would go past it. Without a budget, always true.
bool HLSL_BudgetTakeText(size_t bytes, std::string* why);

// For tests: wall time that passes for the runner while a child works without the child using
// CPU time, as when the runner is stopped or the machine is busy. Each child started from now on
// finds the runner's clock `milliseconds` on when the runner first looks at it; 0 ends it.
void HLSL_SetWallDelayPerChild(int32_t milliseconds);

} // namespace gfx
