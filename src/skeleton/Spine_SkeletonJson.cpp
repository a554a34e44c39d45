/*
 * Turns skeleton JSON text into a SkeletonData, or into null with an error recorded on the reader.
 * The public read functions reset the reader's per-read state, parse the text into a tree and hand
 * that tree to a SkeletonRead, which walks it section by section. The order of the sections
 * matters, because later ones find bones, slots and skins by name in what earlier ones have
 * already stored. Linked meshes are queued on the reader while skins are read and joined to their
 * parents once every skin is in. Large allocations are first charged to a budget shared by the
 * whole read, and any failing step stops the walk.
 */
#include "skeleton/Spine_SkeletonJson.h"

#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_AttachmentLoader.h"
#include "skeleton/Spine_Platform.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson_Internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace spine {

namespace {

// Limits both the finished error text and the piece of unparsed JSON quoted after a syntax error.
constexpr size_t kMaxErrorLength = 255;
// The most vertices an attachment may declare (its world vertices are allocated by that count).
constexpr int32_t kMaxVertexCount = 1 << 20;

// Gives the value of one hexadecimal digit in either case, so 'c' and 'C' both yield 12. The -1
// for other characters lets the caller tell a bad digit from a zero.
int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Overwrites all four channels whatever the text holds, and a malformed text makes each of them
// -1. Callers therefore test for a "color" member first, so that an absent colour leaves the
// defaults of the slot or attachment alone.
void ReadColor(const Json* map, float* r, float* g, float* b, float* a) {
    const char* text = Json_GetString(map, "color", nullptr);
    *r = SkeletonJson_ToColor(text, 0);
    *g = SkeletonJson_ToColor(text, 1);
    *b = SkeletonJson_ToColor(text, 2);
    *a = SkeletonJson_ToColor(text, 3);
}

// A reading in progress: the data and the tree it is built from, freed on failure.
class SkeletonRead {
public:
    // Takes ownership of the parsed tree, while the reader is only borrowed and must outlive this
    // object.
    SkeletonRead(SkeletonJson* json, Json* root) : json_(json), root_(root), data_(SkeletonData_Create()) {}
    // The tree is always released here, as nothing needs it after the read. The data is released
    // only if Read did not give it away, since Read sets data_ to null on success.
    ~SkeletonRead() {
        Json_Dispose(root_);
        SkeletonData_Dispose(data_);
    }
    // A copy would dispose the same tree and data a second time.
    SkeletonRead(const SkeletonRead&) = delete;
    SkeletonRead& operator=(const SkeletonRead&) = delete;

    // The short-circuit chain fixes the order and stops at the first failure. Bones come first
    // because slots and constraints look them up, slots precede path constraints and skins, and
    // linked meshes wait until all skins exist. Animations come last, since they are read against
    // the otherwise complete data. Clearing data_ before returning passes ownership to the caller;
    // on failure it stays set and the destructor disposes it.
    SkeletonData* Read() {
        ReadHeader();
        if (!ReadBones() || !ReadSlots() || !ReadIk() || !ReadTransforms() || !ReadPaths() || !ReadSkins() ||
            !ResolveLinkedMeshes() || !ReadEvents() || !ReadAnimations())
            return nullptr;
        SkeletonData* data = data_;
        data_ = nullptr;
        return data;
    }

private:
    // Always returns false, so a step can record the error and leave in one statement, as in
    // "return Fail(...)".
    bool Fail(const char* message, const char* value) {
        SkeletonJson_SetError(json_, message, value);
        return false;
    }

    // The section is optional, so this step cannot fail. Unlike bone and attachment sizes, width
    // and height are stored without the reader's scale.
    void ReadHeader() {
        const Json* skeleton = Json_GetItem(root_, "skeleton");
        if (skeleton == nullptr) return;
        data_->hash = SkeletonJson_OrEmpty(Json_GetString(skeleton, "hash", nullptr));
        data_->version = SkeletonJson_OrEmpty(Json_GetString(skeleton, "spine", nullptr));
        data_->width = Json_GetFloat(skeleton, "width", 0);
        data_->height = Json_GetFloat(skeleton, "height", 0);
    }

