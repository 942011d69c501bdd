// Conversions of values to numbers, texts, 32-bit integers and booleans in the manner of the script language.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/ZVError.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
void SetReal(RValue* value, double d)
{
    value->kind = VALUE_REAL;
    value->flags = 0;
    value->val = d;
}

// The quiet NaN with the sign clear and every fraction bit set.
double ConversionNaN()
{
    return std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFFull});
}

// One character of one to four bytes: a lead byte with bit 0x20 set is read as the three-byte form, or as the
// four-byte form when it begins one. Read as three bytes, a character beyond U+FFFF would stand for another
// whose category may be white space, and leave its last byte to be read as a character of its own.
uint32_t DecodeChar(const unsigned char** cursor)
{
    const unsigned char* p = *cursor;
    uint32_t c = p[0];
    if (c < 0x80 || p[1] == 0)
    {
        *cursor = p + 1;
        return c;
    }
    if ((c & 0xF8) == 0xF0 && p[2] != 0 && p[3] != 0)
    {
        *cursor = p + 4;
        return ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
    if ((c & 0x20) != 0 && p[2] != 0)
    {
        *cursor = p + 3;
        return ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    }
    *cursor = p + 2;
    return ((c & 0x1F) << 6) | (p[1] & 0x3Fu);
}

const unsigned char* SkipWhiteSpace(const unsigned char* p)
{
    while (*p != 0)
    {
        const unsigned char* next = p;
        if (!JS_IsWhiteSpace(DecodeChar(&next))) break;
        p = next;
    }
    return p;
}

double StringToNumber(const char* text)
{
    if (text == nullptr) return 0.0;
    const auto* p = SkipWhiteSpace(reinterpret_cast<const unsigned char*>(text));
    if (*p == 0) return 0.0;
    double value = ConversionNaN();
    const unsigned char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        const unsigned char* q = p + 2;
        double sum = 0.0;
        int digits = 0;
        for (;; ++q, ++digits)
        {
            int d;
            if (*q >= '0' && *q <= '9')
                d = *q - '0';
            else if (*q >= 'a' && *q <= 'f')
                d = *q - 'a' + 10;
            else if (*q >= 'A' && *q <= 'F')
                d = *q - 'A' + 10;
            else
                break;
            sum = sum * 16.0 + d;
        }
        if (digits == 0) return ConversionNaN();
        value = sum;
        end = q;
    }
    else if (*p == 'I')
    {
        if (std::strncmp(reinterpret_cast<const char*>(p), "Infinity", 8) == 0)
        {
            value = std::numeric_limits<double>::infinity();
            end = p + 8;
        }
    }
    else if ((*p == '-' || *p == '+') && std::strncmp(reinterpret_cast<const char*>(p + 1), "Infinity", 8) == 0)
    {
        value = *p == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        end = p + 9;
    }
    else if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))
    {
        char* stop = nullptr;
        value = std::strtod(reinterpret_cast<const char*>(p), &stop);
        end = reinterpret_cast<const unsigned char*>(stop);
        // strtod also reads hexadecimal and the words inf and nan, which are not numbers here.
        for (const unsigned char* q = p; q < end; ++q)
            if (*q == 'x' || *q == 'X' || *q == 'n' || *q == 'N' || *q == 'i' || *q == 'I') return ConversionNaN();
    }
    if (end == p) return ConversionNaN();
    if (*SkipWhiteSpace(end) != 0) return ConversionNaN();
    return value;
}

} // namespace

void JS_NumberToText(double d, char* out)
{
    if (std::isnan(d))
    {
        std::strcpy(out, "NaN");
        return;
    }
    if (std::isinf(d))
    {
        std::strcpy(out, d > 0 ? "Infinity" : "-Infinity");
        return;
    }
    if (d == 0.0)
    {
        std::strcpy(out, "0");
        return;
    }
    char scientific[64];
    const auto converted =
        std::to_chars(scientific, scientific + sizeof(scientific), std::fabs(d), std::chars_format::scientific);
    *converted.ptr = '\0';
    // scientific is "d[.ddd]e[+-]x": collect the digits and the exponent n of 0.d1...dk x 10^n.
    char digits[32];
    int k = 0;
    const char* s = scientific;
    for (; *s != 'e'; ++s)
        if (*s != '.') digits[k++] = *s;
    const int n = std::atoi(s + 1) + 1;
    while (k > 1 && digits[k - 1] == '0')
        --k;
    char* o = out;
    if (d < 0) *o++ = '-';
    if (n <= -6 || n > k + 20)
    {
        *o++ = digits[0];
        if (k > 1)
        {
            *o++ = '.';
            for (int i = 1; i < k; ++i)
                *o++ = digits[i];
        }
        *o++ = 'e';
        *o++ = n - 1 >= 0 ? '+' : '-';
        o = std::to_chars(o, o + 8, std::abs(n - 1)).ptr;
    }
    else if (n > 0)
    {
        for (int i = 0; i < k || i < n; ++i)
        {
            if (i == n) *o++ = '.';
            *o++ = i < k ? digits[i] : '0';
        }
    }
    else
    {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -n; ++i)
            *o++ = '0';
        for (int i = 0; i < k; ++i)
            *o++ = digits[i];
    }
    *o = '\0';
}

