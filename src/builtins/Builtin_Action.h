// The action library: the action_* built-ins of drag-and-drop object events, as {name,
// function} lists, their fast entries, and the services of other subsystems the actions reach.
//
// Actions read positions, speeds, directions and scales as floats, indices and choices as
// 32-bit integers, flags as bools. Arguments that honour the relative flag add to the current
// value (positions: offset by the calling instance's place) while the relative flag is set;
// sums are formed in double precision and stored as floats. Every event runs with the flag
// cleared (Event_Dispatch.h).
//
// Drawing, sound, dialogs, the window, high scores, input and resource replacement belong to
// other subsystems and are reached through ActionServices. An action whose service is not
// installed raises "<name>: not implemented" as the registration's stub does; the CD actions
// without a CD back end behave as on a machine without a CD drive (nothing plays, nothing is
// present).
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <cstdint>

class CInstance;

// Motion and path actions, and the eight names bound to the action that does nothing.
BuiltinImplList ActionMotion_Builtins();
// Instances, sprites, sounds, rooms, alarms and timelines, messages, game control, resource
// replacement, conditions and code.
BuiltinImplList ActionInstance_Builtins();
// Score, lives, health, captions and the drawing actions.
BuiltinImplList ActionScore_Builtins();
// Particles, CD, cursor, web page, full screen, snapshot and effects.
BuiltinImplList ActionEffect_Builtins();

// ---- fast entries ----------------------------------------------------------------------------

// The nine-character direction picker of action_move.
void Direct_action_move(CInstance* self, const char* directions, float speed);
// Destroy then Clean Up, unless self is already being destroyed.
void Direct_action_kill_object(CInstance* self);
// A new instance (offset by self's place when relative) after its Pre-Create and Create
// events; null with the non-existing-object report.
CInstance* Direct_action_create_object(CInstance* self, int32_t object, float x, float y);
CInstance* Direct_action_create_object_motion(CInstance* self, int32_t object, float x, float y, float speed,
                                              float direction);
void Direct_action_sound(int32_t sound, bool loop);
// Operation 1 a < b, 2 a > b, 3 a <= b, 4 a >= b, else a = b (within the math epsilon).
bool Direct_action_if_variable(const RValue& a, const RValue& b, int32_t operation);

// ---- services of other subsystems ----------------------------------------------------------------

// Whether a sound action found its sound.
enum class ActionSound { Done, Missing };

struct ActionServices {
    // Drawing, in the current draw state (colours 0x00BBGGRR).
    void (*drawText)(float x, float y, const char* text);
    void (*drawTextTransformed)(float x, float y, const char* text, float xscale, float yscale, float angle);
    void (*drawRectangle)(float x1, float y1, float x2, float y2, bool outline);
    void (*drawRectangleColour)(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, bool outline);
    void (*drawEllipse)(float x1, float y1, float x2, float y2, bool outline);
    void (*drawEllipseColour)(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
    void (*drawLine)(float x1, float y1, float x2, float y2);
    void (*drawArrow)(float x1, float y1, float x2, float y2, float size);
    void (*drawHealthbar)(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t minimum,
                          uint32_t middle, uint32_t maximum, int32_t direction, bool showBack, bool showBorder);
    void (*setDrawColour)(uint32_t colour);
    void (*setFont)(int32_t font);
    void (*setHAlign)(int32_t align);
    // The background tiled over the room's area; false when it does not exist.
    bool (*drawBackground)(int32_t background, float x, float y, bool tiled);
    // Draws the room (action_sleep with redraw), then the frame's end and a new frame.
    void (*drawRoom)();
    void (*endFrame)(bool present);
    void (*beginFrame)();
    // Sounds (the audio system, or the legacy sounds).
    ActionSound (*soundPlay)(int32_t sound, bool loop);
    ActionSound (*soundStop)(int32_t sound);
    bool (*soundIsPlaying)(int32_t sound);
    // CD audio; without these there is no CD drive.
    void (*cdPlay)(int32_t first, int32_t last);
    void (*cdStop)();
    void (*cdPause)();
    void (*cdResume)();
    bool (*cdPresent)();
    bool (*cdIsPlaying)();
    // Dialogs and the platform.
    void (*showMessage)(const char* text);
    bool (*showQuestion)(const char* text);
    bool (*showVideo)(const char* file, bool fullScreen, bool loop); // false: not found
    bool (*openWebPage)(const char* address);                        // false: failed
    void (*setFullscreen)(bool on);
    bool (*getFullscreen)();
    void (*drawHighscore)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*clearHighscore)();
    // Mouse device 0: button 1..3 held, released this step; the held button (0 none).
    bool (*mouseDown)(int32_t button);
    bool (*mouseReleased)(int32_t button);
    int32_t (*mouseButton)();
    // Resource replacement: false when the file could not be used.
    bool (*fileExists)(const char* file);
    bool (*spriteReplace)(int32_t sprite, const char* file, int32_t frames);
    bool (*soundExists)(int32_t sound);
    bool (*soundReplace)(int32_t sound, const char* file);
    bool (*backgroundExists)(int32_t background);
    bool (*backgroundReplace)(int32_t background, const char* file);
};

// The action particle system, type and emitter slots back to none (registration, tests).
void Action_ResetParticles();
int32_t Action_ParticleSystem();
// The particle type or emitter in a slot; -1 for an empty slot or a number outside 0..15.
int32_t Action_ParticleTypeSlot(int32_t slot);
int32_t Action_EmitterSlot(int32_t slot);
