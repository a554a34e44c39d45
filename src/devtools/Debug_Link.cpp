// The debugger link's transport: the server and its hooks, the framing of requests and replies,
// the per-frame service, the paused loop, the service thread, the ping, output capture, pending
// text and tags.
#include "devtools/Debug_Link.h"

#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "core/Support_Timer.h"
#include "core/vm/VM_Debugger.h"
#include "devtools/Debug_Breakpoints.h"
#include "devtools/Debug_Clock.h"
#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Overlay.h"
#include "devtools/Debug_Writers.h"
#include "devtools/Profiler.h"
#include "gfx/GR_Screen.h"
#include "gfx/Window_Main.h"
#include "input/Input_State.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"
#include "platform/Thread_Main.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kServiceSleepMs = 16;
constexpr char kPing[] = "VTS:Ping";

// Everything the link remembers between calls. Debug_Shutdown puts it all back by assigning a
// fresh one, so a new field needs a default that means "off" or "none".
struct LinkState {
    std::unique_ptr<zoServer> server;
    bool connected = false;
    bool waitForDebugger = false;
    uint64_t lastServiceTime = 0;
    // Sum and number of the frame rates since the last Debug_FrameRateSample, which sets both to
    // zero.
    float fpsSum = 0.0f;
    int32_t fpsCount = 0;
    bool pingEnabled = false;
    std::string pingAddress;
    int32_t pingPort = 0;
    // A slot in the network's socket table, -1 for none.
    int32_t pingSocket = -1;
    uint64_t lastPingTime = 0;
    bool captureOn = false;
    std::string capture;
    bool captureMade = false;
    bool hasPendingText = false;
    std::string pendingText;
    std::vector<DebugTag> tags;
    bool tagOverflowReported = false;
    std::unique_ptr<CThread> serviceThread;
    // The left button as last seen, so that holding it down picks once only.
    bool previousButton = false;
    int32_t pickedInstance = -1;
    // A request is being served: the server is not processed again from inside it (a watch's
    // long run reaching the service, or a step stopping inside a watch).
    bool serving = false;
    // The socket whose request is being served; null between requests.
    zoSocket* client = nullptr;
    DebugWriter reply;
};
LinkState s_link;

// A connection ends the ping: its socket is destroyed before the link is marked connected.
void Connected(zoServer*, zoSocket*) {
    Debug_DestroyIPSocket();
    Debug_SetConnected(true);
}

// Runs from inside the server's processing, possibly within the paused loop. Clearing the pause
// lets that loop end, so a game held at a breakpoint runs on when nobody is left to resume it.
void Disconnected(zoServer*, zoSocket*) {
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

// A step of the IDE's mouse picking: a press of the left button picks the first live instance
// of the room under the pointer (window position through the views).
void PickInstance() {
    const IOPendingState& pending = IO_Pending();
    const bool down = pending.mouseDown[0] != 0;
    // Only a change of the button matters. A release is recorded too, or the next press would go
    // unnoticed.
    if (down == s_link.previousButton) return;
    s_link.previousButton = down;
    if (!down) return;
    // A press that hits nothing leaves -1, which drops the earlier pick.
    s_link.pickedInstance = -1;
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    int32_t roomX = 0, roomY = 0;
    GR_WindowToRoomViews(pending.mouseX, pending.mouseY, &roomX, &roomY);
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        // Instances marked or deactivated are passed over; among overlapping ones the first in the
        // room's active list wins.
        if (instance->marked || instance->deactivated) continue;
        if (Collision_Point(instance, static_cast<float>(roomX), static_cast<float>(roomY), true)) {
            s_link.pickedInstance = instance->id;
            return;
        }
    }
}

void Ping() {
    const uint64_t now = Debug_Clock();
    if (now - s_link.lastPingTime <= static_cast<uint64_t>(DEBUG_PING_MICROSECONDS)) return;
    // Stamped before the socket is checked, so a ping that cannot be sent also waits out the
    // interval instead of logging every frame.
    s_link.lastPingTime = now;
    g_ErrorConsole->Output("PingIP %s Port:%d\n", s_link.pingAddress.c_str(), s_link.pingPort);
    zoSocket* socket = Net_SlotSocket(s_link.pingSocket);
    if (s_link.pingSocket < 0 || s_link.pingSocket >= NET_SOCKET_SLOTS || socket == nullptr) return;
    // The terminating zero is not sent: the message is the 8 characters alone.
    const int sent = socket->SendTo(s_link.pingAddress.c_str(), s_link.pingPort, kPing, sizeof kPing - 1, true);
    g_DebugConsole->Output("---sent= %d\n", sent);
}

