// SDL events queued as the system would deliver them, through the window procedure and the
// step's input update into the key and mouse tables.
#include "Input_TestSupport.h"

#include <vector>

namespace {

using namespace input_test;

// Feeds synthetic SDL events through the window procedure and checks what the key, mouse, pointer
// and text state holds one step later. A test queues events, then calls Frame(), which pumps the
// queue and then runs the input update, so a pushed event shows up only after the next Frame().
// Pressed, released and wheel flags describe a single step, while held keys, held buttons and
// typed text carry over between frames. The order of the blocks inside a test therefore matters,
// although the fixture empties the tables before each test.
class InputWindow : public InputTest {};

struct GameKey {
    const char* name;
    SDL_Scancode scancode;
    int32_t virtualKey;
    int32_t sided; // the sided code that follows the generic one, 0 for none
};

// Every key the game's controls and menus read.
// clang-format off
const GameKey kGameKeys[] = {
    {"left", SDL_SCANCODE_LEFT, 37, 0},         {"up", SDL_SCANCODE_UP, 38, 0},
    {"right", SDL_SCANCODE_RIGHT, 39, 0},       {"down", SDL_SCANCODE_DOWN, 40, 0},
    {"Z", SDL_SCANCODE_Z, 'Z', 0},              {"X", SDL_SCANCODE_X, 'X', 0},
    {"C", SDL_SCANCODE_C, 'C', 0},              {"left shift", SDL_SCANCODE_LSHIFT, 16, 160},
    {"right shift", SDL_SCANCODE_RSHIFT, 16, 161}, {"left control", SDL_SCANCODE_LCTRL, 17, 162},
    {"escape", SDL_SCANCODE_ESCAPE, 27, 0},     {"enter", SDL_SCANCODE_RETURN, 13, 0},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, 13, 0}, {"space", SDL_SCANCODE_SPACE, 32, 0},
    {"F1", SDL_SCANCODE_F1, 112, 0},            {"F2", SDL_SCANCODE_F2, 113, 0},
    {"F5", SDL_SCANCODE_F5, 116, 0},            {"F12", SDL_SCANCODE_F12, 123, 0},
};
// clang-format on

TEST_F(InputWindow, EveryGameKeyIsPressedHeldAndReleasedUnderItsVirtualKey) {
    // The keys share one set of tables, so an iteration has to end with its key released and
    // IO_GetKey back at 0, or the next key would start from leftover state.
    for (const GameKey& key : kGameKeys) {
        SCOPED_TRACE(key.name);
        PushKey(true, key.scancode);
        Frame();
        EXPECT_TRUE(IO_KeyPressed(key.virtualKey));
        EXPECT_TRUE(IO_KeyDown(key.virtualKey));
        if (key.sided != 0) {
            // Left shift sets both 16 and 160 in one step. IO_GetKey holds a single code, so the
            // later one, 160, is what it reports.
            EXPECT_TRUE(IO_KeyPressed(key.sided));
            EXPECT_EQ(IO_GetKey(), key.sided); // the sided code arrives second
        } else {
            EXPECT_EQ(IO_GetKey(), key.virtualKey);
        }
        // Nothing is queued for this frame: the press flag lasts one step, while the held state
        // stays until a key-up arrives.
        Frame();
        EXPECT_FALSE(IO_KeyPressed(key.virtualKey));
        EXPECT_TRUE(IO_KeyDown(key.virtualKey));
        PushKey(false, key.scancode);
        Frame();
        EXPECT_TRUE(IO_KeyReleased(key.virtualKey));
        EXPECT_FALSE(IO_KeyDown(key.virtualKey));
        if (key.sided != 0) {
            EXPECT_TRUE(IO_KeyReleased(key.sided));
        }
        EXPECT_EQ(IO_GetKey(), 0);
    }
}

TEST_F(InputWindow, LettersFollowTheLayoutOtherKeysThePosition) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int32_t virtualKey;
    } cases[] = {
        {SDL_SCANCODE_Y, SDLK_z, 'Z'},                                                // a layout with Z where US has Y
        {SDL_SCANCODE_Q, SDLK_a, 'A'},                                                // A where US has Q
        {SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'}, {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'}, // the digit row stays digits
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
    };
    for (const Case& c : cases) {
        // The mapping is checked directly first and then through the queue, so a failure shows
        // whether the lookup or the delivery is at fault.
        EXPECT_EQ(Window_VirtualKeyFor(c.scancode, c.keycode), c.virtualKey) << c.scancode;
        // Down and up fall in the same frame, and for keys both flags survive it. Mouse buttons
        // differ: there the release wipes the press.
        PushKey(true, c.scancode, c.keycode);
        PushKey(false, c.scancode, c.keycode);
        Frame();
        EXPECT_TRUE(IO_KeyPressed(c.virtualKey) && IO_KeyReleased(c.virtualKey)) << c.scancode;
    }
}

