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
// entries read before the fault stay in the map. A name without an id is read past with a warning, or, with
// addUnknownNames, given one in the user-variable list.
bool VariableMap_Deserialise(CVariableList* map, IBuffer* buffer, bool addUnknownNames = false);
// The map of an instance in a saved game. It holds the variables past the slots: in a game that names variables
// by the one list of names, those of a name only a by-name access gave an id (no compiled code uses it). A run
// that has not set such a name yet has no id for it: it takes one now, as that access would.
bool VariableMap_DeserialiseOfInstance(CVariableList* map, IBuffer* buffer);

