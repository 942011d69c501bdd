// Small steps that the built-in objects' bodies share: reading a value's text, the
// object value of a native's self, and a conversion to text that raises the usual TypeError.
#pragma once

#include "Files/Base/RValue_Convert.h"
#include "Files/javascript/JS_Runtime.h"

#include <cstddef>
#include <cstdint>

namespace JSBuiltin
{

// The text of a string value; the empty text for anything else.
inline const char* TextOf(const RValue* value)
{
    const char* text = RValueStringPtr(value);
    return text != nullptr ? text : "";
}

// An object value of the object (undefined for none).
inline RValue ObjectValue(ZVObjectBase* object)
{
    RValue value;
    RValue_SetUndefined(&value);
    if (object != nullptr) JS_SetObject(&value, object);
    return value;
}

// A value as text in *text (the caller releases it); false when the body must stop: a failed conversion
// raises the TypeError with this message, an exception already travelling is left alone.
inline bool ToText(const RValue* value, RValue* text, const char* failure = "NoMessage")
{
    RValue_SetUndefined(text);
    const int32_t status = F_JS_ToString(text, value);
    if (status == JS_OK) return true;
    JS_Release(text);
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError(failure);
    return false;
}

// Conversions of this that run inside one another: a String method set as an object's own toString converts
// that object by calling itself again, with no code in between to bound the native stack.
inline int32_t s_ThisTextDepth = 0;
constexpr int32_t kThisTextDepthLimit = 1000;

// This as text, through the object's own toString; nesting past the limit is the stack overflow error.
inline bool ThisText(CInstance* self, RValue* text)
{
    RValue_SetUndefined(text);
    if (s_ThisTextDepth >= kThisTextDepthLimit)
    {
        JS_ThrowRangeError("Stack overflow...");
        return false;
    }
    const RValue object = ObjectValue(self != nullptr ? JS_SelfObject(self) : nullptr);
    ++s_ThisTextDepth;
    const bool converted = ToText(&object, text);
    --s_ThisTextDepth;
    return converted;
}

// Whether a text of this many bytes may be made; false, with the RangeError, when it would pass the longest a
// string may be, whose length is counted in 32 bits and would wrap.
inline bool TextFits(size_t bytes)
{
    if (static_cast<int64_t>(bytes) <= Text_LengthLimit()) return true;
    JS_ThrowRangeError("Invalid string length");
    return false;
}

// Argument i as text; an argument not given is undefined.
inline bool ArgumentText(int32_t argumentCount, RValue* arguments, int32_t i, RValue* text)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    return ToText(i < argumentCount ? &arguments[i] : &undefined, text);
}

} // namespace JSBuiltin