    // A bone's parent is searched among the bones stored so far, so the list must name parents
    // before their children. A bone without a "parent" member has a null parent. Keeping this
    // order means a parent's index is always lower than its child's.
    bool ReadBones() {
        const Json* bones = Json_GetItem(root_, "bones");
        const float scale = json_->scale;
        for (const Json* map = bones != nullptr ? bones->child : nullptr; map != nullptr; map = map->next) {
            BoneData* parent = nullptr;
            if (const char* parentName = Json_GetString(map, "parent", nullptr)) {
                parent = SkeletonData_FindBone(data_, parentName);
                if (parent == nullptr) return Fail("Parent bone not found: ", parentName);
            }
            const char* name = Json_GetString(map, "name", nullptr);
            if (name == nullptr) return Fail("Missing member: ", "bone name");
            // The index is the list's size before the push, so it equals the bone's position in
            // data_->bones. Weighted vertices refer to bones by this position.
            BoneData* bone = BoneData_Create(int32_t(data_->bones.size()), name, parent);
            data_->bones.push_back(bone);
            // Only distances follow the reader's scale: with a scale of 0.5 a length of 100
            // becomes 50. Angles, shears and scale factors are independent of the unit and are
            // kept as written.
            bone->length = Json_GetFloat(map, "length", 0) * scale;
            bone->x = Json_GetFloat(map, "x", 0) * scale;
            bone->y = Json_GetFloat(map, "y", 0) * scale;
            bone->rotation = Json_GetFloat(map, "rotation", 0);
            bone->scaleX = Json_GetFloat(map, "scaleX", 1);
            bone->scaleY = Json_GetFloat(map, "scaleY", 1);
            bone->shearX = Json_GetFloat(map, "shearX", 0);
            bone->shearY = Json_GetFloat(map, "shearY", 0);
            bone->inheritRotation = Json_GetInt(map, "inheritRotation", 1);
            bone->inheritScale = Json_GetInt(map, "inheritScale", 1);
        }
        return true;
    }

    // Needs the bones to be loaded, since every slot must name an existing one. As with bones, a
    // slot's index is its position in the list.
    bool ReadSlots() {
        const Json* slots = Json_GetItem(root_, "slots");
        for (const Json* map = slots != nullptr ? slots->child : nullptr; map != nullptr; map = map->next) {
            const char* boneName = Json_GetString(map, "bone", nullptr);
            BoneData* bone = SkeletonData_FindBone(data_, boneName);
            if (bone == nullptr) return Fail("Slot bone not found: ", SkeletonJson_OrEmpty(boneName));
            const char* name = Json_GetString(map, "name", nullptr);
            if (name == nullptr) return Fail("Missing member: ", "slot name");
            SlotData* slot = SlotData_Create(int32_t(data_->slots.size()), name, bone);
            data_->slots.push_back(slot);
            if (Json_GetItem(map, "color") != nullptr) ReadColor(map, &slot->r, &slot->g, &slot->b, &slot->a);
            if (const Json* attachment = Json_GetItem(map, "attachment"))
                SlotData_SetAttachmentName(slot, attachment->stringValue);
            // A blend text that matches none of the three names is not an error: the slot keeps
            // the mode it was created with.
            if (const Json* blend = Json_GetItem(map, "blend")) {
                const char* text = SkeletonJson_OrEmpty(blend->stringValue);
                if (std::strcmp(text, "additive") == 0) {
                    slot->blend = BLEND_ADDITIVE;
                } else if (std::strcmp(text, "multiply") == 0) {
                    slot->blend = BLEND_MULTIPLY;
                } else if (std::strcmp(text, "screen") == 0) {
                    slot->blend = BLEND_SCREEN;
                }
            }
        }
        return true;
    }

    // The bones a constraint names, each of which must exist.
    bool ReadConstraintBones(const Json* map, std::vector<BoneData*>* bones, const char* message) {
        // A constraint without a "bones" list passes with no bones; only a name that cannot be
        // found is an error. The message comes from the caller so that the error tells which kind
        // of constraint failed.
        const Json* names = Json_GetItem(map, "bones");
        for (const Json* name = names != nullptr ? names->child : nullptr; name != nullptr; name = name->next) {
            BoneData* bone = SkeletonData_FindBone(data_, name->stringValue);
            if (bone == nullptr) return Fail(message, SkeletonJson_OrEmpty(name->stringValue));
            bones->push_back(bone);
        }
        return true;
    }

    bool ReadTargetBone(const Json* map, BoneData** target) {
        const char* name = Json_GetString(map, "target", nullptr);
        *target = SkeletonData_FindBone(data_, name);
        // Fail runs only when the lookup gave null, and its false then becomes the result.
        return *target != nullptr || Fail("Target bone not found: ", SkeletonJson_OrEmpty(name));
    }

