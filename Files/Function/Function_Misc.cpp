// The built-ins that reach into the game in progress: variables by name, alarms and the debug output; and
// the registrar of the whole misc group, which also lists the event built-ins of the object module.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_Math.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Object_Function.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"

#include <cstdint>

void Function_Date_Register();
void Function_External_Register();

namespace
{
// Variables by name.

// The id of a name on the global instance (holder null) or on an instance; -1, which names no variable, for a
// name that is no string (after the getter's report of a wrong kind): it must not stand for the variable of
// the empty name. A game whose variable chunk names the slots numbers globals and instance variables apart:
// there a name is the slot the chunk gave it in that table, and a name it gave none names no variable, since
// an id of the one list of looked-up names would be the number of some other slot. Self may hold the global
// variables (room creation code on the global instance): its slots are the globals, named by the global table.
int32_t VariableId(RValue* args, bool global, const CInstance* holder)
{
    const char* name = ZVGetString(args, 0);
    if (args[0].Kind() != VALUE_STRING) return -1;
    if (name == nullptr) name = "";
    if (!g_VariableNameTables) return Variable_FindOrAddBuiltinOrUser(name);
    const int32_t builtin = BuiltinVariable_Find(name);
    if (builtin >= 0) return builtin;
    const int32_t slot = global ? Variable_FindGlobalName(name)
                        : holder != nullptr ? Variable_FindSlotForObject(holder, name)
                                            : Variable_FindInstanceName(name);
    return slot >= 0 ? VARIABLE_USER_BASE + slot : -1;
}

// The index of the array forms; false, after the message, when a part is 32000 or more. A part that is no whole
// number of 32 bits (NaN, an infinity) is read as -1, below the array, where the plain integer getter would
// read 0 and name the first element.
bool ArrayIndex(RValue* args, int32_t parts, int32_t* index)
{
    const int32_t i = ZVGetIndex(args, 1);
    const int32_t j = parts == 2 ? ZVGetIndex(args, 2) : 0;
    if (i > 31999 || j > 31999)
    {
        Error_ShowAction("Array index >= 32000", false);
        return false;
    }
    // Taken in 64 bits: a row far below 0 must not wrap round into a valid element, and no index may become
    // the value that stands for no index at all. Such indexes go on as an index below the array, and so does
    // a column below 0, which would otherwise name a column of the row before.
    const int64_t wide = parts == 2 ? (j < 0 ? -1 : int64_t(i) * ARRAY_ROW_STRIDE + j) : int64_t(i);
    *index = wide > INT32_MIN && wide <= INT32_MAX ? int32_t(wide) : -1;
    return true;
}

// A write at an index that names no element (below the array) stores nothing. Into a variable that holds no
// array the store would still make the variable an empty array and lose the value it held: there only the
// array error is recorded. current is the variable's whole value.
bool NamesNoElementOf(const RValue* current, int32_t index)
{
    if (index == ARRAY_INDEX_NONE || index >= 0 || current->Kind() == VALUE_ARRAY) return false;
    g_ArrayIndexError = {true, index / ARRAY_ROW_STRIDE, index % ARRAY_ROW_STRIDE, 0, -1};
    return true;
}

// Whether a write of a user variable at index stores nothing, read from the variable as it is now.
template <typename Read> bool WritesNothing(int32_t id, int32_t index, Read read)
{
    if (id < VARIABLE_BUILTIN_LIMIT || index == ARRAY_INDEX_NONE || index >= 0) return false;
    RValue current;
    RValue_SetUndefined(&current);
    read(&current);
    const bool nothing = NamesNoElementOf(&current, index);
    RValueRelease(&current);
    return nothing;
}

// A built-in variable named on the global instance goes to its getter or setter, as it does on an instance:
// the global instance's own slots and map hold only user variables, which the game never reads for a
// built-in name.
bool GlobalRead(int32_t id, int32_t index, RValue* result)
{
    if (id < VARIABLE_BUILTIN_LIMIT) return BuiltinVariable_Get(nullptr, id, index, result);
    return Global_GetValue(id, index, result);
}

// The name, and the value a setter stores, are held while the indexes are converted.
void GlobalGet(RValue* result, RValue* args, int32_t parts)
{
    const HeldArguments held(parts + 1, args);
    int32_t index = ARRAY_INDEX_NONE;
    if (parts > 0 && !ArrayIndex(args, parts, &index)) return;
    GlobalRead(VariableId(args, true, nullptr), index, result);
}

void GlobalSet(RValue* args, int32_t parts)
{
    const HeldArguments held(parts + 2, args);
    int32_t index = ARRAY_INDEX_NONE;
    if (parts > 0 && !ArrayIndex(args, parts, &index)) return;
    const int32_t id = VariableId(args, true, nullptr);
    if (WritesNothing(id, index, [&](RValue* current) { Global_GetValue(id, ARRAY_INDEX_NONE, current); })) return;
    if (id < VARIABLE_BUILTIN_LIMIT)
        BuiltinVariable_Set(nullptr, id, index, &args[parts + 1]);
    else
        Global_SetValue(id, index, &args[parts + 1]);
}

void LocalGet(RValue* result, CInstance* self, RValue* args, int32_t parts)
{
    const HeldArguments held(parts + 1, args);
    int32_t index = ARRAY_INDEX_NONE;
    if (parts > 0 && !ArrayIndex(args, parts, &index)) return;
    Variable_GetValue(self, VariableId(args, false, self), index, result);
}

void LocalSet(CInstance* self, RValue* args, int32_t parts)
{
    const HeldArguments held(parts + 2, args);
    int32_t index = ARRAY_INDEX_NONE;
    if (parts > 0 && !ArrayIndex(args, parts, &index)) return;
    const int32_t id = VariableId(args, false, self);
    if (WritesNothing(id, index, [&](RValue* current) { Variable_GetValue(self, id, ARRAY_INDEX_NONE, current); }))
        return;
    Variable_SetValue(self, id, index, &args[parts + 1]);
}

void F_VariableGlobalGet(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalGet(result, args, 0);
}

void F_VariableGlobalArrayGet(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalGet(result, args, 1);
}

void F_VariableGlobalArray2Get(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalGet(result, args, 2);
}

void F_VariableLocalGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalGet(result, self, args, 0);
}

