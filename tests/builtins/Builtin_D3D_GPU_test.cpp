// The gpu_* built-ins on the recording device: what they write into the GPU state record, what
// reaches the device at the next flush, what the getters read back, the state map, and the
// messages of wrong calls.
#include "Builtin_D3D_TestSupport.h"
#include "support/Console_Capture.h"

#include "ds/DS_Map.h"
#include "gfx/GR_GPUState.h"

#include <cstring>

using gfx::RecordedCallKind;
using gfx::RenderState;

namespace {

// Drives the gpu_* setters and getters by name and checks three places: g_GPUState, the calls
// recorded by the device, and the last reported message. A setter writes only into the record;
// draw_flush carries the changes to the device, so most tests read g_GPUState directly and need no
// flush. Getters are then called to show how stored integers turn back into script values. The
// tests of wrong calls clear the last message first, because it stays set from one call to the
// next. The state map tests copy the record out to a ds_map and back, and destroy that map
// themselves.
class GPUBuiltinsTest : public D3DBuiltinTest {};

// The state record holds integers, so a float state is kept as its bit pattern. Copying the bytes
// gives that same pattern for an exact comparison, where a conversion would turn -0.5 into 0.
int32_t Bits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Modes 0 to 3 each have their own factor pair. Modes 7 and -1 fall back to the pair of mode 0,
// and since the getter works from the stored factors it reads them back as 0, not as 7 or -1.
TEST_F(GPUBuiltinsTest, BlendModesWriteTheirFactorPairsAndReadBack) {
    struct Case {
        double mode;
        int32_t source, destination;
        double readBack;
    } cases[] = {{0, 5, 6, 0}, {1, 5, 2, 1}, {2, 5, 4, 2}, {3, 1, 4, 3}, {7, 5, 6, 0}, {-1, 5, 6, 0}};
    for (const Case& c : cases) {
        // Switched on before each mode, so that the 0 expected further down can only come from
        // gpu_set_blendmode clearing it.
        g_GPUState.SetRenderState(kGPUSeparateAlphaEnable, 1);
        EXPECT_EQ(call.Number("gpu_set_blendmode", {N(c.mode)}), -1.0);
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlend), c.source) << c.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), c.destination) << c.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlendAlpha), c.source) << c.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlendAlpha), c.destination) << c.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUSeparateAlphaEnable), 0) << c.mode;
        EXPECT_EQ(call.Number("gpu_get_blendmode"), c.readBack) << c.mode;
    }
}

// Four different factors show which argument lands where: 2 and 3 are the colour pair, 7 and 8 the
// alpha pair. No single mode describes such a record, so gpu_get_blendmode answers -1, while the
// ext getter still returns the colour pair alone.
TEST_F(GPUBuiltinsTest, SeparateAlphaFactorsMakeNoBlendMode) {
    call("gpu_set_blendmode_ext_sepalpha", {N(2), N(3), N(7), N(8)});
    EXPECT_EQ(call.Number("gpu_get_blendmode"), -1.0);
    EXPECT_EQ(Numbers(call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{2, 3, 7, 8}));
    EXPECT_EQ(Numbers(call("gpu_get_blendmode_ext")), (std::vector<double>{2, 3}));
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUSeparateAlphaEnable), 1);
    EXPECT_EQ(call.Number("gpu_get_blendmode_destalpha"), 8.0);
    // A pair that matches no mode, with equal alpha factors, is -1 as well.
    call("gpu_set_blendmode_ext", {N(2), N(2)});
    // The pair (2, 2) is none of (5, 6), (5, 2), (5, 4) and (1, 4), the pairs the modes write.
    EXPECT_EQ(call.Number("gpu_get_blendmode"), -1.0);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUSeparateAlphaEnable), 0);
}

