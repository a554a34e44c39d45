// The HTTP client against the test server: the thread limit and the queue, how the data block
// grows, progress events, failures (404, refused, reset, closed, over the cap, time-outs, a thread
// that cannot start), redirects, the request lines of each verb, TLS, and shutdown.
#include "net/Http_TestSupport.h"

#include "support/Memory_Ceiling.h"

#include "net/Http_Builtins.h"
#include "net/Http_Transfer.h"
#include "net/Http_Url.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/Loopback_Sockets.h"

namespace HttpClientTest {

using http_test::HttpFixture;
using http_test::SeenAsync;

// What a completion saw of its record (the block's size is not in the result map).
struct BlockSeen {
    // The size of the block allocated, which may be more than what arrived in it.
    int32_t bufferSize = 0;
    int32_t received = 0;
    // The length the server announced, or -1 for a chunked answer, which announces none.
    int32_t contentLength = 0;
};
// Global because NoteBlock is a plain function with no fixture to reach. SetUp empties it for each
// test, and tests with several cases empty it again between them.
std::vector<BlockSeen> g_blocks;

// Notes the sizes and then hands over to the usual text callback, so the result map is filled just
// as it is without the noting.
int32_t NoteBlock(HTTP_REQ_CONTEXT* request, void* user, int32_t* map) {
    g_blocks.push_back({request->bufferSize, request->received.load(), request->contentLength.load()});
    return Http_OnTextResult(request, user, map);
}

class HttpClient : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        g_blocks.clear();
    }
    // True means that the request was taken on, perhaps only queued. A transfer that fails later
    // shows up in its completion and not here.
    bool Get(const std::string& url, AsyncProcessCallback done = &Http_OnTextResult) {
        return Http_Get(url.c_str(), -1, done, nullptr, nullptr);
    }
    static HttpTestServer::Response Body(const std::string& body) {
        HttpTestServer::Response response;
        response.body = body;
        return response;
    }
    HttpTestServer server;
};

TEST_F(HttpClient, NineGetsRunEightAtOnceAndTheNinthWhenOneEnds) {
    HttpTestServer::Response held = Body("done");
    // Holding before piece 0 keeps back the whole body until Release, so running requests stay
    // running while they are counted.
    held.heldBefore = {0};
    server.Route("/held", held);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Get(server.Url("/held"))) << "a queued request is still made";
    EXPECT_EQ(Http_RunningCount(), 8);
    EXPECT_EQ(Async_PendingHead()->status.load(), HTTP_STATUS_WAITING_GET) << "the newest is at the head";
    ASSERT_TRUE(server.WaitForRequests(8));
    // The ninth request has not reached the server at all: it waits in the client, not on an open
    // connection.
    EXPECT_EQ(server.Requests().size(), 8u);

    // Lets a single answer through, so just one of the eight places comes free.
    server.Release(1);
    RunUntilCompleted(1);
    EXPECT_EQ(Http_RunningCount(), 8) << "the ninth started when the first ended";
    ASSERT_TRUE(server.WaitForRequests(9));
    server.Release(8);
    // Completions add up in the fixture's list, so nine here counts the one already seen above.
    const std::vector<SeenAsync> done = RunUntilCompleted(9);
    std::set<std::string> ids;
    for (const SeenAsync& event : done) {
        EXPECT_EQ(event.Get("result"), "done");
        ids.insert(event.Get("id"));
    }
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(Http_RunningCount(), 0);
}

