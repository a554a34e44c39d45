// Bodies of instances: their making from fixture definitions, the 32 collision categories their
// objects share, overlap tests, and their destruction.
#include "core/Error_Runtime.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Table.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Gives instances their Box2D bodies and works out the filter bits of their fixtures. CreateBody
// checks the definition, resolves the object's category and packs its bits into the fixture's user
// data, then adds a fixture to the body the instance has or makes a body with a CPhysicsObject.
// Body and instance point at each other, through the body's user data and through physics_object,
// and destruction has to undo both links. The categories_ table is shared by the whole world: a
// new object can widen masks already in use, so RefreshCollisionFilters runs after a body is made.
const char* BodyObjectName(int32_t index) {
    const char* name = Object_Name(index);
    // A null passed to %s is undefined, so the messages get a fixed text instead.
    return name != nullptr ? name : "<undefined>";
}

// The partners of object k in the collision pairs: the other index of every entry holding k.
std::vector<int32_t> Partners(int32_t k) {
    // Pairs (3,5), (7,3) and (3,-1) give {5,7} for k = 3; an object paired with itself is its own
    // partner.
    std::vector<int32_t> partners;
    for (const CollisionPair& pair : ObjectLists_AllCollisionPairs()) {
        int32_t partner = -2;
        if (pair.first_index == k) {
            partner = pair.second_index;
        } else if (pair.second_index == k) {
            partner = pair.first_index;
        }
        // -2 is left when the entry does not hold k, -1 when its other side names no object.
        if (partner != -2 && partner != -1) partners.push_back(partner);
    }
    return partners;
}

// A circle of finite size, an edge of finite points: what the library can place. Polygons and
// chains are tested when their points are given to them.
bool ShapeIsFinite(const b2Shape* shape) {
    if (!std::isfinite(shape->m_radius)) {
        Physics_CheckFailed("b2IsValid(shape->m_radius)");
        return false;
    }
    // The type test comes first because the cast to b2CircleShape holds for circles alone.
    if (shape->GetType() == b2Shape::e_circle && !static_cast<const b2CircleShape*>(shape)->m_p.IsValid()) {
        Physics_CheckFailed("m_p.IsValid()");
        return false;
    }
    return true;
}

// A second chain over the same points in the other order: Box2D 2.4's chains stop bodies on one
// side only, and scripts expect a chain to stop them on both, as an edge does.
std::unique_ptr<b2ChainShape> ReversedChain(const b2ChainShape& chain, bool loop) {
    std::vector<b2Vec2> points(chain.m_vertices, chain.m_vertices + chain.m_count);
    if (loop && !points.empty()) points.pop_back(); // the closing vertex repeats the first
    // A loop A B C is stored as A B C A; without the closing A it reverses to C B A, and
    // CreateLoop closes it again itself.
    std::vector<b2Vec2> reversed(points.rbegin(), points.rend());
    auto twin = std::make_unique<b2ChainShape>();
    if (loop) {
        twin->CreateLoop(reversed.data(), static_cast<int32_t>(reversed.size()));
    } else {
        // The ghost vertices trade places: what followed the last point now precedes the first,
        // and the other way round.
        twin->CreateChain(reversed.data(), static_cast<int32_t>(reversed.size()), chain.m_nextVertex,
                          chain.m_prevVertex);
    }
    twin->m_radius = chain.m_radius;
    return twin;
}

// The fixture on the body, and its twin when the shape is a chain.
b2Fixture* MakeFixture(b2Body* body, const b2FixtureDef& def, const b2ChainShape* twinShape, b2Fixture** twin) {
    b2Fixture* fixture = body->CreateFixture(&def);
    if (twinShape != nullptr) {
        // The copy gives the twin the same friction, density and packed filter bits. A chain has
        // no mass in Box2D, so the twin adds none. CreateFixture clones the shape, so the caller
        // may let its own go afterwards.
        b2FixtureDef twinDef = def;
        twinDef.shape = twinShape;
        *twin = body->CreateFixture(&twinDef);
    }
    return fixture;
}

} // namespace