// The built-ins take their values either as separate arguments or as one array. The four-value
// setters refuse both shorter and longer arrays; gpu_set_blendmode_ext refuses one value but
// accepts three and uses the first two. The cases run in order on one record, so the checks after
// the loop see what the accepted calls left behind.
TEST_F(GPUBuiltinsTest, ArrayArgumentsMustHoldTheRightNumberOfValues) {
    struct Case {
        const char* name;
        std::vector<double> values;
        const char* message; // null: accepted
    } cases[] = {
        {"gpu_set_fog", {1}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {1, 255, 10, 20, 30}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", {1}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {4, 9, 11}, nullptr},
        {"gpu_set_blendmode_ext_sepalpha",
         {1, 2, 3},
         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colourwriteenable",
         {1, 0, 1, 0, 1},
         "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_colorwriteenable", {1, 0, 1, 0}, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the message of a refused case would still be there when an accepted case
        // expects an empty text.
        Error_SetLastText("");
        call(c.name, {Array(c.values)});
        if (c.message) {
            EXPECT_TRUE(LastReportHas(c.message)) << c.name << ": " << Error_LastText();
        } else {
            EXPECT_STREQ(Error_LastText(), "") << c.name;
        }
    }
    // 4 and 9 come from the accepted array {4, 9, 11}. The refused sepalpha array {1, 2, 3} ran
    // later, so a partial write of it would show here as 1 and 2.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlend), 4);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), 9);
    // The four flags are packed into one integer, the first in the lowest bit: {1, 0, 1, 0} gives
    // 1 + 4 = 5. The getter unpacks it into four numbers.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUColourWriteEnable), 1 + 4);
    EXPECT_EQ(Numbers(call("gpu_get_colourwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    // A single value that is not an array is an invalid array too.
    call("gpu_set_fog", {N(1)});
    EXPECT_TRUE(LastReportHas("gpu_set_fog() - invalid array (must be 4 values)"));
}

// With the enable argument at 0, the start and end passed along are not stored: the second call
// passes 1 and 2, yet the getter still returns 100 and 250.5.
TEST_F(GPUBuiltinsTest, FogTurnedOffKeepsItsColourAndRange) {
    call("gpu_set_fog", {N(1), N(0x0000FF), N(100), N(250.5)});
    call("gpu_set_fog", {N(0), N(0xFF0000), N(1), N(2)});
    EXPECT_EQ(Numbers(call("gpu_get_fog")), (std::vector<double>{0, double(0xFFFF0000u), 100, 250.5}));
    // The count is not looked at by the fog getter.
    EXPECT_EQ(Numbers(call("gpu_get_fog", {N(3)})).size(), 4u);
    // The start is stored as the bits of the float 100, not as the integer 100.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUFogStart), Bits(100.0f));
}

// A wrong count is reported as a message and the script goes on. The texts are compared as they
// are, including the function names they carry, which can differ from the name called, and the
// form feed character between "true" and "alse" in the first one.
TEST_F(GPUBuiltinsTest, WrongArgumentCountsReportAndChangeNothing) {
    // Kept for the end of the test: the first case passes two arguments to gpu_set_blendenable,
    // and neither may reach the record.
    const int32_t blend = g_GPUState.GetRenderState(kGPUBlendEnable);
    struct Case {
        const char* name;
        int argc;
        std::string message;
    } cases[] = {
        {"gpu_set_blendenable", 2,
         std::string("gpu_set_blendenable() - wrong number of parameters (takes a single true") + '\f' +
             "alse parameter)"},
        {"gpu_set_zfunc", 0, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_set_fog", 3, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_texfilter_ext", 1,
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_get_blendenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_colorwriteenable", 2, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_max_aniso", 1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
        {"gpu_get_texrepeat_ext", 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_max_mip_ext", 2, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_set_state", 0, "gpu_set_state() - wrong number of arguments - should take ds_map"},
    };
    for (const Case& c : cases) {
        Error_SetLastText("");
        std::vector<RValue> args(size_t(c.argc), make_real(0));
        const RValue& result = call(c.name, args);
        EXPECT_TRUE(LastReportHas(c.message.c_str())) << c.name << ": " << Error_LastText();
        // Reports and fatal errors are collected separately; a wrong count must show up only in
        // the first.
        EXPECT_TRUE(errors.Messages().empty()) << c.name << " is not fatal";
        // Of the getters in the table, these two are checked to leave -1 in the result when
        // refused. The names are wrapped in std::string because comparing two char pointers would
        // compare addresses.
        if (std::string(c.name) == "gpu_get_tex_max_aniso" || std::string(c.name) == "gpu_get_tex_max_mip_ext") {
            EXPECT_EQ(result.real, -1.0) << c.name << " keeps its initial result";
        }
    }
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUBlendEnable), blend);
}

// The plain setters write all stages, the _ext forms only the stage in their first argument.
// Repeat is stored as an address mode in which 0 means repeating, so the setter and getter
// translate between true and 0.
TEST_F(GPUBuiltinsTest, SamplerSettersWriteEveryStageOrOneStage) {
    call("gpu_set_texfilter", {make_bool(true)});
    call("gpu_set_texrepeat", {make_bool(true)});
    call("gpu_set_tex_mip_bias", {N(-0.5)});
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) {
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUAddressU), 0) << stage;
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUAddressV), 0) << stage;
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUMipBias), Bits(-0.5f)) << stage;
    }
    call("gpu_set_texfilter_ext", {N(3), make_bool(false)});
    call("gpu_set_tex_repeat_ext", {N(5), make_bool(false)});
    // One filter flag drives both the magnifying and the minifying filter of the stage. Stage 2
    // next to it must keep the value written by the plain setter.
    EXPECT_EQ(g_GPUState.GetSamplerState(3, kGPUMagFilter), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, kGPUMinFilter), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(2, kGPUMagFilter), 1);
    EXPECT_EQ(call.Number("gpu_get_texfilter_ext", {N(3)}), 0.0);
    EXPECT_EQ(call.Number("gpu_get_texfilter_ext", {N(2)}), 1.0);
    EXPECT_EQ(call.Number("gpu_get_texrepeat_ext", {N(5)}), 0.0);
    // Still 1 although stage 5 was just switched off, so the plain getter does not combine all
    // stages.
    EXPECT_EQ(call.Number("gpu_get_texrepeat"), 1.0);
    EXPECT_EQ(call.Number("gpu_get_tex_mip_bias_ext", {N(7)}), -0.5);
    // Stages outside 0..7 do nothing and report nothing; a getter keeps its initial result.
    Error_SetLastText("");
    int32_t before[kGPUSamplerValues];
    // Sampler values are numbered stage by stage, ten to a stage: i = 37 is state 7 of stage 3.
    // The whole table is copied, because a stage of 8 or -1 used unchecked as an index would land
    // outside its own row.
    for (int32_t i = 0; i < kGPUSamplerValues; ++i) before[i] = g_GPUState.GetSamplerState(i / 10, i % 10);
    call("gpu_set_texfilter_ext", {N(8), make_bool(false)});
    call("gpu_set_texfilter_ext", {N(-1), make_bool(false)});
    for (int32_t i = 0; i < kGPUSamplerValues; ++i) EXPECT_EQ(g_GPUState.GetSamplerState(i / 10, i % 10), before[i]);
    EXPECT_STREQ(Error_LastText(), "");
    EXPECT_EQ(call.Number("gpu_get_tex_mip_filter_ext", {N(9)}), -1.0);
}

