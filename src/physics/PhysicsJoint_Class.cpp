/*
 * Makes Box2D joints between two bodies, keeps a record of each under an integer id, and reads or
 * changes their settings by value code. A creation method scales the script's positions, has the
 * bodies and anchors checked, fills a library definition and passes it to PhysicsJoint_Create,
 * which files the record in one table shared by the worlds; the script gets the id, or -1. Later
 * calls find the record by id and cast its library joint by the recorded kind, so the kind must
 * match the type that was created. Gear joints point at the two joints they were made from, so
 * they have to be destroyed before either of those.
 */
#include "physics/PhysicsJoint_Class.h"

#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Units.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Two indexes over the same joints: byId owns the records, byJoint leads from a library pointer
// back to the id. Entries must enter and leave both together, as the library can reuse a freed
// address and a stale key would then name the wrong joint.
struct JointRecords {
    std::map<int32_t, std::unique_ptr<CPhysicsJoint>> byId;
    std::unordered_map<const b2Joint*, int32_t> byJoint;
};
// Built on first use, so it does not depend on the order in which other statics are constructed.
JointRecords& JointTable() {
    static JointRecords table;
    return table;
}
// Clearing the table leaves this counter alone, so an old id still held by a script cannot find a
// newer joint.
int32_t s_lastJointId = 0;

void Drop(int32_t id) {
    JointRecords& table = JointTable();
    auto found = table.byId.find(id);
    if (found == table.byId.end()) return;
    // The pointer entry goes first because its key is read from the record, which the next erase
    // frees. The library joint itself is left alone here.
    table.byJoint.erase(found->second->joint);
    table.byId.erase(found);
}

// Both bodies of a new joint are woken; a joint needs two bodies of one world, and anchors in it.
bool Ready(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b, std::initializer_list<b2Vec2> anchors = {}) {
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr) return false;
    // Anchors are checked before either body is touched, so a refused joint changes nothing.
    for (const b2Vec2& anchor : anchors)
        if (!PhysicsCheck_Coordinate(anchor)) return false;
    if (a->world != world || b->world != world) return false;
    // Bodies are compared, not objects. This is the one refusal here with its own report, given in
    // the words of the library's assert, which would otherwise stop the process.
    if (a->body == b->body) {
        Physics_CheckFailed("def->bodyA != def->bodyB");
        return false;
    }
    a->body->SetAwake(true);
    b->body->SetAwake(true);
    return true;
}

// Turns a failed creation, a null record, into the -1 that scripts receive.
int32_t IdOf(const CPhysicsJoint* record) {
    return record != nullptr ? record->id : -1;
}

bool FiniteLength(float length) {
    return std::isfinite(length);
}

// Limits a script gives lower above upper fail the library's check, which is reported; the
// record keeps them as given and the library gets them in order, the only order it takes (its
// failed check would end the process).
void ReportLimitOrder(float lower, float upper) {
    // Only reports; the callers put the pair in order themselves with min and max. Equal limits
    // pass.
    if (lower > upper) Physics_CheckFailed("lower <= upper");
}

// A distance joint is rigid at its rest length without a spring, and springy about it with one.
// False (nothing changed) for a spring too stiff to be a number.
bool ApplyDistanceSpring(CPhysicsJoint* record) {
    auto* joint = static_cast<b2DistanceJoint*>(record->joint);
    float stiffness, damping;
    if (!PhysicsSpring_Linear(record->frequency, record->dampingRatio, joint->GetBodyA(), joint->GetBodyB(), &stiffness,
                              &damping))
        return false;
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    const float length = joint->GetLength();
    // The maximum is opened before the minimum is set, because the library clamps a minimum to the
    // current maximum. For a rigid joint going from length 2 to 5, SetMinLength(5) would otherwise
    // be cut to 2, leaving a range of 2 to 5 instead of a fixed 5.
    joint->SetMaxLength(b2_maxFloat);
    if (stiffness > 0.0f) {
        // With a spring the joint may shorten and stretch freely, so the range runs from the
        // library's smallest length up to the largest float, and only the spring pulls it back to
        // the rest length.
        joint->SetMinLength(0.0f);
    } else {
        // Equal minimum and maximum make the joint a rod of exactly its rest length.
        joint->SetMinLength(length);
        joint->SetMaxLength(length);
    }
    return true;
}

