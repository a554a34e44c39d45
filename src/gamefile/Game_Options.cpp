/*
 * Turns the options chunk into the game's GameOptions. Options_SetDefaults replaces the whole
 * value, including the constants and the `read` mark, so it has to run before Options_Load and not
 * after it. Options_Load picks a layout from the sign of the first word, lets one of two readers
 * fill the fields, and then reads the list of constants, which has the same form in both layouts.
 * Flags that a layout or version does not define keep the value they had before.
 */
#include "gamefile/Game_Options.h"

#include "gamefile/Game_Data.h"

#include <cstdlib>
#include <cstring>

namespace {

// Every flag the second layout defines; 0x80000 (show errors) is never read from the chunk.
constexpr uint32_t kLayout2Flags = 0x0FF7FFFF;
// Options that the defaults leave as they are.
constexpr uint32_t kUnchangedByDefaults =
    OPTION_NEW_AUDIO | OPTION_VERSION5_FLAG | 0x1000000 | 0x2000000 | OPTION_SPATIAL_INDEX | OPTION_BOX_ROUNDING;
// Together these make 0x57E10; full screen (0x1) is not among them, so it is off unless the chunk
// turns it on.
constexpr uint32_t kDefaultFlags =
    OPTION_SHOW_CURSOR | OPTION_ALT_ENTER | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000;

// The first layout: one word per option in this order.
enum class Word { Flag, Scale, Colour, Depth, Resolution, Refresh, Sync, Priority, LoadImage, LoadAlpha, Unused };
struct Layout1Word {
    Word kind;
    uint32_t flag;
};
// The position in this table is the word's position in the chunk, so entries can't be moved or
// dropped; Unused entries keep the later ones in place. The 35 entries also fix where the
// constants start, at byte 140.
constexpr Layout1Word kLayout1[] = {
    {Word::Flag, 0x1},      {Word::Flag, 0x2},      {Word::Flag, 0x4},      {Word::Flag, 0x8},
    {Word::Flag, 0x10},     {Word::Scale, 0},       {Word::Flag, 0x20},     {Word::Flag, 0x40},
    {Word::Colour, 0},      {Word::Flag, 0x80},     {Word::Depth, 0},       {Word::Resolution, 0},
    {Word::Refresh, 0},     {Word::Flag, 0x100},    {Word::Sync, 0},        {Word::Flag, 0x200},
    {Word::Flag, 0x400},    {Word::Flag, 0x800},    {Word::Flag, 0x1000},   {Word::Flag, 0x2000},
    {Word::Flag, 0x4000},   {Word::Priority, 0},    {Word::Flag, 0x8000},   {Word::Flag, 0x10000},
    {Word::Unused, 0},      {Word::Unused, 0},      {Word::LoadImage, 0},   {Word::Flag, 0x20000},
    {Word::LoadAlpha, 0},   {Word::Flag, 0x40000},  {Word::Unused, 0},      {Word::Flag, 0x100000},
    {Word::Flag, 0x200000}, {Word::Flag, 0x400000}, {Word::Flag, 0x800000},
};
constexpr uint32_t kLayout1Words = sizeof kLayout1 / sizeof kLayout1[0];

void SetFlag(GameOptions& options, uint32_t flag, bool on) {
    options.flags = on ? (options.flags | flag) : (options.flags & ~flag);
}

// Writes each option as soon as its word is read, so a failure part of the way leaves the earlier
// options already changed.
bool ReadLayout1(GameOptions& options, const GameImage& image, uint32_t offset, int version) {
    for (uint32_t i = 0; i < kLayout1Words; ++i) {
        uint32_t word;
        if (!image.U32(offset + 4ull * i, &word)) return false;
        const Layout1Word& entry = kLayout1[i];
        auto value = static_cast<int32_t>(word);
        switch (entry.kind) {
        case Word::Flag:
            // Before version 5 this word is skipped and the flag keeps its current value.
            if (entry.flag == OPTION_VERSION5_FLAG && version < 5) break;
            SetFlag(options, entry.flag, word != 0);
            // This layout has no words for these two flags, so they are cleared here, whether the
            // freeze option itself is on or off.
            if (entry.flag == OPTION_FREEZE_WHILE_INACTIVE) options.flags &= ~(0x1000000u | 0x2000000u);
            break;
        case Word::Scale:
            options.scale = value;
            break;
        case Word::Colour:
            options.window_colour = word;
            break;
        case Word::Depth:
            options.colour_depth = value;
            break;
        case Word::Resolution:
            options.resolution = value;
            break;
        case Word::Refresh:
            options.refresh = value;
            break;
        case Word::Sync:
            options.sync = value;
            break;
        case Word::Priority:
            options.priority = value;
            break;
        case Word::LoadImage:
            options.load_image = word;
            break;
        case Word::LoadAlpha:
            options.load_alpha = word != 0 ? 1 : 0;
            break;
        case Word::Unused:
            break;
        }
    }
    return true;
}

// Reads every word before it changes an option, so a failed read leaves the options untouched.
bool ReadLayout2(GameOptions& options, const GameImage& image, uint32_t offset, int version) {
    uint32_t flags;
    int32_t words[13];
    if (!image.U32(offset + 8, &flags)) return false;
    for (int i = 0; i < 13; ++i) {
        if (!image.I32(offset + 16 + 4ull * i, &words[i])) return false;
    }
    uint32_t defined = kLayout2Flags;
    if (version < 5) defined &= ~OPTION_VERSION5_FLAG;
    // Only defined bits are taken from the chunk; the others keep their current value. For version
    // 4 the mask is 0x0F77FFFF, so bit 0x800000 stays as it was even if the chunk sets it.
    options.flags = (options.flags & ~defined) | (flags & defined);
    options.scale = words[0];
    options.window_colour = static_cast<uint32_t>(words[1]);
    options.colour_depth = words[2];
    options.resolution = words[3];
    options.refresh = words[4];
    options.sync = words[5];
    options.priority = words[6];
    options.load_image = static_cast<uint32_t>(words[9]);
    options.load_alpha = words[10] != 0 ? 1 : 0;
    return true;
}

} // namespace

