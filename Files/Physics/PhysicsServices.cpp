// The physics library's assertion hook, and the route by which the library's own failed checks reach the
// runner's error report.
#include "Files/Physics/PhysicsServices.h"

#include "Files/Base/RuntimeErrorReporting.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool Physics_IsLibrarySource(const char* file)
{
    if (file == nullptr) return false;
    const char* slash = std::strrchr(file, '/');
    const char* name = slash != nullptr ? slash + 1 : file;
    return std::strncmp(name, "b2_", 3) == 0;
}

void Physics_LibraryCheckFailed(const char* expression, const char* file, unsigned int line)
{
    if (expression == nullptr) expression = "";
    // The console may be gone or the report cut short; the check is always named here first.
    std::fprintf(stderr, "Physics library check failed: %s (%s:%u)\n", expression, file != nullptr ? file : "",
                 line);
    std::fflush(stderr);
    if (g_pPhysicsAssertHook != nullptr)
    {
        char text[1024];
        std::snprintf(text, sizeof text, "%s %s", expression, Physics_AssertContext);
        Error_ShowAction(text, true);
    }
    std::fflush(nullptr);
    // The library goes on from no failed check of its own, so the game cannot either.
    std::_Exit(PHYSICS_CHECK_EXIT_CODE);
}

// The C library's handler of a failed assertion, which the physics library calls; defined here in its place.
extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept;

// Every failed assertion of the process comes here. Those of the physics library end the game with a fatal
// report; any other stops the process as the C library's own does.
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned int line,
                              const char* function) noexcept
{
    if (Physics_IsLibrarySource(file)) Physics_LibraryCheckFailed(assertion, file, line);
    std::fprintf(stderr, "%s: %s:%u: %s%sAssertion `%s' failed.\n", program_invocation_short_name,
                 file != nullptr ? file : "", line, function != nullptr ? function : "", function != nullptr ? ": " : "",
                 assertion != nullptr ? assertion : "");
    std::fflush(stderr);
    std::abort();
}
