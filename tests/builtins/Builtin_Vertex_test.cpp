// Vertex formats and script vertex buffers through their built-ins, drawn on the recording
// device: layouts, the checked writers in any order, growth, drawing through the batch in
// chunks, freezing, buffers made from binary buffers, release mode's unchecked forms, and the
// messages of misuse.
#include "Builtin_D3D_TestSupport.h"

#include "ds/Buffer_Table.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_VertexBuffer.h"
#include "gfx/GR_VertexFormat.h"

#include <cstring>

using gfx::RecordedDraw;

namespace {

// Calls the vertex built-ins by name through the inherited `call` and checks them at three points:
// the format or buffer record behind an id, the error text, and the draws recorded by the device.
// The usual path is Format, then a buffer, then begin, writers and end, then submit, with Drawn
// flushing the batch to make the draws visible. Whether the writers check their input is a global
// switch, so tests that turn checking off turn it on again. The byte swap test at the end needs no
// device and works on a bare format.
class VertexBuiltinsTest : public D3DBuiltinTest {
protected:
    // Buffers and formats live in global tables that outlast a test. They go before the base
    // teardown because frozen buffers and native declarations belong to the device that the base
    // fixture provides.
    void TearDown() override {
        VertexBuffer_DeleteAll();
        VertexFormat_DeleteAll();
        D3DBuiltinTest::TearDown();
    }
    // A finished format of the named adders.
    int32_t Format(std::initializer_list<const char*> adders) {
        // Just one format can be under construction at a time, so begin and end are paired here.
        // The adders are called without arguments, which rules out vertex_format_add_custom.
        call("vertex_format_begin");
        for (const char* adder : adders) call(adder);
        return int32_t(call.Number("vertex_format_end"));
    }
    int32_t Buffer() { return int32_t(call.Number("vertex_create_buffer")); }
    // Writes `count` vertices of position_3d, colour and texcoord: vertex i at (i, 2i, 3i).
    void WriteVertices(int32_t buffer, int32_t format, int32_t count) {
        // The format passed in must hold exactly these three elements. With checking on, a vertex
        // counts once all its elements are written, and vertex_end refuses a half-written one.
        call("vertex_begin", {N(buffer), N(format)});
        for (int32_t i = 0; i < count; ++i) {
            call("vertex_position_3d", {N(buffer), N(i), N(2 * i), N(3 * i)});
            // Script colours keep red in the low byte, so 0x0000FF with alpha 1 is stored as
            // 0xFFFF0000, alpha first and then red.
            call("vertex_colour", {N(buffer), N(0x0000FF), N(1)});
            call("vertex_texcoord", {N(buffer), N(0.5), N(0.25)});
        }
        call("vertex_end", {N(buffer)});
    }
    // Submitted system-memory vertices wait in the batch until it is flushed, so reading the
    // record without the flush could miss them. Frozen buffers bypass the batch and can be read
    // straight from the device.
    std::vector<RecordedDraw> Drawn() {
        GR_Batch_Flush();
        return device->Draws();
    }
};

// Matches the bytes of one vertex of position_3d, colour and texcoord: 12 + 4 + 8 = 24. All
// members are four bytes wide, so there is no padding and a vertex can be copied over it with
// memcpy.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

TEST_F(VertexBuiltinsTest, FormatLayoutOfPositionColourAndTexcoord) {
    int32_t id = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    const SVertexFormat* format = VertexFormat_Find(id);
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->ElementCount(), 3);
    EXPECT_EQ(format->elements[0].offset, 0);
    EXPECT_EQ(format->elements[1].offset, 12);
    EXPECT_EQ(format->elements[2].offset, 16);
    EXPECT_EQ(format->stride, 24);
    // One bit for each element, so three elements give binary 111.
    EXPECT_EQ(format->bits, 7u);
    // Three different usages set three bits: 0x02, 0x04 and 0x10.
    EXPECT_EQ(format->usageMask, 0x16u);
    // The top byte of a format id is 1, which sets these ids apart from small numbers such as
    // buffer ids.
    EXPECT_EQ(id & 0xFF000000, 0x1000000);
    ASSERT_NE(format->native, nullptr);
    EXPECT_EQ(format->native->ElementCount(), 3);
    EXPECT_EQ(format->native->Element(1).usage, gfx::VertexUsage::Colour);
}

