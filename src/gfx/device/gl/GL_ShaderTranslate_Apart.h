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

// HLSL_TranslateStage in a child process within the stage's bounds and the current budget, or
// the answer kept from an earlier translation of the same program.
bool HLSL_TranslateStageApart(ShaderStage stage, std::string_view source, HLSLStageResult* result);

// Takes `bytes` of translated text from the current budget; false with the reason when that
// would go past it. Without a budget, always true.
bool HLSL_BudgetTakeText(size_t bytes, std::string* why);

// For tests: a runner and children slowed as the machine can slow them, in wall time and not in
// the children's CPU time, and bounds shortened so that such tests take little wall time.
struct HLSLSlowing {
    // The runner's clock moves on this much as each child starts, as when the runner is stopped
    // or the machine so busy that the child waits for a CPU.
    int32_t wallMilliseconds = 0;
    // Each child stops itself (SIGSTOP) before it translates, and makes no progress at all.
    bool childrenStop = false;
    // Each child sleeps this long before it translates (blocked, as on a page it waits for).
    int32_t childrenSleepMilliseconds = 0;
    // Each child takes this much memory in one allocation, and writes it, before it translates.
    int32_t childrenAllocateMegabytes = 0;
    // The runner looks at a child this seldom (0: every few milliseconds, as it does).
    int32_t lookMilliseconds = 0;
    // The wall time a child may go without being run, and the wall time it may spend blocked
    // (0: kHLSLStageWallMilliseconds for each).
    int32_t notRunBoundMilliseconds = 0;
    int32_t blockedBoundMilliseconds = 0;
};
void HLSL_SetSlowing(const HLSLSlowing& slowing);

} // namespace gfx