void Options_SetDefaults(GameOptions& options) {
    // The flags to keep must be saved first, because the next line resets the whole structure.
    uint32_t kept = options.flags & kUnchangedByDefaults;
    options = GameOptions();
    options.flags = kDefaultFlags | kept;
}

bool Options_Load(const ChunkInput& input, std::string* error) {
    GameOptions& options = input.game->options;
    const GameImage& image = input.image;
    const uint32_t offset = input.chunk.offset;
    const uint32_t length = input.chunk.length;
    const int version = input.header_version;
    int32_t first;
    // The first word tells the layouts apart: a negative one marks the second layout. In the first
    // layout it is already the first option, which is why ReadLayout1 starts again at the same
    // offset.
    if (length < 4 || !image.I32(offset, &first)) {
        return Chunk_Refuse(error, "too short for its layout");
    }
    uint32_t constants_at;
    if (first < 0) {
        int32_t layout_version;
        // 64 bytes are the 60 before the constants plus the word with their count.
        if (length < 64 || !image.I32(offset + 4, &layout_version)) {
            return Chunk_Refuse(error, "too short for its layout");
        }
        // A layout this reader does not know: the options stay as they were.
        if (layout_version != 2) return true;
        if (!ReadLayout2(options, image, offset, version)) {
            return Chunk_Refuse(error, "too short for its layout");
        }
        constants_at = 60;
    } else {
        // 35 option words and the count of constants make 36 words, so at least 144 bytes are
        // needed.
        if (length < 4 * (kLayout1Words + 1) || !ReadLayout1(options, image, offset, version)) {
            return Chunk_Refuse(error, "too short for its layout");
        }
        constants_at = 4 * kLayout1Words;
    }
    // This has to follow the layout readers, which would otherwise set the flag again from the
    // chunk.
    if (input.in_a_window) options.flags &= ~OPTION_FULL_SCREEN;

    // The constants: a count, then that many pairs {name, value}.
    uint32_t count;
    std::string damage;
    const uint64_t pairs_at = offset + constants_at + 4ull;
    // The count is read through a view limited to this chunk, with 8 as the size of a pair. The
    // loop below depends on that check, as it doesn't test its own two offset reads.
    if (!image.Part(offset, length).Count(offset + constants_at, 8, &count, &damage)) {
        return Chunk_Refuse(error, "constants: " + damage);
    }
    options.constants.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t name_at, value_at;
        const char* name;
        const char* value;
        image.U32(pairs_at + 8ull * i, &name_at);
        image.U32(pairs_at + 8ull * i + 4, &value_at);
        if (!image.Text(name_at, &name) || !image.Text(value_at, &value) || name == nullptr) {
            return Chunk_Refuse(error, "constant " + std::to_string(i) + " names a text outside the image");
        }
        // A null name is refused above, but a null value counts as empty text, so the comparisons
        // and conversions below have a string to work on.
        if (value == nullptr) value = "";
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            options.sleep_margin_given = true;
            options.sleep_margin = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            continue;
        }
        if (std::strcmp(name, "@@DrawColour") == 0) {
            options.draw_colour_given = true;
            // Base 0 lets the text choose its base: "0xFF" gives 255, "255" gives the same, and a
            // leading 0 means octal. The sleep margin above is decimal only.
            options.draw_colour = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
            continue;
        }
        // Unlike the two "@@" names, the version numbers are copied into their fields and also
        // stay in the list of constants.
        if (std::strcmp(name, "VersionMajor") == 0)
            options.version_major = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        if (std::strcmp(name, "VersionMinor") == 0)
            options.version_minor = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        options.constants.push_back({name, value});
    }
    // Set only after the last constant, so a chunk refused in its constants does not set the mark,
    // although its options have already been written.
    options.read = true;
    return true;
}
