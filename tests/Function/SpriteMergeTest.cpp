// Merging a sprite into itself appends its own frames once.
#include "Files/Function/FunctionServices.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class SpriteMerge : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        static const bool registered = (Function_Resource_Init(), true);
        (void)registered;
        m_Folder = std::filesystem::temp_directory_path() / ("sprite-merge-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        Run_SetSaveDirectory((m_Folder.string() + "/").c_str());
        std::vector<uint8_t> rgba;
        for (int32_t i = 0; i < 12 * 4; ++i)
            rgba.insert(rgba.end(), {uint8_t(i), 0, 200, 255});
        ASSERT_TRUE(Fixture::WriteFile((m_Folder / "strip.png").string(), Pack::MakePng(12, 4, rgba)));
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(m_Folder);
        DeviceRunnerFixture::TearDown();
    }
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(SpriteMerge, IntoItselfAppendsItsOwnFramesOnce)
{
    Str strip("strip.png");
    const double added = Call("sprite_add", {strip, R(3), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(added, 0.0);
    const double copy = Call("sprite_duplicate", {R(added)}).Real();
    ASSERT_GE(copy, 0.0);
    ASSERT_EQ(Call("sprite_get_number", {R(copy)}).Real(), 3.0);
    Call("sprite_merge", {R(copy), R(copy)});
    EXPECT_EQ(Call("sprite_get_number", {R(copy)}).Real(), 6.0);
}
