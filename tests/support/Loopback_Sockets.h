// Plain POSIX sockets on 127.0.0.1 for the tests that need the other end of a connection: a
// listener at a port the system picks, a port that refuses connections, a port where a new
// connection stays pending, and the port a socket is bound to.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace loopback {

inline sockaddr_in Address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline int BoundPort(int handle) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A socket of the kind bound to 127.0.0.1 at a port the system picks.
inline int Bound(int kind) {
    const int handle = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    const sockaddr_in at = Address(0);
    bind(handle, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    return handle;
}

inline int Listen(int backlog = 8) {
    const int handle = Bound(SOCK_STREAM);
    listen(handle, backlog);
    return handle;
}

// Sockets that keep a port in a state for as long as they live (closed on destruction).
struct PortHolder {
    std::vector<int> handles;
    int port = 0;
    PortHolder() = default;
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    ~PortHolder() {
        for (int handle : handles) close(handle);
    }
};

// A port that is bound but not listening: a connection to it is refused.
inline void Refusing(PortHolder* holder) {
    holder->handles.push_back(Bound(SOCK_STREAM));
    holder->port = BoundPort(holder->handles.back());
}

// A listening port whose queue is full: a new connection to it stays pending.
inline void Pending(PortHolder* holder) {
    holder->handles.push_back(Listen(0));
    holder->port = BoundPort(holder->handles.back());
    const sockaddr_in to = Address(holder->port);
    for (int i = 0; i < 3; ++i) {
        holder->handles.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        connect(holder->handles.back(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
}

} // namespace loopback
