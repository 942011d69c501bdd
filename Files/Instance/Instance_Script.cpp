// What compiled scripts use of an instance, out of line so that the game does not depend on its layout.
#include "Files/Instance/Instance_Script.h"

#include "Files/Instance/Instance.h"

#include <type_traits>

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

// Instance_Slots takes the object base to be at the instance's own address: so it is for a class whose first
// and only base is polymorphic, and CInstance has no other base to come first.
static_assert(std::is_polymorphic_v<ZVObjectBase> && std::is_base_of_v<ZVObjectBase, CInstance>);