// Serves the requests waiting on the server (unless one is being served already).
void ProcessServer() {
    if (s_link.server == nullptr || s_link.serving) return;
    s_link.server->Process();
}

int ServiceBody(CThread* thread) {
    for (;;) {
        // The server is processed at least once, even when a stop was asked for before the thread
        // got going. The sleep sets how long a request, or a stop, may wait to be noticed.
        ProcessServer();
        if (thread->StopRequested()) return 0;
        Thread_Sleep(kServiceSleepMs);
    }
}

void InstallInterpreterHooks() {
    // The hook table is copied, changed and set as a whole, so the hooks of other parts survive.
    // Only the interpreter's debugger hooks are replaced.
    CoreHooks core = Core_Hooks();
    VMDebuggerHooks& hooks = core.debugger.interpreter;
    hooks = {};
    // The interpreter counts as attached while the server exists, whether or not an IDE has
    // connected.
    hooks.attached = Debug_HasServer;
    hooks.tick = Debug_Tick;
    hooks.lastServiceTime = [] { return static_cast<int64_t>(s_link.lastServiceTime); };
    hooks.runPausedLoop = Debug_RunPausedLoop;
    hooks.breakpoint = Debug_BreakpointHit;
    hooks.arm = Debug_ArmBreakpoints;
    Core_SetHooks(core);
    Debug_InstallBreakpointHooks();
}

} // namespace

// ---- start and stop -----------------------------------------------------------------------------

void Debug_Init() {}

// A second call succeeds without doing anything, even for another port; Debug_Shutdown has to come
// first to change it.
bool Debug_StartServer(int32_t port) {
    if (s_link.server != nullptr) return true;
    // Held locally until it listens, so a non-null s_link.server means a started server; on
    // failure it is destroyed on return.
    auto server = std::make_unique<zoServer>(false);
    if (server->Start(NET_KIND_TCP, port, 1, true) != 0) {
        g_ErrorConsole->Output("Debugger: cannot listen on 127.0.0.1 port %d\n", port);
        return false;
    }
    // The callbacks are in place before the server is published, since ProcessServer can reach it
    // only through s_link.
    server->SetDebuggerHooks({Connected, Disconnected, ProcessDebugPacket});
    s_link.server = std::move(server);
    s_link.lastServiceTime = Debug_Clock();
    Debug_ClearBreakpoints();
    InstallInterpreterHooks();
    g_ErrorConsole->Output("Debugger listening on 127.0.0.1 port %d\n", s_link.server->Port());
    return true;
}

int32_t Debug_ServerPort() {
    return s_link.server != nullptr ? s_link.server->Port() : -1;
}

// The order matters: the service thread is joined first because it uses the server, then the
// interpreter's hooks go so that it stops calling in, and only then is the server destroyed. The
// state is reset last, when nothing above needs it.
void Debug_Shutdown() {
    Debug_StopServiceThread();
    Debug_ClearBreakpoints();
    CoreHooks core = Core_Hooks();
    core.debugger.interpreter = {};
    Core_SetHooks(core);
    s_link.server.reset();
    Debug_Handles().Clear();
    Debug_FreeWatchInstance();
    // Read again rather than reusing the earlier copy, which would undo any hook changed in
    // between.
    core = Core_Hooks();
    core.console.capture = nullptr;
    Core_SetHooks(core);
    s_link = LinkState{};
}

bool Debug_HasServer() {
    return s_link.server != nullptr;
}

bool Debug_IsConnected() {
    return s_link.connected;
}

void Debug_SetWaitForDebugger(bool wait) {
    s_link.waitForDebugger = wait;
}

bool Debug_WaitForDebugger() {
    return s_link.waitForDebugger;
}

// ---- connection notices -------------------------------------------------------------------------

