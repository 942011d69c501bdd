// The bytecode machine: a run of one code entry, its value stack, the execution loop, the data-moving
// instructions (pushes, pops, duplication), script and built-in calls, returns, branches and with-statements.
#include "Files/VM/VM_Exec.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/Container.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Stack.h"
#include "Files/Code/VariableList.h"
#include "Files/Extension/Extension.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/javascript/JS_Runtime.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool g_VMListing = false;
VMMachine* VM_CurrentMachine = nullptr;
int64_t g_VMStepBudget = -1;
bool g_VMQuickPath = true;

bool VM_DebugLoopWanted();
void VM_RunDebugLoop(VMMachine& m);

namespace
{
const char* const kSource = "Files/VM/VM_Exec";
// Second types of "pop" that carry no value: delete a variable, declare one.
constexpr int32_t kDeleteForm = 8;
constexpr int32_t kDeclareForm = 9;
constexpr int64_t kInitialItems = 1024;
// Runs started inside other runs (a native calling back into code), at most.
constexpr int32_t kRunNestingLimit = 1000;
// Script calls open at once in one run, at most: a script that calls itself without end is a stack overflow
// however little it leaves on the value stack, instead of taking frames until memory runs out.
constexpr size_t kCallDepthLimit = size_t(1) << 16;
// Locals slots that the open script calls of one run hold between them, at most: a script declaring thousands of
// locals that calls itself without end is a stack overflow too, long before its frames have taken all memory.
constexpr int64_t kFrameLocalSlotLimit = int64_t(1) << 24;
int32_t s_RunNesting = 0;
uint32_t s_BranchCounter = 0;

inline uint32_t ReadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline int32_t Immediate(uint32_t w)
{
    return int32_t(int16_t(w & 0xFFFF));
}

inline int32_t BranchOffset(uint32_t w)
{
    uint32_t v = w & 0x7FFFFF;
    return int32_t((v ^ 0x400000u) - 0x400000u);
}

void SetCode(VMMachine& m, CCode* code)
{
    m.pCode = code;
    m.pBytecode = code->m_pVM->m_pBuffer;
    m.codeLength = code->m_pVM->m_Size;
    m.pName = code->m_pName;
    m.pLineTable = code->m_pVMDebugInfo;
    m.pSource = code->m_pSource;
}

int32_t CurrentLine(const VMMachine& m)
{
    if (m.pLineTable == nullptr) return -1;
    const uint8_t* pair = DebugInfo_FindLineEntry(m.pLineTable, m.programCounter);
    return DebugInfo_LineAtOffset(pair, m.pSource, nullptr);
}

inline void SetUnset(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

inline void SetReal(RValue* v, double d)
{
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

// Ends the innermost with-statement early (an exception or a return leaves its body): self and other become
// again what they were before it.
void CloseWith(VMMachine& m)
{
    std::unique_ptr<WithIterator> it = std::move(m.withFrames.back());
    m.withFrames.pop_back();
    WithIteratorEnd(it.get(), &m.pSelf, &m.pOther);
}

// Leaves a script call: the caller's state returns and everything the callee left, its arguments included, is
// dropped.
void LeaveFrame(VMMachine& m)
{
    const VMCallFrame& frame = m.frames.back();
    --m.callDepth;
    m.frameLocalSlots -= frame.localSlots;
    // A catch or finally block whose script returns (a return inside the block) has ended its exception, which
    // would otherwise stay pending for the next finally block to throw again. A frame left on the way to a
    // handler (one is found) does not.
    JS_ExceptionState& e = g_JSException;
    if (e.pending && !e.handlerFound && e.handlingContext == &m && m.callDepth < e.handlerDepth)
    {
        e.pending = false;
        e.handlingContext = nullptr;
        e.handlerDepth = -1;
    }
    if (!e.handlerFound) JS_ForgetCarriedExceptions(&m, m.callDepth);
    Profiler_EndMarkerIfCollecting();
    while (m.withFrames.size() > frame.withDepth)
        CloseWith(m);
    while (!m.tries.empty() && m.tries.back().depth > m.callDepth)
        m.tries.pop_back();
    if (!m.localsBorrowed && m.pLocals != nullptr) ZVObjectPool_Release(m.pLocals);
    m.pLocals = frame.callerLocals;
    m.localsBorrowed = frame.callerLocalsBorrowed;
    m.pSelf = frame.callerSelf;
    m.pOther = frame.callerOther;
    SetCode(m, frame.callerCode);
    m.programCounter = frame.callerPC;
    g_pStackTrace = frame.traceRecord.pPrev;

    const int64_t argumentsEnd = m.capacity - frame.argumentsFromEnd;
    if (m.sp < argumentsEnd) VMStack::Drop(m, argumentsEnd - m.sp);
    m.runBase = m.capacity - frame.callerBaseFromEnd;
    VM_Arguments = frame.callerArgumentsFromEnd >= 0 ? &m.pValues[m.capacity - frame.callerArgumentsFromEnd] : nullptr;
    VM_ArgumentCount = frame.callerArgumentCount;
    m.frames.pop_back();
}

// The result of the call takes the callee's deepest argument slot.
void PopFrame(VMMachine& m, const RValue& result)
{
    LeaveFrame(m);
    VMStack::PushValue(m, result);
}

// Enters a bytecode script with the n values on top of the stack as its arguments; a script-object call gives
// the locals (borrowed) and the arguments object that goes into their slot 0.
void ScriptCall(VMMachine& m, CScript* script, int32_t n, ZVObjectBase* locals = nullptr,
                ZVObjectBase* argumentsObject = nullptr)
{
    if (script == nullptr)
    {
        VMError(&m, "call to non-existent script\n");
        return;
    }
    CCode* code = script->GetCode();
    if (code == nullptr || code->m_pVM == nullptr || code->m_pVM->m_Size <= 0)
    {
        VMStack::Drop(m, n);
        RValue zero;
        SetReal(&zero, 0.0);
        VMStack::PushValue(m, zero);
        return;
    }
    const int32_t localCount = code->m_LocalCount;
    const int64_t localSlots = locals != nullptr ? locals->m_SlotCount : localCount;
    if (m.frames.size() >= kCallDepthLimit || m.frameLocalSlots + localSlots > kFrameLocalSlotLimit)
    {
        if (g_ObjectModel)
            JS_ThrowRangeError("Stack overflow...");
        else
            VMError(&m, "Stack overflow...");
        return;
    }
    if (g_Trace) RunnerConsole.Output("script call = %s\n", script->m_pName != nullptr ? script->m_pName : "");

    m.frames.emplace_back();
    VMCallFrame& frame = m.frames.back();
    frame.callerPC = m.programCounter;
    frame.callerArgumentCount = VM_ArgumentCount;
    frame.callerArgumentsFromEnd =
        VM_Arguments != nullptr && VM_Arguments >= m.pValues && VM_Arguments < m.pValues + m.capacity
            ? m.capacity - (VM_Arguments - m.pValues)
            : -1;
    frame.argumentsFromEnd = m.capacity - (m.sp + n);
    frame.argumentCount = n;
    frame.callerSelf = m.pSelf;
    frame.callerOther = m.pOther;
    frame.callerCode = m.pCode;
    frame.callerLocals = m.pLocals;
    frame.callerLocalsBorrowed = m.localsBorrowed;
    frame.withDepth = m.withFrames.size();
    frame.callerTraceLine = CurrentLine(m);
    frame.traceRecord = {g_pStackTrace, m.pName, frame.callerTraceLine};
    g_pStackTrace = &frame.traceRecord;

    // The callee takes nothing from its arguments down: they stay for the argument variables to read.
    frame.callerBaseFromEnd = m.capacity - m.runBase;
    m.runBase = m.sp;
    VM_Arguments = &m.pValues[m.sp];
    VM_ArgumentCount = n;
    SetCode(m, code);
    m.programCounter = code->m_StartOffset;
    frame.localSlots = localSlots;
    m.frameLocalSlots += localSlots;
    // A script of the slot form without locals never touches a locals object, so none is made for it.
    if (locals != nullptr)
    {
        m.pLocals = locals;
        m.localsBorrowed = true;
    }
    else
    {
        m.pLocals = localCount > 0 || !g_VariableNameTables ? ZVObject_NewEmpty(localCount) : nullptr;
        m.localsBorrowed = false;
    }
    if (argumentsObject != nullptr && m.pLocals != nullptr && m.pLocals->m_SlotCount > 0)
    {
        RValue* slot = &m.pLocals->m_pSlots[0];
        JS_Release(slot);
        JS_SetObject(slot, argumentsObject);
        slot->flags = FLAG_ENUMERABLE | FLAG_WRITABLE;
    }
    ++m.callDepth;
    Profiler_BeginMarkerIfCollecting(PROFILER_KIND_CODE, code->m_CodeIndex);
}

// The n arguments on top of the stack (or beneath the 'above' items that lie over them) must be full values:
// built-ins and scripts read them as such.
bool ArgumentsAreValues(VMMachine& m, int32_t n, int32_t above = 0)
{
    if (n < 0 || m.sp + above + n > m.runBase)
    {
        VMError(&m, "DoCall :: Execution Engine type error");
        return false;
    }
    for (int32_t i = 0; i < n; ++i)
        if (m.pTypes[m.sp + above + i] != VM_VARIABLE)
        {
            VMError(&m, "DoCall :: Execution Engine type error");
            return false;
        }
    return true;
}

void CallBuiltin(VMMachine& m, int32_t id, int32_t n)
{
    if (id < 0 || id >= g_FunctionCount || g_pFunctions[id].m_pFunction == nullptr)
    {
        VMError(&m, "DoCall :: Execution Engine type error");
        return;
    }
    BuiltinFunctionEntry* entry = &g_pFunctions[id];
    BuiltinFunctionEntry* const caller = g_pCurrentFunction;
    g_pCurrentFunction = entry;
    Profiler_BeginMarkerIfCollecting(PROFILER_KIND_BUILTIN, id);
    RValue result;
    SetReal(&result, 0.0);
    {
        StackTraceRecord record{g_pStackTrace, entry->m_Name, -1};
        g_pStackTrace = &record;
        ++g_BuiltinCallDepth;
        Function_RunRoutine(entry->m_pFunction, &result, JS_BuiltinTarget(entry, m.pSelf),
                            JS_BuiltinTarget(entry, m.pOther), n, &m.pValues[m.sp], entry->m_ArgumentCount);
        if (--g_BuiltinCallDepth > 0) g_pCurrentFunction = caller;
        g_pStackTrace = record.pPrev;
    }
    VM_CurrentMachine = &m;
    Profiler_EndMarkerIfCollecting();
    // A travelling exception leaves the arguments where they are: the handler cuts the stack back.
    if (JS_ExceptionUnwinding())
    {
        JS_Release(&result);
        return;
    }
    VMStack::Drop(m, n);
    VMStack::PushValue(m, result);
}

// An extension function: its result replaces the arguments. A call that the packages cannot make (an id
// outside their table) leaves the result at real 0. Out of line: the script and built-in calls stay compact.
__attribute__((noinline)) void CallExtension(VMMachine& m, int32_t id, int32_t n)
{
    RValue result;
    SetReal(&result, 0.0);
    Extension_CallFunction(id, n, &m.pValues[m.sp], &result);
    VM_CurrentMachine = &m;
    VMStack::Drop(m, n);
    VMStack::PushValue(m, result);
}

// "callv": a function object on top, the value used as self beneath it, then the n arguments.
void CallFunctionObject(VMMachine& m, int32_t n)
{
    // The function object and the value used as self lie over the arguments.
    if (m.sp + 2 > m.runBase || m.pTypes[m.sp] != VM_VARIABLE || m.pTypes[m.sp + 1] != VM_VARIABLE)
    {
        VMError(&m, "DoCall :: Execution Engine type error");
        return;
    }
    if (!ArgumentsAreValues(m, n, 2)) return;
    const RValue callee = m.pValues[m.sp];
    if (callee.Kind() != VALUE_OBJECT || callee.pObj == nullptr)
    {
        JS_ThrowTypeError(callee.Kind() == VALUE_UNSET ? "Invalid callv target" : "Invalid callv target #2");
        return;
    }
    RValue selfValue;
    RValue_SetUndefined(&selfValue);
    const RValue& given = m.pValues[m.sp + 1];
    // A String method that reads its this only as text is given an object of the text without an entry for
    // each code unit, which it never looks at.
    const bool textSelf = given.Kind() == VALUE_STRING && JS_String_TextSelf(&selfValue, &given, callee.pObj);
    if (given.Kind() == VALUE_OBJECT)
        selfValue = given;
    else if (!textSelf && (F_JS_ToObject(&selfValue, &given) != JS_OK || selfValue.Kind() != VALUE_OBJECT))
    {
        VMError(&m, "could not convert rvalue of kind=%d to object", int(given.kind));
        return;
    }
    ZVObjectBase* function = callee.pObj;
    ZVObjectBase* self = selfValue.pObj;
    const RValue* script = JS_OwnMapEntry(function, "[[Call_Script]]");
    const RValue* native = JS_OwnMapEntry(function, "[[Call_Cpp]]");
    if (JS_NativeEntry(script) != nullptr)
    {
        VMStack::Drop(m, 2);
        ZVObjectBase* locals = ZVObject_NewEmpty(g_VMMaxLocals);
        const RValue* scope = JS_OwnMapEntry(function, "[[Scope]]");
        locals->m_pAux = scope != nullptr ? JS_ObjectOf(scope) : nullptr;
        RValue argumentsObject;
        RValue_SetUndefined(&argumentsObject);
        JS_CreateArgumentsObject(&argumentsObject, function, n, &m.pValues[m.sp], false);
        const size_t depth = m.frames.size();
        ScriptCall(m, static_cast<CScript*>(script->ptr), n, locals, argumentsObject.pObj);
        if (m.frames.size() > depth)
            m.pSelf = JS_AsSelf(self);
        else
            ZVObjectPool_Release(locals);
        return;
    }
    if (JS_NativeEntry(native) != nullptr)
    {
        RValue result;
        RValue_SetUndefined(&result);
        auto routine = reinterpret_cast<JS_Native>(native->ptr);
        // A runner's built-in called as a function object takes self and other for instances, as when called by id.
        CInstance* nativeSelf = JS_NativeTarget(routine, JS_AsSelf(self));
        CInstance* nativeOther = JS_NativeTarget(routine, m.pOther);
        JS_RunNative(routine, &result, nativeSelf, nativeOther, n, n > 0 ? &m.pValues[m.sp + 2] : nullptr);
        VM_CurrentMachine = &m;
        if (JS_ExceptionUnwinding())
        {
            JS_Release(&result);
            return;
        }
        VMStack::Drop(m, n + 2);
        VMStack::PushValue(m, result);
        return;
    }
    JS_ThrowTypeError("Invalid callv target #1");
}

void DoCall(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    const int32_t type = int32_t((w >> 16) & 0xF);
    const int32_t n = int32_t(w & 0xFFFF);
    if (type == VM_VARIABLE && g_ObjectModel)
    {
        CallFunctionObject(m, n);
        VMStack::Ensure(m, 1);
        return;
    }
    if (type != VM_INT || operand == nullptr)
    {
        VMError(&m, "DoCall :: Execution Engine type error");
        return;
    }
    if (!ArgumentsAreValues(m, n)) return;
    const int32_t id = int32_t(ReadWord(operand));
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
        CallBuiltin(m, id, n);
    else if (id == FUNCTION_ID_SCRIPT_EXECUTE)
    {
        if (n < 1)
        {
            VMError(&m, "call to non-existent script\n");
            return;
        }
        const RValue& first = m.pValues[m.sp];
        if (g_ObjectModel && first.Kind() == VALUE_OBJECT && first.pObj != nullptr && JS_IsFunctionObject(first.pObj))
        {
            // A function object in place of a script index is called with self as this.
            const RValue callee = first;
            RValue result;
            RValue_SetUndefined(&result);
            JS_CallValue(JS_SelfObject(m.pSelf), &result, &callee, n - 1, n > 1 ? &m.pValues[m.sp + 1] : nullptr);
            VM_CurrentMachine = &m;
            if (JS_ExceptionUnwinding())
            {
                JS_Release(&result);
                return;
            }
            VMStack::Drop(m, n);
            VMStack::PushValue(m, result);
            return;
        }
        // An index that is no number is script_execute's argument error, whatever built-in ran last.
        static BuiltinFunctionEntry s_ScriptExecute = {"script_execute", nullptr, -1, 0, -1};
        BuiltinFunctionEntry* const caller = g_pCurrentFunction;
        g_pCurrentFunction = &s_ScriptExecute;
        // A number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits) names no
        // script, rather than the first one or the one its low bits name.
        const int32_t index = ZVGetIndex(&m.pValues[m.sp], 0);
        g_pCurrentFunction = caller;
        VMStack::Drop(m, 1);
        ScriptCall(m, Script_GetData(index), n - 1);
    }
    else if (id > FUNCTION_ID_SCRIPT_BASE - 1 && id < FUNCTION_ID_EXTENSION_BASE)
        ScriptCall(m, Script_GetData(id - FUNCTION_ID_SCRIPT_BASE), n);
    else if (id >= FUNCTION_ID_EXTENSION_BASE)
        CallExtension(m, id - FUNCTION_ID_EXTENSION_BASE, n);
    else
        VMError(&m, "call to non-existent script\n");
    VMStack::Ensure(m, 1);
}

void DoRet(uint32_t w, VMMachine& m)
{
    if (m.callDepth == 0)
    {
        m.programCounter = m.codeLength;
        return;
    }
    const int32_t type = int32_t((w >> 16) & 0xFF);
    RValue result;
    if (type == VM_ERROR)
        RValue_SetUndefined(&result);
    else if (type <= VM_STRING)
    {
        RValue item;
        if (!VMStack::Pop(m, type, &item)) return;
        VMStack::ToValue(uint8_t(type), item, &result);
    }
    else
        RValue_SetUndefined(&result);
    PopFrame(m, result);
}

void DoExit(VMMachine& m)
{
    if (m.callDepth == 0)
    {
        m.programCounter = m.codeLength;
        return;
    }
    RValue zero;
    SetReal(&zero, 0.0);
    PopFrame(m, zero);
}

// Every 4096th branch pumps the window's messages, so that a long loop keeps the window alive. A watch runs inside
// the debugger's request, on the dialog worker while a dialog holds the main thread: it leaves the messages, which
// belong to the main thread, alone.
inline void CountBranch()
{
    if ((++s_BranchCounter & 4095u) == 0 && !g_WatchEvaluation) Run_ProcessMessages();
}

void Branch(VMMachine& m, uint32_t w)
{
    CountBranch();
    const int64_t target = int64_t(m.currentInstruction) + 4 * int64_t(BranchOffset(w));
    if (target < 0 || target > m.codeLength)
    {
        VMError(&m, "Branch :: Execution Error - target %lld lies outside the code", static_cast<long long>(target));
        return;
    }
    m.programCounter = int32_t(target);
}

void DoBranchIf(uint32_t w, VMMachine& m, bool when)
{
    int32_t truth = 0;
    if (!VMStack::PopInt(m, &truth)) return;
    if ((truth != 0) == when)
        Branch(m, w);
    else
        CountBranch();
}

void DoPushEnv(uint32_t w, VMMachine& m)
{
    if ((w & 0x800000u) != 0)
    {
        // A script object as the target: the body runs once with it as self and the old self as other.
        RValue value;
        if (!VMStack::Pop(m, VM_VARIABLE, &value)) return;
        if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr)
        {
            VMStack::ReleaseItem(VM_VARIABLE, &value);
            VMError(&m, "FOo");
            return;
        }
        auto it = std::make_unique<WithIterator>();
        WithIteratorBegin(it.get(), &m.pSelf, &m.pOther, TARGET_SELF);
        m.pSelf = JS_AsSelf(value.pObj);
        m.withFrames.push_back(std::move(it));
        RValue marker;
        marker.v64 = int64_t(m.withFrames.size() - 1);
        marker.flags = 0;
        marker.kind = VALUE_INT64;
        VMStack::PushRaw(m, VM_WITH_MARKER, marker);
        return;
    }
    int32_t target = 0;
    if (!VMStack::PopInt(m, &target)) return;
    if (target == TARGET_LOCAL)
    {
        VMError(&m, "Cannot use local in with statement");
        return;
    }
    if (target == TARGET_GLOBAL)
    {
        VMError(&m, "Cannot use global in with statement");
        return;
    }
    auto it = std::make_unique<WithIterator>();
    int32_t count = WithIteratorBegin(it.get(), &m.pSelf, &m.pOther, target);
    // Two instances run in the order they were gathered; three or more from the last gathered back.
    if (count == 2 && it->ppBuffer != nullptr)
    {
        CInstance* first = it->ppBuffer[1];
        it->ppBuffer[1] = m.pSelf;
        m.pSelf = first;
    }
    m.withFrames.push_back(std::move(it));
    RValue marker;
    marker.v64 = int64_t(m.withFrames.size() - 1);
    marker.flags = 0;
    marker.kind = VALUE_INT64;
    VMStack::PushRaw(m, VM_WITH_MARKER, marker);
    if (count <= 0) Branch(m, w);
}

void DoPopEnv(uint32_t w, VMMachine& m)
{
    if (m.sp >= m.runBase || m.pTypes[m.sp] != VM_WITH_MARKER || m.withFrames.empty() ||
        m.pValues[m.sp].v64 != int64_t(m.withFrames.size() - 1))
    {
        VMError(&m, "popenv :: Execution Error - no with-statement is open here");
        return;
    }
    WithIterator* it = m.withFrames.back().get();
    const bool early = ((w >> 16) & 0xFF) == 0xF0;
    if (!early && WithIteratorNext(it, &m.pSelf))
    {
        Branch(m, w);
        return;
    }
    const std::unique_ptr<WithIterator> ended = std::move(m.withFrames.back());
    m.withFrames.pop_back();
    WithIteratorEnd(it, &m.pSelf, &m.pOther);
    ++m.sp;
}

// Variable access.

struct VariableRef
{
    int32_t id;
    int32_t scope;
    int32_t index;
};

// Pops the array index and scope code that the reference word asks for.
bool PopReference(VMMachine& m, uint32_t w, const uint8_t* operand, VariableRef* ref)
{
    ref->index = ARRAY_INDEX_NONE;
    ref->scope = Immediate(w);
    if (operand == nullptr)
    {
        ref->id = -1;
        return true;
    }
    const uint32_t word = ReadWord(operand);
    ref->id = int32_t(word & 0x0FFFFFFFu);
    if ((word & 0x80000000u) == 0)
    {
        if (!VMStack::PopInt(m, &ref->index)) return false;
        // An index from the stack always names an element. 0x80000000 there is what a number that is no index
        // converts to (NaN, an infinity, a real or 64-bit integer past 32 bits), and taken as "no index" the access
        // would read or replace the whole variable: it is out of range instead, as in compiled code.
        if (ref->index == ARRAY_INDEX_NONE) ref->index = -1;
    }
    if ((word & 0x20000000u) == 0 && !VMStack::PopInt(m, &ref->scope)) return false;
    // A scope code from the stack may lie anywhere: the addition wraps, as the 32-bit code does.
    if ((word & 0x40000000u) != 0) ref->scope = int32_t(uint32_t(ref->scope) + uint32_t(TARGET_INSTANCE_ID_BASE));
    return true;
}

// What a message names for a scope: self's instance id for self, the given code for every other scope and for
// a self that is no instance (none, or a script object that a with-statement made self).
int32_t MessageTarget(const VMMachine& m, int32_t scope, int32_t code)
{
    const ZVObjectBase* self = JS_SelfObject(m.pSelf);
    if (scope != TARGET_SELF || self == nullptr || self->m_ObjectKind != OBJECT_KIND_INSTANCE) return code;
    return m.pSelf->m_ID;
}

// Names come from the table of the variable's kind: globals, locals, or instance variables for every
// other scope.
const char* NameOf(const VMMachine& m, const VariableRef& ref)
{
    const int32_t scope = ref.scope == TARGET_GLOBAL || ref.scope == TARGET_LOCAL ? ref.scope : TARGET_SELF;
    return Variable_GetName(m.pName, scope, ref.id);
}

// The locals object's slot for a local id, or null when it has none.
RValue* LocalSlot(ZVObjectBase* locals, int32_t id)
{
    if (locals == nullptr) return nullptr;
    uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    return slot < uint32_t(locals->m_SlotCount) ? &locals->m_pSlots[slot] : nullptr;
}

bool ReadLocal(ZVObjectBase* locals, int32_t id, int32_t index, RValue* out)
{
    if (locals == nullptr) return false;
    if (locals->m_SlotCount > 0)
    {
        RValue* cell = LocalSlot(locals, id);
        if (cell == nullptr) return false;
        // A number without an index needs no reference counting.
        if (index == ARRAY_INDEX_NONE && !RValue_IsCounted(cell->kind) && !RValue_IsCounted(out->kind))
        {
            *out = *cell;
            return true;
        }
        return Variable_ReadSlot(out, cell, index);
    }
    return VariableMap_GetById(locals->m_pVariables, id, index, out);
}

ZVObjectBase* InstanceOf(CInstance* instance)
{
    return instance;
}

// Script-object scopes. Scope chains and prototype chains are links between objects that code can make
// circular; every walk is bounded.
constexpr int32_t kChainLimit = 10000;

inline bool IsUnset(const RValue& v)
{
    return v.Kind() == VALUE_UNSET;
}

// The operand objects of scopes -9 and -10: an object value, and for -10 a key beneath it.
struct ObjectOperand
{
    RValue object;
    RValue key;
    bool hasKey = false;
    ObjectOperand()
    {
        SetUnset(&object);
        SetUnset(&key);
    }
    ~ObjectOperand()
    {
        if (RValue_IsCounted(object.kind)) RValueRelease(&object);
        if (RValue_IsCounted(key.kind)) RValueRelease(&key);
    }
    ObjectOperand(const ObjectOperand&) = delete;
    ObjectOperand& operator=(const ObjectOperand&) = delete;
};

bool PopObjectOperand(VMMachine& m, int32_t scope, ObjectOperand* out)
{
    if (scope != -9 && scope != -10) return true;
    if (!VMStack::Pop(m, VM_VARIABLE, &out->object)) return false;
    if (scope == -10)
    {
        out->hasKey = true;
        if (!VMStack::Pop(m, VM_VARIABLE, &out->key)) return false;
    }
    return true;
}

// The object a -9 or -10 access works on. Only script objects qualify: a pointer value is never taken for
// one, since nothing says what it points at.
ZVObjectBase* TargetObject(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT ? value.pObj : nullptr;
}

// The name a -10 access uses: its key as text; false when the key has no text form.
bool KeyName(const RValue& key, std::string* name)
{
    RValue text;
    RValue_SetUndefined(&text);
    const bool ok = F_JS_ToString(&text, &key) == JS_OK && RValueStringPtr(&text) != nullptr;
    if (ok) *name = RValueStringPtr(&text);
    if (RValue_CanOwn(&text)) RValueRelease(&text);
    return ok;
}

// An object's own property cell: the named entry, else the slot of the variable id; null when it has neither.
RValue* OwnProperty(ZVObjectBase* object, const char* name, int32_t id)
{
    if (object->m_pVariables != nullptr && name != nullptr)
        if (RVariable* node = VariableMap_FindByName(object->m_pVariables, name)) return &node->m_Value;
    id = Variable_InstanceIdOnObject(object, id);
    const uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    if (id >= VARIABLE_USER_BASE && slot < uint32_t(object->m_SlotCount)) return &object->m_pSlots[slot];
    return nullptr;
}

// The property along the prototype chain; null when no object on it holds a set value.
RValue* FindProperty(ZVObjectBase* object, const char* name, int32_t id)
{
    for (int32_t depth = 0; object != nullptr && depth < kChainLimit; ++depth)
    {
        RValue* cell = OwnProperty(object, name, id);
        if (cell != nullptr && !IsUnset(*cell)) return cell;
        RValue* prototype = OwnProperty(object, "[[Prototype]]", -1);
        object = prototype != nullptr ? TargetObject(*prototype) : nullptr;
    }
    return nullptr;
}

// The scope -13 names: 'levels' parent scopes out from the locals, then slot 0's object, then its slot 1's
// object; null when any step is missing.
ZVObjectBase* ArgumentScope(const VMMachine& m, int32_t id, int32_t* levels)
{
    *levels = (id >> 8) & 0xFF;
    ZVObjectBase* scope = m.pLocals;
    for (int32_t i = 0; i < *levels && scope != nullptr; ++i)
        scope = scope->m_pAux;
    if (scope == nullptr || scope->m_SlotCount < 1) return nullptr;
    ZVObjectBase* outer = TargetObject(scope->m_pSlots[0]);
    if (outer == nullptr || outer->m_SlotCount < 2) return nullptr;
    return TargetObject(outer->m_pSlots[1]);
}

RValue* ArgumentCell(const VMMachine& m, int32_t id, int32_t* levels)
{
    ZVObjectBase* holder = ArgumentScope(m, id, levels);
    const int32_t slot = id & 0xFF;
    return holder != nullptr && slot < holder->m_SlotCount ? &holder->m_pSlots[slot] : nullptr;
}

// The first scope from the locals outwards that holds the variable: its slot (set) or its named entry.
RValue* ScopeChainCell(const VMMachine& m, int32_t id, bool* inSlot)
{
    const uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    ZVObjectBase* scope = m.pLocals;
    for (int32_t depth = 0; scope != nullptr && depth < kChainLimit; ++depth, scope = scope->m_pAux)
    {
        if (id >= VARIABLE_USER_BASE && slot < uint32_t(scope->m_SlotCount) && !IsUnset(scope->m_pSlots[slot]))
        {
            *inSlot = true;
            return &scope->m_pSlots[slot];
        }
        if (scope->m_pVariables != nullptr)
            if (RVariable* node = VariableMap_FindById(scope->m_pVariables, id))
            {
                *inSlot = false;
                return &node->m_Value;
            }
    }
    return nullptr;
}

// Failures of script-object accesses: with the object model on they are script exceptions (a ReferenceError for
// a name that resolves to nothing, else a TypeError) that a try block can catch; otherwise execution errors.
void ObjectScopeError(VMMachine& m, bool reference, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ObjectScopeError(VMMachine& m, bool reference, const char* format, ...)
{
    char message[ZVERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    VM_FormatBounded(message, sizeof message, format, args);
    va_end(args);
    if (!g_ObjectModel)
        VMError(&m, "%s", message);
    else if (reference)
        JS_ThrowReferenceError(message);
    else
        JS_ThrowTypeError(message);
}

// A read of a property of a text, of scope -9 or -10: as through the String object made of the text, which holds
// an entry for every code unit, but without making one where the answer does not need it ("length", an index,
// the methods). 1 read, 0 failed with the error reported, -1 the read needs the object.
int32_t ReadTextScope(VMMachine& m, int32_t scope, int32_t id, int32_t index, const ObjectOperand& operand,
                      RValue* result, bool* found)
{
    if (g_JSPrototypes.string == nullptr) return -1;
    if (scope == -9)
    {
        // The object's own map holds "length" of all the names a variable may have; the rest is read along its
        // prototype chain as stored.
        const char* name = Variable_GetName(m.pName, TARGET_SELF, id);
        if (name != nullptr && std::strcmp(name, "length") == 0)
        {
            RValue cell;
            if (!JS_String_ReadOfText(&operand.object, name, &cell)) return -1;
            *found = Variable_ReadSlot(result, &cell, index);
            return 1;
        }
        if (name == nullptr || name[0] == '[' || (name[0] >= '0' && name[0] <= '9')) return -1;
        RValue* cell = FindProperty(g_JSPrototypes.string, name, id);
        if (cell != nullptr && JS_IsAccessorValue(cell)) return -1;
        if (cell != nullptr) *found = Variable_ReadSlot(result, cell, index);
        if (IsUnset(*result)) RValue_SetUndefined(result);
        return 1;
    }
    if (scope != -10 || index != ARRAY_INDEX_NONE) return -1;
    std::string name;
    if (!KeyName(operand.key, &name))
    {
        if (!JS_ExceptionUnwinding()) ObjectScopeError(m, false, "could not convert array-style access key to a string");
        return 0;
    }
    RValue value;
    if (!JS_String_ReadOfText(&operand.object, name.c_str(), &value))
    {
        // The key is taken once: the object's read goes on with its text.
        RValue converted;
        RValue_SetUndefined(&converted);
        if (F_JS_ToObject(&converted, &operand.object) != JS_OK || TargetObject(converted) == nullptr) return -1;
        JS_Release(result);
        if (!JS_GetOwned(converted.pObj, result, name.c_str())) RValue_SetUndefined(result);
        return 1;
    }
    JS_Release(result);
    *result = value;
    if (IsUnset(*result)) RValue_SetUndefined(result);
    return 1;
}

// Reads of scopes -9, -10, -12 and -13; false with the error reported when the access cannot be made.
bool ReadObjectScope(VMMachine& m, int32_t scope, int32_t id, int32_t index, const ObjectOperand& operand,
                     RValue* result, bool* found)
{
    *found = true;
    RValue* cell = nullptr;
    if (scope == -12)
    {
        bool inSlot = false;
        cell = ScopeChainCell(m, id, &inSlot);
    }
    else if (scope == -13)
    {
        int32_t levels = 0;
        cell = ArgumentCell(m, id, &levels);
    }
    else
    {
        const uint32_t kind = operand.object.Kind();
        if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET)
        {
            ObjectScopeError(m, true, "Variable %s.%s(%d, %d) cannot be resolved.",
                             kind == VALUE_UNSET ? "<unset>" : "undefined", Variable_GetName(m.pName, TARGET_SELF, id),
                             id, index);
            return false;
        }
        if (kind == VALUE_STRING && g_ObjectModel)
        {
            const int32_t read = ReadTextScope(m, scope, id, index, operand, result, found);
            if (read >= 0) return read > 0;
        }
        RValue converted;
        RValue_SetUndefined(&converted);
        ZVObjectBase* object = TargetObject(operand.object);
        if (object == nullptr && g_ObjectModel && kind != VALUE_PTR && F_JS_ToObject(&converted, &operand.object) == JS_OK)
            object = TargetObject(converted);
        if (object == nullptr)
        {
            ObjectScopeError(m, false, "unable to convert to object");
            return false;
        }
        if (scope == -10 && JS_HasClass(object, "Array"))
        {
            RValue target;
            RValue_SetUndefined(&target);
            JS_SetObject(&target, object);
            if (JS_GetIndexed(&target, &operand.key, result) == 0) RValue_SetUndefined(result);
            return true;
        }
        std::string name;
        if (scope == -10 && !KeyName(operand.key, &name))
        {
            // A key whose toString threw passes that exception on; only a key without a text is this error.
            if (!JS_ExceptionUnwinding())
                ObjectScopeError(m, false, "could not convert array-style access key to a string");
            return false;
        }
        if (scope == -10 && g_ObjectModel && index == ARRAY_INDEX_NONE)
        {
            // The property as the object's own-property handlers give it, as an assignment by key stores it: a
            // String object's characters and an arguments object's elements are no entries of their maps.
            JS_Release(result);
            if (!JS_GetOwned(object, result, name.c_str())) RValue_SetUndefined(result);
            return true;
        }
        cell = scope == -10 ? FindProperty(object, name.c_str(), -1)
                            : FindProperty(object, Variable_GetName(m.pName, TARGET_SELF, id), id);
        if (cell != nullptr && JS_IsAccessorValue(cell))
        {
            // The getter's result belongs to the read.
            const RValue accessor = *cell;
            JS_Release(result);
            RValue_SetUndefined(result);
            JS_CallGetter(object, result, &accessor);
            return true;
        }
    }
    if (cell != nullptr) *found = Variable_ReadSlot(result, cell, index);
    // Properties that were never set read as undefined.
    if ((scope == -9 || scope == -10) && IsUnset(*result)) RValue_SetUndefined(result);
    return true;
}

// Stores of scopes -9, -10, -12 and -13: 1 stored, 0 failed (the caller reports; an element store below the array
// fails so), -1 an error was reported.
int32_t StoreObjectScope(VMMachine& m, int32_t scope, int32_t id, int32_t index, const ObjectOperand& operand,
                         const RValue* value)
{
    if (scope == -12)
    {
        if (m.pLocals == nullptr) return 1;
        bool inSlot = false;
        RValue* cell = ScopeChainCell(m, id, &inSlot);
        if (cell == nullptr) return 0;
        g_ArrayIndexError.set = false;
        Variable_WriteSlot(cell, value, index);
        return g_ArrayIndexError.set ? 0 : 1;
    }
    if (scope == -13)
    {
        int32_t levels = 0;
        RValue* cell = ArgumentCell(m, id, &levels);
        if (cell == nullptr)
        {
            VMError(&m, "Unable to find any instance for argument scope '%d / %d'", id & 0xFF, levels);
            return -1;
        }
        g_ArrayIndexError.set = false;
        Variable_WriteSlot(cell, value, index);
        return g_ArrayIndexError.set ? 0 : 1;
    }
    ZVObjectBase* object = TargetObject(operand.object);
    if (object == nullptr) return 1;
    std::string name;
    if (scope == -10 && !KeyName(operand.key, &name))
    {
        if (!JS_ExceptionUnwinding())
            ObjectScopeError(m, false, "could not convert array-style access key to a string");
        return -1;
    }
    if (scope == -10 && g_ObjectModel && index == ARRAY_INDEX_NONE)
    {
        JS_Put(object, value, name.c_str(), false);
        return 1;
    }
    const char* propertyName = scope == -10 ? name.c_str() : Variable_GetName(m.pName, TARGET_SELF, id);
    // The runtime's own entries (handlers, code pointers, the prototype link) take no value from script code,
    // with the object model off as well: the hooks of "new" and instanceof call what such an entry holds.
    if (JS_IsInternalName(propertyName)) return 1;
    RValue* cell = nullptr;
    if (object->m_pVariables != nullptr)
        if (RVariable* node = VariableMap_FindByName(object->m_pVariables, propertyName)) cell = &node->m_Value;
    const int32_t nameId = scope == -9 ? id : -1;
    if (scope == -9) id = Variable_InstanceIdOnObject(object, id);
    const uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    if (cell == nullptr && scope == -9 && id >= VARIABLE_USER_BASE && slot < uint32_t(object->m_SlotCount) &&
        !IsUnset(object->m_pSlots[slot]))
        cell = &object->m_pSlots[slot];
    if (cell == nullptr && g_ObjectModel)
    {
        // Nothing of that name on the object itself: what a prototype holds decides, as for an assignment by
        // key. An inherited accessor's setter takes the value; an inherited read-only value is not shadowed.
        const RValue* prototype = OwnProperty(object, "[[Prototype]]", -1);
        ZVObjectBase* above = prototype != nullptr ? TargetObject(*prototype) : nullptr;
        if (const RValue* inherited = above != nullptr ? FindProperty(above, propertyName, nameId) : nullptr)
        {
            if (JS_IsAccessorValue(inherited))
            {
                RValue accessor = *inherited;
                JS_CallSetter(object, value, &accessor);
                return 1;
            }
            if (inherited->Kind() != VALUE_UNDEFINED && (inherited->flags & FLAG_WRITABLE) == 0) return 1;
        }
    }
    bool created = false;
    if (cell == nullptr)
    {
        if (!object->IsExtensible()) return 1;
        cell = object->FindOrAddProperty(propertyName);
        created = true;
    }
    // An accessor's setter takes the value; a property that is not writable keeps its value.
    if (JS_IsAccessorValue(cell))
    {
        RValue accessor = *cell;
        JS_CallSetter(object, value, &accessor);
        return 1;
    }
    if (cell->Kind() == VALUE_ACCESSOR) return 1;
    const bool wasUnset = created || IsUnset(*cell);
    if (!wasUnset && (cell->flags & FLAG_WRITABLE) == 0) return 1;
    const uint32_t flags = cell->flags;
    // The key's conversion may have run code: only this write's index error fails the store.
    g_ArrayIndexError.set = false;
    Variable_WriteSlot(cell, value, index);
    cell->flags = wasUnset ? (FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE) : flags;
    return g_ArrayIndexError.set ? 0 : 1;
}

// The delete form: whether the variable is gone (or could go).
bool DeleteVariable(VMMachine& m, int32_t scope, int32_t id, int32_t index, const ObjectOperand& operand)
{
    switch (scope)
    {
    case TARGET_LOCAL:
    {
        RValue* cell = LocalSlot(m.pLocals, id);
        return cell != nullptr && cell->Kind() == VALUE_UNDEFINED;
    }
    case -11:
        return ScopeChain_DeleteVariable(id, index);
    case -12:
    {
        bool inSlot = false;
        RValue* cell = ScopeChainCell(m, id, &inSlot);
        if (cell == nullptr) return false;
        if (!inSlot) return cell->Kind() == VALUE_UNDEFINED;
        if ((cell->flags & FLAG_CONFIGURABLE) == 0) return false;
        if (RValue_IsCounted(cell->kind)) RValueRelease(cell);
        RValue_SetUndefined(cell);
        return true;
    }
    case -9:
    case -10:
    {
        if (IsUnset(operand.object) || operand.object.Kind() == VALUE_UNDEFINED)
        {
            ObjectScopeError(m, true, "Cannot find variable to delete");
            return false;
        }
        ZVObjectBase* object = TargetObject(operand.object);
        std::string name;
        if (object == nullptr || object->m_pVariables == nullptr) return true;
        if (scope == -10 && !KeyName(operand.key, &name)) return false;
        const char* key = scope == -10 ? name.c_str() : Variable_GetName(m.pName, TARGET_SELF, id);
        // A script object deletes through its own [[Delete]]: an array's element is not a named variable.
        if (auto remove = reinterpret_cast<JS_DeleteHandler>(JS_InternalPointer(object, "[[Delete]]")))
        {
            RValue answer;
            RValue_SetUndefined(&answer);
            remove(object, &answer, key, false);
            return answer.Kind() == VALUE_BOOL && answer.val != 0.0;
        }
        RVariable* node = VariableMap_FindByName(object->m_pVariables, key);
        if (node == nullptr) return true;
        if ((node->m_Value.flags & FLAG_CONFIGURABLE) == 0) return false;
        VariableMap_Remove(object->m_pVariables, node);
        return true;
    }
    default:
        return false;
    }
}

// A number in a slot of self or of the locals, read without an index: the most common access of all.
inline bool FastSlotPush(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    if (operand == nullptr) return false;
    const uint32_t word = ReadWord(operand);
    if ((word & 0xE0000000u) != 0xA0000000u) return false;
    const int32_t scope = Immediate(w);
    ZVObjectBase* holder = scope == TARGET_SELF ? InstanceOf(m.pSelf) : scope == TARGET_LOCAL ? m.pLocals : nullptr;
    if (holder == nullptr) return false;
    const uint32_t slot = (word & 0x0FFFFFFFu) - uint32_t(VARIABLE_USER_BASE);
    if (slot >= uint32_t(holder->m_SlotCount)) return false;
    const RValue& cell = holder->m_pSlots[slot];
    if (RValue_IsCounted(cell.kind) || cell.kind == VALUE_UNSET) return false;
    // An accessor is read through its getter, on the full path.
    if (cell.kind == VALUE_OBJECT && g_ObjectModel && JS_IsAccessorValue(&cell)) return false;
    VMStack::PushValue(m, cell);
    return true;
}

void DoVariablePush(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    if (FastSlotPush(w, operand, m)) return;
    VariableRef ref;
    if (!PopReference(m, w, operand, &ref)) return;
    RValue result;
    SetUnset(&result);
    g_ArrayIndexError.set = false;
    g_VariableNotFound = false;
    bool noInstance = false;
    bool found = false;
    int32_t scope = ref.scope;
    if (scope == -6) scope = VariableFlags_Get(ref.id) == 1 ? TARGET_GLOBAL : TARGET_SELF;
    ObjectOperand objectOperand;
    if (!PopObjectOperand(m, scope, &objectOperand)) return;
    switch (scope)
    {
    case TARGET_SELF:
    case TARGET_OTHER:
    {
        CInstance* target = scope == TARGET_SELF ? m.pSelf : m.pOther;
        found = Variable_GetValue(InstanceOf(target), ref.id, ref.index, &result);
        // Self or other may be a script object (the body of a with over one): an accessor property of it reads
        // as what its getter answers.
        if (g_ObjectModel && JS_IsAccessorValue(&result))
        {
            const RValue accessor = result;
            RValue_SetUndefined(&result);
            JS_CallGetter(InstanceOf(target), &result, &accessor);
        }
        break;
    }
    case TARGET_GLOBAL:
        found = Global_GetValue(ref.id, ref.index, &result);
        break;
    case TARGET_LOCAL:
        found = ReadLocal(m.pLocals, ref.id, ref.index, &result);
        break;
    case -8:
        if (RValue* cell = ref.id >= VARIABLE_USER_BASE ? LocalSlot(m.pLocals, ref.id) : nullptr)
            found = Variable_ReadSlot(&result, cell, ref.index);
        else
            found = Variable_GetValue(InstanceOf(m.pSelf), ref.id, ref.index, &result);
        break;
    case TARGET_NOONE:
        noInstance = true;
        break;
    case -14:
        found = true;
        break;
    case -11:
        found = ScopeChain_GetVariable(ref.id, ref.index, &result);
        break;
    case -9:
    case -10:
    case -12:
    case -13:
        if (!ReadObjectScope(m, scope, ref.id, ref.index, objectOperand, &result, &found))
        {
            if (RValue_CanOwn(&result)) RValueRelease(&result);
            return;
        }
        break;
    default:
        if (scope >= 0 || scope == TARGET_ALL)
        {
            found = Variable_GetValueOnTarget(scope, ref.id, ref.index, &result);
            noInstance = !found && g_VariableNotFound;
        }
        break;
    }
    if (found && result.Kind() == VALUE_UNSET && scope != -14 && !g_ObjectModel)
    {
        if (scope == TARGET_LOCAL)
            VMError(&m, "local variable %s(%d, %d) not set before reading it.", NameOf(m, ref), ref.id, ref.index);
        else if (scope == TARGET_GLOBAL)
            VMError(&m, "global variable %s(%d, %d) not set before reading it.", NameOf(m, ref), ref.id, ref.index);
        else
        {
            VMError(&m, "Variable %s.%s(%d, %d) not set before reading it.",
                    Target_GetObjectName(MessageTarget(m, scope, scope)), NameOf(m, ref), ref.id, ref.index);
        }
        return;
    }
    if (!found)
    {
        if (g_ArrayIndexError.set)
            VMError(&m, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                    g_ArrayIndexError.row, g_ArrayIndexError.column, g_ArrayIndexError.rowCount,
                    g_ArrayIndexError.elementCount, ref.scope, NameOf(m, ref), ref.id, ref.index);
        else if (noInstance)
            VMError(&m, "Unable to find any instance for object index '%d' name '%s'", scope, Object_GetName(scope));
        else
        {
            VMError(&m, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", MessageTarget(m, scope, ref.scope),
                    NameOf(m, ref), ref.id, ref.index);
        }
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        return;
    }
    VMStack::PushValue(m, result);
}

void DoPush(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    const int32_t type = int32_t((w >> 16) & 0xF);
    if (type == VM_VARIABLE)
    {
        DoVariablePush(w, operand, m);
        return;
    }
    if (type == VM_ERROR)
    {
        VMStack::PushInt(m, VM_INT, Immediate(w));
        return;
    }
    if (type > VM_DEBUG_STRING) return;
    if (operand == nullptr)
    {
        VMError(&m, "Push :: Execution Error - Instruction malformed");
        return;
    }
    switch (type)
    {
    case VM_DOUBLE:
    {
        double d;
        std::memcpy(&d, operand, 8);
        VMStack::PushReal(m, d);
        break;
    }
    case VM_FLOAT:
    {
        RValue v;
        v.v64 = 0;
        std::memcpy(&v.v32, operand, 4);
        v.flags = 0;
        v.kind = VALUE_REAL;
        VMStack::PushRaw(m, VM_FLOAT, v);
        break;
    }
    case VM_INT:
    case VM_BOOL:
        VMStack::PushInt(m, uint8_t(type), int32_t(ReadWord(operand)));
        break;
    case VM_LONG:
    {
        int64_t l;
        std::memcpy(&l, operand, 8);
        VMStack::PushLong(m, l);
        break;
    }
    case VM_STRING:
    case VM_DEBUG_STRING:
    {
        const int32_t index = int32_t(ReadWord(operand));
        int32_t length = 0;
        const char* text = type == VM_STRING ? LoadGame_String(index, &length) : VM_DebugString(index);
        if (text != nullptr && type == VM_DEBUG_STRING) length = int32_t(std::strlen(text));
        RefString* record = text != nullptr ? VMStack::NewString(text, length) : nullptr;
        RValue v;
        v.v64 = 0;
        v.pRefString = record;
        v.flags = 0;
        v.kind = VALUE_STRING;
        // A watch string lies on the stack as any string does, so the string operators take it.
        VMStack::PushRaw(m, VM_STRING, v);
        break;
    }
    default:
        break;
    }
}

void DoPushSlot(uint32_t w, const uint8_t* operand, VMMachine& m, bool global)
{
    (void)w;
    if (operand == nullptr)
    {
        VMError(&m, "Push :: Execution Error - Instruction malformed");
        return;
    }
    const int32_t id = int32_t(ReadWord(operand) & 0x0FFFFFFFu);
    RValue result;
    SetUnset(&result);
    bool found = global ? Global_GetValue(id, ARRAY_INDEX_NONE, &result)
                        : ReadLocal(m.pLocals, id, ARRAY_INDEX_NONE, &result);
    if (!found || result.Kind() == VALUE_UNSET)
    {
        const char* name = Variable_GetName(m.pName, global ? TARGET_GLOBAL : TARGET_LOCAL, id);
        if (global)
            VMError(&m, "global variable %s(%d, %d) not set before reading it.", name, id, ARRAY_INDEX_NONE);
        else
            VMError(&m, "local variable %s(%d, %d) not set before reading it.", name, id, ARRAY_INDEX_NONE);
        if (RValue_CanOwn(&result)) RValueRelease(&result);
        return;
    }
    VMStack::PushValue(m, result);
}

void DoPushBuiltin(const uint8_t* operand, VMMachine& m)
{
    if (operand == nullptr)
    {
        VMError(&m, "Push :: Execution Error - Instruction malformed");
        return;
    }
    const int32_t id = int32_t(ReadWord(operand) & 0x0FFFFFFFu);
    RValue result;
    SetReal(&result, 0.0);
    result.kind = VALUE_REAL;
    if (id < g_BuiltinVariableCount)
        BuiltinVariable_Get(nullptr, id, ARRAY_INDEX_NONE, &result);
    else
        VMError(&m, "DoPushBuiltin :: variable index is out of range %d max is %d", id, g_BuiltinVariableCount);
    VMStack::PushValue(m, result);
}

// Stores a value by scope code; false when the store fails. An element store at an index that names no element
// (a negative row or column) stores nothing and leaves the array error recorded: that store fails too.
bool StoreVariable(VMMachine& m, const VariableRef& ref, const RValue* value, bool* invalidObject,
                   const ObjectOperand& operand, bool* reported)
{
    int32_t scope = ref.scope;
    if (scope == -6) scope = VariableFlags_Get(ref.id) == 1 ? TARGET_GLOBAL : TARGET_SELF;
    switch (scope)
    {
    case TARGET_SELF:
    case TARGET_OTHER:
    {
        ZVObjectBase* target = InstanceOf(scope == TARGET_SELF ? m.pSelf : m.pOther);
        // A script object as self or other (the body of a with over one): its accessor property takes the
        // value through the setter.
        if (g_ObjectModel && target != nullptr && target->m_ObjectKind != OBJECT_KIND_INSTANCE &&
            ref.index == ARRAY_INDEX_NONE)
        {
            const RValue* cell = OwnProperty(target, Variable_GetName(m.pName, TARGET_SELF, ref.id), ref.id);
            if (cell != nullptr && JS_IsAccessorValue(cell))
            {
                RValue accessor = *cell;
                JS_CallSetter(target, value, &accessor);
                return true;
            }
        }
        return Variable_SetValue(target, ref.id, ref.index, value) && !g_ArrayIndexError.set;
    }
    case TARGET_GLOBAL:
        return Global_SetValue(ref.id, ref.index, value) && !g_ArrayIndexError.set;
    case TARGET_LOCAL:
        if (m.pLocals == nullptr) return true;
        if (m.pLocals->m_SlotCount > 0)
        {
            RValue* cell = LocalSlot(m.pLocals, ref.id);
            if (cell == nullptr) return false;
            if (ref.index == ARRAY_INDEX_NONE && !RValue_IsCounted(cell->kind) && !RValue_IsCounted(value->kind))
            {
                *cell = *value;
                return true;
            }
            g_ArrayIndexError.set = false;
            Variable_WriteSlot(cell, value, ref.index);
            return !g_ArrayIndexError.set;
        }
        VariableMap_SetById(m.pLocals->m_pVariables, ref.id, ref.index, value);
        return !g_ArrayIndexError.set;
    case -8:
        if (RValue* cell = ref.id >= VARIABLE_USER_BASE ? LocalSlot(m.pLocals, ref.id) : nullptr)
        {
            Variable_WriteSlot(cell, value, ref.index);
            return !g_ArrayIndexError.set;
        }
        return Variable_SetValue(InstanceOf(m.pSelf), ref.id, ref.index, value) && !g_ArrayIndexError.set;
    case -11:
        return ScopeChain_SetVariable(ref.id, ref.index, value);
    case -9:
    case -10:
    case -12:
    case -13:
    {
        const int32_t stored = StoreObjectScope(m, scope, ref.id, ref.index, operand, value);
        *reported = stored < 0;
        return stored > 0;
    }
    default:
        if (scope >= 0) return Variable_SetValueOnTarget(scope, ref.id, ref.index, value) && !g_ArrayIndexError.set;
        *invalidObject = true;
        return false;
    }
}

void DoPopSwap(uint32_t w, VMMachine& m);

void DoPop(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    const int32_t form = int32_t((w >> 16) & 0xF);
    const int32_t valueType = int32_t((w >> 20) & 0xF);
    if (form == VM_ERROR)
    {
        DoPopSwap(w, m);
        return;
    }
    if (form != VM_INT && form != VM_VARIABLE)
    {
        VMError(&m, "Pop :: Execution Error - Instruction malformed");
        return;
    }
    const bool deleteForm = form == VM_VARIABLE && valueType == kDeleteForm;
    const bool declareForm = form == VM_VARIABLE && valueType == kDeclareForm;
    if ((valueType > VM_STRING || valueType == VM_FLOAT) && !deleteForm && !declareForm)
    {
        VMError(&m, "Pop :: Execution Engine");
        return;
    }
    RValue item;
    VariableRef ref;
    ObjectOperand objectOperand;
    if (form == VM_INT)
    {
        if (!VMStack::Pop(m, valueType, &item)) return;
        if (!PopReference(m, w, operand, &ref) || !PopObjectOperand(m, ref.scope, &objectOperand))
        {
            VMStack::ReleaseItem(uint8_t(valueType), &item);
            return;
        }
    }
    else
    {
        if (!PopReference(m, w, operand, &ref)) return;
        if (declareForm)
        {
            // Declares a local of the scope chain's innermost scope: it starts undefined.
            RValue* cell = ref.scope == -12 && ref.id != VARIABLE_USER_BASE ? LocalSlot(m.pLocals, ref.id) : nullptr;
            if (cell != nullptr)
            {
                if (RValue_IsCounted(cell->kind)) RValueRelease(cell);
                RValue_SetUndefined(cell);
            }
            else if (ref.scope == -12 && ref.id != VARIABLE_USER_BASE && m.pLocals != nullptr &&
                     m.pLocals->m_pVariables != nullptr)
            {
                RValue undefined;
                RValue_SetUndefined(&undefined);
                VariableMap_SetById(m.pLocals->m_pVariables, ref.id, ARRAY_INDEX_NONE, &undefined);
            }
            return;
        }
        if (!PopObjectOperand(m, ref.scope, &objectOperand)) return;
        if (deleteForm)
        {
            const bool gone = DeleteVariable(m, ref.scope, ref.id, ref.index, objectOperand);
            if (!m.stopped && !JS_ExceptionUnwinding()) VMStack::PushInt(m, VM_BOOL, gone ? 1 : 0);
            return;
        }
        if (!VMStack::Pop(m, valueType, &item)) return;
    }
    RValue value;
    VMStack::ToValue(uint8_t(valueType), item, &value);
    // A boolean item is stored as true or false, whatever non-zero word it holds.
    if (valueType == VM_BOOL) value.val = item.v32 != 0 ? 1.0 : 0.0;
    if (form == VM_INT && operand != nullptr && (ReadWord(operand) & 0x10000000u) != 0) value.flags &= ~2u;

    bool invalidObject = false, reported = false;
    g_ArrayIndexError.set = false;
    if (g_ObjectModel && value.Kind() == VALUE_UNSET)
        ObjectScopeError(m, false, "Attempting to set variable %s to an invalid value", NameOf(m, ref));
    else if (!StoreVariable(m, ref, &value, &invalidObject, objectOperand, &reported) && !reported)
    {
        if (invalidObject)
            VMError(&m, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.scope,
                    NameOf(m, ref));
        else if (g_ArrayIndexError.set)
            VMError(&m, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                    g_ArrayIndexError.row, g_ArrayIndexError.column, g_ArrayIndexError.rowCount,
                    g_ArrayIndexError.elementCount, ref.scope, NameOf(m, ref), ref.id, ref.index);
        else
            VMError(&m, "Pop :: Execution Error - Variable set failed %s - read only variable?", NameOf(m, ref));
    }
    if (RValue_IsCounted(value.kind)) RValueRelease(&value);
}

// Items covering exactly 'bytes' bytes of the instruction set's layout from the given depth; -1 when the
// items there do not end on that boundary.
int64_t ItemsCovering(const VMMachine& m, int64_t fromItem, int64_t bytes)
{
    int64_t items = 0;
    int64_t covered = 0;
    while (covered < bytes)
    {
        int64_t at = m.sp + fromItem + items;
        if (at >= m.runBase) return -1;
        uint8_t type = m.pTypes[at];
        int32_t size = type == VM_WITH_MARKER ? 4 : VM_StackItemSize(type);
        if (size == 0) return -1;
        covered += size;
        ++items;
    }
    return covered == bytes ? items : -1;
}

void MoveItems(VMMachine& m, int64_t top, int64_t below)
{
    // The top 'top' items go beneath the next 'below' items, keeping their order.
    int64_t total = top + below;
    RValue* values = &m.pValues[m.sp];
    uint8_t* types = &m.pTypes[m.sp];
    std::vector<RValue> v(values, values + total);
    std::vector<uint8_t> t(types, types + total);
    // An array an item owned is owned by that item at its new place; which items own is read before any
    // moves, as two items may hold the same array.
    std::vector<RefArray*> owned(size_t(total), nullptr);
    for (int64_t i = 0; i < total; ++i)
        if (values[i].Kind() == VALUE_ARRAY && values[i].pRefArray != nullptr &&
            values[i].pRefArray->pOwner == &values[i])
            owned[size_t(i)] = values[i].pRefArray;
    for (int64_t i = 0; i < below; ++i)
    {
        values[i] = v[size_t(top + i)];
        types[i] = t[size_t(top + i)];
        if (owned[size_t(top + i)] != nullptr) owned[size_t(top + i)]->pOwner = &values[i];
    }
    for (int64_t i = 0; i < top; ++i)
    {
        values[below + i] = v[size_t(i)];
        types[below + i] = t[size_t(i)];
        if (owned[size_t(i)] != nullptr) owned[size_t(i)]->pOwner = &values[below + i];
    }
}

void DoPopSwap(uint32_t w, VMMachine& m)
{
    const int32_t g = VM_StackItemSize(int32_t((w >> 20) & 0xF));
    const int32_t l = 4 * int32_t(int8_t(w & 0xFF));
    const int32_t move = 4 * int32_t(int8_t((w >> 8) & 0xFF));
    int64_t top = g > 0 ? ItemsCovering(m, 0, g) : 0;
    int64_t below = top >= 0 && l > 0 ? ItemsCovering(m, top, l) : (l == 0 ? 0 : -1);
    int64_t dropped = move > 0 ? ItemsCovering(m, 0, move) : (move == 0 ? 0 : -1);
    if (top < 0 || below < 0 || dropped < 0)
    {
        VMError(&m, "Pop :: Execution Error - Instruction malformed");
        return;
    }
    MoveItems(m, top, below);
    VMStack::Drop(m, dropped);
}

void DoDup(uint32_t w, VMMachine& m)
{
    const int32_t type = int32_t((w >> 16) & 0xF);
    if (((w >> 8) & 0xFF) != 0)
    {
        if (type != VM_VARIABLE)
        {
            if (type <= VM_STRING) ZVError("Argument type %d currently unhandled by DoDup swap mode", type);
            return;
        }
        const int64_t top = int64_t((w >> 4) & 0xF);
        const int64_t below = int64_t(w & 0xF);
        if (m.sp + top + below > m.runBase)
        {
            VMError(&m, "Dup :: Execution Error - stack underflow");
            return;
        }
        for (int64_t i = 0; i < top + below; ++i)
            if (m.pTypes[m.sp + i] != VM_VARIABLE)
            {
                VMError(&m, "Dup :: Execution Error - stack item is not a value");
                return;
            }
        MoveItems(m, top, below);
        return;
    }
    const int32_t size = VM_StackItemSize(type);
    if (size == 0) return;
    const int64_t n = int64_t(w & 0x7FFF);
    const bool single = (w & 0x8000u) != 0;
    const int64_t startBytes = single ? n * size : 0;
    const int64_t bytes = single ? size : (n + 1) * size;
    int64_t skip = startBytes > 0 ? ItemsCovering(m, 0, startBytes) : 0;
    int64_t count = skip >= 0 ? ItemsCovering(m, skip, bytes) : -1;
    if (count < 0)
    {
        VMError(&m, "Dup :: Execution Error - the items do not match the instruction's type");
        return;
    }
    if (!VMStack::Ensure(m, count)) return;
    // Copies go on top in the same order; each holds its own reference.
    const int64_t first = m.sp + skip;
    std::vector<RValue> values(static_cast<size_t>(count), RValue{});
    std::vector<uint8_t> types(static_cast<size_t>(count), uint8_t(0));
    for (int64_t i = 0; i < count; ++i)
    {
        values[size_t(i)] = m.pValues[first + i];
        types[size_t(i)] = m.pTypes[first + i];
        if (types[size_t(i)] == VM_WITH_MARKER)
        {
            VMError(&m, "Dup :: Execution Error - a with-statement cannot be copied");
            return;
        }
    }
    for (int64_t i = count - 1; i >= 0; --i)
    {
        RValue copy = values[size_t(i)];
        const uint8_t t = types[size_t(i)];
        if (t == VM_VARIABLE)
        {
            RValue_SetUndefined(&copy);
            RValueAssign(&copy, &values[size_t(i)]);
        }
        else if ((t == VM_STRING || t == VM_DEBUG_STRING) && copy.pRefString != nullptr)
            ++copy.pRefString->m_refCount;
        // A copy that took an array without an owner hands that ownership on to its item.
        if (t == VM_VARIABLE)
            VMStack::PushValue(m, copy);
        else
            VMStack::PushRaw(m, t, copy);
    }
}

void DoPushImmediate(uint32_t w, VMMachine& m)
{
    VMStack::PushInt(m, VM_INT, Immediate(w));
}
} // namespace

// The stack.

namespace VMStack
{
bool Grow(VMMachine& m, int64_t items)
{
    int64_t capacity = m.capacity;
    while (m.sp + (capacity - m.capacity) - items < kMargin)
        capacity += kGrowth;
    if (capacity > kLimit)
    {
        VMError(&m, "Stack overflow...");
        return false;
    }
    auto* values = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(capacity), kSource, __LINE__, true));
    auto* types = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), kSource, __LINE__, true));
    const int64_t delta = capacity - m.capacity;
    const int64_t used = m.capacity - m.sp;
    std::memcpy(values + m.sp + delta, m.pValues + m.sp, sizeof(RValue) * size_t(used));
    RValue_MoveOwners(m.pValues + m.sp, values + m.sp + delta, int32_t(used));
    std::memcpy(types + m.sp + delta, m.pTypes + m.sp, size_t(used));
    std::memset(types, VM_EMPTY, size_t(m.sp + delta));
    if (VM_Arguments >= m.pValues && VM_Arguments < m.pValues + m.capacity)
        VM_Arguments = values + (VM_Arguments - m.pValues) + delta;
    MemoryManager::Free(m.pValues);
    MemoryManager::Free(m.pTypes);
    m.pValues = values;
    m.pTypes = types;
    m.sp += delta;
    m.runBase += delta;
    m.capacity = capacity;
    return true;
}