TEST_F(GPUBuiltinsTest, AnisotropyOutsideOneToSixteenIsOnlyLogged) {
    ConsoleCapture consoles;
    call("gpu_set_tex_max_aniso", {N(4)});
    call("gpu_set_tex_max_aniso", {N(0)});
    // Both arguments are out of range here. A bad stage alone is silent, so the second console
    // line proves that the value check runs first.
    call("gpu_set_tex_max_aniso_ext", {N(99), N(17)}); // the value is tested before the stage
    EXPECT_EQ(g_GPUState.GetSamplerState(0, kGPUMaxAniso), 4);
    EXPECT_EQ(call.Number("gpu_get_tex_max_aniso"), 4.0);
    EXPECT_EQ(consoles.debug.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"
                                   "gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    EXPECT_STREQ(Error_LastText(), "");
}

// Setters change only the record, and draw_flush sends the differences. The count of zero relies
// on the fixture having flushed and cleared the device's record in SetUp; the count of four then
// means one device call for each state set here.
TEST_F(GPUBuiltinsTest, StatesReachTheDeviceAtTheNextFlushInOneCallEach) {
    call("gpu_set_cullmode", {N(1)});
    call("gpu_set_ztestenable", {N(1)});
    call("gpu_set_zwriteenable", {N(0.4)}); // false: 0.4 is not above 0.5
    call("gpu_set_alphatestref", {N(40)});
    EXPECT_EQ(device->CountCalls(RecordedCallKind::SetRenderState), 0) << "nothing before the flush";
    call("draw_flush");
    EXPECT_EQ(device->GetRenderState(RenderState::CullMode), uint32_t(gfx::CullMode::Clockwise));
    EXPECT_EQ(device->GetRenderState(RenderState::DepthEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::DepthWriteEnable), 0u);
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaReference), 40u);
    EXPECT_EQ(device->CountCalls(RecordedCallKind::SetRenderState), 4);
    EXPECT_EQ(call.Number("gpu_get_zwriteenable"), 0.0);
    EXPECT_EQ(call.Number("gpu_get_cullmode"), 1.0);
}

TEST_F(GPUBuiltinsTest, PushAndPopRestoreTheWholeRecord) {
    call("gpu_set_blendmode", {N(1)});
    call("gpu_push_state");
    call("gpu_set_blendmode", {N(3)});
    // Changes a sampler value as well as render states, so the pop has to bring back both halves
    // of the record. Stage 6 then reads 16, its value before the push.
    call("gpu_set_tex_max_mip_ext", {N(6), N(3.25)});
    call("gpu_pop_state");
    EXPECT_EQ(call.Number("gpu_get_blendmode"), 1.0);
    EXPECT_EQ(call.Number("gpu_get_tex_max_mip_ext", {N(6)}), 16.0);
}