namespace
{
// ES5 9.5 and 9.6: the number's integer part reduced modulo 2^32.
bool ToUint32Bits(const RValue* value, uint32_t* bits, RValue* result, int32_t* status)
{
    if (value->Kind() == VALUE_INT64)
    {
        // The integer's own low bits: past 2^53 its nearest double has others.
        *status = JS_OK;
        SetReal(result, 0.0);
        *bits = static_cast<uint32_t>(value->v64);
        return true;
    }
    RValue number;
    RValue_SetUndefined(&number);
    *status = F_JS_ToNumber(&number, value);
    if (*status != JS_OK)
    {
        if (RValue_CanOwn(&number)) RValueRelease(&number);
        return false;
    }
    const double n = number.val;
    SetReal(result, 0.0);
    *bits = 0;
    if (std::isnan(n) || std::isinf(n) || n == 0.0) return true;
    const double whole = std::trunc(n);
    // A magnitude of 2^63 or more truncates to -2^63, whose low 32 bits are 0.
    const int64_t truncated = std::fabs(whole) < 9223372036854775808.0 ? static_cast<int64_t>(whole) : INT64_MIN;
    *bits = static_cast<uint32_t>(truncated);
    return true;
}
} // namespace

int32_t F_JS_ToNumber(RValue* result, const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        SetReal(result, value->val);
        return JS_OK;
    case VALUE_INT32:
        SetReal(result, value->v32);
        return JS_OK;
    case VALUE_INT64:
        SetReal(result, static_cast<double>(value->v64));
        return JS_OK;
    case VALUE_UNDEFINED:
        SetReal(result, ConversionNaN());
        return JS_OK;
    case VALUE_NULL:
        SetReal(result, 0.0);
        return JS_OK;
    case VALUE_STRING:
        SetReal(result, StringToNumber(RValueStringPtr(value)));
        return JS_OK;
    case VALUE_OBJECT:
    {
        RValue primitive;
        RValue_SetUndefined(&primitive);
        int32_t status = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
        if (status == JS_OK) status = F_JS_ToNumber(result, &primitive) == JS_OK ? JS_OK : JS_NOT_CONVERTIBLE;
        if (RValue_CanOwn(&primitive)) RValueRelease(&primitive);
        return status;
    }
    default:
        // Engine-only kinds have no number; the caller finds NaN rather than stale content.
        SetReal(result, ConversionNaN());
        return JS_OK;
    }
}

int32_t F_JS_ToString(RValue* result, const RValue* value)
{
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNSET;
    char text[64];
    switch (value->Kind())
    {
    case VALUE_REAL:
        JS_NumberToText(value->val, text);
        break;
    case VALUE_INT32:
        JS_NumberToText(value->v32, text);
        break;
    case VALUE_INT64:
        // Every digit, as the engine writes the integer: past 2^53 its nearest double is another number, and an
        // id written through it would name another.
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value->v64));
        break;
    case VALUE_STRING:
        RValueAssign(result, value);
        return JS_OK;
    case VALUE_UNDEFINED:
        std::strcpy(text, "undefined");
        break;
    case VALUE_NULL:
        std::strcpy(text, "null");
        break;
    case VALUE_BOOL:
        std::strcpy(text, value->val != 0.0 ? "true" : "false");
        break;
    case VALUE_OBJECT:
    {
        RValue primitive;
        RValue_SetUndefined(&primitive);
        int32_t status = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
        if (status == JS_OK) status = F_JS_ToString(result, &primitive);
        if (RValue_CanOwn(&primitive)) RValueRelease(&primitive);
        return status;
    }
    default:
        std::strcpy(text, "[[unknown]]");
        break;
    }
    ZVSetString(result, text);
    return JS_OK;
}

