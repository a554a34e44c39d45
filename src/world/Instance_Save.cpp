// The saved-game record of an instance: its fields as typed buffer values in a fixed order
// (flags as s32 0 or 1), then its variable list and its slot values in the value
// serialisation. Reading takes the same sequence; every read is checked, so a short or
// damaged record stops with the fields read so far.
#include "world/Instance_Class.h"

#include "core/Console_Output.h"
#include "core/Value_Serialise.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"

#include <cstdlib>
#include <cstring>

namespace {

// The value serialisation over a buffer's typed writes and reads.
class BufferValueStream final : public IValueStream {
public:
    explicit BufferValueStream(IBuffer* buffer) : m_buffer(buffer) {}
    bool WriteS32(int32_t n) override { return m_buffer->Write(eBuffer_S32, BufferNumber(n)) == kBufferOk; }
    bool WriteF64(double n) override { return m_buffer->Write(eBuffer_F64, BufferNumber(n)) == kBufferOk; }
    bool WriteU64(uint64_t n) override {
        return m_buffer->Write(eBuffer_U64, BufferInteger64(static_cast<int64_t>(n))) == kBufferOk;
    }
    bool WriteString(const char* text) override {
        return m_buffer->Write(eBuffer_String, BufferText(text != nullptr ? text : "\x04")) == kBufferOk;
    }
    bool ReadS32(int32_t& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_S32, out) != kBufferOk) return false;
        n = static_cast<int32_t>(out.number);
        return true;
    }
    bool ReadF64(double& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_F64, out) != kBufferOk) return false;
        n = out.number;
        return true;
    }
    bool ReadU64(uint64_t& n) override {
        BufferValueOut out;
        if (m_buffer->Read(eBuffer_U64, out) != kBufferOk) return false;
        n = out.kind == BufferValueOut::Kind::Int64 ? static_cast<uint64_t>(out.integer) : static_cast<uint64_t>(out.number);
        return true;
    }
    char* ReadString() override { return m_buffer->ReadString(); }
    size_t BytesLeft() const override {
        int left = m_buffer->GetUsedSize() - m_buffer->GetPosition();
        return left > 0 ? static_cast<size_t>(left) : 0;
    }

private:
    IBuffer* m_buffer;
};

class RecordWriter {
public:
    explicit RecordWriter(IBuffer* buffer) : m_buffer(buffer) {}
    void S32(int32_t v) { m_buffer->Write(eBuffer_S32, BufferNumber(v)); }
    void U32(uint32_t v) { m_buffer->Write(eBuffer_U32, BufferInteger64(v)); }
    void F32(float v) { m_buffer->Write(eBuffer_F32, BufferNumber(v)); }
    void Flag(uint8_t v) { S32(v != 0 ? 1 : 0); }

private:
    IBuffer* m_buffer;
};

class RecordReader {
public:
    explicit RecordReader(IBuffer* buffer) : m_buffer(buffer) {}
    bool ok = true;
    int32_t S32() { return static_cast<int32_t>(Number(eBuffer_S32)); }
    uint32_t U32() {
        BufferValueOut out;
        if (!Read(eBuffer_U32, out)) return 0;
        return out.kind == BufferValueOut::Kind::Int64 ? static_cast<uint32_t>(out.integer)
                                                       : static_cast<uint32_t>(out.number);
    }
    float F32() { return static_cast<float>(Number(eBuffer_F32)); }
    uint8_t Flag() { return S32() != 0 ? 1 : 0; }

private:
    bool Read(int type, BufferValueOut& out) {
        if (!ok) return false;
        ok = m_buffer->Read(type, out) == kBufferOk;
        return ok;
    }
    double Number(int type) {
        BufferValueOut out;
        return Read(type, out) ? out.number : 0.0;
    }
    IBuffer* m_buffer;
};

} // namespace

void CInstance::Serialise(IBuffer* buffer) {
    if (buffer == nullptr) return;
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

void CInstance::Deserialise(IBuffer* buffer, bool addToLists) {
    if (buffer == nullptr) return;
    RecordReader r(buffer);
    id = r.S32();
    deactivated = r.Flag();
    int32_t objectIndex = r.S32();
    if (!r.ok) return;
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
    if (!r.ok) return;

    BufferValueStream stream(buffer);
    if (m_variables != nullptr && !m_variables->DeSerialise(stream)) return;
    if (m_slotCount <= 0) return;
    int32_t stored = r.S32();
    if (!r.ok || stored < 0) return;
    if (stored != m_slotCount) g_DebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    for (int32_t slot = 0; slot < stored; ++slot) {
        RValue value = make_undefined();
        if (!RValue_DeSerialise(value, stream)) {
            RValue_Free(value);
            return;
        }
        RValue* target = GetSlotRef(slot);
        if (target != nullptr) RValue_Assign(*target, value);
        RValue_Free(value);
    }
}
