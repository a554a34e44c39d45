// The networking family: sockets, servers and packets.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// A raw variant has a row of its own with the same argument count as its plain counterpart: 3 for
// both connect rows, 5 for both UDP sends. Change the two together if their signatures are to stay
// alike.
const FamilyRow kNetworkingRows[] = {
    {"network_create_socket", 1, 0},     {"network_create_socket_ext", 2, 0}, {"network_create_server", 3, 0},
    {"network_create_server_raw", 3, 0}, {"network_connect", 3, 0},           {"network_connect_raw", 3, 0},
    {"network_send_packet", 3, 0},       {"network_send_raw", 3, 0},          {"network_send_broadcast", 4, 0},
    {"network_send_udp", 5, 0},          {"network_send_udp_raw", 5, 0},      {"network_resolve", 1, 0},
    {"network_destroy", 1, 0},           {"network_set_timeout", 3, 0},       {"network_set_config", 2, 0},
};
} // namespace

FamilyTable Family_Networking() {
    return MakeFamilyTable("Networking", kNetworkingRows);
}