    bool ReadIk() {
        const Json* list = Json_GetItem(root_, "ik");
        for (const Json* map = list != nullptr ? list->child : nullptr; map != nullptr; map = map->next) {
            IkConstraintData* ik = IkConstraintData_Create(Json_GetString(map, "name", nullptr));
            // Stored in the data before its members are read, so that a failure below leaves it
            // owned by data_ and it is disposed with the rest. The transform and path constraints,
            // skins and events follow the same pattern.
            data_->ikConstraints.push_back(ik);
            if (!ReadConstraintBones(map, &ik->bones, "IK bone not found: ") || !ReadTargetBone(map, &ik->target))
                return false;
            // Any non-zero "bendPositive", or none at all, gives 1; zero gives -1. The field is
            // thus a sign and never 0.
            ik->bendDirection = Json_GetInt(map, "bendPositive", 1) != 0 ? 1 : -1;
            ik->mix = Json_GetFloat(map, "mix", 1);
        }
        return true;
    }

    bool ReadTransforms() {
        const Json* list = Json_GetItem(root_, "transform");
        const float scale = json_->scale;
        for (const Json* map = list != nullptr ? list->child : nullptr; map != nullptr; map = map->next) {
            TransformConstraintData* transform = TransformConstraintData_Create(Json_GetString(map, "name", nullptr));
            data_->transformConstraints.push_back(transform);
            if (!ReadConstraintBones(map, &transform->bones, "Transform bone not found: ") ||
                !ReadTargetBone(map, &transform->target))
                return false;
            // Only the x and y offsets are distances and take the scale. The scale offsets default
            // to 0 rather than 1, unlike a bone's own scale, while the four mixes default to 1.
            transform->offsetRotation = Json_GetFloat(map, "rotation", 0);
            transform->offsetX = Json_GetFloat(map, "x", 0) * scale;
            transform->offsetY = Json_GetFloat(map, "y", 0) * scale;
            transform->offsetScaleX = Json_GetFloat(map, "scaleX", 0);
            transform->offsetScaleY = Json_GetFloat(map, "scaleY", 0);
            transform->offsetShearY = Json_GetFloat(map, "shearY", 0);
            transform->rotateMix = Json_GetFloat(map, "rotateMix", 1);
            transform->translateMix = Json_GetFloat(map, "translateMix", 1);
            transform->scaleMix = Json_GetFloat(map, "scaleMix", 1);
            transform->shearMix = Json_GetFloat(map, "shearMix", 1);
        }
        return true;
    }

    // Differs from the other constraints in that its target is a slot, not a bone, so it cannot
    // use ReadTargetBone.
    bool ReadPaths() {
        const Json* list = Json_GetItem(root_, "path");
        const float scale = json_->scale;
        for (const Json* map = list != nullptr ? list->child : nullptr; map != nullptr; map = map->next) {
            PathConstraintData* path = PathConstraintData_Create(Json_GetString(map, "name", nullptr));
            data_->pathConstraints.push_back(path);
            if (!ReadConstraintBones(map, &path->bones, "Path bone not found: ")) return false;
            const char* targetName = Json_GetString(map, "target", nullptr);
            path->target = SkeletonData_FindSlot(data_, targetName);
            if (path->target == nullptr) return Fail("Target slot not found: ", SkeletonJson_OrEmpty(targetName));
            // A missing mode falls back to the default named in the call. A text that matches no
            // known mode sets nothing, so the value from creation stays.
            const char* positionMode = SkeletonJson_OrEmpty(Json_GetString(map, "positionMode", "percent"));
            if (std::strcmp(positionMode, "fixed") == 0) path->positionMode = POSITION_FIXED;
            if (std::strcmp(positionMode, "percent") == 0) path->positionMode = POSITION_PERCENT;
            const char* spacingMode = SkeletonJson_OrEmpty(Json_GetString(map, "spacingMode", "length"));
            if (std::strcmp(spacingMode, "length") == 0) path->spacingMode = SPACING_LENGTH;
            if (std::strcmp(spacingMode, "fixed") == 0) path->spacingMode = SPACING_FIXED;
            if (std::strcmp(spacingMode, "percent") == 0) path->spacingMode = SPACING_PERCENT;
            const char* rotateMode = SkeletonJson_OrEmpty(Json_GetString(map, "rotateMode", "tangent"));
            if (std::strcmp(rotateMode, "tangent") == 0) path->rotateMode = ROTATE_TANGENT;
            if (std::strcmp(rotateMode, "chain") == 0) path->rotateMode = ROTATE_CHAIN;
            if (std::strcmp(rotateMode, "chainScale") == 0) path->rotateMode = ROTATE_CHAIN_SCALE;
            path->offsetRotation = Json_GetFloat(map, "rotation", 0);
            path->position = Json_GetFloat(map, "position", 0);
            // The modes have to be known before this point, because they decide whether a number
            // is a distance. With a scale of 0.5 a fixed position of 200 becomes 100, but a
            // percent position of 0.5 stays 0.5. Spacing follows the same rule, with both length
            // and fixed counting as distances.
            if (path->positionMode == POSITION_FIXED) path->position *= scale;
            path->spacing = Json_GetFloat(map, "spacing", 0);
            if (path->spacingMode == SPACING_LENGTH || path->spacingMode == SPACING_FIXED) path->spacing *= scale;
            path->rotateMix = Json_GetFloat(map, "rotateMix", 1);
            path->translateMix = Json_GetFloat(map, "translateMix", 1);
        }
        return true;
    }

