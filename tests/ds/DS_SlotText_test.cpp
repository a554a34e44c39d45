// Text forms of the stack, queue and priority containers: the exact texts written, round
// trips, the tags and encodings readers accept, and texts whose counts or queue indices do not
// fit (refused, leaving the container as it was).
#include "core/Memory_Manager.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "ds/Stream_Byte.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Builds a binary record and gives its hex text.
class SlotRecord {
public:
    SlotRecord& Int(int32_t value) {
        stream_.WriteInt32(value);
        return *this;
    }
    SlotRecord& Number(double value) { // a current-encoding number record
        stream_.WriteInt32(VALUE_REAL);
        stream_.WriteDouble(value);
        return *this;
    }
    SlotRecord& String(const char* text) { // a current-encoding string record
        stream_.WriteInt32(VALUE_STRING);
        stream_.WriteString(text);
        return *this;
    }
    SlotRecord& Legacy(int32_t kind, double number, const char* text) {
        stream_.WriteInt32(kind);
        stream_.WriteDouble(number);
        stream_.WriteString(text);
        return *this;
    }
    std::string Hex() const {
        char* text = stream_.ToHex();
        std::string hex = text != nullptr ? text : "";
        MEM_FREE(text);
        return hex;
    }

private:
    CStream stream_;
};

