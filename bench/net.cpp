// Networking: framed packets over loopback from a socket to a raw server of the same program,
// read by the step's network work into data events with their maps and buffers (64-byte and
// 64 KB payloads; packets and bytes per second); one step of the network work with a server
// holding 1000 idle clients; and 100 GETs of 100 KB from the tests' HTTP server through the HTTP
// client, the wall time from the first request to the last completion event with asynchronous
// stages 1 ms apart.
#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "net/Http_Builtins.h"
#include "net/Http_Client.h"
#include "net/Net_Functions.h"
#include "net/Net_Hooks.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"
#include "support/Http_TestServer.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int64_t> g_events{0};

void CountEvent(int32_t) {
    ++g_events;
}

// The socket is outside the table, so no network step sends on what its queue holds: its owner
// does, as the socket has room.
void SendOn(zoSocket* socket) {
    while (socket->QueuedBytes() > 0 && socket->handle != -1) {
        pollfd room{socket->handle, POLLOUT, 0};
        poll(&room, 1, 100);
        socket->FlushQueue();
    }
}

// A thread that sends framed packets on a connected socket whenever it is asked to.
class PacketSender {
public:
    PacketSender(zoSocket* socket, size_t size) : m_socket(socket), m_payload(size, 'p') {
        m_thread = std::thread([this] { Run(); });
    }
    ~PacketSender() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Send(int count) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending += count;
        }
        m_wake.notify_all();
    }

private:
    void Run() {
        for (;;) {
            int count = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_pending > 0 || m_stop; });
                if (m_stop) return;
                count = m_pending;
                m_pending = 0;
            }
            for (int i = 0; i < count; ++i) m_socket->SendPacket(m_payload.data(), static_cast<int>(m_payload.size()));
            SendOn(m_socket);
        }
    }

    zoSocket* m_socket;
    std::vector<uint8_t> m_payload;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_stop = false;
};

// A raw server of the program in the socket table and a socket connected to it (outside the
// table), accepted, with the data events counted.
struct LoopbackLink {
    zoSocket sender{NET_KIND_TCP};
    bool connected = false;

    LoopbackLink() {
        DS_InstallAsyncMapService();
        NetHooks hooks = Net_Hooks();
        hooks.performEvent = &CountEvent;
        Net_SetHooks(hooks);
        const int32_t server = Network_CreateServer(0, 0, 4, true);
        connected = sender.Connect("127.0.0.1", Net_Slot(server)->server->Port()) == 0;
        Network_Process();
    }
    ~LoopbackLink() { Net_ResetTable(); }
};

void BM_FramedPacketsOverLoopback(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const int batch = size <= 64 ? 512 : 32;
    LoopbackLink link;
    if (!link.connected) {
        state.SkipWithError("no connection");
        return;
    }
    PacketSender thread(&link.sender, size);
    int64_t packets = 0;
    for (auto _ : state) {
        const int64_t wanted = g_events.load() + batch;
        thread.Send(batch);
        while (g_events.load() < wanted) Network_Process();
        packets += batch;
    }
    state.SetItemsProcessed(packets);
    state.SetBytesProcessed(packets * static_cast<int64_t>(size));
}
BENCHMARK(BM_FramedPacketsOverLoopback)->Arg(64)->Arg(64 * 1024)->UseRealTime();

// The receiving side alone: a batch of 64-byte packets already waits in the socket when the step
// reads it.
void BM_ReceiveWaitingPackets(benchmark::State& state) {
    const int batch = 512;
    LoopbackLink link;
    if (!link.connected) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<uint8_t> payload(64, 'p');
    int64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t wanted = g_events.load() + batch;
        for (int i = 0; i < batch; ++i) link.sender.SendPacket(payload.data(), static_cast<int>(payload.size()));
        if (link.sender.QueuedBytes() > 0) state.SkipWithError("the batch does not fit the socket's buffers");
        state.ResumeTiming();
        while (g_events.load() < wanted) Network_Process();
        packets += batch;
    }
    state.SetItemsProcessed(packets);
}
BENCHMARK(BM_ReceiveWaitingPackets);

void BM_NetworkProcessWith1000IdleClients(benchmark::State& state) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    if (limit.rlim_cur < 2100 || setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        state.SkipWithError("the descriptor limit cannot be raised");
        return;
    }
    NetHooks hooks = Net_Hooks();
    hooks.performEvent = &CountEvent;
    Net_SetHooks(hooks);
    const int32_t server = Network_CreateServer(0, 0, 1014, true);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(Net_Slot(server)->server->Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> clients;
    for (int i = 0; i < 1000; ++i) {
        const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        clients.push_back(handle);
        Network_Process();
    }
    if (Net_Slot(server)->server->clientCount != 1000) state.SkipWithError("not every client was accepted");
    for (auto _ : state) Network_Process();
    Net_ResetTable();
    for (int handle : clients) close(handle);
}
BENCHMARK(BM_NetworkProcessWith1000IdleClients)->Unit(benchmark::kMicrosecond);

void BM_HundredGetsOf100KB(benchmark::State& state) {
    DS_InstallAsyncMapService();
    HttpTestServer server;
    HttpTestServer::Response page;
    page.body = std::string(100 * 1024, 'h');
    server.Route("/page", page);
    const std::string url = server.Url("/page");
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) Http_Get(url.c_str(), -1, &Http_OnTextResult, nullptr, nullptr);
        int done = 0;
        while (done < 100) {
            Http_Tick();
            done += Async_ProcessRequests([](int32_t, int32_t) {});
            if (done < 100) poll(nullptr, 0, 1);
        }
    }
    Http_Shutdown();
}
BENCHMARK(BM_HundredGetsOf100KB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

// The servers' client lines would drown the figures.
const BenchProgram kNetBench({.setUp = [] {
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    return true;
}});
