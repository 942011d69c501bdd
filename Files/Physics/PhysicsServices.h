// The physics library's assertion hook and the physics built-ins' registration.
#pragma once

// What a failed assertion of the physics library is handed: whether the condition held and its text.
using PhysicsAssertHook = void (*)(bool condition, const wchar_t* expression);
// Set by Physics_InstallAssertHook. The packaged library stops the process on its own failed assertions and
// never calls it: the shapes and mass data it would assert on are refused before they reach it.
extern PhysicsAssertHook g_pPhysicsAssertHook;
// Extra words for the report, empty unless a caller names what it was doing.
extern char Physics_AssertContext[256];

void Physics_InstallAssertHook();
// Reports a failed condition as a non-fatal runtime error: "<expression> <context>".
void Physics_AssertHook(bool condition, const wchar_t* expression);
void Physics_RegisterFunctions();
