// Script exceptions without unwinding the native stack: a throw records the value, finds the nearest try record
// among the running interpreter machines and returns; the machines then resume at it. Error objects and the
// throwers that natives use.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_MachineState.h"
#include "Files/javascript/JS_Machine.h"

#include <string>
#include <vector>

JS_ExceptionState g_JSException = {{{0.0}, 0, VALUE_UNDEFINED}, false, false, false, nullptr, -1, -1, 0};

namespace
{
bool s_Reporting = false;
uint32_t s_LastBlock = 0;

// An exception whose catch or finally block (in that machine, at that call depth, of the try record at that
// index) threw another one.
struct CarriedException
{
    VMMachine* machine;
    int32_t depth;
    int32_t record;
    RValue value;
    uint32_t block;
};
std::vector<CarriedException> s_Carried;

// A try statement with a finally, begun inside a catch or finally block (its number), whose finally runs in
// that machine at that call depth without a new exception: that finally's end is not the block's.
struct InnerFinally
{
    uint32_t block;
    const VMMachine* machine;
    int32_t depth;
};
std::vector<InnerFinally> s_InnerFinallys;

// Whether the machine still runs: it is the running one or one that it runs inside.
bool Running(const VMMachine* machine)
{
    for (const VMMachine* m = JS_RunningMachine(); m != nullptr; m = m->pParent)
        if (m == machine) return true;
    return false;
}

// Whether a handler at that place lies inside the block: deeper in its machine, or later in its frame, or in
// a machine that code of the block started.
bool InsideBlock(const CarriedException& carried, const VMMachine* machine, int32_t depth, int32_t record)
{
    if (machine == carried.machine)
        return depth > carried.depth || (depth == carried.depth && record >= carried.record);
    for (const VMMachine* m = machine; m != nullptr; m = m->pParent)
        if (m == carried.machine) return true;
    return false;
}

void DropLastCarried()
{
    JS_Release(&s_Carried.back().value);
    s_Carried.pop_back();
}

// The text that the object or its prototypes hold under the name, as stored: a value that is not text, or an
// accessor (whose getter does not run while a report is made), gives the empty text.
std::string StoredText(ZVObjectBase* object, const char* name)
{
    for (int32_t depth = 0; object != nullptr && depth < 10000; ++depth)
    {
        RValue found;
        found.v64 = 0;
        found.flags = 0;
        found.kind = VALUE_UNSET;
        JS_GetOwnPropertyRaw(object, &found, name);
        if (found.Kind() != VALUE_UNSET)
        {
            const char* text = found.Kind() == VALUE_STRING ? RValueStringPtr(&found) : nullptr;
            return text != nullptr ? text : "";
        }
        const RValue* prototype = JS_OwnMapEntry(object, "[[Prototype]]");
        object = prototype != nullptr ? JS_ObjectOf(prototype) : nullptr;
    }
    return "";
}

// The text of a value that no handler took; a conversion that throws again gives a fixed text.
std::string ReportText(const RValue* value)
{
    // An error object reads as its toString composes it ("name: message", or whichever of the two is not
    // empty), without running any code.
    ZVObjectBase* object = JS_ObjectOf(value);
    if (object != nullptr && JS_HasClass(object, "Error"))
    {
        const std::string nameText = StoredText(object, "name");
        const std::string messageText = StoredText(object, "message");
        if (nameText.empty()) return messageText;
        if (messageText.empty()) return nameText;
        return nameText + ": " + messageText;
    }
    if (s_Reporting) return "[[unknown]]";
    s_Reporting = true;
    const JS_ExceptionState saved = g_JSException;
    g_JSException.pending = false;
    g_JSException.handlerFound = false;
    g_JSException.unhandled = false;
    RValue text;
    RValue_SetUndefined(&text);
    std::string out = "[[unknown]]";
    // A conversion that threw (pending again) gives the fixed text, whatever it answered.
    if (F_JS_ToString(&text, value) == JS_OK && !g_JSException.pending && RValueStringPtr(&text) != nullptr)
        out = RValueStringPtr(&text);
    JS_Release(&text);
    // Whatever the conversion threw stays behind; the exception being reported is the one that counts.
    if (g_JSException.value.kind != saved.value.kind || g_JSException.value.v64 != saved.value.v64)
        JS_Release(&g_JSException.value);
    g_JSException = saved;
    s_Reporting = false;
    return out;
}

void ThrowError(const char* kindName, ZVObjectBase* prototype, const char* message)
{
    RValue text;
    RValue_SetUndefined(&text);
    ZVCreateString(&text, message);
    RValue error;
    RValue_SetUndefined(&error);
    JS_MakeErrorObject(kindName, prototype, &error, nullptr, nullptr, 1, &text);
    JS_Throw(nullptr, nullptr, nullptr, 1, &error);
    JS_Release(&text);
}
} // namespace

