// Builders of the chunk bodies, one per chunk kind. Internal to the writer.
#pragma once

#include "gamefile/GameFile_Writer.h"

namespace gamefile {

struct ChunkContext {
    Writer& writer;
    int section;
    std::vector<uint32_t>& bytecode_locals;
    std::vector<uint32_t>& page_locals;
    std::vector<std::pair<bool, std::vector<Occurrence>>>& chains;
};

// A list {count, count offsets}; returns the position of the first offset word so that each
// record can be pointed at once it is written.
size_t BeginList(Blob& body, size_t count);
// Points slot `index` of the list whose first offset word is at `first` at the body's end.
void PointListSlot(Blob& body, ChunkContext& context, size_t first, size_t index);

void BuildHeader(Blob& body, ChunkContext& context, const HeaderDef& header);
void BuildOptions(Blob& body, ChunkContext& context, const OptionsDef& options);
void BuildVariables(Blob& body, ChunkContext& context, const VariablesDef& variables);
void BuildFunctions(Blob& body, ChunkContext& context, const FunctionsDef& functions);
void BuildCode(Blob& body, ChunkContext& context, const std::vector<CodeDef>& entries);
void BuildObjects(Blob& body, ChunkContext& context, const std::vector<ObjectDef>& objects);
void BuildRooms(Blob& body, ChunkContext& context, const std::vector<RoomDef>& rooms);
// A room's layer list and the records it points at.
void BuildRoomLayers(Blob& body, ChunkContext& context, const std::vector<LayerDef>& layers);
void BuildTexturePages(Blob& body, ChunkContext& context, const std::vector<TexturePageDef>& pages);
void BuildPageEntries(Blob& body, ChunkContext& context, const std::vector<PageEntryDef>& entries);
void BuildSprites(Blob& body, ChunkContext& context, const std::vector<SpriteDef>& sprites);
void BuildEmbeddedImages(Blob& body, ChunkContext& context, const std::vector<EmbeddedImageDef>& images,
                         uint32_t version);
void BuildTimelines(Blob& body, ChunkContext& context, const std::vector<TimelineDef>& timelines);
void BuildScripts(Blob& body, ChunkContext& context, const std::vector<ScriptDef>& scripts);
void BuildBackgrounds(Blob& body, ChunkContext& context, const std::vector<BackgroundDef>& backgrounds);
void BuildFonts(Blob& body, ChunkContext& context, const std::vector<FontDef>& fonts,
                const std::array<uint16_t, 256>& characters);
void BuildSounds(Blob& body, ChunkContext& context, const std::vector<SoundDef>& sounds);
void BuildAudioGroups(Blob& body, ChunkContext& context, const std::vector<std::string>& names);
void BuildAudioData(Blob& body, ChunkContext& context, const std::vector<AudioEntryDef>& entries);
void BuildPaths(Blob& body, ChunkContext& context, const std::vector<PathDef>& paths);
void BuildShaders(Blob& body, ChunkContext& context, const std::vector<ShaderDef>& shaders);
void BuildLanguages(Blob& body, ChunkContext& context, const LanguagesDef& languages);
void BuildExtensions(Blob& body, ChunkContext& context, const std::vector<ExtensionPackageDef>& packages);
// Strings: a list of records {length, text bytes, NUL}; texts are referred to by their first byte.
void BuildStrings(Blob& body, int section, const std::vector<std::string>& strings, std::vector<uint32_t>& text_locals);

} // namespace gamefile
