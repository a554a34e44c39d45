// The ds_grid_ built-ins: each reads its arguments through the argument getters, looks the
// grid up in the grid table and calls one grid operation.
//
// ds_grid_set and ds_grid_get come in a guarded form (registered at start-up: an unknown id
// is reported, a cell outside the grid gives a console line) and a release form that skips
// the messages; DS_BindGridAccessors switches between them.
#pragma once

#include "core/Function_Table.h"

// The implementation list of the grid built-ins (ds_grid_set and ds_grid_get in their
// guarded form).
BuiltinImplList DsGrid_Builtins();

// Registers the guarded (true) or the release (false) forms of ds_grid_set and ds_grid_get
// under their names, and turns the grids' checked-mode warnings on or off with them. The
// release mode switch of the runner calls it. The _pre and _post forms always stay guarded.
void DS_BindGridAccessors(bool guarded);
