// The physics body of an instance, built from its object's physics settings and shape points in the room's
// physics world.
#include "Files/Instance/Instance.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr int32_t SHAPE_CIRCLE = 0;

void ReportShape(const char* format, const CObject* object)
{
    char text[512];
    std::snprintf(text, sizeof text, format, object->m_pName != nullptr ? object->m_pName : "<undefined>");
    Error_ShowAction(text, false);
}

// Whether the definition is still the one of that id: whoever takes a report (a debugger) may have deleted it.
bool StillThere(int32_t id, const CPhysicsFixture* fixture)
{
    return PhysicsFixture_Find(id) == fixture;
}

// Fills the fixture's shape; false (reported) when the points cannot describe it, or when the definition went
// while a report about it was taken.
bool DescribeShape(CPhysicsFixture* fixture, const CInstance* instance, const CObject* object, float scale,
                   float* offsetX, float* offsetY)
{
    const int32_t id = fixture->m_ID;
    const float* p = object->m_pShapePoints;
    const int32_t count = p != nullptr ? object->m_PointCount : 0;
    *offsetX = 0.0f;
    *offsetY = 0.0f;
    if (object->m_CollisionShape == SHAPE_CIRCLE)
    {
        // A circle is its centre and a point whose x is the radius: without both there is nothing to read.
        if (count < 2)
        {
            ReportShape("Corrupt shape data for %s\n", object);
            return false;
        }
        float k = instance->m_ImageXScale;
        if (std::fabs(instance->m_ImageXScale - instance->m_ImageYScale) >= 0.0001f)
        {
            ReportShape("Image scale for physics object using circle collision should not vary across axes: %s\n",
                        object);
            if (!StillThere(id, fixture)) return false;
            k = 1.0f;
        }
        *offsetX = -p[0] * k;
        *offsetY = -p[1] * k;
        // Scales below zero on both axes turn the centre round; a radius below zero would meet nothing.
        fixture->SetCircleShape(p[2] * scale * std::fabs(k));
        return true;
    }
    const float sx = scale * instance->m_ImageXScale, sy = scale * instance->m_ImageYScale;
    // A mirror turns the points' order round; taking them backwards keeps them clockwise.
    const bool mirrored = instance->m_ImageXScale * instance->m_ImageYScale < 0.0f;
    fixture->SetPolygonShape();
    // As a game's own points: an order that is not convex and clockwise is reported (the points stay), and
    // those past the eighth are dropped.
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t n = mirrored ? count - 1 - i : i;
        fixture->AddPoint(p[n * 2] * sx, p[n * 2 + 1] * sy);
        if (!StillThere(id, fixture)) return false;
    }
    // The library would stop the process on a polygon without area.
    if (!fixture->IsBuildable())
    {
        ReportShape("Corrupt shape data for %s\n", object);
        return false;
    }
    return true;
}
} // namespace

void CInstance::CreatePhysicsBody(CRoom* room)
{
    CreatePhysicsBodyIn(room != nullptr ? room->m_pPhysicsWorld.get() : nullptr);
}

void CInstance::CreatePhysicsBodyIn(CPhysicsWorld* world)
{
    if (m_pObject == nullptr || !m_pObject->m_UsesPhysics || !Sprite_Exists(m_SpriteIndex)) return;
    if (world == nullptr) return;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    const int32_t id = fixture->m_ID;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (DescribeShape(fixture, this, m_pObject, world->m_PixelToMetre, &offsetX, &offsetY))
    {
        fixture->m_Density = m_pObject->m_Density;
        fixture->m_Restitution = m_pObject->m_Restitution;
        fixture->m_Friction = m_pObject->m_Friction;
        fixture->m_IsSensor = m_pObject->m_IsSensor != 0;
        fixture->m_CollisionGroup = m_pObject->m_Group;
        fixture->m_LinearDamping = m_pObject->m_LinearDamping;
        fixture->m_AngularDamping = m_pObject->m_AngularDamping;
        fixture->m_Awake = m_pObject->m_Awake != 0;
        if (m_pObject->m_Kinematic) fixture->m_Kinematic = true;
        world->CreateBody(fixture, this, offsetX, offsetY);
    }
    PhysicsFixture_Delete(id);
}

void CInstance::ChangePhysicsBody(CRoom* current)
{
    // A body made in the current room's world for an instance that stays in another room would be left behind,
    // and deleted, with that world when this room ends.
    const bool elsewhere = current != nullptr && m_pList != nullptr && m_pList != &current->m_Active &&
                           m_pList != &current->m_Deactive;
    CPhysicsWorld* world = current != nullptr ? current->m_pPhysicsWorld.get() : nullptr;
    if (elsewhere) world = m_pPhysicsObject != nullptr ? m_pPhysicsObject->m_pWorld : nullptr;
    DestroyPhysicsBody();
    CreatePhysicsBodyIn(world);
}

void CInstance::DestroyPhysicsBody()
{
    // The object destroys its body in the world that made it, whichever room that was.
    delete m_pPhysicsObject;
    m_pPhysicsObject = nullptr;
}

void CInstance::RecreatePhysicsBody(CRoom* room)
{
    DestroyPhysicsBody();
    CreatePhysicsBody(room);
}
