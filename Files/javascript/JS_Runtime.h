// The script object runtime's conversions, property lookup and calls that the value runtime uses.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

// Status of a conversion: done, no primitive value could be obtained, or an exception is pending.
constexpr int32_t JS_OK = 0;
constexpr int32_t JS_NOT_CONVERTIBLE = 1;
constexpr int32_t JS_EXCEPTION = 2;

// Hints of F_JS_ToPrimitive.
constexpr int32_t JS_HINT_NONE = 0;
constexpr int32_t JS_HINT_NUMBER = 1;
constexpr int32_t JS_HINT_STRING = 2;

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint);
int32_t F_JS_ToNumber(RValue* result, const RValue* value);
int32_t F_JS_ToString(RValue* result, const RValue* value);
int32_t JS_ToInt32(RValue* result, const RValue* value);
int32_t JS_ToUint32(RValue* result, const RValue* value);
uint8_t JS_ToBoolean(const RValue* value);
bool JS_IsWhiteSpace(uint32_t codePoint);

// The named property of an object, its own first and then along "[[Prototype]]"; unset when absent.
void JS_GetProperty(ZVObjectBase* object, RValue* value, const char* name);
bool JS_IsCallable(const RValue* value);
void JS_CallValue(ZVObjectBase* self, RValue* result, RValue* function, int32_t argumentCount, RValue* arguments);
