// String objects and the String built-ins that read text: positions and lengths count UTF-16 code units.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/javascript/JS_Text.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VariableList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using JSBuiltin::ArgumentText;
using JSBuiltin::TextFits;
using JSBuiltin::TextOf;
using JSBuiltin::ThisText;

// A position argument: the integer truncated to 32 bits; NaN gives 0 and out-of-range values -2^31.
int32_t Position(int32_t argumentCount, RValue* arguments, int32_t i)
{
    if (i >= argumentCount) return 0;
    const double d = JS_ToInteger(&arguments[i]);
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

bool IsAbsentOrUndefined(int32_t argumentCount, RValue* arguments, int32_t i)
{
    return i >= argumentCount || arguments[i].Kind() == VALUE_UNDEFINED || arguments[i].Kind() == VALUE_UNSET;
}

// The code unit at a position of a string value as a one-unit string (empty for 0 and out of range).
void CharAt(RValue* result, const RValue* text, int32_t position)
{
    const uint32_t unit = position >= 0 ? JS_UTF16CodeUnitAt(text, position) : 0;
    char bytes[8] = {};
    if (unit != 0) bytes[JS_WriteUtf8(unit, bytes)] = '\0';
    ZVSetText(result, bytes);
}

void SetOwnedUtf16(ZVObjectBase* object, const char* text)
{
    auto* units = new C_UTF16String(text);
    object->AddPtrProperty("[[PrimitiveValue_UTF16]]", static_cast<CInstanceBase*>(units), FLAG_OWNS_PTR);
}

const C_UTF16String* Utf16Of(ZVObjectBase* object)
{
    const RValue* entry = JS_OwnMapEntry(object, "[[PrimitiveValue_UTF16]]");
    if (JS_NativeEntry(entry) == nullptr) return nullptr;
    return static_cast<const C_UTF16String*>(entry->pOwned);
}

// Whether a name is an index as String objects read it: the decimal text of the integer it converts to, made
// positive (so "01" and "-1" are none); the integer in *index.
bool StringIndexName(const char* name, double* index)
{
    RValue key;
    RValue_SetUndefined(&key);
    ZVCreateString(&key, name);
    *index = std::fabs(JS_ToInteger(&key));
    JS_Release(&key);
    char canonical[32];
    std::snprintf(canonical, sizeof(canonical), "%.0f", *index);
    return *index <= 2147483647.0 && std::strcmp(canonical, name) == 0;
}

// The number of UTF-16 code units of a text, counted without making its UTF-16 form.
int32_t Utf16UnitCount(const char* text)
{
    Utf8Reader reader;
    reader.Init(text);
    int32_t count = 0;
    while (*reader.m_pPosition != 0)
        count += reader.Next() > 0xFFFF ? 2 : 1;
    return count;
}

bool IsRuntimeEntryName(const char* name)
{
    return name[0] == '[' && name[1] == '[';
}

void SetNoProperty(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// Prototype chains are links that code can make circular; every walk is bounded.
constexpr int32_t kStringChainLimit = 10000;

ZVObjectBase* NextOnChain(ZVObjectBase* object)
{
    const RValue* entry = JS_OwnMapEntry(object, "[[Prototype]]");
    return entry != nullptr ? JS_ObjectOf(entry) : nullptr;
}

// The property along String.prototype's chain as it is stored (borrowed): an accessor as its pair; unset when
// no object on the chain has it.
void StoredOnStringChain(RValue* found, const char* name)
{
    SetNoProperty(found);
    ZVObjectBase* holder = g_JSPrototypes.string;
    for (int32_t depth = 0; holder != nullptr && depth < kStringChainLimit; ++depth, holder = NextOnChain(holder))
    {
        JS_GetOwnPropertyRaw(holder, found, name);
        if (found->Kind() != VALUE_UNSET) return;
    }
}

// The routine of a function object that calls a runner routine; null for any other value.
JS_Native RoutineOfFunction(const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT || value->pObj == nullptr || JS_IsAccessorValue(value)) return nullptr;
    const RValue* native = JS_OwnMapEntry(value->pObj, "[[Call_Cpp]]");
    return native != nullptr && native->Kind() == VALUE_PTR ? reinterpret_cast<JS_Native>(native->ptr) : nullptr;
}

// Whether a String object's conversion to text reads nothing of it but its own text: its "toString", found along
// String.prototype's chain, is the built-in one.
bool ConvertsByItsText()
{
    RValue method;
    StoredOnStringChain(&method, "toString");
    return RoutineOfFunction(&method) == JS_String_toString;
}
} // namespace

