// The built-ins of the networking subsystem, as {name, function} lists.
#pragma once

#include "core/Function_Table.h"

// network_create_socket ... network_set_config (the sockets and servers).
BuiltinImplList Network_Builtins();
// http_get, http_get_file, http_post_string, http_request.
BuiltinImplList Http_Builtins();