    // Plain x, y pairs when "vertices" holds exactly `length` values; else groups of a bone count
    // and that many (bone index, x, y, weight), one group per vertex.
    bool ReadVertices(const Json* map, VertexAttachment* attachment, int32_t length) {
        attachment->worldLength = length;
        const Json* vertices = Json_GetItem(map, "vertices");
        const int32_t count = vertices != nullptr ? vertices->size : 0;
        const float scale = json_->scale;
        // Every value read is kept as at most one int or real.
        if (!SkeletonJson_Reserve(json_, uint64_t(count) * sizeof(float), attachment->name.c_str())) return false;
        // In this layout attachment->bones stays empty and the pairs are simply copied with the
        // scale applied.
        if (count == length) {
            attachment->vertices.reserve(size_t(count));
            for (const Json* v = vertices != nullptr ? vertices->child : nullptr; v != nullptr; v = v->next)
                attachment->vertices.push_back(scale == 1.0f ? v->floatValue : v->floatValue * scale);
            return true;
        }
        const int32_t boneCount = int32_t(data_->bones.size());
        int32_t groups = 0;
        // Example for length 4, that is two vertices: 1, 0, 5, 6, 1 is a vertex held by bone 0
        // alone, and 2, 0, 1, 2, 0.5, 1, 3, 4, 0.5 is one shared by bones 0 and 1. The 14 values
        // become bones 1, 0, 2, 0, 1 and nine floats of x, y and weight, and the two groups match
        // the length.
        for (const Json* v = vertices != nullptr ? vertices->child : nullptr; v != nullptr;) {
            const int32_t bones = v->intValue;
            v = v->next;
            // The count comes from the text and drives the loop below, so it must lie between 0
            // and the number of bones. Zero is accepted and makes a group with no entries.
            if (bones < 0 || bones > boneCount) return Fail("Invalid vertices: ", attachment->name.c_str());
            attachment->bones.push_back(bones);
            for (int32_t k = 0; k < bones; ++k) {
                float values[4];
                for (float& value : values) {
                    // The list may end in the middle of a group, so each of the four values is
                    // checked before it is read.
                    if (v == nullptr) return Fail("Invalid vertices: ", attachment->name.c_str());
                    value = v->floatValue;
                    v = v->next;
                }
                const float index = values[0];
                // Tested as a float, before the conversion, because converting a value that does
                // not fit an int32_t is undefined. The negated form also rejects NaN, for which
                // both comparisons are false. With three bones, 2.9 passes and is cut to 2, while
                // 3 is refused.
                if (!(index >= 0.0f && index < float(boneCount)))
                    return Fail("Invalid vertices: ", attachment->name.c_str());
                attachment->bones.push_back(int32_t(index));
                // Position is scaled, the weight is not.
                attachment->vertices.push_back(values[1] * scale);
                attachment->vertices.push_back(values[2] * scale);
                attachment->vertices.push_back(values[3]);
            }
            ++groups;
        }
        // One group for every vertex the attachment declares.
        if (int64_t(groups) * 2 != length) return Fail("Invalid vertices: ", attachment->name.c_str());
        return true;
    }

    // The bound is checked before callers double the count: the largest accepted value, 1048576,
    // gives 2097152 values, well within an int32_t.
    bool ReadVertexCount(const Json* map, const Attachment* attachment, int32_t* count) {
        *count = Json_GetInt(map, "vertexCount", 0);
        if (*count < 0 || *count > kMaxVertexCount) return Fail("Invalid vertices: ", attachment->name.c_str());
        return true;
    }

