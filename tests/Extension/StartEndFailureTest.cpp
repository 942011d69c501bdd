// The start and end functions of several files: a fatal error in one of them ends the walk there.
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
std::vector<uint8_t> TwoFileContainer()
{
    Pack::ExtensionFile first, second;
    first.kind = second.kind = 4;
    first.initName = first.finalName = "ext_first";
    second.initName = second.finalName = "ext_second";
    Pack::ExtensionPackage package;
    package.name = "pkg";
    package.files = {first, second};
    return Fixture::ExtensionContainer({package});
}
} // namespace

// A fatal error inside a start or end script ends the walk: the later files' functions do not run and the step
// fails, so the game does not start after it. A fatal error of the game before its end stops no end function.
TEST(ExtensionStartEnd, AFatalErrorInAStartOrEndScriptEndsTheWalk)
{
    struct Case
    {
        const char* what;
        bool initialise;
        bool failInScript; // else the game failed before the end functions run
        const char* expected;
    } cases[] = {
        {"a start script fails", true, true, "result 0 runs 1\n"},
        {"an end script fails", false, true, "result 0 runs 1\n"},
        {"the game failed before its end", false, false, "result 1 runs 2\n"},
    };
    for (const Case& c : cases)
    {
        const Fixture::ChildResult child = Fixture::RunChild(
            [&c]
            {
                BuiltinVariables_Init();
                auto loaded = std::make_unique<Fixture::CLoadedContainer>(TwoFileContainer());
                if (!loaded->fullPass || !Extension_Prepare()) return;
                TestLink_Install();
                if (!TestLink_LoadScripts({{"ext_first", TEST_CODE_HOOK}, {"ext_second", TEST_CODE_HOOK}}) ||
                    !Script_Prepare())
                    return;
                int32_t runs = 0;
                bool fail = false;
                g_TestLinkHook = [&](CInstance*, CInstance*)
                {
                    ++runs;
                    if (fail && runs == 1) Error_Show("start or end failed", true);
                };
                if (!c.initialise)
                {
                    Extension_Initialise();
                    runs = 0;
                    if (!c.failInScript) Error_Show("the game failed", true);
                }
                fail = c.failInScript;
                const bool ok = c.initialise ? Extension_Initialise() : Extension_Finalise();
                std::printf("\nresult %d runs %d\n", ok ? 1 : 0, runs);
                std::fflush(stdout);
            });
        EXPECT_NE(child.out.find(c.expected), std::string::npos) << c.what << "\n" << child.out;
    }
}