bool Fault(VMMachine& m, int64_t at, int32_t type)
{
    if (at >= m.runBase)
        VMError(&m, "Execution Error - stack underflow");
    else
        VMError(&m, "Execution Error - a stack item of type %d read as type %d", m.pTypes[at], type);
    return false;
}

void Drop(VMMachine& m, int64_t n)
{
    for (int64_t i = 0; i < n && m.sp < m.capacity; ++i)
    {
        ReleaseItem(m.pTypes[m.sp], &m.pValues[m.sp]);
        m.pTypes[m.sp] = VM_EMPTY;
        ++m.sp;
    }
}

void ToValue(uint8_t type, const RValue& item, RValue* out)
{
    out->flags = 0;
    switch (type)
    {
    case VM_DOUBLE:
        out->val = item.val;
        out->kind = VALUE_REAL;
        break;
    case VM_FLOAT:
    {
        float f;
        std::memcpy(&f, &item.v32, 4);
        out->val = double(f);
        out->kind = VALUE_REAL;
        break;
    }
    case VM_INT:
        out->val = double(item.v32);
        out->kind = VALUE_REAL;
        break;
    case VM_LONG:
        out->val = double(item.v64);
        out->kind = VALUE_REAL;
        break;
    case VM_BOOL:
        out->val = double(item.v32);
        out->kind = VALUE_BOOL;
        break;
    case VM_VARIABLE:
        *out = item;
        if (out->Kind() == VALUE_ARRAY) RValue_MoveOwners(&item, out, 1);
        break;
    case VM_STRING:
    case VM_DEBUG_STRING:
        out->v64 = 0;
        out->pRefString = item.pRefString;
        out->kind = VALUE_STRING;
        break;
    default:
        RValue_SetUndefined(out);
        break;
    }
}