void Debug_DestroyIPSocket() {
    if (s_link.pingSocket >= 0) {
        g_ErrorConsole->Output("DebuggerDestroyIPSocket %d\n", s_link.pingSocket);
        Network_DestroySocket(s_link.pingSocket);
        // With the slot back at -1 a second call destroys nothing and only turns the ping off.
        s_link.pingSocket = -1;
    }
    s_link.pingEnabled = false;
}

void Debug_SetConnected(bool connected) {
    s_link.connected = connected;
    g_ErrorConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    // Every connection starts with handles of its own.
    Debug_Handles().Clear();
    if (!connected) {
        // Frame pacing goes back on and the profiler off, so neither setting outlasts the
        // connection.
        Run_SetFramePacing(true);
        Profiler_SetEnabled(false);
    }
}

// ---- requests -----------------------------------------------------------------------------------

void ProcessDebugPacket(zoServer*, zoSocket* client, const uint8_t* data, int length) {
    // The header is four words, 16 bytes; anything shorter is dropped without a reply.
    if (data == nullptr || length < 16) return;
    // The request is copied: serving it may run code that reads the network again.
    const std::vector<uint8_t> request(data, data + length);
    DebugReader header(request.data(), request.size());
    uint32_t magic = 0, word = 0, size = 0, command = 0;
    header.U32(&magic);
    header.U32(&word);
    header.U32(&size);
    header.U32(&command);
    // Reads are bounded by the bytes that arrived, whatever the size word says.
    DebugReader arguments(request.data() + 16, request.size() - 16);
    // Saved and restored rather than simply cleared, so that a request arriving within another
    // gives the outer one its client and its guard back.
    const bool wasServing = s_link.serving;
    zoSocket* const previousClient = s_link.client;
    s_link.serving = true;
    s_link.client = client;
    // Commands answered directly are tried first; only what they decline reaches the reply
    // builder, and a command in neither group is logged and gets no reply.
    if (!Debug_DirectCommand(command, client, arguments)) {
        const bool built = command == DEBUG_UPDATE || command == DEBUG_INSTANCES || command == DEBUG_OBJECT_VARIABLES ||
                           command == DEBUG_WATCHES || command == DEBUG_STATE || command == DEBUG_ARRAYS ||
                           command == DEBUG_DATA_STRUCTURES || command == DEBUG_BUFFERS ||
                           command == DEBUG_SET_DATA_STRUCTURE || command == DEBUG_IMAGES || command == DEBUG_BATCH;
        if (!built) {
            g_ErrorConsole->Output("ProcessDebugPacket called with unknown command %d\n",
                                   static_cast<int32_t>(command));
        } else {
            DebugWriter& reply = s_link.reply;
            reply.Clear();
            reply.U32(DEBUG_MAGIC);
            // Placeholder for the size at offset 4, patched once the reply is complete.
            reply.U32(0);
            reply.U32(command);
            if (command == DEBUG_BATCH) {
                int32_t count = 0;
                // The count sits at offset 12, after the three header words.
                const size_t countAt = reply.Position();
                // Every entry holds at least its command word.
                if (arguments.S32(&count) && count > 0 && arguments.Count(static_cast<uint32_t>(count), 4)) {
                    reply.U32(static_cast<uint32_t>(count));
                    int32_t answered = 0;
                    for (int32_t i = 0; i < count; ++i) {
                        int32_t sub = 0;
                        if (!arguments.S32(&sub)) break;
                        reply.U32(static_cast<uint32_t>(sub));
                        Debug_ReadCommand(static_cast<uint32_t>(sub), reply, arguments);
                        // Counted before the check below, so an entry cut short is included: if 5
                        // are announced and the third runs out of bytes, the count becomes 3. An
                        // entry whose command word cannot be read is not counted.
                        ++answered;
                        // A request that ended inside an entry ends the batch there.
                        if (!arguments.Ok()) break;
                    }
                    reply.PatchU32(countAt, static_cast<uint32_t>(answered));
                } else {
                    reply.U32(0);
                }
            } else {
                Debug_ReadCommand(command, reply, arguments);
            }
            reply.PatchU32(4, static_cast<uint32_t>(reply.Size()));
            // Serving may have retired the client, so this is checked only now.
            if (client != nullptr && !client->retired) client->Send(reply.Data(), static_cast<int>(reply.Size()));
            reply.Clear();
        }
    }
    s_link.serving = wasServing;
    s_link.client = previousClient;
}

