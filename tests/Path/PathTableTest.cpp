// The path table: the PATH chunk read through the loader, damaged PATH chunks, run-time additions and
// deletions, and the path built-ins.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ValueOfObject.h"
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

// Only these four fields are set, so whatever else Pack::Path holds keeps its default. A kind of 0
// makes straight segments and 1 a smooth curve; closed is a raw word, not a bool, so a test can
// write values such as 7.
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
    // The position in the AddPaths list becomes the table index: pth_line is 0, the nullopt is an
    // empty slot at 1 and pth_loop is 2. Tests rely on these numbers and on the damaged entry
    // being the last one.
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddPaths({MakePath("pth_line", 0, 0, {{0, 0, 100}, {100, 0, 50}}), std::nullopt,
                MakePath("pth_loop", 1, 7, {{0, 0, 100}, {100, 0, 100}, {50, 80, 100}})});
    w.AddStrings({});
    return w.Finish();
}

// The error text pointer may still be null when nothing has been reported, which reads as an empty
// string. The text stays until another error replaces it, so a check must look for a message that
// no earlier step could have left.
std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

// Path_Init and Path_Free around each test give it a table of its own that starts empty, so the
// first Path_Add answers 0. Several tests depend on that number.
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
    // Tells the three outcomes apart. real stays 0 for a string or undefined result, so a
    // comparison with 0 alone does not show that a real came back.
    uint32_t kind;
    double real;
    std::string text;
};
// Finds the built-in in the function table and calls its pointer directly, with no self or other
// instance, so only built-ins that need neither can be tested this way. The caller keeps ownership
// of string arguments and releases them itself.
Result CallValues(const char* name, std::vector<RValue> values)
{
    // A static initialiser runs once per process, so the built-ins are registered on the first
    // call and not again by later tests.
    static const bool registered = (Path_InitFunctions(), true);
    (void)registered;
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    // EXPECT_TRUE does not leave the function, so this return keeps an unknown name, with id still
    // -1, from indexing g_pFunctions.
    if (id < 0) return {VALUE_UNDEFINED, 0, ""};
    RValue result;
    RValue_SetUndefined(&result);
    // The direct call sets the current function itself, before the built-in runs, so that code
    // asking for it finds the one being called.
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(values.size()), values.data());
    Result out{result.Kind(), result.Kind() == VALUE_REAL ? result.val : 0.0, ""};
    // The text is copied into a std::string before the release below, since the pointer belongs to
    // the RValue.
    if (result.Kind() == VALUE_STRING) out.text = RValueStringPtr(&result);
    RValueRelease(&result);
    return out;
}

Result Call(const char* name, std::vector<double> args = {})
{
    return CallValues(name, Fixture::Reals(args));
}
} // namespace

TEST_F(PathTable, PathChunkFillsTheTableThroughTheLoader)
{
    CLoadedContainer c(PathContainer());
    ASSERT_TRUE(c.fullPass) << c.log;
    ASSERT_EQ(Path_Count(), 3);
    EXPECT_TRUE(Path_Exists(0));
    EXPECT_FALSE(Path_Exists(1));
    // An empty slot inside the table gives a null pointer, while its name is still a readable
    // placeholder. Code that walks up to Path_Count() must therefore test each slot.
    EXPECT_EQ(Path_Data(1), nullptr);
    EXPECT_STREQ(Path_GetName(0), "pth_line");
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("pth_loop"), 2);
    EXPECT_EQ(Path_Find("pth_none"), -1);

    const CPath* line = Path_Data(0);
    EXPECT_FALSE(line->GetClosed());
    EXPECT_EQ(line->GetLength(), 100.0f);
    // The speed falls evenly from 100 to 50 percent, 75 on average, so 100 units take 100 / 0.75 =
    // 133.333 steps.
    EXPECT_NEAR(line->GetTime(), 133.333, 1e-3);
    const CPath* loop = Path_Data(2);
    EXPECT_EQ(loop->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_TRUE(loop->GetClosed()) << "any non-zero closed word means closed";
    EXPECT_EQ(loop->GetPointCount(), 3);
    // A smooth path is flattened into more computed points than the three it was given; these are
    // counted apart from GetPointCount().
    EXPECT_GT(loop->GetComputedCount(), 3);
}

TEST_F(PathTable, UnloadingEmptiesTheTable)
{
    {
        CLoadedContainer c(PathContainer());
        ASSERT_EQ(Path_Count(), 3);
    }
    // The container went out of scope at the brace above, and its destructor unloads the game,
    // which shortens the table to 0 and does not just empty its slots.
    EXPECT_EQ(Path_Count(), 0);
}