int32_t JS_ToInt32(RValue* result, const RValue* value)
{
    uint32_t bits;
    int32_t status;
    if (ToUint32Bits(value, &bits, result, &status)) result->val = static_cast<int32_t>(bits);
    return status;
}

int32_t JS_ToUint32(RValue* result, const RValue* value)
{
    uint32_t bits;
    int32_t status;
    if (ToUint32Bits(value, &bits, result, &status)) result->val = bits;
    return status;
}

uint8_t JS_ToBoolean(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
        return value->val != 0.0 && !std::isnan(value->val);
    case VALUE_STRING:
    {
        const char* text = RValueStringPtr(value);
        return text != nullptr && text[0] != '\0';
    }
    case VALUE_INT32:
        return value->v32 != 0;
    case VALUE_INT64:
        return value->v64 != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    // A value never set is absent, as typeof tells it: false like undefined, not a kind no script value has.
    case VALUE_UNSET:
        return 0;
    case VALUE_OBJECT:
        return 1;
    case VALUE_BOOL:
        return value->val != 0.0;
    default:
        ZVError("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value->Kind()));
        return 0;
    }
}

bool JS_IsCallable(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_UNSET:
        return false;
    case VALUE_OBJECT:
        return value->pObj != nullptr && JS_IsFunctionObject(value->pObj);
    default:
        // Property values of the engine's own kinds (arrays, pointers) are never functions.
        return false;
    }
}

const char* JS_TypeOf(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return "undefined";
    case VALUE_OBJECT:
        return value->pObj != nullptr && JS_IsFunctionObject(value->pObj) ? "function" : "object";
    case VALUE_NULL:
        return "object";
    case VALUE_BOOL:
        return "boolean";
    default:
        return "[[unknown]]";
    }
}

namespace
{
// Calls a constructor's "[[Construct]]" body with the value as its only argument.
void ConstructWith(JS_Native construct, RValue* result, const RValue* value)
{
    RValue argument = *value;
    JS_Release(result);
    RValue_SetUndefined(result);
    construct(result, nullptr, nullptr, 1, &argument);
}
} // namespace

int32_t F_JS_ToObject(RValue* result, const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        ConstructWith(JS_Number_Construct, result, value);
        return JS_OK;
    case VALUE_STRING:
        ConstructWith(JS_String_Construct, result, value);
        return JS_OK;
    case VALUE_BOOL:
        ConstructWith(JS_Boolean_Construct, result, value);
        return JS_OK;
    case VALUE_OBJECT:
        JS_CopyValue(result, value);
        return JS_OK;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    // A value never set has no object, as undefined has none: the caller's TypeError, not a fatal error.
    case VALUE_UNSET:
        return JS_NOT_CONVERTIBLE;
    default:
        ZVError("unhandled type (%d) for F_JS_ToObject", static_cast<int>(value->kind));
        return JS_NOT_CONVERTIBLE;
    }
}

int32_t JS_ToObjectCall(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, const RValue* value)
{
    JS_Native construct = nullptr;
    switch (value->kind)
    {
    case VALUE_REAL:
    case VALUE_INT32:
    // Code passes a whole number beyond 32 bits as a 64-bit integer: it is a number like any other, where it
    // ended the game with the unhandled-type error.
    case VALUE_INT64:
        construct = JS_Number_Construct;
        break;
    case VALUE_STRING:
        construct = JS_String_Construct;
        break;
    case VALUE_BOOL:
        construct = JS_Boolean_Construct;
        break;
    case VALUE_OBJECT:
        JS_CopyValue(result, value);
        return JS_OK;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET:
        return JS_NOT_CONVERTIBLE;
    default:
        ZVError("Calling ToObject on an unhandled type %d", static_cast<int>(value->kind));
        return JS_OK;
    }
    RValue argument = *value;
    JS_Release(result);
    RValue_SetUndefined(result);
    construct(result, self, other, argumentCount > 0 ? argumentCount : 1, &argument);
    return JS_OK;
}

int32_t JS_ToObjectSimple(RValue* result, const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_OBJECT:
        *result = *value;
        return JS_OK;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        std::printf("should be converting this to a Boolean or Number but they don't exist yet\n");
        return JS_NOT_CONVERTIBLE;
    case VALUE_STRING:
        std::printf("should be converting this to a String but they don't exist yet\n");
        return JS_NOT_CONVERTIBLE;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET:
        return JS_NOT_CONVERTIBLE;
    default:
        ZVError("unhandled type for F_JS_ToObject");
        return JS_NOT_CONVERTIBLE;
    }
}