// ---- per frame ------------------------------------------------------------------------------------

void Debug_Tick() {
    // A watch that runs long enough to reach this hook returns here, leaving the request in
    // progress undisturbed.
    if (s_link.server == nullptr || s_link.serving) return;
    s_link.lastServiceTime = Debug_Clock();
    // Requests are served between disarming and arming, so breakpoints they set or clear count
    // from the moment the game goes on.
    Debug_DisarmBreakpoints();
    ProcessServer();
    Debug_ArmBreakpoints();
    // While waiting, the game is expected to be paused; the first tick that finds it running takes
    // that as the release.
    if (s_link.waitForDebugger && !Run_DebuggerPaused()) {
        // The IDE released the game it waited for: it starts from its first room.
        s_link.waitForDebugger = false;
        Run_StartRoom(Room_First(), true);
        Run_SetDebuggerPaused(false);
    }
    if (s_link.pingEnabled) Ping();
    if (Run_DebuggerPaused()) {
        PickInstance();
        if (Run_DebuggerPaused()) return;
    }
    // Reached only when the game is not paused, so held frames do not enter the average.
    s_link.fpsSum += DebugOverlay_PotentialFps();
    ++s_link.fpsCount;
}

// Holds the game inside its code and serves requests until something lets go. True means that a
// step was asked for; false means resumed, ended, or that the loop could not start. While a
// request is being served it returns at once, because ProcessServer would do nothing and no
// command could end the pause.
bool Debug_RunPausedLoop() {
    if (s_link.server == nullptr || s_link.serving) return false;
    // -1 means no step. A request that sets 0 or more ends the loop below, and the paused flag
    // then stays set.
    g_VMDebug.stepMode = -1;
    Run_SetDebuggerPaused(true);
    do {
        PickInstance();
        // Kept current during the pause, so the hook that reports it does not return the time from
        // before the stop.
        s_link.lastServiceTime = Debug_Clock();
        const RunServices& services = World_Hooks().run;
        // The window's messages are still handled here, since the normal frame loop is not
        // running.
        if (services.pumpMessages != nullptr) services.pumpMessages();
        ProcessServer();
        if (g_VMDebug.stepMode >= 0) return true;
        // Nothing to do until the IDE asks: wait a little rather than spin.
        if (Run_DebuggerPaused() && Run_GetRunning() != 0) Thread_Sleep(1);
    } while (Run_DebuggerPaused() && Run_GetRunning() != 0 && s_link.server != nullptr);
    return false;
}

void Debug_SetPaused(bool paused) {
    Profiler_SetSuspended(paused);
    Run_SetDebuggerPaused(paused);
    // Any step under way is forgotten, whether pausing or resuming, so its old line and code
    // cannot stop the game later.
    g_VMDebug.stepLine = -1;
    g_VMDebug.stepCode = nullptr;
    if (!paused) Window_BringToFront();
}

bool Debug_IsPaused() {
    return Run_DebuggerPaused();
}

// ---- the service thread ---------------------------------------------------------------------------

void Debug_StartServiceThread() {
    // Done even if the thread is already there; Debug_StopServiceThread lifts the suspension in
    // the same unconditional way.
    Profiler_SetSuspended(true);
    if (s_link.serviceThread != nullptr) return;
    g_VMDebug.stepMode = -1;
    s_link.serviceThread = std::make_unique<CThread>();
    // A thread that failed to start is dropped, so Debug_ServiceThreadRunning reports false and a
    // later call can try again.
    if (!s_link.serviceThread->Start(ServiceBody, nullptr)) s_link.serviceThread.reset();
}

void Debug_StopServiceThread() {
    Profiler_SetSuspended(false);
    if (s_link.serviceThread == nullptr) return;
    s_link.serviceThread->RequestStop();
    // Waits until ServiceBody sees the request, which can take one sleep plus a request being
    // served. The object must outlive the thread, so it is released afterwards.
    s_link.serviceThread->Join();
    s_link.serviceThread.reset();
}

bool Debug_ServiceThreadRunning() {
    return s_link.serviceThread != nullptr;
}

// ---- output, pending text, tags, ping ---------------------------------------------------------------