void JS_ResetExceptionState()
{
    while (!s_Carried.empty())
        DropLastCarried();
    JS_Release(&g_JSException.value);
    RValue_SetUndefined(&g_JSException.value);
    g_JSException.pending = false;
    g_JSException.handlerFound = false;
    g_JSException.unhandled = false;
    g_JSException.handlingContext = nullptr;
    g_JSException.handlerRecord = -1;
    g_JSException.handlerDepth = -1;
    g_JSException.block = 0;
    s_InnerFinallys.clear();
}

void JS_BeginHandlingBlock()
{
    if (++s_LastBlock == 0) ++s_LastBlock;
    g_JSException.block = s_LastBlock;
}

uint32_t JS_RunningHandlingBlock()
{
    const JS_ExceptionState& e = g_JSException;
    return e.pending && !e.handlerFound && e.handlingContext != nullptr && e.handlerDepth >= 0 ? e.block : 0;
}

void JS_NoteInnerFinally(uint32_t block, bool throughCatch, const VMMachine* machine, int32_t depth)
{
    // Through the record's catch, which runs for a newer exception: once that catch ends, the block's
    // exception is pending again for the finally.
    if (block == 0 || (JS_RunningHandlingBlock() != block && !throughCatch)) return;
    s_InnerFinallys.push_back({block, machine, depth});
}

void JS_Throw(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue value;
    RValue_SetUndefined(&value);
    if (argumentCount > 0) JS_CopyValue(&value, &arguments[0]);
    // A throw inside a catch or finally block: the exception the block runs for waits for the new one's end.
    if (JS_RunningHandlingBlock() != 0)
    {
        s_Carried.push_back({g_JSException.handlingContext, g_JSException.handlerDepth, g_JSException.handlerRecord,
                             g_JSException.value, g_JSException.block});
        RValue_SetUndefined(&g_JSException.value);
    }
    JS_Release(&g_JSException.value);
    g_JSException.value = value;
    g_JSException.pending = true;
    JS_FindExceptionHandler();
}

void JS_FindExceptionHandler()
{
    for (VMMachine* machine = JS_RunningMachine(); machine != nullptr; machine = machine->pParent)
    {
        if (machine->tries.empty()) continue;
        const VMTryRecord& record = machine->tries.back();
        if (record.catchTarget == -1 && record.finallyTarget == -1) continue;
        g_JSException.handlingContext = machine;
        g_JSException.handlerRecord = int32_t(machine->tries.size()) - 1;
        g_JSException.handlerFound = true;
        return;
    }
    g_JSException.handlerFound = false;
    g_JSException.handlingContext = nullptr;
    // Every running machine stops; the report is the engine's fatal error.
    g_JSException.unhandled = JS_RunningMachine() != nullptr;
    // A throw from code that a report runs (the thrown value's toString) is no report of its own: the report
    // being made falls back to its fixed text.
    if (s_Reporting) return;
    const std::string text = ReportText(&g_JSException.value);
    ZVError("Unable to find a handler for exception %s", text.c_str());
}

void JS_FinishFinally(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!g_JSException.pending) return;
    // A try statement inside the block ends here: the block's own finally throws its exception again later.
    // Notes of blocks that have ended since, and of frames or runs left before their finally ended, go first.
    if (const uint32_t block = JS_RunningHandlingBlock())
    {
        const VMMachine* machine = JS_RunningMachine();
        const int32_t depth = machine != nullptr ? machine->callDepth : -1;
        while (!s_InnerFinallys.empty())
        {
            const InnerFinally& top = s_InnerFinallys.back();
            if (top.block < block) break;
            const bool left = top.machine == machine ? top.depth > depth : !Running(top.machine);
            if (top.block == block && !left) break;
            s_InnerFinallys.pop_back();
        }
        if (!s_InnerFinallys.empty() && s_InnerFinallys.back().block == block &&
            s_InnerFinallys.back().machine == machine && s_InnerFinallys.back().depth == depth)
        {
            s_InnerFinallys.pop_back();
            return;
        }
    }
    // The copy is taken first: the search may resume elsewhere, but the value stays the same.
    JS_CopyValue(result, &g_JSException.value);
    JS_FindExceptionHandler();
}

