// Instances without a room: a clean id map and sprite table, sprites with solid or drawn masks.
#pragma once

#include "Files/Instance/Instance.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

class InstanceFixture : public ::testing::Test
{
protected:
    void TearDown() override { Sprite_FreeAll(); }

    std::unique_ptr<CInstance> Make(float x = 0.0f, float y = 0.0f, int32_t id = 100001)
    {
        return std::make_unique<CInstance>(x, y, id, 5000, false);
    }

    // A sprite of one frame whose mask is solid where rows[y][x] is '#'; the box covers the solid pixels.
    static int32_t AddSprite(int32_t width, int32_t height, int32_t ox, int32_t oy, bool precise,
                             const char* const* rows = nullptr)
    {
        int32_t index = -1;
        CSprite* sprite = Fixture_NewSprite(width, height, 1, ox, oy, &index);
        sprite->m_Precise = precise ? 1 : 0;
        auto solid = [&](int32_t, int32_t x, int32_t y) { return rows == nullptr || rows[y][x] == '#'; };
        Fixture_SetMasks(sprite, 1, solid);
        sprite->m_BBoxLeft = width;
        sprite->m_BBoxTop = height;
        sprite->m_BBoxRight = sprite->m_BBoxBottom = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                if (!solid(0, x, y)) continue;
                sprite->m_BBoxLeft = std::min(sprite->m_BBoxLeft, x);
                sprite->m_BBoxTop = std::min(sprite->m_BBoxTop, y);
                sprite->m_BBoxRight = std::max(sprite->m_BBoxRight, x);
                sprite->m_BBoxBottom = std::max(sprite->m_BBoxBottom, y);
            }
        return index;
    }
};
