/*
 * Checks the outer container of a game file and loads its string, code and texture chunks into the
 * GameData being built. The readers first take the chunk's body and its list of record offsets,
 * then check a record's range before using it. Offsets count from the start of the image, and
 * strings and bytecode are referred to in place, so the image must outlive the loaded data.
 * Texture pages and page entries depend on each other but may load in either order: whichever
 * comes second triggers the rewrite of the entries.
 */
#include "gamefile/Chunk_Readers.h"

#include "core/Console_Output.h"
#include "core/vm/VM_Opcodes.h"
#include "gamefile/Gamefile_Hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

bool Chunk_Fail(GameData& data, const char* tag, const std::string& detail) {
    // The first failure is the one kept in data.error; later ones only reach the console.
    if (data.error.empty()) data.error = std::string(tag) + " chunk: " + detail;
    g_ErrorConsole->Output("Game file error in chunk %s: %s\n", tag, detail.c_str());
    return false;
}

// error must not be null here, unlike in the chunk readers, which report through Chunk_Refuse.
bool Game_CheckContainer(const uint8_t* image, size_t size, std::string* error) {
    if (image == nullptr || size < 8) {
        *error = "the file is too short to be a game file";
        return false;
    }
    if (std::memcmp(image, "FORM", 4) != 0 && std::memcmp(image, "MROF", 4) != 0) {
        *error = "the file does not begin with FORM";
        return false;
    }
    uint32_t length;
    GameImage(const_cast<uint8_t*>(image), size).U32(4, &length);
    // The length field leaves out the 8 bytes of tag and length: a 108-byte file must store 100.
    if (length != size - 8) {
        *error = "its length field " + std::to_string(length) + " does not match the file size " + std::to_string(size);
        return false;
    }
    return true;
}

bool STRG_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    GameImage body;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &body, error) || !body.List(&records, error)) return false;
    data.strings.assign(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        // A zero offset marks an empty slot. Its string stays null, and the index of the strings
        // after it does not shift.
        if (records[i] == 0) continue;
        uint32_t length;
        // The 64-bit sum cannot wrap for an offset near 2^32, which would otherwise slip past the
        // range check.
        uint64_t text = records[i] + 4ull;
        // The terminator is checked too. A record at 100 with length 5 has its text at 104 to 108,
        // and byte 109 must be 0. The order matters: the byte is read only after the range was
        // accepted.
        if (!body.U32(records[i], &length) || !body.Contains(text, length + 1ull) || data.image[text + length] != 0) {
            return Chunk_Refuse(error, "string " + std::to_string(i) + " lies outside the chunk");
        }
        data.strings[i] = reinterpret_cast<const char*>(data.image + text);
    }
    return true;
}

bool CODE_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    GameImage body;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &body, error) || !body.List(&records, error)) return false;
    GameImage image = data.Image();
    const bool new_format = data.header.NewFormats();
    data.code.assign(records.size(), CodeEntry());
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t at = records[i];
        if (at == 0) continue;
        CodeEntry& entry = data.code[i];
        entry.record = at;
        uint32_t name;
        std::string which = "code entry " + std::to_string(i);
        // This one check covers the fixed-size fields read below, whose results are therefore not
        // tested.
        if (!body.Contains(at, new_format ? 20 : 8)) return Chunk_Refuse(error, which + " lies outside the chunk");
        body.U32(at, &name);
        body.U32(at + 4ull, &entry.length);
        if (!body.Text(name, &entry.name)) return Chunk_Refuse(error, which + " has a name outside the image");
        // In the older layout the bytecode follows the 8-byte record directly.
        uint64_t bytecode = at + 8ull;
        if (new_format) {
            int32_t relative;
            body.U16(at + 8ull, &entry.locals);
            body.U16(at + 10ull, &entry.arguments);
            body.I32(at + 12ull, &relative);
            body.U32(at + 16ull, &entry.block_offset);
            // The offset is signed and counts from its own field at byte 12: a record at 1000 with
            // -500 has its bytecode at 512. The sum is kept signed so a start before the image can
            // be refused.
            int64_t start = static_cast<int64_t>(at) + 12 + relative;
            if (start < 0) return Chunk_Refuse(error, which + " has its bytecode before the image");
            bytecode = static_cast<uint64_t>(start);
            if (entry.block_offset > entry.length) {
                return Chunk_Refuse(error, which + " starts past the end of its block");
            }
        }
        // Tested against the whole image, since the bytecode may lie outside the chunk's body.
        if (!image.Contains(bytecode, entry.length)) {
            return Chunk_Refuse(error, which + " has bytecode outside the image");
        }
        entry.bytecode = static_cast<uint32_t>(bytecode);
        // Code of the older opcode numbering is converted to the runner's in place, once.
        if (!new_format) Code_RemapOpcodes(data.image + entry.bytecode, entry.length);
    }
    // Set last, so it stays untouched when an entry is refused.
    data.has_code = true;
    return true;
}