void JS_String_GetOwnProperty(ZVObjectBase* object, RValue* out, const char* name)
{
    RValue* entry = JS_OwnMapEntry(object, name);
    if (entry != nullptr && entry->Kind() != VALUE_UNDEFINED && entry->Kind() != VALUE_UNSET)
    {
        *out = *entry;
        return;
    }
    const int32_t slot = Variable_FindInstanceName(name);
    if (slot >= 0 && slot < object->m_SlotCount && object->m_pSlots != nullptr)
    {
        const RValue& cell = object->m_pSlots[slot];
        if (cell.Kind() != VALUE_UNDEFINED && cell.Kind() != VALUE_UNSET)
        {
            *out = cell;
            return;
        }
    }
    SetNoProperty(out);
    double index = 0.0;
    if (!StringIndexName(name, &index)) return;
    const C_UTF16String* units = Utf16Of(object);
    if (units == nullptr || index >= units->m_Count)
    {
        RValue_SetUndefined(out);
        return;
    }
    // The answer borrows, as every own-property answer does: the character is kept in the index entry (with
    // the attributes it answers with), which the object releases.
    RValue text;
    RValue_SetUndefined(&text);
    const RValue* primitive = JS_OwnMapEntry(object, "[[PrimitiveValue]]");
    RValue empty;
    RValue_SetUndefined(&empty);
    CharAt(&text, primitive != nullptr ? primitive : &empty, static_cast<int32_t>(index));
    RValue* cell = object->FindOrAddProperty(name);
    JS_Release(cell);
    *cell = text;
    cell->flags = FLAG_ENUMERABLE;
    *out = *cell;
}

bool JS_String_ReadOfText(const RValue* text, const char* name, RValue* out)
{
    if (g_JSPrototypes.string == nullptr || IsRuntimeEntryName(name)) return false;
    RValue_SetUndefined(out);
    if (std::strcmp(name, "length") == 0)
    {
        JS_SetReal(out, Utf16UnitCount(TextOf(text)));
        return true;
    }
    double index = 0.0;
    if (StringIndexName(name, &index))
    {
        const int32_t count = Utf16UnitCount(TextOf(text));
        if (index >= count) return true;
        CharAt(out, text, static_cast<int32_t>(index));
        out->flags = FLAG_ENUMERABLE;
        return true;
    }
    RValue found;
    StoredOnStringChain(&found, name);
    if (found.Kind() == VALUE_UNSET)
    {
        SetNoProperty(out);
        return true;
    }
    // A getter is called with the object as this.
    if (JS_IsAccessorValue(&found)) return false;
    JS_CopyValue(out, &found);
    return true;
}

namespace
{
// A String object of a text. Without its index entries and UTF-16 form, for a this that nothing reads but as
// text, it holds a few entries instead of one for each code unit.
ZVObjectBase* NewStringObject(RValue* result)
{
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = result->pObj;
    object->AddStringProperty("[[Class]]", "String", 0);
    if (g_JSPrototypes.string != nullptr) object->AddObjectProperty("[[Prototype]]", g_JSPrototypes.string, 0);
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddPtrProperty("[[GetOwnProperty]]", JS_FunctionPointer(JS_String_GetOwnProperty), 0);
    return object;
}

void SetStringText(ZVObjectBase* object, const RValue* text, bool indexed)
{
    object->AddRValueProperty("[[PrimitiveValue]]", text, 0);
    if (!indexed)
    {
        object->AddRealProperty("length", Utf16UnitCount(TextOf(text)), 0);
        return;
    }
    SetOwnedUtf16(object, TextOf(text));
    const int32_t count = Utf16Of(object)->m_Count;
    // The new object holds no index yet, and a name of digits is no variable's: each placeholder goes straight
    // into the map, where adding it as a property searched the map for every index and a text of 160000 units
    // took half a minute (new String, a for-in over a text and a script's method called on one make one).
    char name[16];
    for (int32_t i = 0; i < count; ++i)
    {
        std::snprintf(name, sizeof(name), "%d", i);
        RVariable* node = VariableMap_NewNameNode(name);
        VariableMap_Insert(object->m_pVariables, node);
        RValue_SetUndefined(&node->m_Value);
        node->m_Value.flags = JS_ATTR_ALL;
    }
    object->AddRealProperty("length", count, 0);
}
} // namespace

