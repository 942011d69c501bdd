// A fixture container loaded in this process with the test link's code table, its first room entered, and
// the lines the test link's functions write while frames run.
#pragma once

#include "Files/Instance/Instance.h"
#include "tests/Frame/FrameScenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class FrameWorld : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the container and enters room 0 as the first room of the game.
    void Start(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms);
    // Runs frames and answers the test lines they wrote.
    std::vector<std::string> Frames(int32_t count);
    CInstance* Instance(int32_t id) const { return FindInstance(id); }
    // A square sprite of solid pixels with the given frame count; answers its index.
    int32_t SolidSprite(int32_t size, int32_t frames);
    // An open straight path from (0, 0) to (100, 0) at full speed; answers its index.
    int32_t StraightLine();

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
    std::string m_StartLines;
};
