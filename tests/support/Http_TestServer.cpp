/*
 * Runs a scripted HTTP server on threads: one accepts connections and gives each its own serving
 * thread, which reads one request, looks up the response for its target, writes it and closes the
 * socket. Routes, recorded requests, the release and close counts and the stop flag are shared
 * under one mutex, and one condition variable wakes both the waiting tests and the held answers. A
 * route must be set before its request has been read, because the response is copied at that
 * moment. The destructor raises the stop flag, then joins the accept thread before the serving
 * threads.
 */
#include "support/Http_TestServer.h"
#include "support/Loopback_Sockets.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);
constexpr size_t kMaxRequestHead = 64 * 1024;
// How long one read or write of a connection may wait on its peer: a client that stops midway
// cannot hold the connection's thread, and so the server's end, for ever.
constexpr timeval kPeerLimit{60, 0};

// A self-signed certificate for 127.0.0.1 (also its own issuer, so a client can trust it
// directly) and its key.
bool HttpTestServer_MakeCertificate(SSL_CTX* context, const std::string& pemFile) {
    // Both pointers may be null from here on: `made` guards their use, and the two free calls at
    // the end accept null.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool made = key != nullptr && certificate != nullptr;
    if (made) {
        // The version field counts from zero, so 2 means X.509 v3, which the extensions below
        // need.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from an hour ago, so a small clock difference does not make it "not yet valid".
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX extensions;
        X509V3_set_ctx_nodb(&extensions);
        // Issuer and subject are the same certificate, as it signs itself.
        X509V3_set_ctx(&extensions, certificate, certificate, nullptr, nullptr, 0);
        const std::pair<int, const char*> wanted[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                      {NID_basic_constraints, "critical,CA:TRUE"},
                                                      {NID_key_usage, "critical,digitalSignature,keyCertSign"}};
        for (const auto& [nid, value] : wanted) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &extensions, nid, value);
            made = made && extension != nullptr && X509_add_ext(certificate, extension, -1) == 1;
            // X509_add_ext stores a copy, so this one is freed whether or not it was added.
            X509_EXTENSION_free(extension);
        }
        // Signing comes after the last change to the certificate, since the signature covers the
        // names, dates and extensions.
        made = made && X509_sign(certificate, key, EVP_sha256()) > 0;
        made = made && SSL_CTX_use_certificate(context, certificate) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    }
    if (made) {
        std::FILE* file = std::fopen(pemFile.c_str(), "w");
        made = file != nullptr && PEM_write_X509(file, certificate) == 1;
        if (file != nullptr) std::fclose(file);
    }
    // The context holds its own references to the certificate and key, so both can be released
    // here on success too.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return made;
}

} // namespace

// One accepted connection, plain or TLS, read and written whole-or-fail.
struct HttpTestServer::Connection {
    int handle = -1;
    SSL* tls = nullptr;

