// An HTTP/1.1 server inside the test process, on 127.0.0.1 at a port the system picks, answering
// each request (one per connection) with a scripted response: any status and headers, a body sent
// whole, in pieces or chunked, a connection that closes or resets part way, or silence. The TLS
// variant serves https with a certificate made when the server starts (an EC key, the subject
// and alternative name 127.0.0.1); CertificateFile() names its PEM file for the client to trust.
//
// Nothing here waits on the clock: a response marked held waits until the test releases it, a
// silent one until the server stops. Waits for requests end when they arrive (or, as a failure,
// after ten seconds).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpTestServer {
public:
    enum class Ending {
        Complete, // everything scripted is sent, then the connection closes
        Close,    // the connection closes after the pieces sent (the announced length is not met)
        Reset,    // the same, but the connection is reset
        Silence,  // nothing is sent at all; the connection stays open until the server stops
    };

    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Content-Length: the body's size unless chunked; `announced` >= 0 states another one.
        bool contentLength = true;
        long long announced = -1;
        bool chunked = false;
        // The body in pieces of these sizes (the rest in one last piece); each piece is its own
        // write (and, chunked, its own chunk).
        std::vector<size_t> pieces;
        // Pieces sent only after a Release (index 0: the head of the answer waits).
        std::set<size_t> heldBefore;
        // For Close and Reset: the body bytes sent before the connection ends.
        size_t cutAfter = 0;
        Ending ending = Ending::Complete;
    };

    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers; // in the order sent
        std::string body;

        // The first header of that name (any case), or "<none>".
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const { return Header(name) != "<none>"; }
    };

    explicit HttpTestServer(bool tls = false);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (https for the TLS variant).
    std::string Url(const std::string& path) const;
    const std::string& CertificateFile() const { return m_certificateFile; }

    // The response for a target (the path with its query); unknown targets get 404.
    void Route(const std::string& target, Response response);
    // Lets `count` held pieces of any response go on.
    void Release(int count = 1);
    // Waits until at least `count` requests have arrived; false after ten seconds.
    bool WaitForRequests(size_t count);
    // Waits until `count` connections have ended (their answer sent and the socket closed).
    bool WaitForClosed(size_t count);
    std::vector<Request> Requests() const;

private:
    struct Connection;
    void AcceptLoop();
    void Serve(std::unique_ptr<Connection> connection);
    bool ReadRequest(Connection& connection, Request* request);
    void Answer(Connection& connection, const Response& response);
    // Waits for a release; false when the server stops first.
    bool WaitForRelease();
    bool Stopping() const;

    bool m_tls = false;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::string m_folder;
    std::string m_certificateFile;
    void* m_context = nullptr; // SSL_CTX of the TLS variant

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Response> m_routes;
    std::vector<Request> m_requests;
    size_t m_closed = 0;
    int m_releases = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
