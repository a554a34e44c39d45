// Texture pages decoded ahead: the first pass over the game file starts decoding the PNG pages of
// its TXTR chunk on worker threads, so the decoding runs while the window and the graphics device
// are made; the page loader of the second pass then takes the pixels instead of decoding again.
//
// A page is matched by its bytes (each job keeps a copy of the PNG it decodes, so nothing the
// loader does to the game image in between can change a result) and by the image size limit in
// force: what the loader gets is exactly what decoding it there would give, a page that does not
// decode included. A page not decoded yet when it is asked for is decoded by the asking thread.
#pragma once

#include "gamefile/Game_Data.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Starts decoding the PNG pages of a TXTR chunk (the first pass calls it; nothing is reported:
// the second pass reads the chunk again and tells what is wrong with it). Any earlier decoding
// ends first.
void PageDecode_Start(const GameData& data, const ChunkRange& chunk);

// Ends the decoding: the workers stop and every block they hold is given back.
void PageDecode_Finish();

// The TXTR reader of the second pass: the pages (Texture_LoadPages), taking what was decoded
// ahead; whatever was decoded and not taken goes once the pages are loaded or have failed.
bool PageDecode_LoadPages(const ChunkInput& input, std::string* error);

// The texture layer's look-up, installed by PageDecode_Start: true when `data` (of `size` bytes)
// is a page decoded ahead of `width` x `height`; then *bits is its B, G, R, A rows, 4 * width
// bytes apart, or null when it does not decode. Pages asked for before it are dropped.
bool PageDecode_Find(const uint8_t* data, size_t size, int32_t width, int32_t height, const uint8_t** bits);

// The pixels PageDecode_Find gave are no longer needed.
void PageDecode_Release(const uint8_t* bits);

// Pages taken from the workers' results since the last Start (for tests and benchmarks).
int PageDecode_TakenCount();
// Pages queued for decoding by the last Start: one for each distinct image (for tests).
int PageDecode_QueuedCount();