RefString* NewString(const char* text, int32_t length)
{
    (void)length;
    return new RefString(text);
}
} // namespace VMStack

namespace
{
[[gnu::always_inline]] inline void Dispatch(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    switch ((w >> 24) & 0x1F)
    {
    case 0: DoPush(w, operand, m); break;
    case 1: DoPushSlot(w, operand, m, false); break;
    case 2: DoPushSlot(w, operand, m, true); break;
    case 3: DoPushBuiltin(operand, m); break;
    case 4: DoPushImmediate(w, m); break;
    case 5: DoPop(w, operand, m); break;
    case 6: DoDup(w, m); break;
    case 7: VM_DoConv(w, m); break;
    case 8: VM_DoMul(w, m); break;
    case 9: VM_DoDiv(w, m); break;
    case 10: VM_DoRem(w, m); break;
    case 11: VM_DoMod(w, m); break;
    case 12: VM_DoAdd(w, m); break;
    case 13: VM_DoSub(w, m); break;
    case 14: VM_DoAnd(w, m); break;
    case 15: VM_DoOr(w, m); break;
    case 16: VM_DoXor(w, m); break;
    case 17: VM_DoNeg(w, m); break;
    case 18: VM_DoNot(w, m); break;
    case 19: VM_DoShl(w, m); break;
    case 20: VM_DoShr(w, m); break;
    case 21: VM_DoSet(w, m); break;
    case 22: Branch(m, w); break;
    case 23: DoBranchIf(w, m, true); break;
    case 24: DoBranchIf(w, m, false); break;
    case 25: DoCall(w, operand, m); break;
    case 26: DoPushEnv(w, m); break;
    case 27: DoPopEnv(w, m); break;
    case 28: DoRet(w, m); break;
    case 29: DoExit(m); break;
    default: VM_DoPopNull(w, m); break;
    }
}
} // namespace