// The checks that can refuse run before the library is given anything, so a return of -1 leaves no
// half-made body or fixture behind.
int32_t CPhysicsWorld::CreateBody(CPhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY) {
    if (definition == nullptr || instance == nullptr) return -1;
    if (!definition->ApplyPoints(instance)) return -1;
    if (definition->Shape() == nullptr) {
        char message[512];
        std::snprintf(message, sizeof message, "No fixture shape data present for %s\n",
                      BodyObjectName(instance->object_index));
        Error_Display(message, true);
        return -1;
    }
    if (!ShapeIsFinite(definition->Shape()) || !PhysicsCheck_ShapeExtent(*definition->Shape())) return -1;
    CPhysicsObject* existing = Physics_ObjectOf(instance);
    // A body belongs to one world; an instance whose body lies in another is left alone.
    if (existing != nullptr && existing->world != this) return -1;

    // An object without collision partners, or one for which no slot is left, gets -1 and its
    // fixtures carry bits 0 and mask 0.
    const int32_t category = GetCollisionCategory(instance->object_index);
    PhysicsFilterBits bits{0, 0};
    if (category >= 0) bits = {categories_[category].bits, categories_[category].mask};
    // Worked on as a copy, so the shape, user data and friction set below do not reach the
    // definition.
    b2FixtureDef fixtureDef = definition->def;
    fixtureDef.shape = definition->Shape();
    fixtureDef.userData.pointer = PhysicsFilter_Pack(bits);
    // Written as a negation so that NaN is caught along with negative values; Box2D takes the
    // square root of the product of two frictions.
    if (!(fixtureDef.friction >= 0.0f)) fixtureDef.friction = 0.0f;
    const bool chain = definition->Kind() == PHYSICS_SHAPE_CHAIN;
    std::unique_ptr<b2ChainShape> twinShape;
    if (chain)
        twinShape = ReversedChain(*static_cast<const b2ChainShape*>(definition->Shape()), definition->chainClosed);

    // Only the fixture side of the definition counts here: the body keeps its type, damping,
    // position and angle, and the offsets are not used.
    if (existing != nullptr) {
        b2Body* body = existing->body;
        // The mass is checked over the fixtures already there plus the new one, before that one is
        // attached.
        std::vector<PhysicsMassPart> parts = PhysicsMass_Parts(body);
        parts.push_back({fixtureDef.shape, fixtureDef.density});
        if (!PhysicsCheck_BodyMass(parts, body->GetType(), body->IsFixedRotation())) return -1;
        b2Fixture* twin = nullptr;
        b2Fixture* fixture = MakeFixture(body, fixtureDef, twinShape.get(), &twin);
        return existing->AddFixture(fixture, twin);
    }

    b2BodyDef bodyDef;
    // Density decides first: a definition with density above 0 makes a dynamic body even when it
    // is marked kinematic.
    if (fixtureDef.density > 0.0f) {
        bodyDef.type = b2_dynamicBody;
    } else if (definition->kinematic) {
        bodyDef.type = b2_kinematicBody;
    } else {
        bodyDef.type = b2_staticBody;
    }
    // The sign turns over between script and library angles: an image_angle of 90 becomes about
    // -1.571 radians.
    const float angle = static_cast<float>(Physics_DegreesToRadians(-static_cast<double>(instance->image_angle)));
    float rx = offsetX, ry = offsetY;
    // The offset turns with the instance. With image_angle 90 and offset (10, 0), c is 0 and s is
    // -1, so (rx, ry) is (0, -10); an instance at (100, 50) with scale 0.1 then puts its body at
    // (10, 6) metres.
    if (offsetX != 0.0f || offsetY != 0.0f) {
        const float c = std::cos(angle), s = std::sin(angle);
        rx = offsetX * c - offsetY * s;
        ry = offsetY * c + offsetX * s;
    }
    bodyDef.position.Set((instance->x - rx) * scale_, (instance->y - ry) * scale_);
    bodyDef.angle = angle;
    bodyDef.linearDamping = definition->linearDamping;
    bodyDef.angularDamping = definition->angularDamping;
    bodyDef.allowSleep = true;
    bodyDef.awake = definition->awake;
    bodyDef.fixedRotation = false;
    bodyDef.bullet = false;
    bodyDef.enabled = true;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    bodyDef.gravityScale = 1.0f;
    // Box2D asserts on a position, angle or damping it cannot use, so the definition is tested
    // before CreateBody sees it.
    if (!PhysicsCheck_BodyDef(bodyDef)) return -1;
    if (!PhysicsCheck_BodyMass({{fixtureDef.shape, fixtureDef.density}}, bodyDef.type, false)) return -1;

    b2Body* body = world_->CreateBody(&bodyDef);
    b2Fixture* twin = nullptr;
    b2Fixture* fixture = MakeFixture(body, fixtureDef, twinShape.get(), &twin);
    // The object is held by a plain pointer in the instance until DestroyBody or
    // DestroyInstanceBodies deletes it.
    auto* object = new CPhysicsObject(this, body, category, offsetX, offsetY);
    instance->physics_object = object;
    const int32_t number = object->AddFixture(fixture, twin);
    // GetCollisionCategory may have added this object's bit to its partners' masks, while their
    // live fixtures still carry the old ones. The call follows the physics_object assignment
    // because the refresh finds objects through their instances.
    RefreshCollisionFilters();
    return number;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    if (object == nullptr) return;
    // Looked up first, since the body and its user data are gone once the world destroys it.
    CInstance* instance = Physics_InstanceOf(object->body);
    if (object->world == this && object->body != nullptr) {
        // A gear joint would be left holding a joint the body takes with it.
        std::vector<const b2Joint*> joints;
        // The joints are gathered before any gear is destroyed, because destroying joints changes
        // the edge list being walked.
        for (b2JointEdge* edge = object->body->GetJointList(); edge != nullptr; edge = edge->next)
            joints.push_back(edge->joint);
        for (const b2Joint* joint : joints) DestroyGearsUsing(joint);
        world_->DestroyBody(object->body);
        object->body = nullptr;
    }
    // An instance that already points at another physics object keeps that link.
    if (instance != nullptr && instance->physics_object == object) instance->physics_object = nullptr;
    delete object;
}

