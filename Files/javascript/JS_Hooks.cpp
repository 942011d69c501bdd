// The built-ins through which bytecode reaches the script object runtime: operators, literals, exceptions,
// for-in iteration, this and the global scope, script function references and the test-error reporters.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_MachineState.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Machine.h"

#include <unordered_map>

namespace
{
void ReportTestError(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    const char* text = argumentCount > 0 ? ZVGetString(arguments, 0) : nullptr;
    ZVError("%s", text != nullptr ? text : "");
}

void TypeOf(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    JS_Release(result);
    ZVCreateString(result, JS_TypeOf(argumentCount > 0 ? &arguments[0] : &undefined));
}

// The delete operator on a plain value. Its argument is borrowed like any built-in's: the interpreter drops
// the stack's reference after the call, and a script calling the hook as a function keeps its own, so nothing
// is released here. The result is undefined.
void DeleteValue(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_Release(result);
    RValue_SetUndefined(result);
}

void TryHook(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    VMMachine* machine = JS_RunningMachine();
    if (machine == nullptr || argumentCount < 2) return;
    VMTryRecord record;
    record.depth = machine->callDepth;
    record.catchTarget = ZVGetInt32(arguments, 0);
    record.finallyTarget = ZVGetInt32(arguments, 1);
    // The stack as it was before the hook's arguments were pushed: where a handler resumes.
    record.stackFromEnd = machine->capacity - (machine->sp + argumentCount);
    record.withDepth = machine->withFrames.size();
    record.ownerBlock = JS_RunningHandlingBlock();
    machine->tries.push_back(record);
}

void TryUnhook(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    VMMachine* machine = JS_RunningMachine();
    if (machine == nullptr || machine->tries.empty() || machine->tries.back().depth != machine->callDepth) return;
    const VMTryRecord record = machine->tries.back();
    machine->tries.pop_back();
    if (record.finallyTarget != -1)
        JS_NoteInnerFinally(record.ownerBlock, record.catchTarget != -1, machine, machine->callDepth);
}

void This(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    JS_SetObject(result, JS_SelfObject(self));
}

void GlobalScope(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_SetObject(result, g_pScopeHead);
}

// An accessor literal: the getter comes second, the setter first.
void NewProperty(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* pair = JS_NewAccessorPair();
    for (int32_t i = 0; i < 2 && i < argumentCount; ++i)
    {
        const RValue& argument = arguments[i];
        if (argument.Kind() != VALUE_OBJECT) continue;
        RValue& link = pair->m_pSlots[i == 0 ? 1 : 0];
        link.pObj = argument.pObj;
        link.flags = 0;
        link.kind = VALUE_ACCESSOR;
    }
    JS_SetObject(result, pair);
}

// The iterators that for-in set-ups made and that are not deleted yet, by the number their values carry, each
// with the run that made it. An iterator value is a number that code can copy: a copy kept past the delete
// names no iterator, not even one that a later loop got at the same address, since no number is given twice.
struct LiveIterator
{
    JS_PropertyIterator* iterator;
    const VMMachine* machine;
};
std::unordered_map<uint32_t, LiveIterator>& LiveIterators()
{
    static std::unordered_map<uint32_t, LiveIterator> live;
    return live;
}
uint32_t s_LastIteratorNumber = 0;

// The live entry that argument 0 names, or the end of the table.
std::unordered_map<uint32_t, LiveIterator>::iterator EntryOf(int32_t argumentCount, RValue* arguments)
{
    auto& live = LiveIterators();
    if (argumentCount < 1 || arguments[0].Kind() != VALUE_KIND14) return live.end();
    return live.find(uint32_t(arguments[0].v32));
}

JS_PropertyIterator* IteratorOf(int32_t argumentCount, RValue* arguments)
{
    const auto found = EntryOf(argumentCount, arguments);
    return found != LiveIterators().end() ? found->second.iterator : nullptr;
}

void ForInNext(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_PropertyIterator* it = IteratorOf(argumentCount, arguments);
    JS_Release(result);
    RValue_SetUndefined(result);
    if (it == nullptr)
    {
        ZVError("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return;
    }
    if (!it->Next(result)) RValue_SetUndefined(result);
}

void ForInDelete(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount > 0 && arguments[0].Kind() == VALUE_UNDEFINED) return;
    const auto found = EntryOf(argumentCount, arguments);
    if (found == LiveIterators().end())
    {
        ZVError("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return;
    }
    delete found->second.iterator;
    LiveIterators().erase(found);
    // The stack keeps the value: nothing may reach the iterator through it again.
    arguments[0].ptr = nullptr;
    arguments[0].kind = VALUE_UNDEFINED;
}
} // namespace

void JS_New(RValue* result, CInstance*, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1 || arguments[0].Kind() != VALUE_OBJECT || arguments[0].pObj == nullptr)
    {
        if (argumentCount >= 1 && arguments[0].Kind() == VALUE_UNSET)
            JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        else
            JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    ZVObjectBase* constructor = arguments[0].pObj;
    auto construct = reinterpret_cast<JS_Native>(JS_InternalPointer(constructor, "[[Construct]]"));
    if (construct == nullptr)
    {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    construct(result, JS_AsSelf(constructor), other, argumentCount - 1, arguments + 1);
}

void JS_InstanceOf(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 2 || arguments[1].Kind() == VALUE_UNSET)
    {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (arguments[0].Kind() == VALUE_UNSET)
    {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    JS_SetBoolean(result, false);
    if (arguments[0].Kind() != VALUE_OBJECT)
    {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    ZVObjectBase* constructor = arguments[0].pObj;
    if (constructor == nullptr) return;
    RValue handler;
    JS_GetProperty(constructor, &handler, "[[HasInstance]]");
    // A ptr value that the runtime did not enter (one that script code made) is no handler.
    if (handler.Kind() != VALUE_PTR || (handler.ptr != nullptr && JS_NativeEntry(&handler) == nullptr))
    {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (handler.ptr == nullptr)
    {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int32_t answer = reinterpret_cast<JS_HasInstanceHandler>(handler.ptr)(constructor, &arguments[1]);
    if (answer == 2)
    {
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
        return;
    }
    JS_SetBoolean(result, answer == 1);
}

size_t JS_LiveIteratorCount()
{
    return LiveIterators().size();
}

void JS_EndIteratorsOf(const VMMachine* machine)
{
    auto& live = LiveIterators();
    for (auto at = live.begin(); at != live.end();)
    {
        if (at->second.machine != machine)
        {
            ++at;
            continue;
        }
        delete at->second.iterator;
        at = live.erase(at);
    }
}

void JS_ForInIterator(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_Release(result);
    RValue_SetUndefined(result);
    if (argumentCount < 1 || arguments[0].Kind() == VALUE_UNDEFINED || arguments[0].Kind() == VALUE_NULL) return;
    RValue object;
    RValue_SetUndefined(&object);
    if (F_JS_ToObject(&object, &arguments[0]) != JS_OK || object.Kind() != VALUE_OBJECT)
    {
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto* it = new JS_PropertyIterator();
    it->Init(object.pObj, FLAG_ENUMERABLE);
    it->m_WalkPrototypes = true;
    // Numbers go round only after four billion loops; 0 names none.
    do
        ++s_LastIteratorNumber;
    while (s_LastIteratorNumber == 0 || LiveIterators().count(s_LastIteratorNumber) != 0);
    LiveIterators().emplace(s_LastIteratorNumber, LiveIterator{it, JS_RunningMachine()});
    result->v64 = 0;
    result->v32 = int32_t(s_LastIteratorNumber);
    result->flags = 0;
    result->kind = VALUE_KIND14;
}

void JS_NewArray(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 0) argumentCount = 0;
    RValue made;
    RValue_SetUndefined(&made);
    JS_ArrayCreate(&made, nullptr, nullptr, argumentCount, nullptr);
    ZVObjectBase* store = JS_ElementStore(JS_ObjectOf(&made));
    for (int32_t i = 0; store != nullptr && i < argumentCount && i < store->m_SlotCount; ++i)
    {
        JS_CopyValue(&store->m_pSlots[i], &arguments[i]);
        store->m_pSlots[i].flags = JS_ATTR_ALL;
    }
    JS_Release(result);
    *result = made;
}

void JS_RegisterVMHooks()
{
    Function_Add("$ERROR", ReportTestError, 1, true);
    Function_Add("ERROR", ReportTestError, 1, true);
    Function_Add("testFailed", ReportTestError, 1, true);
    Function_Add("@@typeof@@", TypeOf, 1, true);
    Function_Add("@@new@@", JS_New, 1, true);
    Function_Add("@@delete@@", DeleteValue, 1, true);
    Function_Add("@@try_hook@@", TryHook, 2, true);
    Function_Add("@@try_unhook@@", TryUnhook, 0, true);
    Function_Add("@@throw@@", JS_Throw, 1, true);
    Function_Add("@@finish_catch@@", JS_FinishCatch, 0, true);
    Function_Add("@@finish_finally@@", JS_FinishFinally, 0, true);
    Function_Add("@@script_ref@@", JS_MakeScriptFunction, 0, true);
    Function_Add("@@instanceof@@", JS_InstanceOf, 2, true);
    Function_Add("@@This@@", This, 0, true);
    Function_Add("@@GlobalScope@@", GlobalScope, 0, true);
    Function_Add("@@NewArray@@", JS_NewArray, 0, true);
    Function_Add("@@NewObject@@", JS_NewObject, 0, true);
    Function_Add("@@NewProperty@@", NewProperty, 0, true);
    Function_Add("@@ForInIterator@@", JS_ForInIterator, 0, true);
    Function_Add("@@ForInIteratorGetNext@@", ForInNext, 0, true);
    Function_Add("@@ForInIteratorDelete@@", ForInDelete, 0, true);
}
