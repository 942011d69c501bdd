// A fixture container with a physics room loaded in this process and entered, the physics built-ins called
// as the game calls them, and the lines the test link's event functions write while frames run.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Instance/Instance.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace PhysicsScene
{
struct Ev
{
    int32_t kind;
    int32_t number;
    int32_t code;
};
Pack::Object Object(const std::string& name, std::initializer_list<Ev> events = {}, int32_t parent = -1);
Pack::RoomInstance Place(int32_t object, int32_t id, int32_t x, int32_t y);
// A room with a world of the scale and gravity (metres per second squared) at the room speed.
Pack::Room Room(std::vector<Pack::RoomInstance> instances, int32_t speed = 30, float gravityY = 10.0f,
                float scale = 0.1f, bool physics = true);
} // namespace PhysicsScene

class PhysicsRoom : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the container and enters its room.
    void Start(const std::vector<Pack::Object>& objects, const Pack::Room& room,
               const std::vector<Pack::Path>& paths = {});
    // Loads the rooms in this order and enters the first.
    void StartRooms(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms);
    // Runs frames and answers the lines the test link's functions and the runner console wrote.
    std::vector<std::string> Frames(int32_t count);
    // Calls the built-in by name with self as the calling instance; reals only.
    double Call(const char* name, CInstance* self, const std::vector<double>& arguments);
    // The built-in's result kind was left alone (a dash in its table).
    bool LastCallSetNoResult() const { return m_LastKind == VALUE_UNDEFINED; }
    // Reads or writes a built-in instance variable.
    double Get(CInstance* self, const char* variable, int32_t index = ARRAY_INDEX_NONE);
    bool TryGet(CInstance* self, const char* variable, int32_t index, double* value);
    void Set(CInstance* self, const char* variable, double value);

    // The message of the last runtime error since the last call of ClearError, "" when none.
    std::string LastError() const;
    void ClearError();

    CInstance* Instance(int32_t id) const { return FindInstance(id); }
    CPhysicsWorld* World() const;
    b2Body* Body(int32_t id) const;
    // A fixture definition made with the built-ins: a box of the half extents (pixels) and density.
    double BoxFixture(CInstance* self, double halfWidth, double halfHeight, double density);

    // Set before Start: a 16 x 16 sprite of index 0 exists when the room's instances are made.
    bool m_WithSprite = false;
    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
    uint32_t m_LastKind = VALUE_UNDEFINED;
    bool m_SavedExitChain = false;

private:
    void Load(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms,
              const std::vector<Pack::Path>& paths);
};
