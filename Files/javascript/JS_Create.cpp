// The runtime's object makers: ordinary objects, script functions and their construction, Boolean and Date
// objects, object literals, objects from JSON, functions and accessors over built-in variables, descriptor
// objects, two small Object.prototype methods, and the "resource" object that names every asset.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Code/Code_MachineState.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/Code/VariableList.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/Variable/BuiltinVariable.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
void SetPrototype(ZVObjectBase* object, ZVObjectBase* prototype, uint32_t attributes)
{
    if (prototype != nullptr)
        object->AddObjectProperty("[[Prototype]]", prototype, attributes);
    else
        object->AddNullProperty("[[Prototype]]", attributes);
}

void AddBooleanValue(ZVObjectBase* object, const char* name, bool truth)
{
    RValue value;
    RValue_SetUndefined(&value);
    JS_SetBoolean(&value, truth);
    value.flags = JS_ATTR_ALL;
    JS_DefineOwnProperty(object, name, &value, false);
}

void AddEntries(ZVObjectBase* resource, int32_t count, bool (*exists)(int32_t), const char* (*name)(int32_t))
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (!exists(i)) continue;
        const char* text = name(i);
        if (text == nullptr) continue;
        // A name spelled like the object's own entries would replace its class, prototype, extensibility or
        // handlers with an index (a non-extensible resource object took no asset after it): no asset is
        // entered under such a name.
        if (JS_IsInternalName(text)) continue;
        resource->AddRealProperty(text, double(i), JS_ATTR_ENUMERABLE);
    }
}

const char* ShaderName(int32_t index)
{
    const CShader* shader = Shader_Data(index);
    return shader != nullptr ? shader->name : nullptr;
}
} // namespace

void JS_SetPrototypeSlot(ZVObjectBase* owner, uint32_t attributes)
{
    // Slot 0 holds the prototype, also in a game without instance variables.
    JS_EnsureSlots(owner, 1);
    ZVObjectBase* holder = ZVObjectPool_Take(g_VariableInstanceCount, VALUE_UNSET);
    holder->AddObjectProperty("constructor", owner, JS_ATTR_HIDDEN);
    SetPrototype(holder, g_JSPrototypes.object, 0);
    // An ordinary object's class and extensibility, which the Object functions ask for (Object.isExtensible of a
    // function's prototype); its handlers are Object.prototype's.
    holder->AddStringProperty("[[Class]]", "Object", 0);
    holder->AddRealProperty("[[Extensible]]", 1.0, 0);
    JS_SetObject(&owner->m_pSlots[0], holder);
    owner->m_pSlots[0].flags = attributes;
}

void JS_StandardObjectInit(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_Release(result);
    ZVCreateObject(result);
    result->flags = 0;
    ZVObjectBase* object = result->pObj;
    SetPrototype(object, g_JSPrototypes.object, 0);
    object->AddStringProperty("[[Class]]", "Object", 0);
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_DefaultGetOwnProperty), 0);
    object->AddPtrProperty("[[Delete]]", JS_FunctionPointer(JS_DefaultDelete), 0);
    object->AddPtrProperty("[[DefineOwnProperty]]", JS_FunctionPointer(JS_DefaultDefineOwnProperty), 0);
}

void JS_ScriptFunction_Construct(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // The arguments may live in the result's place; the construction reads them first.
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* function = JS_SelfObject(self);
    ZVObjectBase* object = made.pObj;
    ZVObjectBase* prototype = nullptr;
    if (function != nullptr && !JS_ConstructorPrototype(function, &prototype)) return; // its getter threw
    SetPrototype(object, prototype, 0);
    if (function != nullptr && JS_OwnMapEntry(function, "[[Call_Script]]") != nullptr)
    {
        RValue discarded;
        RValue_SetUndefined(&discarded);
        JS_Call(object, &discarded, function, argumentCount, arguments);
        JS_Release(&discarded);
    }
    JS_Release(result);
    *result = made;
}

