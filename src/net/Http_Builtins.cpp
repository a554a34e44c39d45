// The http_* built-ins and the completion routines that turn a finished request into the
// asynchronous HTTP event's map (event 62). Each built-in checks that its URL begins "http://"
// or "https://" (exactly, lower case), queues the request with the HTTP client and returns the
// request's id; scripts match it with the event's "id".
//
// "status" in a result map is 0 for a transfer that succeeded with a body (or, for files, whose
// file was written) and -1 otherwise: a transfer that failed part way reports -1 even though
// some bytes arrived.
#include "net/Http_Builtins.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Value_Text.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"
#include "net/Http_Client.h"
#include "net/Net_Builtins.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

bool IsHttpUrl(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// Only a request whose record is an HTTP_REQ_CONTEXT_CURL can report a failure; any other kind
// counts as not failed.
bool TransferFailed(const HTTP_REQ_CONTEXT* request) {
    const auto* record = dynamic_cast<const HTTP_REQ_CONTEXT_CURL*>(request);
    return record != nullptr && record->Failed();
}

// An answer without a body gives -1 even when the transfer itself went well, for example a 204
// reply; the map's "http_status" is there to tell such cases apart.
int32_t ReceivedStatus(const HTTP_REQ_CONTEXT* request) {
    return !TransferFailed(request) && request->received.load() > 0 ? 0 : -1;
}

// The entries every result map begins with.
int32_t BeginResult(const HTTP_REQ_CONTEXT* request) {
    const int32_t map = Async_MapCreate();
    Async_MapAddReal(map, "id", request->id);
    Async_MapAddString(map, "url", request->url != nullptr ? request->url : "");
    return map;
}

void AddStatusAndHeaders(int32_t map, const HTTP_REQ_CONTEXT* request) {
    Async_MapAddReal(map, "http_status", request->httpStatus);
    Async_MapAddReal(map, "response_headers", request->headerMap);
}

// Release routine for the path F_HttpGetFile allocates. The cast must name the type that was
// allocated, and clearing the pointer makes a second call harmless.
void FreePath(HTTP_REQ_CONTEXT* request) {
    delete static_cast<std::string*>(request->userData);
    request->userData = nullptr;
}

// The same for the target F_HttpRequest allocates; pairing a request with the wrong one of the two
// routines would delete through the wrong type.
void FreeBufferTarget(HTTP_REQ_CONTEXT* request) {
    delete static_cast<HttpBufferTarget*>(request->userData);
    request->userData = nullptr;
}

// The buffer the answer is to go into: the one the script gave, while it still lives.
IBuffer* TargetBuffer(const HttpBufferTarget* target) {
    // The id alone is not enough, because a slot can be taken again. A target of id 4 and serial
    // 17 finds its buffer only while slot 4 still has serial 17. A target recorded with serial 0
    // never finds one.
    if (target == nullptr || target->serial == 0 || Buffer_Serial(target->id) != target->serial) return nullptr;
    return Buffer_Get(target->id);
}

BUILTIN_ROUTINE(F_HttpGet) {
    // Set first so that each early return below reports failure as -1.
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    const char* url = ZOGetString(args, 0);
    if (!IsHttpUrl(url)) return;
    Http_SetUsed();
    // Read before queuing and given to the script only if queuing succeeds. This holds only if the
    // request takes the id peeked here, so nothing that starts another request may come between
    // the two lines.
    const int32_t id = Async_PeekRequestId();
    if (Http_Get(url, -1, &Http_OnTextResult, nullptr, nullptr)) RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_HttpGetFile) {
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    const char* url = ZOGetString(args, 0);
    const char* name = ZOGetString(args, 1);
    if (!IsHttpUrl(url)) return;
    Http_SetUsed();
    // On the heap because Http_OnFileResult reads it after this call has returned. An accepted
    // request owns it and frees it through FreePath; a refused one leaves it to be deleted here.
    auto* path = new std::string(LoadSave_SavePath(name != nullptr ? name : ""));
    // The folders are made now so that they are there when the answer is written. With an empty
    // path the request still runs, but its result reports status -1.
    if (!path->empty()) File_CreateParentFolders(path->c_str());
    const int32_t id = Async_PeekRequestId();
    if (Http_Get(url, -1, &Http_OnFileResult, &FreePath, path))
        RValue_SetReal(result, id);
    else
        delete path;
}

BUILTIN_ROUTINE(F_HttpPostString) {
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    const char* url = ZOGetString(args, 0);
    const char* body = ZOGetString(args, 1);
    if (!IsHttpUrl(url)) return;
    Http_SetUsed();
    const int32_t id = Async_PeekRequestId();
    if (Http_Post(url, body != nullptr ? body : "", &Http_OnTextResult, nullptr, nullptr)) RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_HttpRequest) {
    RValue_SetReal(result, -1);
    if (argc < 4) return;
    const char* url = ZOGetString(args, 0);
    const char* method = ZOGetString(args, 1);
    const int32_t headerMap = ZOGetInt32(args, 2);
    // The type of the fourth argument picks the body: a string is sent as text, anything else is
    // read as a buffer id.
    const char* bodyText = is_string(args[3]) ? RValue_GetText(args[3]) : nullptr;
    const int32_t bufferId = bodyText == nullptr ? ZOGetInt32(args, 3) : -1;
    int32_t contentLength = -1;
    const std::string headers = Http_HeadersFromMap(headerMap, &contentLength);
    if (!IsHttpUrl(url)) return;
    Http_SetUsed();
    if (method == nullptr) method = "GET";
    const int32_t id = Async_PeekRequestId();
    // Stays false, so the script gets -1, when the fourth argument is neither text nor the id of a
    // buffer that can be found.
    bool made = false;
    if (bodyText != nullptr) {
        made = Http_Request(url, method, headers.c_str(), bodyText, &Http_OnTextResult, nullptr, nullptr, -1);
    } else if (const IBuffer* buffer = Buffer_Get(bufferId)) {
        // The position decides the buffer's role: past 0 it holds the body to send, at 0 it
        // receives the answer and no body goes out. A script that fills a buffer and then seeks
        // back to 0 therefore turns it into the target.
        if (buffer->GetPosition() != 0) {
            // The buffer is the body: its Content-Length header's bytes, or up to its first zero,
            // and never past its end.
            const int size = buffer->GetSize();
            const uint8_t* data = buffer->GetData();
            int length = size;
            // For a 256-byte buffer, a Content-Length of 10 sends 10 bytes and one of 300 sends
            // 256. Without that header, a first zero at byte 40 sends 40, and no zero at all sends
            // 256.
            if (contentLength >= 0) {
                length = contentLength < size ? contentLength : size;
            } else if (data != nullptr) {
                if (const void* zero = std::memchr(data, 0, static_cast<size_t>(size)))
                    length = static_cast<int>(static_cast<const uint8_t*>(zero) - data);
            }
            made = Http_Request(url, method, headers.c_str(),
                                data != nullptr ? data : reinterpret_cast<const uint8_t*>(""), &Http_OnTextResult,
                                nullptr, nullptr, length);
        } else {
            // The answer goes into this buffer when the request ends, unless the script has
            // deleted it by then (a new buffer in its slot is not the one it gave).
            made = Http_Request(url, method, headers.c_str(), nullptr, &Http_OnBufferResult, &FreeBufferTarget,
                                new HttpBufferTarget{bufferId, Buffer_Serial(bufferId)}, -1);
        }
    }
    if (made) RValue_SetReal(result, id);
}

const BuiltinImpl kHttpBuiltins[] = {
    {"http_post_string", F_HttpPostString},
    {"http_get", F_HttpGet},
    {"http_get_file", F_HttpGetFile},
    {"http_request", F_HttpRequest},
};

} // namespace

