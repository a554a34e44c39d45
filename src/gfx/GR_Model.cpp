/*
 * Draws models by replaying their command list once into a recorder and then drawing that
 * recorder. CModel3D::Draw resolves the texture value, looks for a recorder made for it, drops one
 * whose texture record has changed, recolours one made in another draw colour, and calls Record
 * when none is left. Record installs the new recorder as the current 3D recorder for the length of
 * the replay, so the GR_3D calls in Replay fill it. Recorders form a doubly linked list owned by
 * the model, and the models belong to one table that the free functions share.
 */
#include "gfx/GR_Model.h"

#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"

#include <cmath>

namespace {

// The index is the model's id. A destroyed model leaves a null slot, so the other ids keep their
// meaning and loops over the table must expect null.
std::vector<CModel3D*> g_Models;

float F(const SModelCommand& c, int i) {
    return c.values[i].number;
}
int32_t I(const SModelCommand& c, int i) {
    return c.values[i].integer;
}

// A primitive kind stored as a float, rounded to the nearest integer; 0 (no kind) when it is no
// number an integer can hold.
int32_t KindOf(float value) {
    // The bound lies just under 2^31, so the rounded value fits 32 bits; 4.4 gives 4, while 3e9,
    // infinity and NaN give 0.
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? int32_t(std::lrint(value)) : 0;
}

// Runs one command through the 3D primitive operations; true when it takes the draw colour.
bool Replay(const SModelCommand& c, int64_t texture) {
    switch (c.kind) {
    case kModelPrimBegin:
        // The texture is handed over here and to the ready-made shapes; the vertex commands pass
        // none.
        GR_3D_PrimBegin(KindOf(F(c, 0)), texture);
        return false;
    case kModelPrimEnd:
        GR_3D_PrimEnd();
        return false;
    case kModelVertex:
        GR_3D_Vertex(F(c, 0), F(c, 1), F(c, 2));
        return true;
    case kModelVertexColour:
        GR_3D_VertexColour(F(c, 0), F(c, 1), F(c, 2), uint32_t(I(c, 3)), F(c, 4));
        return false;
    case kModelVertexTexture:
        GR_3D_VertexTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4));
        return true;
    case kModelVertexTextureColour:
        GR_3D_VertexTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), uint32_t(I(c, 5)), F(c, 6));
        return false;
    case kModelVertexNormal:
        GR_3D_VertexNormal(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5));
        return true;
    case kModelVertexNormalColour:
        GR_3D_VertexNormalColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), uint32_t(I(c, 6)), F(c, 7));
        return false;
    case kModelVertexNormalTexture:
        GR_3D_VertexNormalTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7));
        return true;
    case kModelVertexNormalTextureColour:
        GR_3D_VertexNormalTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7),
                                        uint32_t(I(c, 8)), F(c, 9));
        return false;
    case kModelBlock:
        GR_3D_DrawBlock(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        return true;
    case kModelCylinder:
        // Slot 8 is a flag, with anything but 0 counting as true, and slot 9 goes on as a whole
        // number.
        GR_3D_DrawCylinder(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7),
                           I(c, 8) != 0, I(c, 9));
        return true;
    case kModelCone:
        GR_3D_DrawCone(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7), I(c, 8) != 0,
                       I(c, 9));
        return true;
    case kModelEllipsoid:
        GR_3D_DrawEllipsoid(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7), I(c, 8));
        return true;
    case kModelWall:
        GR_3D_DrawWall(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        return true;
    case kModelFloor:
        GR_3D_DrawFloor(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7));
        return true;
    default:
        return false; // kinds the format does not know are passed over
    }
}

} // namespace

// The text reader and writer choose the union member by this table and Replay reads by the same
// positions, so a new command kind needs both changed together. If a cylinder's slot 9 were stored
// as the float 1.0, Replay would read its bits as 1065353216.
bool ModelCommand_IsInteger(int32_t kind, int32_t index) {
    switch (kind) {
    case kModelVertexColour:
        return index == 3;
    case kModelVertexTextureColour:
        return index == 5;
    case kModelVertexNormalColour:
        return index == 6;
    case kModelVertexNormalTextureColour:
        return index == 8;
    case kModelCylinder:
    case kModelCone:
        return index == 8 || index == 9;
    case kModelEllipsoid:
        return index == 8;
    default:
        return false;
    }
}

CModel3D::~CModel3D() {
    FreeRecorders();
}

void CModel3D::AddCommand(const SModelCommand& command) {
    m_commands.push_back(command);
}

