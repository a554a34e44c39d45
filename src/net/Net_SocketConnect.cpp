// zoSocket: connecting, blocking or not, and the handshake with a server of this engine:
//   server -> client  18 bytes, the greeting text with its zero;
//   client -> server  16 bytes {0x4E7A1C93, 0x82D65F07, 16, 0};
//   server -> client  12 bytes {0xDEAFBEAD, 0xF00DBEEB, 12}.
// A blocking handshake waits for each answer (up to 5 seconds), polling the program's own
// servers meanwhile so that a server of the same program can accept and answer; the non-blocking
// one advances a step at a time in ServiceConnect.
#include "net/Net_Socket.h"

#include "core/Console_Output.h"
#include "net/Net_Table.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The receive block of a socket that meets the handshake without one.
constexpr int32_t kHandshakeBlock = 4096;

bool SetBlocking(int handle, bool blocking) {
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// The socket's pending error (SO_ERROR), or errno when it cannot be read.
int PendingError(int handle) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

bool IsGreeting(const uint8_t* bytes) {
    return std::memcmp(bytes, NET_GREETING, NET_GREETING_SIZE) == 0;
}

bool IsReply(const uint8_t* bytes) {
    return Net_ReadWord(bytes) == NET_REPLY_WORD0 && Net_ReadWord(bytes + 4) == NET_REPLY_WORD1 &&
           Net_ReadWord(bytes + 8) == static_cast<uint32_t>(NET_REPLY_SIZE);
}

void LoginAnswer(uint8_t* bytes) {
    Net_WriteWord(bytes, NET_LOGIN_WORD0);
    Net_WriteWord(bytes + 4, NET_LOGIN_WORD1);
    Net_WriteWord(bytes + 8, NET_LOGIN_SIZE);
    Net_WriteWord(bytes + 12, 0);
}

bool Expired(int64_t start, int64_t now, int32_t timeoutMs) {
    return now - start > static_cast<int64_t>(timeoutMs) * 1000;
}

} // namespace

int zoSocket::Connect(const char* host, int portNumber) {
    uint32_t address = 0;
    if (!zoSocket_ResolveAddress(host, &address)) return -1;
    Net_FormatAddress(address, ip);
    port = portNumber;
    if (handle == -1) {
        handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (handle < 0) {
            Net_RecordErrno();
            handle = -1;
            return -1;
        }
    }
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!SetBlocking(handle, false)) {
        Net_RecordErrno();
        g_DebugConsole->Output("ioctlsocket failed with error: %ld\n", static_cast<long>(Net_LastError()));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(portNumber));
    to.sin_addr.s_addr = htonl(address);
    const int result = connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (result != 0 && errno != EINPROGRESS) {
        Net_RecordErrno();
        g_DebugConsole->Output("Error (0x%8x): Could not set socket option\n", static_cast<unsigned>(Net_LastError()));
        Close();
        return -1;
    }
    if (Net_NonBlockingConnect()) {
        connecting = true;
        connectStart = Net_Now();
        return 0;
    }
    if (result != 0) {
        // Waits in slices, so that the time-out follows the network clock.
        const int64_t start = Net_Now();
        for (;;) {
            const int64_t left = static_cast<int64_t>(Net_ConnectTimeout()) * 1000 - (Net_Now() - start);
            if (left < 0) {
                g_DebugConsole->Output("Socket timeout connecting\n");
                Net_SetLastError(NET_ERROR_TIMED_OUT);
                Close();
                return -1;
            }
            pollfd waiting{handle, POLLIN | POLLOUT, 0};
            const int ready = poll(&waiting, 1, static_cast<int>(left / 1000 < 100 ? left / 1000 : 100));
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) {
                Net_RecordErrno();
                Close();
                return -1;
            }
        }
    }
    // A connection that ended ready but failed (refused, unreachable) is a failure.
    const int error = PendingError(handle);
    if (error != 0) {
        Net_SetLastError(Net_ErrorFromErrno(error));
        zoSocket_ReportError();
        Close();
        return -1;
    }
    SetBlocking(handle, true);
    return 0;
}

int zoSocket::ReadInto(int offset, int wanted) {
    if (recvBlock.Empty() || handle == -1 || wanted <= 0) return 0;
    recvBlock.SetIdle(false);
    // Only the handshake reads this way, and its answers are a few bytes: what does not fit the
    // block is left waiting rather than grown for.
    wanted = std::min(wanted, RecvCapacity() - offset);
    int read = 0;
    while (read < wanted) {
        const int available = BytesAvailable();
        if (available <= 0) break;
        const int count = std::min(available, wanted - read);
        const ssize_t n = recv(handle, recvBlock.Data() + offset + read, static_cast<size_t>(count), MSG_DONTWAIT);
        if (n <= 0) break;
        read += static_cast<int>(n);
    }
    return read;
}