// A wheel's spring along its axis, or a weld's turning one.
template <typename Joint>
bool ApplyStiffness(CPhysicsJoint* record, bool angular) {
    // The cast is unchecked, so the caller has to choose Joint by the record's kind, as
    // ApplySpring does.
    auto* joint = static_cast<Joint*>(record->joint);
    float stiffness, damping;
    const bool made = angular ? PhysicsSpring_Angular(record->frequency, record->dampingRatio, joint->GetBodyA(),
                                                      joint->GetBodyB(), &stiffness, &damping)
                              : PhysicsSpring_Linear(record->frequency, record->dampingRatio, joint->GetBodyA(),
                                                     joint->GetBodyB(), &stiffness, &damping);
    // Both numbers are ready before the joint is written, so a failure leaves its old spring in
    // place.
    if (!made) return false;
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    return true;
}

// The spring of a joint that has one, made again from the record's frequency and damping ratio.
bool ApplySpring(CPhysicsJoint* record) {
    if (record->kind == PHYSICS_JOINT_DISTANCE) return ApplyDistanceSpring(record);
    if (record->kind == PHYSICS_JOINT_WHEEL) return ApplyStiffness<b2WheelJoint>(record, false);
    if (record->kind == PHYSICS_JOINT_WELD) return ApplyStiffness<b2WeldJoint>(record, true);
    // A kind without a spring has nothing to apply, which counts as success. Ropes end here too:
    // they are library distance joints, but ApplyDistanceSpring would turn them into rods.
    return true;
}

float InverseStep(const CPhysicsWorld* world) {
    return world != nullptr && world->UpdateSpeed() > 0 ? static_cast<float>(world->UpdateSpeed()) : 0.0f;
}

} // namespace

// ---- the table --------------------------------------------------------------------------------------------

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind) {
    // Refused before the library sees it, since its assert on equal bodies would end the process.
    // Nothing is reported here; Ready and CreateGearJoint report it before they get this far.
    if (world == nullptr || def.bodyA == def.bodyB) return nullptr;
    b2Joint* joint = world->World()->CreateJoint(&def);
    // The library gives no joint while its world is locked in the middle of a step. No id has been
    // used up at this point.
    if (joint == nullptr) return nullptr;
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = world;
    record->joint = joint;
    record->id = ++s_lastJointId;
    record->kind = kind;
    // Taken before the move below empties `record`. The pointer stays good as the table grows,
    // because the map holds the record by pointer, and ends when the record is dropped.
    CPhysicsJoint* made = record.get();
    JointTable().byJoint[joint] = made->id;
    JointTable().byId[made->id] = std::move(record);
    return made;
}

// Null for an id that was never given out or whose joint is gone. The table keeps ownership, so
// callers must not hold the pointer across a deletion of that joint.
CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = JointTable().byId.find(id);
    return found != JointTable().byId.end() ? found->second.get() : nullptr;
}

// Only the address is compared; nothing is read through the pointer.
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
    auto found = JointTable().byJoint.find(joint);
    return found != JointTable().byJoint.end() ? PhysicsJoint_Find(found->second) : nullptr;
}

bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id) {
    CPhysicsJoint* record = PhysicsJoint_Find(id);
    if (record == nullptr) return false;
    // A joint is destroyed by the world that holds it, whichever world was asked.
    CPhysicsWorld* owner = record->world != nullptr ? record->world : world;
    // Copied out because Drop frees the record before the library joint is destroyed.
    b2Joint* joint = record->joint;
    // Must come before DestroyJoint: a gear keeps plain pointers to its two joints and would be
    // left with a dangling one.
    owner->DestroyGearsUsing(joint);
    Drop(id);
    owner->World()->DestroyJoint(joint);
    return true;
}

