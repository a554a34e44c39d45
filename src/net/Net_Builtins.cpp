// The network_* built-ins: each unpacks its arguments and calls Net_Functions.h. Every result is
// a number except network_resolve's text.
#include "net/Net_Builtins.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "net/Net_Functions.h"
#include "net/Net_Table.h"

#include <string>

namespace {

// Accepts the four numeric kinds, so a boolean or a 64-bit integer passes as a slot or port.
// F_NetworkConnect uses it to refuse a wrongly typed argument before any conversion is tried.
bool IsNumberArgument(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Turns a null text into an empty one, so the network functions below receive a non-null host
// pointer.
const char* TextArgument(const RValue* args, int index) {
    const char* text = ZOGetString(args, index);
    return text != nullptr ? text : "";
}

// The failure value is stored before the count check, so the early return still leaves a defined
// result. The other routines that return early follow the same pattern, with -1 or 0 as their
// default.
BUILTIN_ROUTINE(F_NetworkCreateSocket) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    RValue_SetReal(result, Network_CreateSocket(ZOGetInt32(args, 0)));
}

// Takes the kind, then the port. Both must be present, because the socket is bound as part of its
// creation.
BUILTIN_ROUTINE(F_NetworkCreateSocketExt) {
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    RValue_SetReal(result, Network_CreateSocketExt(ZOGetInt32(args, 0), ZOGetInt32(args, 1)));
}

// Shared body of the two server built-ins, which differ only in the raw flag. The arguments are
// kind, port and client limit, in that order; extra ones are ignored, and the limit itself is
// checked by Network_CreateServer.
void CreateServer(RValue& result, int argc, RValue* args, bool raw) {
    RValue_SetReal(result, -1);
    if (argc < 3) return;
    RValue_SetReal(result, Network_CreateServer(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), raw));
}

BUILTIN_ROUTINE(F_NetworkCreateServer) {
    CreateServer(result, argc, args, false);
}

BUILTIN_ROUTINE(F_NetworkCreateServerRaw) {
    CreateServer(result, argc, args, true);
}

// Stricter than the raw variant: it wants exactly three arguments (slot, host, port) and checks
// their types, raising a runtime error and leaving 0 when either test fails. The count must be
// tested first, since the type test reads args[0] to args[2].
BUILTIN_ROUTINE(F_NetworkConnect) {
    RValue_SetReal(result, 0);
    if (argc != 3) {
        Error_Runtime("Illegal argument count");
        return;
    }
    if (!IsNumberArgument(args[0]) || !is_string(args[1]) || !IsNumberArgument(args[2])) {
        Error_Runtime("Illegal argument type");
        return;
    }
    RValue_SetReal(result, Network_Connect(ZOGetInt32(args, 0), TextArgument(args, 1), ZOGetInt32(args, 2), false));
}

// Needs at least three arguments but does no type check of its own; too few leave 0 without an
// error.
BUILTIN_ROUTINE(F_NetworkConnectRaw) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    RValue_SetReal(result, Network_Connect(ZOGetInt32(args, 0), TextArgument(args, 1), ZOGetInt32(args, 2), true));
}

// Shared body of the two stream sends: slot, buffer, size. The framed flag is the only difference
// between a packet and a raw send.
void SendStream(RValue& result, int argc, RValue* args, bool framed) {
    RValue_SetReal(result, -1);
    if (argc < 3) return;
    RValue_SetReal(result, Network_SendStream(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), framed));
}

BUILTIN_ROUTINE(F_NetworkSendPacket) {
    SendStream(result, argc, args, true);
}

BUILTIN_ROUTINE(F_NetworkSendRaw) {
    SendStream(result, argc, args, false);
}

// The port comes before the buffer here, unlike in the stream sends: slot, port, buffer, size.
BUILTIN_ROUTINE(F_NetworkSendBroadcast) {
    RValue_SetReal(result, -1);
    if (argc < 4) return;
    RValue_SetReal(result, Network_SendBroadcast(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2),
                                                 ZOGetInt32(args, 3)));
}

// Shared body of the two datagram sends: slot, host, port, buffer, size. With raw set, the
// datagram goes out unframed and bypasses the reliable layer even if the socket has that layer
// switched on.
void SendUdp(RValue& result, int argc, RValue* args, bool raw) {
    RValue_SetReal(result, -1);
    if (argc < 5) return;
    RValue_SetReal(result, Network_SendUdp(ZOGetInt32(args, 0), TextArgument(args, 1), ZOGetInt32(args, 2),
                                           ZOGetInt32(args, 3), ZOGetInt32(args, 4), raw));
}

BUILTIN_ROUTINE(F_NetworkSendUdp) {
    SendUdp(result, argc, args, false);
}

BUILTIN_ROUTINE(F_NetworkSendUdpRaw) {
    SendUdp(result, argc, args, true);
}

// The result is text on each path: a missing argument gives an empty string, just as a failed
// lookup does. The named local keeps the c_str() pointer valid for the whole RValue_SetString
// call.
BUILTIN_ROUTINE(F_NetworkResolve) {
    const std::string text = argc >= 1 ? Network_Resolve(TextArgument(args, 0)) : std::string();
    RValue_SetString(result, text.c_str());
}

// The result is 0 whether or not a slot was given, so scripts learn nothing from it about the
// outcome.
BUILTIN_ROUTINE(F_NetworkDestroy) {
    RValue_SetReal(result, 0);
    if (argc >= 1) Network_DestroySocket(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_NetworkSetTimeout) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    RValue_SetReal(result, Network_SetTimeout(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2)));
}

BUILTIN_ROUTINE(F_NetworkSetConfig) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    RValue_SetReal(result, Network_SetConfig(ZOGetInt32(args, 0), ZOGetReal(args, 1)));
}

// Pairs each script-visible name with its routine. The array has static storage duration, so it
// outlives the call to Network_Builtins that builds a list from it.
const BuiltinImpl kNetworkBuiltins[] = {
    {"network_create_socket", F_NetworkCreateSocket},
    {"network_create_socket_ext", F_NetworkCreateSocketExt},
    {"network_create_server", F_NetworkCreateServer},
    {"network_create_server_raw", F_NetworkCreateServerRaw},
    {"network_connect", F_NetworkConnect},
    {"network_connect_raw", F_NetworkConnectRaw},
    {"network_send_packet", F_NetworkSendPacket},
    {"network_send_raw", F_NetworkSendRaw},
    {"network_send_broadcast", F_NetworkSendBroadcast},
    {"network_send_udp", F_NetworkSendUdp},
    {"network_send_udp_raw", F_NetworkSendUdpRaw},
    {"network_resolve", F_NetworkResolve},
    {"network_destroy", F_NetworkDestroy},
    {"network_set_timeout", F_NetworkSetTimeout},
    {"network_set_config", F_NetworkSetConfig},
};

} // namespace

BuiltinImplList Network_Builtins() {
    return MakeBuiltinImplList(kNetworkBuiltins);
}
