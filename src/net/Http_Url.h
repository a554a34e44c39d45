// Splitting a request's URL (libcurl's URL parser): the parts a request is made of, and the URL
// libcurl is given. Only http and https are accepted; a URL on port 443 is always fetched over
// TLS, whatever its scheme says.
#pragma once

#include <string>

constexpr int HTTP_SCHEME_HTTP = 3;
constexpr int HTTP_SCHEME_HTTPS = 4;

struct HttpUrl {
    std::string host;
    std::string path; // the path with the query and fragment joined ("/a/b?x=1#top")
    std::string user;
    std::string password;
    int port = 0; // the given port, else the scheme's
    int scheme = HTTP_SCHEME_HTTP;
    bool secure = false; // TLS: the scheme is https or the port is 443
    std::string fetched; // the normalised URL handed to libcurl (https when secure)
};

// Splits the URL; spaces and other characters a URL may not hold are escaped. False (with the
// parser's message in `error`) for a URL that cannot be parsed or whose scheme is not http or
// https; `url` is then left empty.
bool Http_CrackUrl(const char* text, HttpUrl* url, std::string* error);
