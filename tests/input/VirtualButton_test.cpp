// Virtual buttons: options.ini's buttons, pointers turning into key and mouse flags, the drawn
// rectangles and the saved-game section.
#include "Input_TestSupport.h"

#include "core/Constant_Table.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/device/recording/Recording_Device.h"
#include "input/Input_Hooks.h"
#include "platform/Platform_Ini.h"

#include <cstring>
#include <memory>

namespace {

using namespace input_test;

// Checks the virtual button table from each side: filling it from options, hit-testing pointers
// against it, drawing it and saving it. Place writes a slot directly and Touch queues a
// left-button event at a point. LoopFrame then carries that through the window procedure into the
// window's pointer table, on to the step's copy, and into IO_Update, where a pointer inside a
// button sets that button's key or mouse flags. The drawing and saving tests read the same table
// without pointers. The base fixture's TearDown frees the table, so the one here releases only the
// constants.
class VirtualButtons : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Code_Constant_Init(false, false);
        // Freeing before creating gives the test an empty table whatever was set up earlier.
        VirtualButton_FreeTable();
        VirtualButton_CreateTable();
    }
    void TearDown() override {
        Code_Constant_FreeAll();
        InputTest::TearDown();
    }

    // A button in `slot` covering (x, y) .. (x + w, y + h).
    static void Place(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, int32_t mouse = 0,
                      int16_t flags = VIRTUAL_BUTTON_IN_USE) {
        // The whole slot is overwritten, so nothing of an earlier button survives. Both the far
        // edges and the size are stored and have to agree: x 100 with width 50 gives a right edge
        // of 150.
        VirtualButton* b = VirtualButton_Get(slot);
        ASSERT_NE(b, nullptr);
        *b = VirtualButton{flags, static_cast<int16_t>(slot), x, y, x + w, y + h, w, h, 0, 0, key, mouse};
    }
    // The left button held at (x, y) during the next step, or released.
    static void Touch(bool down, int32_t x, int32_t y) {
        // The motion goes first so that the pointer is already in place when the button event is
        // handled.
        PushMotion(x, y);
        PushButton(down, SDL_BUTTON_LEFT, x, y);
    }
    // The main loop's copy of the pointer table, then the step's input.
    static void LoopFrame() {
        // The order matters: the pump updates the window's pointer table, the copy hands it to the
        // step, and the update reads that copy. Copying before the pump would give the step the
        // previous frame's pointers.
        Window_PumpEvents();
        IO_CopyPointerTable();
        IO_Update();
    }
};

TEST_F(VirtualButtons, ReadFromOptionsIni) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=6\nTEXTURE=pad.png\n"
                       "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_LEFT\n"
                       "[IO_BUTTON_1]\nKEY=a\n"
                       "[IO_BUTTON_2]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
                       "[IO_BUTTON_3]\nKEY=Zed\n"
                       "[IO_BUTTON_4]\nKEY=VK_NOSUCHKEY\nBUTTON=left\n"
                       "[IO_BUTTON_5]\nKEY=vk_space\n");
    VirtualButton_ReadIni(ini);
    // MB_LEFT is no key, so button 2 has key 0 and takes its mouse button from BUTTON. "Zed"
    // counts as its first letter. An unknown VK_ name gives 0, not 'V', but lower-case "vk_space"
    // is not taken as such a name and falls back to 'v'. "left" is no mouse button name and gives
    // 0.
    struct Expected {
        int32_t key, mouse;
    } expected[] = {{37, 0}, {'a', 0}, {0, 2}, {'Z', 0}, {0, 0}, {'v', 0}};
    for (int32_t i = 0; i < 6; ++i) {
        const VirtualButton* b = VirtualButton_Get(i);
        EXPECT_EQ(b->flags, VIRTUAL_BUTTON_IN_USE) << i;
        EXPECT_EQ(b->key, expected[i].key) << i;
        EXPECT_EQ(b->mouseButton, expected[i].mouse) << i;
    }
    const VirtualButton* first = VirtualButton_Get(0);
    // The edges come from position plus size: 10 + 30 and 20 + 40.
    EXPECT_EQ(first->right, 40);
    EXPECT_EQ(first->bottom, 60);
    EXPECT_EQ(first->u, 5);
    // NUM_BUTTONS=6 covers slots 0 to 5, so slot 6 stays free.
    EXPECT_EQ(VirtualButton_Get(6)->flags, 0);
}

