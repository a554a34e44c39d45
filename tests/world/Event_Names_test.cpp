// Event names for reports: a table over every event type and the key, mouse, other and
// asynchronous name tables at their edges.
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include "world/Event_Names.h"

#include <string>

namespace {

// Checks the text that reports use for events, from whole event names down to the key, mouse,
// other and asynchronous tables they draw on. Collision names come from the loaded game's objects,
// so those tests first build a small game through a fill function like this one, where list order
// sets the index: obj_player is 0, obj_enemy is 1. The table tests need no game and probe the
// first and last entries of ranges and the gaps between them.
void FillObjects(gamefile::Writer& writer) {
    writer.Objects({gamefile::ObjectDef{.name = "obj_player"}, gamefile::ObjectDef{.name = "obj_enemy"}});
}

// The number is used differently by type: appended as it is for 2 and 3, an object index for 4, a
// key or mouse code for 5, 6, 9 and 10. With two objects, 7 and -1 both give <undefined>. Type 7
// changes its prefix at 60, so 59 is an unknown Other event and 60 an Async one.
TEST(EventNames, EveryTypeHasItsForm) {
    object_test::TableGame game(FillObjects);
    ASSERT_TRUE(game.loaded) << game.Error();
    struct Case {
        int32_t type, sub;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 1, " Step Eventobj_enemy"},
        {4, 7, " Step Event<undefined>"},
        {4, -1, " Step Event<undefined>"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {6, 60, "Mouse Event for Mouse Wheel Up"},
        {7, 0, "Other Event: Outside Room"},
        {7, 59, "Other Event: <unknown>"},
        {7, 60, "Async Event: Image Loaded"},
        {7, 72, "Async Event: Save-Load"},
        {7, 99, "Async Event: <unknown>"},
        {8, 0, "Draw Event"},
        {9, 65, "Key Press Event for A-key Key"},
        {10, 112, "Key Release Event for F1 Key"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {-1, 0, "<Unknown Event>"},
    };
    // Both sides are char pointers, so EXPECT_STREQ is needed; EXPECT_EQ would compare addresses.
    for (const Case& c : cases) EXPECT_STREQ(Event_GetName(c.type, c.sub).c_str(), c.name) << c.type << "," << c.sub;
}

// Covers both ends of the runs: digits 48 to 57, letters 65 to 90, keypad 96 to 105, function keys
// 112 to 123. The key 97 + 256 = 353 would become 97, a keypad digit, if cut to one byte, so it
// must stay unknown.
TEST(EventNames, KeyNames) {
    struct Case {
        int32_t key;
        const char* name;
    };
    const Case cases[] = {
        {0, "<no key>"},   {1, "<any key>"},   {13, "<Enter>"},    {33, "<Page Up>"}, {46, "<Delete>"},
        {48, "0-key"},     {57, "9-key"},      {65, "A-key"},      {90, "Z-key"},     {96, "Keypad-0"},
        {105, "Keypad-9"}, {106, "Keypad *"},  {108, "<unknown>"}, {111, "Keypad /"}, {112, "F1"},
        {123, "F12"},      {124, "<unknown>"}, {2, "<unknown>"},   {-5, "<unknown>"}, {97 + 256, "<unknown>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Event_KeyName(c.key).c_str(), c.name) << c.key;
}

TEST(EventNames, MouseOtherAndAsyncTablesAtTheirEdges) {
    struct Case {
        // The lookup to call, held per row so that one loop serves all three tables.
        const char* (*table)(int32_t);
        int32_t sub;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {Event_MouseName, 11, "Mouse Leave"},          {Event_MouseName, 12, "<unknown>"},
        {Event_MouseName, 16, "Joystick 1 Left"},      {Event_MouseName, 20, "<unknown>"},
        {Event_MouseName, 28, "Joystick 1 Button 8"},  {Event_MouseName, 31, "Joystick 2 Left"},
        {Event_MouseName, 35, "<unknown>"},            {Event_MouseName, 36, "Joystick 2 Button 1"},
        {Event_MouseName, 43, "Joystick 2 Button 8"},  {Event_MouseName, 58, "Glob Middle Released"},
        {Event_MouseName, 59, "<unknown>"},            {Event_MouseName, 61, "Mouse Wheel Down"},
        {Event_MouseName, 62, "<unknown>"},            {Event_OtherName, 9, "No More Health"},
        {Event_OtherName, 10, "User Defined 0"},       {Event_OtherName, 25, "User Defined 15"},
        {Event_OtherName, 26, "<unknown>"},            {Event_OtherName, 30, "Close Button"},
        {Event_OtherName, 47, "Outside View 7"},       {Event_OtherName, 50, "Boundary View 0"},
        {Event_OtherName, 58, "Animation Update"},     {Event_OtherName, -1, "<unknown>"},
        {Event_AsyncName, 63, "Dialog"},               {Event_AsyncName, 64, "<unknown>"},
        {Event_AsyncName, 67, "Cloud"},                {Event_AsyncName, 68, "Networking"},
        {Event_AsyncName, 75, "System Event"},         {Event_AsyncName, 76, "<unknown>"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_STREQ(c.table(c.sub), c.name) << c.sub;
}

// The prefix " Step Event" takes 11 characters and the terminator 1, so EVENT_NAME_SIZE - 12
// characters of the object name remain.
TEST(EventNames, ALongObjectNameIsCutToTheNameSize) {
    // Must be longer than the space left: with a name size of 712 or more nothing would be cut and
    // the test would prove nothing.
    const std::string long_name(700, 'o');
    object_test::TableGame game(
        [&](gamefile::Writer& writer) { writer.Objects({gamefile::ObjectDef{.name = long_name}}); });
    ASSERT_TRUE(game.loaded) << game.Error();
    const EventName name = Event_GetName(4, 0);
    EXPECT_EQ(std::string(name.c_str()), " Step Event" + long_name.substr(0, EVENT_NAME_SIZE - 1 - 11));
}

} // namespace