TEST_F(PathTable, DamagedPathChunkIsReportedAndLeavesNoStrayPath)
{
    // damage receives the file bytes and the offset of the chunk's data. There the first word is
    // the list count and the next ones are record offsets, so d + 12 is the offset of entry 2,
    // pth_loop. In a record the name offset is at +0, the point count at +16 and the points start
    // at +20, 12 bytes each.
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, size_t)> damage;
        int32_t count;   // expected table length, -1 for no list at all
        bool firstLoads; // path 0 is still read
    };
    // Two counts are picked to wrap in 32-bit arithmetic: 0x40000000 offsets of 4 bytes make
    // exactly 2^32, which reads as 0, and 0x15555556 points of 12 bytes make 2^32 + 8, which reads
    // as 8. A bounds check done in 32 bits would accept both. The record offset case leaves 4
    // bytes before the end, too few for the 20 before the points.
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
             // The smallest count that does not fit. With 40 bytes left after the record's first
             // 20, 40 / 12 gives 3 points that fit, so 4 is written, which would need 48.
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
        // An offset of 0 would make the damage land at the start of the container and test
        // something other than the PATH chunk.
        ASSERT_NE(data, 0u);
        k.damage(bytes, data);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << k.what;
        EXPECT_NE(c.log.find("Corrupt game data"), std::string::npos) << k.what << "\n" << c.log;
        // A bad record costs only its own slot: the table keeps its length of 3, path 0 is
        // readable and slot 2 is empty. A bad list count leaves a length of 0, as no entry can be
        // believed.
        EXPECT_EQ(Path_Count(), k.count) << k.what;
        EXPECT_EQ(Path_Exists(0), k.firstLoads) << k.what;
        EXPECT_FALSE(Path_Exists(2)) << k.what;
    }
}

// Every entry of a list of 100,000 pointed at one record: a chunk of a megabyte or two asking for 100 GB of names
// or of points.
TEST_F(PathTable, ARecordSharedFarMoreOftenThanTheContainerHoldsFailsTheLoad)
{
    struct Case
    {
        const char* what;
        Pack::Path path;
    };
    // Each record fits the container once, but is asked for 100,000 times: 100,000 points of 12
    // bytes are 1.2 MB, and 100,000 copies of them 120 GB. The loader has to stop on the sum,
    // since no single entry is out of bounds.
    const Case cases[] = {
        {"a name of a megabyte", MakePath(std::string(1 << 20, 'n'), 0, 0, {{0, 0, 100}})},
        {"100,000 points", MakePath("pth_long", 0, 0, std::vector<Pack::PathPoint>(100000, {1, 2, 100}))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the first entry has a record; the others are written empty and then made to share
        // the first one's offset, which keeps the file small.
        std::vector<std::optional<Pack::Path>> paths(100000);
        paths[0] = c.path;
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddPaths(paths);
        w.AddStrings({});
        std::vector<uint8_t> bytes = w.Finish();
        ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "PATH"));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

TEST_F(PathTable, AddedPathsAreNamedByIndexAndDeletionLeavesTheOthersInPlace)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_EQ(Path_Add(), 2);
    // The default name is built from the index the path received, so names stay unique as long as
    // indexes are not reused.
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_EQ(Path_Find("__newpath2"), 2);
    const CPath* fresh = Path_Data(1);
    // Defaults other tests build on: precision 4, and closed, which doubles the length of a
    // two-point line.
    EXPECT_EQ(fresh->GetPrecision(), 4);
    EXPECT_TRUE(fresh->GetClosed());

    EXPECT_TRUE(Path_Delete(1));
    // Deleting reports whether a path was there: slot 1 is already empty, -1 is below the table
    // and 3 is one past its end.
    EXPECT_FALSE(Path_Delete(1));
    EXPECT_FALSE(Path_Delete(-1));
    EXPECT_FALSE(Path_Delete(3));
    // Path_Count() is the table's length, not the number of living paths. Slot 1 stays as a gap so
    // that index 2 keeps its meaning for game code.
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("__newpath1"), -1);
    EXPECT_EQ(Path_Find("__newpath2"), 2);
    // The new path goes to the end and not into the gap at 1, so a stale index cannot come to name
    // a different path.
    EXPECT_EQ(Path_Add(), 3);
}

