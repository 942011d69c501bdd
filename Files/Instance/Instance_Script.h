// What compiled scripts use of an instance: its id, its object, whether it is live, its variable slots, and
// the instance of an id. The rest of the instance stays with the runner (Instance.h).
#pragma once

#include "Files/Base/ObjectBase.h"

#include <cstdint>

class CInstance;

int32_t Instance_GetID(const CInstance* instance);
int32_t Instance_GetObjectIndex(const CInstance* instance);
// Neither marked for deletion nor deactivated.
bool Instance_IsActive(const CInstance* instance);
// The instance as the object that holds its variable slots; null for null. Only moves the pointer, so a
// caller may read it once for many variables. Inline, since the game reads slots at nearly every statement: the
// object base is the instance's first and only base, at the instance's own address (Instance_Script.cpp checks
// it), so the pointer keeps its value.
inline ZVObjectBase* Instance_Slots(CInstance* instance)
{
    return reinterpret_cast<ZVObjectBase*>(instance);
}

// The instance of an id, null for an absent or negative id.
CInstance* FindInstance(int32_t id);