TEST_F(GPUBuiltinsTest, TheStateMapHoldsEveryKeyAndWritesItselfBack) {
    call("gpu_set_fog", {N(1), N(0x102030), N(12.75), N(600)});
    call("gpu_set_tex_min_mip_ext", {N(4), N(1.5)});
    // The built-in creates a new map and returns its index. The caller owns that map, which is why
    // the test destroys it at the end.
    const int32_t id = int32_t(call.Number("gpu_get_state"));
    CDS_Map* map = DS_MapFromIndex(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 98);
    RValue key = make_string("fogstart");
    ASSERT_NE(map->Find(key), nullptr);
    // The map holds the plain number 12.75, not the integer bit pattern of the record, so
    // gpu_set_state has to convert float states back on the way in.
    EXPECT_EQ(map->Find(key)->value.real, 12.75);
    // The key string belongs to the test; the lookups do not take it over.
    RValue_Free(key);
    // A full copy of the record as it was when the map was made, to compare with once the map is
    // written back.
    int32_t render[kGPURenderStates], sampler[kGPUSamplerValues];
    for (int32_t i = 0; i < kGPURenderStates; ++i) render[i] = g_GPUState.GetRenderState(i);
    for (int32_t i = 0; i < kGPUSamplerValues; ++i) sampler[i] = g_GPUState.GetSamplerState(i / 10, i % 10);
    // Everything changed, then the map written back: every value returns, except the opaque fog
    // colour, a number of 2^31 or more, which the integer getter turns into its lowest integer.
    call("gpu_set_blendmode", {N(3)});
    call("gpu_set_fog", {N(0), N(0), N(1), N(2)});
    call("gpu_set_tex_min_mip", {N(0)});
    call("gpu_set_tex_filter", {make_bool(false)});
    EXPECT_EQ(call.Number("gpu_set_state", {N(id)}), -1.0);
    render[kGPUFogColour] = INT32_MIN;
    for (int32_t i = 0; i < kGPURenderStates; ++i) EXPECT_EQ(g_GPUState.GetRenderState(i), render[i]) << "render " << i;
    for (int32_t i = 0; i < kGPUSamplerValues; ++i)
        EXPECT_EQ(g_GPUState.GetSamplerState(i / 10, i % 10), sampler[i]) << "sampler " << i;
    DS_MapDestroy(id);
}

// A key counts only if its spelling and case match and its stage is 0 to 7; others are skipped
// without stopping the rest. "magfilter12" names stage 12, the upper-case keys match nothing, and
// the real key 12 is no string. "maxaniso" comes last and still takes effect, on stage 0 alone.
TEST_F(GPUBuiltinsTest, StateMapKeysMustMatchExactlyWithAStageBelowEight) {
    const int32_t id = DS_MapCreate();
    CDS_Map* map = DS_MapFromIndex(id);
    ASSERT_NE(map, nullptr);
    map->AddNamedValue("magfilter12", 0, nullptr);
    map->AddNamedValue("MAGFILTER0", 0, nullptr);
    map->AddNamedValue("ZFUNC", 1, nullptr);
    map->Add(make_real(12), make_real(0));      // a key that is not a string
    map->AddNamedValue("maxaniso", 3, nullptr); // no digits: stage 0
    const int32_t zfunc = g_GPUState.GetRenderState(kGPUZFunc);
    // Turns the filter on everywhere, so that a magfilter key wrongly accepted with its value 0
    // would show as a 0 in the loop below.
    call("gpu_set_texfilter", {make_bool(true)});
    call("gpu_set_state", {N(id)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZFunc), zfunc);
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage)
        EXPECT_EQ(g_GPUState.GetSamplerState(stage, kGPUMagFilter), 1) << stage;
    EXPECT_EQ(g_GPUState.GetSamplerState(0, kGPUMaxAniso), 3);
    EXPECT_EQ(g_GPUState.GetSamplerState(1, kGPUMaxAniso), 16);
    DS_MapDestroy(id);
    Error_SetLastText("");
    // The same index after the map is destroyed: the setter reports it instead of reading a map
    // that is gone.
    call("gpu_set_state", {N(id)});
    EXPECT_TRUE(LastReportHas("gpu_set_state() - ds_map index is invalid"));
}

TEST_F(GPUBuiltinsTest, AlphaBlendSwitchAndFlushes) {
    RValue& result = call("draw_enable_alphablend", {N(0)});
    EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED) << "the result is left alone";
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUBlendEnable), 0);
    // A second name for the same switch, called with 1 to undo the 0 written above.
    call("Ruvo_EnableAlphaBlend", {N(1)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUBlendEnable), 1);
    EXPECT_EQ(call.Number("draw_texture_flush"), 0.0);
    EXPECT_EQ(call.Number("draw_flush"), 0.0);
}

} // namespace