TEST_F(HttpClient, TheDataBlockGrowsByHalvesOrToTheAnnouncedLength) {
    // The block starts at 131072 bytes, enough for 100000. Without a length it grows by half each
    // time: 200000 bytes need 196608 and then 294912. With a length it goes at once to that length
    // plus one, so 200000 gives 200001.
    const struct {
        size_t size;
        bool chunked;
        int32_t block;
    } cases[] = {{100000, true, 131072}, {200000, true, 294912}, {200000, false, 200001}, {500000, false, 500001}};
    for (const auto& c : cases) {
        HttpTestServer::Response response = Body(std::string(c.size, 'b'));
        response.chunked = c.chunked;
        // Whole pieces of 32768 bytes, with the remainder following as the last one: 200000 bytes
        // make 6 pieces and a rest of 3392.
        response.pieces = std::vector<size_t>(c.size / 32768, 32768);
        server.Route("/size", response);
        g_blocks.clear();
        events.clear();
        ASSERT_TRUE(Get(server.Url("/size"), &NoteBlock));
        const SeenAsync done = RunOne();
        ASSERT_EQ(g_blocks.size(), 1u);
        EXPECT_EQ(g_blocks[0].received, static_cast<int32_t>(c.size));
        EXPECT_EQ(g_blocks[0].bufferSize, c.block) << c.size << (c.chunked ? " chunked" : " with a length");
        EXPECT_EQ(g_blocks[0].contentLength, c.chunked ? -1 : static_cast<int32_t>(c.size));
        EXPECT_EQ(done.Get("result").size(), c.size);
        EXPECT_EQ(done.Get("status"), "0");
    }
}

TEST_F(HttpClient, ABodyArrivingOverStepsRaisesProgressEvents) {
    HttpTestServer::Response drip = Body("0123456789");
    // The first 4 bytes go out and the other 6 are held before piece 1, so the transfer stands
    // still at a count the test can wait for.
    drip.pieces = {4};
    drip.heldBefore = {1};
    server.Route("/drip", drip);
    // Read before the call, since the next request takes this id.
    const int32_t id = Async_PeekRequestId();
    ASSERT_TRUE(Get(server.Url("/drip")));
    SeenAsync progress;
    // Earlier progress events may show fewer bytes, so it goes on until one reports 4. The bound
    // ends the wait after 10000 rounds of about a millisecond.
    for (int stage = 0; stage < 10000 && progress.Get("sizeDownloaded") != "4"; ++stage) {
        Stage();
        for (const SeenAsync& event : events) {
            // Later events overwrite earlier ones, so the newest progress event is the one kept.
            if (!event.Completion()) progress = event;
        }
        // With no descriptors to watch, poll is just a sleep of one millisecond.
        poll(nullptr, 0, 1);
    }
    EXPECT_EQ(progress.sub, 62);
    // A progress event has no result, http_status or response_headers. Its status of 1 sets it
    // apart from a completion's 0 or -1.
    EXPECT_EQ(progress.Keys(), (std::vector<std::string>{"id", "status", "url", "contentLength", "sizeDownloaded"}));
    EXPECT_EQ(progress.Get("id"), std::to_string(id));
    EXPECT_EQ(progress.Get("status"), "1");
    EXPECT_EQ(progress.Get("url"), server.Url("/drip"));
    EXPECT_EQ(progress.Get("contentLength"), "10");
    EXPECT_EQ(progress.Get("sizeDownloaded"), "4");
    // Progress alone must not count as the end: the body is still held at 4 of 10 bytes.
    EXPECT_TRUE(Completions().empty());
    server.Release();
    EXPECT_EQ(RunOne().Get("result"), "0123456789");
}

