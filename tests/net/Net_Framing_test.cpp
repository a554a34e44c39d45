// Framed packets on a plain TCP socket: the reassembly of what a peer sends (whole, split over
// steps, several at once, unframed, empty, refused headers), what the socket sends, the data
// event's buffer, and the "-networkdebug" hex dump.
#include "net/Net_TestSupport.h"

#include "net/Net_Functions.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

#include <thread>

namespace NetFramingTest {

using namespace net_test;

// A script's TCP socket is connected to a listener held by the test, which plays the peer with
// plain system calls. Bytes the peer sends become data events when Network_Process runs a step;
// bytes sent with Network_SendStream are read back at the peer. A frame is a 12-byte header of
// three little-endian words, 0xDEADC0DE, 12 and the payload's length, followed by the payload. The
// fixture's slot stays the same throughout, though a test may connect it anew.
class NetFraming : public NetFixture {
protected:
    // The listener has to exist before the connect. The connect can finish before AcceptTcp runs
    // because the system completes the handshake for a listening socket, so one thread can play
    // both ends.
    void SetUp() override {
        NetFixture::SetUp();
        listener = ListenTcp();
        slot = Network_CreateSocket(0);
        ASSERT_EQ(slot, 0);
        ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
        peer = AcceptTcp(listener);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        close(peer);
        close(listener);
        NetFixture::TearDown();
    }

    // Works after the step although the events' buffers are deleted by then, because the text is
    // kept with the recorded event.
    std::vector<std::string> DataTexts() const {
        std::vector<std::string> texts;
        for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) texts.push_back(event.Text());
        return texts;
    }

    int listener = -1;
    int peer = -1;
    int32_t slot = -1;
};

TEST_F(NetFraming, TwoFramesInOneReadAreTwoEventsOfOneStep) {
    SendBytes(peer, Join(Frame("first"), Frame("second!")));
    Network_Process();
    ASSERT_EQ(DataTexts(), (std::vector<std::string>{"first", "second!"}));
    const SeenEvent event = EventsOfType(NET_EVENT_DATA)[1];
    EXPECT_EQ(event.Keys(), (std::vector<std::string>{"type", "id", "buffer", "size", "ip", "port"}));
    EXPECT_EQ(event.Number("id"), slot);
    EXPECT_EQ(event.Number("size"), 7);
    EXPECT_EQ(event.Get("ip"), "127.0.0.1");
    // The port reported is the sender's, here the one the script's socket connected to.
    EXPECT_EQ(event.Number("port"), LocalPort(listener));
}

TEST_F(NetFraming, AFrameSplitOverThreeStepsIsOneEventInTheStepOfItsLastByte) {
    const std::vector<uint8_t> frame = Frame("split over steps");
    // The frame is 12 + 16 = 28 bytes. The first cut at 5 falls inside the header, the one at 17
    // is five bytes into the payload, and the last piece brings bytes 17 to 27.
    const std::vector<size_t> cuts = {5, 17, frame.size()};
    size_t from = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        SendBytes(peer, std::vector<uint8_t>(frame.begin() + static_cast<long>(from),
                                             frame.begin() + static_cast<long>(cuts[i])));
        from = cuts[i];
        Network_Process();
        // Expects no event after the first two pieces and one after the third.
        EXPECT_EQ(DataTexts().size(), i + 1 == cuts.size() ? 1u : 0u) << "after step " << i;
    }
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"split over steps"}));
}

TEST_F(NetFraming, BytesWithoutTheMagicAreDeliveredAsTheyComeOnceNoMoreWait) {
    SendBytes(peer, Bytes("plain text, no frame header"));
    // Both sends wait before the step runs, so their bytes come out joined in one event.
    SendBytes(peer, Bytes(" and more"));
    Network_Process();
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"plain text, no frame header and more"}));
    // Fewer than 12 bytes are unframed too.
    SendBytes(peer, Bytes("short"));
    Network_Process();
    EXPECT_EQ(DataTexts().back(), "short");
}

TEST_F(NetFraming, AnEmptyFrameIsAnEventOfSizeZeroAndSendingOneSendsTwelveBytes) {
    SendBytes(peer, Frame(""));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Number("size"), 0);

    const int32_t empty = TextBuffer("");
    // The result counts the header: 12 bytes for an empty payload.
    EXPECT_EQ(Network_SendStream(slot, empty, 0, true), 12);
    EXPECT_EQ(ReadBytes(peer, 12), Words({0xDEADC0DEu, 12, 0}));
}

TEST_F(NetFraming, SendsFrameOrPassBytesAndRefuseSizesOutsideTheBuffer) {
    const int32_t buffer = TextBuffer("payload!");
    // Size 7 of the 8-byte buffer leaves out the "!" and returns 12 + 7 = 19. The unframed send
    // below returns just the 8 bytes it passes on.
    EXPECT_EQ(Network_SendStream(slot, buffer, 7, true), 19);
    EXPECT_EQ(ReadBytes(peer, 19), Frame("payload"));
    EXPECT_EQ(Network_SendStream(slot, buffer, 8, false), 8);
    EXPECT_EQ(ReadBytes(peer, 8), Bytes("payload!"));
    // A size past the buffer, a negative size, an unknown buffer or slot send nothing.
    const struct {
        // Size 9 is one past the buffer, 999 is no buffer, slot 7 is free, and -1 and 1024 lie
        // just outside the table.
        int32_t slot, buffer, size;
    } refused[] = {{slot, buffer, 9}, {slot, buffer, -1}, {slot, 999, 1},
                   {7, buffer, 1},    {-1, buffer, 1},    {1024, buffer, 1}};
    for (const auto& c : refused) {
        EXPECT_EQ(Network_SendStream(c.slot, c.buffer, c.size, true), -1) << c.slot << " " << c.buffer << " " << c.size;
        EXPECT_EQ(Network_SendStream(c.slot, c.buffer, c.size, false), -1);
    }
    EXPECT_TRUE(NothingWaiting(peer));
}

