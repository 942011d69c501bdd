// The shader table across the end of a pass of the restart loop: its records name texts of the container the
// pass unloads and hold programs of the device it releases.
#include "Files/Graphics_API/Shader.h"
#include "Win32/Shutdown.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

namespace
{
class ShaderPasses : public DeviceRunnerFixture
{
};

TEST_F(ShaderPasses, TheShutDownOfAPassLeavesNoShaderNorACurrentOne)
{
    const char* texts[8] = {};
    const uint8_t* blobs[6] = {};
    const int32_t sizes[4] = {};
    CShader* shader = Shader_Add("sh_pass", 1, texts, blobs, sizes, 0, nullptr);
    Shader_SetPending(shader);
    Shader_CommitState();
    ASSERT_EQ(Shader_GetCurrent(), shader);

    Run_Shutdown();
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(Shader_Find("sh_pass"), -1);
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    EXPECT_EQ(Shader_GetPending(), nullptr);

    // The next pass makes its window and device anew.
    Display_CreateWindow(kWidth, kHeight);
    ASSERT_TRUE(g_hMainWindow != nullptr);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
}
} // namespace
