// Small steps that the built-in objects' bodies share: reading a value's text, the
// object value of a native's self, and a conversion to text that raises the usual TypeError.
#pragma once

#include "Files/javascript/JS_Runtime.h"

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

// This as text, through the object's own toString.
inline bool ThisText(CInstance* self, RValue* text)
{
    const RValue object = ObjectValue(self != nullptr ? JS_SelfObject(self) : nullptr);
    return ToText(&object, text);
}

// Argument i as text; an argument not given is undefined.
inline bool ArgumentText(int32_t argumentCount, RValue* arguments, int32_t i, RValue* text)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    return ToText(i < argumentCount ? &arguments[i] : &undefined, text);
}

} // namespace JSBuiltin
