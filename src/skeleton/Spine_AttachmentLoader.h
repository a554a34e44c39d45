// Attachment loaders turn a request of the JSON reader (skin, kind, name, atlas path) into an
// attachment record. The base loader is an operations table with an error slot; the atlas
// loader, the one implementation, binds region and mesh attachments to regions of an atlas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace spine {

struct Atlas;
struct Attachment;
struct Skin;

struct AttachmentLoader;
using AttachmentCreate = Attachment* (*)(AttachmentLoader* loader, const Skin* skin, int32_t kind, const char* name,
                                         const char* path);
using AttachmentConfigure = void (*)(AttachmentLoader* loader, Attachment* attachment);
using AttachmentLoaderDispose = void (*)(AttachmentLoader* loader);

struct AttachmentLoaderOperations {
    AttachmentCreate createAttachment = nullptr;
    AttachmentConfigure configureAttachment = nullptr;
    AttachmentConfigure disposeAttachment = nullptr;
    AttachmentLoaderDispose dispose = nullptr;
};

struct AttachmentLoader {
    virtual ~AttachmentLoader() = default;
    std::optional<std::string> errorMessage;
    std::optional<std::string> errorValue;
    AttachmentLoaderOperations operations;
};

struct AtlasAttachmentLoader : AttachmentLoader {
    const Atlas* atlas = nullptr; // not owned
};

void AttachmentLoader_Init(AttachmentLoader* loader, AttachmentLoaderDispose dispose, AttachmentCreate create,
                           AttachmentConfigure configure, AttachmentConfigure disposeAttachment);
void AttachmentLoader_Deinit(AttachmentLoader* loader);
// The dispose operation, then the record.
void AttachmentLoader_Dispose(AttachmentLoader* loader);
// Clears both error texts, then asks the create operation.
Attachment* AttachmentLoader_CreateAttachment(AttachmentLoader* loader, const Skin* skin, int32_t kind,
                                              const char* name, const char* path);
void AttachmentLoader_ConfigureAttachment(AttachmentLoader* loader, Attachment* attachment);
void AttachmentLoader_DisposeAttachment(AttachmentLoader* loader, Attachment* attachment);
void AttachmentLoader_SetError(AttachmentLoader* loader, const char* message, const char* value);
void AttachmentLoader_SetUnknownTypeError(AttachmentLoader* loader, int32_t kind);

AtlasAttachmentLoader* AtlasAttachmentLoader_Create(const Atlas* atlas);
Attachment* AtlasAttachmentLoader_CreateAttachment(AttachmentLoader* loader, const Skin* skin, int32_t kind,
                                                   const char* name, const char* path);

} // namespace spine