TEST_F(HttpClient, FailedTransfersReportStatusMinusOneAndTheirErrorText) {
    loopback::PortHolder refusing;
    loopback::Refusing(&refusing);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refusing.port) + "/x";

    HttpTestServer::Response reset = Body(std::string(1000, 'r'));
    // The connection breaks after 300 of 1000 bytes. The status line has come by then, so
    // http_status is 200 even though the transfer failed.
    reset.pieces = {300};
    reset.cutAfter = 300;
    reset.ending = HttpTestServer::Ending::Reset;
    server.Route("/reset", reset);
    HttpTestServer::Response closed = reset;
    closed.ending = HttpTestServer::Ending::Close;
    server.Route("/closed", closed);
    HttpTestServer::Response announced = Body("small");
    // Only 5 bytes are there to send, but the 5000 announced is over the cap, so the transfer
    // fails on the announcement.
    announced.announced = 5000;
    server.Route("/announced", announced);
    HttpTestServer::Response chunked = Body(std::string(5000, 'c'));
    // A chunked answer gives no length to check beforehand, so the cap takes effect only once more
    // than 1000 bytes have arrived.
    chunked.chunked = true;
    chunked.pieces = {1000, 1000, 1000, 1000};
    server.Route("/chunked", chunked);
    // The lambda is called on the spot, and the route gets the response it returns. The server
    // does answer 302, but the ftp target is refused and http_status stays 0.
    server.Route("/redirect-ftp", [] {
        HttpTestServer::Response redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", "ftp://127.0.0.1/file"}};
        return redirect;
    }());
    HttpTestServer::Response crowded = Body("x");
    // 300 header lines pass the client's limit on headers, which is separate from the cap on the
    // body.
    for (int i = 0; i < 300; ++i) crowded.headers.emplace_back("X-Header-" + std::to_string(i), "value");
    server.Route("/crowded", crowded);
    // The bodies of /reset and /closed are exactly 1000 bytes. Only a larger one is refused, so
    // those two fail by their broken connections.
    Http_SetBodyCap(1000);
    // These tests call the client directly and not through the built-ins, which set this flag
    // themselves. Each test here that looks for an HttpError line sets it first.
    Http_SetUsed();

    const struct {
        std::string url;
        const char* httpStatus;
        const char* operation;
    } cases[] = {
        {refusedUrl, "0", "InternetConnect: "},
        {server.Url("/reset"), "200", "InternetReadFile: "},
        {server.Url("/closed"), "200", "InternetReadFile: "},
        {server.Url("/announced"), "200", "InternetReadFile: the answer announces a body larger than 1000 bytes"},
        {server.Url("/chunked"), "200", "InternetReadFile: the answer's body is larger than 1000 bytes"},
        {server.Url("/redirect-ftp"), "0", "InternetCanonicalizeUrl: "},
        {server.Url("/crowded"), "0", "InternetReadFile: the answer's headers are too large"},
    };
    for (const auto& c : cases) {
        events.clear();
        // The error text of the case before would otherwise still be there to be found by this
        // one.
        consoles.debug.text.clear();
        ASSERT_TRUE(Get(c.url));
        const SeenAsync done = RunOne();
        EXPECT_EQ(done.Get("status"), "-1") << c.url;
        EXPECT_EQ(done.Get("http_status"), c.httpStatus) << c.url;
        // Where the text after the operation depends on the system or on libcurl, the table gives
        // only the start of the line.
        EXPECT_NE(consoles.debug.text.find(std::string("HttpError:") + c.operation), std::string::npos)
            << c.url << "\n"
            << consoles.debug.text;
    }
}

TEST_F(HttpClient, ADataBlockThatCannotGrowFailsTheTransfer) {
    HttpTestServer::Response announced = Body(std::string(500000, 'a'));
    announced.pieces = std::vector<size_t>(500000 / 32768, 32768);
    server.Route("/announced", announced);
    // The same body and pieces, but with no length announced, so the block has to grow in steps.
    HttpTestServer::Response chunked = announced;
    chunked.chunked = true;
    server.Route("/chunked", chunked);
    Http_SetUsed();
    // The block starts at 131072 bytes and may not pass 300000: an announced length of 500000
    // cannot be held, and a body without one stops growing at 294912 bytes.
    const ScopedLargeBlockCeiling ceiling(300000);
    // The announced body asks for 500001 bytes in one go. The chunked one reaches 294912, and its
    // next step of 442368 is over the ceiling.
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"/announced", "HttpError:InternetReadFile: out of memory for an answer of 500001 bytes"},
        {"/chunked", "HttpError:InternetReadFile: out of memory for an answer of "},
    };
    for (const auto& c : cases) {
        events.clear();
        g_blocks.clear();
        consoles.debug.text.clear();
        // The callback runs for a failed transfer as well, which is how the block's last size can
        // be seen here.
        ASSERT_TRUE(Get(server.Url(c.path), &NoteBlock));
        const SeenAsync done = RunOne();
        EXPECT_EQ(done.Get("status"), "-1") << c.path;
        EXPECT_NE(consoles.debug.text.find(c.error), std::string::npos) << c.path << "\n" << consoles.debug.text;
        ASSERT_EQ(g_blocks.size(), 1u);
        EXPECT_LE(g_blocks[0].received, g_blocks[0].bufferSize) << "what arrived stays within the block it had";
        EXPECT_LE(g_blocks[0].bufferSize, 300000);
    }
}

