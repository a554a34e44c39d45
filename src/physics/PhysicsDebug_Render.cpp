/*
 * Draws physics shapes, joints and markers as 2D primitives, converting the library's metres to
 * room pixels by a single factor. For the whole world, DrawDebug sets the drawing bits and the
 * library calls back into the renderer's Draw methods. A single physics object instead walks its
 * own fixtures and joints and draws them directly, in whatever colour is current.
 */
#include "physics/PhysicsDebug_Render.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_Primitive.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps 0.5 to 128 and 1.0 to 256, which is cut to 255. The negated test sends NaN to 0 along with
// zero and negative values, before the conversion to an integer.
int32_t ColourByte(float component) {
    const float scaled = component * 256.0f;
    if (!(scaled > 0.0f)) return 0;
    return std::min(255, static_cast<int32_t>(scaled));
}

void SetColour(const b2Color& colour) {
    GR_Draw_SetColour(PhysicsDebug_Colour(colour));
}

} // namespace

// Translates bit by bit because the two sets of flags are numbered independently. The OBB and
// core-shape flags have no branch here and select nothing.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags) {
    uint32_t flags = 0;
    if ((scriptFlags & PHYSICS_DEBUG_SHAPES) != 0) flags |= b2Draw::e_shapeBit;
    if ((scriptFlags & PHYSICS_DEBUG_JOINTS) != 0) flags |= b2Draw::e_jointBit;
    if ((scriptFlags & PHYSICS_DEBUG_COMS) != 0) flags |= b2Draw::e_centerOfMassBit;
    if ((scriptFlags & PHYSICS_DEBUG_AABB) != 0) flags |= b2Draw::e_aabbBit;
    if ((scriptFlags & PHYSICS_DEBUG_COLLISION_PAIRS) != 0) flags |= b2Draw::e_pairBit;
    return flags;
}

uint32_t PhysicsDebug_Colour(const b2Color& colour) {
    return GR_MakeColour(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b));
}

float CPhysicsDebugRender::Factor() const {
    return 1.0f / world_->Scale();
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    SetColour(colour);
    const float k = Factor();
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = vertices[i];
        // The remainder closes the outline: with 4 vertices the last edge runs from vertex 3 back
        // to vertex 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    SetColour(colour);
    if (count < 3) return;
    const float k = Factor();
    // Splits the polygon into a fan around vertex 0, which is enough because the library's
    // polygons are convex: 5 vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 0; i + 2 < count; ++i) {
        GR_Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i + 1].x * k, vertices[i + 1].y * k,
                         vertices[i + 2].x * k, vertices[i + 2].y * k, 0);
    }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    SetColour(colour);
    const float k = Factor();
    // The primitive takes a bounding box, so centre and radius become two corners. The last
    // argument of 1 asks for an outline, where DrawSolidCircle passes 0 to fill.
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                    1);
}

// The axis is left unnamed and unused, so a filled circle does not show its rotation.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    SetColour(colour);
    const float k = Factor();
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                    0);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    SetColour(colour);
    const float k = Factor();
    GR_Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

// Shows a body's frame as two lines of 0.4 metres from its origin: the local x axis (c, s) in red
// and the local y axis (-s, c) in blue.
void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
    const float k = Factor();
    const b2Vec2& p = xf.p;
    const float c = xf.q.c, s = xf.q.s;
    GR_Draw_SetColour(GR_MakeColour(255, 0, 0));
    GR_Draw_Line(p.x * k, p.y * k, (p.x + 0.4f * c) * k, (p.y + 0.4f * s) * k);
    GR_Draw_SetColour(GR_MakeColour(0, 0, 255));
    GR_Draw_Line(p.x * k, p.y * k, (p.x - 0.4f * s) * k, (p.y + 0.4f * c) * k);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    SetColour(colour);
    const float k = Factor();
    // The size is already in pixels, so only the centre is scaled: a size of 5 reaches 2.5 pixels
    // to each side at any world scale.
    const float half = 0.5f * size;
    GR_Draw_Rectangle(p.x * k - half, p.y * k - half, p.x * k + half, p.y * k + half, 0);
}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4],
                                        int32_t count) {
    const float k = Factor();
    for (int32_t i = 0; i < count; ++i) {
        // Without a colour array the particles take the current drawing colour. The fourth byte of
        // each entry is not used.
        if (colours != nullptr) GR_Draw_SetColour(GR_MakeColour(colours[i][0], colours[i][1], colours[i][2]));
        GR_Draw_Ellipse((centres[i].x - radius) * k, (centres[i].y - radius) * k, (centres[i].x + radius) * k,
                        (centres[i].y + radius) * k, 1);
    }
}

