// Writing a whole file so that a crash or a kill never leaves it cut short.
//
// Every write that replaces a player's file (config.ini and other ini files, replays, high
// scores, saved games, buffers) goes through File_WriteReplacing: the bytes go into a new
// temporary file beside the target, which is flushed to disk and then renamed over the target
// in one step. Whatever happens meanwhile, the target holds either its old bytes or the new
// ones, whole. A temporary file left by a killed process is named ".<name>.<pid>.<n>.tmp".
#pragma once

#include <cstddef>
#include <functional>
#include <span>

// Replaces (or creates) `path` with `size` bytes. The folder must exist. False, with the old
// file untouched and no temporary file left, when anything fails: the folder cannot take a
// new file, the disk is full, or `path` names a folder.
bool File_WriteReplacing(const char* path, const void* bytes, size_t size);

// Hands over the next piece of a file being written: an empty piece ends the file, false fails
// the write. The piece stays valid until the next call.
using FilePieceSource = std::function<bool(std::span<const unsigned char>* piece)>;

// File_WriteReplacing of bytes that arrive piece after piece, so that a large file never has to
// be whole in memory; the same guarantees, and a failing source leaves the old file untouched.
bool File_WriteReplacingPieces(const char* path, const FilePieceSource& next);
