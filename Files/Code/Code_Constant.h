// The table of named constants: the built-in ones, those the game's options chunk lists and the service
// constants, and the lookup of an asset index by name.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

// Appends a definition with a copy of the name and a counted copy of the value; the newest definition of a
// name is the one that lookups find.
void Constant_Add(const char* name, const RValue* value);
void Constant_AddReal(const char* name, double value);
// The value of the newest definition whose name equals the text ignoring ASCII case, null when none.
const RValue* Constant_Find(const char* name);
bool Constant_IsValidName(const char* text);
// Defines the name (trimmed) with the value text read as a number, or as the text itself when it is not
// one. An invalid name shows "Constant name %s  is not valid." and answers false.
bool Constant_DefineFromText(const char* name, const char* value);
// The options chunk's constants, in order; false at the first that cannot be defined.
bool Code_Constant_Prepare();
void Constant_RegisterBuiltins();
// Frees every name and releases every value.
void Constant_ClearAll();
int32_t Constant_Count();
// The name and value of the constant at a position of the table (in the order added); false outside it.
bool Constant_GetEntry(int32_t index, const char** name, const RValue** value);

// asset_get_index: the index of the first asset kind that knows the name, else a counted copy of the
// newest constant of exactly that name; false, with out the real -1, when neither answers.
bool Asset_GetIndex(const char* name, RValue* out);