void JS_MakeScriptFunction(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1) return;
    // An id below the scripts' range names none; taking the base from it could leave the 32-bit range. An id
    // past 32 bits names none either, a 64-bit integer as well as a real: its low 32 bits named a script.
    const int32_t id = ZVGetIndex(arguments, 0);
    CScript* script = id >= FUNCTION_ID_SCRIPT_BASE ? Script_GetData(id - FUNCTION_ID_SCRIPT_BASE) : nullptr;
    if (script == nullptr) return;
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* function = made.pObj;
    SetPrototype(function, g_JSPrototypes.function, 0);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddRealProperty("[[Extensible]]", 1.0, 0);
    function->AddPtrProperty("[[Call_Cpp]]", nullptr, 0);
    function->AddPtrProperty("[[HasInstance]]", JS_FunctionPointer(JS_HasInstance), 0);
    // The running code's locals become the function's scope; they then outlive the call, for the collector.
    VMMachine* machine = JS_RunningMachine();
    if (machine != nullptr && machine->pLocals != nullptr)
    {
        function->AddObjectProperty("[[Scope]]", machine->pLocals, JS_ATTR_HIDDEN);
        machine->localsBorrowed = true;
    }
    else
        function->AddNullProperty("[[Scope]]", JS_ATTR_HIDDEN);
    function->AddPtrProperty("[[FormalParameters]]", nullptr, 0);
    CCode* code = script->GetCode();
    function->AddPtrProperty("[[Code]]", code, 0);
    function->AddPtrProperty("[[Call_Script]]", script, 0);
    function->AddRealProperty("length", code != nullptr ? double(code->m_ArgumentCount) : 0.0, 0);
    function->AddPtrProperty("[[Construct]]", JS_FunctionPointer(JS_ScriptFunction_Construct), 0);
    JS_SetPrototypeSlot(function, JS_ATTR_HIDDEN);
    JS_Release(result);
    *result = made;
}

void JS_Boolean_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    const bool truth = argumentCount > 0 && JS_ToBoolean(&arguments[0]) != 0;
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = made.pObj;
    SetPrototype(object, g_JSPrototypes.boolean, 0);
    object->AddStringProperty("[[Class]]", "Boolean", 0);
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddBoolProperty("[[PrimitiveValue]]", truth, 0);
    JS_SetPrototypeSlot(object, JS_ATTR_HIDDEN);
    JS_Release(result);
    *result = made;
}

void JS_MakeDateObject(RValue* result, CInstance*, CInstance*, int32_t, RValue*, double time)
{
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = made.pObj;
    SetPrototype(object, g_JSPrototypes.date, 0);
    object->AddStringProperty("[[Class]]", "Date", 0);
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddRealProperty("[[PrimitiveValue]]", time, 0);
    JS_Release(result);
    *result = made;
}

void JS_Date_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    double time = 0.0;
    if (argumentCount <= 0)
        time = double(Replay_Int(REPLAY_DATE, int64_t(std::time(nullptr)))) * 1000.0;
    else if (argumentCount == 1)
    {
        if (arguments[0].Kind() == VALUE_STRING)
        {
            RValue parsed;
            JS_SetReal(&parsed, 0.0);
            Date_Parse(&parsed, nullptr, nullptr, 1, arguments);
            time = parsed.Kind() == VALUE_REAL ? parsed.val : 0.0;
        }
        else
            time = ZVGetReal(arguments, 0);
    }
    else
    {
        double part[7] = {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0};
        for (int32_t i = 0; i < 7 && i < argumentCount; ++i)
            part[i] = ZVGetReal(arguments, i);
        if (!std::isnan(part[0]) && part[0] >= 0.0 && part[0] <= 99.0) part[0] += 1900.0;
        time = Date_TimeClip(
            Date_MakeDate(Date_MakeDay(part[0], part[1], part[2]), Date_MakeTime(part[3], part[4], part[5], part[6])));
    }
    JS_MakeDateObject(result, self, other, 0, nullptr, time);
}

void JS_Date_Call(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    RValue date;
    RValue_SetUndefined(&date);
    JS_Date_Construct(&date, self, other, argumentCount, arguments);
    RValue text;
    RValue_SetUndefined(&text);
    F_JS_ToString(&text, &date);
    JS_Release(result);
    *result = text;
    if (result->Kind() == VALUE_UNSET) RValue_SetUndefined(result);
    JS_Release(&date);
}