TEST_F(VirtualButtons, OptionsButtonsBeyondTheTableAreSkipped) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1000\n");
    VirtualButton_ReadIni(ini);
    // The 1000 requested buttons have no sections of their own, yet they fill all the slots; -1
    // means that no slot is free.
    EXPECT_EQ(VirtualButton_FindFree(), -1);
    EXPECT_EQ(VirtualButton_Count(), VIRTUAL_BUTTON_SLOTS);
    VirtualButton_Delete(77);
    EXPECT_EQ(VirtualButton_FindFree(), 77);
    // Both numbers lie just outside the valid slots 0 to 127, and deleting them has no effect.
    VirtualButton_Delete(-1);
    VirtualButton_Delete(128);
    VirtualButton_ClearAll();
    EXPECT_EQ(VirtualButton_FindFree(), 0);
}

TEST_F(VirtualButtons, HoldingAButtonPressesHoldsAndReleasesItsKey) {
    Place(0, 100, 100, 50, 50, 32);
    Touch(true, 120, 120);
    LoopFrame();
    EXPECT_TRUE(IO_KeyPressed(32));
    // Unlike a real key, which is pressed and down in the same step, a button's key is only
    // pressed in its first step and reads as down from the next one.
    EXPECT_FALSE(IO_KeyDown(32));
    // No event is queued here. The window's pointer table still holds the touch and is copied
    // again, which keeps the button held.
    LoopFrame();
    EXPECT_FALSE(IO_KeyPressed(32));
    EXPECT_TRUE(IO_KeyDown(32));
    Touch(false, 120, 120);
    LoopFrame();
    EXPECT_TRUE(IO_KeyReleased(32));
    EXPECT_FALSE(IO_KeyDown(32));
    LoopFrame();
    EXPECT_FALSE(IO_KeyReleased(32));
}

TEST_F(VirtualButtons, EverySlotFiresAndMouseButtonsToo) {
    // Slots 31 and 32 sit on either side of a 32-slot boundary and 127 is the last slot, the
    // places where bookkeeping by groups of slots would go wrong first.
    Place(31, 0, 0, 10, 10, 'A');
    Place(32, 20, 0, 10, 10, 'B');
    Place(127, 40, 0, 10, 10, 0, 3);
    // The three points fall inside the rectangles starting at 0, 20 and 40, one button at a time.
    for (int32_t x : {5, 25, 45}) {
        Touch(true, x, 5);
        LoopFrame();
        Touch(false, x, 5);
        LoopFrame();
    }
    // Each was pressed for one step, then released.
    Touch(true, 25, 5);
    LoopFrame();
    EXPECT_TRUE(IO_KeyPressed('B'));
    // The pointer slides from one button to another without being lifted. Leaving the first
    // rectangle releases its key in the same step in which the second button is pressed.
    Touch(true, 45, 5);
    LoopFrame();
    EXPECT_TRUE(IO_KeyReleased('B'));
    EXPECT_TRUE(IO_MousePressed(3, 0));
    LoopFrame();
    EXPECT_TRUE(IO_MouseDown(3, 0));
}

TEST_F(VirtualButtons, PointersAreConsumedAndMappedThroughTheGuiMatrix) {
    InputHooks services{};
    services.guiInverseMatrix = [](float m[16]) {
        // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix, so this starts from the
        // identity; the offset for x sits at index 12.
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        m[0] = 0.5f; // GUI x = window x / 2
        m[5] = 0.5f;
        m[12] = 10.0f; // then 10 to the right
    };
    Input_SetHooks(services);
    Place(0, 60, 50, 10, 10, 'G');
    Touch(true, 101, 101); // GUI (60.5, 50.5) truncates to (60, 50)
    LoopFrame();
    EXPECT_TRUE(IO_KeyPressed('G'));
    // The touch that hit the button is cleared from the step's copy of the pointer table, so later
    // readers of that copy do not see it as well.
    EXPECT_EQ(IO_PointerStepTable()[0], 0u);
    // Truncation gives (59, 49), one short of the button's corner at (60, 50).
    Touch(true, 99, 99); // GUI (59.5, 49.5): outside
    LoopFrame();
    EXPECT_TRUE(IO_KeyReleased('G'));
}

