// The buffer table: slot reuse, growth, the kinds a buffer is made with, and ids checked
// before every use.
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Value_TestSupport.h"
#include "ds/Buffer_Table.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {
// Frees the table around each test, so ids start again at 0 and the table length at 0. The error
// state is global too and is reset with it.
class BufferTable : public ::testing::Test {
protected:
    void SetUp() override {
        Buffer_FreeTable();
        Error_ResetState();
        g_ErrorState.headless = true;
    }
    void TearDown() override {
        Buffer_FreeTable();
        Error_ResetState();
    }
};
} // namespace

TEST_F(BufferTable, IdsTakeTheLowestFreeSlot) {
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 0);
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 1);
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 2);
    // Deleting 1 leaves a hole between 0 and 2, and the next buffer fills it instead of taking 3.
    // With 0 and 2 both free, the lower one goes first whatever the order of deletion.
    Buffer_Delete(1);
    EXPECT_EQ(Buffer_Get(1), nullptr);
    EXPECT_EQ(Buffer_Create(8, eBuffer_Grow, 1), 1) << "the emptied slot is reused";
    EXPECT_EQ(Buffer_Get(1)->GetSize(), 8);
    Buffer_Delete(0);
    Buffer_Delete(2);
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 0);
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 2);
}

TEST_F(BufferTable, ABufferMadeInAReusedSlotHasANewSerial) {
    const int first = Buffer_Create(4, eBuffer_Fixed, 1);
    const int second = Buffer_Create(4, eBuffer_Fixed, 1);
    // An id alone can't tell a buffer from a later one in the same slot, but the pair of id and
    // serial can. Serial 0 is kept for "no buffer".
    const uint64_t firstSerial = Buffer_Serial(first);
    EXPECT_NE(firstSerial, 0u);
    EXPECT_NE(Buffer_Serial(second), firstSerial);
    Buffer_Delete(first);
    EXPECT_EQ(Buffer_Serial(first), 0u) << "an empty slot has none";
    const int again = Buffer_Create(4, eBuffer_Fixed, 1);
    ASSERT_EQ(again, first) << "the slot is reused";
    EXPECT_NE(Buffer_Serial(again), firstSerial) << "but the buffer in it is another one";
    EXPECT_NE(Buffer_Serial(again), 0u);
    // Ids out of the table have none either, and a table emptied and made again gives no serial twice.
    EXPECT_EQ(Buffer_Serial(-1), 0u);
    // The table length is the first id past the last slot.
    EXPECT_EQ(Buffer_Serial(Buffer_TableLength()), 0u);
    const uint64_t before = Buffer_Serial(again);
    // Freeing the table must not restart the serial count, or an old id and serial could match a
    // new buffer.
    Buffer_FreeTable();
    EXPECT_GT(Buffer_Serial(Buffer_Create(4, eBuffer_Fixed, 1)), before);
}

TEST_F(BufferTable, TableDoublesWhenFull) {
    EXPECT_EQ(Buffer_TableLength(), 0);
    // The first buffer brings the table from no slots to 32, ids 0 to 31. The next one finds it
    // full, so the length doubles to 64 and the buffer gets id 32.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(Buffer_Create(1, eBuffer_Fixed, 1), i);
    EXPECT_EQ(Buffer_TableLength(), 32);
    EXPECT_EQ(Buffer_Create(1, eBuffer_Fixed, 1), 32);
    EXPECT_EQ(Buffer_TableLength(), 64);
    Buffer_Delete(5);
    // Only finds a free slot and does not reserve it, so two calls in a row give the same index.
    EXPECT_EQ(Buffer_AllocIndex(), 5);
    EXPECT_EQ(Buffer_AllocIndex(), 5) << "the slot is not taken until a buffer is stored";
}

TEST_F(BufferTable, KindsMakeTheirClass) {
    const int fast = Buffer_Create(4, eBuffer_Fast, 1);
    const int wrap = Buffer_Create(4, eBuffer_Wrap, 8);
    const int vbuffer = Buffer_Create(4, eBuffer_VBuffer, 1);
    // typeid on the dereferenced pointer compares the exact dynamic class, so a subclass would not
    // pass.
    EXPECT_EQ(typeid(*Buffer_Get(fast)), typeid(Buffer_Fast));
    EXPECT_EQ(typeid(*Buffer_Get(wrap)), typeid(Buffer_Standard));
    EXPECT_EQ(Buffer_Get(wrap)->GetAlignment(), 8);
    EXPECT_EQ(Buffer_Get(vbuffer)->GetType(), eBuffer_VBuffer);
}

TEST_F(BufferTable, UnknownKindIsFatalAndTakesNoSlot) {
    // The kind has to be checked before a slot is used: after three refused calls the next buffer
    // still gets id 0.
    for (int kind : {5, -1, 1000}) {
        ErrorCapture errors;
        EXPECT_EQ(Buffer_Create(4, kind, 1), -1) << kind;
        EXPECT_EQ(errors.Only(),
                  "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                  "buffer_vbuffer");
    }
    EXPECT_EQ(Buffer_Create(4, eBuffer_Fixed, 1), 0);
}

TEST_F(BufferTable, BadIdsNameNothing) {
    Buffer_Create(4, eBuffer_Fixed, 1);
    // With one buffer made, the table has 32 slots: 1 and 31 are inside it but empty, 32 is the
    // first id outside, and the extremes test the bounds check. Deleting such an id must leave
    // buffer 0 alone.
    for (int id : {-1, 1, 31, 32, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(Buffer_Get(id), nullptr) << id;
        Buffer_Delete(id); // out of range: nothing happens
    }
    EXPECT_NE(Buffer_Get(0), nullptr);
}

TEST_F(BufferTable, WriteValueChecksTheId) {
    const int id = Buffer_Create(2, eBuffer_Fixed, 1);
    // Returns 0 on success. The value 0x1234 is stored low byte first, so byte 0 holds 0x34.
    EXPECT_EQ(Buffer_WriteValue(id, eBuffer_U16, BufferNumber(0x1234)), 0);
    EXPECT_EQ(Buffer_Get(id)->GetData()[0], 0x34);
    ConsoleCapture console;
    EXPECT_EQ(Buffer_WriteValue(7, eBuffer_U8, BufferNumber(1)), -1);
    EXPECT_NE(console.error.text.find("Illegal Buffer Index"), std::string::npos);
}

TEST_F(BufferTable, CreateFromMemoryWrapsGivenBytes) {
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(3));
    bytes[0] = 7;
    // The buffer uses the given block itself, not a copy, as the pointer comparison shows. Passing
    // true hands over ownership, so the block must come from MEM_ALLOC and must not be used after
    // the delete.
    const int id = Buffer_CreateFromMemory(bytes, 3, true);
    IBuffer* buffer = Buffer_Get(id);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetData(), bytes);
    EXPECT_EQ(buffer->GetType(), eBuffer_Fixed);
    EXPECT_EQ(buffer->GetSize(), 3);
    Buffer_Delete(id); // frees the owned bytes (the leak checker would see them otherwise)
}