void VM_Dispatch(uint32_t w, const uint8_t* operand, VMMachine& m)
{
    Dispatch(w, operand, m);
}

// Reads the instruction at the program counter and moves past it; false (machine stopped) when it does not
// lie inside the code.
namespace
{
[[gnu::always_inline]] inline bool Fetch(VMMachine& m, uint32_t* word, const uint8_t** operand)
{
    const int32_t pc = m.programCounter;
    if (g_VMStepBudget >= 0 && g_VMStepBudget-- == 0)
    {
        VMError(&m, "Execution stopped: the run took more instructions than it may");
        return false;
    }
    if (pc < 0 || pc > m.codeLength - 4)
    {
        VMError(&m, "Execution Error - the instruction at %d lies outside the code", pc);
        return false;
    }
    const uint32_t w = ReadWord(m.pBytecode + pc);
    const int32_t size = (w & 0x40000000u) != 0 ? VMStack::kOperandSize[(w >> 16) & 0xF] : 0;
    if (size > m.codeLength - 4 - pc)
    {
        VMError(&m, "Execution Error - the instruction at %d runs past the end of the code", pc);
        return false;
    }
    m.currentInstruction = pc;
    *word = w;
    // An operand whose type gives it no bytes is no operand: no handler reads past the instruction.
    *operand = size > 0 ? m.pBytecode + pc + 4 : nullptr;
    m.programCounter = pc + 4 + size;
    return true;
}
} // namespace

