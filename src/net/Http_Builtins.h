// What the http_* built-ins share with the rest of the program: the request header lines built
// from a ds_map, and the completion routines that build the HTTP event's result map.
#pragma once

#include "ds/Async_Requests.h"

#include <cstdint>
#include <string>

// "Key: value\r\n" for every entry of the map in its iteration order (string keys; string and
// number values; other entries are passed over), and the value of a "Content-Length" entry
// (-1 when there is none). Empty for an id that names no map.
std::string Http_HeadersFromMap(int32_t map_id, int32_t* content_length);

// Each builds the result map (through *map_id) and returns 62.
// {"id", "url", "result" the body as text, "http_status", "response_headers", "status"}.
int32_t Http_OnTextResult(HTTP_REQ_CONTEXT* request, void* user_data, int32_t* map_id);
// The buffer an answer goes into: its id and the serial (Buffer_Serial) of the buffer that had
// the id when the request was made.
struct HttpBufferTarget {
    int32_t id;
    uint64_t serial;
};
// The body copied into the buffer of the user data (an HttpBufferTarget), at its position, and
// the position moved past it: {"id", "url", "result" the new position, "http_status",
// "response_headers", "contentLength", "sizeDownloaded", "status"}. A buffer that is gone, or
// that was deleted and replaced in its slot, gets nothing: "result" 0 and "status" -1.
int32_t Http_OnBufferResult(HTTP_REQ_CONTEXT* request, void* user_data, int32_t* map_id);
// The body written to the save-area path that is the user data (a std::string):
// {"id", "url", "result" the path, "http_status", "response_headers", "status"}.
int32_t Http_OnFileResult(HTTP_REQ_CONTEXT* request, void* user_data, int32_t* map_id);
