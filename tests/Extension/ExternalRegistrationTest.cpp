// Which start-up switches offer the external-library built-ins: a store build (its command-line option, its
// header flag) has none of them; "-ext" keeps them and only silences the calls.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runtime/CommandLine.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Runs the step and counts the external built-ins it registered; the table is cut back afterwards.
int32_t ExternalBuiltinsRegisteredBy(const std::function<void()>& step)
{
    const int32_t before = g_FunctionCount;
    step();
    int32_t count = 0;
    for (int32_t i = before; i < g_FunctionCount; ++i)
        if (std::strncmp(g_pFunctions[i].m_Name, "external_", 9) == 0) ++count;
    g_FunctionCount = before;
    return count;
}

class ExternalRegistration : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Hooks = g_LoadGameHooks;
        g_SteamBuild = false;
        g_ExitChain = false;
    }
    void TearDown() override
    {
        g_LoadGameHooks = m_Hooks;
        g_SteamBuildGiven = false;
        Run_ParseCommandLine("game.exe");
        g_SteamBuild = false;
        g_ExitChain = false;
    }
    LoadGameHooks m_Hooks;
};
} // namespace

TEST_F(ExternalRegistration, CommandLineOptions)
{
    struct Case
    {
        const char* line;
        int32_t registered;
    };
    for (const Case& c : {Case{"game.exe", 21}, Case{"game.exe -ext", 21}, Case{"game.exe -steam", 0},
                          Case{"game.exe -ext -steam", 0}})
    {
        SCOPED_TRACE(c.line);
        g_SteamBuild = false;
        Run_ParseCommandLine(c.line);
        EXPECT_EQ(ExternalBuiltinsRegisteredBy(Function_Misc_Init), c.registered);
    }
}

TEST_F(ExternalRegistration, HeaderFlagOfAStoreBuildRemovesThemBeforeTheBuiltinsAreRegistered)
{
    struct Case
    {
        uint32_t flags;
        bool exitChain; // a run started by a game change that named an exit file counts as a store build
        int32_t registered;
    };
    for (const Case& k : {Case{0u, false, 21}, Case{0x1000u, false, 0}, Case{0u, true, 0}})
    {
        SCOPED_TRACE(testing::Message() << k.flags << " " << k.exitChain);
        const uint32_t flags = k.flags;
        g_SteamBuild = false;
        g_ExitChain = k.exitChain;
        Pack::Header h = Fixture::MinimalHeader();
        h.infoFlags = flags;
        Pack::CContainerWriter w;
        w.Add(h);
        static int32_t s_Registered;
        s_Registered = -1;
        g_LoadGameHooks.InitVTLFunctions = [] { s_Registered = ExternalBuiltinsRegisteredBy(Function_Misc_Init); };
        Fixture::CLoadedContainer c(w.Finish());
        ASSERT_TRUE(c.headerPass) << c.log;
        EXPECT_EQ(s_Registered, k.registered);
    }
}
