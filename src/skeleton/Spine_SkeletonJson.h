// The skeleton JSON reader: builds a SkeletonData from a skeleton description in the Spine JSON
// format, creating attachments through an attachment loader.
//
// Every error is recorded as the reader's `error` (a message followed by the name concerned, cut
// to 255 characters), reported as "Spine Error:<error>" on the debug console, and makes the read
// return null with everything built so far disposed. Besides the format's own messages the
// reader refuses data that would make later steps read outside an array: "Missing member: "
// (a bone or slot without a name), "Invalid vertices: ", "Invalid triangles: " and
// "Invalid uvs: " (an attachment whose weights name bones the skeleton lacks, whose vertex data
// do not describe its vertex count, or whose triangles name vertices it lacks) and
// "Invalid draw order: " (a draw-order key that moves a slot out of the slots or onto another's
// place, or lists its slots out of order). "Skeleton data too large: " (with the attachment or
// animation concerned) refuses a read that would reserve more than kSkeletonJsonMaxReserve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spine {

struct Atlas;
struct AttachmentLoader;
struct MeshAttachment;
struct SkeletonData;

// The most one read may reserve for its attachments' vertex data and its animations' timelines,
// in bytes. A large real skeleton (tens of animations keying a hundred bones, deform keys over
// meshes of hundreds of vertices) stays within some tens of MiB. The bound is on the total because
// a few bytes of text can stand for a product: a deform key holds a copy of all its attachment's
// vertices, a draw-order key an order of all the slots, a linked mesh a copy of its parent; so a
// text of under a megabyte could otherwise ask for tens of gigabytes.
constexpr uint64_t kSkeletonJsonMaxReserve = uint64_t(128) << 20;

struct LinkedMeshEntry {
    std::string parent;
    std::optional<std::string> skin; // none: the default skin
    int32_t slotIndex = -1;
    MeshAttachment* mesh = nullptr;
};

struct SkeletonJson {
    float scale = 1;
    AttachmentLoader* attachmentLoader = nullptr;
    std::optional<std::string> error;
    bool ownsLoader = false;
    std::vector<LinkedMeshEntry> linkedMeshes;
    // What the last read reserved for vertex data and timelines, in bytes: counted before each
    // reservation (a draw-order timeline as if every key held an order).
    uint64_t reserved = 0;
};

// A reader with an atlas attachment loader of its own.
SkeletonJson* SkeletonJson_Create(const Atlas* atlas);
void SkeletonJson_Dispose(SkeletonJson* json);
// Reads `length` bytes of JSON text (the parse stops at the end of the root value).
SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* json, const char* text, size_t length);
// Zero-terminated text.
SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* json, const char* text);
// "Unable to read skeleton file: <path>" when the file cannot be read or is empty.
SkeletonData* SkeletonJson_ReadSkeletonDataFile(SkeletonJson* json, const char* path);

// One colour channel (0 red .. 3 alpha) of an eight-digit hexadecimal colour text: the digit
// pair / 255; -1 for a text that is not eight characters long or a pair that is not hexadecimal.
float SkeletonJson_ToColor(const char* text, int32_t index);

} // namespace spine