    // Has no failing step and returns true only to fit the other readers. The offsets are updated
    // after the position, scale, rotation and size have been set, and the loader is given the
    // region last. A missing width or height counts as 32 before scaling.
    bool ReadRegion(const Json* map, RegionAttachment* region, const char* path) {
        const float scale = json_->scale;
        region->path = SkeletonJson_OrEmpty(path);
        region->x = Json_GetFloat(map, "x", 0) * scale;
        region->y = Json_GetFloat(map, "y", 0) * scale;
        region->scaleX = Json_GetFloat(map, "scaleX", 1);
        region->scaleY = Json_GetFloat(map, "scaleY", 1);
        region->rotation = Json_GetFloat(map, "rotation", 0);
        region->width = Json_GetFloat(map, "width", 32) * scale;
        region->height = Json_GetFloat(map, "height", 32) * scale;
        if (Json_GetItem(map, "color") != nullptr) ReadColor(map, &region->r, &region->g, &region->b, &region->a);
        RegionAttachment_UpdateOffset(region);
        AttachmentLoader_ConfigureAttachment(json_->attachmentLoader, region);
        return true;
    }

    // Bounding boxes share the vertex count and vertex reading used here; the flags and the
    // lengths are particular to paths. A path is open and of constant speed unless the data says
    // otherwise.
    bool ReadPath(const Json* map, PathAttachment* path) {
        path->closed = Json_GetInt(map, "closed", 0) != 0;
        path->constantSpeed = Json_GetInt(map, "constantSpeed", 1) != 0;
        int32_t vertexCount = 0;
        if (!ReadVertexCount(map, path, &vertexCount) || !ReadVertices(map, path, vertexCount * 2)) return false;
        if (!SkeletonJson_Reserve(json_, uint64_t(vertexCount / 3) * sizeof(float), path->name.c_str())) return false;
        // One length for every three vertices, so 12 vertices give 4 lengths. The array has its
        // full size from the start: lengths missing from the data stay 0, and surplus ones are
        // ignored by the loop's bound.
        path->lengths.assign(size_t(vertexCount / 3), 0.0f);
        const Json* lengths = Json_GetItem(map, "lengths");
        size_t i = 0;
        for (const Json* v = lengths != nullptr ? lengths->child : nullptr; v != nullptr && i < path->lengths.size();
             v = v->next)
            path->lengths[i++] = v->floatValue * json_->scale;
        return true;
    }

    // Handles two forms, told apart by the "parent" member and not by the attachment's type text.
    // A mesh with a parent is queued and finished by ResolveLinkedMeshes; one without carries its
    // own UVs, vertices and triangles. Path, colour and size are read for both.
    bool ReadMesh(const Json* map, MeshAttachment* mesh, const char* path, int32_t slotIndex) {
        const float scale = json_->scale;
        mesh->path = SkeletonJson_OrEmpty(path);
        if (Json_GetItem(map, "color") != nullptr) ReadColor(map, &mesh->r, &mesh->g, &mesh->b, &mesh->a);
        mesh->width = Json_GetFloat(map, "width", 32) * scale;
        mesh->height = Json_GetFloat(map, "height", 32) * scale;
        if (const Json* parent = Json_GetItem(map, "parent")) {
            mesh->inheritDeform = Json_GetInt(map, "deform", 1) != 0;
            // The parent may stand later in this skin or in a skin not read yet, so only names are
            // noted. The entry holds a plain pointer to the mesh, which the attachment and later
            // its skin own, so it must not be used after they are gone. An entry without a skin
            // name means the default skin.
            LinkedMeshEntry entry;
            entry.parent = SkeletonJson_OrEmpty(parent->stringValue);
            if (const char* skin = Json_GetString(map, "skin", nullptr)) entry.skin = skin;
            entry.slotIndex = slotIndex;
            entry.mesh = mesh;
            json_->linkedMeshes.push_back(std::move(entry));
            return true;
        }
        const Json* uvs = Json_GetItem(map, "uvs");
        const int32_t uvCount = uvs != nullptr ? uvs->size : 0;
        // The UVs define the vertex count, so they must come in pairs. Eight values make four
        // vertices, and triangles may then use the indices 0 to 3.
        if (uvCount % 2 != 0 || uvCount > kMaxVertexCount * 2) return Fail("Invalid uvs: ", mesh->name.c_str());
        const Json* triangles = Json_GetItem(map, "triangles");
        const Json* edges = Json_GetItem(map, "edges");
        // The UVs twice (as written and on the page), the triangles and the edges.
        const uint64_t bytes = uint64_t(uvCount) * 2 * sizeof(float) +
                               uint64_t(triangles != nullptr ? triangles->size : 0) * sizeof(uint16_t) +
                               uint64_t(edges != nullptr ? edges->size : 0) * sizeof(int32_t);
        // Charged before anything is copied. For 8 UV values, 6 triangle indices and no edges this
        // is 64 + 12 = 76 bytes; ReadVertices charges the vertex data separately.
        if (!SkeletonJson_Reserve(json_, bytes, mesh->name.c_str())) return false;
        for (const Json* v = uvs != nullptr ? uvs->child : nullptr; v != nullptr; v = v->next)
            mesh->regionUVs.push_back(v->floatValue);
        // There are two UV values and two coordinates per vertex, so the UV count also serves as
        // the expected vertex length.
        if (!ReadVertices(map, mesh, uvCount)) return false;
        const int32_t vertexCount = uvCount / 2;
        for (const Json* v = triangles != nullptr ? triangles->child : nullptr; v != nullptr; v = v->next) {
            if (v->intValue < 0 || v->intValue >= vertexCount) return Fail("Invalid triangles: ", mesh->name.c_str());
            mesh->triangles.push_back(uint16_t(v->intValue));
        }
        // Whole triangles only.
        mesh->triangles.resize(mesh->triangles.size() - mesh->triangles.size() % 3);
        MeshAttachment_UpdateUVs(mesh);
        mesh->hull = Json_GetInt(map, "hull", 0);
        if (edges != nullptr)
            for (const Json* v = edges->child; v != nullptr; v = v->next) mesh->edges.push_back(v->intValue);
        AttachmentLoader_ConfigureAttachment(json_->attachmentLoader, mesh);
        return true;
    }