TEST_F(PathTable, DuplicateAndAssignCopyIntoOtherSlots)
{
    const int32_t a = Path_Add();
    Path_Data(a)->AddPoint(0, 0, 100);
    Path_Data(a)->AddPoint(30, 40, 100);
    const int32_t b = Path_Duplicate(a);
    EXPECT_EQ(b, 1);
    // From (0, 0) to (30, 40) is 50, and as a new path is closed the way back counts too: 100.
    EXPECT_EQ(Path_Data(b)->GetLength(), 100.0f);
    EXPECT_EQ(Path_Duplicate(7), -1);

    const int32_t gone = Path_Add();
    ASSERT_TRUE(Path_Delete(gone));
    EXPECT_TRUE(Path_Assign(gone, a)) << "an empty slot in range gets a new path";
    ASSERT_NE(Path_Data(gone), nullptr);
    EXPECT_EQ(Path_Data(gone)->GetPointCount(), 2);
    // Index 9 is past the end of the table. Assigning fills a gap but does not grow the table, and
    // a missing source fails as well.
    EXPECT_FALSE(Path_Assign(9, a));
    EXPECT_FALSE(Path_Assign(a, 9));
}

TEST_F(PathTable, AssigningAPathToItselfIsReportedAndChangesNothing)
{
    const int32_t a = Path_Add();
    Path_Data(a)->AddPoint(1, 2, 100);
    // Reporting the error also prints it; the capture keeps that out of the test log, and the
    // message itself is read through LastError().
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
    // Opened explicitly because new paths are closed. Open, the path is 100 long and its middle is
    // x = 50; closed again below, it is 200 long and the middle is the far point, x = 100.
    Call("path_set_closed", {p, 0});
    EXPECT_EQ(Call("path_get_x", {p, 0.5}).real, 50.0);
    EXPECT_EQ(Call("path_get_time", {p, 1}).real, 100.0);
    Call("path_set_closed", {p, 1});
    EXPECT_EQ(Call("path_get_length", {p}).real, 200.0);
    EXPECT_EQ(Call("path_get_x", {p, 0.5}).real, 100.0);
    EXPECT_EQ(Call("path_get_closed", {p}).real, 1.0);
    EXPECT_EQ(Call("path_get_number", {p}).real, 2.0);
    // Point 5 does not exist on this two-point path; the speed answer is then 1, the factor for
    // 100 percent, and not -1 as for a missing path.
    EXPECT_EQ(Call("path_get_point_speed", {p, 5}).real, 1.0);
    // Precision is clamped to 0 to 8, so 12 is stored as 8.
    Call("path_set_precision", {p, 12});
    EXPECT_EQ(Call("path_get_precision", {p}).real, 8.0);
    // Inserting at 2, the current point count, appends: the new point becomes number 2.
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
    // The table is empty here, so index 3 is out of range. Questions of yes or no answer 0, and
    // those for a number answer -1, which a length or count cannot be.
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
    // The one path that exists; it serves as the good side of each two-path call, so that the
    // message shows which side was missing.
    const double p = Call("path_add").real;
    struct Case
    {
        const char* name;
        std::vector<double> args;
        const char* message;
        double result; // -2: none expected
    };
    // The five messages differ from one another, so the text left by the previous case cannot
    // satisfy the next one.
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
    // The test means something only if the path is number 0, the one a bad index would hit when
    // read as 0.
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
        // Here the bad index is the source: read as 0 it would bring path 0's point into the other
        // path, whose count is checked to stay 0.
        Call("path_append", {other, bad});
        Call("path_assign", {other, bad});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Call("path_get_number", {p}).real, 1.0) << "path 0 kept its one point";
        EXPECT_EQ(Call("path_get_number", {other}).real, 0.0) << "nothing came from path 0";
    }
    EXPECT_EQ(Call("path_delete", {other}).real, 1.0);
    EXPECT_EQ(Call("path_delete", {p}).real, 1.0);
}