bool VM_Fetch(VMMachine& m, uint32_t* word, const uint8_t** operand)
{
    return Fetch(m, word, operand);
}

// After the code of a script call ends without "ret", the call returns real 0; false at the run's own end.
bool VM_EndOfCode(VMMachine& m)
{
    if (m.stopped || m.callDepth == 0) return false;
    DoExit(m);
    return !m.stopped;
}

namespace
{
// A number item of the type the instruction names, as a real: a real pushed as such, or a full value of kind
// real. Anything else is left to the general handlers.
[[gnu::always_inline]] inline bool FastReal(const RValue* values, const uint8_t* types, int64_t at, uint32_t type,
                                            double* d, bool* full)
{
    if (types[at] != type) return false;
    const RValue& v = values[at];
    if (type == VM_DOUBLE)
    {
        *d = v.val;
        return true;
    }
    if (type == VM_VARIABLE && v.kind == VALUE_REAL)
    {
        *d = v.val;
        *full = true;
        return true;
    }
    return false;
}

// The holder of a plain slot reference (no array index, scope in the instruction, self or local), or null.
[[gnu::always_inline]] inline ZVObjectBase* SlotHolder(const VMMachine& m, uint32_t w, uint32_t word, uint32_t* slot)
{
    if ((word & 0xE0000000u) != 0xA0000000u) return nullptr;
    const int32_t scope = Immediate(w);
    ZVObjectBase* holder = scope == TARGET_SELF ? InstanceOf(m.pSelf) : scope == TARGET_LOCAL ? m.pLocals : nullptr;
    if (holder == nullptr) return nullptr;
    *slot = (word & 0x0FFFFFFFu) - uint32_t(VARIABLE_USER_BASE);
    return *slot < uint32_t(holder->m_SlotCount) ? holder : nullptr;
}

// The ids of the built-in variables argument0, argument1 ...: a script's reads of its arguments skip the
// getter. They are looked up by name whenever the built-in table changes size, and trusted only while the
// first one still has the getter it had then.
struct ArgumentVariables
{
    int32_t tableCount = -1;
    int32_t first = -1;
    int32_t count = 0;
    BuiltinVariableGetter getter = nullptr;
};
ArgumentVariables s_ArgumentVariables;

void FindArgumentVariables()
{
    ArgumentVariables& a = s_ArgumentVariables;
    a = ArgumentVariables{};
    a.tableCount = g_BuiltinVariableCount;
    a.first = BuiltinVariable_Find("argument0");
    if (a.first < 0) return;
    a.getter = g_BuiltinVariables[a.first].m_pGetter;
    char name[32];
    while (a.first + a.count < g_BuiltinVariableCount && a.count < 100)
    {
        std::snprintf(name, sizeof name, "argument%d", a.count);
        const char* registered = g_BuiltinVariables[a.first + a.count].m_pName;
        if (registered == nullptr || std::strcmp(registered, name) != 0) break;
        ++a.count;
    }
}

// The argument number a built-in variable id reads, or -1.
inline int32_t ArgumentNumber(int32_t id)
{
    const ArgumentVariables& a = s_ArgumentVariables;
    if (a.tableCount != g_BuiltinVariableCount) FindArgumentVariables();
    const uint32_t n = uint32_t(id - a.first);
    return a.first >= 0 && n < uint32_t(a.count) && g_BuiltinVariables[a.first].m_pGetter == a.getter ? int32_t(n) : -1;
}

// Which of RunFast's handlers takes an opcode byte; 0 returns to the general loop.
constexpr std::array<uint8_t, 256> kFastHandler = [] {
    std::array<uint8_t, 256> t{};
    t[0xC0] = 1; // push
    t[0x84] = 2; // push.i
    t[0x45] = 3; // pop into a variable
    t[0x08] = 4; // mul
    t[0x09] = 4; // div
    t[0x0C] = 4; // add
    t[0x0D] = 4; // sub
    t[0x15] = 5; // set
    t[0xB6] = 6; // b
    t[0xB7] = 6; // bt
    t[0xB8] = 6; // bf
    t[0xC3] = 7; // push.b
    return t;
}();

// The instructions that make up most of a loop (number pushes, numbers read and written in slots of self and
// the locals, real arithmetic and comparisons, branches), run with the machine's registers in locals and each
// handler jumping straight to the next. Each takes the same steps as its general handler; whatever could take
// another path, fail or grow the stack is left undone and returns to the general loop, which then runs that
// instruction.
// A counting run (a step budget is set) spends one step per instruction it completes and leaves the
// instruction that would pass the budget to the general loop, which reports it.
template <bool kCounting> void RunFast(VMMachine& m)
{
    static void* const kLabels[] = {&&out, &&push, &&pushImmediate, &&pop, &&arithmetic, &&set, &&branch, &&pushBuiltin};
    int64_t left = kCounting ? g_VMStepBudget : 0;
    const uint8_t* const code = m.pBytecode;
    const int32_t limit = m.codeLength - 4;
    RValue* const values = m.pValues;
    uint8_t* const types = m.pTypes;
    const int64_t base = m.runBase;
    int32_t pc = m.programCounter;
    int64_t sp = m.sp;
    uint32_t w;

#define VM_FAST_DISPATCH()                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (pc < 0 || pc > limit || (kCounting && left == 0)) goto out;                                               \
        w = ReadWord(code + pc);                                                                                       \
        goto* kLabels[kFastHandler[w >> 24]];                                                                          \
    } while (0)
#define VM_FAST_NEXT()                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (kCounting) --left;                                                                                         \
        VM_FAST_DISPATCH();                                                                                            \
    } while (0)

    VM_FAST_DISPATCH();