// A pointer with no record is ignored, so a joint that was never filed may be passed.
void PhysicsJoint_Forget(const b2Joint* joint) {
    auto found = JointTable().byJoint.find(joint);
    if (found != JointTable().byJoint.end()) Drop(found->second);
}

void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    // Ids are gathered first, since Drop erases from the map being walked and would invalidate the
    // loop's iterator.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : JointTable().byId)
        if (record->world == world) ids.push_back(id);
    for (int32_t id : ids) Drop(id);
}

void PhysicsJointHash_DeleteAll() {
    JointTable().byId.clear();
    JointTable().byJoint.clear();
}

// Counts the joints of every world together, gears included.
int32_t PhysicsJoint_Count() {
    return static_cast<int32_t>(JointTable().byId.size());
}

// ---- creation ---------------------------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                                           bool collide) {
    // Script units times scale_ give metres: with a scale of 0.1, a script x of 50 becomes 5.
    const b2Vec2 anchorA(ax * scale_, ay * scale_), anchorB(bx * scale_, by * scale_);
    if (!Ready(this, a, b, {anchorA, anchorB})) return -1;
    b2DistanceJointDef def;
    // Initialize turns the world anchors into body-local ones and takes their present distance as
    // the rest length: anchors at (0, 0) and (3, 4) metres give 5.
    def.Initialize(a->body, b->body, anchorA, anchorB);
    // Starts as a rigid rod, matching the record's default frequency of 0. A spring comes later,
    // when PhysicsJoint_SetValue sets a frequency.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_DISTANCE));
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                                       float maxLength, bool collide) {
    const b2Vec2 anchorA(ax * scale_, ay * scale_), anchorB(bx * scale_, by * scale_);
    if (!Ready(this, a, b, {anchorA, anchorB})) return -1;
    b2DistanceJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // Local anchors are worked out by hand because Initialize would also fix the length to the
    // present distance between them, and a rope must be free to go slack.
    def.localAnchorA = a->body->GetLocalPoint(anchorA);
    def.localAnchorB = b->body->GetLocalPoint(anchorB);
    // A rope: no spring, free up to its maximum length.
    def.maxLength = maxLength * scale_;
    def.minLength = 0.0f;
    // With zero stiffness nothing pulls towards this length; only the maximum acts.
    def.length = def.maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    // Filed as a rope although the library type is a distance joint. The kind is what lets the
    // maximum-length code answer and keeps the distance-only codes away from it.
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_ROPE));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower,
                                           float upper, bool limit, float maxTorque, float speed, bool motor,
                                           bool collide) {
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Ready(this, a, b, {anchor})) return -1;
    b2RevoluteJointDef def;
    def.Initialize(a->body, b->body, anchor);
    // Limits are in radians here. A lower of 1.0 with an upper of -0.5 is reported, and the joint
    // then gets -0.5 to 1.0.
    ReportLimitOrder(lower, upper);
    def.lowerAngle = std::min(lower, upper);
    def.upperAngle = std::max(lower, upper);
    def.enableLimit = limit;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, def, PHYSICS_JOINT_REVOLUTE);
    // The limits are kept in the script's own order so that a later change of one side is paired
    // with the right other side. Given lower 2 and upper 1, setting upper to 3 yields 2 to 3; from
    // the ordered pair it would be 1 to 3.
    if (record != nullptr) {
        record->lowerAngle = lower;
        record->upperAngle = upper;
    }
    return IdOf(record);
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lower, float upper, bool limit, float maxForce,
                                            float speed, bool motor, bool collide) {
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Ready(this, a, b, {anchor})) return -1;
    b2PrismaticJointDef def;
    // The axis is a direction, so it is not scaled as the anchor is.
    def.Initialize(a->body, b->body, anchor, b2Vec2(axisX, axisY));
    ReportLimitOrder(lower, upper);
    // Unlike angles, these limits are lengths and need scaling: 100 and -100 at a scale of 0.1
    // become -10 to 10 metres. The record does not keep them.
    def.lowerTranslation = std::min(lower, upper) * scale_;
    def.upperTranslation = std::max(lower, upper) * scale_;
    def.enableLimit = limit;
    def.maxMotorForce = maxForce;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_PRISMATIC));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy,
                                         float groundBx, float groundBy, float localAx, float localAy, float localBx,
                                         float localBy, float ratio, bool collide) {
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // small and negative ratios.
    if (!(ratio > b2_epsilon)) {
        Physics_CheckFailed("ratio > b2_epsilon");
        return -1;
    }
    const b2Vec2 groundA(groundAx * scale_, groundAy * scale_), groundB(groundBx * scale_, groundBy * scale_);
    // Ready makes the same check, but the world points below need both bodies before Ready can be
    // called.
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr) return -1;
    // World positions are worked out so that Ready can check where the local anchors really fall.
    const b2Vec2 worldA = a->body->GetWorldPoint(b2Vec2(localAx, localAy));
    const b2Vec2 worldB = b->body->GetWorldPoint(b2Vec2(localBx, localBy));
    if (!Ready(this, a, b, {groundA, groundB, worldA, worldB})) return -1;
    b2PulleyJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    def.groundAnchorA = groundA;
    def.groundAnchorB = groundB;
    def.localAnchorA.Set(localAx, localAy);
    def.localAnchorB.Set(localBx, localBy);
    // The present rope lengths fix the sum the pulley keeps, lengthA + ratio * lengthB. With
    // lengths 3 and 4 and a ratio of 2 the sum is 11, so when side A shortens to 1, side B grows
    // to 5.
    def.lengthA = (a->body->GetWorldPoint(def.localAnchorA) - def.groundAnchorA).Length();
    def.lengthB = (b->body->GetWorldPoint(def.localAnchorB) - def.groundAnchorB).Length();
    def.ratio = ratio;
    def.collideConnected = collide;
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_PULLEY));
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, bool motor, float maxTorque, float speed, float frequency,
                                        float dampingRatio, bool collide) {
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Ready(this, a, b, {anchor})) return -1;
    b2WheelJointDef def;
    def.Initialize(a->body, b->body, anchor, b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, def, PHYSICS_JOINT_WHEEL);
    if (record == nullptr) return -1;
    // Stored before ApplySpring, which reads both values from the record and not from the
    // definition.
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    // The joint already exists by now, so a spring that cannot be made means deleting it again.
    // The script sees -1, and the id stays used.
    if (!ApplySpring(record)) {
        PhysicsJoint_Delete(this, record->id);
        return -1;
    }
    return record->id;
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceDegrees,
                                       float frequency, float dampingRatio, bool collide) {
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Ready(this, a, b, {anchor})) return -1;
    b2WeldJointDef def;
    def.Initialize(a->body, b->body, anchor);
    // Set after Initialize, which fills in the bodies' present angle difference. The sign is
    // turned because script angles run the other way from the library's: 90 degrees becomes about
    // -1.571 radians.
    def.referenceAngle = static_cast<float>(Physics_DegreesToRadians(-static_cast<double>(referenceDegrees)));
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, def, PHYSICS_JOINT_WELD);
    if (record == nullptr) return -1;
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    if (!ApplySpring(record)) {
        PhysicsJoint_Delete(this, record->id);
        return -1;
    }
    return record->id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                           float maxTorque, bool collide) {
    // Both maximums are tested before Ready, so a refused joint wakes no body. The negated form
    // refuses NaN as well as negatives.
    if (!(maxForce >= 0.0f)) {
        Physics_CheckFailed("b2IsValid(force) && force >= 0.0f");
        return -1;
    }
    if (!(maxTorque >= 0.0f)) {
        Physics_CheckFailed("b2IsValid(torque) && torque >= 0.0f");
        return -1;
    }
    const b2Vec2 anchor(x * scale_, y * scale_);
    if (!Ready(this, a, b, {anchor})) return -1;
    b2FrictionJointDef def;
    def.Initialize(a->body, b->body, anchor);
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_FRICTION));
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2,
                                       float ratio) {
    CPhysicsJoint* first = PhysicsJoint_Find(joint1);
    CPhysicsJoint* second = PhysicsJoint_Find(joint2);
    // The two objects only have to be given; the bodies that are joined come from the two joints.
    if (first == nullptr || second == nullptr || a == nullptr || b == nullptr) return -1;
    // The library builds gears only from revolute and prismatic joints, and both must live in this
    // world, whose joint list is searched when gears are removed.
    auto suitable = [this](const CPhysicsJoint* record) {
        return record->world == this &&
               (record->kind == PHYSICS_JOINT_REVOLUTE || record->kind == PHYSICS_JOINT_PRISMATIC);
    };
    if (!suitable(first) || !suitable(second)) return -1;
    b2GearJointDef def;
    def.joint1 = first->joint;
    def.joint2 = second->joint;
    def.ratio = ratio;
    // The library moves the second bodies of the two joints; the joint must hang on those bodies,
    // or the library's lists of them would go wrong when it is destroyed.
    def.bodyA = first->joint->GetBodyB();
    def.bodyB = second->joint->GetBodyB();
    def.collideConnected = false;
    // Reached when the same joint is given twice, or when two joints share their second body.
    if (def.bodyA == def.bodyB) {
        Physics_CheckFailed("def->bodyA != def->bodyB");
        return -1;
    }
    // Ready is not used for gears, so the waking it does is repeated here.
    def.bodyA->SetAwake(true);
    def.bodyB->SetAwake(true);
    return IdOf(PhysicsJoint_Create(this, def, PHYSICS_JOINT_GEAR));
}

