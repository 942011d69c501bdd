// The object table: object definitions in the object map by object index, read from the OBJT chunk, added
// and deleted at run time.
#pragma once

#include "Files/Object/Object_Class.h"
#include "Platform/Hash.h"

#include <cstdint>

// The object map: 512 buckets keyed by object index.
extern HashMap<CObject>* g_pObjectMap;
// The number of object indices handed out; a deleted index leaves a gap.
extern int32_t g_ObjectCount;
// The high bits taken off the sprite words of the object records read; the debug overlay shows them.
extern uint32_t g_ObjectSpriteMarks;

// Count 0 and a new empty map.
void Object_Init();
// The OBJT reader. False, with the container error set, when the chunk or a record does not fit.
bool Object_Load(uint8_t* data, uint32_t size, uint8_t* container);
bool Object_Prepare();
void Object_LinkParents();
// A new object with default fields named "__newobject" followed by its index; returns the index, or -1 when
// the table already reaches the last object index.
int32_t Object_Add();
// Sets the parent (-1 for none) of an object of the table and refiles the instances of the object and of its
// descendants: they leave the all-instances lists of the old ancestors and join those of the new ones.
void Object_SetParent(CObject* object, int32_t parentIndex);
// Removes the object from the map; it is destroyed by Object_FreeRetired. The count does not change. The instances in its own list
// forget it; instances elsewhere (deactivated, in kept rooms, carried to the next room, queued for an object
// change) are the run loop's, and Run_DeleteObject sees to them.
bool Object_Delete(int32_t index);
// Destroys the deleted objects: between the frame's stages, when no event runs and no walk goes along their
// instance lists, and with the table.
void Object_FreeRetired();
// Clears the instance's pointers to the object (its object, listed object and previous object).
void Object_ForgetIn(CInstance* instance, const CObject* object);
bool Object_Exists(int32_t index);
int32_t Object_Count();
// The object's name, "<undefined>" when there is none.
const char* Object_GetName(int32_t index);
// The index of the object with exactly this name, -1 when none.
int32_t Object_Find(const char* name);
// Empties both instance lists of every object.
void Object_ResetInstanceLists();
// Destroys every object and the map; the count becomes 0.
void Object_ClearAll();
// The object module's own shut-down step; the table itself goes with Object_ClearAll.
void Object_ShutdownStep();

// The object of an index, null when absent.
CObject* FindObject(int32_t index);
// Moves whenever a parent chain may have changed (objects added, deleted or relinked, a parent set): an
// instance listed under an earlier value may sit in lists that its object's chain no longer names. Never 0.
extern uint32_t g_ObjectChainStamp;
void Object_ChainsChanged();
