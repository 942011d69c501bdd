// The path table: the PATH chunk read through the loader, damaged PATH chunks, run-time additions and
// deletions, and the path built-ins.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Fixture::CLoadedContainer;

namespace
{
using Fixture::ChunkData;
using Fixture::GetU32;
using Fixture::PutU32;

Pack::Path MakePath(const std::string& name, uint32_t kind, uint32_t closed, std::vector<Pack::PathPoint> points)
{
    Pack::Path p;
    p.name = name;
    p.kind = kind;
    p.closed = closed;
    p.points = std::move(points);
    return p;
}

// Two paths around an empty slot: a straight open line and a smooth closed triangle.
std::vector<uint8_t> PathContainer()
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddPaths({MakePath("pth_line", 0, 0, {{0, 0, 100}, {100, 0, 50}}), std::nullopt,
                MakePath("pth_loop", 1, 7, {{0, 0, 100}, {100, 0, 100}, {50, 80, 100}})});
    w.AddStrings({});
    return w.Finish();
}

std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

class PathTable : public testing::Test
{
protected:
    void SetUp() override { Path_Init(); }
    void TearDown() override { Path_Free(); }
};

using Fixture::Real;

// Calls a built-in by name with real arguments; the result is a real, a string (as text) or undefined.
struct Result
{
    uint32_t kind;
    double real;
    std::string text;
};
Result Call(const char* name, std::vector<double> args = {})
{
    static const bool registered = (Path_InitFunctions(), true);
    (void)registered;
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    if (id < 0) return {VALUE_UNDEFINED, 0, ""};
    std::vector<RValue> values;
    for (double a : args)
        values.push_back(Real(a));
    RValue result;
    RValue_SetUndefined(&result);
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(values.size()), values.data());
    Result out{result.Kind(), result.Kind() == VALUE_REAL ? result.val : 0.0, ""};
    if (result.Kind() == VALUE_STRING) out.text = RValueStringPtr(&result);
    RValueRelease(&result);
    return out;
}
} // namespace

TEST_F(PathTable, PathChunkFillsTheTableThroughTheLoader)
{
    CLoadedContainer c(PathContainer());
    ASSERT_TRUE(c.fullPass) << c.log;
    ASSERT_EQ(Path_Count(), 3);
    EXPECT_TRUE(Path_Exists(0));
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Data(1), nullptr);
    EXPECT_STREQ(Path_GetName(0), "pth_line");
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("pth_loop"), 2);
    EXPECT_EQ(Path_Find("pth_none"), -1);

    const CPath* line = Path_Data(0);
    EXPECT_FALSE(line->GetClosed());
    EXPECT_EQ(line->GetLength(), 100.0f);
    EXPECT_NEAR(line->GetTime(), 133.333, 1e-3);
    const CPath* loop = Path_Data(2);
    EXPECT_EQ(loop->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_TRUE(loop->GetClosed()) << "any non-zero closed word means closed";
    EXPECT_EQ(loop->GetPointCount(), 3);
    EXPECT_GT(loop->GetComputedCount(), 3);
}

TEST_F(PathTable, UnloadingEmptiesTheTable)
{
    {
        CLoadedContainer c(PathContainer());
        ASSERT_EQ(Path_Count(), 3);
    }
    EXPECT_EQ(Path_Count(), 0);
}

