// The seed inputs of the fuzz targets room_layers and layer_save, made from writer-built
// version-2 rooms and replayed: every room_layers seed loads (the whole ones with all their
// layers) and survives a copy and a saved-game round trip; every whole layer_save seed is read
// back, a cut one is refused. With RUNNER_WRITE_SEEDS=1 the test writes the seeds into
// fuzz/corpus/ first.
#include "Layer_TestGame.h"

#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "gamefile/Game_Image.h"
#include "world/Room_LayerSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Both the writer and the replay take their folder from here, so freshly written seeds are the
// ones the same test then reads.
std::filesystem::path LayerSeeds_Corpus(const char* target) {
    return std::filesystem::path(RUNNER_SOURCE_DIR) / "fuzz" / "corpus" / target;
}

bool LayerSeeds_Writing() {
    // Only the variable's presence counts, so setting it to 0 or to nothing still switches writing
    // on.
    return std::getenv("RUNNER_WRITE_SEEDS") != nullptr;
}

void LayerSeeds_Write(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(LayerSeeds_Corpus(target));
    // An existing seed of this name is truncated and replaced. The stream is a temporary, so the
    // file is flushed and closed when the statement ends, before any later read of the folder.
    std::ofstream(LayerSeeds_Corpus(target) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::vector<uint8_t>> LayerSeeds_Read(const char* target) {
    std::map<std::string, std::vector<uint8_t>> seeds;
    // Takes in whatever the folder holds, not just the seeds written above, and throws if the
    // folder does not exist. Iteration order is unspecified; the map makes the replay run in name
    // order.
    for (const auto& entry : std::filesystem::directory_iterator(LayerSeeds_Corpus(target))) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds[entry.path().filename().string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// A room_layers input: the layer list's offset, then the image.
std::vector<uint8_t> LayerSeeds_RoomInput(const layer_test::GameOptions& options) {
    const std::vector<uint8_t> image = layer_test::BuildGame(options);
    // The offset counts from the start of the image, not of the input, so anyone indexing the
    // input itself must add the four bytes of the prefix.
    const uint32_t list = layer_test::LayerListOffset(image, 0);
    std::vector<uint8_t> input(4);
    std::memcpy(input.data(), &list, 4);
    input.insert(input.end(), image.begin(), image.end());
    return input;
}

void LayerSeeds_WriteRoomSeeds() {
    using namespace gamefile;
    const std::vector<LayerDef> all = layer_test::RoomLayers();
    // Starts from default options but empties their layer list, then copies over just the layers
    // of one type, which gives an otherwise unchanged game with a single kind of layer.
    const auto only = [&all](int32_t type) {
        layer_test::GameOptions options;
        options.layers.clear();
        for (const LayerDef& layer : all)
            if (layer.type == type) options.layers.push_back(layer);
        return options;
    };
    LayerSeeds_Write("room_layers", "all_kinds", LayerSeeds_RoomInput({}));
    LayerSeeds_Write("room_layers", "backgrounds", LayerSeeds_RoomInput(only(kLayerBackground)));
    LayerSeeds_Write("room_layers", "instances", LayerSeeds_RoomInput(only(kLayerInstances)));
    LayerSeeds_Write("room_layers", "assets", LayerSeeds_RoomInput(only(kLayerAssets)));
    LayerSeeds_Write("room_layers", "tilemap", LayerSeeds_RoomInput(only(kLayerTilemap)));
    std::vector<uint8_t> counted = LayerSeeds_RoomInput({});
    const uint32_t list = layer_test::ImageWord(counted, 0);
    // The list's first word sits at 4 + list because the prefix pushes the image back: a list at
    // image offset 1000 is at input byte 1004. The value is the largest signed 32-bit number, far
    // more layers than the image holds.
    layer_test::SetImageWord(counted, 4 + list, 0x7FFFFFFF);
    LayerSeeds_Write("room_layers", "count_too_large", counted);
}

std::vector<uint8_t> LayerSeeds_Section(CRoom* room) {
    const int32_t id = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(id);
    Room_WriteLayersSave(room, buffer);
    // The write position marks the end of the section, so unused buffer space is left out. The
    // bytes must be copied before Buffer_Delete, since GetData points into the buffer.
    std::vector<uint8_t> bytes(buffer->GetData(), buffer->GetData() + buffer->GetPosition());
    Buffer_Delete(id);
    return bytes;
}

// A section read whole into `room`; false when refused.
bool LayerSeeds_ReadSection(const std::vector<uint8_t>& bytes, CRoom* room) {
    // The buffer is exactly as long as the section, so a cut section runs into its end instead of
    // reading padding. An empty section still gets a buffer of one byte.
    const int32_t id = Buffer_Create(bytes.empty() ? 1 : static_cast<int>(bytes.size()), eBuffer_Fixed, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (!bytes.empty()) buffer->WriteBytes(bytes.data(), 1, static_cast<int>(bytes.size()));
    // Writing left the position at the end; without the rewind the reader would start after the
    // section.
    buffer->Seek(0, 0);
    bool ok = false;
    // Reading is staged: the room is untouched until the whole section has been accepted. The
    // staged result then goes to exactly one of apply or discard.
    void* staged = Room_ReadLayersSaveStaged(buffer, &ok);
    if (ok)
        Room_ApplyLayersSave(room, staged);
    else
        Room_DiscardLayersSave(staged);
    Buffer_Delete(id);
    return ok;
}

TEST(LayerSeeds, RoomLayerSeedsLoadCopyAndComeBackFromASave) {
    if (LayerSeeds_Writing()) LayerSeeds_WriteRoomSeeds();
    const auto seeds = LayerSeeds_Read("room_layers");
    // Six is the number of seeds LayerSeeds_WriteRoomSeeds makes.
    ASSERT_GE(seeds.size(), 6u);
    layer_test::LayerHooksScope scope;
    ConsoleCapture console;
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_GE(seed.size(), 4u);
        uint32_t list = 0;
        std::memcpy(&list, seed.data(), 4);
        std::vector<uint8_t> image(seed.begin() + 4, seed.end());
        CRoom loaded, copy, read;
        Room_LoadLayers(&loaded, GameImage(image.data(), image.size()), list);
        // This holds for count_too_large as well: an impossible layer count must still leave the
        // room with a layer manager.
        ASSERT_NE(Layer_Manager(&loaded), nullptr);
        if (name == "all_kinds") {
            EXPECT_EQ(Layer_Manager(&loaded)->count, 7);
        }
        if (name == "tilemap") {
            EXPECT_EQ(Layer_Manager(&loaded)->count, 1);
        }
        Room_CopyLayers(&copy, &loaded);
        EXPECT_EQ(layer_test::LayerIds(&copy), layer_test::LayerIds(&loaded));
        // The section is written from the copy, not from the loaded room, so layers lost in
        // copying would also be missing from what is read back.
        EXPECT_TRUE(LayerSeeds_ReadSection(LayerSeeds_Section(&copy), &read));
        EXPECT_EQ(layer_test::LayerIds(&read), layer_test::LayerIds(&copy));
        Room_ClearLayers(&loaded);
        Room_ClearLayers(&copy);
        Room_ClearLayers(&read);
    }
}

TEST(LayerSeeds, LayerSaveSeedsReadBackWholeAndACutOneIsRefused) {
    if (LayerSeeds_Writing()) {
        // The game lives only inside this block, so it is gone before the seeds are replayed into
        // plain rooms.
        layer_test::LayerGame game;
        ASSERT_TRUE(game.Start()) << game.data.error;
        CRunningRoom* room = Room_Current();
        LayerSeeds_Write("layer_save", "running_room", LayerSeeds_Section(room));
        // The cast is unchecked: it relies on layer 2 of the test game having a tilemap as its
        // first element.
        auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
        tilemap->mask = 0x1234;
        Tilemap_SetCell(tilemap, 3, TILE_MIRROR | 2);
        Layer_CreateNamed(room, 7, nullptr);
        const std::vector<uint8_t> changed = LayerSeeds_Section(room);
        LayerSeeds_Write("layer_save", "changed", changed);
        // Integer division keeps the first half, so a section of 101 bytes is cut to 50.
        LayerSeeds_Write("layer_save", "cut",
                         std::vector<uint8_t>(changed.begin(), changed.begin() + changed.size() / 2));
        CRoom empty;
        LayerSeeds_Write("layer_save", "no_layers", LayerSeeds_Section(&empty));
    }
    const auto seeds = LayerSeeds_Read("layer_save");
    ASSERT_GE(seeds.size(), 4u);
    layer_test::LayerHooksScope scope;
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name);
        CRoom room;
        // Refusal is decided by file name alone; a seed added under another name is expected to
        // read back whole.
        const bool whole = name != "cut";
        EXPECT_EQ(LayerSeeds_ReadSection(seed, &room), whole);
        if (name == "changed") {
            const CLayer* tiles = Layer_FindById(&room, 2);
            ASSERT_NE(tiles, nullptr);
            EXPECT_EQ(static_cast<const CLayerTilemapElement*>(tiles->first)->mask, 0x1234u);
        }
        if (whole) {
            // This ties the stored seeds to the exact save layout: after a change to what is
            // written, they must be regenerated.
            EXPECT_EQ(LayerSeeds_Section(&room), seed) << "what is read writes the same bytes";
        }
        Room_ClearLayers(&room);
    }
}

} // namespace