push:
{
    if (sp - 1 < VMStack::kMargin) goto out;
    const uint32_t type = (w >> 16) & 0xF;
    if (type == VM_VARIABLE)
    {
        if (pc + 4 > limit) goto out;
        uint32_t slot;
        ZVObjectBase* holder = SlotHolder(m, w, ReadWord(code + pc + 4), &slot);
        if (holder == nullptr) goto out;
        const RValue& cell = holder->m_pSlots[slot];
        if (RValue_IsCounted(cell.kind) || cell.kind == VALUE_UNSET) goto out;
        // An accessor is read through its getter, by the general handler.
        if (cell.kind == VALUE_OBJECT && JS_IsAccessorValue(&cell)) goto out;
        --sp;
        values[sp] = cell;
        types[sp] = VM_VARIABLE;
        pc += 8;
    }
    else if (type == VM_DOUBLE)
    {
        if (pc + 8 > limit) goto out;
        --sp;
        std::memcpy(&values[sp].val, code + pc + 4, 8);
        values[sp].flags = 0;
        values[sp].kind = VALUE_REAL;
        types[sp] = VM_DOUBLE;
        pc += 12;
    }
    else if (type == VM_INT)
    {
        if (pc + 4 > limit) goto out;
        --sp;
        values[sp].v64 = 0;
        values[sp].v32 = int32_t(ReadWord(code + pc + 4));
        values[sp].flags = 0;
        values[sp].kind = VALUE_INT32;
        types[sp] = VM_INT;
        pc += 8;
    }
    else
        goto out;
    VM_FAST_NEXT();
}