void F_VariableLocalArrayGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalGet(result, self, args, 1);
}

void F_VariableLocalArray2Get(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalGet(result, self, args, 2);
}

void F_VariableGlobalSet(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalSet(args, 0);
}

void F_VariableGlobalArraySet(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalSet(args, 1);
}

void F_VariableGlobalArray2Set(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    GlobalSet(args, 2);
}

void F_VariableLocalSet(RValue*, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalSet(self, args, 0);
}

void F_VariableLocalArraySet(RValue*, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalSet(self, args, 1);
}

void F_VariableLocalArray2Set(RValue*, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LocalSet(self, args, 2);
}

// A slot that was never written reads as the unset kind and the read succeeds: the variable has a place but
// no value, and so does not exist yet.
void F_VariableGlobalExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue scratch;
    RValue_SetUndefined(&scratch);
    const bool found = GlobalRead(VariableId(args, true, nullptr), ARRAY_INDEX_NONE, &scratch) &&
                       scratch.Kind() != VALUE_UNSET;
    RValueRelease(&scratch);
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_VariableLocalExists(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue scratch;
    RValue_SetUndefined(&scratch);
    const bool found = Variable_GetValue(self, VariableId(args, false, self), ARRAY_INDEX_NONE, &scratch) &&
                       scratch.Kind() != VALUE_UNSET;
    RValueRelease(&scratch);
    ZVSetReal(result, found ? 1.0 : 0.0);
}

// Alarms.

// An index that is no whole number of 32 bits names no alarm, where the plain integer getter reads it as 0. A
// count past the 32-bit range is held at the end on its own side: an alarm set far ahead stays far ahead, where
// the plain getter would read the lowest integer (which switches it off) or a 64-bit integer's low word.
void F_AlarmSet(RValue*, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    const auto value = int32_t(ZVGetWholeHeld(args, 1, INT32_MIN, INT32_MAX));
    if (self != nullptr && index >= 0 && index < 12) self->SetAlarm(index, value);
}

void F_AlarmGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    ZVSetReal(result, self != nullptr && index >= 0 && index < 12 ? self->GetAlarm(index) : -1.0);
}

// Debug output.

void F_ShowDebugMessage(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    ShowDebugMessage(&args[0]);
}

void F_ShowDebugOverlay(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (ZVGetBool(args, 0))
        g_OverlayFlags |= 2;
    else
        g_OverlayFlags &= ~2;
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"event_perform", WithHeldArguments<F_EventPerform>, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", WithHeldArguments<F_EventPerformObject>, 3},
    {"event_inherited", F_EventInherited, 0},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_array_get", F_VariableGlobalArrayGet, 2},
    {"variable_global_array2_get", F_VariableGlobalArray2Get, 3},
    {"variable_local_get", F_VariableLocalGet, 1},
    {"variable_local_array_get", F_VariableLocalArrayGet, 2},
    {"variable_local_array2_get", F_VariableLocalArray2Get, 3},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_global_array_set", F_VariableGlobalArraySet, 3},
    {"variable_global_array2_set", F_VariableGlobalArray2Set, 4},
    {"variable_local_set", F_VariableLocalSet, 2},
    {"variable_local_array_set", F_VariableLocalArraySet, 3},
    {"variable_local_array2_set", F_VariableLocalArray2Set, 4},
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_local_exists", F_VariableLocalExists, 1},
    {"alarm_set", WithHeldArguments<F_AlarmSet>, 2},
    {"alarm_get", F_AlarmGet, 1},
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"show_debug_overlay", F_ShowDebugOverlay, 1},
};
} // namespace

void ShowDebugMessage(const RValue* value)
{
    if (value->kind == VALUE_STRING)
    {
        const char* text = RValueStringPtr(value);
        DebugConsole.Output("%s\n", text != nullptr ? text : "");
        return;
    }
    TextBuilder text;
    text.AppendValue(value);
    DebugConsole.Output("%s\n", text.Text());
}

void Function_Misc_Init()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
    Function_Date_Register();
    Function_External_Register();
    // The window layer's system built-ins close the group.
    const Registration system[] = {
        {"window_handle", F_WindowHandle, 0},
        {"window_device", F_WindowDevice, 0},
        {"set_program_priority", F_SetProgramPriority, 1},
        {"set_application_title", F_SetApplicationTitle, 1},
        {"clipboard_has_text", F_ClipboardHasText, 0},
        {"clipboard_get_text", F_ClipboardGetText, 0},
        {"clipboard_set_text", F_ClipboardSetText, 1},
    };
    for (const Registration& r : system)
        Function_Add(r.name, r.function, r.arguments, true);
}
