// Watches and breakpoint conditions that hold string literals: the IDE sends the expression's
// strings as the code packet's own table and marks each string push in the code; the pushes read
// that table (not the game's), so `name == "boss"` or `string_length("abc")` evaluates.
#include "Debug_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "devtools/Debug_Commands.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace DebugWatchTest {

using namespace debug_test;

BUILTIN_ROUTINE(Builtin_StringLength) {
    const char* text = argc > 0 && RValue_Kind(args[0]) == VALUE_STRING ? RValue_GetText(args[0]) : nullptr;
    RValue_SetReal(result, text != nullptr ? static_cast<double>(std::strlen(text)) : -1);
}

// Global slot of the variable `name` the expressions read.
constexpr int32_t kNameSlot = 3;

class DebugWatch : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The game's own string table holds other texts at the same places.
        AddCode("game_strings", "push.s \"imp\"\nconv.s.v\npush.s \"abcdef\"\nconv.s.v\nret.v");
        ASSERT_TRUE(Function_Add("string_length", &Builtin_StringLength, 1, 0));
    }

    void SetName(const char* text) {
        RValue value = make_string(text);
        RValue_Assign(global->Slots()[kNameSlot], value);
        RValue_Free(value);
    }

    // The code packet the IDE sends for an expression written in the assembler's text: its own
    // string table, the string pushes marked by the labels s0, s1, ... (each a push.s whose
    // operand is the string's index in that table), and calls of built-ins by name.
    static std::vector<uint8_t> Packet(const std::string& text) {
        gamefile::BytecodeSymbols own;
        own.variables = {{"name", vm_test::kSlot0 + kNameSlot}};
        const gamefile::Bytecode code = gamefile::Assemble(text, own);
        Request packet;
        packet.Text("watch").U32(static_cast<uint32_t>(code.bytes.size())).Append(code.bytes);
        packet.U32(0); // variables: resolved already
        packet.U32(static_cast<uint32_t>(code.functionUses.size()));
        for (const auto& [function, uses] : code.functionUses) {
            packet.Text(function).U32(static_cast<uint32_t>(uses.size()));
            for (uint32_t at : uses) packet.U32(at);
        }
        packet.U32(static_cast<uint32_t>(code.strings.size()));
        for (const std::string& string : code.strings) packet.Text(string);
        std::vector<uint32_t> pushes;
        for (const auto& [label, at] : code.labels)
            if (label[0] == 's') pushes.push_back(at + 4); // the operand of the push
        packet.U32(static_cast<uint32_t>(pushes.size()));
        for (uint32_t at : pushes) packet.U32(at);
        return packet.bytes;
    }
};

// A watch's value as the reply writes it: numbers and bools as their number, strings as text.
struct Answer {
    uint32_t id = 0;
    uint32_t kind = 0;
    double number = 0;
    std::string text;
};

std::vector<Answer> ReadAnswers(const std::vector<uint8_t>& reply) {
    Cursor read{reply, 12};
    std::vector<Answer> answers(read.Word());
    for (Answer& answer : answers) {
        answer.id = read.Word();
        answer.kind = read.Word();
        if (answer.kind == VALUE_STRING)
            answer.text = read.Text();
        else
            answer.number = read.Real();
    }
    EXPECT_TRUE(read.AtEnd()) << reply.size();
    return answers;
}

