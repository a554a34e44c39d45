// The variable and function chunks ("VARI", "FUNC") and the occurrence chains through which
// their ids reach the bytecode.
#include "gamefile/Chunk_Readers.h"

#include "core/Console_Output.h"

#include <cstring>

namespace {

// Takes the signed distance to the next occurrence out of an operand word. Shifting left drops the
// upper bits and shifting back extends the sign: as VariableNew, 0xA0000010 gives 16 and
// 0x0FFFFFF8 gives -8. The old form keeps 29 bits instead of 28, and a function operand is all
// distance.
int32_t ChainDistance(uint32_t word, ChainKind kind) {
    switch (kind) {
    case ChainKind::VariableOld:
        return static_cast<int32_t>(word << 3) >> 3;
    case ChainKind::VariableNew:
        return static_cast<int32_t>(word << 4) >> 4;
    case ChainKind::Function:
        return static_cast<int32_t>(word);
    }
    return 0;
}

// The choice depends on the header, so the header must be read before the variables are loaded or
// patched.
ChainKind VariableChainKind(const GameData& data) {
    return data.header.NewFormats() ? ChainKind::VariableNew : ChainKind::VariableOld;
}

// Reads one name and its chain from the record at `at`; checks the chain as it goes.
bool ReadNamedChain(const GameImage& image, uint64_t at, uint64_t chain_at, ChainKind kind, size_t index,
                    const char** name, uint32_t* count, uint32_t* first, std::string* error) {
    uint32_t name_offset = 0;
    if (!image.U32(at, &name_offset) || !image.Text(name_offset, name) || *name == nullptr) {
        return Chunk_Refuse(error, "record " + std::to_string(index) + " has no name inside the image");
    }
    // The chain is described by two words: the number of occurrences, then the offset of the first
    // one.
    image.U32(chain_at, count);
    image.U32(chain_at + 4, first);
    std::string chain_error;
    // Without a list of sites the walk only checks, so a broken chain is refused at load, before
    // any id is written.
    if (!OccurrenceChain_Walk(image, *first, *count, kind, nullptr, &chain_error)) {
        return Chunk_Refuse(error, std::string("occurrences of ") + *name + ": " + chain_error);
    }
    return true;
}

} // namespace

// Follows a chain from one instruction word to the next and, if `sites` is given, appends the
// offset of each. On failure the sites found so far remain in the list, so callers must use it
// only after success.
bool OccurrenceChain_Walk(const GameImage& image, uint32_t first, uint32_t count, ChainKind kind,
                          std::vector<uint32_t>* sites, std::string* error) {
    // A name that is not used has no chain, so `first` is not looked at.
    if (count == 0) return true;
    // Every use is an instruction word followed by its operand: distinct uses need 8 bytes each.
    if (count > image.Size() / 8) {
        *error = "occurrence count " + std::to_string(count) + " is larger than the image allows";
        return false;
    }
    uint64_t at = first;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word;
        if (!image.Contains(at, 8) || !image.U32(at + 4, &word)) {
            *error = "occurrence " + std::to_string(k) + " at " + std::to_string(at) + " lies outside the image";
            return false;
        }
        if (sites != nullptr) sites->push_back(static_cast<uint32_t>(at));
        // The last operand is not followed, so it need not hold a valid distance; this test has to
        // come before the distance is checked.
        if (k + 1 == count) break;
        int32_t distance = ChainDistance(word, kind);
        // A zero distance would visit the same site again until the count ran out. Longer loops
        // also end, since the walk takes no more than `count` steps.
        if (distance == 0) {
            *error = "occurrence " + std::to_string(k) + " points at itself";
            return false;
        }
        // Distances may be negative, so the sum is signed: from 100, a distance of -8 leads to 92,
        // while -108 is refused here.
        int64_t next = static_cast<int64_t>(at) + distance;
        if (next < 0) {
            *error = "occurrence " + std::to_string(k + 1) + " lies before the image";
            return false;
        }
        at = static_cast<uint64_t>(next);
    }
    return true;
}

