// The engine object with numbered value slots and named properties, the global table that registers every
// such object, and the free pool that recycles plain script objects.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>

class CVariableList;

enum ZVObjectKind : int32_t
{
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2, // slot 0 the getter, slot 1 the setter
};

class ZVObjectBase : public CInstanceBase
{
public:
    // n <= 0 gives no slot array; otherwise n zero-filled slots of the given kind.
    ZVObjectBase(int32_t slotCount, uint32_t initialKind);
    ~ZVObjectBase() override;
    ZVObjectBase(const ZVObjectBase&) = delete;
    ZVObjectBase& operator=(const ZVObjectBase&) = delete;

    bool IsExtensible();
    RValue* FindOrAddProperty(const char* name);
    void AddObjectProperty(const char* name, ZVObjectBase* object, uint32_t flags);
    void AddBoolProperty(const char* name, bool value, uint32_t flags);
    void AddIntProperty(const char* name, int32_t value, uint32_t flags);
    void AddRealProperty(const char* name, double value, uint32_t flags);
    void AddStringProperty(const char* name, const char* text, uint32_t flags);
    void AddPtrProperty(const char* name, void* pointer, uint32_t flags);
    void AddNullProperty(const char* name, uint32_t flags);
    void AddRValueProperty(const char* name, const RValue* value, uint32_t flags);

    // One step of the collector's mark phase; marks[table index] = 1 for every object reached.
    void Mark(uint8_t* marks, int32_t length);

    RValue* m_pSlots;
    ZVObjectBase* m_pPoolNext;
    ZVObjectBase* m_pAux; // the script runtime's link; on the scope chain, the next object
    int32_t m_SlotCount;
    int32_t m_SlotCapacity;
    CVariableList* m_pVariables;
    int32_t m_MarkStamp;
    int32_t m_TableIndex;
    int32_t m_ObjectKind;
    // The text conversion's visit stamp: its counter and the collector's stamp run apart, so a visit of one kept
    // in the other's field would pass for a visit of its own.
    int32_t m_TextStamp;
};

// The global object table: every registered object by its table index.
struct ZVObjectTable
{
    ZVObjectBase** m_pItems;
    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_NextSearch;
};
extern ZVObjectTable g_ZVObjectTable;
constexpr int32_t ZVOBJECT_TABLE_INITIAL = 128;

int32_t ZVObjectTable_Add(ZVObjectBase* object);
void ZVObjectTable_Remove(ZVObjectBase* object);

// The collector's visit stamp, raised once per collection before marking.
extern int32_t g_ZVObjectMarkStamp;
// Marks what a value held outside any object reaches: its object, or the objects in its array.
void ZVObject_MarkValue(const RValue& value, uint8_t* marks, int32_t length);
// The slots of every instance and script object.
extern int32_t g_VariableInstanceCount;
// Set from the game header (info bit 0x8000): the script-object features are on.
extern bool g_ObjectModel;
// An object that values may still hold and that is going (deleted) or going into another (a persistent instance
// and the copy of it that goes on to the next room): the scope it linked to, and what takes its place or null.
struct ZVObjectFate
{
    const ZVObjectBase* object;
    ZVObjectBase* outer;
    ZVObjectBase* into;
};
// Takes the objects that went out of every value the script-object runtime walks; set once at start-up
// (Run_InstallBaseHooks). Only their addresses are compared: the objects may already be freed.
extern void (*g_pObjectForget)(const ZVObjectFate* fates, size_t count);
// Takes every mention of an object that is being deleted while values may still hold it (an instance) out of
// the values the collector walks: object values of it become null. Nothing with the object model off.
void ZVObject_Forget(ZVObjectBase* gone);
// Makes the values the collector walks that name one object name another in its place. Nothing with the object
// model off.
void ZVObject_Retarget(ZVObjectBase* from, ZVObjectBase* to);
// While one is open, the objects deleted are taken out of the values in one walk when the outermost closes:
// for loops that delete many instances and run no script code before the end.
struct ZVObjectForgetBatch
{
    ZVObjectForgetBatch();
    ~ZVObjectForgetBatch();
    ZVObjectForgetBatch(const ZVObjectForgetBatch&) = delete;
    ZVObjectForgetBatch& operator=(const ZVObjectForgetBatch&) = delete;
};
// The variable slot that holds a named property of the object, or -1 when its variable list does; set once at
// start-up (Run_InstallBaseHooks). Unset, every named property lives in the list.
extern int32_t (*g_pObjectSlotOfName)(const ZVObjectBase* object, const char* name);
// Gives a new instance the accessors of its built-in variables, with the object model on; set once at start-up
// (Run_InstallBaseHooks).
extern void (*g_pInstanceAccessorsAdd)(ZVObjectBase* instance);

ZVObjectBase* ZVObjectPool_Take(int32_t slotCount, uint32_t initialKind);
void ZVObjectPool_Release(ZVObjectBase* object);
void ZVObjectPool_Free();
int32_t ZVObjectPool_Count();

// The named property of an object, its own (a variable slot or its list) and then along "[[Prototype]]"; a
// value of kind unset when no object on the chain holds it.
RValue ZVObject_LookupProperty(ZVObjectBase* object, const char* name);

// A script object with n unset slots and no parent scope.
ZVObjectBase* ZVObject_NewEmpty(int32_t slotCount);
