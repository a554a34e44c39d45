/*
 * Writes the extension chunk as nested offset lists: packages, then the files of each package,
 * then the functions of each file. A list begins as its count and zeroed slots, and a slot is
 * filled in when its record is reached, so a parent's fixed fields and slots come before the
 * records they lead to. Names go through the context's writer and are stored as pointers rather
 * than inline text.
 */
#include "gamefile/GameFile_Chunks.h"

namespace gamefile {
namespace {

// Room for `count` record offsets after the count; gives where the first one goes.
size_t OffsetSlots(Blob& body, size_t count) {
    body.U32(static_cast<uint32_t>(count));
    const size_t first = body.Size();
    for (size_t i = 0; i < count; ++i) body.U32(0);
    return first;
}

// The record about to be written is the one slot `index` points at.
void PointSlotHere(Blob& body, const ChunkContext& context, size_t first, size_t index) {
    // Slots are 4 bytes wide, so index 2 is patched at first + 8. The target is the body's current
    // end, so this has to run before the record's first byte is written.
    body.PointerAt(first + 4 * index, Ref::Local(context.section, static_cast<uint32_t>(body.Size())));
}

void WriteFunction(Blob& body, ChunkContext& context, const ExtensionFunctionDef& function) {
    body.Pointer(context.writer.Text(function.name));
    body.I32(function.id);
    body.I32(function.kind);
    body.I32(function.result_type);
    body.Pointer(context.writer.Text(function.external_name));
    body.U32(static_cast<uint32_t>(function.argument_types.size()));
    for (int32_t type : function.argument_types) body.I32(type);
}

void WriteFile(Blob& body, ChunkContext& context, const ExtensionFileDef& file) {
    body.Pointer(context.writer.Text(file.file_name));
    body.Pointer(context.writer.Text(file.final_function));
    body.Pointer(context.writer.Text(file.init_function));
    body.I32(file.kind);
    const size_t slots = OffsetSlots(body, file.functions.size());
    for (size_t i = 0; i < file.functions.size(); ++i) {
        PointSlotHere(body, context, slots, i);
        WriteFunction(body, context, file.functions[i]);
    }
}

} // namespace

void BuildExtensions(Blob& body, ChunkContext& context, const std::vector<ExtensionPackageDef>& packages) {
    const size_t packageSlots = OffsetSlots(body, packages.size());
    for (size_t p = 0; p < packages.size(); ++p) {
        const ExtensionPackageDef& package = packages[p];
        // An absent package keeps its zero slot and still counts, so the indexes of later packages
        // do not shift: with package 0 absent, package 1 is still in slot 1.
        if (!package.present) continue;
        PointSlotHere(body, context, packageSlots, p);
        body.Pointer(context.writer.Text(package.name));
        body.Pointer(context.writer.Text(package.text2));
        body.Pointer(context.writer.Text(package.text3));
        const size_t fileSlots = OffsetSlots(body, package.files.size());
        for (size_t f = 0; f < package.files.size(); ++f) {
            if (!package.files[f].present) continue;
            PointSlotHere(body, context, fileSlots, f);
            WriteFile(body, context, package.files[f]);
        }
    }
}

} // namespace gamefile
