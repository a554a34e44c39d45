// The http_* built-ins as scripts call them: refused URLs, the ids they return, the keys of each
// completion's result map in their order, bodies from texts and buffers (never read past the
// buffer), answers into buffers and files, and the header lines built from a ds_map.
#include "net/Http_TestSupport.h"

#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"
#include "net/Http_Builtins.h"
#include "net/Net_Builtins.h"
#include "platform/File_SaveArea.h"
#include "support/Builtin_ListCaller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace HttpBuiltinsTest {

using http_test::HttpFixture;
using http_test::SeenAsync;

// The keys are compared as a vector, so their order counts as well as their names. An answer that
// goes into a buffer has contentLength and sizeDownloaded before status, so that test spells out
// its own list.
const std::vector<std::string> kTextKeys = {"id", "url", "result", "http_status", "response_headers", "status"};

// Keeps the ids of the buffers and ds_maps a test makes, so that they are given back even when an
// assertion ends the test early.
class HttpBuiltins : public HttpFixture {
protected:
    // The base fixture is set up first. The body "page body" is 9 bytes long, which is where the 9
    // in later checks of lengths, positions and Content-Length comes from.
    void SetUp() override {
        HttpFixture::SetUp();
        HttpTestServer::Response page;
        page.body = "page body";
        page.headers = {{"X-Page", "1"}};
        server.Route("/page", page);
    }
    void TearDown() override {
        // The list can hold an id the test has already deleted, or the same id twice when a new
        // buffer took the slot of an old one.
        for (int32_t id : buffers) Buffer_Delete(id);
        for (int32_t id : dsMaps) DS_MapDestroy(id);
        HttpFixture::TearDown();
    }
    // Finds the built-in by its script name and gives its result as a number: the request's id, or
    // -1 when the call was refused.
    double Call(const char* name, std::vector<RValue> args) {
        return NumberFromList(Http_Builtins(), name, std::move(args));
    }
    RValue Url(const std::string& path) { return make_string(server.Url(path).c_str()); }
    // Makes a buffer of exactly the given bytes, zeros included, and leaves its position where
    // asked. With no bytes there is nothing to copy, so the memcpy is skipped.
    int32_t MakeBuffer(const std::string& bytes, int32_t kind, int32_t position) {
        const int32_t id = Buffer_Create(static_cast<int>(bytes.size()), kind, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(id)->GetData(), bytes.data(), bytes.size());
        Buffer_Get(id)->Seek(0, position);
        buffers.push_back(id);
        return id;
    }
    // Each value is stored as a string, a Content-Length too. No entries still gives a map that
    // exists but is empty, which is not the same as passing -1.
    int32_t HeaderMap(const std::vector<std::pair<std::string, std::string>>& entries) {
        const int32_t id = DS_MapCreate();
        for (const auto& [key, value] : entries) DS_MapAddString(id, key.c_str(), value.c_str());
        dsMaps.push_back(id);
        return id;
    }

    // As a member of the derived class the server outlives TearDown, so requests still under way
    // there have a server to talk to.
    HttpTestServer server;
    std::vector<int32_t> buffers;
    std::vector<int32_t> dsMaps;
};

TEST_F(HttpBuiltins, OnlyHttpAndHttpsUrlsInLowerCaseAreQueued) {
    for (const char* url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "Https://127.0.0.1/", "127.0.0.1/page", ""}) {
        EXPECT_EQ(Call("http_get", {make_string(url)}), -1) << url;
        EXPECT_EQ(Call("http_post_string", {make_string(url), make_string("x")}), -1) << url;
        EXPECT_EQ(Call("http_request", {make_string(url), make_string("GET"), make_real(-1), make_string("")}), -1);
    }
    // A number in place of the URL text is refused like a bad URL.
    EXPECT_EQ(Call("http_get", {make_real(5)}), -1);
    // A refused call leaves no record behind, so no completion will ever come for it.
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(HttpBuiltins, ConsecutiveCallsGetConsecutiveIdsAndEachMapHasItsOwn) {
    const double first = Call("http_get", {Url("/page")});
    const double second = Call("http_get", {Url("/page")});
    EXPECT_EQ(second, first + 1);
    // Both requests may run at the same time and either may end first, so the ids are gathered in
    // a set and not compared in order.
    const std::vector<SeenAsync> done = RunUntilCompleted(2);
    std::set<std::string> ids;
    for (const SeenAsync& event : done) {
        EXPECT_EQ(event.sub, 62);
        EXPECT_EQ(event.Keys(), kTextKeys);
        EXPECT_EQ(event.Get("result"), "page body");
        EXPECT_EQ(event.Get("http_status"), "200");
        EXPECT_EQ(event.Get("status"), "0");
        ids.insert(event.Get("id"));
    }
    // The ids come back as doubles but the map shows them as whole numbers. Without the cast,
    // to_string would give "5.000000" where the event has "5".
    EXPECT_EQ(ids, (std::set<std::string>{std::to_string(int(first)), std::to_string(int(second))}));
    EXPECT_TRUE(Http_Used());
}