void JS_FinishCatch(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    VMMachine* const machine = g_JSException.handlingContext;
    const int32_t depth = g_JSException.handlerDepth;
    const int32_t record = g_JSException.handlerRecord;
    g_JSException.pending = false;
    g_JSException.handlingContext = nullptr;
    // The catch lay inside a block that was running for an earlier exception: that one goes on.
    if (machine == nullptr || s_Carried.empty() || !InsideBlock(s_Carried.back(), machine, depth, record)) return;
    CarriedException carried = s_Carried.back();
    s_Carried.pop_back();
    JS_Release(&g_JSException.value);
    g_JSException.value = carried.value;
    g_JSException.pending = true;
    g_JSException.handlingContext = carried.machine;
    g_JSException.handlerDepth = carried.depth;
    g_JSException.handlerRecord = carried.record;
    g_JSException.block = carried.block;
}

void JS_ForgetCarriedExceptions(VMMachine* machine, int32_t depth)
{
    std::erase_if(s_InnerFinallys,
                  [&](const InnerFinally& inner) { return inner.machine == machine && inner.depth > depth; });
    for (size_t i = s_Carried.size(); i-- > 0;)
        if (s_Carried[i].machine == machine && s_Carried[i].depth > depth)
        {
            JS_Release(&s_Carried[i].value);
            s_Carried.erase(s_Carried.begin() + std::ptrdiff_t(i));
        }
}

void JS_ForgetCarriedExceptionsOutside(VMMachine* machine, int32_t depth, int32_t record)
{
    while (!s_Carried.empty() && !InsideBlock(s_Carried.back(), machine, depth, record))
        DropLastCarried();
}

void JS_MakeErrorObject(const char* kindName, ZVObjectBase* prototype, RValue* result, CInstance*, CInstance*,
                        int32_t argumentCount, RValue* arguments)
{
    const char* message = "";
    if (argumentCount > 0 && arguments[0].Kind() == VALUE_STRING && RValueStringPtr(&arguments[0]) != nullptr)
        message = RValueStringPtr(&arguments[0]);
    // The message text is copied before the result (which may be the argument) is replaced.
    const std::string text = message;
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* error = result->pObj;
    if (prototype != nullptr)
        error->AddObjectProperty("[[Prototype]]", prototype, 0);
    else
        error->AddNullProperty("[[Prototype]]", 0);
    error->AddStringProperty("[[Class]]", "Error", 0);
    error->AddRealProperty("[[Extensible]]", 1.0, 0);
    error->AddStringProperty("message", text.c_str(), 0);
    error->AddStringProperty("name", kindName, 0);
    JS_SetPrototypeSlot(error, JS_ATTR_HIDDEN);
}

#define JS_ERROR_CONSTRUCTOR(Function, Name, Prototype)                                                              \
    void Function(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)        \
    {                                                                                                                  \
        JS_MakeErrorObject(Name, g_JSPrototypes.Prototype, result, self, other, argumentCount, arguments);            \
    }
JS_ERROR_CONSTRUCTOR(JS_Error_Construct, "Error", error)
JS_ERROR_CONSTRUCTOR(JS_EvalError_Construct, "EvalError", evalError)
JS_ERROR_CONSTRUCTOR(JS_RangeError_Construct, "RangeError", rangeError)
JS_ERROR_CONSTRUCTOR(JS_ReferenceError_Construct, "ReferenceError", referenceError)
JS_ERROR_CONSTRUCTOR(JS_SyntaxError_Construct, "SyntaxError", syntaxError)
JS_ERROR_CONSTRUCTOR(JS_TypeError_Construct, "TypeError", typeError)
JS_ERROR_CONSTRUCTOR(JS_URIError_Construct, "URIError", uriError)
#undef JS_ERROR_CONSTRUCTOR

void JS_ThrowTypeError(const char* message)
{
    ThrowError("TypeError", g_JSPrototypes.typeError, message);
}

void JS_ThrowSyntaxError(const char* message)
{
    ThrowError("SyntaxError", g_JSPrototypes.syntaxError, message);
}

void JS_ThrowRangeError(const char* message)
{
    ThrowError("RangeError", g_JSPrototypes.rangeError, message);
}

void JS_ThrowReferenceError(const char* message)
{
    ThrowError("ReferenceError", g_JSPrototypes.referenceError, message);
}