    // Creates one attachment, fills it according to its kind and puts it into the skin. A local
    // unique_ptr owns it until then, so each early return frees it.
    bool ReadAttachment(Skin* skin, int32_t slotIndex, const Json* map) {
        // Three names fall back on one another. The member name is the key in the skin, the "name"
        // member defaults to that key, and "path" defaults to the name. A member "head" with the
        // name "images/head" is thus stored under "head" but has the path "images/head".
        const char* memberName = SkeletonJson_OrEmpty(map->name);
        const char* name = Json_GetString(map, "name", memberName);
        if (name == nullptr) name = memberName;
        const char* path = Json_GetString(map, "path", name);
        if (path == nullptr) path = name;
        const char* typeText = Json_GetString(map, "type", "region");
        int32_t type = -1;
        // The position in this table is the type number handed to the attachment loader, so the
        // order has to agree with the loader's numbering.
        static const char* const kTypeNames[] = {"region", "boundingbox", "mesh", "linkedmesh", "path"};
        for (int32_t i = 0; i < 5; ++i)
            if (typeText != nullptr && std::strcmp(typeText, kTypeNames[i]) == 0) type = i;
        if (type < 0) return Fail("Unknown attachment type: ", SkeletonJson_OrEmpty(typeText));

        AttachmentLoader* loader = json_->attachmentLoader;
        std::unique_ptr<Attachment> attachment(AttachmentLoader_CreateAttachment(loader, skin, type, name, path));
        // A null result has two meanings. If the loader left an error message the read fails with
        // it; if not, the attachment is left out and reading goes on.
        if (attachment == nullptr) {
            if (loader->errorMessage)
                return Fail(loader->errorMessage->c_str(), loader->errorValue ? loader->errorValue->c_str() : "");
            return true;
        }
        bool read = true;
        // Decided by the kind of the object the loader made, not by the requested type, because
        // the casts below depend on what the object really is.
        switch (attachment->kind) {
        case ATTACHMENT_REGION:
            read = ReadRegion(map, static_cast<RegionAttachment*>(attachment.get()), path);
            break;
        case ATTACHMENT_BOUNDING_BOX: {
            auto* box = static_cast<BoundingBoxAttachment*>(attachment.get());
            int32_t vertexCount = 0;
            read = ReadVertexCount(map, box, &vertexCount) && ReadVertices(map, box, vertexCount * 2);
            if (read) AttachmentLoader_ConfigureAttachment(loader, box);
            break;
        }
        case ATTACHMENT_MESH:
            read = ReadMesh(map, static_cast<MeshAttachment*>(attachment.get()), path, slotIndex);
            break;
        case ATTACHMENT_PATH:
            read = ReadPath(map, static_cast<PathAttachment*>(attachment.get()));
            break;
        default:
            break;
        }
        if (!read) {
            // A linked mesh listed before the failure must not outlive its attachment.
            if (!json_->linkedMeshes.empty() && json_->linkedMeshes.back().mesh == attachment.get())
                json_->linkedMeshes.pop_back();
            return false;
        }
        // Filed under the member name, not the attachment's own name, and this is the key by which
        // linked meshes find their parents. From here on the unique_ptr no longer owns the
        // attachment.
        Skin_AddAttachment(skin, slotIndex, memberName, attachment.release());
        return true;
    }