TEST_F(HttpBuiltins, TheResponseHeadersMapHoldsTheAnswersHeadersUntilTheRequestIsGone) {
    Call("http_get", {Url("/page")});
    const SeenAsync done = RunOne();
    // The value is the id of a ds_map, written as text. It indexes the fixture's list of maps, so
    // the range is checked before the list is read.
    const size_t headers = static_cast<size_t>(std::stoi(done.Get("response_headers")));
    ASSERT_LT(headers, maps.maps.size());
    // The fixture's copy of the entries can still be read here, although the map itself is already
    // destroyed by the time RunOne returns.
    EXPECT_EQ(maps.maps[headers]["X-Page"], "1");
    EXPECT_EQ(maps.maps[headers]["Content-Length"], "9");
    // The status line, such as "HTTP/1.1 200 OK", must not turn up as a header entry.
    for (const auto& entry : maps.maps[headers]) EXPECT_EQ(entry.first.find("HTTP/"), std::string::npos);
    EXPECT_FALSE(maps.Alive(int32_t(headers))) << "destroyed with its request after the event";
}

TEST_F(HttpBuiltins, PostStringSendsAFormBody) {
    // The script passes no headers, so the form Content-Type checked below is added by the call
    // itself.
    Call("http_post_string", {Url("/page"), make_string("a=1&b=two")});
    EXPECT_EQ(RunOne().Keys(), kTextKeys);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
    EXPECT_EQ(server.Requests()[0].body, "a=1&b=two");
    EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpBuiltins, GetFileWritesTheBodyIntoTheSaveArea) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/http_get_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_TRUE(LoadSave_SetUp((root + "/save/").c_str(), (root + "/game/").c_str(), (root + "/game/").c_str()));
    // The test makes only the root folder, so the downloads folder has to come into being along
    // the way.
    Call("http_get_file", {Url("/page"), make_string("downloads/page.txt")});
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Keys(), kTextKeys);
    EXPECT_EQ(done.Get("status"), "0");
    // For a file request the result is the full path of the file written, not the body.
    EXPECT_EQ(done.Get("result"), root + "/save/downloads/page.txt");
    std::ifstream file(root + "/save/downloads/page.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "page body");
    // A failed transfer writes nothing.
    events.clear();
    HttpTestServer::Response cut;
    // The server sends 10 of the 100 bytes and closes, so the transfer ends with part of a body in
    // hand. That part must not reach the disk.
    cut.body = std::string(100, 'c');
    cut.cutAfter = 10;
    cut.ending = HttpTestServer::Ending::Close;
    server.Route("/cut", cut);
    Call("http_get_file", {Url("/cut"), make_string("cut.txt")});
    EXPECT_EQ(RunOne().Get("status"), "-1");
    EXPECT_FALSE(std::filesystem::exists(root + "/save/cut.txt"));
    // The folders are global settings and the directory is about to go, so they are reset for the
    // tests that follow.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
    std::error_code ignored;
    // With the error_code overload a failed clean-up is ignored and does not throw out of the
    // test.
    std::filesystem::remove_all(root, ignored);
}

TEST_F(HttpBuiltins, ARequestIntoABufferAtPositionZeroFillsIt) {
    const int32_t into = MakeBuffer("", 1, 0);
    // The last argument is both the body to send and, with its position at 0, the place the answer
    // goes. The -1 stands where a header map's id would be.
    Call("http_request", {Url("/page"), make_string("GET"), make_real(-1), make_real(into)});
    const SeenAsync done = RunOne();
    EXPECT_EQ(done.Keys(), (std::vector<std::string>{"id", "url", "result", "http_status", "response_headers",
                                                     "contentLength", "sizeDownloaded", "status"}));
    // For a buffer the result is the count of bytes written, not the text. The position moves on
    // by the same 9 bytes.
    EXPECT_EQ(done.Get("result"), "9");
    EXPECT_EQ(done.Get("contentLength"), "9");
    EXPECT_EQ(done.Get("sizeDownloaded"), "9");
    EXPECT_EQ(done.Get("status"), "0");
    const IBuffer* buffer = Buffer_Get(into);
    EXPECT_EQ(buffer->GetPosition(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), 9), "page body");
    // A buffer deleted before the answer comes is not written; the map says so.
    events.clear();
    const int32_t gone = MakeBuffer("", 1, 0);
    Call("http_request", {Url("/page"), make_string("GET"), make_real(-1), make_real(gone)});
    // The delete falls between the call and RunOne, which delivers the answer, so the request
    // still names a buffer that is gone.
    Buffer_Delete(gone);
    const SeenAsync lost = RunOne();
    EXPECT_EQ(lost.Get("status"), "-1");
    EXPECT_EQ(lost.Get("result"), "0");
}