template <typename Container>
std::string Written(const Container& container) {
    char* text = container.WriteText();
    std::string hex = text != nullptr ? text : "<null>";
    MEM_FREE(text);
    return hex;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string TextOf(const RValue* value) {
    if (value == nullptr) return "<null>";
    const char* text = RValue_GetText(*value);
    return is_string(*value) && text != nullptr ? text : "<not text>";
}

// ---- stack ---------------------------------------------------------------------------------

TEST(DsStackText, EmptyStackAndANumberAndStringHaveTheKnownTexts) {
    CDS_Stack stack;
    EXPECT_EQ(Written(stack), "6600000000000000");
    stack.Push(make_real(1));
    ScopedValue ab(make_string("ab"));
    stack.Push(ab.v);
    EXPECT_EQ(Written(stack), "660000000200000000000000000000000000F03F01000000020000006162");
}

TEST(DsStackText, LowerCaseTextReadsBackBottomFirst) {
    CDS_Stack source;
    ScopedValue ab(make_string("ab"));
    source.Push(make_real(1));
    source.Push(ab.v);
    source.Push(make_undefined());
    const std::string text = Lower(Written(source));

    CDS_Stack stack;
    stack.Push(make_real(99));
    ASSERT_TRUE(stack.ReadText(text.c_str(), false));
    EXPECT_EQ(stack.Size(), 3);
    EXPECT_EQ(stack.Capacity(), 3); // sized to the count read
    EXPECT_EQ(Written(stack), Written(source));
    EXPECT_EQ(stack.Pop()->kind, VALUE_UNDEFINED);
    EXPECT_EQ(TextOf(stack.Pop()), "ab");
    EXPECT_EQ(stack.Pop()->real, 1);
    stack.Push(make_real(2)); // a stack read from a text grows as usual
    EXPECT_EQ(stack.Top()->real, 2);
}

TEST(DsStackText, PreviousEncodingUnderTag101) {
    // Kind 13 in the previous encoding has no payload: the next record follows at once.
    const std::string text = SlotRecord().Int(101).Int(2).Int(VALUE_BOOL).Number(7).Hex();
    CDS_Stack stack;
    ASSERT_TRUE(stack.ReadText(text.c_str(), false));
    ASSERT_EQ(stack.Size(), 2);
    EXPECT_EQ(stack.Top()->real, 7);
    EXPECT_EQ(stack.Slot(0)->kind, VALUE_BOOL);
    EXPECT_EQ(stack.Slot(0)->real, 0);
}

TEST(DsStackText, LegacyFlagReadsKindDoubleAndTextRecords) {
    const std::string text =
        SlotRecord().Int(102).Int(2).Legacy(VALUE_REAL, 2.5, "").Legacy(VALUE_STRING, 0, "ab").Hex();
    CDS_Stack stack;
    ASSERT_TRUE(stack.ReadText(text.c_str(), true));
    ASSERT_EQ(stack.Size(), 2);
    EXPECT_EQ(TextOf(stack.Top()), "ab");
    EXPECT_EQ(stack.Slot(0)->real, 2.5);
}

TEST(DsStackText, TextEndingEarlyGivesNumberZeroForTheMissingValues) {
    // A count the bytes could hold, with fewer records than it says.
    const std::string text = SlotRecord().Int(102).Int(3).String("a").Number(6).Hex();
    CDS_Stack stack;
    ASSERT_TRUE(stack.ReadText(text.c_str(), false));
    ASSERT_EQ(stack.Size(), 3);
    EXPECT_EQ(TextOf(stack.Slot(0)), "a");
    EXPECT_EQ(stack.Slot(1)->real, 6);
    EXPECT_EQ(stack.Slot(2)->kind, VALUE_REAL);
    EXPECT_EQ(stack.Slot(2)->real, 0);
}

// Texts a stack refuses; the stack keeps its entries.
TEST(DsStackText, RefusedTextsLeaveTheStackAsItWas) {
    const std::string refused[] = {
        SlotRecord().Int(103).Int(0).Hex(),
        SlotRecord().Int(302).Int(0).Hex(),
        SlotRecord().Int(202).Int(0).Hex(),
        SlotRecord().Int(102).Int(-1).Hex(),                   // negative count
        SlotRecord().Int(102).Int(0x7FFFFFFF).Number(1).Hex(), // a count no text of this size holds
        SlotRecord().Int(102).Int(3).Hex(),                    // three values in no bytes
        "",
        "66",
    };
    for (const std::string& text : refused) {
        CDS_Stack stack;
        stack.Push(make_real(4));
        EXPECT_FALSE(stack.ReadText(text.c_str(), false)) << text;
        ASSERT_EQ(stack.Size(), 1) << text;
        EXPECT_EQ(stack.Top()->real, 4) << text;
    }
    CDS_Stack stack;
    EXPECT_FALSE(stack.ReadText(nullptr, false));
}

// ---- queue ---------------------------------------------------------------------------------

TEST(DsQueueText, QueueThatDequeuedItsOnlyEntryStillWritesIt) {
    CDS_Queue queue;
    queue.Enqueue(make_real(5));
    queue.Dequeue();
    SlotRecord expected;
    expected.Int(202).Int(1).Int(1).Int(16).Number(5);
    for (int i = 1; i < 16; ++i) expected.Number(0);
    EXPECT_EQ(Written(queue), expected.Hex());
}

TEST(DsQueueText, RoundTripKeepsHeadTailAndSpareSlots) {
    CDS_Queue source;
    ScopedValue text(make_string("s"));
    source.Enqueue(text.v);
    for (int i = 1; i < 5; ++i) source.Enqueue(make_real(i));
    source.Dequeue();
    source.Dequeue();

    CDS_Queue queue;
    queue.Enqueue(make_real(42));
    ASSERT_TRUE(queue.ReadText(Written(source).c_str(), false));
    EXPECT_EQ(queue.HeadIndex(), 2);
    EXPECT_EQ(queue.TailIndex(), 5);
    EXPECT_EQ(queue.SlotCount(), 16);
    EXPECT_EQ(TextOf(queue.Slot(0)), "s"); // the dequeued value came along in its slot
    EXPECT_EQ(Written(queue), Written(source));
    for (int i = 2; i < 5; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_TRUE(queue.Empty());
    queue.Enqueue(make_real(6)); // the slots read serve further entries
    EXPECT_EQ(queue.Tail()->real, 6);
}

TEST(DsQueueText, PreviousTagAndLegacyFlag) {
    CDS_Queue queue;
    ASSERT_TRUE(queue.ReadText(SlotRecord().Int(201).Int(1).Int(0).Int(1).Int(VALUE_UNDEFINED).Hex().c_str(), false));
    EXPECT_EQ(queue.Head()->kind, VALUE_UNDEFINED);
    ASSERT_TRUE(
        queue.ReadText(SlotRecord().Int(202).Int(1).Int(0).Int(1).Legacy(VALUE_STRING, 0, "q").Hex().c_str(), true));
    EXPECT_EQ(TextOf(queue.Head()), "q");
}

// {tail, head, slot count}: indices outside 0 <= head <= tail <= slot count, or more slots
// than the text holds.
struct QueueLayout {
    int32_t tail;
    int32_t head;
    int32_t slots;
};

class DsQueueTextRefused : public ::testing::TestWithParam<QueueLayout> {};

TEST_P(DsQueueTextRefused, QueueKeepsItsEntries) {
    const QueueLayout layout = GetParam();
    SlotRecord record;
    record.Int(202).Int(layout.tail).Int(layout.head).Int(layout.slots);
    for (int i = 0; i < 4; ++i) record.Number(i);
    CDS_Queue queue;
    queue.Enqueue(make_real(8));
    EXPECT_FALSE(queue.ReadText(record.Hex().c_str(), false));
    EXPECT_EQ(queue.Size(), 1);
    EXPECT_EQ(queue.Head()->real, 8);
}

INSTANTIATE_TEST_SUITE_P(BadLayouts, DsQueueTextRefused,
                         ::testing::Values(QueueLayout{1, 2, 4},            // head after tail
                                           QueueLayout{5, 0, 4},            // tail past the slots
                                           QueueLayout{1, -1, 4},           // negative head
                                           QueueLayout{-2, -3, 4},          // both negative
                                           QueueLayout{0, 0, -1},           // negative slot count
                                           QueueLayout{1, 0, 13},           // more slots than 48 bytes hold
                                           QueueLayout{1, 0, 0x7FFFFFFF})); // huge slot count

// ---- priority ------------------------------------------------------------------------------

TEST(DsPriorityText, PrioritiesThenValuesInStoredOrder) {
    CDS_Priority queue;
    ScopedValue a(make_string("a"));
    queue.Add(a.v, make_real(2));
    queue.Add(make_real(7), make_real(1));
    EXPECT_EQ(Written(queue), SlotRecord().Int(502).Int(2).Number(2).Number(1).String("a").Number(7).Hex());

    CDS_Priority empty;
    EXPECT_EQ(Written(empty), "F601000000000000");
}

TEST(DsPriorityText, RoundTripKeepsStoredOrderAndSizesBothArrays) {
    CDS_Priority source;
    for (int i = 0; i < 20; ++i) source.Add(make_real(i), make_real(i % 3));
    CDS_Priority queue;
    queue.Add(make_real(100), make_real(-5));
    ASSERT_TRUE(queue.ReadText(Lower(Written(source)).c_str(), false));
    EXPECT_EQ(queue.Size(), 20);
    EXPECT_EQ(queue.ValueCapacity(), 20);
    EXPECT_EQ(queue.PriorityCapacity(), 20);
    EXPECT_EQ(Written(queue), Written(source));
    EXPECT_EQ(queue.FindMin()->real, 0);     // the first of the priority-0 entries
    queue.Add(make_real(21), make_real(-1)); // growth from a read array
    EXPECT_EQ(queue.FindMin()->real, 21);
}

TEST(DsPriorityText, PreviousTagAndLegacyFlag) {
    CDS_Priority queue;
    ASSERT_TRUE(queue.ReadText(SlotRecord().Int(501).Int(1).Number(3).String("p").Hex().c_str(), false));
    EXPECT_EQ(TextOf(queue.FindMax()), "p");
    ASSERT_TRUE(queue.ReadText(SlotRecord().Int(502).Int(1).Legacy(0, 3, "").Legacy(1, 0, "l").Hex().c_str(), true));
    EXPECT_EQ(TextOf(queue.FindMax()), "l");
    EXPECT_EQ(queue.FindPriority(*queue.FindMax())->real, 3);
}

TEST(DsPriorityText, RefusedTextsLeaveTheQueueAsItWas) {
    const std::string refused[] = {
        SlotRecord().Int(503).Int(0).Hex(),
        SlotRecord().Int(102).Int(0).Hex(),
        SlotRecord().Int(502).Int(-4).Hex(),
        SlotRecord().Int(502).Int(4).Number(1).Number(2).Hex(), // eight records do not fit in 24 bytes
        SlotRecord().Int(502).Int(0x40000000).Number(1).Hex(),
    };
    for (const std::string& text : refused) {
        CDS_Priority queue;
        queue.Add(make_real(1), make_real(1));
        EXPECT_FALSE(queue.ReadText(text.c_str(), false)) << text;
        EXPECT_EQ(queue.Size(), 1) << text;
    }
}

} // namespace