    bool ReadSkins() {
        const Json* skins = Json_GetItem(root_, "skins");
        for (const Json* skinMap = skins != nullptr ? skins->child : nullptr; skinMap != nullptr;
             skinMap = skinMap->next) {
            Skin* skin = Skin_Create(skinMap->name);
            data_->skins.push_back(skin);
            // Remembered for linked meshes that name no skin. If the text has no skin of this
            // name, such a mesh fails later with "Skin not found: ".
            if (std::strcmp(skin->name.c_str(), "default") == 0) data_->defaultSkin = skin;
            for (const Json* slotMap = skinMap->child; slotMap != nullptr; slotMap = slotMap->next) {
                const int32_t slotIndex = SkeletonData_FindSlotIndex(data_, slotMap->name);
                for (const Json* attachmentMap = slotMap->child; attachmentMap != nullptr;
                     attachmentMap = attachmentMap->next) {
                    if (!ReadAttachment(skin, slotIndex, attachmentMap)) return false;
                }
            }
        }
        return true;
    }

    // The parent is looked up under the same slot index as the linked mesh itself, in the named
    // skin or the default one. It must be a mesh, as the cast after the check relies on it.
    bool ResolveLinkedMeshes() {
        for (const LinkedMeshEntry& entry : json_->linkedMeshes) {
            const Skin* skin = entry.skin ? SkeletonData_FindSkin(data_, entry.skin->c_str()) : data_->defaultSkin;
            if (skin == nullptr) return Fail("Skin not found: ", entry.skin ? entry.skin->c_str() : "");
            Attachment* parent = Skin_GetAttachment(skin, entry.slotIndex, entry.parent.c_str());
            if (parent == nullptr || parent->kind != ATTACHMENT_MESH)
                return Fail("Parent mesh not found: ", entry.parent.c_str());
            auto* parentMesh = static_cast<MeshAttachment*>(parent);
            // A linked mesh costs only a few bytes of text but takes a copy of its parent's data,
            // so that copy is charged before it is made.
            if (!SkeletonJson_Reserve(json_, MeshAttachment_ParentCopyBytes(parentMesh), entry.mesh->name.c_str()))
                return false;
            MeshAttachment_SetParentMesh(entry.mesh, parentMesh);
            // Follows the joining to the parent, because a linked mesh read no UVs of its own.
            MeshAttachment_UpdateUVs(entry.mesh);
            AttachmentLoader_ConfigureAttachment(json_->attachmentLoader, entry.mesh);
        }
        // The entries have served their purpose, and their mesh pointers should not stay on the
        // reader.
        json_->linkedMeshes.clear();
        return true;
    }

    bool ReadEvents() {
        const Json* events = Json_GetItem(root_, "events");
        for (const Json* map = events != nullptr ? events->child : nullptr; map != nullptr; map = map->next) {
            EventData* event = EventData_Create(map->name);
            data_->events.push_back(event);
            event->intValue = Json_GetInt(map, "int", 0);
            event->floatValue = Json_GetFloat(map, "float", 0);
            // These three values are defaults of the event itself: 0, 0 and an empty text where
            // the data gives none.
            event->stringValue = SkeletonJson_OrEmpty(Json_GetString(map, "string", nullptr));
        }
        return true;
    }

    bool ReadAnimations() {
        const Json* animations = Json_GetItem(root_, "animations");
        for (const Json* map = animations != nullptr ? animations->child : nullptr; map != nullptr; map = map->next) {
            // Gets the data filled by all earlier steps, and a null result ends the whole read.
            // The animation joins the data only once it is complete.
            Animation* animation = SkeletonJson_ReadAnimation(json_, map, data_);
            if (animation == nullptr) return false;
            data_->animations.push_back(animation);
        }
        return true;
    }

    SkeletonJson* json_;
    Json* root_;
    SkeletonData* data_;
};

} // namespace