pushImmediate:
    if (sp - 1 < VMStack::kMargin) goto out;
    --sp;
    values[sp].v64 = 0;
    values[sp].v32 = Immediate(w);
    values[sp].flags = 0;
    values[sp].kind = VALUE_INT32;
    types[sp] = VM_INT;
    pc += 4;
    VM_FAST_NEXT();

pop:
{
    const uint32_t valueType = (w >> 20) & 0xF;
    if (((w >> 16) & 0xF) != VM_VARIABLE || (valueType != VM_DOUBLE && valueType != VM_VARIABLE)) goto out;
    if (pc + 4 > limit || sp >= base || types[sp] != valueType) goto out;
    uint32_t slot;
    ZVObjectBase* holder = SlotHolder(m, w, ReadWord(code + pc + 4), &slot);
    if (holder == nullptr) goto out;
    RValue value = values[sp];
    if (valueType == VM_DOUBLE)
    {
        value.flags = 0;
        value.kind = VALUE_REAL;
    }
    const uint32_t kind = value.kind & KIND_MASK;
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) goto out;
    RValue& cell = holder->m_pSlots[slot];
    // An accessor takes the value through its setter, by the general handler.
    if (cell.kind == VALUE_OBJECT && JS_IsAccessorValue(&cell)) goto out;
    // The same test as the general store of each scope: locals and instances treat an owned pointer apart.
    if (holder == m.pLocals ? RValue_IsCounted(cell.kind)
                            : Variable_HoldsReference(cell.kind) ||
                                  ((cell.kind & KIND_MASK) == VALUE_PTR && (cell.flags & FLAG_OWNS_PTR) != 0))
        goto out;
    cell = value;
    ++sp;
    pc += 8;
    VM_FAST_NEXT();
}

arithmetic:
{
    if (((w >> 8) & 0xF) != 0 || sp + 1 >= base) goto out;
    double a, b;
    bool full = false;
    if (!FastReal(values, types, sp, (w >> 16) & 0xF, &b, &full) ||
        !FastReal(values, types, sp + 1, (w >> 20) & 0xF, &a, &full))
        goto out;
    const uint32_t op = w >> 24;
    const double r = op == 0x0C ? a + b : op == 0x0D ? a - b : op == 0x08 ? a * b : a / b;
    ++sp;
    values[sp].val = r;
    values[sp].flags = 0;
    values[sp].kind = VALUE_REAL;
    types[sp] = full ? VM_VARIABLE : VM_DOUBLE;
    pc += 4;
    VM_FAST_NEXT();
}

set:
{
    const int32_t kind = int32_t((w >> 8) & 0xF);
    if (kind < 1 || kind > 6 || sp + 1 >= base) goto out;
    double a, b;
    bool full = false;
    if (!FastReal(values, types, sp, (w >> 16) & 0xF, &b, &full) ||
        !FastReal(values, types, sp + 1, (w >> 20) & 0xF, &a, &full))
        goto out;
    ++sp;
    values[sp].v64 = 0;
    values[sp].v32 = VM_CompareDifference(kind, VM_RealDifference(a, b));
    values[sp].flags = 0;
    values[sp].kind = VALUE_BOOL;
    types[sp] = VM_BOOL;
    pc += 4;
    VM_FAST_NEXT();
}

branch:
{
    const int64_t target = int64_t(pc) + 4 * int64_t(BranchOffset(w));
    const bool conditional = (w >> 24) != 0xB6;
    bool taken = true;
    if (conditional)
    {
        if (sp >= base || (types[sp] != VM_INT && types[sp] != VM_BOOL)) goto out;
        taken = (values[sp].v32 != 0) == ((w >> 24) == 0xB7);
    }
    if (taken && (target < 0 || target > m.codeLength)) goto out;
    if (conditional) ++sp;
    pc = taken ? int32_t(target) : pc + 4;
    if ((++s_BranchCounter & 4095u) == 0 && !g_WatchEvaluation)
    {
        m.sp = sp;
        m.programCounter = pc;
        Run_ProcessMessages();
    }
    VM_FAST_NEXT();
}
pushBuiltin:
{
    if (sp - 1 < VMStack::kMargin || pc + 4 > limit) goto out;
    const int32_t id = int32_t(ReadWord(code + pc + 4) & 0x0FFFFFFFu);
    if (id >= g_BuiltinVariableCount) goto out;
    // A passed argument that holds no reference is copied as its getter would copy it.
    const int32_t argument = ArgumentNumber(id);
    if (argument >= 0 && argument < VM_ArgumentCount && VM_Arguments != nullptr &&
        !RValue_IsCounted(VM_Arguments[argument].kind))
    {
        --sp;
        values[sp] = VM_Arguments[argument];
        types[sp] = VM_VARIABLE;
        pc += 8;
        VM_FAST_NEXT();
    }
    // The getter sees the machine as the general loop leaves it.
    m.currentInstruction = pc;
    pc += 8;
    m.programCounter = pc;
    m.sp = sp;
    RValue result;
    SetReal(&result, 0.0);
    BuiltinVariable_Get(nullptr, id, ARRAY_INDEX_NONE, &result);
    if (m.stopped || m.pValues != values || m.sp != sp)
    {
        if (kCounting) g_VMStepBudget = left - 1;
        VMStack::PushValue(m, result);
        return;
    }
    --sp;
    values[sp] = result;
    types[sp] = VM_VARIABLE;
    VM_FAST_NEXT();
}
#undef VM_FAST_NEXT
#undef VM_FAST_DISPATCH

out:
    m.sp = sp;
    m.programCounter = pc;
    if (kCounting) g_VMStepBudget = left;
}

void RunPlain(VMMachine& m)
{
    do
    {
        while (!m.stopped && m.programCounter < m.codeLength)
        {
            if (g_VMQuickPath)
            {
                if (g_VMStepBudget < 0)
                    RunFast<false>(m);
                else
                    RunFast<true>(m);
                if (m.programCounter >= m.codeLength) continue;
            }
            uint32_t w;
            const uint8_t* operand;
            if (!Fetch(m, &w, &operand)) break;
            Dispatch(w, operand, m);
            if (__builtin_expect(JS_ExceptionUnwinding(), 0)) VM_HandleException(m);
        }
    } while (VM_EndOfCode(m));
}
} // namespace

