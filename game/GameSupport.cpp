// The out-of-line parts of the game's helper header.
#include "game/Game.h"

#include "Files/Base/ZVError.h"
#include "Files/Object/Object_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"

#include <set>
#include <string>

namespace Game
{

// Anything but a string takes plain arithmetic on Real(), so an undefined count moved by 1 becomes
// 1. A string goes to the language's operators, which deal with the mismatch.
Value CountedBy(Value count, double change)
{
    if (count.Raw()->Kind() != VALUE_STRING) return count.Real() + change;
    // The operators get the size of the step and the sign picks which one runs: a change of -1
    // subtracts 1 instead of adding -1.
    const Value step = change < 0 ? -change : change;
    if (change < 0)
        RValue_SubAssign(count.Raw(), step.Raw());
    else
        RValue_AddAssign(count.Raw(), step.Raw());
    return count;
}

void ReportMissingBuiltin(const BuiltinSlotRecord& builtin)
{
    static std::set<std::string> reported;
    // insert's second is true only when the name was not in the set yet, so repeated calls stay
    // silent, even through another record with the same name.
    if (reported.insert(builtin.pName).second)
        DebugConsole.Output("The game calls %s, which this runner does not have: the call does nothing\n", builtin.pName);
}

void GetGeneral(CInstance* instance, const VariableSlotRecord& variable, RValue* result)
{
    Variable_GetValue(Instance_Slots(instance), variable.id, ARRAY_INDEX_NONE, result);
    // If the report returns, result still has the unset kind, which Real() then reads as 0.
    if (result->Kind() == VALUE_UNSET) ReportUnset(instance, variable, ARRAY_INDEX_NONE);
}

double GetRealGeneral(CInstance* instance, const VariableSlotRecord& variable)
{
    // A built-in variable (x, id ...) has no slot: its getter is called at once, with the instance as the general
    // read passes it on.
    if (variable.id < VARIABLE_BUILTIN_LIMIT)
    {
        ZVObjectBase* object = Instance_Slots(instance);
        Value v;
        // The getter receives the instance only when its slot object is of the instance kind, and
        // null otherwise.
        BuiltinVariable_Get(object != nullptr && object->m_ObjectKind == OBJECT_KIND_INSTANCE ? instance : nullptr,
                            variable.id, ARRAY_INDEX_NONE, v.Raw());
        if (IsUnset(v)) ReportUnset(instance, variable, ARRAY_INDEX_NONE);
        return v.Real();
    }
    // Get repeats the slot test and reports an unset variable through GetGeneral, so no check is
    // needed here.
    return Get(instance, variable).Real();
}

double GetGlobalRealGeneral(const VariableSlotRecord& variable)
{
    return GetGlobal(variable).Real();
}

void ReportUnset(CInstance* instance, const VariableSlotRecord& variable, int32_t index)
{
    // The two numbers are the variable's id and the array index, ARRAY_INDEX_NONE for a read
    // without one. A null instance has no object to name, hence the fixed text.
    ZVError("Variable %s.%s(%d, %d) not set before reading it.",
            instance != nullptr ? Object_GetName(Instance_GetObjectIndex(instance)) : "<unknown_object>",
            variable.pName, variable.id, index);
}

void ReportUnsetOn(int32_t target, const VariableSlotRecord& variable, int32_t index)
{
    ZVError("Variable %s.%s(%d, %d) not set before reading it.", Target_GetObjectName(target), variable.pName,
            variable.id, index);
}

void ReportUnsetGlobal(const VariableSlotRecord& variable, int32_t index)
{
    ZVError("global variable %s(%d, %d) not set before reading it.", variable.pName, variable.id, index);
}

} // namespace Game
