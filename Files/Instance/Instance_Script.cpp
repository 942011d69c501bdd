// What compiled scripts use of an instance, out of line so that the game does not depend on its layout.
#include "Files/Instance/Instance_Script.h"

#include "Files/Instance/Instance.h"

int32_t Instance_GetID(const CInstance* instance)
{
    return instance->m_ID;
}

int32_t Instance_GetObjectIndex(const CInstance* instance)
{
    return instance->m_ObjectIndex;
}

bool Instance_IsActive(const CInstance* instance)
{
    return instance->IsActive();
}

ZVObjectBase* Instance_Slots(CInstance* instance)
{
    return instance;
}