BuiltinImplList Http_Builtins() {
    return MakeBuiltinImplList(kHttpBuiltins);
}

std::string Http_HeadersFromMap(int32_t map_id, int32_t* content_length) {
    *content_length = -1;
    std::string text;
    // Held for the whole walk, so that other threads using this lock cannot change the map while
    // its entries are read.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const CDS_Map* map = DS_MapFromIndex(map_id);
    if (map == nullptr) return text;
    map->ForEach([&text, content_length](const CDS_MapEntry& entry) {
        // An entry that cannot form a header line is passed over without failing the request: the
        // key must be text and the value a string or one of the number kinds below.
        if (!is_string(entry.key) || RValue_GetText(entry.key) == nullptr) return;
        const uint32_t kind = RValue_Kind(entry.value);
        if (kind != VALUE_STRING && kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) return;
        TextBuilder value;
        TextBuilder_AppendValue(value, entry.value);
        const char* key = RValue_GetText(entry.key);
        const char* written = TextBuilder_Text(value) != nullptr ? TextBuilder_Text(value) : "";
        // The match is exact, so "content-length" is still sent as a header but sets no length.
        // Text that is not a number reads as 0, which makes a buffer body empty.
        if (std::strcmp(key, "Content-Length") == 0) *content_length = std::atoi(written);
        text += key;
        text += ": ";
        text += written;
        text += "\r\n";
        // Freed only after the last use of written, which may point into the builder's memory.
        TextBuilder_Free(value);
    });
    return text;
}

