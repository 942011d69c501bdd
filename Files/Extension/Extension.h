// Extension packages and external library functions: the EXTN chunk, the packages' start and end functions,
// and calls of functions that shared libraries export.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

class CExtensionPackage;

// The index of the first extension function of that name across all packages, -1 when none.
int32_t Extension_FindFunction(const char* name);

// The EXTN chunk reader; a record outside the container is reported as corrupt game data.
bool Extension_Load(uint8_t* data, uint32_t size, uint8_t* container);
// Binds the functions of library files and drops the tool's own package; never fails.
bool Extension_Prepare();
// Run the start or end function of every file; false after a fatal error.
bool Extension_Initialise();
bool Extension_Finalise();
// Puts the two in the game's start and end gates, where the run loop reaches them.
void Extension_RegisterGameGates();
// Calls the function with this id (not the global id); false for an id outside the table.
bool Extension_CallFunction(int32_t index, int32_t argumentCount, RValue* arguments, RValue* result);
// The same with a global id (500000 + id).
bool Extension_CallById(int32_t id, int32_t argumentCount, RValue* arguments, RValue* result);
// Empties the package table and the tables of ids.
void Extension_Free();
int32_t Extension_PackageCount();
CExtensionPackage* Extension_GetPackage(int32_t index);

// External functions. Kinds: 0 real, 1 string.
constexpr int32_t EXTERNAL_MAX_ARGUMENTS = 16;
// Loads the library when needed and looks the function up; the index of the definition or -1. A library is
// only loaded from the program's own folder (a plain relative name or an absolute path inside it).
int32_t External_Define(const char* library, const char* function, int32_t conventionHint, int32_t argumentCount,
                        const int32_t* argumentKinds, int32_t resultKind);
// Sets the result to real 0 first; a wrong index or argument count, or a freed library, calls nothing.
void External_Call(int32_t index, int32_t argumentCount, const RValue* arguments, RValue* result);
// Frees the library loaded under that path; its functions answer real 0 until defined again.
void External_Free(const char* path);
// Destroys every definition (the libraries stay loaded).
void External_FreeAll();
int32_t External_Count();
// While set (the "-ext" switch) no external function is called.
void External_SetCallsSuppressed(bool suppressed);