void JS_NewObject(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = made.pObj;
    const int32_t pairs = argumentCount > 0 ? (argumentCount + 1) / 2 : 0;
    // The names the literal has given so far: a name given again takes the later value in its first entry, so
    // that the object has one property of the name (for-in and Object.keys list it once, delete removes it).
    // Only a repeated name is looked up, so a large literal costs no search of the map for each of its names.
    std::unordered_set<std::string_view> given;
    for (int32_t k = 0; k < pairs; ++k)
    {
        const char* name = RValueStringPtr(&arguments[2 * k]);
        if (arguments[2 * k].Kind() != VALUE_STRING || name == nullptr) continue;
        // A name spelled like the runtime's own entries would replace the object's class, prototype,
        // extensibility or handlers, or plant a code pointer read from a function: the literal makes no such
        // property, as an assignment writes none.
        if (JS_IsInternalName(name)) continue;
        RValue value;
        RValue_SetUndefined(&value);
        // An odd count leaves the last name without a value: it holds undefined.
        if (2 * k + 1 < argumentCount) value = arguments[2 * k + 1];
        const int32_t slot = Variable_FindSlotForObject(object, name);
        RValue* cell = nullptr;
        if (slot >= 0 && slot < object->m_SlotCount)
            cell = &object->m_pSlots[slot];
        else
        {
            RVariable* node = given.insert(name).second ? nullptr : VariableMap_FindByName(object->m_pVariables, name);
            if (node == nullptr)
            {
                node = VariableMap_NewNameNode(name);
                VariableMap_Insert(object->m_pVariables, node);
                RValue_SetUndefined(&node->m_Value);
            }
            cell = &node->m_Value;
        }
        JS_CopyValue(cell, &value);
        cell->flags = JS_ATTR_ALL;
    }
    JS_Release(result);
    *result = made;
}

void JS_ObjectFromJSON(json_object* json, RValue* result)
{
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = result->pObj;
    if (json == nullptr || json_object_get_type(json) != json_type_object) return;
    json_object_object_foreach(json, key, member)
    {
        if (json_object_get_type(member) == json_type_null) continue;
        // A name spelled like the runtime's own entries would replace the object's handlers, prototype or
        // class with data from the text: such members are not taken, as for-in never shows them either.
        if (JS_IsInternalName(key)) continue;
        RValue value;
        RValue_SetUndefined(&value);
        JS_ValueFromJSON(member, &value);
        // The parsed object names each member once and the new object holds none of them yet: each goes
        // straight in, where a search of the map for every member made a large object take minutes.
        const int32_t slot = Variable_FindSlotForObject(object, key);
        RValue* cell = nullptr;
        if (slot >= 0 && slot < object->m_SlotCount)
            cell = &object->m_pSlots[slot];
        else
        {
            RVariable* node = VariableMap_NewNameNode(key);
            VariableMap_Insert(object->m_pVariables, node);
            cell = &node->m_Value;
            RValue_SetUndefined(cell);
        }
        JS_CopyValue(cell, &value);
        cell->flags = JS_ATTR_ALL;
        JS_Release(&value);
    }
}