TEST_F(HttpClient, A404IsAnAnswerWithItsBody) {
    // No route is set for this path, so the server gives its own 404 page.
    ASSERT_TRUE(Get(server.Url("/missing")));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("http_status"), "404");
    EXPECT_EQ(done.Get("result"), "no such page");
    // The transfer itself went well, so the status is 0. A script has to look at http_status to
    // learn of the 404.
    EXPECT_EQ(done.Get("status"), "0");
}

TEST_F(HttpClient, SixtySecondsWithoutAByteEndTheTransfer) {
    HttpTestServer::Response silent;
    silent.ending = HttpTestServer::Ending::Silence;
    server.Route("/silent", silent);
    HttpTestServer::Response drip = Body("abcdef");
    // The pieces are 2, 2 and 1 bytes with 1 left over. Each Release lets one more go, so the
    // count received goes 2, 4, 5, 6.
    drip.pieces = {2, 2, 1};
    drip.heldBefore = {1, 2, 3};
    server.Route("/drip", drip);
    Http_SetUsed();
    ASSERT_TRUE(Get(server.Url("/silent")));
    ASSERT_TRUE(Get(server.Url("/drip")));
    // The newest request is at the head of the list, so this has to be read right after the second
    // Get.
    HTTP_REQ_CONTEXT* dripping = Async_PendingHead();
    // Watches the record's own counter, because it must be certain that a byte has arrived before
    // the clock moves again.
    auto receivedBecomes = [dripping](int32_t count) {
        for (int wait = 0; wait < 10000 && dripping->received.load() != count; ++wait) poll(nullptr, 0, 1);
        return dripping->received.load() == count;
    };
    ASSERT_TRUE(server.WaitForRequests(2)) << "both transfers are under way before the clock moves";
    ASSERT_TRUE(receivedBecomes(2));
    // Each byte of the dripping answer starts its minute again; the silent one's minute ends.
    http_test::HttpTestClock() = 59000000;
    server.Release();
    // The test clock counts microseconds, so these bytes arrive at 59 seconds and the dripping
    // answer's minute now runs to 119.
    ASSERT_TRUE(receivedBecomes(4));
    // Moving the test clock by hand wakes nobody, so the transfers are woken to look at it.
    Http_WakeTransfers();
    for (int stage = 0; stage < 20; ++stage) Stage();
    EXPECT_TRUE(Completions().empty());
    http_test::HttpTestClock() = 118000000;
    // At 118 seconds the dripping answer is 59 seconds past its last byte and still in time, while
    // the silent one has gone well over its minute.
    server.Release();
    ASSERT_TRUE(receivedBecomes(5));
    Http_WakeTransfers();
    const SeenAsync silentDone = RunOne();
    EXPECT_EQ(silentDone.Get("url"), server.Url("/silent"));
    EXPECT_EQ(silentDone.Get("status"), "-1");
    EXPECT_EQ(silentDone.Get("http_status"), "0");
    // The connection was made and only the answer was missing, so this counts as a failed read and
    // not as a failed connect.
    EXPECT_NE(consoles.debug.text.find("HttpError:InternetReadFile: Timeout was reached\n"), std::string::npos)
        << consoles.debug.text;
    server.Release();
    // The silent request's completion is still in the list, so two are waited for and the last of
    // them is the dripping one.
    const std::vector<SeenAsync> both = RunUntilCompleted(2);
    EXPECT_EQ(both.back().Get("result"), "abcdef");
}

TEST_F(HttpClient, AConnectionThatIsNeverMadeTimesOutAsAConnect) {
    loopback::PortHolder pending;
    loopback::Pending(&pending);
    Http_SetUsed();
    ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(pending.port) + "/"));
    // The clock moves once the request is under way.
    HTTP_REQ_CONTEXT* record = Async_PendingHead();
    // Only sleeps and runs no stage: the transfer's own thread moves the status on.
    for (int stage = 0; stage < 10000 && record->status.load() != HTTP_STATUS_OPENED; ++stage) poll(nullptr, 0, 1);
    ASSERT_EQ(record->status.load(), HTTP_STATUS_OPENED);
    for (int stage = 0; stage < 20; ++stage) Stage();
    EXPECT_TRUE(Completions().empty());
    // 61 seconds in microseconds, one more than the limit.
    http_test::HttpTestClock() += 61000000;
    Http_WakeTransfers();
    EXPECT_EQ(RunOne().Get("status"), "-1");
    // The same time-out text as for a silent server, but under InternetConnect, since there was
    // never a connection to read from.
    EXPECT_NE(consoles.debug.text.find("HttpError:InternetConnect: Timeout was reached\n"), std::string::npos)
        << consoles.debug.text;
}

