// The pending and current tables: the window handlers, the per-step merge and the accessors
// with their range rules.
#include "Input_TestSupport.h"

#include <vector>

namespace {

using namespace input_test;

// The helpers call the window handlers directly, without going through a queue. The handlers
// change the pending tables; IO_Update then merges these into the current ones, which the
// accessors read. A test therefore does not see a key, a character or a button until it has called
// IO_Update.
class InputState : public InputTest {
protected:
    static void Down(int32_t key, bool repeat = false) { IO_Win32_KeyDown(key, 0, repeat); }
    static void Up(int32_t key) { IO_Win32_KeyUp(key, 0); }
    static void Type(uint32_t character) { IO_Win32_Char(character); }
};

TEST_F(InputState, PressAndReleaseWithinOneFrame) {
    Down('A');
    Up('A');
    IO_Update();
    // Both one-step flags survive although the key is already up again, so a tap shorter than a
    // frame is not lost. The second update clears them.
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyReleased('A'));
    EXPECT_FALSE(IO_KeyDown('A'));
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed('A'));
    EXPECT_FALSE(IO_KeyReleased('A'));
}

TEST_F(InputState, HeldKeyFollowsThePreviousKeyUntilAutoRepeat) {
    // A small script per case. Going back to a held key works while the newer key has not
    // repeated: A down, B down, B up gives A. If B repeats before it is released, the result is 0
    // although A is still held.
    struct Step {
        bool down;
        int32_t key;
        bool repeat;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t expected;
    } cases[] = {
        {"B released: A again", {{true, 'A', false}, {true, 'B', false}, {false, 'B', false}}, 'A'},
        {"A released first: B stays", {{true, 'A', false}, {true, 'B', false}, {false, 'A', false}}, 'B'},
        {"B repeated, then released: none",
         {{true, 'A', false}, {true, 'B', false}, {true, 'B', true}, {false, 'B', false}},
         0},
    };
    for (const Case& c : cases) {
        // The cases share one set of tables, so they are emptied before each one; a key held over
        // from the last case would change the result.
        IO_ResetState();
        IO_Update();
        for (const Step& s : c.steps) s.down ? Down(s.key, s.repeat) : Up(s.key);
        IO_Update();
        EXPECT_EQ(IO_GetKey(), c.expected) << c.name;
        // The last key is the latest one pressed. It stays B in these cases, even after B has been
        // released.
        EXPECT_EQ(IO_GetLastKey(), 'B') << c.name;
    }
}

TEST_F(InputState, LongTypingRestartsTheTextWithItsLastCharacter) {
    std::vector<uint16_t> typed;
    for (int32_t i = 0; i < 1100; ++i) {
        // Neighbouring letters differ, so a text that starts one character too early or too late
        // fails the comparison.
        const uint16_t c = static_cast<uint16_t>('a' + i % 26);
        typed.push_back(c);
        Type(c);
    }
    IO_Update();
    // After 1,023 characters the next one restarts the text with the 1,023rd before it.
    EXPECT_EQ(IO_TextLength(), 1100 - 1022);
    // Character 1023, counted from 0, no longer fits, so the text starts again with character 1022
    // and goes on from there. text[0] is typed[1022] and text[77] is typed[1099], 78 characters in
    // total. The ASSERT stops at the first difference instead of reporting the rest.
    for (int32_t i = 0; i < IO_TextLength(); ++i)
        ASSERT_EQ(IO_Current().text[i], typed[static_cast<size_t>(1022 + i)]) << i;
    EXPECT_EQ(IO_Current().text[IO_TextLength()], 0);
}

TEST_F(InputState, ControlCharactersAndBackspace) {
    Type(8); // backspace on an empty text changes only the last character
    IO_Update();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(IO_GetLastChar(), 8);
    // Tab (9) and escape (27) add nothing, and backspace (8) removes one character: "a", then
    // "ab", then "a", then "ac". The last character is still updated by control codes, as the lone
    // backspace above shows.
    for (uint32_t c : {uint32_t('a'), 9u, 27u, uint32_t('b'), 8u, uint32_t('c')}) Type(c);
    IO_Update();
    EXPECT_EQ(Text(), "ac");
    EXPECT_EQ(IO_GetLastChar(), 'c');
}

TEST_F(InputState, KeyMapDeliversTheMappedKey) {
    IO_SetKeyMap('A', 'B');
    // The mapping is applied as the key arrives, so B counts as pressed and A leaves no trace in
    // the tables.
    Down('A');
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_GetKey(), 'B');
    // Codes mapped beyond the tables are ignored.
    IO_SetKeyMap('C', 300);
    // C now maps to 300, beyond the 256 key codes, so the press is dropped and the current key
    // stays B.
    Down('C');
    IO_Update();
    EXPECT_EQ(IO_GetKey(), 'B');
    // A code outside the map comes back unchanged.
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    EXPECT_EQ(IO_GetKeyMap(-4), -4);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');
}