int32_t Http_OnTextResult(HTTP_REQ_CONTEXT* request, void*, int32_t* map_id) {
    const int32_t received = request->received.load();
    std::string text;
    if (request->buffer != nullptr && received > 0) {
        const auto* bytes = reinterpret_cast<const char*>(request->buffer);
        // The received bytes need not end in a zero, so the length is given. The map entry is then
        // added as a C string, which ends at the first zero byte in the answer.
        text.assign(bytes, static_cast<size_t>(received));
    }
    const int32_t map = BeginResult(request);
    Async_MapAddString(map, "result", text.c_str());
    AddStatusAndHeaders(map, request);
    Async_MapAddReal(map, "status", ReceivedStatus(request));
    *map_id = map;
    return ASYNC_EVENT_HTTP;
}

int32_t Http_OnBufferResult(HTTP_REQ_CONTEXT* request, void* user_data, int32_t* map_id) {
    const int32_t received = request->received.load();
    IBuffer* buffer = TargetBuffer(static_cast<const HttpBufferTarget*>(user_data));
    int32_t position = 0;
    if (buffer != nullptr) {
        if (received > 0 && request->buffer != nullptr) {
            // Copies to where the buffer's position stands now, at completion, not where it stood
            // when the request was made. The grow flag is set only for a grow buffer or one of
            // size 0.
            const int end =
                Buffer_CopyMemoryIn(buffer, request->buffer, received, 0, received, buffer->GetPosition(),
                                    buffer->GetType() == eBuffer_Grow || buffer->GetSize() == 0, false, false);
            // A negative return means no new end position, so the old one is kept and reported.
            position = end >= 0 ? end : buffer->GetPosition();
        }
        buffer->Seek(0, position);
    }
    const int32_t map = BeginResult(request);
    // Here "result" is a position in the buffer, not text, and it is 0 when the buffer is gone or
    // nothing was received.
    Async_MapAddReal(map, "result", position);
    AddStatusAndHeaders(map, request);
    Async_MapAddReal(map, "contentLength", received);
    Async_MapAddReal(map, "sizeDownloaded", received);
    // A buffer deleted in the meantime gives -1 even if the transfer succeeded, since the answer
    // was stored nowhere.
    Async_MapAddReal(map, "status", buffer != nullptr ? ReceivedStatus(request) : -1);
    *map_id = map;
    return ASYNC_EVENT_HTTP;
}

int32_t Http_OnFileResult(HTTP_REQ_CONTEXT* request, void* user_data, int32_t* map_id) {
    const auto* path = static_cast<const std::string*>(user_data);
    const int32_t received = request->received.load();
    // The order of the tests keeps a failed transfer from writing a partial file. A transfer that
    // succeeds with no bytes still writes, with length 0, so unlike a text result it can report 0.
    const bool written = path != nullptr && !path->empty() && !TransferFailed(request) &&
                         LoadSave_WriteSaveFile(path->c_str(), request->buffer, received > 0 ? received : 0);
    const int32_t map = BeginResult(request);
    // The path is given even when nothing was written; only "status" tells whether the file holds
    // this answer.
    Async_MapAddString(map, "result", path != nullptr ? path->c_str() : "");
    AddStatusAndHeaders(map, request);
    Async_MapAddReal(map, "status", written ? 0 : -1);
    *map_id = map;
    return ASYNC_EVENT_HTTP;
}