TEST_F(PathTable, DamagedPathChunkIsReportedAndLeavesNoStrayPath)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, size_t)> damage;
        int32_t count;   // expected table length, -1 for no list at all
        bool firstLoads; // path 0 is still read
    };
    const std::vector<Case> cases = {
        {"list count beyond the chunk", [](std::vector<uint8_t>& b, size_t d) { PutU32(b, d, 0x40000000); }, 0, false},
        {"record offset beyond the container",
         [](std::vector<uint8_t>& b, size_t d) { PutU32(b, d + 12, uint32_t(b.size()) - 4); }, 3, true},
        {"point count beyond the container",
         [](std::vector<uint8_t>& b, size_t d) { PutU32(b, GetU32(b, d + 12) + 16, 0x15555556); }, 3, true},
        {"point count one past the container",
         [](std::vector<uint8_t>& b, size_t d)
         {
             const uint32_t record = GetU32(b, d + 12);
             PutU32(b, record + 16, (uint32_t(b.size()) - record - 20) / 12 + 1);
         },
         3, true},
        {"name offset beyond the container",
         [](std::vector<uint8_t>& b, size_t d) { PutU32(b, GetU32(b, d + 12), 0xFFFFFFF0u); }, 3, true},
    };
    for (const Case& k : cases)
    {
        std::vector<uint8_t> bytes = PathContainer();
        const size_t data = ChunkData(bytes, "PATH");
        ASSERT_NE(data, 0u);
        k.damage(bytes, data);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << k.what;
        EXPECT_NE(c.log.find("Corrupt game data"), std::string::npos) << k.what << "\n" << c.log;
        EXPECT_EQ(Path_Count(), k.count) << k.what;
        EXPECT_EQ(Path_Exists(0), k.firstLoads) << k.what;
        EXPECT_FALSE(Path_Exists(2)) << k.what;
    }
}

TEST_F(PathTable, AddedPathsAreNamedByIndexAndDeletionLeavesTheOthersInPlace)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_EQ(Path_Add(), 2);
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_EQ(Path_Find("__newpath2"), 2);
    const CPath* fresh = Path_Data(1);
    EXPECT_EQ(fresh->GetPrecision(), 4);
    EXPECT_TRUE(fresh->GetClosed());

    EXPECT_TRUE(Path_Delete(1));
    EXPECT_FALSE(Path_Delete(1));
    EXPECT_FALSE(Path_Delete(-1));
    EXPECT_FALSE(Path_Delete(3));
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("__newpath1"), -1);
    EXPECT_EQ(Path_Find("__newpath2"), 2);
    EXPECT_EQ(Path_Add(), 3);
}

TEST_F(PathTable, DuplicateAndAssignCopyIntoOtherSlots)
{
    const int32_t a = Path_Add();
    Path_Data(a)->AddPoint(0, 0, 100);
    Path_Data(a)->AddPoint(30, 40, 100);
    const int32_t b = Path_Duplicate(a);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Path_Data(b)->GetLength(), 100.0f);
    EXPECT_EQ(Path_Duplicate(7), -1);

    const int32_t gone = Path_Add();
    ASSERT_TRUE(Path_Delete(gone));
    EXPECT_TRUE(Path_Assign(gone, a)) << "an empty slot in range gets a new path";
    ASSERT_NE(Path_Data(gone), nullptr);
    EXPECT_EQ(Path_Data(gone)->GetPointCount(), 2);
    EXPECT_FALSE(Path_Assign(9, a));
    EXPECT_FALSE(Path_Assign(a, 9));
}

TEST_F(PathTable, AssigningAPathToItselfIsReportedAndChangesNothing)
{
    const int32_t a = Path_Add();
    Path_Data(a)->AddPoint(1, 2, 100);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Path_Assign(a, a));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("ERROR: Can not assign a path to itself!"), std::string::npos) << LastError();
    EXPECT_EQ(Path_Data(a)->GetPointCount(), 1);
}

