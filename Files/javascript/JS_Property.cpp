// Property lookup and calls of script objects, in their least form: until the script object runtime is
// built, objects have no script-visible properties and no function objects exist.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Code/ZVError.h"

void JS_GetProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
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
    case VALUE_OBJECT:
        return false;
    default:
        ZVError("unhandled type for JS_IsCallable");
        return false;
    }
}

void JS_CallValue(ZVObjectBase* self, RValue* result, RValue* function, int32_t argumentCount, RValue* arguments)
{
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNSET;
}
