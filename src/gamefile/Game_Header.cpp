// The header chunk ("GEN8", "GEN7", "GENL"): which fields exist depends on the bytecode
// version, and the room order follows the last field present.
#include "gamefile/Chunk_Readers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Word at which the room order's count lies, by bytecode version.
uint32_t RoomOrderWord(int version) {
    struct Step {
        int from_version;
        uint32_t word;
    };
    static const Step kSteps[] = {{14, 32}, {13, 31}, {12, 30}, {11, 28}, {10, 26}, {8, 25}};
    for (const Step& step : kSteps) {
        if (version >= step.from_version) return step.word;
    }
    return 15; // before version 8 the header ends after word 14
}

class HeaderReader {
public:
    explicit HeaderReader(const ByteReader& chunk) : chunk_(chunk) {}

    bool Word(uint32_t index, uint32_t* out) const { return chunk_.U32(At(index), out); }
    bool Int(uint32_t index, int32_t* out) const { return chunk_.I32(At(index), out); }
    bool Long(uint32_t index, uint64_t* out) const { return chunk_.U64(At(index), out); }
    bool Text(uint32_t index, const char** out) const {
        uint32_t offset;
        return Word(index, &offset) && chunk_.Text(offset, out);
    }
    // The list {count, that many words} starting at word `index`.
    bool Words(uint32_t index, std::vector<uint32_t>* out, std::string* error) const {
        return chunk_.Words(At(index), out, error);
    }

private:
    uint64_t At(uint32_t index) const { return chunk_.Begin() + 4ull * index; }

    ByteReader chunk_;
};

} // namespace

bool GameHeader_WindowSizeFits(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= GAME_HEADER_MAX_WINDOW_SIDE && height <= GAME_HEADER_MAX_WINDOW_SIDE;
}

bool Code_ReadHeader(const ChunkInput& input, std::string* error) {
    const ChunkRange& chunk = input.chunk;
    const HeaderReader read(input.image.Part(chunk.offset, chunk.length));
    GameHeader h;
    std::memcpy(h.tag, chunk.tag, sizeof h.tag);
    uint32_t word0;
    if (!read.Word(0, &word0)) {
        *error = "too short for its version";
        return false;
    }
    h.debug = static_cast<uint8_t>(word0);
    h.version = static_cast<uint8_t>(word0 >> 8);
    const int v = h.version;

    bool ok = read.Text(2, &h.config) && read.Int(3, &h.last_instance_id) && read.Int(4, &h.last_tile_id) &&
              read.Int(5, &h.game_id) && read.Long(6, &h.value1) && read.Long(8, &h.value2) &&
              read.Text(10, &h.game_name) && read.Int(11, &h.major);
    if (ok && v >= 8) {
        ok = read.Int(15, &h.width) && read.Int(16, &h.height) && read.Word(17, &h.info_flags);
        if (input.in_a_window) h.info_flags &= ~1u;
        // The window and its back buffer are made at this size before anything else can
        // check it: a size no device can make is refused here.
        if (ok && !GameHeader_WindowSizeFits(h.width, h.height)) {
            *error = "window size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is outside 1.." +
                     std::to_string(GAME_HEADER_MAX_WINDOW_SIDE);
            return false;
        }
    }
    if (ok && v >= 10) ok = read.Text(25, &h.display_name);
    if (ok && v >= 11) ok = read.Long(26, &h.value3);
    if (ok && v >= 12) ok = read.Long(28, &h.function_mask);
    if (ok && v >= 13) ok = read.Int(30, &h.steam_id);
    if (ok && v >= 14) ok = read.Int(31, &h.debugger_port);
    if (!ok) {
        *error = "too short for version " + std::to_string(v) + ", or a name outside the image";
        return false;
    }

    const uint32_t order_word = RoomOrderWord(v);
    std::vector<uint32_t> order;
    std::string damage;
    if (!read.Words(order_word, &order, &damage)) {
        *error = "room order: " + damage;
        return false;
    }
    h.room_order.assign(order.begin(), order.end());
    const auto count = static_cast<uint32_t>(order.size());

    if (h.Version2Mode() && v >= 14) {
        uint32_t speed_word = order_word + 1 + count + 10;
        uint32_t bits;
        if (!read.Word(speed_word, &bits)) {
            *error = "game speed missing";
            return false;
        }
        std::memcpy(&h.game_speed, &bits, sizeof bits);
        h.has_game_speed = true;
    }
    input.game->header = std::move(h);
    input.game->has_header = true;
    return true;
}
