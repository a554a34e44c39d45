/*
 * Turns recorded chunk descriptions into one binary image. Calls such as Objects or Code only
 * store a builder holding a copy of its description, so nothing is written until Build runs those
 * builders in file order. While they run, the section bodies, string pool, occurrence chains and
 * tables of local positions fill up. Build then links the chains, lays out the strings, fixes the
 * chunk offsets and patches the pointer words through Resolve. The offset getters read the same
 * tables, so they need a finished Build. Two free functions at the end make small texture page
 * images.
 */
#include "gamefile/GameFile_Writer.h"

#include "gamefile/GameFile_Chunks.h"

#include <cstdio>
#include <cstdlib>

namespace gamefile {
namespace {

// Stops the program on a caller's mistake. Being noreturn, it lets the checks below carry on
// without an error path.
[[noreturn]] void Misuse(const char* what) {
    std::fprintf(stderr, "gamefile::Writer: %s\n", what);
    std::abort();
}

} // namespace

int Writer::AddSection(const std::string& tag, std::function<void(Blob&, ChunkContext&)> build) {
    // Build copies exactly four bytes of the tag into the image, so a shorter one would read past
    // its text and a longer one would be cut.
    if (tag.size() != 4) Misuse("chunk tags are four characters");
    sections_.push_back({tag, std::move(build), {}});
    return static_cast<int>(sections_.size()) - 1;
}

int Writer::Header(const HeaderDef& header) {
    // Version and major are taken now, not inside the builder, so they are settled before any
    // builder runs, even if Header is called after other chunks.
    version_ = header.version;
    major_ = header.major;
    return AddSection(header.tag, [header](Blob& body, ChunkContext& c) { BuildHeader(body, c, header); });
}

int Writer::Options(const OptionsDef& options) {
    return AddSection("OPTN", [options](Blob& body, ChunkContext& c) { BuildOptions(body, c, options); });
}

int Writer::Strings() {
    if (strings_section_ >= 0) Misuse("only one strings chunk");
    // The null builder makes Build's first loop skip this section. Its body can only be made once
    // the other builders have added their texts.
    strings_section_ = AddSection("STRG", nullptr);
    return strings_section_;
}

int Writer::Variables(const VariablesDef& variables) {
    return AddSection("VARI", [variables](Blob& body, ChunkContext& c) { BuildVariables(body, c, variables); });
}

int Writer::Functions(const FunctionsDef& functions) {
    return AddSection("FUNC", [functions](Blob& body, ChunkContext& c) { BuildFunctions(body, c, functions); });
}

int Writer::Code(const std::vector<CodeDef>& entries) {
    // One section number is remembered for resolving code sites and patching chains, so a second
    // code chunk would make both ambiguous.
    if (code_section_ >= 0) Misuse("only one code chunk");
    code_section_ = AddSection("CODE", [entries](Blob& body, ChunkContext& c) { BuildCode(body, c, entries); });
    return code_section_;
}

int Writer::Objects(const std::vector<ObjectDef>& objects) {
    return AddSection("OBJT", [objects](Blob& body, ChunkContext& c) { BuildObjects(body, c, objects); });
}

int Writer::Rooms(const std::vector<RoomDef>& rooms) {
    return AddSection("ROOM", [rooms](Blob& body, ChunkContext& c) { BuildRooms(body, c, rooms); });
}

int Writer::TexturePages(const std::vector<TexturePageDef>& pages) {
    return AddSection("TXTR", [pages](Blob& body, ChunkContext& c) { BuildTexturePages(body, c, pages); });
}

int Writer::PageEntries(const std::vector<PageEntryDef>& entries) {
    // Page entry references carry only an index, which has a meaning only while there is a single
    // chunk to look it up in.
    if (pages_section_ >= 0) Misuse("only one page entry chunk");
    pages_section_ = AddSection("TPAG", [entries](Blob& body, ChunkContext& c) { BuildPageEntries(body, c, entries); });
    return pages_section_;
}

int Writer::Timelines(const std::vector<TimelineDef>& timelines) {
    return AddSection("TMLN", [timelines](Blob& body, ChunkContext& c) { BuildTimelines(body, c, timelines); });
}

int Writer::Extensions(const std::vector<ExtensionPackageDef>& packages) {
    return AddSection("EXTN", [packages](Blob& body, ChunkContext& c) { BuildExtensions(body, c, packages); });
}

int Writer::Sprites(const std::vector<SpriteDef>& sprites) {
    return AddSection("SPRT", [sprites](Blob& body, ChunkContext& c) { BuildSprites(body, c, sprites); });
}

int Writer::EmbeddedImages(const std::vector<EmbeddedImageDef>& images, uint32_t version) {
    return AddSection(
        "EMBI", [images, version](Blob& body, ChunkContext& c) { BuildEmbeddedImages(body, c, images, version); });
}

int Writer::Scripts(const std::vector<ScriptDef>& scripts) {
    return AddSection("SCPT", [scripts](Blob& body, ChunkContext& c) { BuildScripts(body, c, scripts); });
}

int Writer::Paths(const std::vector<PathDef>& paths) {
    return AddSection("PATH", [paths](Blob& body, ChunkContext& c) { BuildPaths(body, c, paths); });
}

int Writer::Shaders(const std::vector<ShaderDef>& shaders) {
    return AddSection("SHDR", [shaders](Blob& body, ChunkContext& c) { BuildShaders(body, c, shaders); });
}

int Writer::Languages(const LanguagesDef& languages) {
    return AddSection("LANG", [languages](Blob& body, ChunkContext& c) { BuildLanguages(body, c, languages); });
}

int Writer::GlobalCode(const std::vector<int32_t>& code_ids) {
    return AddSection("GLOB", [code_ids](Blob& body, ChunkContext&) {
        body.U32(static_cast<uint32_t>(code_ids.size()));
        for (int32_t id : code_ids) body.I32(id);
    });
}

int Writer::Raw(const std::string& tag, std::vector<uint8_t> body) {
    // The closure owns the bytes and copies them out, so a repeated Build finds them intact.
    return AddSection(tag, [body = std::move(body)](Blob& out, ChunkContext&) { out.Raw(body); });
}

// Returns a pool index, not a position, since offsets are unknown until layout. Equal texts share
// one index. A text added after Build gets its position only from the next Build.
Ref Writer::Text(const std::string& text) {
    auto found = string_index_.find(text);
    if (found != string_index_.end()) return Ref::String(found->second);
    int index = static_cast<int>(strings_.size());
    strings_.push_back(text);
    string_index_.emplace(text, index);
    return Ref::String(index);
}

// Turns a symbolic reference into an image offset: chunk body start, plus the item's start inside
// that body, plus any extra offset. With the code body at 1000, an entry's bytecode at 40 and an
// offset of 8, the result is 1048. It relies on chunk_offsets_ and the local tables being filled.
uint32_t Writer::Resolve(const Ref& ref) const {
    switch (ref.kind) {
    case Ref::Kind::None:
        // An empty reference becomes a zero pointer word.
        return 0;
    case Ref::Kind::Local:
        return BodyOffset(ref.section) + ref.offset;
    case Ref::Kind::String:
        return BodyOffset(strings_section_) + string_locals_.at(ref.index);
    case Ref::Kind::CodeSite:
        if (code_section_ < 0) Misuse("an occurrence names code but there is no code chunk");
        return BodyOffset(code_section_) + bytecode_locals_.at(ref.index) + ref.offset;
    case Ref::Kind::PageEntry:
        if (pages_section_ < 0) Misuse("a page entry is named but there is no page entry chunk");
        return BodyOffset(pages_section_) + page_locals_.at(ref.index);
    }
    return 0;
}

// Each use's operand (the word after the instruction) holds the distance to the next use of the
// same name: in the low 29 (old format) or 28 (new format) bits for variables, keeping the
// operand's top bits, and as the whole word for functions.
void Writer::WriteChains(Blob& code_body) {
    const uint32_t variable_mask = NewFormat() ? 0x0FFFFFFFu : 0x1FFFFFFFu;
    for (const auto& [is_variable, uses] : chains_) {
        for (size_t k = 0; k < uses.size(); ++k) {
            const Occurrence& use = uses[k];
            uint32_t here = bytecode_locals_.at(use.entry) + use.byte;
            // Both the instruction word and its operand, 8 bytes together, must fit in the chunk,
            // because the operand at here + 4 is read and rewritten.
            if (here + 8 > code_body.Size()) Misuse("an occurrence lies outside the code chunk");
            // The last use keeps distance 0, which also covers a name used once.
            uint32_t distance = 0;
            if (k + 1 < uses.size()) {
                distance = bytecode_locals_.at(uses[k + 1].entry) + uses[k + 1].byte - here;
            }
            uint32_t word = code_body.GetU32(here + 4);
            // In the new format, uses at 0x10 and 0x28 are 0x18 apart, so a first operand of
            // 0xA0000000 becomes 0xA0000018. A function operand is replaced whole.
            word = is_variable ? (word & ~variable_mask) | (distance & variable_mask) : distance;
            code_body.SetU32(here + 4, word);
        }
    }
}

std::vector<uint8_t> Writer::Build() {
    // Builders append to these tables, so leftovers from an earlier Build would shift the indices
    // and duplicate chains.
    chains_.clear();
    bytecode_locals_.clear();
    page_locals_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (!sections_[i].build) continue;
        sections_[i].body = Blob();
        ChunkContext context{*this, static_cast<int>(i), bytecode_locals_, page_locals_, chains_};
        sections_[i].build(sections_[i].body, context);
    }
    // Chains wait until the loop is over because a chunk naming the uses may come before the code
    // chunk, whose bytecode positions are needed here. They must be written before the bodies are
    // copied into the image.
    if (!chains_.empty()) {
        if (code_section_ < 0) Misuse("occurrences given but there is no code chunk");
        WriteChains(sections_[code_section_].body);
    }
    // Without a placed strings chunk, one goes last, and only if some text exists. Adding it
    // before the offsets are computed gives it a place in the layout.
    if (strings_section_ < 0 && !strings_.empty()) strings_section_ = AddSection("STRG", nullptr);
    if (strings_section_ >= 0) {
        sections_[strings_section_].body = Blob();
        BuildStrings(sections_[strings_section_].body, strings_section_, strings_, string_locals_);
    }

