// External functions of shared libraries: definition, the call shapes, freeing, suppression, and where a
// library may be loaded from.
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kLibrary = "libexternal_fixture.so";

RValue Real(double v)
{
    RValue r;
    RValue_SetUndefined(&r);
    r.kind = VALUE_REAL;
    r.val = v;
    return r;
}

struct Text
{
    RValue value;
    explicit Text(const char* text)
    {
        RValue_SetUndefined(&value);
        ZVCreateString(&value, text);
    }
    ~Text() { RValueRelease(&value); }
};

class External : public ::testing::Test
{
protected:
    void TearDown() override
    {
        External_SetCallsSuppressed(false);
        External_FreeAll();
    }
    int32_t Define(const char* name, std::vector<int32_t> kinds, int32_t result = 0)
    {
        return External_Define(kLibrary, name, 0, static_cast<int32_t>(kinds.size()), kinds.data(), result);
    }
    double Calls()
    {
        const int32_t counter = Define("fixture_calls", {});
        RValue r = Real(-1);
        External_Call(counter, 0, nullptr, &r);
        return r.val;
    }
};

TEST_F(External, EachCallShapePassesItsArgumentsInOrder)
{
    RValue r;
    RValue_SetUndefined(&r);

    const int32_t add = Define("fixture_add", {0, 0});
    ASSERT_GE(add, 0);
    RValue two[] = {Real(2.5), Real(4)};
    External_Call(add, 2, two, &r);
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.val, 6.5);

    const int32_t five = Define("fixture_five", {0, 0, 0, 0, 0});
    ASSERT_GE(five, 0);
    RValue reals[] = {Real(1), Real(10), Real(100), Real(1000), Real(10000)};
    External_Call(five, 5, reals, &r);
    EXPECT_EQ(r.val, 1 + 20 + 300 + 4000 + 50000);

    const int32_t join = Define("fixture_join", {1, 0, 1}, 1);
    ASSERT_GE(join, 0);
    Text left("left-"), right("-right");
    RValue mixed[] = {left.value, Real(7), right.value};
    External_Call(join, 3, mixed, &r);
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&r), "left-7-right");

    // A string argument given a real passes a null pointer.
    const int32_t length = Define("fixture_length", {1});
    RValue notText[] = {Real(3)};
    External_Call(length, 1, notText, &r);
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.val, -1);

    // A null text result is a string value without text.
    const int32_t none = Define("fixture_null", {}, 1);
    External_Call(none, 0, nullptr, &r);
    EXPECT_EQ(r.Kind(), VALUE_STRING);
    RValueRelease(&r);
}

TEST_F(External, RefusedDefinitionsAndUnusableCallsAnswerRealZero)
{
    EXPECT_EQ(Define("fixture_five", {0, 0, 0, 1, 0}), -1) << "more than four arguments must all be reals";
    EXPECT_EQ(Define("fixture_add", std::vector<int32_t>(17, 0)), -1) << "at most sixteen arguments";
    EXPECT_EQ(Define("no_such_function", {}), -1);

    const int32_t add = Define("fixture_add", {0, 0});
    const double before = Calls();
    RValue one[] = {Real(1), Real(2), Real(3)};
    RValue r = Real(9);
    External_Call(add, 1, one, &r);
    EXPECT_EQ(r.val, 0) << "one argument fewer than defined";
    External_Call(add, 3, one, &r);
    EXPECT_EQ(r.val, 0) << "one argument more than defined";
    External_Call(12345, 2, one, &r);
    EXPECT_EQ(r.val, 0) << "an index that was never defined";
    EXPECT_EQ(Calls(), before) << "nothing was called";
}

// A function is looked up among the library's own exports only: one of a library it depends on (the C
// library's getpid, malloc, exit) is missing, where it was bound and called as the library's function.
TEST_F(External, AFunctionOnlyALibraryBelowItExportsIsMissing)
{
    for (const char* name : {"getpid", "malloc", "exit"})
        EXPECT_EQ(Define(name, {}), -1) << name;
    EXPECT_GE(Define("fixture_calls", {}), 0) << "the library's own functions are found";
}

