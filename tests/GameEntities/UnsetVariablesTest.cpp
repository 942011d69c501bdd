// A read of a variable that nothing has set is the runtime error the interpreter gives for it, worded as the
// interpreter words it; a run that goes on past the report reads the variable as 0. Variables that hold
// something, even undefined, read without a report.
#include "game/entities/EntityKinds.h"
#include "tests/Game/GameWorld.h"
#include "tests/GameEntities/EntitiesWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstring>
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
    // The global instance lives as long as the process: a test run before this one may have set the variable.
    // A plain number is put there and its slot marked unset again, as a fresh start leaves it.
    SetGlobal(VAR(ID_MONSTER), 0);
    const uint32_t slot = uint32_t(VAR(ID_MONSTER).id - VARIABLE_USER_BASE);
    if (GlobalInstance != nullptr && slot < uint32_t(GlobalInstance->m_SlotCount))
        GlobalInstance->m_pSlots[slot].kind = VALUE_UNSET;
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
        {"own number", [&] { return Value(GetReal(fresh, VAR(whats_here))); },
         "Variable obj_graphics_scale." + local + "-2147483648) not set before reading it."},
        {"global number", [&] { return Value(GetGlobalReal(VAR(ID_MONSTER))); },
         "global variable " + global + "-2147483648) not set before reading it."},
        {"own state", [&] { return Value(StateIs(fresh, VAR(whats_here), "IDLE [EXE]") ? 1 : 0); },
         "Variable obj_graphics_scale." + local + "-2147483648) not set before reading it."},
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

// The read of a number gives what the value read and converted gives, for every kind a variable may hold.
TEST_F(UnsetVariables, ANumberReadGivesTheNumberOfWhatTheVariableHolds)
{
    CaughtErrors caught;
    CInstance* fresh = Create(Object::obj_graphics_scale);
    const auto raw = [](uint32_t kind, int64_t bits)
    {
        Value v;
        v.Raw()->kind = kind;
        v.Raw()->v64 = bits;
        return v;
    };
    const auto real = [](double number)
    {
        int64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        return bits;
    };
    const struct
    {
        const char* what;
        Value value;
        double number;
    } cases[] = {
        {"real", Value(-2.5), -2.5},
        {"int32", raw(VALUE_INT32, uint32_t(-7)), -7},
        {"int64", raw(VALUE_INT64, int64_t(1) << 40), double(int64_t(1) << 40)},
        {"bool", raw(VALUE_BOOL, real(1.0)), 1},
        {"undefined", Value(), 0},
        {"null", raw(VALUE_NULL, 0), 0},
        {"string", Value("12.5"), 12.5},
        {"marked real", raw(VALUE_REAL | KIND_MARKER_MAP, real(3.0)), 3},
    };
    for (const auto& c : cases)
    {
        caught.Reset();
        Set(fresh, VAR(whats_here), c.value);
        SetGlobal(VAR(ID_MONSTER), c.value);
        EXPECT_EQ(GetReal(fresh, VAR(whats_here)), c.number) << c.what;
        EXPECT_EQ(GetGlobalReal(VAR(ID_MONSTER)), c.number) << c.what;
        EXPECT_EQ(Get(fresh, VAR(whats_here)).Real(), c.number) << c.what;
        EXPECT_TRUE(Fixture::Reported("")) << c.what;
    }
    // The string is still the variable's own after the reads: a read shares nothing it does not give back.
    Set(fresh, VAR(whats_here), Value("4"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetReal(fresh, VAR(whats_here)), 4);
    EXPECT_STREQ(Get(fresh, VAR(whats_here)).Text(), "4");
}

// A state's text tested where it stands in the slot answers as the test of the value read and copied, for
// every kind a state variable may hold, and leaves the string the variable's own.
TEST_F(UnsetVariables, AStateTestedInPlaceAnswersAsTheTestOfItsCopy)
{
    CaughtErrors caught;
    CInstance* fresh = Create(Object::obj_graphics_scale);
    Value marked("IDLE [EXE]");
    marked.Raw()->kind |= KIND_MARKER_MAP;
    const struct
    {
        const char* what;
        Value value;
    } cases[] = {
        {"the state", Value("IDLE [EXE]")},
        {"another state", Value("BUILD [EXE]")},
        {"the empty text", Value("")},
        {"a number", Value(3.0)},
        {"undefined", Value()},
        {"a marked string", marked},
    };
    for (const auto& c : cases)
    {
        caught.Reset();
        Set(fresh, VAR(whats_here), c.value);
        for (const char* name : {"IDLE [EXE]", "BUILD [EXE]", ""})
        {
            EXPECT_EQ(StateIs(fresh, VAR(whats_here), name), StateIs(Get(fresh, VAR(whats_here)), name))
                << c.what << " is " << name;
            EXPECT_EQ(StateHolds(fresh, VAR(whats_here), name), StateHolds(Get(fresh, VAR(whats_here)), name))
                << c.what << " holds " << name;
        }
        EXPECT_TRUE(Fixture::Reported("")) << c.what;
    }
    Set(fresh, VAR(whats_here), Value("IDLE [EXE]"));
    EXPECT_TRUE(StateIs(fresh, VAR(whats_here), "IDLE [EXE]"));
    EXPECT_STREQ(Get(fresh, VAR(whats_here)).Text(), "IDLE [EXE]") << "the variable keeps its string";
}

// A built-in variable read as a number gives what its value read and converted gives, and nothing is reported.
TEST_F(UnsetVariables, ABuiltInReadAsANumberGivesItsValuesNumber)
{
    CaughtErrors caught;
    CInstance* fresh = Create(Object::obj_graphics_scale);
    fresh->m_X = 12.5f;
    fresh->m_Y = -3.0f;
    fresh->m_ImageIndex = 2.0f;
    fresh->m_Visible = 0;
    const VariableSlotRecord* builtins[] = {
        &VAR(x),    &VAR(y), &VAR(id), &VAR(image_index), &VAR(visible), &VAR(object_index), &VAR(sprite_index),
        &VAR(depth)};
    for (const VariableSlotRecord* variable : builtins)
    {
        EXPECT_EQ(GetReal(fresh, *variable), Get(fresh, *variable).Real()) << variable->pName;
        EXPECT_TRUE(Fixture::Reported("")) << variable->pName;
    }
    EXPECT_EQ(GetReal(fresh, VAR(x)), 12.5);
    EXPECT_EQ(GetReal(fresh, VAR(id)), fresh->m_ID);
}
