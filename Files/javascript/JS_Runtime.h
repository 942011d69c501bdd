// The script object runtime: objects with properties, attributes and prototypes on the engine's objects, with
// its conversions, property operations, calls, exceptions, object makers, global object and interpreter hooks.
#pragma once

#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class CInstance;
struct RVariable;

// Status of a conversion or call: done, no result (the caller raises its own error), or an exception is
// travelling to its handler (pass it on at once).
constexpr int32_t JS_OK = 0;
constexpr int32_t JS_NOT_CONVERTIBLE = 1;
constexpr int32_t JS_EXCEPTION = 2;

// Hints of F_JS_ToPrimitive are value kinds: a string asks for a String, the number kinds for a Number, any
// other kind for neither.
constexpr int32_t JS_HINT_NONE = VALUE_UNDEFINED;
constexpr int32_t JS_HINT_NUMBER = VALUE_REAL;
constexpr int32_t JS_HINT_STRING = VALUE_STRING;

// Property attributes in the flags word of a stored value.
constexpr uint32_t JS_ATTR_NONE = 0;
constexpr uint32_t JS_ATTR_ENUMERABLE = FLAG_ENUMERABLE;
constexpr uint32_t JS_ATTR_HIDDEN = FLAG_CONFIGURABLE | FLAG_WRITABLE; // 6: the methods of built-in objects
constexpr uint32_t JS_ATTR_ALL = FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE;
constexpr uint32_t JS_ATTR_MASK = JS_ATTR_ALL;