TEST_F(External, FreeingALibraryUnbindsItsFunctionsUntilDefinedAgain)
{
    const int32_t add = Define("fixture_add", {0, 0});
    RValue args[] = {Real(1), Real(2)};
    RValue r = Real(0);
    External_Call(add, 2, args, &r);
    ASSERT_EQ(r.val, 3);
    External_Free(kLibrary);
    External_Call(add, 2, args, &r);
    EXPECT_EQ(r.val, 0);
    const int32_t again = Define("fixture_add", {0, 0});
    ASSERT_GE(again, 0);
    External_Call(again, 2, args, &r);
    EXPECT_EQ(r.val, 3);
    External_Call(add, 2, args, &r);
    EXPECT_EQ(r.val, 0) << "a definition made before the free stays unbound when the library loads again";
    External_Free(kLibrary);
    External_Free(kLibrary);
    External_Call(again, 2, args, &r);
    EXPECT_EQ(r.val, 0) << "freed twice";
    const int32_t third = Define("fixture_add", {0, 0});
    External_Call(third, 2, args, &r);
    EXPECT_EQ(r.val, 3) << "and loaded again after";
}

TEST_F(External, SuppressedCallsNeverReachTheLibrary)
{
    // Suppressed directly, and by "-ext" on the command line; definitions still load and register.
    bool* const switches[] = {nullptr, &g_NoExternalCalls};
    for (bool* commandLine : switches)
    {
        SCOPED_TRACE(commandLine != nullptr ? "-ext" : "suppressed");
        const double before = Calls();
        if (commandLine != nullptr)
            *commandLine = true;
        else
            External_SetCallsSuppressed(true);
        ASSERT_GE(Define("fixture_RegisterCallbacks", {}), 0);
        const int32_t add = Define("fixture_add", {0, 0});
        ASSERT_GE(add, 0);
        RValue args[] = {Real(1), Real(2)};
        RValue r = Real(9);
        External_Call(add, 2, args, &r);
        EXPECT_EQ(r.val, 0);
        g_NoExternalCalls = false;
        External_SetCallsSuppressed(false);
        EXPECT_EQ(Calls(), before + 100) << "the registration ran, the call did not";
    }
}

TEST_F(External, RegisterCallbacksRunsWhenDefined)
{
    const double before = Calls();
    ASSERT_GE(Define("fixture_RegisterCallbacks", {}), 0);
    EXPECT_EQ(Calls(), before + 100);
}

// Libraries load only from the program's own folder: never by a bare system name, from another folder, or
// through a path that climbs out of the folder. Each such library, and one that is in no folder, is a library
// that does not load, with the console line of one.
TEST_F(External, LibrariesOutsideTheProgramFolderAreRefused)
{
    const std::string outside = testing::TempDir() + "libexternal_copy.so";
    std::filesystem::copy_file(Fixture::BuildFolder() + "/tests/" + kLibrary, outside,
                               std::filesystem::copy_options::overwrite_existing);
    const int32_t none[1] = {0};
    const std::string climbing = "../tests/" + std::string(kLibrary);
    for (const std::string& library : {outside, std::string("libm.so.6"),
                                       std::string("/lib/x86_64-linux-gnu/libm.so.6"), std::string("libnowhere.so")})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(External_Define(library.c_str(), "fixture_calls", 0, 0, none, 0), -1) << library;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("LoadLibraryA failed with error code 126\n"), std::string::npos) << out;
        EXPECT_NE(out.find("refused"), std::string::npos) << out;
    }
    // Inside the folder, by absolute path or by a path that only seems to climb, it loads.
    const std::string inside = std::filesystem::canonical(Fixture::BuildFolder() + "/tests/" + kLibrary).string();
    EXPECT_GE(External_Define(inside.c_str(), "fixture_calls", 0, 0, none, 0), 0);
    EXPECT_GE(External_Define(climbing.c_str(), "fixture_calls", 0, 0, none, 0), 0);
    std::filesystem::remove(outside);
}
} // namespace

namespace
{
// A real argument given a 32- or 64-bit integer (as bytecode passes a whole-number literal) passes its value,
// where the integer's bits were passed as a real: 2 and 4 added up to a number of about 3e-323.
TEST_F(External, AnIntegerGivenForARealPassesItsValue)
{
    const int32_t add = Define("fixture_add", {0, 0});
    ASSERT_GE(add, 0);
    RValue args[2];
    args[0].v64 = 2;
    args[0].flags = 0;
    args[0].kind = VALUE_INT32;
    args[1].v64 = int64_t{1} << 40;
    args[1].flags = 0;
    args[1].kind = VALUE_INT64;
    RValue r = Real(0);
    External_Call(add, 2, args, &r);
    EXPECT_EQ(r.val, 2.0 + double(int64_t{1} << 40));
}
} // namespace