void JS_String_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    ZVObjectBase* object = NewStringObject(result);
    RValue text;
    RValue_SetUndefined(&text);
    if (argumentCount > 0)
    {
        const int32_t status = F_JS_ToString(&text, &arguments[0]);
        if (status == JS_EXCEPTION) return;
        if (status != JS_OK)
        {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    }
    else
    {
        ZVCreateString(&text, "");
    }
    SetStringText(object, &text, true);
    JS_Release(&text);
}

bool JS_String_TextSelf(RValue* result, const RValue* text, ZVObjectBase* function)
{
    static const JS_Native kReaders[] = {JS_String_toString,    JS_String_charAt,      JS_String_charCodeAt,
                                         JS_String_concat,      JS_String_indexOf,     JS_String_lastIndexOf,
                                         JS_String_localeCompare, JS_String_slice,     JS_String_substring,
                                         JS_String_split,       JS_String_toLowerCase, JS_String_toUpperCase,
                                         JS_String_trim,        JS_String_replace};
    // A function object runs its script when it has one, else its runner routine.
    if (function == nullptr || JS_InternalPointer(function, "[[Call_Script]]") != nullptr) return false;
    const RValue* native = JS_OwnMapEntry(function, "[[Call_Cpp]]");
    if (native == nullptr || native->Kind() != VALUE_PTR) return false;
    const auto method = reinterpret_cast<JS_Native>(native->ptr);
    if (std::find(std::begin(kReaders), std::end(kReaders), method) == std::end(kReaders)) return false;
    if (g_JSPrototypes.string == nullptr || !ConvertsByItsText()) return false;
    SetStringText(NewStringObject(result), text, false);
    return true;
}

void JS_String_Call(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1 || arguments[0].Kind() == VALUE_UNSET)
    {
        ZVSetText(result, "");
        return;
    }
    RValue text;
    if (!ArgumentText(argumentCount, arguments, 0, &text)) return;
    JS_Release(result);
    *result = text;
}

void JS_String_fromCharCode(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    std::string text;
    char bytes[4];
    const auto emit = [&](uint32_t c) { text.append(bytes, static_cast<size_t>(JS_WriteUtf8(c, bytes))); };
    uint32_t waiting = 0;
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue unitValue;
        RValue_SetUndefined(&unitValue);
        JS_ToUint16(&unitValue, &arguments[i]);
        const auto unit = static_cast<uint32_t>(unitValue.val);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (waiting != 0)
        {
            if (low)
            {
                emit(0x10000 + (waiting - 0xD800) * 1024 + (unit - 0xDC00));
                waiting = 0;
                continue;
            }
            waiting = 0;
        }
        if (high && i + 1 < argumentCount)
            waiting = unit;
        else
            emit(unit);
    }
    // A unit 0 ends the text there.
    ZVSetText(result, text.c_str());
}

void JS_String_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = self != nullptr ? JS_SelfObject(self) : nullptr;
    if (object == nullptr || !JS_HasClass(object, "String"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const RValue* primitive = JS_OwnMapEntry(object, "[[PrimitiveValue]]");
    ZVSetText(result, primitive != nullptr ? TextOf(primitive) : "");
}

void JS_String_charAt(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    const int32_t position = Position(argumentCount, arguments, 0);
    if (!JS_ExceptionUnwinding()) CharAt(result, &text, position);
    JS_Release(&text);
}

void JS_String_charCodeAt(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    const int32_t position = Position(argumentCount, arguments, 0);
    if (!JS_ExceptionUnwinding()) JS_SetReal(result, position >= 0 ? JS_UTF16CodeUnitAt(&text, position) : 0);
    JS_Release(&text);
}

void JS_String_concat(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    std::string joined = TextOf(&text);
    JS_Release(&text);
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        RValue part;
        if (!ArgumentText(argumentCount, arguments, i, &part)) return;
        const char* piece = TextOf(&part);
        const size_t bytes = std::strlen(piece);
        const bool fits = TextFits(joined.size() + bytes);
        if (fits) joined.append(piece, bytes);
        JS_Release(&part);
        if (!fits) return;
    }
    ZVSetText(result, joined.c_str());
}