TEST_F(PathTable, BuiltinsReadAndEditPaths)
{
    const double p = Call("path_add").real;
    EXPECT_EQ(p, 0.0);
    Call("path_add_point", {p, 0, 0, 100});
    Call("path_add_point", {p, 100, 0, 100});
    Call("path_set_closed", {p, 0});
    EXPECT_EQ(Call("path_get_x", {p, 0.5}).real, 50.0);
    EXPECT_EQ(Call("path_get_time", {p, 1}).real, 100.0);
    Call("path_set_closed", {p, 1});
    EXPECT_EQ(Call("path_get_length", {p}).real, 200.0);
    EXPECT_EQ(Call("path_get_x", {p, 0.5}).real, 100.0);
    EXPECT_EQ(Call("path_get_closed", {p}).real, 1.0);
    EXPECT_EQ(Call("path_get_number", {p}).real, 2.0);
    EXPECT_EQ(Call("path_get_point_speed", {p, 5}).real, 1.0);
    Call("path_set_precision", {p, 12});
    EXPECT_EQ(Call("path_get_precision", {p}).real, 8.0);
    Call("path_insert_point", {p, 2, 50, 50, 100});
    EXPECT_EQ(Call("path_get_point_y", {p, 2}).real, 50.0);
    Call("path_rotate", {p, 90});
    EXPECT_EQ(Call("path_get_name", {p}).text, "__newpath0");
    EXPECT_EQ(Call("path_get_name", {9}).text, "<undefined>");
}

TEST_F(PathTable, BuiltinsOnMissingPathsAnswerTheirNeutralValues)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const std::vector<Case> cases = {
        {"path_exists", {3}, 0},           {"path_get_length", {3}, -1}, {"path_get_time", {3, 1}, -1},
        {"path_get_kind", {3}, -1},        {"path_get_closed", {3}, 0},  {"path_get_precision", {3}, -1},
        {"path_get_number", {3}, -1},      {"path_get_x", {3, 0.5}, -1}, {"path_get_point_x", {3, 0}, -1},
        {"path_get_speed", {-1, 0.5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.args).real, c.expected) << c.name;
    Call("path_add_point", {3, 1, 1, 100});
    Call("path_shift", {3, 1, 1});
    EXPECT_EQ(Path_Count(), 0) << "changers of a missing path do nothing";
}

TEST_F(PathTable, BuiltinMisuseIsReported)
{
    const double p = Call("path_add").real;
    struct Case
    {
        const char* name;
        std::vector<double> args;
        const char* message;
        double result; // -2: none expected
    };
    const std::vector<Case> cases = {
        {"path_duplicate", {5}, "Trying to duplicate non-existing path.", 0},
        {"path_delete", {5}, "Trying to delete non-existing path.", 0},
        {"path_append", {5, p}, "Appending to non-existing path.", -2},
        {"path_append", {p, 5}, "Appending a non-existing path.", -2},
        {"path_assign", {p, 5}, "Error assigning a path.", -2},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        const Result r = Call(c.name, c.args);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.name << ": " << LastError();
        if (c.result != -2)
        {
            EXPECT_EQ(r.real, c.result) << c.name;
        }
    }
    EXPECT_EQ(Call("path_delete", {p}).real, 1.0);
}

// A path given as NaN or an infinity is none, where the getter read it as 0 and deleted, cleared or changed
// path 0.
TEST_F(PathTable, APathGivenAsNaNOrAnInfinityIsNone)
{
    const double p = Call("path_add").real;
    ASSERT_EQ(p, 0);
    Call("path_add_point", {p, 1, 2, 100});
    const double other = Call("path_add").real;
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("path_exists", {bad}).real, 0.0);
        EXPECT_EQ(Call("path_delete", {bad}).real, 0.0);
        EXPECT_NE(LastError().find("Trying to delete non-existing path."), std::string::npos) << LastError();
        Call("path_clear_points", {bad});
        Call("path_add_point", {bad, 5, 5, 100});
        Call("path_append", {other, bad});
        Call("path_assign", {other, bad});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Call("path_get_number", {p}).real, 1.0) << "path 0 kept its one point";
        EXPECT_EQ(Call("path_get_number", {other}).real, 0.0) << "nothing came from path 0";
    }
    EXPECT_EQ(Call("path_delete", {other}).real, 1.0);
    EXPECT_EQ(Call("path_delete", {p}).real, 1.0);
}
