// The File family's tables as a whole: emptied at registration, written back at shutdown.
#include "platform/File_Builtins.h"

#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"

void File_ResetTables() {
    FileBin_ResetTable();
    FileText_ResetTable();
    FileSystem_EndSearch();
}

void File_CloseAll() {
    FileBin_CloseAll();
    FileText_CloseAll();
    Ini_CloseCurrent();
    // Buffer saves the game asked for are written, although their events can no longer run;
    // the other pending requests are released with their clean-up.
    BufferAsync_ProcessCompletions([](int, const AsyncResultEntry*, int, void*) {}, nullptr);
    Async_ResetRequests();
}
