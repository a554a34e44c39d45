/*
 * Splits a URL with libcurl's URL API into an HttpUrl: the text is parsed with characters a URL
 * may not hold escaped, non-http schemes are refused, each part is copied out, the query and
 * fragment are joined onto the path, a plain http URL on port 443 is switched to https, and the
 * normalised URL is read back as `fetched`.
 */
#include "net/Http_Url.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace {

// Frees the parser handle on every return path.
struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// A part of the URL ("" when it has none).
std::string Part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    // A part the URL lacks, such as a user, makes curl_url_get fail and is returned as "".
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
    std::string copy = text;
    curl_free(text);
    return copy;
}

} // namespace

bool Http_CrackUrl(const char* text, HttpUrl* url, std::string* error) {
    *url = HttpUrl{};
    UrlHandle handle(curl_url());
    if (handle == nullptr) {
        *error = "out of memory";
        return false;
    }
    // A null text is parsed as "", which fails.
    const CURLUcode parsed = curl_url_set(handle.get(), CURLUPART_URL, text != nullptr ? text : "", CURLU_URLENCODE);
    if (parsed != CURLUE_OK) {
        *error = curl_url_strerror(parsed);
        return false;
    }
    const std::string scheme = Part(handle.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") {
        *error = "unsupported scheme " + scheme;
        return false;
    }
    url->scheme = scheme == "https" ? HTTP_SCHEME_HTTPS : HTTP_SCHEME_HTTP;
    url->host = Part(handle.get(), CURLUPART_HOST);
    url->user = Part(handle.get(), CURLUPART_USER);
    url->password = Part(handle.get(), CURLUPART_PASSWORD);
    url->port = std::atoi(Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
    url->path = Part(handle.get(), CURLUPART_PATH);
    const std::string query = Part(handle.get(), CURLUPART_QUERY);
    const std::string fragment = Part(handle.get(), CURLUPART_FRAGMENT);
    if (!query.empty()) url->path += "?" + query;
    if (!fragment.empty()) url->path += "#" + fragment;
    url->secure = url->scheme == HTTP_SCHEME_HTTPS || url->port == 443;
    if (url->secure && url->scheme == HTTP_SCHEME_HTTP) {
        // The port stays written out: 443 is https's own port, so nothing changes but the scheme.
        curl_url_set(handle.get(), CURLUPART_SCHEME, "https", 0);
    }
    // Read after any scheme change, so it carries https when secure.
    url->fetched = Part(handle.get(), CURLUPART_URL);
    return true;
}