    chunk_offsets_.clear();
    // Starts past the container's own tag and size word. Bodies of 12 and 4 bytes put chunks at 8
    // and 28 and end the image at 40, so the container size written below is 32.
    uint32_t offset = 8;
    for (const Section& section : sections_) {
        chunk_offsets_.push_back(offset);
        offset += 8 + static_cast<uint32_t>(section.body.Size());
    }

    Blob image;
    image.Raw("FORM", 4);
    image.U32(offset - 8);
    for (const Section& section : sections_) {
        image.Raw(section.tag.data(), 4);
        image.U32(static_cast<uint32_t>(section.body.Size()));
        image.Raw(section.body.Bytes());
    }
    // Pointers are patched in the finished image because a target may lie in a later chunk.
    for (size_t i = 0; i < sections_.size(); ++i) {
        uint32_t body = BodyOffset(static_cast<int>(i));
        for (const Blob::Fixup& fixup : sections_[i].body.Fixups()) {
            uint32_t target = Resolve(fixup.target);
            uint32_t at = body + static_cast<uint32_t>(fixup.at);
            // A relative word holds the distance from itself to the target: at 100, aiming at 160,
            // it stores 60.
            image.SetU32(at, fixup.relative ? target - at : target);
        }
    }
    return image.Bytes();
}