int32_t JS_Object_DefaultValue(ZVObjectBase* object, RValue* result, int32_t hint)
{
    bool stringFirst = hint == JS_HINT_STRING;
    if (hint != JS_HINT_STRING && hint != VALUE_REAL && hint != VALUE_INT32 && hint != VALUE_INT64)
        stringFirst = JS_HasClass(object, "Date");
    const char* const order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"};
    for (const char* name : order)
    {
        RValue method;
        JS_GetOwned(object, &method, name);
        // A getter that throws ends the conversion with its exception; the other method does not run.
        if (JS_ExceptionUnwinding())
        {
            JS_Release(&method);
            return JS_EXCEPTION;
        }
        const bool callable = JS_IsCallable(&method);
        if (!callable)
        {
            JS_Release(&method);
            continue;
        }
        RValue answer;
        RValue_SetUndefined(&answer);
        const int32_t status = JS_Call(object, &answer, method.pObj, 0, nullptr);
        JS_Release(&method);
        if (status == JS_EXCEPTION)
        {
            JS_Release(&answer);
            return JS_EXCEPTION;
        }
        if (JS_IsPrimitive(&answer))
        {
            JS_Release(result);
            *result = answer;
            return JS_OK;
        }
        JS_Release(&answer);
    }
    return JS_NOT_CONVERTIBLE;
}

int32_t F_JS_ToPrimitive(RValue* result, const RValue* value, int32_t hint)
{
    if (JS_IsPrimitive(value))
    {
        JS_CopyValue(result, value);
        return JS_OK;
    }
    if (value->Kind() == VALUE_OBJECT)
    {
        // The this of a callback called without one (forEach, sort) is an object value holding no object: it
        // has no default value, and the caller raises its own TypeError, as for an object without one.
        if (value->pObj == nullptr) return JS_NOT_CONVERTIBLE;
        return JS_Object_DefaultValue(value->pObj, result, hint);
    }
    ZVError("unhandled type for F_JS_ToPrimitive");
    return JS_NOT_CONVERTIBLE;
}

bool JS_StrictEquals(const RValue* x, const RValue* y)
{
    const uint32_t kind = x->Kind();
    if (kind != y->Kind()) return false;
    switch (kind)
    {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_REAL:
        return x->val == y->val;
    case VALUE_INT32:
        return x->v32 == y->v32;
    case VALUE_INT64:
        return x->v64 == y->v64;
    case VALUE_BOOL:
        return x->val == y->val;
    case VALUE_STRING:
    {
        // A record without a text (what the built-ins that have no text answer) holds the empty string, as
        // == and every conversion read it.
        const char* a = RValueStringPtr(x);
        const char* b = RValueStringPtr(y);
        return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
    }
    case VALUE_OBJECT:
        return x->pObj == y->pObj;
    default:
        return false;
    }
}

double JS_ToInteger(const RValue* value)
{
    RValue number;
    RValue_SetUndefined(&number);
    F_JS_ToNumber(&number, value);
    const double n = number.Kind() == VALUE_REAL ? number.val : 0.0;
    if (std::isnan(n)) return 0.0;
    if (std::isinf(n) || n == 0.0) return n;
    return n < 0 ? -std::floor(-n) : std::floor(n);
}

void JS_ToUint16(RValue* result, const RValue* value)
{
    if (value->Kind() == VALUE_INT64)
    {
        SetReal(result, double(static_cast<uint16_t>(value->v64)));
        return;
    }
    RValue number;
    RValue_SetUndefined(&number);
    F_JS_ToNumber(&number, value);
    const double n = number.Kind() == VALUE_REAL ? number.val : 0.0;
    if (std::isnan(n) || std::isinf(n) || n == 0.0)
    {
        SetReal(result, 0.0);
        return;
    }
    const double whole = std::trunc(n);
    const int64_t truncated = std::fabs(whole) < 9223372036854775808.0 ? static_cast<int64_t>(whole) : INT64_MIN;
    SetReal(result, double(static_cast<uint16_t>(truncated)));
}

void JS_Global_isNaN(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue number;
    RValue_SetUndefined(&number);
    F_JS_ToNumber(&number, argumentCount > 0 ? &arguments[0] : &undefined);
    JS_SetBoolean(result, number.Kind() == VALUE_REAL && std::isnan(number.val));
}

void JS_Global_isFinite(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    RValue number;
    RValue_SetUndefined(&number);
    F_JS_ToNumber(&number, argumentCount > 0 ? &arguments[0] : &undefined);
    JS_SetBoolean(result, number.Kind() == VALUE_REAL && std::isfinite(number.val));
}
