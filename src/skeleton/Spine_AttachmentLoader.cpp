/*
 * Creates attachments through a table of hooks and supplies the set of hooks that draws on a
 * texture atlas. The general functions forward to whichever hooks are set and keep the error of
 * the last creation on the loader. The atlas version looks up a region by path and copies its
 * coordinates and sizes into the new attachment. What it returns is not ready to draw: offsets and
 * page coordinates are computed later, once the attachment's own size or relative coordinates are
 * filled in.
 */
#include "skeleton/Spine_AttachmentLoader.h"

#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"

#include <string>

namespace spine {

// The parameters come in a different order from the fields of the table. Configure and
// disposeAttachment share one type, so swapping them would still compile.
void AttachmentLoader_Init(AttachmentLoader* loader, AttachmentLoaderDispose dispose, AttachmentCreate create,
                           AttachmentConfigure configure, AttachmentConfigure disposeAttachment) {
    loader->operations = AttachmentLoaderOperations{create, configure, disposeAttachment, dispose};
}

void AttachmentLoader_Deinit(AttachmentLoader* loader) {
    loader->operations = AttachmentLoaderOperations{};
    loader->errorMessage.reset();
    loader->errorValue.reset();
}

// The loader is deleted here after its dispose hook, so a hook must release only what the loader
// holds and not the loader itself.
void AttachmentLoader_Dispose(AttachmentLoader* loader) {
    if (loader == nullptr) return;
    if (loader->operations.dispose != nullptr) loader->operations.dispose(loader);
    delete loader;
}

Attachment* AttachmentLoader_CreateAttachment(AttachmentLoader* loader, const Skin* skin, int32_t kind,
                                              const char* name, const char* path) {
    // Clearing first means that an error found after a null result belongs to this call and not to
    // an earlier one.
    loader->errorMessage.reset();
    loader->errorValue.reset();
    if (loader->operations.createAttachment == nullptr) return nullptr;
    return loader->operations.createAttachment(loader, skin, kind, name, path);
}

void AttachmentLoader_ConfigureAttachment(AttachmentLoader* loader, Attachment* attachment) {
    if (loader->operations.configureAttachment != nullptr) loader->operations.configureAttachment(loader, attachment);
}

void AttachmentLoader_DisposeAttachment(AttachmentLoader* loader, Attachment* attachment) {
    if (loader->operations.disposeAttachment != nullptr) loader->operations.disposeAttachment(loader, attachment);
}

void AttachmentLoader_SetError(AttachmentLoader* loader, const char* message, const char* value) {
    loader->errorMessage = message != nullptr ? message : "";
    loader->errorValue = value != nullptr ? value : "";
}

void AttachmentLoader_SetUnknownTypeError(AttachmentLoader* loader, int32_t kind) {
    AttachmentLoader_SetError(loader, "Unknown attachment type: ", std::to_string(kind).c_str());
}

namespace {

// The packed and untrimmed sizes and the trim offset of an atlas region, as regions and meshes keep them.
template <typename T>
void AttachmentLoader_CopyRegionSize(T* attachment, const AtlasRegionEntry* region) {
    // Regions and meshes share no base that holds these fields, hence the template.
    // RegionAttachment_UpdateOffset later reads the region's copies.
    attachment->regionOffsetX = region->offsetX;
    attachment->regionOffsetY = region->offsetY;
    attachment->regionWidth = region->width;
    attachment->regionHeight = region->height;
    attachment->regionOriginalWidth = region->originalWidth;
    attachment->regionOriginalHeight = region->originalHeight;
}

} // namespace

// Configure and disposeAttachment stay null, which turns those two calls into no-ops for this
// loader. The atlas is kept by pointer and searched at each creation, so it must outlive that use.
AtlasAttachmentLoader* AtlasAttachmentLoader_Create(const Atlas* atlas) {
    auto* loader = new AtlasAttachmentLoader;
    AttachmentLoader_Init(loader, AttachmentLoader_Deinit, AtlasAttachmentLoader_CreateAttachment, nullptr, nullptr);
    loader->atlas = atlas;
    return loader;
}

// The cast relies on this hook being installed only on an AtlasAttachmentLoader. The region is
// looked up by path while the attachment is called name, so several attachments can show one
// region.
Attachment* AtlasAttachmentLoader_CreateAttachment(AttachmentLoader* loader, const Skin*, int32_t kind,
                                                   const char* name, const char* path) {
    const Atlas* atlas = static_cast<AtlasAttachmentLoader*>(loader)->atlas;
    switch (kind) {
    case ATTACHMENT_REGION: {
        const AtlasRegionEntry* region = Atlas_FindRegion(atlas, path);
        // The lookup comes before the allocation, so a failure leaves nothing to free.
        if (region == nullptr) {
            AttachmentLoader_SetError(loader, "Region not found: ", path);
            return nullptr;
        }
        RegionAttachment* attachment = RegionAttachment_Create(name);
        attachment->region = region;
        RegionAttachment_SetUVs(attachment, region->u, region->v, region->u2, region->v2, region->rotate);
        AttachmentLoader_CopyRegionSize(attachment, region);
        return attachment;
    }
    case ATTACHMENT_BOUNDING_BOX:
        return BoundingBoxAttachment_Create(name);
    case ATTACHMENT_MESH:
    // A linked mesh is built like any mesh; its parent's data is brought in by
    // MeshAttachment_SetParentMesh.
    case ATTACHMENT_LINKED_MESH: {
        const AtlasRegionEntry* region = Atlas_FindRegion(atlas, path);
        if (region == nullptr) {
            AttachmentLoader_SetError(loader, "Region not found: ", path);
            return nullptr;
        }
        MeshAttachment* attachment = MeshAttachment_Create(name);
        attachment->region = region;
        // Only the region's bounds are kept here, since the mesh has no relative coordinates yet
        // for MeshAttachment_UpdateUVs to map.
        attachment->regionU = region->u;
        attachment->regionV = region->v;
        attachment->regionU2 = region->u2;
        attachment->regionV2 = region->v2;
        attachment->regionRotate = region->rotate;
        AttachmentLoader_CopyRegionSize(attachment, region);
        return attachment;
    }
    case ATTACHMENT_PATH:
        return PathAttachment_Create(name);
    default:
        AttachmentLoader_SetUnknownTypeError(loader, kind);
        return nullptr;
    }
}

} // namespace spine