bool CPhysicsWorld::DeleteJoint(int32_t id) {
    return PhysicsJoint_Delete(this, id);
}

void CPhysicsWorld::DeleteAllJoints() {
    // Ids first: deleting a joint takes the gear joints made from it along.
    std::vector<int32_t> ids;
    // Walks the library's list instead of the table, which limits the work to this world. Joints
    // without a record are passed over and stay in the world.
    for (b2Joint* joint = world_->GetJointList(); joint != nullptr; joint = joint->GetNext()) {
        if (const CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint)) ids.push_back(record->id);
    }
    for (int32_t id : ids) {
        // A gear's id may be gone by its turn if one of its joints was deleted earlier in this
        // loop.
        if (PhysicsJoint_Find(id) != nullptr) DeleteJoint(id);
    }
}

void CPhysicsWorld::DestroyGearsUsing(const b2Joint* joint) {
    // A gear is never made from another gear, so there is nothing to search for.
    if (joint == nullptr || joint->GetType() == e_gearJoint) return;
    // Collected first because destroying a joint frees the node the walk needs for GetNext.
    std::vector<b2Joint*> gears;
    for (b2Joint* candidate = world_->GetJointList(); candidate != nullptr; candidate = candidate->GetNext()) {
        if (candidate->GetType() != e_gearJoint) continue;
        auto* gear = static_cast<b2GearJoint*>(candidate);
        if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(candidate);
    }
    for (b2Joint* gear : gears) {
        // Dropped by hand because DestroyJoint on the world knows nothing of the table, and the
        // gear's id would go on leading to a freed joint.
        PhysicsJoint_Forget(gear);
        world_->DestroyJoint(gear);
    }
}

