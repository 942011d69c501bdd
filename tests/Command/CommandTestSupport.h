// A world for the command tests: objects with recording Create and Destroy events, three rooms in the
// room order, a current room of 640 × 480 with instances of 16 × 16 box sprites, and the group's built-ins.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "tests/Run/InstanceTestSupport.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace CommandTest
{

// Object indexes of the world.
enum Obj : int32_t
{
    OBJ_WALL = 0,   // solid
    OBJ_PARENT = 1, // not solid
    OBJ_CHILD = 2,  // child of OBJ_PARENT
    OBJ_PLAIN = 3,  // not solid, no parent
    OBJ_EVENTS = 4, // Create and Destroy record "C<id> " and "D<id> "
    OBJ_EVENTS_B = 5,
    OBJ_COUNT
};

// What the recording events wrote, in order.
std::string& EventLog();
// Run by the recording Destroy event after it has written its entry; empty unless a test sets it.
std::function<void(CInstance*)>& DestroyHook();

class CommandWorld : public InstanceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An instance of the object created in the current room at (x, y), with the 16 × 16 box sprite unless
    // sprite says otherwise (-1 for none).
    CInstance* Spawn(int32_t object, float x, float y, int32_t sprite = -2);
    // What the run loop does after a stage: activation and object changes join their lists.
    void ApplyQueues();
    // Calls the registered built-in by name with real arguments.
    RValue Call(const char* name, CInstance* self, std::initializer_list<double> args, CInstance* other = nullptr);
    double Real(const char* name, CInstance* self, std::initializer_list<double> args, CInstance* other = nullptr);
    // Calls the registered built-in by name with arguments of any kind.
    RValue CallWith(const char* name, CInstance* self, std::vector<RValue> args, CInstance* other = nullptr);
    std::string LastError() const;
    void ForgetErrors();

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
    CRoom m_Room;
    int32_t m_Box = -1;
};

} // namespace CommandTest
