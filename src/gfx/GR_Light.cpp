/*
 * Keeps a copy of the light parameters in g_Lights and passes the same values on to the graphics
 * device. The Light_ setters write the copy first and then call their device half, so the copy is
 * updated even when there is no device. The device halves that set lights, material and ambient
 * colour go through PreparedDevice, which flushes queued drawing so that it still uses the old
 * lighting.
 */
#include "gfx/GR_Light.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"

#include <cmath>

SLightState g_Lights;

namespace {

// 1 / 255 as the light code divides bytes by it.
constexpr float kByteScale = 0.003921568859368563f;

// Red sits in the lowest byte. The top byte of the colour is ignored and alpha comes from the
// caller.
gfx::ColourValue ChannelsOf(uint32_t colour, float alpha) {
    return gfx::ColourValue{float(colour & 0xFF) * kByteScale, float((colour >> 8) & 0xFF) * kByteScale,
                            float((colour >> 16) & 0xFF) * kByteScale, alpha};
}

// Lights change device state outside the state record: what is queued is drawn first.
gfx::GfxDevice* PreparedDevice() {
    gfx::GfxDevice* device = g_Display.device;
    if (device) GR_Batch_Flush();
    return device;
}

int32_t Slot(int32_t light) {
    // The second modulo handles negative indices, for which C++ gives a negative remainder: -1
    // becomes 7, and 9 becomes 1.
    return ((light % kLightCount) + kLightCount) % kLightCount;
}

void SetColour(SLightEntry& entry, uint32_t colour) {
    entry.colour[0] = float(colour & 0xFF) * kByteScale;
    entry.colour[1] = float((colour >> 8) & 0xFF) * kByteScale;
    entry.colour[2] = float((colour >> 16) & 0xFF) * kByteScale;
    entry.colour[3] = 1.0f;
}

// Truncates rather than rounds: 0.5 gives 127.
uint32_t Channel(float value) {
    return uint32_t(int64_t(value * 255.0f));
}

} // namespace

void GR_Light_DefineAmbient(uint32_t colour) {
    gfx::GfxDevice* device = PreparedDevice();
    if (!device) return;
    const gfx::ColourValue white{1.0f, 1.0f, 1.0f, 1.0f};
    gfx::DeviceMaterial material;
    material.diffuse = white;
    material.ambient = white;
    material.specular = white;
    material.emissive = gfx::ColourValue{0.0f, 0.0f, 0.0f, 0.0f};
    material.power = 1.0f;
    device->SetMaterial(material);
    // Swaps red and blue for the device and keeps the top byte: 0x00112233 becomes 0x00332211.
    uint32_t argb = (colour & 0xFF000000u) | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    device->SetRenderState(gfx::RenderState::Ambient, argb);
}

void GR_Light_DefineDirection(int32_t light, float x, float y, float z, uint32_t colour) {
    gfx::GfxDevice* device = PreparedDevice();
    if (!device) return;
    gfx::DeviceLight definition;
    definition.type = gfx::LightType::Directional;
    definition.diffuse = ChannelsOf(colour, 0.0f);
    definition.direction[0] = x;
    definition.direction[1] = y;
    definition.direction[2] = z;
    device->SetLight(Slot(light), definition);
}

void GR_Light_DefinePoint(int32_t light, float x, float y, float z, float range, uint32_t colour) {
    gfx::GfxDevice* device = PreparedDevice();
    if (!device) return;
    gfx::DeviceLight definition;
    definition.type = gfx::LightType::Point;
    definition.diffuse = ChannelsOf(colour, 0.0f);
    definition.position[0] = x;
    definition.position[1] = y;
    definition.position[2] = z;
    definition.range = range;
    definition.attenuation0 = 1.0f;
    // At a distance equal to the range the light has fallen to half: for 200, 1 / (1 + 200 / 200).
    // The test avoids dividing by zero.
    definition.attenuation1 = range > 0.0f ? 1.0f / range : 0.0f;
    device->SetLight(Slot(light), definition);
}

void GR_Light_Enable(int32_t light, bool on) {
    gfx::GfxDevice* device = PreparedDevice();
    if (device) device->LightEnable(Slot(light), on);
}

void Light_SetAmbient(int32_t colour) {
    g_Lights.ambient = colour;
    GR_Light_DefineAmbient(uint32_t(colour));
}

// The device gets the direction the light travels, the copy its negation. For (0, 3, 4) the scale
// is 0.2, the device receives (0, 0.6, 0.8) and the copy holds (0, -0.6, -0.8).
void Light_SetDirectional(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    float scale = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
    // A direction without length has no unit vector: the light keeps a zero direction (and the
    // device lights nothing with it) rather than non-finite numbers.
    if (!std::isfinite(scale)) scale = 0.0f;
    float nx = dx * scale, ny = dy * scale, nz = dz * scale;
    // Indexes the array directly, without the wrapping of Slot, so the index must already be 0..7.
    SLightEntry& entry = g_Lights.lights[index];
    entry.type = kLightDirectional;
    // Negating a zero would store -0.0, so a light without direction gets a plain 0.
    entry.direction[0] = scale != 0.0f ? -nx : 0.0f;
    entry.direction[1] = scale != 0.0f ? -ny : 0.0f;
    entry.direction[2] = scale != 0.0f ? -nz : 0.0f;
    entry.direction[3] = 1.0f;
    // Clears what an earlier point light left in this slot; the enabled flag is kept, so
    // redefining a light does not switch it.
    for (float& p : entry.position) p = 0.0f;
    SetColour(entry, colour);
    GR_Light_DefineDirection(index, nx, ny, nz, colour | 0xFF000000u);
}

void Light_SetPoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    SLightEntry& entry = g_Lights.lights[index];
    entry.type = kLightPoint;
    entry.position[0] = x;
    entry.position[1] = y;
    entry.position[2] = z;
    entry.position[3] = range;
    for (float& d : entry.direction) d = 0.0f;
    SetColour(entry, colour);
    GR_Light_DefinePoint(index, x, y, z, range, colour | 0xFF000000u);
}

void Light_SetEnabled(int32_t index, bool on) {
    g_Lights.lights[index].enabled = on ? 1.0f : 0.0f;
    GR_Light_Enable(index, on);
}

void Light_SetLighting(bool on) {
    g_Lights.lighting = on;
    GR_SetLighting(on);
}

// Reverses SetColour. A light that was set has alpha 255 in the top byte, and one never set gives
// 0.
uint32_t Light_PackedColour(const SLightEntry& entry) {
    return Channel(entry.colour[3]) << 24 | Channel(entry.colour[2]) << 16 | Channel(entry.colour[1]) << 8 |
           Channel(entry.colour[0]);
}