    // The TLS object goes first, while its socket is still open; SSL_set_fd does not hand over the
    // socket, so it is closed separately.
    ~Connection() {
        if (tls != nullptr) SSL_free(tls);
        if (handle >= 0) close(handle);
    }
    // Gives the bytes read; zero or less means the peer ended, an error, or the receive time limit
    // ran out.
    long Read(char* data, size_t size) {
        if (tls != nullptr) return SSL_read(tls, data, static_cast<int>(size));
        return recv(handle, data, size, 0);
    }
    // One call may take only part of the bytes, so it repeats from `sent`. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of a SIGPIPE that would end the test process.
    bool Write(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const long n = tls != nullptr ? SSL_write(tls, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                                          : send(handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
};

std::string HttpTestServer::Request::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return "<none>";
}

HttpTestServer::HttpTestServer(bool tls) : m_tls(tls) {
    m_listener = loopback::Listen(64);
    m_port = loopback::BoundPort(m_listener);
    if (pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
    if (m_tls) {
        char folder[] = "/tmp/http_test_server_XXXXXX";
        if (mkdtemp(folder) != nullptr) m_folder = folder;
        m_certificateFile = m_folder + "/certificate.pem";
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (context != nullptr && !HttpTestServer_MakeCertificate(context, m_certificateFile)) {
            SSL_CTX_free(context);
            context = nullptr;
        }
        m_context = context;
    }
    // Started last, because the accept loop and the threads it starts use the listener, the wake
    // pipe and the TLS context at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_wake[1] >= 0) {
        const char stop = 's';
        (void)!write(m_wake[1], &stop, 1);
    }
    // Only the accept thread adds to m_threads, so once it has ended the list can be walked
    // without the lock. Holding the lock here would block serving threads that need it to finish.
    m_acceptThread.join();
    for (std::thread& thread : m_threads) thread.join();
    close(m_listener);
    if (m_wake[0] >= 0) close(m_wake[0]);
    if (m_wake[1] >= 0) close(m_wake[1]);
    if (m_context != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::string HttpTestServer::Url(const std::string& path) const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::Route(const std::string& target, Response response) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[target] = std::move(response);
}

void HttpTestServer::Release(int count) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Releases are counted, so one given before a piece starts waiting is not lost; each wait
        // uses up one.
        m_releases += count;
    }
    m_changed.notify_all();
}

bool HttpTestServer::WaitForRequests(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts requests since the server started, not since the last call: after two earlier
    // requests, waiting for the next one means passing 3.
    return m_changed.wait_for(lock, kWaitLimit, [this, count] { return m_requests.size() >= count; });
}

bool HttpTestServer::WaitForClosed(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_closed also counts connections that ended without a readable request, such as a failed TLS
    // handshake.
    return m_changed.wait_for(lock, kWaitLimit, [this, count] { return m_closed >= count; });
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool HttpTestServer::Stopping() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

bool HttpTestServer::WaitForRelease() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_releases > 0 || m_stopping; });
    // Stopping wins even when a release is available, so no further held pieces go out during
    // shutdown.
    if (m_stopping) return false;
    --m_releases;
    return true;
}

void HttpTestServer::AcceptLoop() {
    for (;;) {
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // An interrupted poll leaves both revents at 0, so the loop falls through to the next
        // round.
        if (poll(waiting, 2, -1) < 0 && errno != EINTR) return;
        if (waiting[1].revents != 0 || Stopping()) return;
        if ((waiting[0].revents & POLLIN) == 0) continue;
        auto connection = std::make_unique<Connection>();
        connection->handle = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection->handle < 0) continue;
        // The limits also cover the TLS handshake, which reads and writes the same socket.
        setsockopt(connection->handle, SOL_SOCKET, SO_RCVTIMEO, &kPeerLimit, sizeof kPeerLimit);
        setsockopt(connection->handle, SOL_SOCKET, SO_SNDTIMEO, &kPeerLimit, sizeof kPeerLimit);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.emplace_back([this, c = connection.release()] { Serve(std::unique_ptr<Connection>(c)); });
    }
}

void HttpTestServer::Serve(std::unique_ptr<Connection> connection) {
    // A stopping server must not leave a thread blocked in a read: the socket wakes it.
    pollfd readable{connection->handle, POLLIN, 0};
    // Polling in 50 ms slices lets an idle connection notice the stop flag. A peer that hangs up
    // also ends the loop, and the read then fails.
    bool ready = false;
    while (!ready && !Stopping()) ready = poll(&readable, 1, 50) > 0;
    Request request;
    bool read = ready;
    if (read && m_tls) {
        connection->tls = SSL_new(static_cast<SSL_CTX*>(m_context));
        read = connection->tls != nullptr && SSL_set_fd(connection->tls, connection->handle) == 1 &&
               SSL_accept(connection->tls) == 1;
    }
    read = read && ReadRequest(*connection, &request);
    Response response;
    if (read) {
        // The response is copied and the request recorded under one lock, before anything is sent,
        // so a test can see the request arrive while its answer is still held.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_routes.find(request.target);
        if (found != m_routes.end()) {
            response = found->second;
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "no such page";
        }
        m_requests.push_back(request);
    }
    m_changed.notify_all();
    if (read && request.method == "HEAD") {
        // The head of the answer alone, with the length the body would have had.
        if (response.announced < 0) response.announced = static_cast<long long>(response.body.size());
        // Cleared only after its length was taken: for the 404 body above, the head announces 12
        // and no body follows.
        response.body.clear();
    }
    if (read) Answer(*connection, response);
    // The socket is closed before the count goes up, so WaitForClosed cannot return early.
    connection.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_closed;
    }
    m_changed.notify_all();
}

