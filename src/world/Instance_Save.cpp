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

void CInstance::Serialise(IBuffer* buffer) {
    if (buffer == nullptr) return;
    // The box is written as it stands now, not as it was last made: an instance that moved since
    // (one without a sprite, a deactivated one) has not had it remade by any test.
    Collision_EnsureBox(this);
    RecordWriter w(buffer);
    w.S32(id);
    w.Flag(deactivated);
    w.S32(object_index);
    w.S32(sprite_index);
    for (float v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) w.F32(v);
    w.U32(image_blend);
    w.S32(mask_index);
    w.F32(depth);
    w.Flag(precise_mask);
    for (float v : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity_direction, gravity,
                    hspeed, vspeed}) {
        w.F32(v);
    }
    for (int32_t v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) w.S32(v);
    w.Flag(visible);
    w.Flag(solid);
    w.Flag(persistent);
    for (int32_t a : alarm) w.S32(a);
    w.Flag(marked);
    w.S32(path_index);
    for (float v : {path_position, path_positionprevious, path_speed, path_scale, path_orientation}) w.F32(v);
    w.S32(path_endaction);
    w.F32(path_xstart);
    w.F32(path_ystart);
    w.S32(timeline_index);
    for (float v : {timeline_positionprevious, timeline_position, timeline_speed}) w.F32(v);
    w.Flag(timeline_running);
    w.Flag(timeline_loop);
    w.Flag(outside_room);
    w.S32(layer);

    BufferValueStream stream(buffer);
    if (m_variables != nullptr) m_variables->Serialise(stream);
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
    id = r.S32();
    deactivated = r.Flag();
    int32_t objectIndex = r.S32();
    if (!r.ok) return false;
    // A record naming an object the game does not have is damaged.
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(objectIndex) == nullptr) return false;
    SetObject(objectIndex, addToLists && !deactivated);
    sprite_index = r.S32();
    image_index = r.F32();
    image_speed = r.F32();
    image_xscale = r.F32();
    image_yscale = r.F32();
    image_angle = r.F32();
    image_alpha = r.F32();
    image_blend = r.U32();
    mask_index = r.S32();
    depth = r.F32();
    precise_mask = r.Flag();
    for (float* field : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction,
                         &gravity_direction, &gravity, &hspeed, &vspeed}) {
        *field = r.F32();
    }
    for (int32_t* field : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *field = r.S32();
    visible = r.Flag();
    solid = r.Flag();
    persistent = r.Flag();
    for (int32_t& a : alarm) a = r.S32();
    marked = r.Flag();
    path_index = r.S32();
    for (float* field : {&path_position, &path_positionprevious, &path_speed, &path_scale, &path_orientation}) {
        *field = r.F32();
    }
    path_endaction = r.S32();
    path_xstart = r.F32();
    path_ystart = r.F32();
    timeline_index = r.S32();
    for (float* field : {&timeline_positionprevious, &timeline_position, &timeline_speed}) *field = r.F32();
    timeline_running = r.Flag();
    timeline_loop = r.Flag();
    outside_room = r.Flag();
    layer = r.S32();
    bbox_dirty = 1;
    if (!r.ok) return false;

    BufferValueStream stream(buffer);
    if (m_variables != nullptr && !m_variables->DeSerialise(stream)) return false;
    if (m_slotCount <= 0) return true;
    int32_t stored = r.S32();
    if (!r.ok || stored < 0) return false;
    if (stored != m_slotCount) g_DebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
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