TEST_F(HttpClient, AThreadThatCannotStartEndsItsRequestAsAFailedTransfer) {
    // Stands in for the system refusing a new thread: it starts nothing and says so.
    Http_SetThreadLauncher([](std::thread&, void (*)(void*), void*) { return false; });
    const int32_t id = Async_PeekRequestId();
    // The call still returns true. The failure reaches the script as a completion under the
    // request's id, like any other failed transfer.
    EXPECT_TRUE(Get(server.Url("/anything")));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("id"), std::to_string(id));
    EXPECT_EQ(done.Get("status"), "-1");
    EXPECT_EQ(done.Get("http_status"), "0");
    EXPECT_NE(consoles.debug.text.find("Create Http Thread: "), std::string::npos);
    // The record is gone once its completion has been delivered, though no thread ever ran for it.
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(HttpClient, RedirectsAreFollowedUpToTen) {
    auto redirect = [](const std::string& to) {
        HttpTestServer::Response response;
        response.status = 302;
        response.reason = "Found";
        response.headers = {{"Location", to}};
        return response;
    };
    server.Route("/moved", redirect("/target"));
    HttpTestServer::Response target = Body("arrived");
    target.headers = {{"X-Final", "yes"}};
    server.Route("/target", target);
    // /loop0 to /loop10 each point to the next. /loop11 has no route and needs none, as it is
    // never asked for.
    for (int i = 0; i < 11; ++i) server.Route("/loop" + std::to_string(i), redirect("/loop" + std::to_string(i + 1)));
    ASSERT_TRUE(Get(server.Url("/moved")));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("result"), "arrived");
    EXPECT_EQ(done.Get("http_status"), "200");
    events.clear();
    ASSERT_TRUE(Get(server.Url("/loop0")));
    EXPECT_EQ(RunOne().Get("status"), "-1");
    // /moved and /target make 2 requests. The loop makes 11: /loop0 and the ten redirects followed
    // from it, up to /loop10.
    EXPECT_EQ(server.Requests().size(), 2u + 11u) << "ten redirects followed, the eleventh refused";
}