bool HttpTestServer::ReadRequest(Connection& connection, Request* request) {
    std::string data;
    size_t headEnd = std::string::npos;
    char piece[4096];
    // Searches all the data again after each read, since the blank line may be split across two
    // reads. The limit is tested before reading, so the data can exceed it by up to one piece.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxRequestHead) return false;
        const long n = connection.Read(piece, sizeof piece);
        if (n <= 0) return false;
        data.append(piece, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headEnd);
    // The last read may have gone past the head; those bytes are the start of the body.
    std::string body = data.substr(headEnd + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    // Without a first space, npos + 1 wraps to 0 and this search fails too, so one test covers
    // both. "GET /a?b=1 HTTP/1.1" has spaces at 3 and 10, giving the target "/a?b=1".
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    request->method = requestLine.substr(0, firstSpace);
    request->target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        request->headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
    }
    const std::string length = request->Header("Content-Length");
    // No Content-Length means an empty body.
    const size_t wanted = length == "<none>" ? 0 : static_cast<size_t>(std::strtoull(length.c_str(), nullptr, 10));
    while (body.size() < wanted) {
        const long n = connection.Read(piece, sizeof piece);
        if (n <= 0) return false;
        body.append(piece, static_cast<size_t>(n));
    }
    request->body = body.substr(0, wanted);
    return true;
}

void HttpTestServer::Answer(Connection& connection, const Response& response) {
    if (response.ending == Ending::Silence) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Releases wake this wait too, but only the stop flag ends it.
        m_changed.wait(lock, [this] { return m_stopping; });
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (response.announced >= 0) {
        head += "Content-Length: " + std::to_string(response.announced) + "\r\n";
    } else if (response.contentLength) {
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    // Index 0 holds the head and so everything after it; the piece loop skips index 0 so as not to
    // use a second release.
    if (response.heldBefore.count(0) != 0 && !WaitForRelease()) return;
    if (!connection.Write(head)) return;

    const bool cut = response.ending == Ending::Close || response.ending == Ending::Reset;
    const size_t limit = cut ? std::min(response.cutAfter, response.body.size()) : response.body.size();
    std::vector<size_t> sizes = response.pieces;
    size_t planned = 0;
    for (size_t size : sizes) planned += size;
    // With a 10-byte body and pieces {3, 4} the sizes become {3, 4, 3}; a Close with cutAfter 5
    // then sends 3 bytes and 2.
    if (planned < response.body.size()) sizes.push_back(response.body.size() - planned);
    size_t sent = 0;
    for (size_t i = 0; i < sizes.size() && sent < limit; ++i) {
        if (i > 0 && response.heldBefore.count(i) != 0 && !WaitForRelease()) return;
        const size_t count = std::min(sizes[i], limit - sent);
        std::string piece = response.body.substr(sent, count);
        // A chunk of size 0 would mark the end of the body, so an empty piece writes nothing.
        // Sizes are in hexadecimal: 26 bytes start with "1a".
        if (response.chunked && count > 0) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", count);
            piece = size + piece + "\r\n";
        }
        if (!connection.Write(piece)) return;
        sent += count;
    }
    // A cut answer leaves out the last chunk, so the client can tell that the body is incomplete.
    if (response.chunked && !cut) connection.Write("0\r\n\r\n");
    if (response.ending == Ending::Reset) {
        // Lingering for zero seconds makes the later close send a reset instead of a normal end.
        // The TLS object is freed without SSL_shutdown, so no closing notice goes out first.
        const linger reset{1, 0};
        setsockopt(connection.handle, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        if (connection.tls != nullptr) {
            SSL_free(connection.tls);
            connection.tls = nullptr;
        }
    } else if (connection.tls != nullptr) {
        SSL_shutdown(connection.tls);
    }
}
