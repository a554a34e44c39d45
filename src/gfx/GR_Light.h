// Lights: the fixed-function lights and material of the device, and the program's own copy of
// every light's parameters, the ambient colour and the lighting switch, from which the light
// getters answer and which shaders receive as their light uniforms.
//
// The device side takes a light index modulo 8. The copy is written only by the light
// built-ins: nothing resets it, not the GPU state record and not a room change.
#pragma once

#include <cstdint>

constexpr int32_t kLightCount = 8;

enum LightKind : int32_t {
    kLightDirectional = 0,
    kLightPoint = 1,
};

// One light as the built-ins keep it; colours are 0..1, an unset light is all zero.
struct SLightEntry {
    int32_t type = kLightDirectional;
    float enabled = 0.0f;    // 1 or 0
    float colour[4] = {};    // red, green, blue, alpha
    float position[4] = {};  // x, y, z, range of a point light
    float direction[4] = {}; // towards a directional light (the negated unit direction) and 1
};

struct SLightState {
    SLightEntry lights[kLightCount];
    int32_t ambient = -1;  // script colour as given
    bool lighting = false; // the lighting switch of the built-ins
};
extern SLightState g_Lights;

// --- device side (colours are script colours 0x00BBGGRR) -----------------------------------------
// A material of white diffuse, ambient and specular, black emissive and power 1, and the ambient
// state set to the colour.
void GR_Light_DefineAmbient(uint32_t colour);
// A directional light shining along (x, y, z), diffuse the colour's channels / 255, alpha 0.
void GR_Light_DefineDirection(int32_t light, float x, float y, float z, uint32_t colour);
// A point light at (x, y, z) reaching `range`, fading as 1 / (1 + d / range) (no fading for a
// range that is not positive).
void GR_Light_DefinePoint(int32_t light, float x, float y, float z, float range, uint32_t colour);
void GR_Light_Enable(int32_t light, bool on);

// --- the built-ins' operations (index 0..7; the caller checks it) ---------------------------------
void Light_SetAmbient(int32_t colour);
// The direction is normalised; a direction without length gives a light with no direction,
// which lights nothing.
void Light_SetDirectional(int32_t index, float dx, float dy, float dz, uint32_t colour);
void Light_SetPoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_SetEnabled(int32_t index, bool on);
void Light_SetLighting(bool on);
// The colour of an entry as alpha << 24 | blue << 16 | green << 8 | red, each channel the float
// times 255 truncated.
uint32_t Light_PackedColour(const SLightEntry& entry);