// Collects all sites before writing, because each id overwrites the distance that leads to the
// next site. A broken chain therefore changes nothing. Afterwards the operands hold ids, so
// walking the same chain again would take ids for distances.
bool OccurrenceChain_Patch(GameImage& image, uint32_t first, uint32_t count, ChainKind kind, int32_t id,
                           std::string* error) {
    std::vector<uint32_t> sites;
    if (!OccurrenceChain_Walk(image, first, count, kind, &sites, error)) return false;
    for (uint32_t site : sites) {
        // The walk keeps only sites whose 8 bytes lie inside the image.
        uint32_t word = 0;
        if (!image.U32(site + 4ull, &word)) continue;
        if (kind == ChainKind::Function) {
            word = static_cast<uint32_t>(id);
        } else {
            // The top four bits of the operand survive and the id fills the lower 28: 0xA0000010
            // with id 5 becomes 0xA0000005.
            word = (word & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
        }
        image.SetU32(site + 4ull, word);
    }
    return true;
}

// Old chunks are plain 12-byte records of name, count and first occurrence. New ones start with
// three counts and use 20-byte records, with scope and id between the name and the chain.
bool VARI_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    const ChunkRange& chunk = input.chunk;
    const bool new_format = data.header.NewFormats();
    const ChainKind kind = VariableChainKind(data);
    GameImage image = data.Image();
    uint64_t at = chunk.offset;
    uint32_t record_size = 12;
    uint32_t records_length = chunk.length;
    if (new_format) {
        if (chunk.length < 12) return Chunk_Refuse(error, "too short for its counts");
        image.I32(at, &data.global_count);
        image.I32(at + 4, &data.instance_count);
        image.I32(at + 8, &data.local_count);
        if (data.instance_count == 0) data.instance_count = 2;
        g_StartupConsole->Output("got %d global variables\n", data.global_count);
        g_StartupConsole->Output("got %d instance variables\n", data.instance_count);
        g_StartupConsole->Output("got %d local variables\n", data.local_count);
        at += 12;
        record_size = 20;
        records_length -= 12;
    }
    // No record count is stored, so it follows from the length: a new chunk of 52 bytes has (52 -
    // 12) / 20 = 2 records. Bytes left over at the end are ignored.
    uint32_t count = records_length / record_size;
    data.variables.clear();
    data.variables.reserve(count);
    for (uint32_t i = 0; i < count; ++i, at += record_size) {
        VariableRecord record;
        uint64_t chain_at = at + 4;
        if (new_format) {
            image.I32(at + 4, &record.scope);
            image.I32(at + 8, &record.id);
            chain_at = at + 12;
        }
        // On failure the records before this one stay in the list, but `has_variables` is not set.
        if (!ReadNamedChain(image, at, chain_at, kind, i, &record.name, &record.occurrences, &record.first, error)) {
            return false;
        }
        data.variables.push_back(record);
    }
    data.has_variables = true;
    return true;
}

bool FUNC_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    const ChunkRange& chunk = input.chunk;
    GameImage image = data.Image();
    uint64_t at = chunk.offset;
    // Old chunks hold nothing but records, so the length gives their number; for new formats the
    // stored count replaces it.
    uint32_t count = chunk.length / 12;
    if (data.header.NewFormats()) {
        // A count, then that many 12-byte records.
        std::string damage;
        if (!image.Part(chunk.offset, chunk.length).Count(at, 12, &count, &damage)) {
            return Chunk_Refuse(error, "functions: " + damage);
        }
        at += 4;
    }
    data.functions.clear();
    data.functions.reserve(count);
    for (uint32_t i = 0; i < count; ++i, at += 12) {
        FunctionRecord record;
        if (!ReadNamedChain(image, at, at + 4, ChainKind::Function, i, &record.name, &record.occurrences, &record.first,
                            error)) {
            return false;
        }
        data.functions.push_back(record);
    }
    if (data.header.NewFormats()) {
        std::memcpy(data.code_locals.tag, chunk.tag, sizeof chunk.tag);
        // The loop leaves `at` just past the last record, and the rest of the chunk is kept as the
        // code locals. With the chunk at 1000, length 100 and 3 records, they start at 1004 + 36 =
        // 1040 and take 60 bytes.
        data.code_locals.offset = static_cast<uint32_t>(at);
        data.code_locals.length = static_cast<uint32_t>(chunk.offset + chunk.length - at);
    }
    data.has_functions = true;
    return true;
}

// Asks `resolve` for each variable's id and writes it over that variable's chain. `resolve` must
// set the id whenever it returns true. When it returns false the pass stops without recording an
// error here, and the chains before it stay patched.
bool VARI_PatchChains(GameData& data, const std::function<bool(const VariableRecord&, int32_t*)>& resolve) {
    GameImage image = data.Image();
    const ChainKind kind = VariableChainKind(data);
    for (const VariableRecord& record : data.variables) {
        int32_t id;
        if (!resolve(record, &id)) return false;
        std::string error;
        if (!OccurrenceChain_Patch(image, record.first, record.occurrences, kind, id, &error)) {
            return Chunk_Fail(data, "VARI", std::string("occurrences of ") + record.name + ": " + error);
        }
    }
    return true;
}

// Works like VARI_PatchChains, but the id replaces the whole operand word, so no bits of the old
// word remain.
bool FUNC_PatchChains(GameData& data, const std::function<bool(const FunctionRecord&, int32_t*)>& resolve) {
    GameImage image = data.Image();
    for (const FunctionRecord& record : data.functions) {
        int32_t id;
        if (!resolve(record, &id)) return false;
        std::string error;
        if (!OccurrenceChain_Patch(image, record.first, record.occurrences, ChainKind::Function, id, &error)) {
            return Chunk_Fail(data, "FUNC", std::string("occurrences of ") + record.name + ": " + error);
        }
    }
    return true;
}