TEST_F(HttpBuiltins, AnAnswerIsNotWrittenIntoANewBufferInTheSlotOfTheOneGiven) {
    // The script deletes its buffer before the answer comes and makes another, which takes the
    // same id: the answer is the deleted buffer's, and the new one is left alone.
    for (const int32_t kind : {1, 0}) {
        events.clear();
        const int32_t given = MakeBuffer("", kind, 0);
        Call("http_request", {Url("/page"), make_string("GET"), make_real(-1), make_real(given)});
        Buffer_Delete(given);
        // Made straight after the delete so that it takes the freed id. Another buffer made in
        // between would take it instead.
        const int32_t other = MakeBuffer("untouched", kind, 0);
        ASSERT_EQ(other, given) << "the new buffer takes the same id";
        const SeenAsync done = RunOne();
        EXPECT_EQ(done.Get("status"), "-1") << kind;
        EXPECT_EQ(done.Get("result"), "0");
        const IBuffer* buffer = Buffer_Get(other);
        EXPECT_EQ(buffer->GetPosition(), 0);
        // "untouched" is 9 bytes, as long as "page body", so the size alone would not show a wrong
        // write. The position and the bytes are checked as well.
        EXPECT_EQ(buffer->GetSize(), 9);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), 9), "untouched");
    }
}

TEST_F(HttpBuiltins, ABufferBodyIsReadToItsLengthHeaderOrFirstZeroAndNeverPastItsEnd) {
    // The first two cases hold 16 bytes: 11 of text, a zero and 4 more. A Content-Length of 5
    // sends "hello"; without one the body stops at the zero, after 11 bytes. With neither a header
    // nor a zero the whole buffer is sent, and a length of 5000 is cut to the 5 bytes there are.
    const struct {
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string sent;
    } cases[] = {
        {std::string("hello world\0tail", 16), {{"Content-Type", "text/plain"}, {"Content-Length", "5"}}, "hello"},
        {std::string("hello world\0tail", 16), {{"Content-Type", "text/plain"}}, "hello world"},
        {"no zero here", {}, "no zero here"},
        {"short", {{"Content-Length", "5000"}}, "short"},
    };
    for (const auto& c : cases) {
        events.clear();
        // The server keeps its requests from one case to the next, so each case counts from what
        // was there before it.
        const size_t before = server.Requests().size();
        // The position of 3 has no effect on what is sent, which still begins at the first byte.
        // It does make the answer come as text and not into the buffer.
        const int32_t body = MakeBuffer(c.bytes, 0, 3);
        Call("http_request", {Url("/page"), make_string("PUT"), make_real(HeaderMap(c.headers)), make_real(body)});
        const SeenAsync done = RunOne();
        EXPECT_EQ(done.Keys(), kTextKeys) << "the answer comes as text";
        ASSERT_EQ(server.Requests().size(), before + 1);
        const HttpTestServer::Request request = server.Requests().back();
        EXPECT_EQ(request.body, c.sent);
        // The length sent is that of the real body: the caller's 5000 goes out as 5. That is why
        // the loop below leaves this header out.
        EXPECT_EQ(request.Header("Content-Length"), std::to_string(c.sent.size()));
        for (const auto& [key, value] : c.headers) {
            if (key != "Content-Length") {
                EXPECT_EQ(request.Header(key), value);
            }
        }
    }
    // A body that is neither a text nor a buffer: refused.
    EXPECT_EQ(Call("http_request", {Url("/page"), make_string("PUT"), make_real(-1), make_real(4321)}), -1);
}

TEST_F(HttpBuiltins, HeaderLinesFollowTheMapsOrderWithTheirLength) {
    const int32_t map = HeaderMap({{"Content-Type", "text/plain"}, {"Content-Length", "12"}, {"X-Zeta", "z"}});
    // A real among the strings, to show that a number is turned into text: 7 gives "7".
    DS_MapAddReal(map, "X-Number", 7);
    int32_t length = 0;
    const std::string text = Http_HeadersFromMap(map, &length);
    EXPECT_EQ(length, 12);
    std::string expected;
    // A ds_map need not keep the order of insertion, so the expected text is built by walking the
    // same map. The one value that is not a string is the 7.
    DS_MapFromIndex(map)->ForEach([&expected](const CDS_MapEntry& entry) {
        expected += std::string(RValue_GetText(entry.key)) + ": ";
        expected += is_string(entry.value) ? RValue_GetText(entry.value) : "7";
        expected += "\r\n";
    });
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("X-Number: 7\r\n"), std::string::npos);
    EXPECT_EQ(Http_HeadersFromMap(99999, &length), "");
    // The length still held 12 from the call before, so -1 shows that it is written even when
    // there is no such map.
    EXPECT_EQ(length, -1);
}

TEST_F(HttpBuiltins, AnEmptyAnswerReportsMinusOneAndAnEmptyResult) {
    HttpTestServer::Response empty;
    server.Route("/empty", empty);
    Call("http_get", {Url("/empty")});
    const SeenAsync done = RunOne();
    // A status of -1 does not always mean a failed transfer: here the server answered 200 with no
    // body. Only http_status tells the two apart.
    EXPECT_EQ(done.Get("status"), "-1");
    EXPECT_EQ(done.Get("result"), "");
    EXPECT_EQ(done.Get("http_status"), "200");
}

} // namespace HttpBuiltinsTest