void CModel3D::Clear() {
    m_commands.clear();
    // clear() alone keeps the vector's memory; this asks for it to be given back.
    m_commands.shrink_to_fit();
    FreeRecorders();
}

void CModel3D::FreeRecorders() {
    while (m_first) {
        GraphicsRecorder* recorder = m_first;
        // The link is read before the delete, because it lives inside the recorder.
        m_first = recorder->next;
        delete recorder;
    }
    // Without this Record would link the next recorder behind a deleted one.
    m_last = nullptr;
}

int32_t CModel3D::RecorderCount() const {
    int32_t count = 0;
    for (const GraphicsRecorder* r = m_first; r; r = r->next) ++count;
    return count;
}

void CModel3D::ReleaseDevice() {
    for (GraphicsRecorder* r = m_first; r; r = r->next) r->ReleaseDevice();
}

GraphicsRecorder* CModel3D::Record(int64_t texture, int32_t textureId, const STexture* record) {
    auto* recorder = new GraphicsRecorder;
    // Bit 0 is cleared here and in Draw alike, so two colours that differ in that bit alone count
    // as the same.
    recorder->colourKey = GR_Draw_GetDeviceColour() & ~1u;
    recorder->textureValue = texture;
    recorder->textureId = textureId;
    recorder->textureRecord = record;
    recorder->previous = m_last;
    if (m_last)
        m_last->next = recorder;
    else
        m_first = recorder;
    m_last = recorder;
    // The recorder in use before is put back after the replay, so later 3D primitives don't land
    // in this model's recorder.
    GraphicsRecorder* outer = GR_3D_Recorder();
    GR_3D_SetRecorder(recorder);
    bool usesDrawColour = false;
    // |= on a bool doesn't stop early, so the commands after the first one that takes the draw
    // colour are still replayed.
    for (const SModelCommand& command : m_commands) usesDrawColour |= Replay(command, texture);
    if (!usesDrawColour) recorder->colourKey = 0;
    GR_3D_SetRecorder(outer);
    return recorder;
}

void CModel3D::Draw(float x, float y, float z, int64_t texture) {
    TextureValue value = GR_TextureValue_ResolveOrError(texture);
    if (value.kind == TextureValueKind::Illegal) return;
    const int32_t textureId = value.kind == TextureValueKind::None ? -1 : value.texture;
    const STexture* record = GR_Texture_Get(textureId);
    // The search goes by the script value, not the resolved id, so two values that resolve to one
    // texture get a recorder each.
    GraphicsRecorder* recorder = m_first;
    while (recorder && recorder->textureValue != texture) recorder = recorder->next;
    // A recorder made for a texture id stays valid while the id names the same texture record.
    if (recorder && value.kind == TextureValueKind::Texture && recorder->textureRecord != record) {
        (recorder->previous ? recorder->previous->next : m_first) = recorder->next;
        (recorder->next ? recorder->next->previous : m_last) = recorder->previous;
        // The two assignments above have closed the list round it, also when it was the first or
        // last. The null below then leads to a new recording.
        delete recorder;
        recorder = nullptr;
    }
    if (recorder) {
        uint32_t colour = GR_Draw_GetDeviceColour() & ~1u;
        if (recorder->colourKey != colour) recorder->ReplaceColour(colour);
    } else {
        recorder = Record(texture, textureId, record);
    }
    recorder->Draw(x, y, z);
}

int32_t Model3D_Create() {
    // The lowest free slot is taken first: with slots 0 and 2 in use, the new model gets id 1.
    for (size_t i = 0; i < g_Models.size(); ++i)
        if (!g_Models[i]) {
            g_Models[i] = new CModel3D;
            return int32_t(i);
        }
    g_Models.push_back(new CModel3D);
    return int32_t(g_Models.size() - 1);
}

void Model3D_Destroy(int32_t id) {
    CModel3D* model = Model3D_Get(id);
    if (!model) return;
    delete model;
    // The slot is emptied, not erased, since erasing would shift the ids of later models.
    g_Models[size_t(id)] = nullptr;
}

CModel3D* Model3D_Get(int32_t id) {
    return id >= 0 && size_t(id) < g_Models.size() ? g_Models[size_t(id)] : nullptr;
}

void Model3D_ReleaseDeviceAll() {
    for (CModel3D* model : g_Models)
        if (model) model->ReleaseDevice();
}

void Model3D_DestroyAll() {
    for (CModel3D* model : g_Models) delete model;
    // Ids start again from 0 after this.
    g_Models.clear();
}