uint32_t Writer::BytecodeOffset(int entry) const {
    return Resolve(Ref::CodeSite(entry, 0));
}

uint32_t Writer::PageEntryOffset(int index) const {
    return Resolve(Ref::PageEntry(index));
}

uint32_t Writer::TextOffset(const std::string& text) const {
    // The lookup does not add to the pool; a text that was never pooled throws std::out_of_range.
    return Resolve(Ref::String(string_index_.at(text)));
}

std::vector<uint8_t> FakePng(uint32_t width, uint32_t height) {
    Blob png;
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.Raw(signature, sizeof signature);
    auto big_endian = [&png](uint32_t value) {
        // PNG numbers go most significant byte first, so 640 is written as 00 00 02 80.
        for (int shift = 24; shift >= 0; shift -= 8) png.U8(static_cast<uint8_t>(value >> shift));
    };
    // Length of the header data: two 4-byte sizes plus the five bytes in rest.
    big_endian(13);
    png.Raw("IHDR", 4);
    big_endian(width);
    big_endian(height);
    const uint8_t rest[] = {8, 6, 0, 0, 0};
    png.Raw(rest, sizeof rest);
    big_endian(0); // checksum left out: callers only keep the bytes
    return png.Bytes();
}

} // namespace gamefile

namespace gamefile {

std::vector<uint8_t> RawTexturePage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    Blob page;
    page.Raw("RAW ", 4);
    page.U32(width);
    page.U32(height);
    page.U32(0);
    // Widening before the multiplication keeps the product out of 32-bit arithmetic where size_t
    // is wider.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // A short argb is padded with transparent black, and surplus pixels are ignored, so the
        // block always matches its stated size.
        const uint32_t pixel = i < argb.size() ? argb[i] : 0u;
        // The word 0x80FF4020 comes out as FF 40 20 80, with alpha moved from the top of the word
        // to the last byte.
        page.U8(static_cast<uint8_t>(pixel >> 16));
        page.U8(static_cast<uint8_t>(pixel >> 8));
        page.U8(static_cast<uint8_t>(pixel));
        page.U8(static_cast<uint8_t>(pixel >> 24));
    }
    return page.Bytes();
}

} // namespace gamefile