TEST_F(VertexBuiltinsTest, FormatIdsCountUpAndAreNeverReused) {
    int32_t first = Format({"vertex_format_add_position"});
    call("vertex_format_delete", {N(first)});
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    int32_t second = Format({"vertex_format_add_position"});
    // Deleting the first format does not free its number, so a script holding the old id cannot
    // reach the new format by accident. Vertex buffer slots behave differently and are reused.
    EXPECT_EQ(second, first + 1);
    call("vertex_format_delete", {N(12345)}); // unknown: nothing
    EXPECT_NE(VertexFormat_Find(second), nullptr);
}

TEST_F(VertexBuiltinsTest, FormatConstructionRefusals) {
    struct Case {
        std::vector<const char*> calls;
        std::vector<RValue> customArgs; // for vertex_format_add_custom
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({{"vertex_format_add_colour"}, {}, "vertex_format_add_colour(): haven't started a new format."});
    // The American spelling reports under the British name; likewise the texcoord adder below
    // reports as textcoord. Both spellings lead to the same built-in.
    cases.push_back({{"vertex_format_add_color"}, {}, "vertex_format_add_colour(): haven't started a new format."});
    cases.push_back(
        {{"vertex_format_add_texcoord"}, {}, "vertex_format_add_textcoord(): haven't started a new format."});
    cases.push_back({{"vertex_format_end"}, {}, "vertex_format_end(): Can't end format, you haven't started one yet."});
    cases.push_back({{"vertex_format_begin", "vertex_format_begin"},
                     {},
                     "vertex_format_begin(): Can't start a new format, still creating another one."});
    // The three checks run in a fixed order: type, usage, then whether a format was begun. Types 0
    // and 7 fail while 6 passes, and usage 15 fails while 14 passes. So (0, 15) complains about
    // the type although the usage is bad too, and (6, 14) is the pair that gets as far as the
    // missing begin.
    cases.push_back({{"vertex_format_add_custom"}, {N(7), N(1)}, "vertex_format_add_custom(): illegal types"});
    cases.push_back({{"vertex_format_add_custom"}, {N(0), N(15)}, "vertex_format_add_custom(): illegal types"});
    cases.push_back({{"vertex_format_add_custom"}, {N(6), N(15)}, "vertex_format_add_custom(): illegal usage"});
    cases.push_back(
        {{"vertex_format_add_custom"}, {N(6), N(14)}, "vertex_format_add_custom(): haven't started a new format."});
    for (Case& c : cases) {
        // The double begin leaves its first format open. Without ending it here, the following
        // cases would no longer see the state in which nothing has been started.
        if (VertexFormat_IsBuilding()) call("vertex_format_end");
        // The last error text stays until it is replaced, so a case that reported nothing could
        // otherwise pass on the message of the one before.
        Error_SetLastText("");
        for (const char* name : c.calls)
            call(name,
                 std::string(name) == "vertex_format_add_custom" ? std::move(c.customArgs) : std::vector<RValue>{});
        EXPECT_TRUE(LastReportHas(c.message)) << c.message << " / " << Error_LastText();
    }
    // Format mistakes only set the last error text and do not reach the fatal error handler,
    // unlike the mistakes of the vertex writers.
    EXPECT_TRUE(errors.Messages().empty()) << "format errors are not fatal";
    call("vertex_format_begin", {N(1)});
    EXPECT_TRUE(LastReportHas("vertex_format_begin(): Illegal argument count"));
}

TEST_F(VertexBuiltinsTest, TheThirtyThirdElementIsRefusedAndTheFormatStillEnds) {
    call("vertex_format_begin");
    // Custom type 1 takes four bytes, so 32 of them make the stride of 128 checked below.
    for (int i = 0; i < 32; ++i) call("vertex_format_add_custom", {N(1), N(5)});
    EXPECT_STREQ(Error_LastText(), "");
    call("vertex_format_add_normal");
    EXPECT_TRUE(LastReportHas("vertex_format_add_normal(): Too many elements"));
    int32_t id = int32_t(call.Number("vertex_format_end"));
    ASSERT_NE(VertexFormat_Find(id), nullptr);
    EXPECT_EQ(VertexFormat_Find(id)->ElementCount(), 32);
    // The mask has 32 bits and each element takes one, so it is now full and a further element
    // would have no bit. The refused normal changed neither the count nor the stride.
    EXPECT_EQ(VertexFormat_Find(id)->bits, 0xFFFFFFFFu);
    EXPECT_EQ(VertexFormat_Find(id)->stride, 128);
}

TEST_F(VertexBuiltinsTest, CheckedWritersFillElementsInAnyOrderAndByTheirPlace) {
    int32_t format = Format({"vertex_format_add_texcoord", "vertex_format_add_position", "vertex_format_add_texcoord"});
    int32_t buffer = Buffer();
    call("vertex_begin", {N(buffer), N(format)});
    // The format holds two texcoords. The first call fills the first of them at offset 0; the
    // later one finds that place taken and goes on to the second at offset 16, behind the position
    // at offset 8.
    call("vertex_texcoord", {N(buffer), N(1), N(2)});
    call("vertex_position", {N(buffer), N(3), N(4)});
    // The vertex count moves only when the last missing element arrives, not with each write.
    EXPECT_EQ(call.Number("vertex_get_number", {N(buffer)}), 0.0) << "one element is still missing";
    call("vertex_texcoord", {N(buffer), N(5), N(6)});
    EXPECT_EQ(call.Number("vertex_get_number", {N(buffer)}), 1.0);
    call("vertex_end", {N(buffer)});
    const SUserVertexBuffer* written = VertexBuffer_Get(buffer);
    float floats[6];
    std::memcpy(floats, written->data, sizeof floats);
    EXPECT_EQ(std::vector<float>(floats, floats + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // One whole vertex of three 8-byte elements.
    EXPECT_EQ(written->writeOffset, 24u);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(VertexBuiltinsTest, WriterMisuseIsFatalAndStoresNothing) {
    int32_t format = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    int32_t buffer = Buffer();
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"vertex_position",
                     {N(buffer), N(1), N(1)},
                     "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"});
    // The buffer has not been begun here either, yet the argument count is what gets reported, so
    // that check comes first.
    cases.push_back({"vertex_position", {N(buffer), N(1)}, "VERTEX BUILDER: Illegal argument count"});
    cases.push_back({"vertex_position", {N(77), N(1), N(1)}, "VERTEX BUILDER: Illegal vertex buffer specified."});
    for (Case& c : cases) {
        // Only() expects a single message, so the list is emptied before each step.
        errors.Clear();
        call(c.name, std::move(c.args));
        EXPECT_EQ(errors.Only(), c.message) << c.name;
    }
    call("vertex_begin", {N(buffer), N(format)});
    errors.Clear();
    // Colour is written before position although it comes second in the format. It still lands at
    // its own offset, 8, and vertex_argb then counts as a second write of the same element.
    call("vertex_colour", {N(buffer), N(255), N(1)});
    call("vertex_argb", {N(buffer), N(0xFF00FF00u)});
    EXPECT_EQ(errors.Only(), "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    errors.Clear();
    call("vertex_normal", {N(buffer), N(0), N(0), N(1)});
    EXPECT_EQ(errors.Only(), "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    errors.Clear();
    // The position is still missing, so the end is refused and the buffer stays open for writing.
    call("vertex_end", {N(buffer)});
    EXPECT_EQ(errors.Only(), "vertex_end: Must finish writing vertex before end.");
    uint32_t colour;
    // The colour sits behind the two floats of the position, hence byte 8. A stored second colour
    // would read 0xFF00FF00.
    std::memcpy(&colour, VertexBuffer_Get(buffer)->data + 8, 4);
    EXPECT_EQ(colour, 0xFFFF0000u) << "the second colour was not stored";
    // The format goes away while the buffer is being written.
    call("vertex_format_delete", {N(format)});
    errors.Clear();
    // The buffer is still open, so the call gets past the check for vertex_begin and fails on the
    // format. The writers look the format up by its id at each call, so deleting it takes effect
    // at once, even halfway through a vertex.
    call("vertex_position", {N(buffer), N(1), N(1)});
    EXPECT_EQ(errors.Only(), "VERTEX BUILDER: vertex format invalid\n\n");
}

TEST_F(VertexBuiltinsTest, BuffersGrowByHalfTheirSizePlusAVertex) {
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    int32_t buffer = int32_t(call.Number("vertex_create_buffer_ext", {N(10)}));
    // A request for 10 bytes still yields a buffer of 256.
    EXPECT_EQ(call.Number("vertex_get_buffer_size", {N(buffer)}), 256.0);
    WriteVertices(buffer, format, 11); // 264 bytes: one growth at the 11th vertex
    // Ten vertices take 240 of the 256 bytes and the eleventh needs 264. The new size is the old
    // one, plus half of it, plus one stride: 256 + 128 + 24 = 408.
    EXPECT_EQ(call.Number("vertex_get_buffer_size", {N(buffer)}), 256.0 + 128 + 24);
    EXPECT_EQ(call.Number("vertex_get_number", {N(buffer)}), 11.0);
    Vertex24 last;
    // Vertex 10 starts at byte 240 and was the one that forced the growth. Its z is 3 * 10 = 30,
    // so both the move to the larger block and the write after it are covered.
    std::memcpy(&last, VertexBuffer_Get(buffer)->data + 10 * 24, sizeof last);
    EXPECT_EQ(last.z, 30.0f);
    EXPECT_EQ(last.colour, 0xFFFF0000u);
    EXPECT_EQ(last.v, 0.25f);
}

TEST_F(VertexBuiltinsTest, SubmittedVerticesReachTheDeviceAsWritten) {
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    int32_t buffer = Buffer();
    WriteVertices(buffer, format, 6);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    int32_t texture = GR_Texture_CreateFromPixels(1, 1, pixels, 4);
    // The call returns -1 on success too, so the result says nothing about failure; errors show in
    // the messages. Primitive type 4 is a triangle list, and six vertices make two triangles.
    EXPECT_EQ(call.Number("vertex_submit", {N(buffer), N(4), N(texture)}), -1.0);
    auto draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, gfx::PrimitiveKind::TriangleList);
    EXPECT_EQ(draws[0].primitiveCount, 2);
    EXPECT_EQ(draws[0].stride, 24);
    EXPECT_EQ(draws[0].declaration, VertexFormat_Find(format)->native);
    EXPECT_EQ(draws[0].texture, GR_Texture_Get(texture)->texture);
    ASSERT_EQ(draws[0].vertices.size(), 6u * 24u);
    // The batch passes the vertex bytes on unchanged, in the buffer's own format and without
    // converting them.
    EXPECT_EQ(std::memcmp(draws[0].vertices.data(), VertexBuffer_Get(buffer)->data, 6 * 24), 0);
    // Neither a texture id nor a page entry: the texture error, and nothing drawn.
    device->ClearRecord();
    call("vertex_submit", {N(buffer), N(4), N(5000)});
    EXPECT_EQ(errors.Only(), "Illegal texture supplied.");
    EXPECT_TRUE(Drawn().empty());
    // The texture is not one of the things the fixture's TearDown deletes, so the test frees it
    // itself.
    GR_Texture_Free(texture);
}

TEST_F(VertexBuiltinsTest, LargeListsAreDrawnInChunksAndLargeStripsNotAtAll) {
    // Pooled buffers hold one chunk each, so every chunk shows as a draw of its own.
    GR_Batch_SetMethod(kBatchMethodPool);
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    // Room for all 70000 vertices is reserved up front, because the count set by hand below must
    // not reach past the storage that the submit reads.
    int32_t buffer = int32_t(call.Number("vertex_create_buffer_ext", {N(70000 * 24)}));
    // An empty begin and end gives the buffer its format and marks it as finished, without which
    // the submit would be refused.
    call("vertex_begin", {N(buffer), N(format)});
    call("vertex_end", {N(buffer)});
    // The vertices themselves do not matter here: the count is set as the writers would leave it.
    SUserVertexBuffer* written = VertexBuffer_Get(buffer);
    written->vertexCount = 70000;
    written->writeOffset = 70000 * 24;
    call("vertex_submit", {N(buffer), N(4), N(-1)});
    auto draws = Drawn();
    // Chunks of 65535 and 4465 vertices: 21845 triangles, then 1488 (the last vertex is left over).
    ASSERT_EQ(draws.size(), 2u);
    // 65535 is divisible by 3, so the cut between chunks does not split a triangle: 65535 / 3 =
    // 21845. The remaining 4465 vertices make 1488 triangles with one vertex over.
    EXPECT_EQ(draws[0].primitiveCount, 21845);
    EXPECT_EQ(draws[1].primitiveCount, 1488);
    device->ClearRecord();
    // Type 5 is a strip, in which neighbouring triangles share vertices, so it can't be cut the
    // way a list can. One longer than a chunk is dropped without an error.
    call("vertex_submit", {N(buffer), N(5), N(-1)});
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(errors.Messages().empty());
    // The batch method is global and would otherwise carry over into later tests.
    GR_Batch_SetMethod(kBatchMethodShared);
}

TEST_F(VertexBuiltinsTest, FrozenBuffersDrawWholeFromTheirDeviceBuffer) {
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    int32_t buffer = Buffer();
    WriteVertices(buffer, format, 4);
    // Freezing releases the system copy, so the bytes must be saved first to have something to
    // compare the draw with.
    std::vector<uint8_t> bytes(VertexBuffer_Get(buffer)->data, VertexBuffer_Get(buffer)->data + 4 * 24);
    // As with vertex_submit, -1 is the result of a successful call.
    EXPECT_EQ(call.Number("vertex_freeze", {N(buffer)}), -1.0);
    const SUserVertexBuffer* frozen = VertexBuffer_Get(buffer);
    EXPECT_TRUE(frozen->frozen);
    EXPECT_EQ(frozen->data, nullptr);
    call("vertex_submit", {N(buffer), N(5), N(-1)});
    // The record is read without a flush: a frozen buffer is drawn from its device buffer during
    // the submit itself.
    ASSERT_EQ(device->Draws().size(), 1u);
    const RecordedDraw& draw = device->Draws()[0];
    EXPECT_FALSE(draw.fromUserMemory);
    EXPECT_EQ(draw.kind, gfx::PrimitiveKind::TriangleStrip);
    // A strip of four vertices holds 4 - 2 = 2 triangles.
    EXPECT_EQ(draw.primitiveCount, 2);
    EXPECT_EQ(draw.vertices, bytes);
    // A frozen buffer takes no fans, no writing and no second freeze.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"vertex_submit", {N(buffer), N(6), N(-1)}, "vertex_submit: Primitive type error."});
    // Being frozen has no message of its own. For begin, the writers and a second freeze, the
    // buffer is reported as an illegal one.
    cases.push_back({"vertex_begin", {N(buffer), N(format)}, "vertex_begin: Illegal vertex buffer specified."});
    cases.push_back({"vertex_freeze", {N(buffer)}, "vertex_freeze: Illegal vertex buffer specified."});
    cases.push_back(
        {"vertex_position_3d", {N(buffer), N(0), N(0), N(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."});
    for (Case& c : cases) {
        errors.Clear();
        call(c.name, std::move(c.args));
        EXPECT_EQ(errors.Only(), c.message) << c.name;
    }
    call("vertex_delete_buffer", {N(buffer)});
    EXPECT_EQ(VertexBuffer_Get(buffer), nullptr);
}

TEST_F(VertexBuiltinsTest, AFailedFreezeKeepsTheSystemBytes) {
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    int32_t buffer = Buffer();
    WriteVertices(buffer, format, 3);
    device->FailVertexBufferCreations(2); // the first try and its fallback
    call("vertex_freeze", {N(buffer)});
    // The system bytes are given up only once the device buffer exists. After a failure the buffer
    // is therefore still an ordinary one, and the submit below goes through the batch again.
    EXPECT_FALSE(VertexBuffer_Get(buffer)->frozen);
    EXPECT_NE(VertexBuffer_Get(buffer)->data, nullptr);
    call("vertex_submit", {N(buffer), N(4), N(-1)});
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(VertexBuiltinsTest, BufferLifecycleMessages) {
    int32_t format = Format({"vertex_format_add_position"});
    int32_t buffer = Buffer();
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    // This buffer was never begun, and the message is the one that asks for vertex_end.
    cases.push_back(
        {"vertex_submit", {N(buffer), N(4), N(-1)}, "vertex_submit: Must finish with vertex_end() before submitting."});
    cases.push_back({"vertex_submit", {N(buffer), N(4)}, "vertex_submit: Illegal argument count"});
    cases.push_back(
        {"vertex_submit", {N(buffer + 40), N(4), N(-1)}, "vertex_submit: Illegal vertex buffer specified."});
    cases.push_back({"vertex_begin", {N(buffer), N(format + 9)}, "vertex_begin: Illegal vertex format specified."});
    cases.push_back({"vertex_get_number", {N(-3)}, "vertex_get_number: specified vertex buffer doesn't exists"});
    // The wording differs between the built-ins, and this message does not name its function, so
    // each text has to match as a whole.
    cases.push_back({"vertex_get_buffer_size", {N(1000)}, "Vertex Buffer index is out of range"});
    cases.push_back({"vertex_delete_buffer", {N(1000)}, "vertex_delete_buffer: Invalid vertex buffer specified"});
    cases.push_back({"vertex_create_buffer", {N(1)}, "vertex_create_buffer: Illegal argument count"});
    for (Case& c : cases) {
        errors.Clear();
        RValue& result = call(c.name, std::move(c.args));
        EXPECT_EQ(errors.Only(), c.message) << c.name;
        // These two calls must also hand back -1, so that a script does not take a stale value for
        // a size or a buffer id.
        if (std::string(c.name) == "vertex_get_buffer_size" || std::string(c.name) == "vertex_create_buffer") {
            EXPECT_EQ(result.real, -1.0) << c.name;
        }
    }
    call("vertex_begin", {N(buffer), N(format)});
    errors.Clear();
    // A buffer between begin and end may hold an unfinished vertex and is not frozen.
    call("vertex_freeze", {N(buffer)});
    EXPECT_EQ(errors.Only(), "vertex_freeze: must end the vertex builder first");
    // A deleted buffer's slot is taken by the next creation.
    call("vertex_delete_buffer", {N(buffer)});
    // Since slots are reused, an id kept after deletion can come to name a different buffer.
    EXPECT_EQ(Buffer(), buffer);
}

TEST_F(VertexBuiltinsTest, VertexBuffersFromBinaryBuffers) {
    int32_t format =
        Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"});
    int32_t binary = Buffer_Create(100, 0, 1);
    IBuffer* source = Buffer_Get(binary);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 100; ++i) source->GetData()[i] = uint8_t(i);
    int32_t whole = int32_t(call.Number("vertex_create_buffer_from_buffer", {N(binary), N(format)}));
    ASSERT_GE(whole, 0);
    // 100 bytes hold four whole vertices of 24 bytes, with four bytes left over that don't count
    // as a vertex.
    EXPECT_EQ(call.Number("vertex_get_number", {N(whole)}), 4.0);
    EXPECT_EQ(call.Number("vertex_get_buffer_size", {N(whole)}), 256.0);
    // All 100 bytes are copied, including the incomplete fifth vertex.
    EXPECT_EQ(VertexBuffer_Get(whole)->data[99], 99);
    EXPECT_EQ(VertexBuffer_Get(whole)->format, format);
    // Two vertices from byte 90: the copy stops at the end of a plain buffer, the rest stays zero.
    int32_t part = int32_t(call.Number("vertex_create_buffer_from_buffer_ext", {N(binary), N(format), N(90), N(2)}));
    ASSERT_GE(part, 0);
    // Here the size is exactly 2 * 24, without the 256 bytes seen for the whole buffer above.
    EXPECT_EQ(call.Number("vertex_get_buffer_size", {N(part)}), 48.0);
    EXPECT_EQ(VertexBuffer_Get(part)->data[0], 90);
    // Bytes 90 to 99 give ten bytes, which fill places 0 to 9; place 10 is the first that the
    // source could not supply.
    EXPECT_EQ(VertexBuffer_Get(part)->data[9], 99);
    EXPECT_EQ(VertexBuffer_Get(part)->data[10], 0);
    errors.Clear();
    call("vertex_create_buffer_from_buffer", {N(binary + 50), N(format)});
    EXPECT_EQ(errors.Only(), "vertex_create_buffer_from_buffer: specified buffer doesn't exists");
    errors.Clear();
    call("vertex_create_buffer_from_buffer_ext", {N(binary), N(format + 50), N(0), N(1)});
    EXPECT_EQ(errors.Only(), "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
    Buffer_Delete(binary);
}

TEST_F(VertexBuiltinsTest, ReleaseModeWritesInOrderAndIgnoresBadIds) {
    int32_t format = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    int32_t buffer = Buffer();
    // Unchecked writers append at the write position and do not look for the matching element, so
    // the calls must follow the order of the format.
    Vertex_SetChecked(false);
    call("vertex_begin", {N(buffer), N(format)});
    call("vertex_position", {N(buffer), N(7), N(8)});
    call("vertex_argb", {N(buffer), N(0x11223344)});
    call("vertex_position", {N(buffer), N(9), N(10)});
    call("vertex_argb", {N(buffer), N(0x55667788)});
    // Ids that name no buffer being written do nothing (and say nothing).
    call("vertex_position", {N(buffer + 100), N(1), N(2)});
    call("vertex_position", {N(-1), N(1), N(2)});
    call("vertex_submit", {N(buffer + 100), N(4), N(-1)});
    call("vertex_end", {N(buffer)});
    // The buffer has been ended, so this write is dropped. The count below stays at 2, and the
    // drawn data stays at 24 bytes.
    call("vertex_position", {N(buffer), N(1), N(2)});
    EXPECT_EQ(call.Number("vertex_get_number", {N(buffer)}), 2.0);
    EXPECT_TRUE(errors.Messages().empty());
    call("vertex_submit", {N(buffer), N(2), N(-1)});
    auto draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 24u);
    float position[2];
    uint32_t colour;
    // The second vertex starts at byte 12, the stride, and its colour follows 8 bytes later at 20.
    // vertex_argb stores its value as given, without the swap of red and blue that vertex_colour
    // makes.
    std::memcpy(position, draws[0].vertices.data() + 12, 8);
    std::memcpy(&colour, draws[0].vertices.data() + 20, 4);
    EXPECT_EQ(position[0], 9.0f);
    EXPECT_EQ(colour, 0x55667788u);
    Vertex_SetChecked(true);
    errors.Clear();
    // The same write to an ended buffer that was silently ignored above is reported once checking
    // is back on.
    call("vertex_position", {N(buffer), N(1), N(2)});
    EXPECT_EQ(errors.Only(), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
}

TEST_F(VertexBuiltinsTest, ReleaseModeWritersOutOfOrderStayInsideTheBuffer) {
    // A one-colour format written with a 12-byte element many times: the writes land in memory the
    // buffer has made room for.
    int32_t format = Format({"vertex_format_add_colour"});
    int32_t buffer = int32_t(call.Number("vertex_create_buffer_ext", {N(0)}));
    Vertex_SetChecked(false);
    call("vertex_begin", {N(buffer), N(format)});
    // Each call writes 12 bytes although the format's stride is 4, so growth has to allow for the
    // element written and not just for one vertex of the format.
    for (int i = 0; i < 100; ++i) call("vertex_position_3d", {N(buffer), N(i), N(i), N(i)});
    Vertex_SetChecked(true);
    EXPECT_LE(VertexBuffer_Get(buffer)->writeOffset, VertexBuffer_Get(buffer)->capacity);
    // 100 writes of 12 bytes each: the position advances by what was written, whatever the format
    // says.
    EXPECT_EQ(VertexBuffer_Get(buffer)->writeOffset, 1200u);
}

TEST(VertexFormatByteSwap, ReversesEachComponentAndWrapsRoundTheBuffer) {
    SVertexFormat format;
    format.AddElement(kVertexFloat2, kUsagePosition, 1);
    format.AddElement(kVertexColour, kUsageColour, 2); // stride 12
    uint8_t data[24];
    // Each byte holds its own index, so the result shows directly where every byte came from.
    for (int i = 0; i < 24; ++i) data[i] = uint8_t(i);
    // Two vertices starting at byte 18 of a 24-byte wrapping buffer: 18..29 and 6..17.
    format.ByteSwap(data, 2, 18, 24, true);
    const uint8_t expected[24] = {23, 22, 5, 4, 3, 2, 9, 8, 7, 6, 13, 12, 11, 10, 17, 16, 15, 14, 21, 20, 19, 18, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(data, data + 24), std::vector<uint8_t>(expected, expected + 24));
    // Without wrapping the vertices stop at the end; null data and an unknown size with wrapping do nothing.
    uint8_t plain[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Five vertices are asked for but 12 bytes hold one, so one is swapped: byte 0 becomes 3, and
    // byte 11 takes the 8 from the start of the last component.
    format.ByteSwap(plain, 5, 0, 12, false);
    EXPECT_EQ(plain[0], 3);
    EXPECT_EQ(plain[11], 8);
    format.ByteSwap(nullptr, 1, 0, 12, false);
    format.ByteSwap(plain, 1, 0, -1, true);
    // A second swap would have turned the bytes back and put 0 here, so the 3 shows that the call
    // with size -1 left the data alone.
    EXPECT_EQ(plain[0], 3);
}

} // namespace
