// 3D models: recorded lists of 3D drawing commands (primitive begin and end, vertices with an
// optional colour, texture coordinates and normal, and the ready-made shapes), kept in a table
// whose index is the model's id, saved and loaded in a text format, and drawn at a position with
// a texture. The first draw with a texture replays the commands into a recorder; later draws with
// that texture draw the recorder.
//
// The text format: the line "100", the command count, then one line per command: its kind and
// ten numbers. Lines end at line feeds, carriage returns or zero bytes; empty lines are skipped.
#pragma once

#include "gfx/GR_Model_Recorder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ModelCommandKind : int32_t {
    kModelPrimBegin = 0,
    kModelPrimEnd = 1,
    kModelVertex = 2,
    kModelVertexColour = 3,
    kModelVertexTexture = 4,
    kModelVertexTextureColour = 5,
    kModelVertexNormal = 6,
    kModelVertexNormalColour = 7,
    kModelVertexNormalTexture = 8,
    kModelVertexNormalTextureColour = 9,
    kModelBlock = 10,
    kModelCylinder = 11,
    kModelCone = 12,
    kModelEllipsoid = 13,
    kModelWall = 14,
    kModelFloor = 15,
};

// A command value: a float, or a 32-bit integer for colours, closed flags and step counts.
union ModelValue {
    float number;
    int32_t integer;
};

struct SModelCommand {
    int32_t kind = 0;
    ModelValue values[10] = {};
};

// Whether value `index` (0..9) of a command kind holds an integer.
bool ModelCommand_IsInteger(int32_t kind, int32_t index);

class CModel3D {
public:
    ~CModel3D();

    const std::vector<SModelCommand>& Commands() const { return m_commands; }
    // Adds a command; the recorders are left alone (a model already drawn keeps its picture).
    void AddCommand(const SModelCommand& command);
    // Every command and every recorder goes.
    void Clear();

    // Clears the model, then reads the text format from the bytes. False (the model empty) when
    // the first line is not "100". A count beyond the lines there are reads the lines there are; a
    // command line reads as many of its eleven numbers as it holds, the rest 0 (a line without a
    // kind is passed over).
    bool Parse(const uint8_t* bytes, size_t size);
    // The text form: file lines end in carriage return and line feed with numbers right-aligned in
    // ten characters; buffer lines in a line feed with single spaces. Each line is one string.
    std::vector<std::string> TextLines(bool forFile) const;

    // Draws the model at a position with a texture value (a texture id, -1 or a page entry);
    // an illegal value raises its error and draws nothing.
    void Draw(float x, float y, float z, int64_t texture);
    int32_t RecorderCount() const;
    // The device buffers of every recorder go (the graphics device is shutting down).
    void ReleaseDevice();

private:
    void FreeRecorders();
    GraphicsRecorder* Record(int64_t texture, int32_t textureId, const STexture* record);

    std::vector<SModelCommand> m_commands;
    GraphicsRecorder* m_first = nullptr;
    GraphicsRecorder* m_last = nullptr;
};

// The table: ids are indices; a destroyed model's slot is reused by the next creation.
int32_t Model3D_Create();
void Model3D_Destroy(int32_t id);
CModel3D* Model3D_Get(int32_t id);
void Model3D_ReleaseDeviceAll();
void Model3D_DestroyAll();
