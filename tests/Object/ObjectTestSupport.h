// A compiled game of recording event functions, containers of objects built for it, and instances to run
// them on; every test starts and ends with empty object, list, room and error state.
#pragma once

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Platform/Console.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ObjectTest
{

// What one event function saw when it ran.
struct Ran
{
    char tag;
    CInstance* self;
    CInstance* other;
    int32_t type;
    int32_t number;
    int32_t object;
    int32_t depth;
};

// Code indexes of the recording code table.
enum Code : int32_t
{
    CODE_A = 0,       // records 'A'
    CODE_B,           // records 'B'
    CODE_C,           // records 'C'
    CODE_A_INHERITED, // records 'a', then event_inherited()
    CODE_B_INHERITED, // records 'b', then event_inherited()
    CODE_RECURSE,     // records 'R', then performs user event 0 on self again
    CODE_BRANCH,      // records 'T', then performs user event 0 on self twice, while fewer than 4096 ran
    CODE_COUNT
};

std::vector<Ran>& Log();
// The tags in the order their functions ran.
std::string Tags();

// An event of a kind with a number, bound to a code index.
struct Ev
{
    int32_t kind;
    int32_t number;
    int32_t code;
};

Pack::Object MakeObject(const std::string& name, int32_t parent, std::initializer_list<Ev> events);

// The smallest container that carries these objects, written for the given header version.
std::vector<uint8_t> ObjectContainer(const std::vector<std::optional<Pack::Object>>& objects, uint8_t version = 15);

class ObjectWorld : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the recording code table and loads the container through both loader passes.
    void Load(const std::vector<std::optional<Pack::Object>>& objects, uint8_t version = 15);
    // An instance of the object in the id map and the current room's active list.
    CInstance* Spawn(int32_t objectIndex);
    // The report of the last runtime error, empty when there was none.
    std::string LastError() const;
    void ForgetErrors();

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
    CRoom m_Room;
    std::vector<CInstance*> m_Instances;
    int32_t m_NextId = 100001;
};

} // namespace ObjectTest