// A path or point number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits)
// names none: the getter would read it as 0 or by its low bits, and every built-in would work on path 0 or
// point 0.
TEST_F(PathTable, AnIndexThatIsNoWholeNumberOf32BitsNamesNoPathAndNoPoint)
{
    // The low 32 bits of 2^32 are all zero, so cutting the integer down would give 0, a valid path
    // and point number.
    const RValue notIndexes[] = {Real(NAN), Real(INFINITY), Real(-INFINITY),
                                 Fixture::Kind(VALUE_INT64, int64_t(1) << 32)};
    for (const RValue& bad : notIndexes)
    {
        SCOPED_TRACE(testing::Message() << "kind " << bad.Kind() << ", " << bad.val);
        // Starts each round with a fresh table, freed again at the end of the round, so that the
        // first path is number 0 each time.
        Path_Init();
        const double first = Call("path_add").real, second = Call("path_add").real;
        // The x values 7 and 17 and the two different point counts make a stray edit visible:
        // reversing swaps them, shifting by 5 gives 12 and 22, and a deleted or inserted point
        // changes the count of 2.
        Call("path_add_point", {first, 7, 8, 90});
        Call("path_add_point", {first, 17, 8, 90});
        Call("path_add_point", {second, 1, 1, 100});
        struct Case
        {
            const char* name;
            std::vector<RValue> args;
            double result; // kNone: not checked
            const char* message;
        };
        constexpr double kNone = -1234;
        // With a good path but a bad point number the getters answer 0 for a coordinate and 1 for
        // a speed, while a bad path number gives -1. The calls without a result are judged by the
        // state of the paths after the loop.
        const Case cases[] = {
            {"path_exists", {bad}, 0, nullptr},
            {"path_get_length", {bad}, -1, nullptr},
            {"path_get_number", {bad}, -1, nullptr},
            {"path_get_closed", {bad}, 0, nullptr},
            {"path_get_x", {bad, Real(0)}, -1, nullptr},
            {"path_get_point_x", {Real(first), bad}, 0, nullptr},
            {"path_get_point_speed", {Real(first), bad}, 1, nullptr},
            {"path_delete", {bad}, 0, "Trying to delete non-existing path."},
            {"path_duplicate", {bad}, 0, "Trying to duplicate non-existing path."},
            {"path_assign", {bad, Real(second)}, kNone, "Error assigning a path."},
            {"path_assign", {Real(second), bad}, kNone, "Error assigning a path."},
            {"path_append", {bad, Real(second)}, kNone, "Appending to non-existing path."},
            {"path_append", {Real(second), bad}, kNone, "Appending a non-existing path."},
            {"path_add_point", {bad, Real(1), Real(2), Real(100)}, kNone, nullptr},
            {"path_clear_points", {bad}, kNone, nullptr},
            {"path_set_closed", {bad, Real(0)}, kNone, nullptr},
            {"path_reverse", {bad}, kNone, nullptr},
            {"path_shift", {bad, Real(5), Real(5)}, kNone, nullptr},
            {"path_delete_point", {Real(first), bad}, kNone, nullptr},
            {"path_change_point", {Real(first), bad, Real(0), Real(0), Real(1)}, kNone, nullptr},
            {"path_insert_point", {Real(first), bad, Real(0), Real(0), Real(1)}, kNone, nullptr},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Declared outside the block so that the checks run after the capture has ended;
            // otherwise their failure messages would be swallowed with the built-in's output.
            Result r;
            std::string report;
            {
                ErrorCapture errors; // holds the output, the test's own failures with it
                r = CallValues(c.name, c.args);
                report = errors.Report();
            }
            if (c.result != kNone)
            {
                EXPECT_EQ(r.real, c.result);
            }
            // Cases without a message must be silent, so an unexpected report fails them too.
            if (c.message != nullptr)
                EXPECT_NE(report.find(c.message), std::string::npos) << report;
            else
                EXPECT_EQ(report, "");
        }
        EXPECT_EQ(CallValues("path_get_name", {bad}).text, "<undefined>");
        EXPECT_EQ(Path_Count(), 2) << "nothing was duplicated";
        const CPath* kept = Path_Data(int32_t(first));
        ASSERT_NE(kept, nullptr) << "path 0 was not deleted";
        ASSERT_EQ(kept->GetPointCount(), 2);
        EXPECT_EQ(kept->GetPoint(0).x, 7.0f);
        EXPECT_EQ(kept->GetPoint(1).x, 17.0f);
        // New paths are closed, so this would be false had path_set_closed with 0 reached path 0.
        EXPECT_TRUE(kept->GetClosed());
        ASSERT_NE(Path_Data(int32_t(second)), nullptr);
        // Had the bad source been read as path 0, an assign would leave two points here and an
        // append three.
        EXPECT_EQ(Path_Data(int32_t(second))->GetPointCount(), 1);
        Path_Free();
    }

    // A text that reads as no number names no path either.
    const double path = Call("path_add").real;
    Call("path_add_point", {path, 1, 2, 100});
    // The test owns this string and releases it once both calls are done.
    RValue text = Fixture::String("abc");
    {
        ErrorCapture errors;
        CallValues("path_delete", {text});
        CallValues("path_delete_point", {Real(path), text});
    }
    RValueRelease(&text);
    ASSERT_TRUE(Path_Exists(int32_t(path)));
    // Read as 0, the text would have removed point 0, the only one.
    EXPECT_EQ(Path_Data(int32_t(path))->GetPointCount(), 1);
}