void JS_ValueFromJSON(json_object* json, RValue* result)
{
    switch (json_object_get_type(json))
    {
    case json_type_null:
        JS_SetNull(result);
        return;
    case json_type_boolean:
        JS_SetReal(result, json_object_get_boolean(json) ? 1.0 : 0.0);
        return;
    case json_type_double:
    case json_type_int:
        JS_SetReal(result, json_object_get_double(json));
        return;
    case json_type_string:
    {
        // A zero that the text escapes (\u0000) is the unit 0 in its long form, as the runtime's texts hold it:
        // taken as the end of the text, it dropped everything after it.
        const char* text = json_object_get_string(json);
        const auto length = static_cast<size_t>(json_object_get_string_len(json));
        JS_Release(result);
        if (text == nullptr || std::memchr(text, 0, length) == nullptr)
        {
            ZVCreateString(result, text != nullptr ? text : "");
            return;
        }
        std::string held;
        held.reserve(length + 8);
        for (size_t i = 0; i < length; ++i)
            if (text[i] == '\0')
                held.append("\xC0\x80");
            else
                held.push_back(text[i]);
        ZVCreateString(result, held.c_str());
        return;
    }
    case json_type_object:
        JS_ObjectFromJSON(json, result);
        return;
    case json_type_array:
        break;
    }
    // Every element keeps its place, nulls included, so that indices mean what the text meant.
    const size_t length = json_object_array_length(json);
    JS_ArrayCreate(result, nullptr, nullptr, int32_t(std::min<size_t>(length, size_t(INT32_MAX))), nullptr);
    ZVObjectBase* store = JS_ElementStore(result->pObj);
    for (int32_t i = 0; store != nullptr && i < store->m_SlotCount; ++i)
    {
        RValue element;
        RValue_SetUndefined(&element);
        JS_ValueFromJSON(json_object_array_get_idx(json, size_t(i)), &element);
        JS_CopyValue(&store->m_pSlots[i], &element);
        store->m_pSlots[i].flags = JS_ATTR_ALL;
        JS_Release(&element);
    }
}

void JS_BuildResourceObject()
{
    if (GlobalInstance == nullptr) return;
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* resource = made.pObj;
    AddEntries(resource, Object_Count(), Object_Exists, Object_GetName);
    AddEntries(resource, Sprite_Count(), Sprite_Exists, Sprite_GetName);
    AddEntries(resource, Sound_Count(), Sound_Exists, Sound_GetName);
    AddEntries(resource, Audio_Count(), Audio_Exists, Audio_NameAt);
    AddEntries(resource, Background_Count(), Background_Exists, Background_GetName);
    AddEntries(resource, Path_Count(), Path_Exists, Path_GetName);
    AddEntries(resource, Font_Count(), Font_Exists, Font_GetName);
    AddEntries(resource, TimeLine_Count(), TimeLine_Exists, TimeLine_GetName);
    AddEntries(resource, Script_Count(), Script_Exists, Script_GetName);
    AddEntries(resource, Room_Count(), Room_Exists, Room_GetName);
    AddEntries(resource, Shader_Count(), Shader_Exists, ShaderName);
    GlobalInstance->AddObjectProperty("resource", resource, JS_ATTR_ENUMERABLE);
}

ZVObjectBase* JS_MakeBuiltinVariableFunction(void* native, int32_t length)
{
    RValue made;
    RValue_SetUndefined(&made);
    ZVCreateObject(&made);
    ZVObjectBase* function = made.pObj;
    SetPrototype(function, g_JSPrototypes.function, 0);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddRealProperty("[[Extensible]]", 1.0, 0);
    function->AddPtrProperty("[[Call_Cpp_Builtin]]", native, 0);
    function->AddPtrProperty("[[HasInstance]]", JS_FunctionPointer(JS_HasInstance), 0);
    function->AddPtrProperty("[[Construct]]", JS_FunctionPointer(JS_StandardObjectInit), 0);
    function->AddIntProperty("length", length, 0);
    return function;
}

namespace
{
// One accessor pair per built-in variable serves every instance: the getter and setter receive the instance as
// this, so the pairs need not be made again for each of thousands of instances.
std::vector<ZVObjectBase*> s_InstanceAccessors;
} // namespace

void JS_AddInstanceAccessors(ZVObjectBase* instance)
{
    if (s_InstanceAccessors.size() != size_t(g_BuiltinVariableCount))
    {
        s_InstanceAccessors.assign(size_t(g_BuiltinVariableCount), nullptr);
        for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        {
            const BuiltinVariableEntry& entry = g_BuiltinVariables[i];
            if (entry.m_pName == nullptr || Variable_IsBuiltInName(entry.m_pName)) continue;
            s_InstanceAccessors[size_t(i)] = JS_CreateInstanceAccessors(entry.m_pGetter, entry.m_pSetter);
        }
    }
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        if (ZVObjectBase* pair = s_InstanceAccessors[size_t(i)])
            instance->AddObjectProperty(g_BuiltinVariables[i].m_pName, pair, JS_ATTR_ENUMERABLE);
}