namespace
{
// A name in the program's folder that is no library file (a text file, a folder, a FIFO planted there) is
// refused as a library that does not load; a FIFO without a writer left the loader waiting for good.
TEST_F(External, ANameThatIsNoLibraryFileIsRefusedAtOnce)
{
    const std::string folder = Fixture::BuildFolder() + "/tests/";
    const std::string stem = "libnot_a_library_" + std::to_string(getpid());
    const std::string text = stem + "_text.so", directory = stem + "_folder.so", fifo = stem + "_fifo.so";
    {
        std::FILE* f = std::fopen((folder + text).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not ELF\n", f);
        std::fclose(f);
    }
    std::filesystem::create_directory(folder + directory);
    ASSERT_EQ(mkfifo((folder + fifo).c_str(), 0600), 0);
    for (const std::string& name : {text, directory, fifo})
    {
        SCOPED_TRACE(name);
        const Fixture::ChildResult child = Fixture::RunChild(
            [&]
            {
                alarm(5);
                const int32_t none[1] = {0};
                std::printf("\nresult %d\n", External_Define(name.c_str(), "fixture_calls", 0, 0, none, 0));
                std::fflush(stdout);
            });
        EXPECT_FALSE(child.signalled) << "the definition did not come back";
        EXPECT_NE(child.out.find("result -1"), std::string::npos) << child.out;
        EXPECT_NE(child.out.find("LoadLibraryA failed with error code"), std::string::npos) << child.out;
    }
    for (const std::string& name : {text, directory, fifo})
        std::filesystem::remove(folder + name);
}
} // namespace

namespace
{
// A name the library exports for data (a variable, a constant table) is no function: defining it fails as a
// name the library lacks, where it was bound and its call jumped into the data and killed the process.
TEST_F(External, ANameOfExportedDataIsNoFunction)
{
    for (const char* name : {"fixture_data", "fixture_text"})
    {
        SCOPED_TRACE(name);
        const Fixture::ChildResult child = Fixture::RunChild(
            [&]
            {
                const int32_t none[1] = {0};
                const int32_t id = External_Define(kLibrary, name, 0, 0, none, 0);
                RValue r = Real(9);
                External_Call(id, 0, nullptr, &r);
                std::printf("\nresult %d %g\n", id, r.val);
                std::fflush(stdout);
            });
        EXPECT_FALSE(child.signalled) << "the call jumped into data";
        EXPECT_NE(child.out.find("result -1 0"), std::string::npos) << child.out;
    }
    EXPECT_GE(Define("fixture_add", {0, 0}), 0) << "the library's functions are still found";
}
} // namespace

namespace
{
// A library given the runner's callbacks makes a map, fills it and posts it as an asynchronous event: the map
// holds what it added, each add answers whether it added (a key already there, or a map that does not exist,
// is not added), and the map goes with its event.
TEST_F(External, ALibraryFillsAndPostsAMapThroughItsCallbacks)
{
    ASSERT_GE(Define("fixture_RegisterCallbacks", {}), 0);
    const int32_t post = Define("fixture_post_map", {0});
    const int32_t added = Define("fixture_added", {});
    ASSERT_GE(post, 0);
    RValue event[] = {Real(75)};
    RValue r = Real(-1);
    External_Call(post, 1, event, &r);
    const int32_t map = int32_t(r.val);
    CDS_Map* made = DsMap_FromIndex(map);
    EXPECT_NE(made, nullptr);
    auto text = [&](const char* key) {
        const RValue* v = made != nullptr ? made->FindCString(key) : nullptr;
        const char* t = v != nullptr ? RValueStringPtr(v) : nullptr;
        return std::string(t != nullptr ? t : "<none>");
    };
    auto real = [&](const char* key) {
        const RValue* v = made != nullptr ? made->FindCString(key) : nullptr;
        return v != nullptr && v->Kind() == VALUE_REAL ? v->val : -1.0;
    };
    EXPECT_EQ(real("real"), 1.5);
    EXPECT_EQ(text("text"), "made");
    EXPECT_EQ(real("added"), 2.0);
    EXPECT_EQ(text("named"), "given");
    External_Call(added, 0, nullptr, &r);
    EXPECT_EQ(r.val, 1 + 2) << "the first two adds added; the key already there and the missing map did not";
    Event_DispatchAsync();
    EXPECT_EQ(DsMap_FromIndex(map), nullptr) << "the map goes with its event";
}
} // namespace
