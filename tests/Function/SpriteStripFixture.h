// A device, the resource built-ins and a save area holding "strip.png": a strip of frames 4 pixels high, each
// pixel's red its index, that sprite_add cuts into as many frames as it is asked for.
#pragma once

#include "Files/Background/Background_Main.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

class SpriteStripFixture : public DeviceRunnerFixture
{
protected:
    // The strip is width pixels wide; the save area's folder is named after the suite.
    void SetUpStrip(const char* suite, int32_t width)
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        static const bool registered = (Function_Resource_Init(), true);
        (void)registered;
        m_Folder = std::filesystem::temp_directory_path() / (std::string(suite) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        Run_SetSaveDirectory((m_Folder.string() + "/").c_str());
        std::vector<uint8_t> rgba;
        for (int32_t i = 0; i < width * 4; ++i)
            rgba.insert(rgba.end(), {uint8_t(i), 0, 200, 255});
        ASSERT_TRUE(Fixture::WriteFile((m_Folder / "strip.png").string(), Pack::MakePng(width, 4, rgba)));
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Background_FreeAll();
        Surface_FreeAll();
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(m_Folder);
        DeviceRunnerFixture::TearDown();
    }
    std::filesystem::path m_Folder;
};