int zoSocket::WaitData(int timeoutMs, int wanted) {
    const int64_t start = Net_Now();
    int have = 0;
    while (!retired && handle != -1) {
        have += ReadInto(have, wanted - have);
        if (have >= wanted || Expired(start, Net_Now(), timeoutMs)) break;
        Net_PollServers();
        // A peer that closed reads as readable with nothing waiting.
        pollfd waiting{handle, POLLIN, 0};
        if (poll(&waiting, 1, 1) > 0 && BytesAvailable() == 0) {
            char probe;
            if (recv(handle, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) break;
        }
    }
    return have;
}

int zoSocket::ConnectWithHandshake(const char* host, int portNumber) {
    const int result = Connect(host, portNumber);
    if (result != 0) return result;
    if (Net_NonBlockingConnect()) {
        handshakeWanted = true;
        return 0;
    }
    NetWorkScope work;
    if (RecvCapacity() < NET_GREETING_SIZE) recvBlock.Reset(kHandshakeBlock);
    if (WaitData(NET_HANDSHAKE_WAIT_MS, NET_GREETING_SIZE) != NET_GREETING_SIZE || !IsGreeting(recvBlock.Data())) {
        Close();
        return -1;
    }
    uint8_t login[NET_LOGIN_SIZE];
    LoginAnswer(login);
    Send(login, NET_LOGIN_SIZE);
    if (WaitData(NET_HANDSHAKE_WAIT_MS, NET_REPLY_SIZE) == NET_REPLY_SIZE && IsReply(recvBlock.Data())) {
        g_DebugConsole->Output("Socket Connected.\n");
        return 0;
    }
    Close();
    return -1;
}

int zoSocket::HandshakeStep() {
    const int64_t now = Net_Now();
    const bool expired = Expired(handshakeStart, now, Net_ConnectTimeout());
    if (RecvCapacity() < NET_GREETING_SIZE) recvBlock.Reset(kHandshakeBlock);
    switch (handshakeState) {
    case 0:
        handshakeStart = now;
        g_DebugConsole->Output("handshake start %lld\n", static_cast<long long>(now));
        handshakeState = 1;
        return 1;
    case 1: {
        const int waiting = BytesAvailable();
        g_DebugConsole->Output("handshake wait1 peek %d\n", waiting);
        if (expired && waiting == 0) {
            g_DebugConsole->Output("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(handshakeStart),
                                   static_cast<long long>(now));
            return 0;
        }
        if (!expired && waiting < NET_GREETING_SIZE) {
            g_DebugConsole->Output("handshake wait1 %d < %d\n", waiting, NET_GREETING_SIZE);
            return 1;
        }
        if (waiting != NET_GREETING_SIZE) return 0;
        const int read = ReadInto(0, NET_GREETING_SIZE);
        g_DebugConsole->Output("handshake wait1 read %d\n", read);
        if (read != NET_GREETING_SIZE || !IsGreeting(recvBlock.Data())) return 0;
        uint8_t login[NET_LOGIN_SIZE];
        LoginAnswer(login);
        Send(login, NET_LOGIN_SIZE);
        handshakeStart = now;
        handshakeState = 3;
        return 1;
    }
    case 3: {
        const int waiting = BytesAvailable();
        g_DebugConsole->Output("handshake wait2 peek %d\n", waiting);
        // The reply is read alone: packets the server sends right after it stay for reception.
        if (waiting >= NET_REPLY_SIZE) {
            if (ReadInto(0, NET_REPLY_SIZE) != NET_REPLY_SIZE || !IsReply(recvBlock.Data())) return 0;
            g_DebugConsole->Output("Socket Connected.\n");
            return 2;
        }
        return expired ? 0 : 1;
    }
    default:
        return 0;
    }
}

void zoSocket::ServiceConnect() {
    if (connecting && handle == -1) {
        connecting = false;
        Net_RaiseConnectResult(this, false);
    } else if (connecting) {
        pollfd waiting{handle, POLLOUT, 0};
        if (poll(&waiting, 1, 0) > 0) {
            connecting = false;
            const int error = PendingError(handle);
            if (error == 0) {
                if (handshakeWanted) {
                    handshakeState = 0;
                    handshaking = true;
                } else {
                    Net_RaiseConnectResult(this, true);
                }
            } else {
                // A refused connection is reported at once rather than at the time-out.
                Net_SetLastError(Net_ErrorFromErrno(error));
                Close();
                Net_RaiseConnectResult(this, false);
            }
        } else if (Expired(connectStart, Net_Now(), Net_ConnectTimeout())) {
            connecting = false;
            Close();
            Net_RaiseConnectResult(this, false);
        }
    }
    if (handshaking && !retired) {
        const int step = HandshakeStep();
        if (step == 2) {
            handshaking = false;
            Net_RaiseConnectResult(this, true);
        } else if (step == 0) {
            handshaking = false;
            Close();
            Net_RaiseConnectResult(this, false);
        }
    }
}
