// The saved-game record: field order and types, a round trip, a deactivated instance staying
// off its object's lists, the slot-count mismatch warning, and when the variable list is part
// of the record.
#include "world/Instance_TestObjects.h"

#include "ds/Buffer_Object.h"
#include "support/Console_Capture.h"

#include <cstring>
#include <memory>

namespace {

// Each test writes a CInstance into a byte buffer with Serialise, rewinds it with Seek, and then
// either reads the raw values one by one or loads them into a second instance with Deserialise.
// The fixture adds one growing buffer to the object table and room lists of InstanceWorld. Writing
// and reading share a single buffer position, so a record must be rewound before it is read. The
// last tests cut a record short or alter it in place, to pin down when loading is refused.
class InstanceSave : public InstanceWorld {
protected:
    std::unique_ptr<Buffer_Standard> buffer = std::make_unique<Buffer_Standard>(64, eBuffer_Grow, 1);
    // Integer and floating results are both folded into a double, so one expected-value table can
    // hold fields of either kind. Every call moves the buffer on, which makes the order of calls
    // part of the check.
    double ReadNumber(int type) {
        BufferValueOut out;
        EXPECT_EQ(buffer->Read(type, out), kBufferOk);
        return out.kind == BufferValueOut::Kind::Int64 ? static_cast<double>(out.integer) : out.number;
    }
};

TEST_F(InstanceSave, RecordStartsWithTheFieldsInOrder) {
    int32_t obj = objects.AddObject("obj");
    // 3.5 and -2 are exact in a 32-bit float, so the values read back can be compared with plain
    // equality.
    CInstance* i = Spawn(obj, 3.5f, -2.0f);
    i->sprite_index = 4;
    i->image_blend = 0x123456;
    i->depth = -7.0f;
    i->bbox_left = 1;
    i->bbox_top = 2;
    i->bbox_right = 3;
    i->bbox_bottom = 4;
    // A box made where the instance stands: the record takes it as it is.
    i->bbox_dirty = 0;
    i->Serialise(buffer.get());
    buffer->Seek(0, 0);
    struct Item {
        const char* name;
        int type;
        double value;
    };
    // The expected id 100000 is the first one Spawn hands out, and object_index 0 is the first
    // AddObject result. Both hold only because the fixture starts afresh for each test.
    const Item items[] = {
        {"id", eBuffer_S32, 100000},      {"deactivated", eBuffer_S32, 0},        {"object_index", eBuffer_S32, 0},
        {"sprite_index", eBuffer_S32, 4}, {"image_index", eBuffer_F32, 0},        {"image_speed", eBuffer_F32, 1},
        {"image_xscale", eBuffer_F32, 1}, {"image_yscale", eBuffer_F32, 1},       {"image_angle", eBuffer_F32, 0},
        {"image_alpha", eBuffer_F32, 1},  {"image_blend", eBuffer_U32, 0x123456}, {"mask_index", eBuffer_S32, -1},
        {"depth", eBuffer_F32, -7},       {"precise_mask", eBuffer_S32, 0},       {"x", eBuffer_F32, 3.5},
        {"y", eBuffer_F32, -2},           {"xstart", eBuffer_F32, 3.5},
    };
    for (const Item& item : items) EXPECT_EQ(ReadNumber(item.type), item.value) << item.name;
    // These ten values are not compared, only stepped over to reach the box. Each read must still
    // succeed, so a record that ends here fails.
    for (int k = 0; k < 10; ++k) ReadNumber(eBuffer_F32); // ystart .. vspeed
    // The record pairs the horizontal sides before the vertical ones: left 1, top 2, right 3,
    // bottom 4 come back as 1, 3, 2, 4. Four distinct values make any swap visible.
    const double box[] = {1, 3, 2, 4};                    // left, right, top, bottom
    for (double v : box) EXPECT_EQ(ReadNumber(eBuffer_S32), v);
}

TEST_F(InstanceSave, RoundTripKeepsFieldsAndSlots) {
    int32_t a = objects.AddObject("obj_a");
    int32_t b = objects.AddObject("obj_b");
    CInstance* source = Spawn(b, 10.0f, 20.0f);
    source->SetSpeed(2.5f);
    source->SetDirection(30.0f);
    source->alarm[11] = 8;
    source->timeline_loop = 1;
    source->path_xstart = 4.25f;
    source->layer = 3;
    *source->GetSlotRef(1) = make_real(42.0);
    source->Serialise(buffer.get());

    // The target starts out listed under obj_a with id 1, so the load has to replace its id and
    // object and also move it between the two objects' lists.
    auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 1, a, true);
    buffer->Seek(0, 0);
    EXPECT_TRUE(loaded->Deserialise(buffer.get(), true));
    EXPECT_EQ(loaded->id, source->id);
    EXPECT_EQ(loaded->object_index, b);
    EXPECT_EQ(loaded->x, 10.0f);
    EXPECT_EQ(loaded->speed, source->speed);
    EXPECT_EQ(loaded->direction, source->direction);
    EXPECT_EQ(loaded->hspeed, source->hspeed);
    EXPECT_EQ(loaded->alarm[11], 8);
    EXPECT_EQ(loaded->timeline_loop, 1);
    EXPECT_EQ(loaded->path_xstart, 4.25f);
    EXPECT_EQ(loaded->layer, 3);
    EXPECT_EQ(loaded->GetSlotRef(1)->real, 42.0);
    // Slot 0 was never assigned in the source, so its unset kind has to survive the trip instead
    // of turning into a number.
    EXPECT_EQ(loaded->GetSlotRef(0)->kind, VALUE_UNSET);
    EXPECT_TRUE(objects.objects[static_cast<size_t>(a)].instances.empty());
    // The two entries are the source and the loaded copy. The copy has left obj_a's list, which is
    // why that one is empty.
    EXPECT_EQ(objects.objects[static_cast<size_t>(b)].instances.size(), 2u);
}

