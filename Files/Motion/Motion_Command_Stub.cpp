// Least stand-ins for the placement tests of the instance command group until it lands.
#include "Files/Motion/Motion_Command_Stub.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Instance.h"
#include "Files/Run/Run_Room.h"

namespace
{
// Answers placement questions by moving the instance to the asked position, testing it there
// against others with CollidesWithInstance, and putting it back before the answer is returned. The
// free and empty tests share one walk over the room's active list and differ in whether solid
// instances alone count. The meeting test picks whom to test by its target: -3 takes the active
// list, a number above OBJECT_INDEX_MAX one instance, and other numbers an object's recursive
// instance list.
bool PlaceWalk(CInstance* instance, float x, float y, bool solidOnly)
{
    const float oldX = instance->m_X, oldY = instance->m_Y;
    instance->SetPosition(x, y);
    bool free = true;
    if (Run_Room != nullptr)
    {
        // A hit ends the loop through the flag, not a return, so the old position is still put
        // back.
        for (CInstance* q = Run_Room->m_Active.m_pFirst; q != nullptr && free; q = q->m_pNext)
            if ((!solidOnly || q->m_Solid) && q->CollidesWithInstance(instance, true)) free = false;
    }
    instance->SetPosition(oldX, oldY);
    return free;
}
} // namespace

bool Command_PlaceFree(CInstance* instance, float x, float y)
{
    return PlaceWalk(instance, x, y, true);
}

bool Command_PlaceEmpty(CInstance* instance, float x, float y)
{
    return PlaceWalk(instance, x, y, false);
}

bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y)
{
    const float oldX = instance->m_X, oldY = instance->m_Y;
    instance->SetPosition(x, y);
    bool met = false;
    if (target == -3)
    {
        if (Run_Room != nullptr)
            for (CInstance* q = Run_Room->m_Active.m_pFirst; q != nullptr && !met; q = q->m_pNext)
                met = q->IsActive() && q->CollidesWithInstance(instance, true);
    }
    else if (target > OBJECT_INDEX_MAX)
    {
        CInstance* q = FindInstance(target);
        met = q != nullptr && q->IsActive() && q->CollidesWithInstance(instance, true);
    }
    else if (CObject* object = FindObject(target))
    {
        for (CObjectInstanceNode* n = object->m_InstancesRecursive.m_pFirst; n != nullptr && !met; n = n->m_pNext)
            met = n->m_pInstance->IsActive() && n->m_pInstance->CollidesWithInstance(instance, true);
    }
    instance->SetPosition(oldX, oldY);
    return met;
}
