// Calls of function objects: script functions run on the interpreter in a fresh activation chained to their
// scope, natives in the built-in form; accessor getters and setters; the arguments object and its handlers.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/Code/VariableList.h"
#include "Files/Script/Script_Class.h"

#include <algorithm>
#include <cstring>
#include <vector>

JSMachineHooks g_JSMachineHooks = {};

namespace
{
CScript* ScriptOf(ZVObjectBase* function)
{
    return static_cast<CScript*>(JS_InternalPointer(function, "[[Call_Script]]"));
}

ZVObjectBase* ScopeOf(ZVObjectBase* function)
{
    const RValue* scope = JS_OwnMapEntry(function, "[[Scope]]");
    return scope != nullptr ? JS_ObjectOf(scope) : nullptr;
}

// Runs a script function's code with the activation given; the arguments object goes into its slot 0.
void RunScript(CScript* script, ZVObjectBase* self, RValue* result, ZVObjectBase* activation, int32_t argumentCount,
               RValue* arguments, ZVObjectBase* argumentsObject)
{
    CCode* code = script->GetCode();
    if (code == nullptr) return;
    Profiler_BeginMarkerIfCollecting(PROFILER_KIND_CODE, code->m_CodeIndex);
    if (g_JSMachineHooks.ExecuteCode != nullptr)
        g_JSMachineHooks.ExecuteCode(code, JS_AsSelf(self), JS_AsSelf(self), result, activation, argumentCount,
                                     arguments, 0, argumentsObject);
    Profiler_EndMarkerIfCollecting();
}

ZVObjectBase* NewActivation(ZVObjectBase* function)
{
    ZVObjectBase* activation = ZVObject_NewEmpty(JS_MachineMaxLocals());
    activation->m_pAux = ScopeOf(function);
    return activation;
}

ZVObjectBase* AccessorFunction(const RValue* accessor, int32_t slot)
{
    if (!JS_IsAccessorValue(accessor)) return nullptr;
    ZVObjectBase* pair = accessor->pObj;
    if (pair->m_SlotCount <= slot) return nullptr;
    const RValue& link = pair->m_pSlots[slot];
    return link.Kind() == VALUE_ACCESSOR || link.Kind() == VALUE_OBJECT ? link.pObj : nullptr;
}

// Calls through function objects, getters and setters nest on the native stack, and natives can call each other
// that way without end (a toString that is toLocaleString): past this depth a call raises the stack overflow
// error instead. It lies beyond the bounds of nested bytecode runs and of array texts, which a deep recursion
// through them meets first with their own errors.
constexpr int32_t kCallNestingLimit = 4000;
int32_t s_CallNesting = 0;

struct CallNesting
{
    const bool entered = s_CallNesting < kCallNestingLimit;
    CallNesting()
    {
        if (entered)
            ++s_CallNesting;
        else
            JS_ThrowRangeError("Stack overflow...");
    }
    ~CallNesting()
    {
        if (entered) --s_CallNesting;
    }
    CallNesting(const CallNesting&) = delete;
    CallNesting& operator=(const CallNesting&) = delete;
};

bool IsScriptObject(CInstance* target)
{
    const ZVObjectBase* object = JS_SelfObject(target);
    return object != nullptr && object->m_ObjectKind != OBJECT_KIND_INSTANCE;
}

// The instance that a built-in variable's getter or setter reads and writes: none for a script object that
// inherited or was given the accessor of an instance's variable.
CInstance* VariableTarget(ZVObjectBase* self)
{
    return IsScriptObject(JS_AsSelf(self)) ? nullptr : JS_AsSelf(self);
}
} // namespace

const BuiltinFunctionEntry* JS_BuiltinOfRoutine(JS_Native routine)
{
    // The routines are kept sorted, and sorted again when the table changes: an entry added, the table freed,
    // or a routine replaced in its entry. The release mode swaps the routines of some entries, and a function
    // object made before the swap keeps the routine it was made with: while the table is the same one, the
    // routines its entries had before stay known by their entries.
    struct Known
    {
        uintptr_t address;
        int32_t index;
        bool operator<(const Known& other) const { return address < other.address; }
    };
    static std::vector<Known> s_Known;
    static const BuiltinFunctionEntry* s_Table = nullptr;
    static int32_t s_Count = -1;
    static uint32_t s_Changes = 0;
    if (s_Table != g_pFunctions || s_Count != g_FunctionCount || s_Changes != g_FunctionTableChanges)
    {
        std::vector<Known> before;
        if (s_Table == g_pFunctions && s_Count == g_FunctionCount) before.swap(s_Known);
        s_Known.clear();
        for (int32_t i = 0; i < g_FunctionCount; ++i)
            s_Known.push_back({reinterpret_cast<uintptr_t>(g_pFunctions[i].m_pFunction), i});
        std::sort(s_Known.begin(), s_Known.end());
        const size_t current = s_Known.size();
        for (const Known& old : before)
            if (!std::binary_search(s_Known.begin(), s_Known.begin() + std::ptrdiff_t(current), old))
                s_Known.push_back(old);
        std::sort(s_Known.begin(), s_Known.end());
        s_Table = g_pFunctions;
        s_Count = g_FunctionCount;
        s_Changes = g_FunctionTableChanges;
    }
    const Known key{reinterpret_cast<uintptr_t>(routine), 0};
    const auto found = std::lower_bound(s_Known.begin(), s_Known.end(), key);
    return found != s_Known.end() && found->address == key.address ? &g_pFunctions[found->index] : nullptr;
}