void VM_HandleException(VMMachine& m)
{
    JS_ExceptionState& e = g_JSException;
    if (e.unhandled)
    {
        // Nothing takes the exception: its report was made, and every running machine stops.
        m.stopped = true;
        m.programCounter = m.codeLength;
        return;
    }
    if (!e.handlerFound) return;
    if (e.handlingContext != &m || e.handlerRecord < 0 || size_t(e.handlerRecord) >= m.tries.size())
    {
        // The handler lies in a machine outside: this run ends and the native that started it passes the
        // exception on.
        while (!m.frames.empty())
            LeaveFrame(m);
        m.unwound = true;
        m.programCounter = m.codeLength;
        return;
    }
    const VMTryRecord record = m.tries[size_t(e.handlerRecord)];
    while (m.callDepth > record.depth && !m.frames.empty())
        LeaveFrame(m);
    while (m.withFrames.size() > record.withDepth)
        CloseWith(m);
    const int64_t resume = m.capacity - record.stackFromEnd;
    if (m.sp < resume) VMStack::Drop(m, resume - m.sp);
    RValue value;
    RValue_SetUndefined(&value);
    JS_CopyValue(&value, &e.value);
    VMStack::PushValue(m, value);
    m.programCounter = record.catchTarget != -1 ? record.catchTarget : record.finallyTarget;
    e.handlerFound = false;
    e.handlerDepth = record.depth;
    JS_BeginHandlingBlock();
    // An exception that a block outside this handler was running for has been replaced by this one.
    JS_ForgetCarriedExceptionsOutside(&m, record.depth, e.handlerRecord);
}

void VM_Init()
{
    VMBreakpoint_ClearAll();
    VM_ForgetStepLines();
    g_VMDebug.serviceCounter = 0;
    s_BranchCounter = 0;
}

void VM_Shutdown()
{
    VMBreakpoint_ClearAll();
    VM_ForgetStepLines();
}

void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZVObjectBase* locals,
                    int32_t argumentCount, RValue* arguments, int32_t flags, ZVObjectBase* initialObject)
{
    if (code == nullptr || code->m_pVM == nullptr || code->m_pVM->m_pBuffer == nullptr) return;
    // While a script exception travels to its handler (or none takes it) no new code starts: a built-in that
    // runs code for several things goes on with its loop, and the run would otherwise take one instruction
    // before it saw the exception and ended.
    if (JS_ExceptionUnwinding()) return;
    // An exception raised while no code ran (a conversion that the engine asked for) that nothing took has been
    // reported; the run that starts next does not carry it, where its first finally block threw it again.
    if (VM_CurrentMachine == nullptr && g_JSException.pending && g_JSException.handlingContext == nullptr)
        g_JSException.pending = false;
    // A built-in that runs code (a callback, script_execute) is not stopped by what the code converts.
    const FunctionRoutineShield shield;
    // Script calls inside a run are frames of its own; a run starts inside another only when a native calls
    // back into code (a conversion, an accessor, a callback). Each such run takes native stack, so their
    // nesting is bounded: code that calls itself back without end gets the stack overflow error, never a crash.
    if (s_RunNesting >= kRunNestingLimit)
    {
        if (g_ObjectModel)
            JS_ThrowRangeError("Stack overflow...");
        else
            VMError(VM_CurrentMachine, "Stack overflow...");
        return;
    }
    struct NestingScope
    {
        NestingScope() { ++s_RunNesting; }
        ~NestingScope() { --s_RunNesting; }
    } nesting;
    if (g_Trace) RunnerConsole.Output("script = %s\n", code->m_pName != nullptr ? code->m_pName : "");
    if (g_VMListing) VM_ListCode(code->m_pName, code->m_pVM, &RunnerConsole);
    if (argumentCount < 0 || arguments == nullptr) argumentCount = 0;

    VMMachine m;
    m.capacity = kInitialItems;
    while (m.capacity < int64_t(argumentCount) + 2 * VMStack::kMargin)
        m.capacity += VMStack::kGrowth;
    m.pValues = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(m.capacity), kSource, __LINE__, true));
    m.pTypes = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(m.capacity), kSource, __LINE__, true));
    std::memset(m.pTypes, VM_EMPTY, size_t(m.capacity));

    // The arguments are the run's own copies, so that whatever the code does with them never touches the
    // caller's values; the last item of the block stays free.
    m.sp = m.capacity - 1 - argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue_SetUndefined(&m.pValues[m.sp + i]);
        RValueAssign(&m.pValues[m.sp + i], &arguments[i]);
        m.pTypes[m.sp + i] = VM_VARIABLE;
    }
    m.runBase = m.sp;
    RValue* savedArguments = VM_Arguments;
    const int32_t savedCount = VM_ArgumentCount;
    StackTraceRecord* savedTrace = g_pStackTrace;
    VM_Arguments = &m.pValues[m.sp];
    VM_ArgumentCount = argumentCount;

    SetCode(m, code);
    m.programCounter = code->m_StartOffset;
    m.pSelf = self;
    m.pOther = other;
    m.pParent = VM_CurrentMachine;
    if (m.pParent != nullptr) m.pParent->pChild = &m;
    VM_CurrentMachine = &m;
    m.localsBorrowed = locals != nullptr;
    m.pLocals = locals != nullptr ? locals : ZVObject_NewEmpty(g_VMMaxLocals);
    // A script-object call hands its arguments object over in the locals' slot 0.
    if (initialObject != nullptr && g_ObjectModel && m.pLocals != nullptr && m.pLocals != GlobalInstance &&
        m.pLocals->m_SlotCount > 0)
    {
        RValue* slot = &m.pLocals->m_pSlots[0];
        JS_Release(slot);
        JS_SetObject(slot, initialObject);
        slot->flags = FLAG_ENUMERABLE | FLAG_WRITABLE;
    }

    // Flag bit 0: self heads the global scope chain for the run, the previous head as its parent scope. An
    // instance that is already on the chain is left where it is, so that the chain never loops.
    ZVObjectBase* const savedScopeHead = g_pScopeHead;
    ZVObjectBase* selfScope = nullptr;
    ZVObjectBase* selfParent = nullptr;
    if ((flags & 1) != 0 && g_ObjectModel && InstanceOf(self) != nullptr)
    {
        bool onChain = false;
        int32_t depth = 0;
        for (ZVObjectBase* scope = g_pScopeHead; scope != nullptr && depth < kChainLimit; scope = scope->m_pAux, ++depth)
            onChain = onChain || scope == InstanceOf(self);
        if (!onChain && depth < kChainLimit)
        {
            selfScope = InstanceOf(self);
            selfParent = selfScope->m_pAux;
            selfScope->m_pAux = g_pScopeHead;
            g_pScopeHead = selfScope;
        }
    }

    if (VM_DebugLoopWanted())
        VM_RunDebugLoop(m);
    else
        RunPlain(m);

    if (selfScope != nullptr)
    {
        selfScope->m_pAux = selfParent;
        g_pScopeHead = savedScopeHead;
    }

    // A stopped run may still be inside script calls and with-statements: unwind them all.
    while (!m.frames.empty())
    {
        VMCallFrame& frame = m.frames.back();
        m.runBase = m.capacity - frame.callerBaseFromEnd;
        if (!m.localsBorrowed && m.pLocals != nullptr) ZVObjectPool_Release(m.pLocals);
        m.pLocals = frame.callerLocals;
        m.localsBorrowed = frame.callerLocalsBorrowed;
        m.pSelf = frame.callerSelf;
        m.pOther = frame.callerOther;
        m.frames.pop_back();
        Profiler_EndMarkerIfCollecting();
    }
    while (!m.withFrames.empty())
        CloseWith(m);
    g_pStackTrace = savedTrace;

    // An exception that was to resume in this run, or whose finally block runs in it, goes with the run when an
    // execution error stops it first: no later run may take that handler or rethrow it at a finally of its own.
    if (g_JSException.handlingContext == &m)
    {
        g_JSException.handlerFound = false;
        g_JSException.pending = false;
        g_JSException.handlingContext = nullptr;
    }
    // The outermost run forgets an exception that nothing handled; its report has been made.
    if (m.pParent == nullptr && g_JSException.unhandled)
    {
        g_JSException.unhandled = false;
        g_JSException.pending = false;
    }
    // What this run's blocks kept aside and its for-in loops left behind end with it.
    JS_ForgetCarriedExceptions(&m, -1);
    JS_EndIteratorsOf(&m);
    if (result != nullptr && !m.stopped && !m.unwound && m.sp < m.runBase)
    {
        // An item that is not a full value keeps its own kind in the result.
        RValue top = m.pValues[m.sp];
        const uint8_t type = m.pTypes[m.sp];
        VMStack::ToValue(type, top, result);
        if (type == VM_INT) result->kind = VALUE_INT32, result->v64 = 0, result->v32 = top.v32;
        if (type == VM_LONG) result->kind = VALUE_INT64, result->v64 = top.v64;
        if (type == VM_WITH_MARKER) RValue_SetUndefined(result);
        m.pTypes[m.sp] = VM_EMPTY;
        ++m.sp;
    }
    VMStack::Drop(m, m.capacity - m.sp);
    MemoryManager::Free(m.pValues);
    MemoryManager::Free(m.pTypes);

    if (m.pParent != nullptr) m.pParent->pChild = nullptr;
    VM_CurrentMachine = m.pParent;
    VM_Arguments = savedArguments;
    VM_ArgumentCount = savedCount;
    if (!m.localsBorrowed && m.pLocals != nullptr) ZVObjectPool_Release(m.pLocals);
}

void VM_FormatBounded(char* out, size_t size, const char* format, va_list args)
{
    if (size == 0) return;
    int written = std::vsnprintf(out, size, format, args);
    if (written < 0)
    {
        out[0] = '\0';
        return;
    }
    if (size_t(written) < size) return;
    // Cut back to the start of the last character when it was cut in the middle.
    size_t end = size - 1;
    size_t at = end;
    while (at > 0 && (static_cast<uint8_t>(out[at - 1]) & 0xC0) == 0x80)
        --at;
    if (at > 0)
    {
        const uint8_t lead = static_cast<uint8_t>(out[at - 1]);
        size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (end - (at - 1) < need) end = at - 1;
    }
    out[end] = '\0';
}

bool VM_ErrorCodeLocation(ErrorCodeLocation* location)
{
    const VMMachine* machine = VM_CurrentMachine;
    if (machine == nullptr) return false;
    location->pEntryName = machine->pName;
    location->debugInfo = machine->pLineTable != nullptr;
    if (location->debugInfo)
    {
        const uint8_t* pair = DebugInfo_FindLineEntry(machine->pLineTable, machine->programCounter);
        location->line = DebugInfo_LineAtOffset(pair, machine->pSource, &location->pFunctionName);
        location->pSourceLine = DebugInfo_SourceLineText(pair, machine->pSource);
    }
    return true;
}

void VMError(VMMachine* machine, const char* format, ...)
{
    char message[ZVERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    VM_FormatBounded(message, sizeof message, format, args);
    va_end(args);
    if (g_WatchEvaluation)
    {
        Code_NoteWatchError(message);
        if (machine != nullptr)
        {
            machine->stopped = true;
            machine->programCounter = machine->codeLength;
        }
        return;
    }
    // A machine already stopped by an earlier error keeps that report.
    if (machine == nullptr || !machine->stopped) Error_ShowAction(message, true);
    if (machine != nullptr)
    {
        machine->stopped = true;
        machine->programCounter = machine->codeLength;
    }
    if (g_ExitChain)
    {
        RoomRequest = ROOM_REQUEST_END_GAME;
        return;
    }
    if (g_ErrorReportHooks.BeforeFatalExit != nullptr) g_ErrorReportHooks.BeforeFatalExit();
    std::exit(-1);
}