TEST_F(HttpClient, EachVerbSendsItsOwnLines) {
    server.Route("/echo", Body("echoed"));
    const std::string big(5000, 'p'); // over the size at which libcurl would ask to continue
    ASSERT_TRUE(Get(server.Url("/echo")));
    ASSERT_TRUE(Http_Post(server.Url("/echo").c_str(), big.c_str(), &Http_OnTextResult, nullptr, nullptr));
    // The caller's Content-Length of 3 is wrong on purpose, since the body has 8 bytes. X-One
    // shows that the other lines do go through.
    ASSERT_TRUE(Http_Request(server.Url("/echo").c_str(), "PUT", "X-One: 1\r\nContent-Length: 3\r\n", "put body",
                             &Http_OnTextResult, nullptr, nullptr, -1));
    ASSERT_TRUE(
        Http_Request(server.Url("/echo").c_str(), "HEAD", "", nullptr, &Http_OnTextResult, nullptr, nullptr, -1));
    ASSERT_TRUE(Http_Request(server.Url("/echo").c_str(), "DELETE", "Accept: text/plain\r\n", nullptr,
                             &Http_OnTextResult, nullptr, nullptr, -1));
    RunUntilCompleted(5);
    // The five run at the same time and may arrive in any order, so they are looked up by verb,
    // which is different for each.
    std::map<std::string, HttpTestServer::Request> byMethod;
    for (const HttpTestServer::Request& request : server.Requests()) byMethod[request.method] = request;
    ASSERT_EQ(byMethod.size(), 5u);
    for (const auto& [method, request] : byMethod) {
        // With an Expect header the client could wait for the server to say "continue" before
        // sending the large body.
        EXPECT_FALSE(request.HasHeader("Expect")) << method;
        EXPECT_EQ(request.Header("User-Agent"), "Vantrel HTTP") << method;
    }
    EXPECT_FALSE(byMethod["GET"].HasHeader("Accept"));
    EXPECT_EQ(byMethod["POST"].Header("Accept"), "*/*");
    EXPECT_EQ(byMethod["POST"].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(byMethod["POST"].body, big);
    EXPECT_EQ(byMethod["PUT"].Header("Accept"), "*/*");
    EXPECT_EQ(byMethod["PUT"].Header("X-One"), "1");
    EXPECT_EQ(byMethod["PUT"].Header("Content-Length"), "8") << "the body's own length, not the caller's";
    // Only Http_Post adds the form type. A request made with Http_Request has to bring its own.
    EXPECT_FALSE(byMethod["PUT"].HasHeader("Content-Type"));
    EXPECT_EQ(byMethod["PUT"].body, "put body");
    EXPECT_EQ(byMethod["DELETE"].Header("Accept"), "text/plain");
    EXPECT_TRUE(byMethod["HEAD"].body.empty());
    for (const SeenAsync& event : Completions()) {
        // The HEAD answer is the one without a body, since the other verbs all get "echoed" back.
        if (event.Get("url") == server.Url("/echo") && event.Get("result").empty()) {
            EXPECT_EQ(event.Get("status"), "-1") << "an empty answer reports -1";
        }
    }
}

TEST_F(HttpClient, HeadReadsTheAnswersHeadersOnly) {
    server.Route("/page", Body(std::string(300000, 'h')));
    ASSERT_TRUE(Http_Request(server.Url("/page").c_str(), "HEAD", "", nullptr, &NoteBlock, nullptr, nullptr, -1));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("http_status"), "200");
    EXPECT_EQ(done.Get("result"), "");
    ASSERT_EQ(g_blocks.size(), 1u);
    // The length is still noted from the headers, though no body follows it. A get of the same
    // page would grow the block to 300001 bytes.
    EXPECT_EQ(g_blocks[0].contentLength, 300000);
    EXPECT_EQ(g_blocks[0].bufferSize, HTTP_BLOCK_SIZE) << "no block for a body that will not come";
}

TEST_F(HttpClient, ShutdownAbortsRunningTransfersAndJoinsTheirThreads) {
    HttpTestServer::Response held = Body("never");
    held.heldBefore = {0};
    server.Route("/held", held);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Get(server.Url("/held")));
    // The transfers must really be under way, or the shutdown would have nothing running to abort.
    ASSERT_TRUE(server.WaitForRequests(3));
    Http_Shutdown();
    EXPECT_EQ(Http_RunningCount(), 0);
    // Shutdown leaves the records in the list, done and failed, for a later stage to deliver.
    // Their threads are joined, so nothing writes to them while they are read.
    for (HTTP_REQ_CONTEXT* record = Async_PendingHead(); record != nullptr; record = record->next) {
        EXPECT_EQ(record->status.load(), ASYNC_STATUS_DONE);
        // The list holds the base type. The cast is good here because every record in it was made
        // by the HTTP client.
        EXPECT_TRUE(static_cast<HTTP_REQ_CONTEXT_CURL*>(record)->Failed());
    }
    // The client still works afterwards.
    server.Route("/fine", Body("fine"));
    // Delivers the three aborted requests so that their events can be dropped. Otherwise RunOne
    // would find those and not the answer of /fine.
    Stage();
    events.clear();
    ASSERT_TRUE(Get(server.Url("/fine")));
    EXPECT_EQ(RunOne().Get("result"), "fine");
}