bool TPAG_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    const ChunkRange& chunk = input.chunk;
    GameImage body;
    std::vector<uint32_t> entries;
    if (!Chunk_Body(input, &body, error) || !body.List(&entries, error)) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The 22 bytes include the 16-bit page number at offset 20, which the rewrite replaces.
        if (entries[i] != 0 && !body.Contains(entries[i], 22)) {
            return Chunk_Refuse(error, "entry " + std::to_string(i) + " lies outside the chunk");
        }
    }
    data.page_entries = std::move(entries);
    data.kept.push_back(chunk);
    // The pages are already known, so the entries can be rewritten now; otherwise
    // Texture_LoadPages does it.
    if (data.has_pages) Texture_RewritePageEntries(data);
    return true;
}

bool Texture_LoadPages(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    const ChunkRange& chunk = input.chunk;
    GameImage body;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &body, error) || !body.List(&records, error)) return false;
    const bool version2 = data.header.Version2Mode();
    data.pages.assign(records.size(), TexturePageRecord());
    // Pages over the same image bytes would be the same pixels: they share the first one's
    // texture, so that a list naming one image many times does not decode and keep it as often.
    std::unordered_map<uint32_t, int32_t> textureOfData;
    for (size_t i = 0; i < records.size(); ++i) {
        TexturePageRecord& page = data.pages[i];
        uint32_t at = records[i];
        std::string which = "page " + std::to_string(i);
        if (at == 0) continue;
        // Version 2 records hold flags, an extra value and the data offset in 12 bytes; older ones
        // have no extra value and take 8.
        if (!body.Contains(at, version2 ? 12 : 8)) return Chunk_Refuse(error, which + " lies outside the chunk");
        body.U32(at, &page.flags);
        if (version2) body.I32(at + 4ull, &page.extra);
        body.U32(at + (version2 ? 8ull : 4ull), &page.data);
        if (page.data == 0 || page.data >= data.size) {
            return Chunk_Refuse(error, which + " has its image data outside the file");
        }
        // A decoder may read at most the chunk's length, and never past the image.
        page.limit = static_cast<uint32_t>(std::min<uint64_t>(chunk.length, data.size - page.data));
        const auto createTexturePage = Gamefile_Hooks().createTexturePage;
        // With no graphics hook a page's number stands in as its texture, so the rewrite leaves
        // valid entries unchanged.
        if (createTexturePage == nullptr) {
            page.texture = static_cast<int32_t>(i);
            continue;
        }
        // try_emplace reports whether the offset is new. Later pages with the same offset reuse
        // the first result, whatever it was, without another call.
        const auto [shared, first] = textureOfData.try_emplace(page.data, -1);
        if (first) shared->second = createTexturePage(data.image + page.data, page.limit, page);
        page.texture = shared->second;
    }
    data.has_pages = true;
    // An empty list means no entries have been loaded yet; TPAG_Load then does the rewrite.
    if (!data.page_entries.empty()) Texture_RewritePageEntries(data);
    return true;
}

// Replaces the page number in an entry with that page's texture, in the image itself: if page 2
// has texture 7, the field changes from 2 to 7. A second pass would take the 7 for a page number,
// so it must run once per load.
void Texture_RewritePageEntries(GameData& data) {
    GameImage image = data.Image();
    for (uint32_t entry : data.page_entries) {
        if (entry == 0) continue;
        int16_t page = 0;
        // TPAG_Load keeps only entries whose 22 bytes lie inside the image.
        if (!image.I16(entry + 20ull, &page)) continue;
        // An entry with a page number outside the list keeps it, and loading goes on.
        if (page < 0 || static_cast<size_t>(page) >= data.pages.size()) {
            g_DebugConsole->Output("what!!!!\n");
            continue;
        }
        image.SetI16(entry + 20ull, static_cast<int16_t>(data.pages[page].texture & 0xFFFF));
    }
}