TEST_F(InputState, SettersIgnoreValuesOutOfRange) {
    IO_SetKey('Q');
    // 300 is rejected and the earlier Q stays; a bad value does not reset the key to 0.
    IO_SetKey(300);
    EXPECT_EQ(IO_GetKey(), 'Q');
    IO_SetMouseButton(2, 0);
    // 0 and 4 are not accepted as buttons and 10 is not a device, so these calls change nothing
    // and device 0 keeps button 2.
    IO_SetMouseButton(0, 0);
    IO_SetMouseLastButton(4, 0);
    IO_SetMouseButton(1, 10);
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    EXPECT_EQ(IO_GetMouseLastButton(0), 0);
    // Devices 1 and 9 exist but are idle, while 10 and -1 do not exist. Both kinds answer with 0
    // or false, so callers need no range check of their own.
    for (int32_t device : {1, 9, 10, -1}) {
        EXPECT_EQ(IO_GetMouseButton(device), 0) << device;
        EXPECT_FALSE(IO_MouseDown(1, device)) << device;
        EXPECT_FALSE(IO_WheelUp(device)) << device;
        EXPECT_EQ(IO_GetMouseRawX(device), 0) << device;
    }
    for (int32_t key : {-1, 256, 1000}) {
        EXPECT_FALSE(IO_KeyDown(key));
        // Clearing a code outside the table has to do nothing rather than write past its end.
        IO_ClearKey(key);
    }
}

TEST_F(InputState, SetKeyHoldsUntilTheNextUpdateAndSetLastKeyClearsThePendingKey) {
    Down('K');
    IO_Update();
    IO_SetKey('J');
    EXPECT_EQ(IO_GetKey(), 'J');
    // IO_SetKey changed the current copy alone. The merge brings back K from the pending tables,
    // where it is still held.
    IO_Update();
    EXPECT_EQ(IO_GetKey(), 'K');
    // Unlike IO_SetKey, this reaches the pending tables too: the 77 survives the update, and the
    // current key drops to 0 although K was never released.
    IO_SetLastKey(77);
    EXPECT_EQ(IO_GetLastKey(), 77);
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 77);
    EXPECT_EQ(IO_GetKey(), 0);
}

TEST_F(InputState, LastCharacterSetterSignExtendsItsByte) {
    IO_SetLastChar('x');
    EXPECT_EQ(IO_GetLastChar(), 'x');
    // The byte is taken as a signed char: 0xC3 is -61, which becomes 0xFFC3 in 16 bits. Values
    // below 0x80, such as 'x', come through unchanged.
    IO_SetLastChar(0xC3);
    EXPECT_EQ(IO_GetLastChar(), 0xFFC3);
    IO_Update();
    EXPECT_EQ(IO_GetLastChar(), 0xFFC3);
}