namespace
{
// The UTF-16 forms of this and of argument 0, for the two searches; false when the method must stop.
bool SearchTexts(CInstance* self, int32_t argumentCount, RValue* arguments, std::unique_ptr<C_UTF16String>* s,
                 std::unique_ptr<C_UTF16String>* t)
{
    RValue text, search;
    if (!ThisText(self, &text)) return false;
    if (!ArgumentText(argumentCount, arguments, 0, &search))
    {
        JS_Release(&text);
        return false;
    }
    *s = std::make_unique<C_UTF16String>(TextOf(&text));
    *t = std::make_unique<C_UTF16String>(TextOf(&search));
    JS_Release(&text);
    JS_Release(&search);
    return true;
}
} // namespace

void JS_String_indexOf(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    std::unique_ptr<C_UTF16String> s, t;
    if (!SearchTexts(self, argumentCount, arguments, &s, &t)) return;
    int32_t start = argumentCount >= 2 ? Position(argumentCount, arguments, 1) : 0;
    if (JS_ExceptionUnwinding()) return;
    start = std::clamp(start, 0, s->m_Count);
    JS_SetReal(result, s->IndexOf(t.get(), start));
}

void JS_String_lastIndexOf(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    std::unique_ptr<C_UTF16String> s, t;
    if (!SearchTexts(self, argumentCount, arguments, &s, &t)) return;
    const int32_t d = argumentCount >= 2 ? Position(argumentCount, arguments, 1) : s->m_Count;
    if (JS_ExceptionUnwinding()) return;
    double found = -1;
    if (d >= 0 && t->m_Count <= s->m_Count)
    {
        for (int32_t k = std::min(d, s->m_Count - t->m_Count); k >= 0; --k)
        {
            if (std::memcmp(s->m_pUnits + k, t->m_pUnits, sizeof(uint16_t) * static_cast<size_t>(t->m_Count)) == 0)
            {
                found = k;
                break;
            }
        }
    }
    JS_SetReal(result, found);
}

void JS_String_localeCompare(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue text, other;
    if (!ThisText(self, &text)) return;
    if (!ArgumentText(argumentCount, arguments, 0, &other))
    {
        JS_Release(&text);
        return;
    }
    const int order = std::strcmp(TextOf(&text), TextOf(&other));
    JS_Release(&text);
    JS_Release(&other);
    JS_SetReal(result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

namespace
{
// The [from, to) unit range of slice (negative positions count from the end) or substring (clamped, then
// ordered).
void Substring(RValue* result, CInstance* self, int32_t argumentCount, RValue* arguments, bool slice)
{
    RValue text;
    if (!ThisText(self, &text)) return;
    C_UTF16String s(TextOf(&text));
    JS_Release(&text);
    const int64_t n = s.m_Count;
    int64_t start = Position(argumentCount, arguments, 0);
    int64_t end = IsAbsentOrUndefined(argumentCount, arguments, 1) ? n : Position(argumentCount, arguments, 1);
    if (JS_ExceptionUnwinding()) return;
    int64_t from, to;
    if (slice)
    {
        from = start < 0 ? std::max<int64_t>(n + start, 0) : std::min(start, n);
        to = end < 0 ? std::max<int64_t>(n + end, 0) : std::min(end, n);
    }
    else
    {
        start = std::clamp<int64_t>(start, 0, n);
        end = std::clamp<int64_t>(end, 0, n);
        from = std::min(start, end);
        to = std::max(start, end);
    }
    JS_UTF16ToString(&s, result, static_cast<int32_t>(from), static_cast<int32_t>(std::max<int64_t>(to - from, 0)));
}
} // namespace

void JS_String_slice(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Substring(result, self, argumentCount, arguments, true);
}

void JS_String_substring(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Substring(result, self, argumentCount, arguments, false);
}
