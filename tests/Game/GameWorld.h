// The game's embedded container loaded in this process with the game's own link record.
#pragma once

#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// For its lifetime, runtime errors are kept and reported as a run started by a game change reports them: a
// fatal one ends that run instead of the process. The test reads the last report with Fixture::LastError.
class CaughtErrors
{
public:
    CaughtErrors();
    ~CaughtErrors();
    CaughtErrors(const CaughtErrors&) = delete;
    CaughtErrors& operator=(const CaughtErrors&) = delete;
    // Forgets the last report and the stop that a fatal error asked for.
    void Reset();

private:
    bool m_SavedExitChain;
};

class GameWorld : public ::testing::Test
{
protected:
    void TearDown() override;

    // Loads the embedded container through the runner's loader; the game's link record is installed.
    void Load();
    // The preparation steps that follow loading (extensions, scripts, objects, rooms).
    bool Prepare();
    // Names of the records of a chunk, in container order (for chunks whose readers other modules own).
    std::vector<std::string> ChunkNames(const char* tag) const;
    // The unscrambled texts and the texture of a skeleton sprite ("json", "atlas", "png"); empty for a
    // plain sprite.
    std::map<std::string, std::string> SkeletonJson(int32_t sprite) const;
    // One frame of a plain sprite as the container carries it: its record's size and origin and the frame's
    // pixels cut from its texture page (red, green, blue, alpha; rows from the top). Empty pixels for a
    // skeleton sprite or a frame it does not have.
    struct SpriteFrame
    {
        int32_t width = 0, height = 0, originX = 0, originY = 0;
        std::vector<uint32_t> rgba; // alpha in the high byte
        uint32_t Alpha(int32_t x, int32_t y) const { return rgba[size_t(y) * size_t(width) + size_t(x)] >> 24; }
    };
    SpriteFrame PlainSprite(int32_t sprite, int32_t frame) const;

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
};