TEST_F(InstanceSave, DeactivatedInstanceStaysOffItsObjectsLists) {
    int32_t obj = objects.AddObject("obj");
    CInstance* source = Spawn(obj);
    // Setting the field directly leaves the source in its object's list, so the source is the one
    // entry expected there after the load.
    source->deactivated = 1;
    source->Serialise(buffer.get());
    auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 1, obj, false);
    buffer->Seek(0, 0);
    // The same flag that lists an active instance in the round trip is passed here, so the stored
    // deactivated field alone keeps the copy off the list.
    loaded->Deserialise(buffer.get(), true);
    EXPECT_EQ(loaded->deactivated, 1);
    EXPECT_EQ(objects.objects[0].instances, std::vector<CInstance*>{source});
}

TEST_F(InstanceSave, SlotCountMismatchWarnsAndReadsTheStoredValues) {
    int32_t obj = objects.AddObject("obj");
    // The source is built while the count is 3, so index 2 is its last slot. The count is raised
    // to 6 before the second instance is built, which creates the mismatch.
    Instance_SetSlotCount(3);
    auto source = std::make_unique<CInstance>(0.0f, 0.0f, 1, obj, false);
    *source->GetSlotRef(2) = make_real(5.0);
    source->Serialise(buffer.get());
    Instance_SetSlotCount(6);
    auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 2, obj, false);
    ConsoleCapture capture;
    buffer->Seek(0, 0);
    loaded->Deserialise(buffer.get(), false);
    EXPECT_EQ(capture.debug.text, "WARNING! game_load variable mismatch - unpredictable results!\n");
    EXPECT_EQ(loaded->GetSlotRef(2)->real, 5.0);
    // Ending exactly at the used size shows that the load consumed the three stored slots, not the
    // six the current count would ask for.
    EXPECT_EQ(buffer->GetPosition(), buffer->GetUsedSize());
}