TEST_F(NetFraming, AFrameHeaderAnnouncingTooMuchClosesTheConnectionWithALine) {
    // In the first case 0xFFFFFFF8 + 12 would leave 4 in 32 bits, so a check on the wrapped sum
    // would take a huge frame for a tiny one.
    const struct {
        std::vector<uint8_t> header;
    } refused[] = {
        {Words({0xDEADC0DEu, 12, 0xFFFFFFF8u})},       // n + 12 would wrap in 32 bits
        {Words({0xDEADC0DEu, 12, 64u * 1024 * 1024})}, // over the largest frame
        {Words({0xBE11C0DEu, 44, 12})},                // a debugger request smaller than its header
        {Words({0xBE11C0DEu, 44, 0x7FFFFFFFu})},       // a huge debugger request
    };
    for (const auto& c : refused) {
        // A new connection for each case: the refusal closes the last one.
        if (Net_SlotSocket(slot)->handle == -1) {
            close(peer);
            ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
            peer = AcceptTcp(listener);
        }
        consoles.debug.text.clear();
        // The tail shows that bytes after a refused header are not delivered as unframed data
        // either.
        SendBytes(peer, Join(c.header, Bytes("tail")));
        Network_Process();
        EXPECT_TRUE(EventsOfType(NET_EVENT_DATA).empty());
        EXPECT_EQ(Net_SlotSocket(slot)->handle, -1);
        EXPECT_NE(consoles.debug.text.find("closing the connection"), std::string::npos) << consoles.debug.text;
        EXPECT_EQ(ReadBytes(peer, 1).size(), 0u) << "the peer sees the connection end";
    }
    // The largest frame that is allowed still arrives whole.
    close(peer);
    ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
    peer = AcceptTcp(listener);
    const std::string big(1 << 20, 'x');
    // A megabyte may not fit in the system's socket buffers, so the send can block until the steps
    // below read from the other end. On a single thread that would never finish.
    std::thread sender([this, &big] { SendBytes(peer, Frame(big)); });
    ProcessUntil([this] { return !EventsOfType(NET_EVENT_DATA).empty(); });
    // The thread uses the local string by reference, so it must end before the test does.
    sender.join();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Text(), big);
}

TEST_F(NetFraming, TheEventsBufferIsGoneAfterTheEventButAScriptsBufferInItsSlotStays) {
    SendBytes(peer, Frame("abc"));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(Buffer_Get(EventsOfType(NET_EVENT_DATA)[0].Number("buffer")), nullptr);

    // A script deletes the event's buffer and makes one of its own, which takes the same id.
    int32_t mine = -1;
    // Runs during the event, while the buffer made for it still exists.
    world.onEvent = [&mine](const SeenEvent& event) {
        const int32_t id = event.Number("buffer");
        Buffer_Delete(id);
        // The freed id is reused at once, so deleting by id alone after the event would destroy
        // the script's new buffer.
        mine = Buffer_Create(16, 0, 1);
        EXPECT_EQ(mine, id);
    };
    SendBytes(peer, Frame("def"));
    Network_Process();
    ASSERT_NE(Buffer_Get(mine), nullptr) << "only the buffer made for the event is deleted";
    Buffer_Delete(mine);
}

TEST_F(NetFraming, NetworkDebugDumpsWhatIsSentAndReceived) {
    Net_SetPacketLogging(true);
    const int32_t buffer = TextBuffer("A-1");
    Network_SendStream(slot, buffer, 3, true);
    // The dump of a send shows the payload without its header. The dash, 0x2d, becomes a dot in
    // the text column.
    EXPECT_EQ(consoles.debug.text, "WRI : 00000000 ::  41 2d 31\t A . 1\n");
    consoles.debug.text.clear();
    SendBytes(peer, Frame("A-1"));
    Network_Process();
    // Received bytes are dumped as they came, header included.
    EXPECT_EQ(consoles.debug.text,
              "RCV : 00000000 ::  de c0 ad de 0c 00 00 00 03 00 00 00 41 2d 31\t . . . . . . . . . . . . A . 1\n");
}

// Calls the dump directly, so it needs no connection. 18 bytes make a full run of 16 and a short
// one of 2, whose offset 00000010 is 16 in hex and which is not padded.
TEST(NetHexDump, RunsOfSixteenBytesWithOffsetsHexAndPrintableCharacters) {
    CapturingConsole console;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 18; ++i) bytes.push_back(static_cast<uint8_t>('a' + i));
    // The space replaces the "d": the hex column keeps it as 20, the text column shows a dot.
    bytes[3] = ' ';
    zoSocket_HexDump(&console, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(console.text,
              "00000000 ::  61 62 63 20 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70\t a b c . e f g h i j k l m n o p\n"
              "00000010 ::  71 72\t q r\n");
    console.text.clear();
    const uint8_t dashed[] = {0x41, 0x2D, 0x31};
    zoSocket_HexDump(&console, dashed, 3);
    EXPECT_EQ(console.text, "00000000 ::  41 2d 31\t A . 1\n");
}

} // namespace NetFramingTest
