// The light built-ins: the copy of each light that the getters read back, the index checks, and
// what the device receives for the fixed-function lights.
#include "Builtin_D3D_TestSupport.h"

#include "gfx/GR_GPUState.h"
#include "gfx/GR_Light.h"

#include <cmath>

using gfx::LightType;
using gfx::RecordedCallKind;

namespace {

// Checks each light in two places: the copy that draw_light_get reads back as seven numbers, and
// the light the recording device received. The two differ on purpose in direction sign and colour
// form, so both are compared. The getter's row is enabled flag, kind (0 directional, 1 point),
// three coordinates, range and colour. Lights reach the device without a flush call in these
// tests.
class LightBuiltinsTest : public D3DBuiltinTest {
protected:
    void SetUp() override {
        D3DBuiltinTest::SetUp();
        g_Lights = SLightState{}; // the copy lives for the process; each test starts from zero
    }
};

// The direction (0, 0, 2) is scaled to (0, 0, 1); the copy keeps it negated as (0, 0, -1), while
// the device gets it unnegated. The zeros may come back as -0.0, which still compares equal. The
// colour 0x0000FF is read back with full alpha: 0xFF0000FF is 4278190335.
TEST_F(LightBuiltinsTest, ADirectionalLightStoresItsNegatedUnitDirection) {
    call("draw_light_define_direction", {N(2), N(0), N(0), N(2), N(0x0000FF)});
    call("draw_light_enable", {N(2), make_bool(true)});
    EXPECT_EQ(Numbers(call("draw_light_get", {N(2)})), (std::vector<double>{1, 0, 0, 0, -1, 1, 4278190335.0}));
    // The device shines the light along the unit direction, diffuse red with alpha 0.
    const gfx::DeviceLight& light = device->Light(2);
    EXPECT_EQ(light.type, LightType::Directional);
    EXPECT_EQ(light.direction[2], 1.0f);
    EXPECT_EQ(light.diffuse.r, 1.0f);
    EXPECT_EQ(light.diffuse.g, 0.0f);
    EXPECT_EQ(light.diffuse.a, 0.0f);
    EXPECT_TRUE(device->LightEnabled(2));
}

// Index 7 is the last valid light. It is never enabled, so the first number is 0.
TEST_F(LightBuiltinsTest, APointLightKeepsItsPositionAndRange) {
    call("d3d_light_define_point", {N(7), N(10), N(-20), N(30), N(400), N(0x336699)});
    EXPECT_EQ(Numbers(call("draw_light_get", {N(7)})),
              (std::vector<double>{0, 1, 10, -20, 30, 400, double(0xFF336699u)}));
    const gfx::DeviceLight& light = device->Light(7);
    EXPECT_EQ(light.type, LightType::Point);
    EXPECT_EQ(light.position[1], -20.0f);
    EXPECT_EQ(light.range, 400.0f);
    EXPECT_EQ(light.attenuation0, 1.0f);
    // The linear attenuation follows from the range: 1 / 400 = 0.0025.
    EXPECT_EQ(light.attenuation1, 1.0f / 400.0f);
    // Script colours carry blue in the highest of their three bytes, so 0x336699 has blue 0x33.
    EXPECT_FLOAT_EQ(light.diffuse.b, float(0x33) / 255.0f);
}

TEST_F(LightBuiltinsTest, AmbientColourAndTheLightingSwitch) {
    EXPECT_EQ(call.Number("draw_light_get_ambient"), 4294967295.0);
    EXPECT_EQ(call.Number("draw_get_lighting"), 0.0);
    call("d3d_light_define_ambient", {N(0x203040)});
    EXPECT_EQ(call.Number("draw_light_get_ambient"), double(0x203040));
    // The device wants red and blue swapped: 0x203040 becomes 0x403020. The getter above returns
    // the colour as it was given.
    EXPECT_EQ(device->GetRenderState(gfx::RenderState::Ambient), 0x00403020u);
    EXPECT_EQ(device->Material().ambient.r, 1.0f);
    EXPECT_EQ(device->Material().power, 1.0f);
    call("d3d_set_lighting", {make_bool(true)});
    EXPECT_EQ(call.Number("draw_get_lighting"), 1.0);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPULighting), 1);
}

TEST_F(LightBuiltinsTest, IndicesOutsideZeroToSevenAreRefused) {
    for (double index : {8.0, -1.0}) {
        Error_SetLastText("");
        call("d3d_light_enable", {N(index), make_bool(true)});
        EXPECT_TRUE(LastReportHas("Light index out of range - must be between 0 and 7 (inclusive)")) << index;
    }
    call("draw_light_define_point", {N(9), N(1), N(1), N(1), N(1), N(1)});
    EXPECT_TRUE(LastReportHas("Light index out of range"));
    // A refused index must be stopped before the device, whether it comes from a define or an
    // enable call.
    EXPECT_EQ(device->CountCalls(RecordedCallKind::SetLight) + device->CountCalls(RecordedCallKind::LightEnable), 0);
    Error_SetLastText("");
    RValue& result = call("draw_light_get", {N(8)});
    EXPECT_TRUE(LastReportHas("draw_light_get() - light index out of range"));
    // On a bad index the getter leaves its result without an array, so a script cannot count on
    // seven numbers.
    EXPECT_FALSE(is_array(result));
    call("draw_light_get", {});
    EXPECT_TRUE(LastReportHas("draw_light_get() - wrong number of arguments - should take light index"));
    EXPECT_TRUE(errors.Messages().empty());
}

// Scaling a vector of length zero to unit length would divide by zero and spread NaN into the copy
// and the device. The direction must stay zero in both instead.
TEST_F(LightBuiltinsTest, ADirectionWithoutLengthStaysFinite) {
    call("draw_light_define_direction", {N(0), N(0), N(0), N(0), N(0xFFFFFF)});
    for (double value : Numbers(call("draw_light_get", {N(0)}))) EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(Numbers(call("draw_light_get", {N(0)}))[4], 0.0);
    for (float d : device->Light(0).direction) EXPECT_EQ(d, 0.0f);
}

} // namespace