// The engine's built-in form, which every native of the runtime has: self and other are the this object.
using JS_Native = void (*)(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Handlers kept in an object's internal properties.
using JS_GetOwnPropertyHandler = void (*)(ZVObjectBase* object, RValue* out, const char* name);
using JS_DefineOwnPropertyHandler = int32_t (*)(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag);
using JS_DeleteHandler = void (*)(ZVObjectBase* object, RValue* out, const char* name, bool strict);
using JS_HasInstanceHandler = int32_t (*)(ZVObjectBase* function, RValue* value);
using JS_BuiltinGetter = bool (*)(CInstance* instance, int32_t arrayIndex, RValue* result);
using JS_BuiltinSetter = bool (*)(CInstance* instance, int32_t arrayIndex, const RValue* value);

// The object a native runs for, and the form in which an object is handed to a native as its self. A script
// object need not be an instance; only the runtime's own natives receive such selves.
inline ZVObjectBase* JS_SelfObject(CInstance* self)
{
    return reinterpret_cast<ZVObjectBase*>(self);
}
inline CInstance* JS_AsSelf(ZVObjectBase* object)
{
    return reinterpret_cast<CInstance*>(object);
}

// --- The object model ---------------------------------------------------------------------------------------

bool JS_IsPrimitive(const RValue* value);
bool JS_IsDataValue(const RValue* value);
bool JS_IsAccessorValue(const RValue* value);
bool JS_IsAbsent(const RValue* value);
bool JS_IsFunctionObject(ZVObjectBase* object);
bool JS_IsNonFinite(double value);

// The own map entry of that name (internal properties live there), or null; never the prototype chain.
RValue* JS_OwnMapEntry(ZVObjectBase* object, const char* name);
// The cell of an own property as stored: its map entry, else the slot of a variable of that name (where a game
// that names a variable "length" keeps every object's length), or null; no handler, never the prototype chain.
RValue* JS_OwnCell(ZVObjectBase* object, const char* name);
// The object that an object value holds, or null.
ZVObjectBase* JS_ObjectOf(const RValue* value);
// The "[[Class]]" text of an object, or null when it has none.
const char* JS_ClassOf(ZVObjectBase* object);
bool JS_HasClass(ZVObjectBase* object, const char* className);
// The pointer of an internal property holding a native or handler, or null: also null for a ptr value that the
// runtime did not enter there itself (FLAG_NATIVE_ENTRY), which is never called.
void* JS_InternalPointer(ZVObjectBase* object, const char* name);
inline void* JS_NativeEntry(const RValue* entry)
{
    return entry != nullptr && entry->Kind() == VALUE_PTR && (entry->flags & FLAG_NATIVE_ENTRY) != 0 ? entry->ptr
                                                                                                    : nullptr;
}
// A name spelled like the runtime's own entries ("[[Prototype]]", "[[Call_Cpp]]" and the rest): script code
// stores and defines none of them, and the property iterator lists none.
inline bool JS_IsInternalName(const char* name)
{
    return name != nullptr && name[0] == '[' && name[1] == '[' && name[2] != '\0';
}
template <typename T> inline void* JS_FunctionPointer(T function)
{
    return reinterpret_cast<void*>(function);
}
// The element store in slot 1 of an array or arguments object, or null.
ZVObjectBase* JS_ElementStore(ZVObjectBase* object);
// Gives the object at least count slots, the new ones unset: the runtime's own slots (a function's prototype in
// slot 0, an element store in slot 1) are there however few instance variables the game has.
void JS_EnsureSlots(ZVObjectBase* object, int32_t count);
// A name made only of decimal digits (the empty name counts, as index 0); its value in *index.
bool JS_IsIndexName(const char* name, int32_t* index);

// Value helpers: an out value's old content is released before a new one is stored.
void JS_Release(RValue* value);
void JS_SetUnset(RValue* value);
void JS_SetBoolean(RValue* value, bool truth);
void JS_SetReal(RValue* value, double number);
void JS_SetObject(RValue* value, ZVObjectBase* object);
void JS_SetNull(RValue* value);
// A counted copy of the value with its flags.
void JS_CopyValue(RValue* destination, const RValue* source);

// --- Property access and definition -------------------------------------------------------------------------

// Found values of data properties are bitwise copies that borrow the stored string or array.
void JS_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name);
void JS_DefaultGetOwnProperty(ZVObjectBase* object, RValue* value, const char* name);
// The own property as stored: an accessor property gives its accessor pair, not its getter's value (what
// assignment needs to find the setter).
void JS_GetOwnPropertyRaw(ZVObjectBase* object, RValue* value, const char* name);
void JS_GetProperty(ZVObjectBase* object, RValue* value, const char* name);
void JS_Get(ZVObjectBase* object, RValue* value, const char* name);
// [[Get]] whose answer the caller owns and releases: a data property's value with a reference of its own, or
// what the getter answered (undefined when absent or without a getter); false when absent. JS_Get answers a data
// property's value borrowed, so a caller of JS_Get cannot tell a getter's answer, which it would have to release.
bool JS_GetOwned(ZVObjectBase* object, RValue* value, const char* name);
// [[HasProperty]]: whether the object or its prototype chain has the name (an own property holding undefined
// counts), found by the properties as stored: no getter runs to find out.
bool JS_HasProperty(ZVObjectBase* object, const char* name);
// Whether the object itself has the name, found the same way; the property as stored (borrowed, an accessor as
// its pair) in *property when asked for.
bool JS_HasOwnProperty(ZVObjectBase* object, const char* name, RValue* property);
bool JS_CanPut(ZVObjectBase* object, const char* name);
int32_t JS_ToPropertyDescriptor(RValue* out, const RValue* descriptor);
int32_t JS_DefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag);
int32_t JS_DefaultDefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag);
void JS_DefaultDelete(ZVObjectBase* object, RValue* out, const char* name, bool strict);
int32_t JS_HasInstance(ZVObjectBase* function, RValue* value);
// The prototype a constructor gives what it makes (its slot 0, or what a getter defined there answers; null when
// that is no object); false when the getter threw.
bool JS_ConstructorPrototype(ZVObjectBase* function, ZVObjectBase** prototype);
bool JS_SameValueForDefine(const RValue* a, const RValue* b);
// A new accessor pair: a pool object of two unset slots with kind marker 2.
ZVObjectBase* JS_NewAccessorPair();
void JS_IsPrototypeOf(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_JSON_Stringify(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

struct JS_PropertyIterator
{
    ZVObjectBase* m_pObject;
    int32_t m_Phase; // 0 slots, 1 elements, 2 map entries, 3 finished
    int32_t m_Index;
    uint32_t m_Mask;
    bool m_WalkPrototypes;
    bool m_IncludeInternal;
    ZVObjectBase* m_pOrigin;
    // The map's keys as the walk began, each looked up again when its turn comes: code run between two steps
    // may delete any entry, and a deleted entry that was not yet reached is not reported.
    std::vector<RValue> m_Keys;
    size_t m_KeyIndex = 0;
    // The objects whose own properties the walk has reported, the prototype's walk taking the iterator over in
    // place: a chain that leads back to one of them ends the walk.
    std::unordered_set<const ZVObjectBase*> m_Walked;

    JS_PropertyIterator() = default;
    ~JS_PropertyIterator();
    JS_PropertyIterator(const JS_PropertyIterator&) = delete;
    JS_PropertyIterator& operator=(const JS_PropertyIterator&) = delete;

    void Init(ZVObjectBase* object, uint32_t mask);
    // The next reported name (a new string value the caller owns); false at the end.
    bool Next(RValue* name);
    // One raw entry: a name the caller owns and the borrowed property value; false when finished.
    bool Step(RValue* name, RValue* property);
};

// Name and value pairs that one operation gathers before it applies them.
struct JS_ValuePair
{
    RValue first;
    RValue second;
    JS_ValuePair* next;
};
struct JS_ValuePairList
{
    JS_ValuePair* head = nullptr;
    JS_ValuePair* tail = nullptr;
    int32_t count = 0;
    int32_t mode = 1;

    // Both values are stored as counted copies.
    void Append(const RValue* first, const RValue* second);
    void Clear();
};

// --- Conversions ---------------------------------------------------------------------------------------------

uint8_t JS_ToBoolean(const RValue* value);
bool JS_IsCallable(const RValue* value);
int32_t F_JS_ToObject(RValue* result, const RValue* value);
int32_t JS_ToObjectCall(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, const RValue* value);
int32_t JS_ToObjectSimple(RValue* result, const RValue* value);
int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint);
int32_t JS_Object_DefaultValue(ZVObjectBase* object, RValue* result, int32_t hint);
bool JS_StrictEquals(const RValue* x, const RValue* y);
const char* JS_TypeOf(const RValue* value);

int32_t F_JS_ToNumber(RValue* result, const RValue* value);
int32_t F_JS_ToString(RValue* result, const RValue* value);
double JS_ToInteger(const RValue* value);
int32_t JS_ToInt32(RValue* result, const RValue* value);
int32_t JS_ToUint32(RValue* result, const RValue* value);
void JS_ToUint16(RValue* result, const RValue* value);
// The number text of a double: shortest round-trip digits in the runtime's layout; at least 32 bytes.
void JS_NumberToText(double value, char* out);
bool JS_IsWhiteSpace(uint32_t codePoint);
void JS_Global_isNaN(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Global_isFinite(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

// --- Equality and comparison ---------------------------------------------------------------------------------

int32_t JS_AbstractEquals(RValue* result, const RValue* x, const RValue* y);
int32_t JS_RelationalCompare(RValue* result, const RValue* x, const RValue* y, bool leftFirst);
int32_t JS_SortCompareDefault(void* context, RValue* x, RValue* y);

// --- Calls and arguments -------------------------------------------------------------------------------------

struct BuiltinFunctionEntry;
// The entry of the runner's built-in table whose routine this is, or null for a native of the runtime's own.
const BuiltinFunctionEntry* JS_BuiltinOfRoutine(JS_Native routine);
// Runs the native of a function object, a getter or a setter. A built-in of the runner's table is the current
// built-in while it runs, as in a call by id, so that its argument errors name it, and it reads the arguments
// its entry declares (those not given as undefined); a native of the runtime's own runs as it is.
void JS_RunNative(JS_Native routine, RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                  RValue* arguments);
// Self or other as a built-in of the table receives it. The runtime's own hooks (names beginning "@@") take a
// script object for the this object, and script_execute hands self on as a function object's this; the
// runner's other built-ins take self and other for instances, so a script object reaches them as none.
CInstance* JS_BuiltinTarget(const BuiltinFunctionEntry* entry, CInstance* target);
// Self or other as a native receives it: a built-in of the runner's table as JS_BuiltinTarget gives it, a
// native of the runtime's own as it comes.
CInstance* JS_NativeTarget(JS_Native routine, CInstance* target);
int32_t JS_Call(ZVObjectBase* self, RValue* result, ZVObjectBase* function, int32_t argumentCount, RValue* arguments);
int32_t JS_CallValue(ZVObjectBase* self, RValue* result, const RValue* callee, int32_t argumentCount, RValue* arguments);
// Calls the object's "toString" method when it has a callable one, the result going to result.
void JS_CallToString(ZVObjectBase* object, RValue* result);
void JS_CallGetter(ZVObjectBase* self, RValue* result, const RValue* accessor);
void JS_CallSetter(ZVObjectBase* self, const RValue* value, RValue* accessor);
void JS_CreateArgumentsObject(RValue* result, ZVObjectBase* function, int32_t argumentCount, const RValue* arguments,
                              bool noCallee);
void JS_Arguments_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name);
void JS_Arguments_PutIndex(ZVObjectBase* object, const RValue* value, const char* name);

// --- Arrays and indexed access -------------------------------------------------------------------------------

bool JS_ElementStore_Set(ZVObjectBase* store, int32_t index, const RValue* value);
int32_t JS_GetIndexed(const RValue* object, const RValue* key, RValue* result);
int32_t JS_PutIndexed(const RValue* object, const RValue* key, const RValue* value);
void JS_Array_GetOwnProperty(ZVObjectBase* object, RValue* value, const char* name);
int32_t JS_Array_DefineOwnProperty(ZVObjectBase* object, const char* name, RValue* property, bool throwFlag);
void JS_Array_PutIndex(ZVObjectBase* object, const RValue* value, const char* name);
void JS_Array_GetLength(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_SetLength(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_isArray(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_indexOf(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_lastIndexOf(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_unshift(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Array_ToString(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
using JS_SortCompare = int32_t (*)(void* context, RValue* a, RValue* b);
int32_t JS_QuickSort(RValue* values, int32_t first, int32_t last, void* context, JS_SortCompare compare);
int32_t JS_SortCompareCall(void* function, RValue* a, RValue* b);
int32_t JS_SortStatusCode(int32_t status);

// --- Exceptions and error objects ----------------------------------------------------------------------------

struct VMMachine;
struct JS_ExceptionState
{
    RValue value;
    bool pending;
    bool handlerFound;
    // Set when a throw found no handler: every running machine stops.
    bool unhandled;
    VMMachine* handlingContext;
    int32_t handlerRecord; // index of the try record in the handling machine
    // The call depth, in the handling machine, of the frame whose catch or finally block runs for the
    // exception: that frame's return ends the exception, as its block's end does.
    int32_t handlerDepth = -1;
    // The catch or finally block that runs for the exception, a number of its own for each block begun.
    uint32_t block = 0;
};
extern JS_ExceptionState g_JSException;
// A script exception is travelling: natives stop and answer JS_EXCEPTION.
inline bool JS_ExceptionUnwinding()
{
    return g_JSException.handlerFound || g_JSException.unhandled;
}

void JS_Throw(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_FindExceptionHandler();
void JS_FinishFinally(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_FinishCatch(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_MakeErrorObject(const char* kindName, ZVObjectBase* prototype, RValue* result, CInstance* self,
                        CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Error_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_EvalError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_RangeError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ReferenceError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                                 RValue* arguments);
void JS_SyntaxError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_TypeError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_URIError_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
// Forgets the exception state (a new game run).
void JS_ResetExceptionState();
// An exception that a catch or finally block was running for is kept aside when the block throws another, and
// is pending again once a catch inside the block has taken the other. These forget what is kept aside (and the
// try statements noted by JS_NoteInnerFinally) for the machine's blocks deeper than the call depth (-1: all of
// the machine's), as their frames are left, and for the blocks that a handler resuming at that depth and try
// record lies outside of.
void JS_ForgetCarriedExceptions(VMMachine* machine, int32_t depth);
// The for-in iterators that are not deleted yet.
size_t JS_LiveIteratorCount();
// Deletes the iterators of the for-in loops that the run started and that no delete ended (a throw, a return
// or a break left the loop): at the run's end nothing of its stack holds them any more.
void JS_EndIteratorsOf(const VMMachine* machine);
void JS_ForgetCarriedExceptionsOutside(VMMachine* machine, int32_t depth, int32_t record);
// A handler's catch or finally block begins for the pending exception.
void JS_BeginHandlingBlock();
// The block running for a pending exception (its number), or 0 when none runs: a try begun now lies inside it.
uint32_t JS_RunningHandlingBlock();
// A try record begun inside that block, and with a finally, is taken off in the machine at that call depth:
// the finally that follows there ends with the block's exception still pending, directly or after the
// record's catch, and that end is the try statement's, not the block's: it throws nothing.
void JS_NoteInnerFinally(uint32_t block, bool throughCatch, const VMMachine* machine, int32_t depth);

// --- Object creation ----------------------------------------------------------------------------------------

void JS_StandardObjectInit(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ScriptFunction_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                                 RValue* arguments);
void JS_MakeScriptFunction(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Boolean_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_MakeDateObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments,
                       double time);
void JS_Date_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Date_Call(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_NewObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
struct json_object;
void JS_ObjectFromJSON(json_object* json, RValue* result);
// Any JSON value: null, a real (booleans and numbers), a string, an object or an array of such values.
void JS_ValueFromJSON(json_object* json, RValue* result);
void JS_BuildResourceObject();
ZVObjectBase* JS_MakeBuiltinVariableFunction(void* native, int32_t length);
ZVObjectBase* JS_CreateInstanceAccessors(JS_BuiltinGetter getter, JS_BuiltinSetter setter);
// Gives a new instance an accessor property for every built-in variable that does not live on the global object.
void JS_AddInstanceAccessors(ZVObjectBase* instance);
void JS_ForgetInstanceAccessors();
// Marks the accessors that every instance shares, which the collector keeps while no instance holds them.
void JS_MarkInstanceAccessors(uint8_t* marks, int32_t length);
void JS_FromPropertyDescriptor(RValue* result, const RValue* property);
void JS_Object_hasOwnProperty(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                              RValue* arguments);
void JS_Object_propertyIsEnumerable(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                                    RValue* arguments);
// A new pool object of the global slot count holding "constructor" = owner and "[[Prototype]]"
// Object.prototype, stored in the owner's value slot 0 with the given attributes.
void JS_SetPrototypeSlot(ZVObjectBase* owner, uint32_t attributes);

// --- Global object and start-up ------------------------------------------------------------------------------

// The objects the runtime keeps for its whole life; null while the runtime is off.
struct JS_Prototypes
{
    ZVObjectBase* object;
    ZVObjectBase* function;
    ZVObjectBase* array;
    ZVObjectBase* string;
    ZVObjectBase* boolean;
    ZVObjectBase* number;
    ZVObjectBase* date;
    ZVObjectBase* regExp;
    ZVObjectBase* error;
    ZVObjectBase* evalError;
    ZVObjectBase* rangeError;
    ZVObjectBase* referenceError;
    ZVObjectBase* syntaxError;
    ZVObjectBase* typeError;
    ZVObjectBase* uriError;
    ZVObjectBase* objectConstructor;
    ZVObjectBase* names; // the built-in namespace object "vt"
};
extern JS_Prototypes g_JSPrototypes;
extern double g_JSDateNaN;

void JS_InitGlobalObjects();
ZVObjectBase* JS_NewNativeFunction(JS_Native native, int32_t length, bool isConstructor);
ZVObjectBase* JS_MakeErrorType(const char* name, JS_Native native, ZVObjectBase** prototypeOut,
                               ZVObjectBase* parentPrototype);
void JS_Unimplemented(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ParseInt(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ParseFloat(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Forgets the prototypes (the objects themselves go with the object table at the end of a run).
void JS_ResetGlobalObjects();

// --- Interpreter hooks ---------------------------------------------------------------------------------------

void JS_RegisterVMHooks();
void JS_New(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_InstanceOf(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_ForInIterator(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_NewArray(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

// --- What the built-in objects provide ------------------------------------------------------------------------
// Bodies of the built-in objects that start-up installs and the helpers the core uses.

void JS_ArrayCreate(RValue* result, CInstance* function, CInstance* other, int32_t length, RValue* arguments);
ZVObjectBase* JS_MakeAccessorPair(JS_Native getter, JS_Native setter);
void JS_Put(ZVObjectBase* object, const RValue* value, const char* name, bool throwFlag);
// "[object " + class + "]" of an object.
void JS_Object_ToString(RValue* out, ZVObjectBase* object);
bool Variable_IsBuiltInName(const char* name);
double Date_MakeDay(double year, double month, double date);
double Date_MakeTime(double hours, double minutes, double seconds, double milliseconds);
double Date_MakeDate(double day, double time);
double Date_TimeClip(double time);
void Date_Now(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void Date_UTC(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void Date_Parse(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void JS_Math_random(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

// Function and Object.
void JS_FunctionPrototype_toString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_FunctionPrototype_apply(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_FunctionPrototype_call(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_Call(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_Construct(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_toLocaleString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_getPrototypeOf(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_getOwnPropertyDescriptor(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_getOwnPropertyNames(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_create(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_defineProperty(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_defineProperties(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_seal(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_freeze(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_preventExtensions(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_isSealed(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_isFrozen(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_isExtensible(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Object_keys(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// Array.
void JS_Array_Construct(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_toLocaleString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_concat(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_join(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_pop(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_push(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_reverse(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_shift(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_slice(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_sort(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_splice(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_every(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_some(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_forEach(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_map(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_filter(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_reduce(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Array_reduceRight(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// String.
void JS_String_Call(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_Construct(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// A property of a text, read as through the String object made of it but without making one: "length", an index
// and a data property along String.prototype's chain, in *out (a fresh value, which the caller then owns; unset when there is none).
// False when the read needs the object: an internal name, or a getter, whose this it is.
bool JS_String_ReadOfText(const RValue* text, const char* name, RValue* out);
// The String object of a text as this of a call of a function object that runs a String method reading its
// this only as text (through the built-in toString): an object without the index entries, which that method
// never sees. False for any other function, or when toString is not the built-in one: the caller makes the
// whole object.
bool JS_String_TextSelf(RValue* result, const RValue* text, ZVObjectBase* function);
void JS_String_fromCharCode(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_toString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_charAt(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_charCodeAt(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_concat(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_indexOf(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_lastIndexOf(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_localeCompare(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_replace(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_slice(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_split(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_substring(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_toLowerCase(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_toUpperCase(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_String_trim(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// Math.
void JS_Math_abs(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_acos(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_asin(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_atan(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_atan2(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_ceil(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_cos(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_exp(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_floor(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_log(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_max(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_min(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_pow(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_round(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_sin(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_sqrt(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Math_tan(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// Boolean and Number.
void JS_Boolean_Call(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Boolean_toString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Boolean_valueOf(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_Call(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_Construct(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_toString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_toLocaleString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_valueOf(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_toFixed(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_toExponential(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Number_toPrecision(RValue*, CInstance*, CInstance*, int32_t, RValue*);
// Date, JSON and Error.
void JS_Date_toISOString(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_JSON_Parse(RValue*, CInstance*, CInstance*, int32_t, RValue*);
void JS_Error_toString(RValue*, CInstance*, CInstance*, int32_t, RValue*);

// Script objects that nothing reaches any more are freed.
void ZVObject_Collect();
// Registers the collection as the first per-frame service (Files/Base/FrameServices.h).
void ZVObject_RegisterFrameService();
// Takes the objects that went out of the values the collector walks (the hook of the base tier's
// ZVObject_Forget, ZVObject_Retarget and their batches).
void ZVObject_ForgetFates(const ZVObjectFate* fates, size_t count);
// Whether a collection now would free the object (nothing is freed); false with the object model off.
bool ZVObject_CollectCheck(ZVObjectBase* object);
