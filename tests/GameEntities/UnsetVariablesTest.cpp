// A read of a variable that nothing has set is the runtime error the interpreter gives for it, worded as the
// interpreter words it; a run that goes on past the report reads the variable as 0. Variables that hold
// something, even undefined, read without a report.
#include "tests/GameEntities/EntitiesWorld.h"
#include "tests/Game/GameWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Game;

class UnsetVariables : public EntitiesWorld
{
};

TEST_F(UnsetVariables, AReadBeforeAnyWriteIsReportedWithTheVariablesNameAndReadsAsZero)
{
    CaughtErrors caught;
    CInstance* fresh = Create(Object::obj_graphics_scale);
    const Value freshId = fresh->m_ID;
    const std::string local = "whats_here(" + std::to_string(VAR(whats_here).id) + ", ";
    const std::string global = "ID_MONSTER(" + std::to_string(VAR(ID_MONSTER).id) + ", ";
    const struct
    {
        const char* what;
        std::function<Value()> read;
        std::string message;
    } cases[] = {
        {"own", [&] { return Get(fresh, VAR(whats_here)); },
         "Variable obj_graphics_scale." + local + "-2147483648) not set before reading it."},
        {"by id", [&] { return GetOn(freshId, VAR(whats_here)); },
         "Variable obj_graphics_scale." + local + "-2147483648) not set before reading it."},
        {"by object", [&] { return GetOn(Object::obj_graphics_scale, VAR(whats_here)); },
         "Variable obj_graphics_scale." + local + "-2147483648) not set before reading it."},
        {"global", [&] { return GetGlobal(VAR(ID_MONSTER)); },
         "global variable " + global + "-2147483648) not set before reading it."},
    };
    for (const auto& c : cases)
    {
        caught.Reset();
        EXPECT_EQ(c.read().Real(), 0) << c.what;
        EXPECT_TRUE(Fixture::Reported(c.message)) << c.what;
    }
    EXPECT_FALSE(Exists(fresh, VAR(whats_here)));

    caught.Reset();
    Set(fresh, VAR(whats_here), Value());
    SetGlobal(VAR(ID_MONSTER), 7);
    EXPECT_TRUE(Exists(fresh, VAR(whats_here)));
    EXPECT_EQ(Get(fresh, VAR(whats_here)).Real(), 0) << "undefined is a value";
    EXPECT_EQ(GetOn(freshId, VAR(whats_here)).Real(), 0);
    EXPECT_EQ(GetGlobal(VAR(ID_MONSTER)).Real(), 7);
    EXPECT_TRUE(Fixture::Reported("")) << "nothing reported for variables that hold something";
}