TEST_F(InputWindow, TypedTextBackspaceAndLastCharacter) {
    // The bytes C3 A9 decode to one character, so the stored text is five units long, not six.
    PushText("h\xC3\xA9llo");
    Frame();
    EXPECT_EQ(Text(), "h\xC3\xA9llo");
    EXPECT_EQ(IO_GetLastChar(), 'o');
    // No text event goes with the backspace. The key-down alone removes the last character and
    // leaves 8 as both last character and last key.
    PushKey(true, SDL_SCANCODE_BACKSPACE);
    PushKey(false, SDL_SCANCODE_BACKSPACE);
    Frame();
    EXPECT_EQ(Text(), "h\xC3\xA9ll");
    EXPECT_EQ(IO_GetLastChar(), 8);
    EXPECT_EQ(IO_GetLastKey(), 8);
    // A character beyond 16 bits arrives as its two halves; only the halves are kept.
    PushText("\xF0\x9F\x98\x80");
    Frame();
    // Four units remain after the backspace, so the halves land at indices 4 and 5. U+1F600 less
    // 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    EXPECT_EQ(IO_Current().text[4], 0xD83D);
    EXPECT_EQ(IO_Current().text[5], 0xDE00);
    EXPECT_EQ(IO_GetLastChar(), 0xDE00);
}

TEST_F(InputWindow, MouseMotionButtonsWheelAndPointerRecord) {
    PushMotion(120, 45);
    PushButton(true, SDL_BUTTON_LEFT, 120, 45);
    PushWheel(1);
    Frame();
    EXPECT_EQ(IO_GetMouseRawX(0), 120);
    EXPECT_EQ(IO_GetMouseRawY(0), 45);
    EXPECT_EQ(IO_Current().overlayX, 120);
    EXPECT_TRUE(IO_MousePressed(1, 0));
    EXPECT_TRUE(IO_MouseDown(1, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 1);
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    // The table pointer is fetched once and read again two frames later, so the table has to stay
    // at the same address while its contents change.
    const uint32_t* pointer = IO_PointerWindowTable();
    EXPECT_EQ(pointer[0], IO_POINTER_LEFT_DOWN);
    EXPECT_EQ(pointer[1], 120u);
    EXPECT_EQ(pointer[2], 45u);

    PushButton(true, SDL_BUTTON_RIGHT, 120, 45);
    PushButton(false, SDL_BUTTON_RIGHT, 120, 45);
    PushWheel(-3);
    Frame();
    EXPECT_FALSE(IO_MousePressed(1, 0));
    EXPECT_TRUE(IO_MouseDown(1, 0));
    // A click within one frame leaves only its release.
    EXPECT_FALSE(IO_MousePressed(2, 0));
    EXPECT_FALSE(IO_MouseDown(2, 0));
    EXPECT_TRUE(IO_MouseReleased(2, 0));
    // This is 0 although the left button is still down, so IO_GetMouseButton cannot stand in for a
    // held test; IO_MouseDown can.
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_EQ(IO_GetMouseLastButton(0), 2);
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));

    PushMotion(130, 50);
    PushButton(false, SDL_BUTTON_LEFT, 130, 50);
    Frame();
    EXPECT_TRUE(IO_MouseReleased(1, 0));
    EXPECT_EQ(pointer[0], 0u);
    EXPECT_EQ(pointer[1], 130u);
}

TEST_F(InputWindow, LosingTheFocusForgetsKeysAndButtonsWithoutReleases) {
    PushKey(true, SDL_SCANCODE_Z);
    PushButton(true, SDL_BUTTON_LEFT, 1, 1);
    PushText("ab");
    Frame();
    ASSERT_TRUE(IO_KeyDown('Z'));
    // Focus loss wipes the state instead of faking key-ups. Code that waits for a release will not
    // see one here, and the typed text goes as well.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(IO_KeyDown('Z'));
    EXPECT_FALSE(IO_KeyReleased('Z'));
    EXPECT_FALSE(IO_MouseDown(1, 0));
    EXPECT_FALSE(IO_MouseReleased(1, 0));
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(IO_GetKey(), 0);
}

TEST_F(InputWindow, AutoRepeatHoldsWithoutPressingAgain) {
    PushKey(true, SDL_SCANCODE_X);
    Frame();
    // The two repeats arrive with no key-up between them, so X has to stay held without a second
    // press flag.
    PushKey(true, SDL_SCANCODE_X, SDLK_UNKNOWN, true);
    PushKey(true, SDL_SCANCODE_X, SDLK_UNKNOWN, true);
    Frame();
    EXPECT_FALSE(IO_KeyPressed('X'));
    EXPECT_TRUE(IO_KeyDown('X'));
}

} // namespace
