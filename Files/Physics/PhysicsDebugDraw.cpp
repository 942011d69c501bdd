// The debug renderer: the physics library hands it shapes in metres, and it draws them in pixels with the
// runner's primitives in the colours the library chose.
#include "Files/Physics/PhysicsDebugDraw.h"

#include "Files/Graphics_API/Primitives.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsParticle.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Platform/Assert.h"

#include <box2d/box2d.h>

#include <cmath>

// Draws physics shapes for debugging by two routes. In the first, CPhysicsWorld::DrawDebug chooses
// what to show and the library calls back into CPhysicsDebugRender, whose methods turn metres into
// pixels and colours into the runner's packed form, red in the low byte. In the second,
// PhysicsDebug_DrawObject walks the fixtures and joints of one body itself, with a scale given by
// the caller and in whatever colour is current. The callbacks set the draw colour and do not put
// the old one back.
uint32_t CPhysicsDebugRender::GameColour(const b2Color& colour)
{
    const uint32_t r = uint32_t(int32_t(colour.r * 256.0f)) & 255u;
    const uint32_t g = uint32_t(int32_t(colour.g * 256.0f)) & 255u;
    const uint32_t b = uint32_t(int32_t(colour.b * 256.0f)) & 255u;
    return r | g << 8 | b << 16;
}

// The world stores metres per pixel, so this is the inverse: 0.1 gives 10 pixels to the metre. The
// stored scale must not be zero.
float CPhysicsDebugRender::PixelsPerMetre() const
{
    return 1.0f / m_pWorld->m_PixelToMetre;
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    for (int32 i = 0; i < count; ++i)
    {
        const b2Vec2& a = vertices[i];
        // The remainder closes the outline: with four vertices the last edge runs from 3 back to
        // 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    // A fan around vertex 0, which covers the shape because the library's polygons are convex.
    // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 2; i < count; ++i)
        Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i - 1].x * k, vertices[i - 1].y * k,
                      vertices[i].x * k, vertices[i].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    // The ellipse is given by the corners of its box. At 10 pixels to the metre, centre (2, 3) and
    // radius 1 give (10, 20) to (30, 40). The last argument is what separates this outline from
    // the filled circle of DrawSolidCircle.
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                 true);
}

// The axis that the library passes is ignored, so the circle does not show how its body is turned.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                 false);
}

// Called by DrawDebug, not by the library's own drawing. The radius is shared while the colour is
// set for each particle from its first three bytes; the fourth is not used.
void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4], int32 count)
{
    const float k = PixelsPerMetre();
    for (int32 i = 0; i < count; ++i)
    {
        Draw_SetColour(Draw_MakeColour(colours[i][0], colours[i][1], colours[i][2]));
        const b2Vec2& c = centres[i];
        Draw_Ellipse((c.x - radius) * k, (c.y - radius) * k, (c.x + radius) * k, (c.y + radius) * k, true);
    }
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform)
{
    const float k = PixelsPerMetre();
    const b2Vec2 origin = transform.p;
    // The axes are 0.4 metres long, so their length on screen follows the world's scale. The x
    // axis is drawn in red and the y axis in blue.
    const b2Vec2 xEnd = origin + 0.4f * transform.q.GetXAxis();
    const b2Vec2 yEnd = origin + 0.4f * transform.q.GetYAxis();
    Draw_SetColour(255);
    Draw_Line(origin.x * k, origin.y * k, xEnd.x * k, xEnd.y * k);
    Draw_SetColour(0xFF0000);
    Draw_Line(origin.x * k, origin.y * k, yEnd.x * k, yEnd.y * k);
}

// The size the library asks for is ignored, and the point is drawn with Draw_Point whatever it
// was.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float, const b2Color& colour)
{
    const float k = PixelsPerMetre();
    Draw_SetColour(GameColour(colour));
    Draw_Point(p.x * k, p.y * k);
}

void CPhysicsWorld::DrawDebug(int32_t flags)
{
    // The game's flags are translated one by one, so their values need not match the library's
    // bits. Flags not listed here are ignored.
    uint32 bits = 0;
    if (flags & PHYSICS_DEBUG_SHAPES) bits |= b2Draw::e_shapeBit;
    if (flags & PHYSICS_DEBUG_JOINTS) bits |= b2Draw::e_jointBit;
    if (flags & PHYSICS_DEBUG_COMS) bits |= b2Draw::e_centerOfMassBit;
    if (flags & PHYSICS_DEBUG_AABB) bits |= b2Draw::e_aabbBit;
    if (flags & PHYSICS_DEBUG_COLLISION_PAIRS) bits |= b2Draw::e_pairBit;
    // The particles are part of the shapes: they go right after the bodies' shapes, under the joints, pairs,
    // boxes and centres drawn after them.
    m_pDebugRender->SetFlags(bits & b2Draw::e_shapeBit);
    // First pass, with the shape bit at most. If shapes were not asked for, the mask is zero and
    // this draws nothing.
    m_pWorld->DebugDraw();
    if ((bits & b2Draw::e_shapeBit) != 0 && m_pParticleSystem != nullptr && m_pParticleSystem->GetParticleCount() > 0)
    {
        const CPhysicsParticleSystem* particles = m_pParticleSystem.get();
        // The cast views the stored colours as four bytes to a particle, in step with the
        // positions.
        m_pDebugRender->DrawParticles(particles->m_Positions.data(), particles->m_Radius,
                                      reinterpret_cast<const uint8_t(*)[4]>(particles->m_Colours.data()),
                                      particles->GetParticleCount());
    }
    // Second pass with everything except the shapes, which would otherwise be drawn again over the
    // particles.
    m_pDebugRender->SetFlags(bits & ~uint32(b2Draw::e_shapeBit));
    m_pWorld->DebugDraw();
    // Leaves the renderer with nothing enabled until the next call sets its own flags.
    m_pDebugRender->SetFlags(0);
}