TEST(HttpCrackUrl, SplitsUrlsIntoTheirParts) {
    // A fragment stays in the path, a space becomes %20 and a missing path becomes "/".
    const struct {
        const char* text;
        const char* host;
        const char* path;
        const char* user;
        const char* password;
        int port;
        // Follows the scheme as written, 3 for http and 4 for https, even when the port makes the
        // connection secure.
        int scheme;
        bool secure;
        // The URL put together again from its parts. It begins with https whenever secure is set,
        // and it keeps the user and password.
        const char* fetched;
    } cases[] = {
        {"http://example.com/a/b?x=1#top", "example.com", "/a/b?x=1#top", "", "", 80, 3, false,
         "http://example.com/a/b?x=1#top"},
        {"https://user:pw@example.com:8443/", "example.com", "/", "user", "pw", 8443, 4, true,
         "https://user:pw@example.com:8443/"},
        {"http://example.com:443/x", "example.com", "/x", "", "", 443, 3, true, "https://example.com:443/x"},
        {"https://example.com", "example.com", "/", "", "", 443, 4, true, "https://example.com/"},
        {"http://example.com/a b", "example.com", "/a%20b", "", "", 80, 3, false, "http://example.com/a%20b"},
        {"http://127.0.0.1:8080/", "127.0.0.1", "/", "", "", 8080, 3, false, "http://127.0.0.1:8080/"},
    };
    for (const auto& c : cases) {
        HttpUrl url;
        std::string error;
        ASSERT_TRUE(Http_CrackUrl(c.text, &url, &error)) << c.text << ": " << error;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
        EXPECT_EQ(url.user, c.user) << c.text;
        EXPECT_EQ(url.password, c.password) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.secure, c.secure) << c.text;
        EXPECT_EQ(url.fetched, c.fetched) << c.text;
    }
    // Covers other schemes, text that is no URL, an empty text and a scheme with no host after it.
    for (const char* refused : {"ftp://example.com/file", "file:///etc/passwd", "not a url", "", "http://"}) {
        HttpUrl url;
        std::string error;
        EXPECT_FALSE(Http_CrackUrl(refused, &url, &error)) << refused;
        EXPECT_FALSE(error.empty()) << refused;
        // A refused URL leaves the result without a host, so a half-filled one cannot be taken for
        // a good one.
        EXPECT_TRUE(url.host.empty()) << refused;
    }
}

// The names are those of WinINet calls, though libcurl does the work, so the error lines speak of
// steps and not of libcurl codes.
TEST(HttpOperations, LibcurlFailuresAreReportedUnderTheStepThatFailed) {
    EXPECT_STREQ(Http_OperationOf(CURLE_COULDNT_CONNECT), "InternetConnect");
    // A certificate that fails its check counts as a failed connect, because it is found before
    // any request is sent.
    EXPECT_STREQ(Http_OperationOf(CURLE_PEER_FAILED_VERIFICATION), "InternetConnect");
    EXPECT_STREQ(Http_OperationOf(CURLE_UNSUPPORTED_PROTOCOL), "InternetCanonicalizeUrl");
    EXPECT_STREQ(Http_OperationOf(CURLE_SEND_ERROR), "HttpSendRequest");
    EXPECT_STREQ(Http_OperationOf(CURLE_OUT_OF_MEMORY), "HttpOpenRequest");
    EXPECT_STREQ(Http_OperationOf(CURLE_RECV_ERROR), "InternetReadFile");
    EXPECT_STREQ(Http_OperationOf(CURLE_PARTIAL_FILE), "InternetReadFile");
}

// ---- TLS ----------------------------------------------------------------------------------------

class HttpTls : public HttpFixture {
protected:
    // The flag makes this server speak TLS, so its URLs are https and it has a certificate file to
    // offer.
    HttpTestServer server{true};
};

TEST_F(HttpTls, AnHttpsAnswerFromATrustedServer) {
    // Without a certificate file there would be nothing to give the client below, and the failure
    // would look like one of the transfer.
    ASSERT_FALSE(server.CertificateFile().empty());
    HttpTestServer::Response response;
    response.body = "secret";
    server.Route("/s", response);
    // Has to come before the request, whose handshake needs the certificate.
    Http_SetTrustedCertificates(server.CertificateFile().c_str());
    ASSERT_TRUE(Http_Get(server.Url("/s").c_str(), -1, &Http_OnTextResult, nullptr, nullptr));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("result"), "secret");
    EXPECT_EQ(done.Get("status"), "0");
}

TEST_F(HttpTls, AServerThatIsNotTrustedFailsToConnect) {
    Http_SetUsed();
    // The client has not been given the server's certificate, so the handshake fails. No route is
    // set for /s, as no request gets that far.
    ASSERT_TRUE(Http_Get(server.Url("/s").c_str(), -1, &Http_OnTextResult, nullptr, nullptr));
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Get("status"), "-1");
    EXPECT_NE(consoles.debug.text.find("HttpError:InternetConnect: "), std::string::npos) << consoles.debug.text;
}

} // namespace HttpClientTest