TEST_F(DebugWatch, AWatchsStringPushesReadTheStringsItCameWith) {
    SetName("boss");
    Connect();
    struct Case {
        const char* expression;
        const char* code;
        uint32_t kind;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"string_length(\"abc\")", "s0:\npush.s \"abc\"\nconv.s.v\ncall.i string_length 1\nret.v", VALUE_REAL, 3,
         nullptr},
        {"name == \"boss\"", "push.g.v name\ns0:\npush.s \"boss\"\nconv.s.v\nset.v.v eq\nret.v", VALUE_BOOL, 1,
         nullptr},
        {"name == \"imp\"", "push.g.v name\ns0:\npush.s \"imp\"\nconv.s.v\nset.v.v eq\nret.v", VALUE_BOOL, 0, nullptr},
        {"the second of two strings",
         "s0:\npush.s \"first\"\nconv.s.v\npopz.v\ns1:\npush.s \"second\"\nconv.s.v\nret.v", VALUE_STRING, 0, "second"},
        {"a string past the table's end", ".word 0xC0070000\n.word 5\nconv.s.v\nret.v", VALUE_STRING, 0,
         "Unable to evaluate"},
    };
    Request watches;
    watches.U32(static_cast<uint32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        watches.U32(static_cast<uint32_t>(100 + i)).Append(Packet(cases[i].code));
    const std::vector<Answer> answers = ReadAnswers(Ask(DEBUG_WATCHES, watches));
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(answers[i].id, 100 + i);
        EXPECT_EQ(answers[i].kind, c.kind);
        if (c.text != nullptr)
            EXPECT_EQ(answers[i].text, c.text);
        else
            EXPECT_EQ(answers[i].number, c.number);
    }
    EXPECT_FALSE(g_ErrorState.errorOccurred);
    // Outside a watch no string table is left for a push to read.
    vm_test::Held after(RunText(".word 0xC0070000\n.word 0\nconv.s.v\nret.v"));
    EXPECT_EQ(Error(), "Push :: Execution Error - there is no debugger string table (string 0)");
}

TEST_F(DebugWatch, AStringTableOfMoreThanTheCapIsRefusedAndTheOneAtTheCapIsRead) {
    Connect();
    const std::vector<uint8_t> code = gamefile::Assemble("push.d 1\nconv.d.v\nret.v").bytes;
    // {name, code, no references, `strings` empty texts, no string pushes}.
    auto packet = [&code](uint32_t strings) {
        Request p;
        p.Text("many").U32(static_cast<uint32_t>(code.size())).Append(code).U32(0).U32(0).U32(strings);
        p.bytes.resize(p.bytes.size() + 4 * size_t{strings}, 0);
        return p.U32(0).bytes;
    };
    for (const uint32_t strings : {DEBUG_STRING_TABLE_CAP, DEBUG_STRING_TABLE_CAP + 1}) {
        SCOPED_TRACE(strings);
        const std::vector<uint8_t> reply = Ask(DEBUG_WATCHES, Request().U32(1).U32(5).Append(packet(strings)));
        EXPECT_EQ(WordAt(reply, 12), strings <= DEBUG_STRING_TABLE_CAP ? 1u : 0u) << "watches answered";
    }
}

// Whether `run` held the game: the IDE, on its own thread, asks the state once and releases a
// held game; a game not held answers once the run is over, at the ticks that follow it.
bool RunHeld(int handle, const std::function<void()>& run) {
    std::atomic<bool> answered{false};
    bool held = false;
    std::thread ide([&] {
        net_test::SendBytes(handle, Request().U32(0).Framed(DEBUG_STATE));
        const std::vector<uint8_t> reply = ReadReply(handle);
        held = reply.size() >= 16 && WordAt(reply, 12) == 1;
        if (held) net_test::SendBytes(handle, Request().Framed(DEBUG_RESUME));
        answered = true;
    });
    run();
    for (int i = 0; i < 5000 && !answered; ++i) {
        Debug_Tick();
        if (!answered) poll(nullptr, 0, 1);
    }
    ide.join();
    return held;
}

TEST_F(DebugWatch, ABreakpointsConditionWithAStringLiteralDecidesWhetherTheGameIsHeld) {
    Connect();
    const uint64_t at = Address(main, 3);
    SetBreakpoint(at, true, Packet("push.g.v name\ns0:\npush.s \"boss\"\nconv.s.v\nset.v.v eq\nret.v"));
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    struct Case {
        const char* name;
        bool held;
    };
    for (const Case& c : {Case{"imp", false}, Case{"boss", true}}) {
        SCOPED_TRACE(c.name);
        SetName(c.name);
        int64_t result = 0;
        const bool held = RunHeld(handle, [&] {
            vm_test::Held ran(Run(main));
            result = static_cast<int64_t>(ran.v.real);
        });
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(result, 8) << "the run goes on to its end either way";
        EXPECT_FALSE(Debug_IsPaused());
    }
}

} // namespace DebugWatchTest
