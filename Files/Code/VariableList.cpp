// The variable list as the interpreter reads and writes it: values by variable id, and the saved form.
#include "Files/Code/VariableList.h"

#include "Files/Base/ObjectBase.h"
#include "Files/Base/Options.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace
{
// The least bytes one saved entry takes: an empty name's terminator and the value's kind word.
constexpr int32_t kMinSavedEntryBytes = 1 + 4;

inline void SetReal(RValue* value, double real)
{
    value->val = real;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

// What a reader may still consume; a saved count beyond it can only come from a short or corrupt stream.
inline int32_t BytesLeft(const IBuffer* buffer)
{
    int32_t left = buffer->m_Size - buffer->m_Position;
    return left > 0 ? left : 0;
}

inline RValue MakeReal(double real)
{
    RValue value;
    SetReal(&value, real);
    return value;
}
} // namespace

bool VariableMap_GetById(CVariableList* map, int32_t id, int32_t arrayIndex, RValue* result)
{
    g_ArrayIndexError.set = false;
    g_VariableNotFound = false;
    RVariable* node = VariableMap_FindById(map, id);
    if (node != nullptr) return Variable_ReadSlot(result, &node->m_Value, arrayIndex);
    RValue_Free(result);
    if (g_Options.missingVariablesFail)
    {
        SetReal(result, VARIABLE_MISSING_VALUE);
        return false;
    }
    SetReal(result, 0.0);
    return true;
}

void VariableMap_SetById(CVariableList* map, int32_t id, int32_t arrayIndex, const RValue* value)
{
    g_ArrayIndexError.set = false;
    RVariable* node = VariableMap_FindById(map, id);
    if (node == nullptr)
    {
        node = VariableMap_NewIdNode(id);
        VariableMap_Insert(map, node);
    }
    Variable_WriteSlot(&node->m_Value, value, arrayIndex);
}

void VariableMap_Serialise(const CVariableList* map, IBuffer* buffer)
{
    // An accessor property is the script object runtime's own (an instance's built-in variable), made again
    // where it is needed; no saved value could stand for it. A property keyed by any other value than an id or
    // a name (a number) has no name to be saved under: its key's low word would name some other variable.
    const auto unsaved = [](const RVariable* node) {
        const uint32_t key = node->m_Key.Kind();
        if (key != VALUE_INT32 && key != VALUE_STRING) return true;
        return node->m_Value.Kind() == VALUE_OBJECT && node->m_Value.pObj != nullptr &&
               node->m_Value.pObj->m_ObjectKind == OBJECT_KIND_ACCESSOR;
    };
    int32_t saved = 0;
    for (RVariable* head : map->m_pBuckets)
        for (RVariable* node = head; node != nullptr; node = node->m_pNext)
            saved += unsaved(node) ? 0 : 1;
    RValue count = MakeReal(saved);
    buffer->Write(6, &count);
    for (RVariable* head : map->m_pBuckets)
    {
        for (RVariable* node = head; node != nullptr; node = node->m_pNext)
        {
            if (unsaved(node)) continue;
            // A node keyed by name saves its own name: its payload is a string record, not an id.
            const char* name = node->m_Key.Kind() == VALUE_STRING
                                   ? RValueStringPtr(&node->m_Key)
                                   : Variable_GetName(nullptr, TARGET_SELF, node->m_Key.v32);
            buffer->WriteString(name != nullptr ? name : "");
            RValue_Serialise(&node->m_Value, buffer);
        }
    }
}

bool VariableMap_Deserialise(CVariableList* map, IBuffer* buffer, bool addUnknownNames)
{
    VariableMap_Clear(map);
    RValue count = MakeReal(0.0);
    if (buffer->Read(6, &count) != 0)
    {
        RunnerConsole.Output("Load game failed: variable list is truncated\n");
        return false;
    }
    double entries = count.val;
    if (!(entries >= 0.0) || entries * kMinSavedEntryBytes > double(BytesLeft(buffer)))
    {
        RunnerConsole.Output("Load game failed: variable list count %.0f does not fit the %d bytes left\n", entries,
                             BytesLeft(buffer));
        return false;
    }
    for (int32_t i = 0; i < int32_t(entries); ++i)
    {
        char* name = buffer->ReadString();
        if (name == nullptr)
        {
            RunnerConsole.Output("Load game failed: variable list entry %d has no name\n", i);
            return false;
        }
        int32_t id = addUnknownNames ? UserVariable_FindOrAdd(name) : UserVariable_Find(name);
        bool ok;
        if (id < 0)
        {
            RunnerConsole.Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            RValue skipped = MakeReal(0.0);
            ok = RValue_Deserialise(&skipped, buffer);
            RValue_Free(&skipped);
        }
        else
        {
            RVariable* node = VariableMap_NewIdNode(id);
            node->m_Hash = uint32_t(id);
            ok = RValue_Deserialise(&node->m_Value, buffer);
            // A name saved twice (a property set by name beside the id node of that name) is one variable:
            // the later entry replaces the earlier, as the read of the map would have found it.
            if (ok)
            {
                if (RVariable* earlier = VariableMap_FindById(map, id)) VariableMap_Remove(map, earlier);
                VariableMap_Insert(map, node);
            }
            else
                VariableMap_FreeNode(node);
        }
        if (!ok)
        {
            RunnerConsole.Output("Load game failed: value of variable \"%s\" is truncated or corrupt\n", name);
            MemoryManager::Free(name);
            return false;
        }
        MemoryManager::Free(name);
    }
    return true;
}

bool VariableMap_DeserialiseOfInstance(CVariableList* map, IBuffer* buffer)
{
    return VariableMap_Deserialise(map, buffer, !g_VariableNameTables);
}
