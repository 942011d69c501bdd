// The variable list as the interpreter reads and writes it: values by variable id with array indexes, and
// the list's form in a saved game.
#pragma once

#include "Files/Base/VariableList.h"

#include <cstdint>

class IBuffer;

// What a read of a missing id gives when the game option "missing variables fail" is set.
constexpr double VARIABLE_MISSING_VALUE = 12345678.9;

bool VariableMap_GetById(CVariableList* map, int32_t id, int32_t arrayIndex, RValue* result);
void VariableMap_SetById(CVariableList* map, int32_t id, int32_t arrayIndex, const RValue* value);

void VariableMap_Serialise(const CVariableList* map, IBuffer* buffer);
// False, with a line on the runner console, when the stream ends early or holds an impossible count; the
// entries read before the fault stay in the map.
bool VariableMap_Deserialise(CVariableList* map, IBuffer* buffer);