// ---- the world and one object ------------------------------------------------------------------------

void CPhysicsWorld::DrawDebug(uint32_t flags) {
    // The bits hold only for this one call; they go back to 0 afterwards, so a later library draw
    // shows nothing until flags are set again.
    debugRender_->SetFlags(PhysicsDebug_LibraryFlags(flags));
    world_->DebugDraw();
    debugRender_->SetFlags(0);
}

// The factor is in pixels per metre, as Factor gives it. No colour is set here, so the caller's
// current one applies.
void CPhysicsObject::DrawDebug(float factor) const {
    if (body == nullptr) return;
    const float k = factor;
    const b2Vec2 at = body->GetPosition();
    const float a = body->GetAngle();
    const float c = std::cos(a), s = std::sin(a);
    // Circles and polygons are drawn; a fixture of another shape type is passed over.
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const float r = shape->m_radius;
            GR_Draw_Ellipse((at.x - r) * k, (at.y - r) * k, (at.x + r) * k, (at.y + r) * k, 1);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 count = polygon->m_count;
            for (int32 i = 0; i < count; ++i) {
                const b2Vec2& p = polygon->m_vertices[i];
                const b2Vec2& q = polygon->m_vertices[(i + 1) % count];
                // Vertices are stored relative to the body, so each is turned by the body's angle
                // and then moved to its position before scaling. At 90 degrees the vertex (1, 0)
                // lands one metre along y from the body.
                GR_Draw_Line((p.x * c - p.y * s + at.x) * k, (p.y * c + p.x * s + at.y) * k,
                             (q.x * c - q.y * s + at.x) * k, (q.y * c + q.x * s + at.y) * k);
            }
        }
    }
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
        // The kind kept in the joint's own record comes first; a joint without a record is judged
        // by the library's type number.
        const int32_t kind = record != nullptr ? record->kind : static_cast<int32_t>(joint->GetType());
        const b2Vec2 anchorA = joint->GetAnchorA(), anchorB = joint->GetAnchorB();
        switch (kind) {
        case PHYSICS_JOINT_REVOLUTE: {
            const float x = anchorA.x * k, y = anchorA.y * k;
            // The arms of the cross are fixed in pixels, 2 each way from the anchor, so it keeps
            // its size at any scale.
            GR_Draw_Line(x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f);
            GR_Draw_Line(x - 2.0f, y + 2.0f, x + 2.0f, y - 2.0f);
            break;
        }
        case PHYSICS_JOINT_PRISMATIC:
            // Joins the anchor on the joint's first body to the position of the body being drawn,
            // which may be either of the two.
            GR_Draw_Line(anchorA.x * k, anchorA.y * k, at.x * k, at.y * k);
            break;
        case PHYSICS_JOINT_DISTANCE:
            GR_Draw_Line(anchorA.x * k, anchorA.y * k, anchorB.x * k, anchorB.y * k);
            break;
        case PHYSICS_JOINT_PULLEY: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = pulley->GetGroundAnchorA(), groundB = pulley->GetGroundAnchorB();
            // Only the rope on this body's side is drawn, along with the line between the two
            // ground anchors; the other side appears when the other body is drawn.
            if (joint->GetBodyA() == body) {
                GR_Draw_Line(anchorA.x * k, anchorA.y * k, groundA.x * k, groundA.y * k);
            } else {
                GR_Draw_Line(anchorB.x * k, anchorB.y * k, groundB.x * k, groundB.y * k);
            }
            GR_Draw_Line(groundA.x * k, groundA.y * k, groundB.x * k, groundB.y * k);
            break;
        }
        default:
            break;
        }
    }
}
