// A room of instances with square solid masks for the planners: a mover and blocks placed by the test.
#pragma once

#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/Run/InstanceTestSupport.h"

#include <memory>
#include <vector>

class MotionFixture : public InstanceFixture
{
protected:
    void SetUp() override
    {
        m_Room = std::make_unique<CRoom>();
        Run_SetCurrentRoom(m_Room.get());
        g_MotionPotential = MotionPotentialSettings{};
        // What the instance commands give the planners when the game starts.
        Motion_SetPlacementTests({Command_PlaceFree, Command_PlaceEmpty, Command_PlaceMeeting});
    }

    void TearDown() override
    {
        for (auto& instance : m_Instances)
        {
            m_Room->m_Active.Remove(instance.get());
            g_InstanceIdMap.Remove(instance->m_ID);
        }
        m_Instances.clear();
        Run_SetCurrentRoom(nullptr);
        m_Room.reset();
        for (int32_t path : m_Paths)
            Path_Delete(path);
        MPGrid_FreeAll();
        g_MotionPotential = MotionPotentialSettings{};
        InstanceFixture::TearDown();
    }

    // An instance in the room whose mask is a size-by-size square with its origin at the centre.
    CInstance* Place(float x, float y, int32_t size, bool solid)
    {
        const int32_t sprite = AddSprite(size, size, size / 2, size / 2, false);
        auto instance = std::make_unique<CInstance>(x, y, 100001 + int32_t(m_Instances.size()), 5000, false);
        instance->SetSpriteIndex(sprite);
        instance->SetMaskIndex(-1);
        instance->m_Solid = solid ? 1 : 0;
        instance->m_Visible = 1;
        m_Room->m_Active.InsertByDepth(instance.get());
        g_InstanceIdMap.Insert(instance->m_ID, instance.get());
        m_Instances.push_back(std::move(instance));
        return m_Instances.back().get();
    }

    int32_t NewPath()
    {
        m_Paths.push_back(Path_Add());
        return m_Paths.back();
    }

    // Whether any other instance overlaps the instance where it stands.
    bool Overlaps(CInstance* instance)
    {
        for (auto& q : m_Instances)
            if (q.get() != instance && q->CollidesWithInstance(instance, true)) return true;
        return false;
    }

    std::unique_ptr<CRoom> m_Room;
    std::vector<std::unique_ptr<CInstance>> m_Instances;
    std::vector<int32_t> m_Paths;
};