// Replaces any earlier error. The value is optional, and the joined text is cut before it is both
// stored and reported, so the two agree.
void SkeletonJson_SetError(SkeletonJson* json, const char* message, const char* value) {
    std::string text = SkeletonJson_OrEmpty(message);
    if (value != nullptr) text += value;
    if (text.size() > kMaxErrorLength) text.resize(kMaxErrorLength);
    json->error = text;
    Spine_ReportError(text.c_str());
}

bool SkeletonJson_Reserve(SkeletonJson* json, uint64_t bytes, const char* name) {
    // Compares with what is left instead of adding first, so a huge request cannot wrap around.
    // The total never exceeds the limit, which keeps the subtraction from going below zero. With
    // 100 MiB reserved, a request for 30 MiB is refused because 28 MiB remain, and the total stays
    // as it was.
    if (bytes > kSkeletonJsonMaxReserve - json->reserved) {
        SkeletonJson_SetError(json, "Skeleton data too large: ", name);
        return false;
    }
    json->reserved += bytes;
    return true;
}

float SkeletonJson_ToColor(const char* text, int32_t index) {
    // The length is checked before any indexing, so the pair at index * 2 always lies inside the
    // text.
    if (text == nullptr || std::strlen(text) != 8 || index < 0 || index > 3) return -1.0f;
    // For "ff8000ff" and index 1 the digits are 8 and 0, giving 128 and a result of about 0.502.
    const int32_t high = HexDigit(text[index * 2]), low = HexDigit(text[index * 2 + 1]);
    if (high < 0 || low < 0) return -1.0f;
    return float(high * 16 + low) / 255.0f;
}

SkeletonJson* SkeletonJson_Create(const Atlas* atlas) {
    auto* json = new SkeletonJson;
    json->attachmentLoader = AtlasAttachmentLoader_Create(atlas);
    // Marks the loader for disposal together with the reader. The flag is false by default, so a
    // reader set up with someone else's loader leaves that loader alone.
    json->ownsLoader = true;
    return json;
}

void SkeletonJson_Dispose(SkeletonJson* json) {
    if (json == nullptr) return;
    if (json->ownsLoader) AttachmentLoader_Dispose(json->attachmentLoader);
    delete json;
}

// A reader can be used again: error, queue and budget start afresh for each call. The scale and
// the loader are kept.
SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* json, const char* text, size_t length) {
    json->error.reset();
    json->linkedMeshes.clear();
    json->reserved = 0;
    if (text == nullptr || length > kSpineMaxFileBytes) {
        SkeletonJson_SetError(json, "Invalid skeleton JSON: ", "");
        return nullptr;
    }
    Json* root = Json_Create(text, length);
    if (root == nullptr) {
        const char* at = Json_GetError();
        // Quotes where parsing stopped. The copy is limited by the reported length, since text
        // given with a length need not end in a zero.
        const std::string rest = at != nullptr ? std::string(at, std::min(Json_GetErrorLength(), kMaxErrorLength)) : "";
        SkeletonJson_SetError(json, "Invalid skeleton JSON: ", rest.c_str());
        return nullptr;
    }
    // From here the tree belongs to this object, which disposes it on return, along with the data
    // if the read failed.
    SkeletonRead read(json, root);
    SkeletonData* data = read.Read();
    // A failed read can leave entries behind whose meshes are about to be freed with the data when
    // the function returns. Clearing them here keeps dangling pointers off the reader.
    json->linkedMeshes.clear();
    return data;
}

SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* json, const char* text) {
    // A null text gets length 0 only to avoid calling strlen on it; the call then refuses it as
    // invalid.
    return SkeletonJson_ReadSkeletonData(json, text, text != nullptr ? std::strlen(text) : 0);
}

SkeletonData* SkeletonJson_ReadSkeletonDataFile(SkeletonJson* json, const char* path) {
    int32_t length = 0;
    char* text = SpinePlatform_ReadFile(path, &length);
    // An empty file counts as unreadable. The check also keeps a negative length from turning into
    // a huge size_t below.
    if (text == nullptr || length <= 0) {
        Spine_Free(text);
        json->error.reset();
        SkeletonJson_SetError(json, "Unable to read skeleton file: ", SkeletonJson_OrEmpty(path));
        return nullptr;
    }
    SkeletonData* data = SkeletonJson_ReadSkeletonData(json, text, size_t(length));
    // The buffer belongs to this function and is released whether or not the read succeeded.
    Spine_Free(text);
    return data;
}

} // namespace spine