// ---- values -------------------------------------------------------------------------------------------------

void PhysicsJoint_EnableMotor(CPhysicsJoint* record, bool on) {
    b2Joint* joint = record->joint;
    switch (record->kind) {
    case PHYSICS_JOINT_REVOLUTE:
        static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on);
        break;
    case PHYSICS_JOINT_PRISMATIC:
        static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on);
        break;
    case PHYSICS_JOINT_WHEEL:
        static_cast<b2WheelJoint*>(joint)->EnableMotor(on);
        break;
    default:
        // Kinds without a motor leave here, so their bodies are not woken.
        return;
    }
    // Wakes the bodies even if the motor was already in that state, a case in which the library's
    // own call leaves them asleep.
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

float PhysicsJoint_GetValue(const CPhysicsJoint* record, int32_t code) {
    const CPhysicsWorld* current = Physics_CurrentWorld();
    const CPhysicsWorld* own = record->world;
    // Lengths are read in the units of the current world when there is one, otherwise in those of
    // the joint's own world. At a scale of 0.1, 5 metres read as 50.
    const float scale = current != nullptr ? current->Scale() : own->Scale();
    b2Joint* joint = record->joint;
    const PhysicsJointKind kind = record->kind;
    // The library's forces and torques come from impulses times the steps per second.
    const float roomRate = InverseStep(current != nullptr ? current : own);
    // Motor torque and force use the joint's own world, while reactions use the current one. With
    // the current world at 60 steps and the joint's at 30, an impulse of 0.5 reads as 30 for a
    // reaction and 15 for a motor.
    const float jointRate = InverseStep(own);
    switch (code) {
    // Anchors and reactions are answered for every kind, through the library's base class. The
    // codes after them depend on the kind and give 0 where it does not fit, so a 0 alone does not
    // show that the joint has the value.
    case PHYSICS_JOINT_ANCHOR_1_X:
        return joint->GetAnchorA().x / scale;
    case PHYSICS_JOINT_ANCHOR_1_Y:
        return joint->GetAnchorA().y / scale;
    case PHYSICS_JOINT_ANCHOR_2_X:
        return joint->GetAnchorB().x / scale;
    case PHYSICS_JOINT_ANCHOR_2_Y:
        return joint->GetAnchorB().y / scale;
    case PHYSICS_JOINT_REACTION_FORCE_X:
        return joint->GetReactionForce(roomRate).x;
    case PHYSICS_JOINT_REACTION_FORCE_Y:
        return joint->GetReactionForce(roomRate).y;
    case PHYSICS_JOINT_REACTION_TORQUE:
        return joint->GetReactionTorque(roomRate);
    case PHYSICS_JOINT_MOTOR_SPEED:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<b2RevoluteJoint*>(joint)->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<b2PrismaticJoint*>(joint)->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<b2WheelJoint*>(joint)->GetMotorSpeed();
        return 0.0f;
    case PHYSICS_JOINT_ANGLE:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<b2RevoluteJoint*>(joint)->GetJointAngle();
        // For a weld this is the angle fixed at creation, not how far the bodies are turned now.
        // Both angles are in radians, while the limit codes answer in degrees.
        if (kind == PHYSICS_JOINT_WELD) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0f;
    case PHYSICS_JOINT_MOTOR_TORQUE:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<b2RevoluteJoint*>(joint)->GetMotorTorque(jointRate);
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<b2WheelJoint*>(joint)->GetMotorTorque(jointRate);
        return 0.0f;
    case PHYSICS_JOINT_MAX_MOTOR_TORQUE:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<b2RevoluteJoint*>(joint)->GetMaxMotorTorque();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<b2WheelJoint*>(joint)->GetMaxMotorTorque();
        return 0.0f;
    case PHYSICS_JOINT_TRANSLATION:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return static_cast<b2PrismaticJoint*>(joint)->GetJointTranslation() / scale;
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<b2WheelJoint*>(joint)->GetJointTranslation() / scale;
        return 0.0f;
    case PHYSICS_JOINT_SPEED:
        // Two quantities share this code: speed along the axis for a prismatic joint, turning
        // speed for a wheel.
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<b2PrismaticJoint*>(joint)->GetJointSpeed();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<b2WheelJoint*>(joint)->GetJointAngularSpeed();
        return 0.0f;
    case PHYSICS_JOINT_MOTOR_FORCE:
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<b2PrismaticJoint*>(joint)->GetMotorForce(jointRate);
        return 0.0f;
    case PHYSICS_JOINT_MAX_MOTOR_FORCE:
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<b2PrismaticJoint*>(joint)->GetMaxMotorForce();
        return 0.0f;
    case PHYSICS_JOINT_LENGTH_1:
        // The rest length of a distance joint and the starting rope length of a pulley, not the
        // distance at this moment.
        if (kind == PHYSICS_JOINT_DISTANCE) return static_cast<b2DistanceJoint*>(joint)->GetLength() / scale;
        if (kind == PHYSICS_JOINT_PULLEY) return static_cast<b2PulleyJoint*>(joint)->GetLengthA() / scale;
        return 0.0f;
    case PHYSICS_JOINT_LENGTH_2:
        if (kind == PHYSICS_JOINT_PULLEY) return static_cast<b2PulleyJoint*>(joint)->GetLengthB() / scale;
        return 0.0f;
    case PHYSICS_JOINT_DAMPING_RATIO:
        if (kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD)
            return record->dampingRatio;
        return 0.0f;
    case PHYSICS_JOINT_FREQUENCY:
        if (kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD)
            return record->frequency;
        return 0.0f;
    case PHYSICS_JOINT_LOWER_ANGLE:
        // Read from the record, so a script gets back its own lower limit even when it lies above
        // the upper one and the library holds them swapped.
        return kind == PHYSICS_JOINT_REVOLUTE ? static_cast<float>(Physics_RadiansToDegrees(record->lowerAngle)) : 0.0f;
    case PHYSICS_JOINT_UPPER_ANGLE:
        return kind == PHYSICS_JOINT_REVOLUTE ? static_cast<float>(Physics_RadiansToDegrees(record->upperAngle)) : 0.0f;
    case PHYSICS_JOINT_LIMIT_ENABLED:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<b2RevoluteJoint*>(joint)->IsLimitEnabled() ? 1.0f : 0.0f;
        return 0.0f;
    case PHYSICS_JOINT_MAX_LENGTH:
        if (kind == PHYSICS_JOINT_ROPE) return static_cast<b2DistanceJoint*>(joint)->GetMaxLength() / scale;
        return 0.0f;
    case PHYSICS_JOINT_MAX_TORQUE:
        if (kind == PHYSICS_JOINT_FRICTION) return static_cast<b2FrictionJoint*>(joint)->GetMaxTorque();
        return 0.0f;
    case PHYSICS_JOINT_MAX_FORCE:
        if (kind == PHYSICS_JOINT_FRICTION) return static_cast<b2FrictionJoint*>(joint)->GetMaxForce();
        return 0.0f;
    default:
        return 0.0f;
    }
}