void Debug_SetCapture(bool on) {
    // Turning capture off removes only the hook; text already gathered stays for the next
    // Debug_FlushOutput.
    s_link.captureOn = on;
    CoreHooks core = Core_Hooks();
    core.console.capture = on ? Debug_CaptureOutput : nullptr;
    Core_SetHooks(core);
}

void Debug_CaptureOutput(const char* text) {
    if (text == nullptr) return;
    if (!s_link.captureMade) {
        s_link.capture.reserve(DEBUG_CAPTURE_CAPACITY);
        s_link.captureMade = true;
    }
    const size_t length = std::strlen(text);
    // A text that does not fit whole is dropped.
    if (s_link.capture.size() + length > static_cast<size_t>(DEBUG_CAPTURE_CAPACITY - 2)) return;
    s_link.capture.append(text, length);
}

void Debug_FlushOutput(DebugWriter& reply) {
    reply.Text(s_link.capture.c_str(), s_link.capture.size());
    s_link.capture.clear();
}

void Debug_SetPendingText(const char* text) {
    s_link.hasPendingText = text != nullptr;
    // There is one slot, so a newer text replaces one not yet written; null empties it.
    s_link.pendingText = text != nullptr ? text : "";
}

void Debug_WritePendingText(DebugWriter& reply) {
    reply.Text(s_link.pendingText.c_str(), s_link.pendingText.size());
    // Each text is sent once; after that an empty text is written until another is set.
    Debug_SetPendingText(nullptr);
}

void Debug_AddTag(int32_t kind, const char* format, ...) {
    // At the limit further tags are dropped, with one message until Debug_RearmTagOverflow allows
    // the next.
    if (static_cast<int32_t>(s_link.tags.size()) >= DEBUG_TAG_LIMIT) {
        if (!s_link.tagOverflowReported) {
            g_ErrorConsole->Output("Tag name array exceeds max length of %i per frame (reduce calls to debug_event)\n",
                                   DEBUG_TAG_LIMIT);
            s_link.tagOverflowReported = true;
        }
        return;
    }
    // Longer text is cut to DEBUG_TAG_TEXT_MAX characters; a null format still adds a tag, with
    // empty text.
    char text[DEBUG_TAG_TEXT_MAX + 1] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    s_link.tags.push_back({kind, text});
}

// Gives the list itself, not a copy, so a caller that clears it makes room under DEBUG_TAG_LIMIT.
std::vector<DebugTag>& Debug_Tags() {
    return s_link.tags;
}

void Debug_RearmTagOverflow() {
    s_link.tagOverflowReported = false;
}

void Debug_SetPing(const char* address, int32_t port, int32_t socketSlot) {
    // A null address turns the ping off; the slot is kept for Debug_DestroyIPSocket.
    s_link.pingEnabled = address != nullptr;
    s_link.pingAddress = address != nullptr ? address : "";
    s_link.pingPort = port;
    s_link.pingSocket = socketSlot;
}

// ---- what the commands read ---------------------------------------------------------------------

void Debug_FrameRateSample(float* sum, int32_t* count) {
    *sum = s_link.fpsSum;
    *count = s_link.fpsCount;
    // Reading starts a new sample. The count can be 0, so callers must check it before dividing.
    s_link.fpsSum = 0.0f;
    s_link.fpsCount = 0;
}

uint32_t Debug_HeapInUse() {
    const MemoryManager::Totals totals = MemoryManager::GetTotals();
    // The debugger's own buffers are taken off so that they do not show as the game's memory. The
    // sum is signed because it can fall below zero: 1000 bytes in use less 1500 of buffers gives
    // 0, not a huge unsigned number.
    int64_t used = static_cast<int64_t>(totals.largeBytesInUse);
    if (s_link.server != nullptr) used -= static_cast<int64_t>(s_link.server->recvBlock.capacity());
    used -= static_cast<int64_t>(s_link.reply.Capacity());
    used -= DEBUG_CAPTURE_CAPACITY;
    return used > 0 ? static_cast<uint32_t>(used) : 0;
}

DebugWriter& Debug_Reply() {
    return s_link.reply;
}

int32_t Debug_PickedInstance() {
    return s_link.pickedInstance;
}

zoSocket* Debug_CurrentClient() {
    return s_link.client;
}

uint64_t Debug_LastServiceTime() {
    return s_link.lastServiceTime;
}
