// A start or end function that is a script of the game runs on a stand-in instance made for the call. What
// the script does to its self must not outlive that instance: the frame's queues never name it afterwards.
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Extension/Extension.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::vector<uint8_t> StartScriptContainer()
{
    Pack::ExtensionFile file;
    file.kind = 4;
    file.initName = "ext_start_script";
    file.finalName = "ext_start_script";
    Pack::ExtensionPackage package;
    package.name = "pkg";
    package.files = {file};
    return Fixture::ExtensionContainer({package});
}

bool Queued(const InstanceQueue& queue, const CInstance* instance)
{
    for (int32_t i = 0; i < queue.m_Count; ++i)
        if (queue.m_pItems[i] == instance) return true;
    return false;
}
} // namespace

TEST(ExtensionStartScripts, TheStandInSelfLeavesNoQueueNamingIt)
{
    BuiltinVariables_Init();
    auto loaded = std::make_unique<Fixture::CLoadedContainer>(StartScriptContainer());
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    ASSERT_TRUE(Extension_Prepare());
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadScripts({{"ext_start_script", TEST_CODE_HOOK}}));
    ASSERT_TRUE(Script_Prepare());
    Run_ClearQueues();
    CInstance* seen = nullptr;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        seen = self;
        // A new depth queues the instance to move in its room's list at the end of the stage.
        RValue depth{};
        depth.kind = VALUE_REAL;
        depth.val = 7.0;
        EXPECT_TRUE(Variable_SetValue(self, BuiltinVariable_Find("depth"), ARRAY_INDEX_NONE, &depth));
    };
    EXPECT_TRUE(Extension_Initialise());
    ASSERT_NE(seen, nullptr) << "the start script ran";
    EXPECT_FALSE(Queued(g_DepthChangeQueue, seen));
    seen = nullptr;
    EXPECT_TRUE(Extension_Finalise());
    ASSERT_NE(seen, nullptr) << "the end script ran";
    EXPECT_FALSE(Queued(g_DepthChangeQueue, seen));
    g_TestLinkHook = nullptr;
    Run_ClearQueues();
    Extension_Free();
    TestLink_ClearScripts();
    TestLink_Uninstall();
}
