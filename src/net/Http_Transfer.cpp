/*
 * Carries one request through libcurl's multi interface and leaves the outcome in its record.
 * Prepare has to come before Run, which hands over to Transfer: that builds the easy handle, then
 * loops over performing, collecting the result, checking for abort or silence, and waiting. The
 * reader, the upload watch, the error buffer and the header list live on Transfer's stack, and
 * libcurl holds pointers to them until the handle is cleaned up. Other threads reach the loop only
 * through the atomic flags and the multi handle's wakeup.
 */
#include "net/Http_Transfer.h"

#include "net/Http_Client.h"
#include "net/Http_Response.h"
#include "net/Http_Url.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

struct OperationOfCode {
    CURLcode code;
    const char* operation;
};

// Codes of the reading phase, such as CURLE_RECV_ERROR, need no row: Http_OperationOf falls back
// to "InternetReadFile" for what is not listed.
const OperationOfCode kOperations[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "InternetCanonicalizeUrl"},
    {CURLE_URL_MALFORMAT, "InternetCanonicalizeUrl"},
    {CURLE_COULDNT_RESOLVE_PROXY, "InternetConnect"},
    {CURLE_COULDNT_RESOLVE_HOST, "InternetConnect"},
    {CURLE_COULDNT_CONNECT, "InternetConnect"},
    {CURLE_SSL_CONNECT_ERROR, "InternetConnect"},
    {CURLE_PEER_FAILED_VERIFICATION, "InternetConnect"},
    {CURLE_SSL_CERTPROBLEM, "InternetConnect"},
    {CURLE_SSL_CIPHER, "InternetConnect"},
    {CURLE_SSL_CACERT_BADFILE, "InternetConnect"},
    {CURLE_SSL_ENGINE_NOTFOUND, "InternetConnect"},
    {CURLE_SSL_ENGINE_SETFAILED, "InternetConnect"},
    {CURLE_FAILED_INIT, "HttpOpenRequest"},
    {CURLE_OUT_OF_MEMORY, "HttpOpenRequest"},
    {CURLE_NOT_BUILT_IN, "HttpOpenRequest"},
    {CURLE_BAD_FUNCTION_ARGUMENT, "HttpOpenRequest"},
    {CURLE_UNKNOWN_OPTION, "HttpOpenRequest"},
    {CURLE_SEND_ERROR, "HttpSendRequest"},
    {CURLE_READ_ERROR, "HttpSendRequest"},
    {CURLE_SEND_FAIL_REWIND, "HttpSendRequest"},
    {CURLE_TOO_MANY_REDIRECTS, "HttpSendRequest"},
};

// Activity of the request going out, which the answer's callbacks do not see.
int UploadProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    static_assert(sizeof(curl_off_t) == 8);
    auto* watch = static_cast<std::pair<HttpResponseReader*, curl_off_t>*>(user);
    // libcurl calls this regularly even when nothing moves, so only a changed count is activity;
    // touching the reader on each call would keep the idle time-out from ever firing.
    if (uploaded != watch->second) {
        watch->second = uploaded;
        watch->first->Touch();
    }
    return 0;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
    const size_t length = std::strlen(name);
    for (const std::string& line : lines) {
        // The colon must follow the name at once, so "Accept" does not match "Accept-Language:
        // en". The size test keeps line[length] inside the text.
        if (line.size() > length && strncasecmp(line.c_str(), name, length) == 0 && line[length] == ':') return true;
    }
    return false;
}

// The caller's header lines, one per CR LF. A Content-Length of the caller's is left out: libcurl
// states the body's real length, and a second, different one would break the request's framing.
std::vector<std::string> CallerHeaders(const char* text) {
    std::vector<std::string> lines;
    const std::string all = text != nullptr ? text : "";
    size_t start = 0;
    while (start < all.size()) {
        // Either character ends a line, so a CR LF pair leaves an empty piece that is dropped
        // below: "A: 1\r\nB: 2" is cut at 4 and again at 5, giving "A: 1", "" and "B: 2".
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && strncasecmp(line.c_str(), "content-length:", 15) != 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Owns the list libcurl reads the request's header lines from. CURLOPT_HTTPHEADER does not copy
// it, so it must outlive the easy handle.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        // A failed append returns null; storing that would lose the lines already in the list.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    }
};

} // namespace

const char* Http_OperationOf(CURLcode code) {
    for (const OperationOfCode& entry : kOperations) {
        if (entry.code == code) return entry.operation;
    }
    return "InternetReadFile";
}

HttpTransfer::~HttpTransfer() {
    if (m_multi != nullptr) curl_multi_cleanup(m_multi);
}