void JS_RunNative(JS_Native routine, RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                  RValue* arguments)
{
    const BuiltinFunctionEntry* entry = JS_BuiltinOfRoutine(routine);
    if (entry == nullptr)
    {
        Function_RunRoutine(routine, result, self, other, argumentCount, arguments);
        return;
    }
    BuiltinFunctionEntry* const caller = g_pCurrentFunction;
    g_pCurrentFunction = const_cast<BuiltinFunctionEntry*>(entry);
    ++g_BuiltinCallDepth;
    Function_RunRoutine(routine, result, self, other, argumentCount, arguments, entry->m_ArgumentCount);
    if (--g_BuiltinCallDepth > 0) g_pCurrentFunction = caller;
}

CInstance* JS_BuiltinTarget(const BuiltinFunctionEntry* entry, CInstance* target)
{
    if (!IsScriptObject(target)) return target;
    const bool takesObjects =
        (entry->m_Name[0] == '@' && entry->m_Name[1] == '@') || std::strcmp(entry->m_Name, "script_execute") == 0;
    return takesObjects ? target : nullptr;
}

CInstance* JS_NativeTarget(JS_Native routine, CInstance* target)
{
    if (!IsScriptObject(target)) return target;
    const BuiltinFunctionEntry* entry = JS_BuiltinOfRoutine(routine);
    return entry != nullptr ? JS_BuiltinTarget(entry, target) : target;
}

int32_t JS_Call(ZVObjectBase* self, RValue* result, ZVObjectBase* function, int32_t argumentCount, RValue* arguments)
{
    const CallNesting nesting;
    if (function != nullptr && nesting.entered)
    {
        if (CScript* script = ScriptOf(function))
        {
            ZVObjectBase* activation = NewActivation(function);
            RValue argumentsObject;
            RValue_SetUndefined(&argumentsObject);
            JS_CreateArgumentsObject(&argumentsObject, function, argumentCount, arguments, false);
            RunScript(script, self, result, activation, argumentCount, arguments, argumentsObject.pObj);
        }
        else if (auto native = reinterpret_cast<JS_Native>(JS_InternalPointer(function, "[[Call_Cpp]]")))
        {
            CInstance* target = JS_NativeTarget(native, JS_AsSelf(self));
            JS_RunNative(native, result, target, target, argumentCount, arguments);
        }
    }
    return JS_ExceptionUnwinding() ? JS_EXCEPTION : JS_OK;
}

int32_t JS_CallValue(ZVObjectBase* self, RValue* result, const RValue* callee, int32_t argumentCount, RValue* arguments)
{
    if (callee->Kind() != VALUE_OBJECT) return JS_NOT_CONVERTIBLE;
    return JS_Call(self, result, callee->pObj, argumentCount, arguments);
}

void JS_CallToString(ZVObjectBase* object, RValue* result)
{
    RValue method;
    RValue_SetUndefined(&method);
    JS_GetOwned(object, &method, "toString");
    if (JS_IsCallable(&method)) JS_CallValue(object, result, &method, 0, nullptr);
    JS_Release(&method);
}

void JS_CallGetter(ZVObjectBase* self, RValue* result, const RValue* accessor)
{
    if (!JS_IsAccessorValue(accessor)) return;
    ZVObjectBase* pair = accessor->pObj;
    if (pair->m_SlotCount < 1 || pair->m_pSlots[0].Kind() == VALUE_UNSET)
    {
        JS_Release(result);
        RValue_SetUndefined(result);
        return;
    }
    ZVObjectBase* getter = AccessorFunction(accessor, 0);
    if (getter == nullptr) return;
    const CallNesting nesting;
    if (!nesting.entered) return;
    if (CScript* script = ScriptOf(getter))
    {
        // A getter runs in its scope object itself: its locals live there. Its arguments object holds the
        // scope's slot 0 only while it runs: the code of that scope reads its own arguments there afterwards.
        ZVObjectBase* scope = ScopeOf(getter);
        const bool keepArguments = scope != nullptr && scope != GlobalInstance && scope->m_SlotCount > 0;
        RValue kept;
        RValue_SetUndefined(&kept);
        if (keepArguments) JS_CopyValue(&kept, &scope->m_pSlots[0]);
        RValue argumentsObject;
        RValue_SetUndefined(&argumentsObject);
        JS_CreateArgumentsObject(&argumentsObject, getter, 0, nullptr, false);
        RunScript(script, self, result, scope, 0, nullptr, argumentsObject.pObj);
        if (keepArguments && scope->m_SlotCount > 0) JS_CopyValue(&scope->m_pSlots[0], &kept);
        JS_Release(&kept);
    }
    else if (auto native = reinterpret_cast<JS_Native>(JS_InternalPointer(getter, "[[Call_Cpp]]")))
    {
        CInstance* target = JS_NativeTarget(native, JS_AsSelf(self));
        JS_RunNative(native, result, target, target, 0, nullptr);
    }
    else if (auto builtin = reinterpret_cast<JS_BuiltinGetter>(JS_InternalPointer(getter, "[[Call_Cpp_Builtin]]")))
        builtin(VariableTarget(self), ARRAY_INDEX_NONE, result);
}

