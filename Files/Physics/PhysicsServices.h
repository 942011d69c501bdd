// The physics library's assertion hook and the physics built-ins' registration.
#pragma once

// What a failed assertion of the physics library is handed: whether the condition held and its text.
using PhysicsAssertHook = void (*)(bool condition, const wchar_t* expression);
// Set by Physics_InstallAssertHook. Shapes, bodies, joints and mass data that the library would fail its
// own checks on are refused before they reach it, with the library's check reported through this hook.
extern PhysicsAssertHook g_pPhysicsAssertHook;
// Extra words for the report, empty unless a caller names what it was doing.
extern char Physics_AssertContext[256];

void Physics_InstallAssertHook();
// Reports a failed condition as a non-fatal runtime error: "<expression> <context>".
void Physics_AssertHook(bool condition, const wchar_t* expression);
void Physics_RegisterFunctions();

// Whether an assertion's source file is one of the physics library's.
bool Physics_IsLibrarySource(const char* file);
// A check inside the physics library failed. The library cannot go on from there, so this names the check
// on the error stream and, once the hook is installed, as a fatal runtime error "<expression> <context>",
// and ends the process with PHYSICS_CHECK_EXIT_CODE instead of an abort.
[[noreturn]] void Physics_LibraryCheckFailed(const char* expression, const char* file, unsigned int line);
constexpr int PHYSICS_CHECK_EXIT_CODE = 3;