TEST_F(VirtualButtons, RealKeysHeldAtTheSameTimeStaySet) {
    Place(0, 0, 0, 10, 10, 'K');
    PushKey(true, SDL_SCANCODE_K);
    LoopFrame();
    Touch(true, 5, 5);
    LoopFrame();
    Touch(false, 5, 5);
    LoopFrame();
    // The button's release does not clear the real key, which is still held.
    EXPECT_TRUE(IO_KeyReleased('K'));
    EXPECT_TRUE(IO_KeyDown('K'));
}

TEST_F(VirtualButtons, VisibleButtonsAreWhiteRectanglesScaledToTheWindow) {
    Place(0, 0, 0, 100, 50, 'A', 0, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    Place(1, 500, 500, 10, 10, 'B');                            // in use, hidden: not drawn
    Place(5, 100, 100, 100, 100, 0, 0, VIRTUAL_BUTTON_VISIBLE); // visible although free
    // A GUI of 400 x 300 shown in an 800 x 600 back buffer with 40-pixel letterbox bars.
    const std::vector<VirtualButtonVertex> v = VirtualButton_Vertices(800, 600, 400, 300, 40, 0);
    // Two visible buttons with two triangles each make 12 vertices.
    ASSERT_EQ(v.size(), 12u);
    // The bars leave 800 - 2 * 40 = 720 pixels for 400 GUI units, a scale of 1.8, and the height
    // scales by 2. The corner (100, 50) thus lands at (40 + 180, 100) = (220, 100).
    const float expected[6][2] = {{40, 0}, {220, 0}, {220, 100}, {220, 100}, {40, 100}, {40, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
    // Vertex 6 starts the second drawn button, slot 5: 40 + 100 * 1.8 = 220. Vertex 8 is its
    // bottom right corner, at 200 * 2 = 400.
    EXPECT_FLOAT_EQ(v[6].x, 220.0f);
    EXPECT_FLOAT_EQ(v[8].y, 400.0f);
    // GUI size -1: the back buffer's.
    EXPECT_FLOAT_EQ(VirtualButton_Vertices(800, 600, -1, -1, 0, 0)[1].x, 100.0f);
}

TEST_F(VirtualButtons, DrawPutsOneTriangleListIntoTheBatch) {
    g_Display = SDisplayState{};
    GR_Batch_SetMethod(kBatchMethodShared);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
    auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
    ASSERT_NE(device, nullptr);
    // Whatever the device setup left in the batch is flushed and forgotten first, so the single
    // draw counted below is the buttons' own.
    GR_Batch_Flush();
    device->ClearRecord();
    Place(2, 8, 8, 16, 16, 'A', 0, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    VirtualButton_Draw();
    // Drawing only puts the vertices into the batch; the device records them when the batch is
    // flushed.
    GR_Batch_Flush();
    ASSERT_EQ(device->Draws().size(), 1u);
    const gfx::RecordedDraw& draw = device->Draws()[0];
    EXPECT_EQ(draw.kind, gfx::PrimitiveKind::TriangleList);
    EXPECT_EQ(draw.vertexCount, 6);
    EXPECT_EQ(draw.stride, 24);
    VirtualButtonVertex first;
    // The recorded vertices are raw bytes, so the first one is copied into a typed vertex instead
    // of being read through a cast pointer.
    std::memcpy(&first, draw.vertices.data(), sizeof first);
    EXPECT_FLOAT_EQ(first.x, 8.0f);
    EXPECT_FLOAT_EQ(first.y, 8.0f);
    GR_Shutdown();
}

class VirtualButtonSave : public VirtualButtons {
protected:
    void SetUp() override {
        VirtualButtons::SetUp();
        // The buffer starts at 64 bytes and has to grow, as a full section takes 5640.
        buffer = std::make_unique<Buffer_Standard>(64, eBuffer_Grow, 1);
    }
    std::unique_ptr<IBuffer> buffer;
};

TEST_F(VirtualButtonSave, ButtonsRoundTripWithTheirFlags) {
    Place(3, 1, 2, 3, 4, 'Q', 0, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    Place(100, -5, -6, 7, 8, 0, 2);
    ASSERT_TRUE(VirtualButton_Save(buffer.get()));
    // The 8 bytes are the tag and the slot count. A slot takes 44: two 16-bit values and ten
    // 32-bit ones. All 128 slots are written, whether in use or not.
    EXPECT_EQ(buffer->GetPosition(), 8 + 128 * 44);
    // Without clearing, the checks below would pass on the old contents even if the load did
    // nothing.
    VirtualButton_ClearAll();
    buffer->Seek(0, 0);
    ASSERT_TRUE(VirtualButton_Load(buffer.get()));
    const VirtualButton* b = VirtualButton_Get(3);
    EXPECT_EQ(b->flags, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    EXPECT_EQ(b->bottom, 6);
    EXPECT_EQ(b->key, 'Q');
    EXPECT_EQ(VirtualButton_Get(100)->x, -5);
    EXPECT_EQ(VirtualButton_Get(100)->mouseButton, 2);
    EXPECT_EQ(VirtualButton_Get(100)->slot, 100);
}

// A saved game reads the section aside first: the running table changes only when the read
// table is applied, and a thrown-away one leaves it as it was.
TEST_F(VirtualButtonSave, AStagedSectionChangesTheTableOnlyWhenApplied) {
    Place(7, 1, 2, 3, 4, 'A');
    ASSERT_TRUE(VirtualButton_Save(buffer.get()));
    VirtualButton_ClearAll();
    // The running table now differs from the saved one in both slots, 7 and 9, so either of them
    // shows which table is in force.
    Place(9, 5, 6, 7, 8, 'B');

    buffer->Seek(0, 0);
    bool ok = false;
    void* staged = VirtualButton_ReadSaved(buffer.get(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(VirtualButton_Get(9)->key, 'B');
    EXPECT_EQ(VirtualButton_Get(7)->flags, 0);
    // A staged table is finished with by either discarding or applying it, and is not used after
    // that.
    VirtualButton_DiscardSaved(staged);
    EXPECT_EQ(VirtualButton_Get(9)->key, 'B');

    buffer->Seek(0, 0);
    staged = VirtualButton_ReadSaved(buffer.get(), &ok);
    ASSERT_TRUE(ok);
    VirtualButton_ApplySaved(staged);
    EXPECT_EQ(VirtualButton_Get(7)->key, 'A');
    // Applying replaces the whole table instead of merging: slot 9 was free in the saved section,
    // so its running button goes.
    EXPECT_EQ(VirtualButton_Get(9)->flags, 0);

    // A section cut short gives nothing to apply.
    auto cut = std::make_unique<Buffer_Standard>(64, eBuffer_Grow, 1);
    // The 100 bytes hold the 8-byte header, two whole slots of 44 and the first 4 bytes of a
    // third, so the read runs out in the middle of a slot.
    cut->WriteBytes(buffer->GetData(), 1, 100);
    cut->Seek(0, 0);
    EXPECT_EQ(VirtualButton_ReadSaved(cut.get(), &ok), nullptr);
    EXPECT_FALSE(ok);
}

TEST_F(VirtualButtonSave, SectionsThatAreNotAButtonTableChangeNothing) {
    Place(0, 1, 1, 1, 1, 'S');
    auto s32 = [](IBuffer* b, int32_t v) { b->Write(eBuffer_S32, BufferNumber(v)); };
    struct Case {
        const char* name;
        int32_t tag, count, slots;
    } cases[] = {
        {"wrong tag", 850, 128, 128},         {"more slots than the table holds", 851, 129, 129},
        {"a huge count", 851, 0x7FFFFFFF, 2}, {"a negative count", 851, -1, 0},
        {"ends inside the slots", 851, 3, 1},
    };
    // The wrong tag comes with a complete set of 128 slots, and the count of 129 with data for all
    // 129, so those two are refused for the tag and the limit and not for missing data.
    for (const Case& c : cases) {
        auto b = std::make_unique<Buffer_Standard>(64, eBuffer_Grow, 1);
        s32(b.get(), c.tag);
        s32(b.get(), c.count);
        for (int32_t i = 0; i < c.slots; ++i) {
            b->Write(eBuffer_S16, BufferNumber(1));
            b->Write(eBuffer_S16, BufferNumber(i));
            // The filler would be visible if it got into the table: slot 0 would have key 9
            // instead of 'S', and slot 1 would have its flags set to 1.
            for (int32_t f = 0; f < 10; ++f) s32(b.get(), 9);
        }
        b->Seek(0, 0);
        EXPECT_FALSE(VirtualButton_Load(b.get())) << c.name;
        // The count is the size of the table, not the number of buttons in use, so a refused
        // section must leave it at the full number of slots.
        EXPECT_EQ(VirtualButton_Count(), VIRTUAL_BUTTON_SLOTS) << c.name;
        EXPECT_EQ(VirtualButton_Get(0)->key, 'S') << c.name;
        EXPECT_EQ(VirtualButton_Get(1)->flags, 0) << c.name;
    }
}

} // namespace