// A path that the valueOf of a later argument deletes is looked up once every argument is converted: the
// built-in then finds it missing and never reads or writes the freed one.
TEST_F(PathTable, APathDeletedByAnArgumentsConversionIsNotTouched)
{
    struct Case
    {
        const char* name;
        int32_t arguments;
        int32_t doomed; // the argument that deletes the path when converted
        double result;  // kNone: not checked
        const char* message;
    };
    constexpr double kNone = -1234;
    // Where a result is checked, -1 is the answer for a missing path. The point getters would
    // answer 0 for a missing point, so -1 also shows that the path lookup, not the point lookup,
    // failed.
    const Case cases[] = {
        {"path_get_time", 2, 1, -1, nullptr},        {"path_get_point_x", 2, 1, -1, nullptr},
        {"path_get_point_y", 2, 1, -1, nullptr},     {"path_get_point_speed", 2, 1, -1, nullptr},
        {"path_set_kind", 2, 1, kNone, nullptr},     {"path_set_precision", 2, 1, kNone, nullptr},
        {"path_insert_point", 5, 1, kNone, nullptr}, {"path_change_point", 5, 1, kNone, nullptr},
        {"path_delete_point", 2, 1, kNone, nullptr}, {"path_append", 2, 1, kNone, "Appending to non-existing path."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deleted slots are not reused, so each case works on two new indexes, 0 and 1, then 2 and
        // 3, and so on.
        const int32_t path = Path_Add();
        const int32_t other = Path_Add();
        Path_Data(path)->AddPoint(3, 4, 100);
        Path_Data(path)->AddPoint(30, 40, 100);
        Path_Data(other)->AddPoint(1, 1, 100);
        // Converting the object deletes the path and then yields a number that is itself valid:
        // point 0, or for path_append the living other path. The failure can then come only from
        // the deleted path, which is why the message expected is the one for the target and not
        // for the source.
        Fixture::ValueOfObject doom([path] { Path_Delete(path); }, c.name == std::string("path_append") ? other : 0);
        std::vector<RValue> args(size_t(c.arguments), Real(1));
        args[0] = Real(path);
        args[size_t(c.doomed)] = doom;
        Result r;
        std::string report;
        {
            ErrorCapture errors;
            r = CallValues(c.name, args);
            report = errors.Report();
        }
        // Shows that the built-in really converted the argument, and just once; without the
        // conversion the path would not have been deleted and the case would prove nothing.
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
        EXPECT_EQ(Path_Data(path), nullptr);
        if (c.result != kNone)
        {
            EXPECT_EQ(r.real, c.result);
        }
        if (c.message != nullptr)
            EXPECT_NE(report.find(c.message), std::string::npos) << report;
        else
            EXPECT_EQ(report, "");
    }
}

// A precision or kind beyond the 32-bit range is held by its own value: a precision of 1e10 is clamped to 8,
// not read as the lowest integer and stored as 0, and a kind of 2^32 + 1 is no kind and stores 0, not smooth.
TEST_F(PathTable, APrecisionOrKindBeyond32BitsIsTakenByItsOwnValue)
{
    struct Case
    {
        const char* setter;
        const char* getter;
        RValue value;
        double stored;
    };
    // The integers are chosen so that their low 32 bits look valid: both 2^32 + 3 and -2^32 + 3
    // would be cut to precision 3, but are clamped by their sign to 8 and 0. In the same way 2^32
    // + 1 would be cut to kind 1, smooth. A fraction within range loses its decimals: 5.7 is
    // stored as 5.
    const Case cases[] = {
        {"path_set_precision", "path_get_precision", Real(1e10), 8},
        {"path_set_precision", "path_get_precision", Real(-1e10), 0},
        {"path_set_precision", "path_get_precision", Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 3), 8},
        {"path_set_precision", "path_get_precision", Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32) + 3), 0},
        {"path_set_precision", "path_get_precision", Real(5.7), 5},
        {"path_set_kind", "path_get_kind", Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1), 0},
        {"path_set_kind", "path_get_kind", Real(4294967297.0), 0},
        {"path_set_kind", "path_get_kind", Real(1), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.setter << " " << c.value.Kind() << " " << c.value.val);
        const double p = Call("path_add").real;
        // Both values start out different from what the out-of-range cases expect, so a setter
        // that ignored the value would leave 4 or 1 and fail.
        Call("path_set_precision", {p, 4});
        Call("path_set_kind", {p, 1});
        CallValues(c.setter, {Real(p), c.value});
        EXPECT_EQ(Call(c.getter, {p}).real, c.stored);
    }
}