void HttpTransfer::Prepare(HTTP_REQ_CONTEXT_CURL* record, int64_t cap, int64_t (*clock)(), const std::string& trusted) {
    m_record = record;
    m_cap = cap;
    m_clock = clock;
    m_trusted = trusted;
    // Made before the thread starts, so that Wake and Abort can read m_multi without a lock. When
    // it fails, Ready() stays false.
    if (m_multi == nullptr) m_multi = curl_multi_init();
}

void HttpTransfer::Abort() {
    // The flag goes up before the wakeup; the other way round, the thread could wake, see no abort
    // and wait again for up to a second.
    m_abort = true;
    Wake();
}

void HttpTransfer::Wake() {
    if (m_multi != nullptr) curl_multi_wakeup(m_multi);
}

void HttpTransfer::Run() {
    Transfer();
    // The release store pairs with the acquire in Finished(): whoever sees true also sees what the
    // transfer wrote to the record. It is reached after failures too.
    m_finished.store(true, std::memory_order_release);
}

void HttpTransfer::Transfer() {
    HTTP_REQ_CONTEXT_CURL* record = m_record;
    HttpUrl url;
    std::string problem;
    if (!Http_CrackUrl(record->url, &url, &problem)) {
        record->SetError("InternetCanonicalizeUrl", problem.c_str());
        return;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        record->SetError("HttpOpenRequest", "libcurl could not make a request");
        return;
    }
    const auto* full = record->verb == HttpVerb::General ? static_cast<const HTTP_REQ_CONTEXT_FULL*>(record) : nullptr;
    const std::string method = full != nullptr ? full->method : (record->verb == HttpVerb::Post ? "POST" : "GET");
    const bool head = method == "HEAD";
    HttpResponseReader reader(record, m_cap, head, m_clock);
    std::pair<HttpResponseReader*, curl_off_t> uploadWatch{&reader, 0};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, url.fetched.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl follows redirects itself, which is why the reader meets several header blocks. An
    // eleventh redirect ends in CURLE_TOO_MANY_REDIRECTS.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(HTTP_READ_SIZE));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vantrel HTTP");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Http_HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reader);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Http_BodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reader);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &UploadProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &uploadWatch);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!m_trusted.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, m_trusted.c_str());

    // The verb, the body, and the header lines WinINet would have sent: no "Expect:", an Accept
    // of */* except on GETs, no Content-Type that the caller did not ask for.
    std::vector<std::string> lines = full != nullptr ? CallerHeaders(full->headerText) : std::vector<std::string>{};
    HeaderList headers;
    for (const std::string& line : lines) headers.Add(line);
    const bool withBody = record->body != nullptr || method == "POST";
    if (withBody) {
        // libcurl keeps this pointer without copying, so the body must stay in place until the
        // transfer ends. A POST without a body gets an empty string, as null would make libcurl
        // ask a read callback for data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         record->body != nullptr ? reinterpret_cast<const char*>(record->body) : "");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(record->bodyLength));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        // POSTFIELDS makes libcurl add a form Content-Type of its own; a header line with nothing
        // after the colon takes it out again.
        if (record->verb == HttpVerb::Post)
            headers.Add("Content-Type: application/x-www-form-urlencoded");
        else if (!HasHeader(lines, "Content-Type"))
            headers.Add("Content-Type:");
    } else if (head) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (record->verb != HttpVerb::General || method == "GET")
        record->status = HTTP_STATUS_OPENED;
    else if (method == "POST")
        record->status = HTTP_STATUS_OPENED_POST;
    if (!HasHeader(lines, "Accept")) headers.Add(method == "GET" ? "Accept:" : "Accept: */*");
    headers.Add("Expect:");
    // Set after the last Add, because the first successful one changes the list pointer from null.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);

    curl_multi_add_handle(m_multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    for (;;) {
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            result = message->data.result;
            done = true;
        }
        // Tested before abort and silence, so a transfer that ended in this pass keeps its own
        // result.
        if (done) break;
        if (m_abort.load()) {
            reader.Fail("InternetReadFile", "the transfer was stopped");
            break;
        }
        if (m_clock() - reader.LastActivity() > HTTP_IDLE_TIMEOUT_US) {
            curl_off_t connected = 0;
            // The connect time stays 0 until a connection is made, which tells a silent server
            // from one that was not reached.
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            reader.Fail(connected > 0 ? "InternetReadFile" : "InternetConnect",
                        curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
            break;
        }
        // Waits at most a second, so the idle time is checked even when no socket stirs; Wake cuts
        // the wait short.
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
    // When a callback stopped the transfer, libcurl reports a write error here, but the reader's
    // earlier message stays. The error buffer can be empty, hence the general text.
    if (done && result != CURLE_OK)
        reader.Fail(Http_OperationOf(result), errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result));
    // The easy handle has to leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(m_multi, easy);
    curl_easy_cleanup(easy);
}
