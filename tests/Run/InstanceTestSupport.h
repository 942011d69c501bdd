// Instances without a room: a clean id map and sprite table, sprites with solid or drawn masks.
#pragma once

#include "Files/Run/Instance.h"
#include "Files/Sprite/Sprite_Stub.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

class InstanceFixture : public ::testing::Test
{
protected:
    void TearDown() override { Sprite_StubFreeAll(); }

    std::unique_ptr<CInstance> Make(float x = 0.0f, float y = 0.0f, int32_t id = 100001)
    {
        return std::make_unique<CInstance>(x, y, id, 5000, false);
    }

    // A sprite of one frame whose mask is solid where rows[y][x] is '#'; the box covers the solid pixels.
    static int32_t AddSprite(int32_t width, int32_t height, int32_t ox, int32_t oy, bool precise,
                             const char* const* rows = nullptr)
    {
        auto* sprite = new CSprite();
        sprite->m_NumFrames = 1;
        sprite->m_Width = width;
        sprite->m_Height = height;
        sprite->m_XOrigin = ox;
        sprite->m_YOrigin = oy;
        sprite->m_Precise = precise ? 1 : 0;
        sprite->m_MaskCount = 1;
        sprite->m_ppMasks = static_cast<uint8_t**>(MemoryManager::Alloc(sizeof(uint8_t*), "tests/Run", __LINE__, true));
        auto* mask = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(width * height), "tests/Run", __LINE__, true));
        sprite->m_BBoxLeft = width;
        sprite->m_BBoxTop = height;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                bool solid = rows == nullptr || rows[y][x] == '#';
                mask[y * width + x] = solid ? 1 : 0;
                if (!solid) continue;
                sprite->m_BBoxLeft = std::min(sprite->m_BBoxLeft, x);
                sprite->m_BBoxTop = std::min(sprite->m_BBoxTop, y);
                sprite->m_BBoxRight = std::max(sprite->m_BBoxRight, x);
                sprite->m_BBoxBottom = std::max(sprite->m_BBoxBottom, y);
            }
        sprite->m_ppMasks[0] = mask;
        return Sprite_StubAdd(sprite);
    }
};