// The bodies themselves stay in the world; just the physics objects go and the links in both
// directions are cut.
void CPhysicsWorld::DestroyInstanceBodies() {
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_InstanceOf(body);
        CPhysicsObject* object = Physics_ObjectOf(instance);
        // Passes over bodies without an instance and bodies that their instance's physics object
        // does not name as its own.
        if (object == nullptr || object->body != body) continue;
        instance->physics_object = nullptr;
        delete object;
        body->GetUserData().pointer = 0;
    }
}

// Asks whether the first instance would touch the other if placed at x, y and angle; neither body
// is moved. These go into the transform as they are, so they must be metres and radians, not
// pixels and degrees.
bool CPhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) {
    CPhysicsObject* a = Physics_ObjectOf(instance);
    CPhysicsObject* b = Physics_ObjectOf(other);
    if (a == nullptr || b == nullptr) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    for (const b2Fixture* f = a->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        for (const b2Fixture* g = b->body->GetFixtureList(); g != nullptr; g = g->GetNext()) {
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, placed, b->body->GetTransform())) return true;
        }
    }
    return false;
}

// ---- collision categories ---------------------------------------------------------------------------------

int32_t CPhysicsWorld::GetCollisionCategory(int32_t objectIndex) {
    const std::vector<int32_t> partners = Partners(objectIndex);
    if (partners.empty()) return -1;
    const int32_t owner = FindCategoryOwner(objectIndex, static_cast<int32_t>(partners.size()));
    const int32_t slot = AssignCollisionCategory(owner);
    if (slot < 0) return -1;
    // The masks grow on both sides. If this object has slot 2 and its partner slot 0, slot 2's
    // mask gains 1 and slot 0's mask gains 4. A partner that owns no slot adds nothing.
    for (int32_t partner : partners) {
        for (int32_t j = 0; j < PHYSICS_CATEGORY_COUNT; ++j) {
            if (categories_[j].owner != partner) continue;
            categories_[slot].mask |= categories_[j].bits;
            categories_[j].mask |= categories_[slot].bits;
        }
    }
    return slot;
}

// Climbs to the furthest ancestor reached through parents with the same number of partners, so
// that a family shares one slot. Object 9 with 3 partners, parent 4 with 3 and grandparent 2 with
// 5 gives 4.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t objectIndex, int32_t partnerCount) {
    int32_t current = objectIndex;
    // A parent chain is never longer than the object table; a cycle ends the walk there.
    for (int32_t guard = Object_Count(); guard > 0; --guard) {
        const CObject* object = Object_Lookup(current);
        const int32_t parent = object != nullptr ? object->parent_index : -1;
        if (parent < 0 || parent >= OBJECT_INDEX_LIMIT || !Object_Exists(parent)) break;
        if (static_cast<int32_t>(Partners(parent).size()) != partnerCount) break;
        current = parent;
    }
    return current;
}

int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex) {
    // Existing owners are searched before free slots, so an object that has a slot is not given a
    // second one.
    for (int32_t slot = 0; slot < PHYSICS_CATEGORY_COUNT; ++slot)
        if (categories_[slot].owner == objectIndex) return slot;
    for (int32_t slot = 0; slot < PHYSICS_CATEGORY_COUNT; ++slot) {
        if (categories_[slot].owner != -1) continue;
        // Slot 5 gets bit 32. The shifted 1 is unsigned so that slot 31 can use the top bit; the
        // mask starts empty and GetCollisionCategory fills it.
        categories_[slot] = {objectIndex, uint32_t{1} << slot, 0};
        return slot;
    }
    char message[512];
    std::snprintf(message, sizeof message,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                  "collision overheads where possible.",
                  BodyObjectName(objectIndex));
    Error_ReportRuntime(message, false);
    return -1;
}

// Brings the filters of live fixtures in line with the table. Bodies without an instance's physics
// object or without a category are left as they are.
void CPhysicsWorld::RefreshCollisionFilters() {
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CPhysicsObject* object = Physics_ObjectOf(Physics_InstanceOf(body));
        if (object == nullptr || object->category < 0) continue;
        const PhysicsCollisionCategory& category = categories_[object->category];
        const PhysicsFilterBits bits{category.bits, category.mask};
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            // The library looks at a fixture's contacts again when its filter is set; one whose
            // bits did not change has nothing new to show it.
            if (fixture->GetUserData().pointer == PhysicsFilter_Pack(bits)) continue;
            // The group index is read back and handed over unchanged; just the bits and mask are
            // replaced.
            PhysicsFilter_Set(fixture, bits, fixture->GetFilterData().groupIndex);
        }
    }
}
