// The physics library's assertion hook.
#include "Files/Physics/PhysicsServices.h"

#include "Files/Runtime/RuntimeErrorReporting.h"

#include <cstdio>

PhysicsAssertHook g_pPhysicsAssertHook = nullptr;
char Physics_AssertContext[256] = {};

void Physics_InstallAssertHook()
{
    g_pPhysicsAssertHook = Physics_AssertHook;
    Physics_AssertContext[0] = '\0';
}

void Physics_AssertHook(bool condition, const wchar_t* expression)
{
    if (condition) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%ls %s", expression != nullptr ? expression : L"", Physics_AssertContext);
    Error_ShowAction(text, false);
}