void JS_CallSetter(ZVObjectBase* self, const RValue* value, RValue* accessor)
{
    if (!JS_IsAccessorValue(accessor)) return;
    ZVObjectBase* pair = accessor->pObj;
    // Without a setter the assignment does nothing; the accessor itself stays as it is.
    if (pair->m_SlotCount < 2 || pair->m_pSlots[1].Kind() == VALUE_UNSET) return;
    ZVObjectBase* setter = AccessorFunction(accessor, 1);
    if (setter == nullptr) return;
    const CallNesting nesting;
    if (!nesting.entered) return;
    RValue discarded;
    RValue_SetUndefined(&discarded);
    RValue argument = *value;
    if (CScript* script = ScriptOf(setter))
    {
        RValue argumentsObject;
        RValue_SetUndefined(&argumentsObject);
        JS_CreateArgumentsObject(&argumentsObject, setter, 1, &argument, false);
        RunScript(script, self, &discarded, NewActivation(setter), 1, &argument, argumentsObject.pObj);
    }
    else if (auto native = reinterpret_cast<JS_Native>(JS_InternalPointer(setter, "[[Call_Cpp]]")))
    {
        CInstance* target = JS_NativeTarget(native, JS_AsSelf(self));
        JS_RunNative(native, &discarded, target, target, 1, &argument);
    }
    else if (auto builtin = reinterpret_cast<JS_BuiltinSetter>(JS_InternalPointer(setter, "[[Call_Cpp_Builtin]]")))
        builtin(VariableTarget(self), ARRAY_INDEX_NONE, value);
    JS_Release(&discarded);
}

void JS_CreateArgumentsObject(RValue* result, ZVObjectBase* function, int32_t argumentCount, const RValue* arguments,
                              bool noCallee)
{
    if (argumentCount < 0 || arguments == nullptr) argumentCount = 0;
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = result->pObj;
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_Arguments_GetOwnProperty), 0);
    object->AddStringProperty("[[Class]]", "Arguments", 0);
    object->AddRealProperty("length", double(argumentCount), JS_ATTR_HIDDEN);

    int32_t declared = 0;
    if (function != nullptr)
    {
        const RValue* length = JS_OwnCell(function, "length");
        if (length != nullptr && length->Kind() == VALUE_REAL && length->val > 0 && length->val < 65536.0)
            declared = int32_t(length->val);
    }
    const int32_t size = declared > argumentCount ? declared : argumentCount;
    ZVObjectBase* store = ZVObjectPool_Take(size, VALUE_UNDEFINED);
    for (int32_t i = argumentCount - 1; i >= 0; --i)
    {
        JS_CopyValue(&store->m_pSlots[i], &arguments[i]);
        store->m_pSlots[i].flags = JS_ATTR_ALL;
    }
    // Slot 1 of the arguments object holds its element store, also in a game with fewer instance variables.
    JS_EnsureSlots(object, 2);
    JS_SetObject(&object->m_pSlots[1], store);
    if (!noCallee && function != nullptr)
    {
        RValue callee;
        RValue_SetUndefined(&callee);
        JS_SetObject(&callee, function);
        callee.flags = JS_ATTR_HIDDEN;
        JS_DefineOwnProperty(object, "callee", &callee, false);
    }
}

void JS_Arguments_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    int32_t index = 0;
    ZVObjectBase* store = JS_ElementStore(object);
    if (JS_IsIndexName(name, &index) && store != nullptr && index < store->m_SlotCount)
    {
        // Like every own-property lookup, the answer borrows what the element holds.
        *value = store->m_pSlots[index];
        return;
    }
    JS_DefaultGetOwnProperty(object, value, name);
}

void JS_Arguments_PutIndex(ZVObjectBase* object, const RValue* value, const char* name)
{
    int32_t index = 0;
    ZVObjectBase* store = JS_ElementStore(object);
    if (JS_IsIndexName(name, &index) && store != nullptr && index < store->m_SlotCount)
    {
        JS_CopyValue(&store->m_pSlots[index], value);
        return;
    }
    RValue property = *value;
    JS_DefineOwnProperty(object, name, &property, false);
}
