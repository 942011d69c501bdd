// Least form of these steps: the physics built-ins are not written yet and the library's assertions
// keep their default behaviour.
#include "Files/Physics/PhysicsServices.h"

void Physics_InstallAssertHook() {}
void Physics_RegisterFunctions() {}