void PhysicsDebug_DrawFixtures(CPhysicsObject* object, float inverseScale)
{
    b2Body* body = object->m_pBody;
    const b2Vec2 at = body->GetPosition();
    const float angle = body->GetAngle();
    // Computed once for the body, as all its fixtures share the same rotation.
    const float c = std::cos(angle), s = std::sin(angle);
    const float px = at.x * inverseScale, py = at.y * inverseScale;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle)
        {
            // Every circle of this system is centred on its body.
            const float r = shape->m_radius * inverseScale;
            Draw_Ellipse(px - r, py - r, px + r, py + r, true);
        }
        else if (shape->GetType() == b2Shape::e_polygon)
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 count = polygon->m_count;
            for (int32 i = 0; i < count; ++i)
            {
                // The vertices are local to the body, so they are scaled here, then turned and
                // moved in the line below. With a scale of 10 and a quarter turn, vertex (1, 0)
                // becomes (10, 0) and lands at (px, py + 10).
                const b2Vec2 a = inverseScale * polygon->m_vertices[i];
                const b2Vec2 b = inverseScale * polygon->m_vertices[(i + 1) % count];
                Draw_Line(a.x * c - a.y * s + px, a.x * s + a.y * c + py, b.x * c - b.y * s + px,
                          b.x * s + b.y * c + py);
            }
        }
    }
}

void PhysicsDebug_DrawJoints(CPhysicsObject* object, float inverseScale)
{
    b2Body* body = object->m_pBody;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        b2Joint* joint = edge->joint;
        // The library gives anchors in world coordinates, so scaling is enough and the body's
        // rotation is not applied.
        const b2Vec2 a = inverseScale * joint->GetAnchorA();
        const b2Vec2 b = inverseScale * joint->GetAnchorB();
        switch (joint->GetType())
        {
        case e_revoluteJoint:
            // A cross four pixels wide on anchor A, the same size at any scale.
            Draw_Line(a.x - 2.0f, a.y - 2.0f, a.x + 2.0f, a.y + 2.0f);
            Draw_Line(a.x - 2.0f, a.y + 2.0f, a.x + 2.0f, a.y - 2.0f);
            break;
        case e_prismaticJoint:
        {
            // Uses the position of the body being drawn, so each of the two joined bodies shows
            // its own line to anchor A.
            const b2Vec2 p = inverseScale * body->GetPosition();
            Draw_Line(a.x, a.y, p.x, p.y);
            break;
        }
        case e_distanceJoint:
        {
            // Ropes are kept as distance joints but are not drawn.
            const CPhysicsJoint* handle = PhysicsJoint_FindByBox2DJoint(joint);
            // Only the runner's own joint record tells a rope from a plain distance joint. A joint
            // without a record is drawn as a distance joint.
            if (handle != nullptr && handle->m_Kind == PHYSICS_JOINT_ROPE) break;
            Draw_Line(a.x, a.y, b.x, b.y);
            break;
        }
        case e_pulleyJoint:
        {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = inverseScale * pulley->GetGroundAnchorA();
            const b2Vec2 groundB = inverseScale * pulley->GetGroundAnchorB();
            // Draws the rope on this body's side only, then the span between the two ground
            // anchors.
            if (joint->GetBodyA() == body)
                Draw_Line(a.x, a.y, groundA.x, groundA.y);
            else
                Draw_Line(b.x, b.y, groundB.x, groundB.y);
            Draw_Line(groundA.x, groundA.y, groundB.x, groundB.y);
            break;
        }
        // Other joint types draw nothing.
        default:
            break;
        }
    }
}

void PhysicsDebug_DrawObject(CPhysicsObject* object, float inverseScale)
{
    ZV_ASSERT(object != nullptr, "the debug-draw built-in draws only an instance that has a physics object");
    ZV_ASSERT(object->m_pBody != nullptr, "a physics object has its body from when it is bound until it is deleted");
    // Fixtures go first so that the joint lines lie on top of them.
    PhysicsDebug_DrawFixtures(object, inverseScale);
    PhysicsDebug_DrawJoints(object, inverseScale);
}