// The variable list belongs to the record in script-object mode, where every instance has one,
// the one read into included. Without script objects a list an instance made on demand is left
// out: its record is the record of an instance without one, and it reads back.
TEST_F(InstanceSave, TheVariableListIsInTheRecordInScriptObjectModeOnly) {
    const int32_t obj = objects.AddObject("obj");
    // The record of `source`, and whether it reads back whole into a new instance, with its slot.
    const auto record = [obj](CInstance& source, bool* readBack) {
        *source.GetSlotRef(7) = make_real(3);
        Buffer_Standard saved(64, eBuffer_Grow, 1);
        source.Serialise(&saved);
        saved.Seek(0, 0);
        auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 2, obj, false);
        *readBack = loaded->Deserialise(&saved, false) && saved.GetPosition() == saved.GetUsedSize() &&
                    loaded->GetSlotRef(7)->real == 3;
        // Building the string with an explicit size keeps zero bytes, so comparing two strings
        // compares the whole records.
        return std::string(reinterpret_cast<const char*>(saved.GetData()), static_cast<size_t>(saved.GetUsedSize()));
    };
    bool readBack = false;
    CInstance plain(0.0f, 0.0f, 1, obj, false);
    const std::string without = record(plain, &readBack);
    EXPECT_TRUE(readBack);
    // Same position, id and object as `plain`, so the variable list is the only difference that
    // could show up in the bytes.
    CInstance listed(0.0f, 0.0f, 1, obj, false);
    ASSERT_NE(listed.EnsureVariables(), nullptr);
    EXPECT_EQ(record(listed, &readBack), without);
    EXPECT_TRUE(readBack);

    // The destructor switches the mode back even when an ASSERT leaves the test early. `scripted`
    // is declared later and so is destroyed first, while the mode is still on.
    struct ScriptObjects {
        ScriptObjects() { ObjectBase_SetScriptObjectMode(true); }
        ~ScriptObjects() { ObjectBase_SetScriptObjectMode(false); }
    } scriptObjects;
    CInstance scripted(0.0f, 0.0f, 1, obj, false);
    ASSERT_NE(scripted.Variables(), nullptr);
    const std::string with = record(scripted, &readBack);
    EXPECT_TRUE(readBack);
    ASSERT_EQ(with.size(), without.size() + 4) << "the list's count of variables, 0";
    // Starting from -1 means the 0 expected below can only have come from the record, at byte 64 *
    // 4 = 256.
    int32_t count = -1;
    std::memcpy(&count, with.data() + (64 * 4), 4);
    EXPECT_EQ(count, 0);
}

TEST_F(InstanceSave, ShortRecordStopsWithoutReadingPastTheEnd) {
    int32_t obj = objects.AddObject("obj");
    CInstance* source = Spawn(obj, 9.0f, 9.0f);
    source->Serialise(buffer.get());
    int full = buffer->GetUsedSize();
    // The cuts leave nothing, the id and deactivated flag only (8 bytes), the ten fields through
    // image_alpha (40 bytes), and all but the last four bytes.
    for (int cut : {0, 8, 40, full - 4}) {
        // A cut of 0 still gets a one-byte buffer, too small for the first four-byte field. The
        // fixed type keeps the buffer from growing to satisfy a read.
        auto shortBuffer = std::make_unique<Buffer_Standard>(cut > 0 ? cut : 1, eBuffer_Fixed, 1);
        if (cut > 0) buffer->CopyTo(0, cut, shortBuffer.get(), 0);
        auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 1, obj, false);
        EXPECT_FALSE(loaded->Deserialise(shortBuffer.get(), false)) << cut;
        EXPECT_LE(shortBuffer->GetPosition(), cut > 0 ? cut : 1) << cut;
    }
}

TEST_F(InstanceSave, RecordNamingAMissingObjectIsRefused) {
    int32_t obj = objects.AddObject("obj");
    CInstance* source = Spawn(obj);
    source->Serialise(buffer.get());
    // Two four-byte fields put the object index at byte 8. The table holds only object 0, so 57
    // names nothing.
    buffer->Poke(8, eBuffer_S32, BufferNumber(57)); // the object index follows id and flag
    auto loaded = std::make_unique<CInstance>(0.0f, 0.0f, 1, obj, false);
    buffer->Seek(0, 0);
    EXPECT_FALSE(loaded->Deserialise(buffer.get(), true));
    EXPECT_EQ(objects.objects[0].instances, std::vector<CInstance*>{source});
}

} // namespace