TEST_F(InputState, KeyboardStringSetterKeepsTheFirst1024Characters) {
    IO_SetKeyboardString("a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Text(), "a\xC3\xA9\xE2\x82\xAC");
    // The length counts 16-bit units, not bytes: the one-, two- and three-byte characters take six
    // bytes but make three units.
    EXPECT_EQ(IO_TextLength(), 3);
    IO_Update(); // the pending text holds it too
    EXPECT_EQ(Text(), "a\xC3\xA9\xE2\x82\xAC");
    Type('!');
    IO_Update();
    EXPECT_EQ(Text(), "a\xC3\xA9\xE2\x82\xAC!");

    // The setter cuts at 1024 units, one more than typing reaches before it restarts the text. The
    // buffer of 1025 still has room for the terminator.
    std::string longText(1100, 'z');
    IO_SetKeyboardString(longText.c_str());
    EXPECT_EQ(Text(), std::string(1024, 'z'));
    // A null pointer is accepted and empties the text.
    IO_SetKeyboardString(nullptr);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(IO_TextLength(), 0);
}

TEST_F(InputState, MouseButtonChecksWithNoneAndAny) {
    // `idle` is the expected answer with no button down, `held` the one with button 1 down.
    // IO_MB_NONE is true just when nothing is down and IO_MB_ANY when something is; 7 is no button
    // and gives 0 both times.
    struct Case {
        int32_t button;
        int32_t idle, held;
    } cases[] = {{1, 0, 1}, {2, 0, 0}, {IO_MB_NONE, 1, 0}, {IO_MB_ANY, 0, 1}, {7, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(IO_CheckMouseButton(c.button, 0), c.idle) << c.button;
    IO_Win32_MouseDown(1, 0, 0);
    IO_Update();
    for (const Case& c : cases) {
        EXPECT_EQ(IO_CheckMouseButton(c.button, 0), c.held) << c.button;
        EXPECT_EQ(IO_CheckMouseButtonPressed(c.button, 0), c.held) << c.button;
        // No button has been released, so the released check still matches the idle column,
        // including 1 for IO_MB_NONE.
        EXPECT_EQ(IO_CheckMouseButtonReleased(c.button, 0), c.idle) << c.button;
    }
    EXPECT_EQ(IO_CheckMouseButton(1, 11), 0);
}

TEST_F(InputState, ClearingAButtonOfDeviceZeroAlsoClearsItsPendingState) {
    IO_Win32_MouseDown(3, 5, 5);
    IO_Update();
    // The release is still pending when the button is cleared. If the clear touched the current
    // copy alone, the next update would report the release.
    IO_Win32_MouseUp(3, 5, 5);
    IO_ClearMouseButton(3, 0);
    EXPECT_FALSE(IO_MouseDown(3, 0));
    IO_Update();
    EXPECT_FALSE(IO_MouseReleased(3, 0));
    EXPECT_FALSE(IO_MouseDown(3, 0));
}

TEST_F(InputState, ClearForgetsBothCopies) {
    Down('W');
    Type('w');
    IO_Win32_MouseDown(1, 3, 3);
    bool handled = false;
    IO_Win32_WheelDown(0, 0, 0, &handled);
    EXPECT_TRUE(handled);
    IO_Update();
    // E is in the pending tables alone while W is in both, so one IO_Clear has to empty the two
    // copies. The update afterwards would bring E back if the pending one were missed.
    Down('E');
    IO_Clear();
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_EQ(IO_GetKey(), 0);
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_FALSE(IO_MouseDown(1, 0));
    EXPECT_FALSE(IO_WheelDown(0));
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('E'));
    EXPECT_FALSE(IO_KeyPressed('E'));
    EXPECT_EQ(Text(), "");
}

TEST_F(InputState, TheFirstMergeOfARunStartsFromTheCurrentCopy) {
    // Written straight into the current copy, so the pending tables know nothing of R. An ordinary
    // merge would replace it; after IO_ResetWindowMerge the next update takes the current copy as
    // its start.
    IO_Current().keys.down['R'] = 1;
    IO_Current().key = 'R';
    IO_SetKeyboardString("kept");
    IO_ResetWindowMerge();
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('R'));
    EXPECT_EQ(IO_GetKey(), 'R');
    EXPECT_EQ(Text(), "kept");
    EXPECT_EQ(IO_Current().cursorScreenX, 11);
}

} // namespace

namespace {

// A character beyond 16 bits is typed as its two UTF-16 halves (as the window hands it over):
// keyboard_string gives it whole as four UTF-8 bytes, backspace takes both halves, a restart of
// the text keeps both, and the setter reads four-byte characters into halves.
TEST_F(InputState, CharactersBeyondSixteenBitsStayWhole) {
    const std::string grin = "\xF0\x9F\x98\x80"; // U+1F600
    Type('a');
    // The halves of U+1F600: 0x1F600 - 0x10000 is 0xF600, whose upper bits 0x3D are added to
    // 0xD800 and whose lower ten bits 0x200 are added to 0xDC00.
    Type(0xD83D);
    Type(0xDE00);
    IO_Update();
    EXPECT_EQ(Text(), "a" + grin);
    // One unit for the letter and two for the halves, so the length is larger than the number of
    // characters seen.
    EXPECT_EQ(IO_TextLength(), 3);
    Type(8);
    IO_Update();
    EXPECT_EQ(Text(), "a");

    IO_SetKeyboardString(("x" + grin + "y").c_str());
    EXPECT_EQ(Text(), "x" + grin + "y");
    EXPECT_EQ(IO_TextLength(), 4);
    // A character that does not fit whole at the end of the 1024 units is left out.
    IO_SetKeyboardString((std::string(1023, 'z') + grin).c_str());
    // 1023 units plus two halves would need 1025, so the character is dropped whole instead of
    // leaving its first half behind.
    EXPECT_EQ(Text(), std::string(1023, 'z'));

    // Typing past the end restarts the text with its last character, both halves of it.
    IO_SetKeyboardString(std::string(1021, 'q').c_str());
    // 1021 units plus the two halves fill the 1023 that typing allows, so 'w' forces the restart.
    // Keeping just the last unit would leave half a character in front of it.
    Type(0xD83D);
    Type(0xDE00);
    Type('w');
    IO_Update();
    EXPECT_EQ(Text(), grin + "w");
}

} // namespace