void PhysicsJoint_SetValue(CPhysicsJoint* record, int32_t code, float value) {
    // NaN and infinities stop here for every code, before the record or the joint is touched.
    if (!std::isfinite(value)) return;
    b2Joint* joint = record->joint;
    const PhysicsJointKind kind = record->kind;
    switch (code) {
    case PHYSICS_JOINT_MOTOR_SPEED:
        // Tested before the waking below, so a kind without a motor leaves its bodies asleep.
        if (kind != PHYSICS_JOINT_REVOLUTE && kind != PHYSICS_JOINT_PRISMATIC && kind != PHYSICS_JOINT_WHEEL) return;
        joint->GetBodyA()->SetAwake(true);
        joint->GetBodyB()->SetAwake(true);
        if (kind == PHYSICS_JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(value);
        if (kind == PHYSICS_JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        if (kind == PHYSICS_JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        return;
    case PHYSICS_JOINT_MAX_MOTOR_TORQUE:
        if (kind == PHYSICS_JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(value);
        if (kind == PHYSICS_JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        return;
    case PHYSICS_JOINT_MAX_MOTOR_FORCE:
        if (kind == PHYSICS_JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        return;
    case PHYSICS_JOINT_LENGTH_1:
        if (kind == PHYSICS_JOINT_DISTANCE) {
            static_cast<b2DistanceJoint*>(joint)->SetLength(value);
            // The minimum and maximum still hold the old length at this point, and a rigid joint
            // would stay at it. Applying the spring again moves both to the new one.
            ApplyDistanceSpring(record);
        }
        return;
    case PHYSICS_JOINT_DAMPING_RATIO:
    case PHYSICS_JOINT_FREQUENCY: {
        if (kind != PHYSICS_JOINT_DISTANCE && kind != PHYSICS_JOINT_WHEEL && kind != PHYSICS_JOINT_WELD) return;
        // Stiffness and damping are made from the two values together, so the old pair is kept and
        // put back on failure; the record then still describes the spring the joint has.
        const float frequency = record->frequency, ratio = record->dampingRatio;
        if (code == PHYSICS_JOINT_FREQUENCY) {
            record->frequency = value;
        } else {
            record->dampingRatio = value;
        }
        // A spring too stiff to be a number leaves the joint as it was.
        if (!ApplySpring(record)) {
            record->frequency = frequency;
            record->dampingRatio = ratio;
        }
        return;
    }
    case PHYSICS_JOINT_LOWER_ANGLE:
    case PHYSICS_JOINT_UPPER_ANGLE: {
        if (kind != PHYSICS_JOINT_REVOLUTE) return;
        // Scripts give limits in degrees here and the record holds radians: 90 becomes about
        // 1.571.
        const float radians = static_cast<float>(Physics_DegreesToRadians(value));
        if (code == PHYSICS_JOINT_LOWER_ANGLE) {
            record->lowerAngle = radians;
        } else {
            record->upperAngle = radians;
        }
        // The new side is compared with the other as it stands, so the order of two calls matters.
        // Moving limits of 0 and 10 to 20 and 30 reports a failure if lower is set first, since 20
        // > 10, but not if upper is.
        ReportLimitOrder(record->lowerAngle, record->upperAngle);
        static_cast<b2RevoluteJoint*>(joint)->SetLimits(std::min(record->lowerAngle, record->upperAngle),
                                                        std::max(record->lowerAngle, record->upperAngle));
        return;
    }
    case PHYSICS_JOINT_LIMIT_ENABLED:
        // The value acts as a switch: 1 turns the limit on, while 0 and 0.5 turn it off.
        if (kind == PHYSICS_JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->EnableLimit(value > 0.5f);
        return;
    case PHYSICS_JOINT_MAX_LENGTH:
        if (kind == PHYSICS_JOINT_ROPE && FiniteLength(value))
            static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        return;
    case PHYSICS_JOINT_MAX_TORQUE:
        if (kind != PHYSICS_JOINT_FRICTION) return;
        // Only negatives are left to refuse, as NaN was stopped at the top. Zero is accepted and
        // removes the resistance to turning.
        if (!(value >= 0.0f)) {
            Physics_CheckFailed("b2IsValid(torque) && torque >= 0.0f");
            return;
        }
        static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        return;
    case PHYSICS_JOINT_MAX_FORCE:
        if (kind != PHYSICS_JOINT_FRICTION) return;
        if (!(value >= 0.0f)) {
            Physics_CheckFailed("b2IsValid(force) && force >= 0.0f");
            return;
        }
        static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        return;
    default:
        // Codes that can only be read, such as anchors, reactions and the joint angle, end here
        // and change nothing.
        return;
    }
}
