// Property lookup and calls of script objects, in their least form: properties are read from the objects'
// own variables and prototypes; until the script object runtime is built no function objects exist.
#include "Files/javascript/JS_Runtime.h"

#include "Files/Code/ZVError.h"
#include "Files/Run/ObjectBase.h"

void JS_GetProperty(ZVObjectBase* object, RValue* value, const char* name)
{
    if (object == nullptr || name == nullptr)
    {
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNSET;
        return;
    }
    // The caller owns what it gets: a counted value takes its own reference.
    const RValue found = ZVObject_LookupProperty(object, name);
    RValue_SetUndefined(value);
    RValueAssign(value, &found);
}

// Without function objects no value can be called, whatever its kind; a property found by the lookup above
// may hold any kind, and none of them ends the game here.
bool JS_IsCallable(const RValue* value)
{
    (void)value;
    return false;
}

void JS_CallValue(ZVObjectBase* self, RValue* result, RValue* function, int32_t argumentCount, RValue* arguments)
{
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNSET;
}