void JS_ForgetInstanceAccessors()
{
    s_InstanceAccessors.clear();
}

void JS_MarkInstanceAccessors(uint8_t* marks, int32_t length)
{
    for (ZVObjectBase* pair : s_InstanceAccessors)
        if (pair != nullptr) pair->Mark(marks, length);
}

ZVObjectBase* JS_CreateInstanceAccessors(JS_BuiltinGetter getter, JS_BuiltinSetter setter)
{
    ZVObjectBase* pair = JS_NewAccessorPair();
    if (getter != nullptr)
    {
        pair->m_pSlots[0].pObj = JS_MakeBuiltinVariableFunction(JS_FunctionPointer(getter), 0);
        pair->m_pSlots[0].flags = 0;
        pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    }
    if (setter != nullptr)
    {
        pair->m_pSlots[1].pObj = JS_MakeBuiltinVariableFunction(JS_FunctionPointer(setter), 1);
        pair->m_pSlots[1].flags = 0;
        pair->m_pSlots[1].kind = VALUE_ACCESSOR;
    }
    return pair;
}

void JS_FromPropertyDescriptor(RValue* result, const RValue* property)
{
    if (property->Kind() == VALUE_UNDEFINED || property->Kind() == VALUE_UNSET)
    {
        JS_Release(result);
        RValue_SetUndefined(result);
        return;
    }
    const RValue source = *property;
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = made.pObj;
    if (JS_IsAccessorValue(&source))
    {
        static const char* const kNames[] = {"get", "set"};
        for (int32_t i = 0; i < 2; ++i)
        {
            RValue function;
            RValue_SetUndefined(&function);
            const RValue& link = source.pObj->m_pSlots[i];
            if (link.Kind() == VALUE_ACCESSOR || link.Kind() == VALUE_OBJECT) JS_SetObject(&function, link.pObj);
            function.flags = JS_ATTR_ALL;
            JS_DefineOwnProperty(object, kNames[i], &function, false);
        }
    }
    else
    {
        RValue value;
        RValue_SetUndefined(&value);
        JS_CopyValue(&value, &source);
        value.flags = JS_ATTR_ALL;
        JS_DefineOwnProperty(object, "value", &value, false);
        JS_Release(&value);
        AddBooleanValue(object, "writable", (source.flags & FLAG_WRITABLE) != 0);
    }
    AddBooleanValue(object, "enumerable", (source.flags & FLAG_ENUMERABLE) != 0);
    AddBooleanValue(object, "configurable", (source.flags & FLAG_CONFIGURABLE) != 0);
    JS_Release(result);
    *result = made;
}

namespace
{
// The own property named by argument 0; false when the name has no text form.
bool OwnPropertyNamed(CInstance* self, int32_t argumentCount, RValue* arguments, RValue* property)
{
    RValue name;
    RValue_SetUndefined(&name);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    const bool ok = F_JS_ToString(&name, argumentCount > 0 ? &arguments[0] : &undefined) == JS_OK &&
                    RValueStringPtr(&name) != nullptr && JS_SelfObject(self) != nullptr;
    property->v64 = 0;
    property->flags = 0;
    property->kind = VALUE_UNSET;
    // The property as stored: an accessor is there without its getter running.
    if (ok) JS_HasOwnProperty(JS_SelfObject(self), RValueStringPtr(&name), property);
    JS_Release(&name);
    return ok;
}
} // namespace

void JS_Object_hasOwnProperty(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue property;
    const bool named = OwnPropertyNamed(self, argumentCount, arguments, &property);
    JS_SetBoolean(result, named && property.Kind() != VALUE_UNSET);
}

void JS_Object_propertyIsEnumerable(RValue* result, CInstance* self, CInstance*, int32_t argumentCount,
                                    RValue* arguments)
{
    RValue property;
    const bool named = OwnPropertyNamed(self, argumentCount, arguments, &property);
    const bool enumerable = named && property.Kind() != VALUE_UNSET && property.Kind() != VALUE_UNDEFINED &&
                            (property.flags & FLAG_ENUMERABLE) != 0;
    JS_SetReal(result, enumerable ? 1.0 : 0.0);
}
