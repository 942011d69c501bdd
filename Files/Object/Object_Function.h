// The built-ins that fire events on the calling instance; the general library's registrar lists them.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

class CInstance;

// event_perform(kind, number)
void F_EventPerform(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// event_user(n): Other event n + 10
void F_EventUser(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// event_perform_object(object, kind, number)
void F_EventPerformObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// event_inherited() and action_inherited(): the current event of the parent of the current event's object
void F_EventInherited(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
