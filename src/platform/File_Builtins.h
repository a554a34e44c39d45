// The File family's built-ins: binary and text files on numbered slots, the old single text
// file, the file system and program built-ins, ini files, CSV and zip. Each group ends in its
// {name, function} list; the family's order table gives names their places.
//
// Numbered files live whole in memory (MemFile) and reach the disk when they are closed, and at
// the latest when the program ends (File_CloseAll), so no written data is lost. Names go through
// the save-area rules: reads look in the save area, then the game folder; writes go to the save
// area only.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList FileBin_Builtins();     // file_bin_*
BuiltinImplList FileText_Builtins();    // file_text_* and the old file_* built-ins
BuiltinImplList FileSystem_Builtins();  // file_exists ... environment_get_variable
BuiltinImplList Ini_Builtins();         // ini_*
BuiltinImplList FileArchive_Builtins(); // load_csv, zip_unzip

// The family's registration empties the binary and text tables (files still open are dropped
// without a write, as a new game starts with none) and ends a running file search.
void File_ResetTables();
// Shutdown: every binary and text file still open is written back when it was opened for
// writing and closed, the current ini file is written when changed, and the pending buffer
// saves are written before the pending asynchronous requests are released.
void File_CloseAll();
void FileBin_CloseAll();
void FileText_CloseAll();
// The parts of File_ResetTables.
void FileBin_ResetTable();
void FileText_ResetTable();
void FileSystem_EndSearch();

// Fast entries of compiled code.
void Direct_ini_open(const char* name);
double Direct_ini_read_real(const char* section, const char* key, double fallback);
void Direct_ini_write_real(const char* section, const char* key, double value);
// Writes the current ini file when it changed and has a name, and ends it.
void Ini_CloseCurrent();

// The slot tables, for tests.
constexpr int FILE_SLOTS = 32;
bool FileBin_IsOpen(int id);
int FileText_State(int id);
