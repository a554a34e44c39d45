// The socket layer under zoSocket: the last error in the Winsock numbering scripts and console
// texts use, address resolution, the hex dump of "-networkdebug" and the header words.
#include "net/Net_Socket.h"

#include "core/Console_Output.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// The one last-error value behind Net_LastError, shared by all sockets and never cleared by a
// success here, so it means something only right after a call that reported failure. It has no
// lock, which relies on the main-thread rule of the sockets.
int32_t g_lastError = 0;

struct ErrnoMapping {
    int posix;
    int32_t winsock;
};

// Searched from the top, first match wins. EWOULDBLOCK and EAGAIN are the same number on Linux, so
// both rows must carry the same Winsock code.
const ErrnoMapping kErrnoToWinsock[] = {
    {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},       {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},       {EWOULDBLOCK, 10035},  {EAGAIN, 10035},
    {EINPROGRESS, 10036},  {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},     {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {EOPNOTSUPP, 10045},   {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},     {ENETUNREACH, 10051},  {ECONNABORTED, 10053}, {ECONNRESET, 10054},
    {ENOBUFS, 10055},      {EISCONN, 10056},      {ENOTCONN, 10057},     {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
};

// The text carries its own line end, since zoSocket_ReportError adds none.
struct ErrorText {
    int32_t code;
    const char* text;
};

// The console texts of the socket layer's errors, as scripts' logs have always shown them.
const ErrorText kErrorTexts[] = {
    {10004, "Error (WSAEINTR): interrupted system call\n"},
    {10009, "Error (WSAEBADF): bad file number\n"},
    {10013, "Error (WSAEACCES): permission denied\n"},
    {10014, "Error (WSAEFAULT): bad address\n"},
    {10022, "Error (WSAEINVAL): invalid argument\n"},
    {10024, "Error (WSAEMFILE): too many open files\n"},
    {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {10037, "Error (WSAEALREADY): operation already in progress\n"},
    {10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {10040, "Error (WSAEDESTADDRREQ): message too long\n"},
    {10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {10042, "Error (WSAEPROTOTYPE): bad protocol option / protocol not available\n"},
    {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

} // namespace

int32_t Net_ErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : kErrnoToWinsock) {
        if (mapping.posix == error) return mapping.winsock;
    }
    // An errno outside the table passes through unchanged: EPIPE stays 32 on Linux, while
    // ECONNREFUSED becomes 10061. 0 also stays 0.
    return error;
}

int32_t Net_LastError() {
    return g_lastError;
}

void Net_SetLastError(int32_t code) {
    g_lastError = code;
}

// Must run straight after the failed call, because any library call in between may overwrite
// errno.
void Net_RecordErrno() {
    Net_SetLastError(Net_ErrorFromErrno(errno));
}

// A mapped code can still lack a text: ECONNRESET gives 10054, which has no entry here, so the
// caller must handle null.
const char* Net_ErrorText(int32_t code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

void zoSocket_ReportError() {
    const char* text = Net_ErrorText(g_lastError);
    if (text != nullptr) g_DebugConsole->Output("%s", text);
}

void Net_FormatAddress(uint32_t address, char* text) {
    std::snprintf(text, 16, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu, (address >> 8) & 0xFFu,
                  address & 0xFFu);
}

// Tries the cheap numeric forms first and asks the resolver only for real names, a lookup that can
// block the caller. `*address` is written on success only; a null host fails without touching the
// last error.
bool zoSocket_ResolveAddress(const char* host, uint32_t* address) {
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        *address = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    // Limits the answers to IPv4, which the cast to sockaddr_in below depends on.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host, nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        // This is a getaddrinfo code, not an errno, so it is stored without the Winsock mapping.
        g_lastError = result;
        if (found != nullptr) freeaddrinfo(found);
        return false;
    }
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    // The list belongs to this function; the address is copied out of its first entry before it is
    // freed.
    freeaddrinfo(found);
    return true;
}

// On failure `text` is left as it was.
bool zoSocket_ResolveToText(const char* host, char* text) {
    uint32_t address = 0;
    if (!zoSocket_ResolveAddress(host, &address)) return false;
    Net_FormatAddress(address, text);
    return true;
}

void zoSocket_HexDump(tagIConsole* console, const uint8_t* data, int length) {
    if (console == nullptr || data == nullptr) return;
    for (int offset = 0; offset < length; offset += 16) {
        // The last row may be shorter: 20 bytes give rows of 16 and 4, and the short one is not
        // padded, so only its tab separates the columns.
        const int run = length - offset < 16 ? length - offset : 16;
        // The longest piece is the offset, 12 characters and a zero.
        char piece[16];
        std::snprintf(piece, sizeof piece, "%08x :: ", static_cast<unsigned>(offset));
        std::string line = piece;
        for (int i = 0; i < run; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", data[offset + i]);
            line += piece;
        }
        line += '\t';
        for (int i = 0; i < run; ++i) {
            // Unsigned, because isalnum is undefined for negative values, which bytes from 0x80 up
            // could become as plain char.
            const unsigned char c = data[offset + i];
            line += ' ';
            line += std::isalnum(c) != 0 ? static_cast<char>(c) : '.';
        }
        line += '\n';
        console->Output("%s", line.c_str());
    }
}

// Built byte by byte, so `bytes` needs no alignment and the host's byte order does not matter.
// Each byte is widened before its shift, as a high byte shifted by 24 would overflow an int. The
// caller guarantees four readable bytes.
uint32_t Net_ReadWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The inverse of Net_ReadWord: 0xDEADC0DE is stored as DE C0 AD DE.
void Net_WriteWord(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}
