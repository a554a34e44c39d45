// The saved-game record of an instance: its fields as typed buffer values in a fixed order
// (flags as s32 0 or 1), then its variable list and its slot values in the value
// serialisation. Reading takes the same sequence; every read is checked, so a short or
// damaged record stops with the fields read so far and answers false.
#include "world/Instance_Class.h"

#include "core/Console_Output.h"
#include "world/Collision_Instance.h"
#include "world/Game_Save_Stream.h"
#include "world/Instance_Objects.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The fields after the record's head (id, deactivated flag, object index), in saved order, up
// to the layer id, which ends the typed values.
template <typename A, RecordOf<CInstance> Instance>
void InstanceWalk(A& a, Instance& i) {
    a.S32(i.sprite_index);
    for (auto* v : {&i.image_index, &i.image_speed, &i.image_xscale, &i.image_yscale, &i.image_angle, &i.image_alpha})
        a.F32(*v);
    a.U32(i.image_blend);
    a.S32(i.mask_index);
    a.F32(i.depth);
    a.Flag(i.precise_mask);
    for (auto* v : {&i.x, &i.y, &i.xstart, &i.ystart, &i.xprevious, &i.yprevious, &i.direction, &i.speed, &i.friction,
                    &i.gravity_direction, &i.gravity, &i.hspeed, &i.vspeed}) {
        a.F32(*v);
    }
    for (auto* v : {&i.bbox_left, &i.bbox_right, &i.bbox_top, &i.bbox_bottom}) a.S32(*v);
    a.Flag(i.visible);
    a.Flag(i.solid);
    a.Flag(i.persistent);
    for (auto& alarm : i.alarm) a.S32(alarm);
    a.Flag(i.marked);
    a.S32(i.path_index);
    for (auto* v : {&i.path_position, &i.path_positionprevious, &i.path_speed, &i.path_scale, &i.path_orientation})
        a.F32(*v);
    a.S32(i.path_endaction);
    a.F32(i.path_xstart);
    a.F32(i.path_ystart);
    a.S32(i.timeline_index);
    for (auto* v : {&i.timeline_positionprevious, &i.timeline_position, &i.timeline_speed}) a.F32(*v);
    a.Flag(i.timeline_running);
    a.Flag(i.timeline_loop);
    a.Flag(i.outside_room);
}

// The variable list is part of the record in script-object mode, where every instance has one,
// the instance a record is read into included. Without script objects an instance makes one on
// demand for values beyond its slots; the instance read back has none, so such a list is not
// written (its values are not kept), and the record reads back.
bool SavedVariableList(const CVariableList* list) {
    return ObjectBase_ScriptObjectMode() && list != nullptr;
}

} // namespace

void CInstance::Serialise(IBuffer* buffer) {
    Serialise(buffer, layer);
}

void CInstance::Serialise(IBuffer* buffer, int32_t layer_id) {
    if (buffer == nullptr) return;
    // The box is written as it stands now, not as it was last made: an instance that moved since
    // (one without a sprite, a deactivated one) has not had it remade by any test.
    Collision_EnsureBox(this);
    RecordWriter w(buffer);
    RecordWriteArchive a(w);
    w.S32(id);
    w.Flag(deactivated);
    w.S32(object_index);
    InstanceWalk(a, std::as_const(*this));
    w.S32(layer_id);

    BufferValueStream stream(buffer);
    if (SavedVariableList(m_variables)) m_variables->Serialise(stream);
    if (m_slotCount > 0) {
        w.S32(m_slotCount);
        for (int32_t slot = 0; slot < m_slotCount; ++slot) {
            RValue* value = GetSlotRef(slot);
            RValue_Serialise(*value, stream);
        }
    }
}

bool CInstance::Deserialise(IBuffer* buffer, bool addToLists) {
    if (buffer == nullptr) return false;
    RecordReader r(buffer);
    RecordReadArchive a(r);
    id = r.S32();
    deactivated = r.Flag();
    int32_t objectIndex = r.S32();
    if (!r.ok) return false;
    // A record naming an object the game does not have is damaged.
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(objectIndex) == nullptr) return false;
    SetObject(objectIndex, addToLists && !deactivated);
    InstanceWalk(a, *this);
    layer = r.S32();
    bbox_dirty = 1;
    if (!r.ok) return false;

    BufferValueStream stream(buffer);
    if (SavedVariableList(m_variables) && !m_variables->DeSerialise(stream)) return false;
    if (m_slotCount <= 0) return true;
    int32_t stored = r.S32();
    if (!r.ok || stored < 0) return false;
    if (stored != m_slotCount)
        g_DebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    for (int32_t slot = 0; slot < stored; ++slot) {
        RValue value = make_undefined();
        if (!RValue_DeSerialise(value, stream)) {
            RValue_Free(value);
            return false;
        }
        RValue* target = GetSlotRef(slot);
        if (target != nullptr) RValue_Assign(*target, value);
        RValue_Free(value);
    }
    return true;
}
