// The physics library's assertion hook and the physics built-ins' registration.
#pragma once

void Physics_InstallAssertHook();
void Physics_RegisterFunctions();
