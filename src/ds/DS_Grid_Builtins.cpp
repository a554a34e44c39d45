/*
 * Connects script calls on grids to CDS_Grid. A routine converts its arguments, resolves the id
 * through the grid table and hands over to one grid method; region and disk reads and searches get
 * the script's result slot to fill directly. Where several script names differ only in operation
 * code or grid method, one template body serves them, and kGridFunctions pairs each name with its
 * instance. DsGrid_Builtins hands that table out for registration, and DS_BindGridAccessors can
 * later rebind two of its names. Grids are looked up afresh on each call, so no grid pointer is
 * kept between calls.
 */
#include "ds/DS_Grid_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_Grid.h"

#include <iterator>

namespace {
const char kResizeError[] = "Error: Can not resize a grid with a dimension of <=0\n";

// Every built-in reads its arguments by position; a call with fewer arguments than the
// built-in reads does nothing (its result stays as preset) instead of reading past the array.
bool GridEnough(int argc, int needed) {
    // Extra arguments pass the test: a routine that needs 4 runs with 5 and ignores the last.
    return argc >= needed;
}

// The grid under `id`, or null after the look-up report.
CDS_Grid* FindGrid(int32_t id) {
    // The pointer is borrowed from the table, so callers use it within the call and do not delete
    // it.
    CDS_Grid* grid = DS_GridTable().Get(id);
    if (grid == nullptr) DS_ReportMissing();
    return grid;
}

// ---- life and shape ------------------------------------------------------------------------

BUILTIN_ROUTINE(F_DsGridCreate) {
    if (!GridEnough(argc, 2)) return;
    const int32_t width = ZOGetInt32(args, 0);
    const int32_t height = ZOGetInt32(args, 1);
    // There is no size check here, unlike F_DsGridResize: the grid takes a negative dimension as
    // 0, so -3 by 4 makes a grid without cells and still answers with its id.
    RValue_SetReal(result, DS_GridCreate(width, height));
}

BUILTIN_ROUTINE(F_DsGridDestroy) {
    if (!GridEnough(argc, 1)) return;
    const int32_t id = ZOGetInt32(args, 0);
    // The look-up serves only to report an unknown id; the table destroys by id, not by pointer.
    if (FindGrid(id) != nullptr) DS_GridTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsGridCopy) {
    if (!GridEnough(argc, 2)) return;
    const int32_t targetId = ZOGetInt32(args, 0);
    const int32_t sourceId = ZOGetInt32(args, 1);
    // The target is resolved first, so with two unknown ids only the target's miss is reported and
    // nothing is copied.
    CDS_Grid* target = FindGrid(targetId);
    if (target == nullptr) return;
    const CDS_Grid* source = FindGrid(sourceId);
    if (source != nullptr) target->Copy(*source);
}

BUILTIN_ROUTINE(F_DsGridResize) {
    if (!GridEnough(argc, 3)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t width = ZOGetInt32(args, 1);
    const int32_t height = ZOGetInt32(args, 2);
    CDS_Grid* grid = FindGrid(id);
    if (grid == nullptr) return;
    // Stricter than CDS_Grid::Resize, which would take a negative dimension as 0: a request for 0
    // by 5 stops here and the grid keeps its cells. The test follows the look-up, so an unknown id
    // is reported rather than its size.
    if (width <= 0 || height <= 0) {
        Error_ReportRuntime(kResizeError, true);
        return;
    }
    grid->Resize(width, height);
}

BUILTIN_ROUTINE(F_DsGridWidth) {
    // Set before the argument check, so a call without arguments or with an unknown id answers 0
    // instead of leaving the result as preset.
    RValue_SetReal(result, 0);
    if (!GridEnough(argc, 1)) return;
    const CDS_Grid* grid = FindGrid(ZOGetInt32(args, 0));
    if (grid != nullptr) RValue_SetReal(result, grid->Width());
}

BUILTIN_ROUTINE(F_DsGridHeight) {
    RValue_SetReal(result, 0);
    if (!GridEnough(argc, 1)) return;
    const CDS_Grid* grid = FindGrid(ZOGetInt32(args, 0));
    if (grid != nullptr) RValue_SetReal(result, grid->Height());
}

BUILTIN_ROUTINE(F_DsGridClear) {
    if (!GridEnough(argc, 2)) return;
    CDS_Grid* grid = FindGrid(ZOGetInt32(args, 0));
    // The value goes in as it stands, not through a getter, so strings and other kinds reach the
    // cells unconverted.
    if (grid != nullptr) grid->Clear(args[1]);
}

BUILTIN_ROUTINE(F_DsGridShuffle) {
    if (!GridEnough(argc, 1)) return;
    CDS_Grid* grid = FindGrid(ZOGetInt32(args, 0));
    if (grid != nullptr) grid->Shuffle();
}

BUILTIN_ROUTINE(F_DsGridSort) {
    if (!GridEnough(argc, 3)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t column = ZOGetInt32(args, 1);
    const bool ascending = ZOGetBool(args, 2);
    CDS_Grid* grid = FindGrid(id);
    if (grid != nullptr) grid->Sort(column, ascending ? 1 : -1);
}

BUILTIN_ROUTINE(F_DsGridWrite) {
    if (!GridEnough(argc, 1)) return;
    const CDS_Grid* grid = FindGrid(ZOGetInt32(args, 0));
    if (grid == nullptr) return;
    char* text = nullptr;
    // The text starts as null so that a write without text can be told apart and answered with an
    // empty string. A text that was made passes to the result, which is why it is not freed here.
    grid->WriteText(&text);
    if (text != nullptr)
        RValue_AdoptText(result, text);
    else
        RValue_SetString(result, "");
}

BUILTIN_ROUTINE(F_DsGridRead) {
    if (!GridEnough(argc, 2)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const char* text = ZOGetString(args, 1);
    // The third argument is optional, and testing argc first keeps args[2] from being read when it
    // is absent. Only a positive number asks for the legacy encoding (1 does, 0 and -1 do not),
    // and ReadText then prefers it over the encoding its tag names.
    const bool legacy = argc >= 3 && ZOGetInt32(args, 2) > 0;
    CDS_Grid* grid = FindGrid(id);
    // A text argument without text (an object, a string without a block) leaves the grid.
    if (grid != nullptr && text != nullptr) grid->ReadText(text, legacy);
}

// ---- cells -------------------------------------------------------------------------------------

// The guarded form of a cell write: the grid, or null after the id report or the console line.
CDS_Grid* WritableCell(const RValue* args, int32_t* x, int32_t* y) {
    // Reads args[0] to args[2], so the caller must have checked argc first. Both coordinates are
    // written even when the answer is null.
    const int32_t id = ZOGetInt32(args, 0);
    *x = ZOGetInt32(args, 1);
    *y = ZOGetInt32(args, 2);
    CDS_Grid* grid = FindGrid(id);
    if (grid == nullptr) return nullptr;
    // Each coordinate needs its own test, as cells lie row by row: in a grid 4 wide, (4,0) would
    // address element 4, which is cell (0,1) of the next row.
    if (!grid->Contains(*x, *y)) {
        g_ErrorConsole->Output(DS_GRID_OUT_OF_BOUNDS_WRITE, id, *x, *y, grid->Width(), grid->Height());
        return nullptr;
    }
    return grid;
}

BUILTIN_ROUTINE(F_DsGridSet) {
    if (!GridEnough(argc, 4)) return;
    int32_t x = 0, y = 0;
    CDS_Grid* grid = WritableCell(args, &x, &y);
    if (grid != nullptr) grid->SetCell(x, y, args[3]);
}

// Answers the value just stored; on a miss the result stays as preset.
BUILTIN_ROUTINE(F_DsGridSetPre) {
    if (!GridEnough(argc, 4)) return;
    int32_t x = 0, y = 0;
    CDS_Grid* grid = WritableCell(args, &x, &y);
    if (grid == nullptr) return;
    grid->SetCell(x, y, args[3]);
    RValue_Assign(result, args[3]);
}

BUILTIN_ROUTINE(F_DsGridSetPost) {
    if (!GridEnough(argc, 4)) return;
    int32_t x = 0, y = 0;
    CDS_Grid* grid = WritableCell(args, &x, &y);
    if (grid == nullptr) return;
    // The old value must be copied out before SetCell releases it. With 5 in the cell and 6 to
    // store, the result is 5 and the cell becomes 6, where the _pre form would answer 6.
    RValue_Assign(result, grid->Cell(x, y));
    grid->SetCell(x, y, args[3]);
}

BUILTIN_ROUTINE(F_DsGridGet) {
    if (!GridEnough(argc, 3)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t x = ZOGetInt32(args, 1);
    const int32_t y = ZOGetInt32(args, 2);
    const CDS_Grid* grid = FindGrid(id);
    if (grid == nullptr) return;
    if (!grid->Contains(x, y)) {
        g_ErrorConsole->Output(DS_GRID_OUT_OF_BOUNDS_READ, id, x, y, grid->Width(), grid->Height());
        // Freeing the result makes it undefined. An unknown id returns earlier and leaves the
        // result as preset, so the two misses differ here.
        RValue_Free(result);
        return;
    }
    RValue_Assign(result, grid->Cell(x, y));
}

// The release forms skip the messages but still never address a cell outside a grid: a miss
// stores nothing, and a read of it gives undefined.
BUILTIN_ROUTINE(F_DsGridSetUnchecked) {
    if (!GridEnough(argc, 4)) return;
    // Asks the table directly, since FindGrid would report an unknown id.
    CDS_Grid* grid = DS_GridTable().Get(ZOGetInt32(args, 0));
    const int32_t x = ZOGetInt32(args, 1);
    const int32_t y = ZOGetInt32(args, 2);
    if (grid != nullptr && grid->Contains(x, y)) grid->SetCell(x, y, args[3]);
}

BUILTIN_ROUTINE(F_DsGridGetUnchecked) {
    if (!GridEnough(argc, 3)) return;
    const CDS_Grid* grid = DS_GridTable().Get(ZOGetInt32(args, 0));
    const int32_t x = ZOGetInt32(args, 1);
    const int32_t y = ZOGetInt32(args, 2);
    // An unknown id and a cell outside the grid end alike in undefined, unlike in the guarded
    // form.
    if (grid != nullptr && grid->Contains(x, y))
        RValue_Assign(result, grid->Cell(x, y));
    else
        RValue_Free(result);
}

template <int32_t Op>
BUILTIN_ROUTINE(F_DsGridApplyCell) {
    if (!GridEnough(argc, 4)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t x = ZOGetInt32(args, 1);
    const int32_t y = ZOGetInt32(args, 2);
    CDS_Grid* grid = FindGrid(id);
    // ApplyCell tests the position itself and needs the id only for its console line. Going
    // through WritableCell as well would test the position twice.
    if (grid != nullptr) grid->ApplyCell(id, Op, x, y, args[3]);
}

// ---- regions, disks and grid regions ----------------------------------------------------------

struct RegionArgs {
    // Coordinates as the script gave them; clamping to the grid is left to the CDS_Grid operation.
    int32_t id, x1, y1, x2, y2;
};
RegionArgs ReadRegion(const RValue* args) {
    // Reads five arguments, so callers need argc of at least 5, or 6 when a value follows at
    // args[5]. A braced list is evaluated left to right, so the conversions run in argument order.
    return {ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3), ZOGetInt32(args, 4)};
}

struct DiskArgs {
    int32_t id;
    // Kept as doubles, so a fraction such as 1.5 reaches the grid uncut, while region coordinates
    // are converted to int32.
    double xm, ym, r;
};
// Reads four arguments; an operation or search value follows at args[4], one place earlier than
// for a region.
DiskArgs ReadDisk(const RValue* args) {
    return {ZOGetInt32(args, 0), ZOGetReal(args, 1), ZOGetReal(args, 2), ZOGetReal(args, 3)};
}

template <int32_t Op>
BUILTIN_ROUTINE(F_DsGridApplyRegion) {
    if (!GridEnough(argc, 6)) return;
    const RegionArgs a = ReadRegion(args);
    CDS_Grid* grid = FindGrid(a.id);
    if (grid != nullptr) grid->ApplyRegion(Op, a.x1, a.y1, a.x2, a.y2, args[5]);
}

template <int32_t Op>
BUILTIN_ROUTINE(F_DsGridApplyDisk) {
    if (!GridEnough(argc, 5)) return;
    const DiskArgs a = ReadDisk(args);
    CDS_Grid* grid = FindGrid(a.id);
    if (grid != nullptr) grid->ApplyDisk(Op, a.xm, a.ym, a.r, args[4]);
}

template <int32_t Op>
BUILTIN_ROUTINE(F_DsGridApplyGridRegion) {
    if (!GridEnough(argc, 8)) return;
    const int32_t id = ZOGetInt32(args, 0);
    const int32_t sourceId = ZOGetInt32(args, 1);
    const int32_t x1 = ZOGetInt32(args, 2);
    const int32_t y1 = ZOGetInt32(args, 3);
    const int32_t x2 = ZOGetInt32(args, 4);
    const int32_t y2 = ZOGetInt32(args, 5);
    const int32_t x = ZOGetInt32(args, 6);
    const int32_t y = ZOGetInt32(args, 7);
    CDS_Grid* grid = FindGrid(id);
    if (grid == nullptr) return;
    // Both ids may name the same grid, since ApplyGridRegion picks a visiting order that allows
    // for overlap.
    const CDS_Grid* source = FindGrid(sourceId);
    if (source != nullptr) grid->ApplyGridRegion(Op, *source, x1, y1, x2, y2, x, y);
}

// Region and disk reads write their answer into the result themselves.
using RegionRead = void (CDS_Grid::*)(RValue&, int32_t, int32_t, int32_t, int32_t) const;
using DiskRead = void (CDS_Grid::*)(RValue&, double, double, double) const;
using RegionSearch = void (CDS_Grid::*)(RValue&, int32_t, int32_t, int32_t, int32_t, const RValue&) const;
using DiskSearch = void (CDS_Grid::*)(RValue&, double, double, double, const RValue&) const;

template <RegionRead Read>
BUILTIN_ROUTINE(F_DsGridRegionRead) {
    if (!GridEnough(argc, 5)) return;
    const RegionArgs a = ReadRegion(args);
    const CDS_Grid* grid = FindGrid(a.id);
    // The parentheses are required, because a call binds tighter than ->*. GetMax and GetMin leave
    // the result as preset when the area is empty.
    if (grid != nullptr) (grid->*Read)(result, a.x1, a.y1, a.x2, a.y2);
}

template <DiskRead Read>
BUILTIN_ROUTINE(F_DsGridDiskRead) {
    if (!GridEnough(argc, 4)) return;
    const DiskArgs a = ReadDisk(args);
    const CDS_Grid* grid = FindGrid(a.id);
    if (grid != nullptr) (grid->*Read)(result, a.xm, a.ym, a.r);
}

template <RegionSearch Search>
BUILTIN_ROUTINE(F_DsGridRegionSearch) {
    if (!GridEnough(argc, 6)) return;
    const RegionArgs a = ReadRegion(args);
    const CDS_Grid* grid = FindGrid(a.id);
    // A search without a match answers 0 or -1 from the grid method, but an unknown id leaves the
    // result as preset.
    if (grid != nullptr) (grid->*Search)(result, a.x1, a.y1, a.x2, a.y2, args[5]);
}

template <DiskSearch Search>
BUILTIN_ROUTINE(F_DsGridDiskSearch) {
    if (!GridEnough(argc, 5)) return;
    const DiskArgs a = ReadDisk(args);
    const CDS_Grid* grid = FindGrid(a.id);
    if (grid != nullptr) (grid->*Search)(result, a.xm, a.ym, a.r, args[4]);
}

// Methods of one family share a signature, so a name paired with the wrong one, such as GetMin for
// GetMax, still compiles; check the pairing by eye. The unchecked forms are absent because only
// DS_BindGridAccessors installs them.
const BuiltinImpl kGridFunctions[] = {
    {"ds_grid_create", &F_DsGridCreate},
    {"ds_grid_destroy", &F_DsGridDestroy},
    {"ds_grid_copy", &F_DsGridCopy},
    {"ds_grid_resize", &F_DsGridResize},
    {"ds_grid_width", &F_DsGridWidth},
    {"ds_grid_height", &F_DsGridHeight},
    {"ds_grid_clear", &F_DsGridClear},
    {"ds_grid_shuffle", &F_DsGridShuffle},
    {"ds_grid_sort", &F_DsGridSort},
    {"ds_grid_write", &F_DsGridWrite},
    {"ds_grid_read", &F_DsGridRead},
    {"ds_grid_set", &F_DsGridSet},
    {"ds_grid_set_pre", &F_DsGridSetPre},
    {"ds_grid_set_post", &F_DsGridSetPost},
    {"ds_grid_get", &F_DsGridGet},
    {"ds_grid_add", &F_DsGridApplyCell<DS_GRID_OP_ADD>},
    {"ds_grid_multiply", &F_DsGridApplyCell<DS_GRID_OP_MULTIPLY>},
    {"ds_grid_set_region", &F_DsGridApplyRegion<DS_GRID_OP_SET>},
    {"ds_grid_add_region", &F_DsGridApplyRegion<DS_GRID_OP_ADD>},
    {"ds_grid_multiply_region", &F_DsGridApplyRegion<DS_GRID_OP_MULTIPLY>},
    {"ds_grid_set_disk", &F_DsGridApplyDisk<DS_GRID_OP_SET>},
    {"ds_grid_add_disk", &F_DsGridApplyDisk<DS_GRID_OP_ADD>},
    {"ds_grid_multiply_disk", &F_DsGridApplyDisk<DS_GRID_OP_MULTIPLY>},
    {"ds_grid_set_grid_region", &F_DsGridApplyGridRegion<DS_GRID_OP_SET>},
    {"ds_grid_add_grid_region", &F_DsGridApplyGridRegion<DS_GRID_OP_ADD>},
    {"ds_grid_multiply_grid_region", &F_DsGridApplyGridRegion<DS_GRID_OP_MULTIPLY>},
    {"ds_grid_get_sum", &F_DsGridRegionRead<&CDS_Grid::GetSum>},
    {"ds_grid_get_max", &F_DsGridRegionRead<&CDS_Grid::GetMax>},
    {"ds_grid_get_min", &F_DsGridRegionRead<&CDS_Grid::GetMin>},
    {"ds_grid_get_mean", &F_DsGridRegionRead<&CDS_Grid::GetMean>},
    {"ds_grid_get_disk_sum", &F_DsGridDiskRead<&CDS_Grid::GetDiskSum>},
    {"ds_grid_get_disk_max", &F_DsGridDiskRead<&CDS_Grid::GetDiskMax>},
    {"ds_grid_get_disk_min", &F_DsGridDiskRead<&CDS_Grid::GetDiskMin>},
    {"ds_grid_get_disk_mean", &F_DsGridDiskRead<&CDS_Grid::GetDiskMean>},
    {"ds_grid_value_exists", &F_DsGridRegionSearch<&CDS_Grid::ValueExists>},
    {"ds_grid_value_x", &F_DsGridRegionSearch<&CDS_Grid::ValueX>},
    {"ds_grid_value_y", &F_DsGridRegionSearch<&CDS_Grid::ValueY>},
    {"ds_grid_value_disk_exists", &F_DsGridDiskSearch<&CDS_Grid::ValueDiskExists>},
    {"ds_grid_value_disk_x", &F_DsGridDiskSearch<&CDS_Grid::ValueDiskX>},
    {"ds_grid_value_disk_y", &F_DsGridDiskSearch<&CDS_Grid::ValueDiskY>},
};
// Stops the build when a row is added or lost without changing the count; it does not notice a
// wrong pairing.
static_assert(std::size(kGridFunctions) == 40);
} // namespace

BuiltinImplList DsGrid_Builtins() {
    return MakeBuiltinImplList(kGridFunctions);
}

void DS_BindGridAccessors(bool guarded) {
    // Works in both directions: true after false brings the guarded forms back. Only these two
    // names change, so ds_grid_add and ds_grid_multiply go on reporting unknown ids and outside
    // cells in release mode.
    Function_Replace("ds_grid_set", guarded ? &F_DsGridSet : &F_DsGridSetUnchecked);
    Function_Replace("ds_grid_get", guarded ? &F_DsGridGet : &F_DsGridGetUnchecked);
    DS_GridSetChecked(guarded);
}
