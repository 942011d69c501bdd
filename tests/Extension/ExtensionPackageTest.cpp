// Extension packages read from a container: lookups by name and id, calls, the tool's own package, the
// start functions, and a damaged chunk.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/Extension_Class.h"
#include "Platform/Random.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
Pack::ExtensionFunction Function(const char* name, int32_t id, const char* external, std::vector<uint32_t> args)
{
    Pack::ExtensionFunction f;
    f.name = name;
    f.id = id;
    f.externalName = external;
    f.argumentTypes = std::move(args);
    return f;
}

std::vector<uint8_t> PackageContainer(const char* initName)
{
    Pack::ExtensionFile library;
    library.fileName = "libexternal_fixture.so";
    library.kind = 1;
    library.initName = initName;
    // A function with a negative id is passed over by the lookup: the later package's function answers.
    library.functions = {Function("ext_add", 1, "fixture_add", {2, 2}), Function("ext_init", 3, "fixture_init", {}),
                         Function("ext_calls", 0, "fixture_calls", {}),
                         Function("ext_shadowed", -3, "fixture_add", {2, 2})};
    Pack::ExtensionPackage game;
    game.name = "pkg";
    game.files = {library};

    // The tool's own package is dropped whole: its ids and names do not count.
    Pack::ExtensionFile toolFile;
    toolFile.kind = 1;
    toolFile.fileName = "libexternal_fixture.so";
    toolFile.functions = {Function("tool_function", 50, "fixture_add", {2, 2})};
    Pack::ExtensionPackage tool;
    tool.internalName = "ZuvoWorks";
    tool.name = "tool";
    tool.files = {toolFile};

    Pack::ExtensionFile scriptFile;
    scriptFile.kind = 4;
    scriptFile.functions = {Function("ext_script", 2, "", {}), Function("ext_shadowed", 2, "", {})};
    Pack::ExtensionPackage scripts;
    scripts.name = "scripts";
    scripts.files = {scriptFile, std::nullopt};

    return Fixture::ExtensionContainer({game, std::nullopt, tool, scripts});
}

RValue Real(double v)
{
    RValue r;
    RValue_SetUndefined(&r);
    r.kind = VALUE_REAL;
    r.val = v;
    return r;
}

class ExtensionPackages : public ::testing::Test
{
protected:
    void Load(const char* initName = "")
    {
        m_Loaded = std::make_unique<Fixture::CLoadedContainer>(PackageContainer(initName));
        ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
        ASSERT_TRUE(Extension_Prepare());
    }
    void TearDown() override
    {
        Extension_Free();
        External_FreeAll();
        m_Loaded.reset();
    }
    double Calls()
    {
        RValue r = Real(-1);
        Extension_CallFunction(0, 0, nullptr, &r);
        return r.val;
    }
    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
};

TEST_F(ExtensionPackages, FunctionsAreFoundByNameAndCalledById)
{
    Load();
    ASSERT_EQ(Extension_PackageCount(), 4);
    EXPECT_EQ(Extension_GetPackage(1), nullptr) << "an empty slot stays empty";
    EXPECT_EQ(Extension_GetPackage(2), nullptr) << "the tool's own package is dropped";
    EXPECT_EQ(Extension_FindFunction("ext_add"), 1);
    EXPECT_EQ(Extension_FindFunction("tool_function"), -1);
    EXPECT_EQ(Extension_FindFunction("missing"), -1);
    EXPECT_EQ(Extension_FindFunction("ext_shadowed"), 2) << "a negative id does not end the search";

    RValue args[] = {Real(20), Real(22)};
    RValue r = Real(0);
    EXPECT_TRUE(Extension_CallFunction(1, 2, args, &r));
    EXPECT_EQ(r.val, 42);
    r = Real(0);
    EXPECT_TRUE(Extension_CallById(500001, 2, args, &r));
    EXPECT_EQ(r.val, 42);
}

// Compiled code calls what its built-in record resolved to: an extension function's name gives its global id.
TEST_F(ExtensionPackages, CompiledCodeCallsAnExtensionFunctionThroughItsRecord)
{
    Load();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("ext_add", &id));
    EXPECT_EQ(id, 500001);
    RValue twenty = Real(20), twentyTwo = Real(22);
    RValue* arguments[] = {&twenty, &twentyTwo};
    RValue r = Real(0);
    ZVCallBuiltin(nullptr, nullptr, &r, 2, id, arguments);
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 42);
    // An id past the package's table calls nothing and answers real 0.
    r = Real(5);
    ZVCallBuiltin(nullptr, nullptr, &r, 2, 500099, arguments);
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 0);
}

TEST_F(ExtensionPackages, CallsThatCannotRunReportFailureAndLeaveTheResult)
{
    Load();
    RValue args[] = {Real(1), Real(2)};
    // Ids outside 0 to the highest kept id (3: the tool's 50 does not count).
    for (int32_t id : {-1, 4, 50})
    {
        RValue r = Real(77);
        EXPECT_FALSE(Extension_CallFunction(id, 2, args, &r)) << id;
        EXPECT_EQ(r.val, 77) << id;
    }
    // A function of a script-dispatch file has nothing this runner can call: failure, not a silent success.
    RValue r = Real(77);
    EXPECT_FALSE(Extension_CallFunction(2, 0, nullptr, &r));
    EXPECT_EQ(r.val, 77);
}

TEST_F(ExtensionPackages, StartFunctionThatIsAnExtensionFunctionRuns)
{
    Load("ext_init");
    const double before = Calls();
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(Calls(), before + 1000);
    EXPECT_TRUE(Extension_Finalise()) << "no end function is named";
}

TEST_F(ExtensionPackages, MissingStartFunctionIsFatal)
{
    Load("nowhere_init");
    const Fixture::ChildResult child = Fixture::RunChild(
        []
        {
            const bool ok = Extension_Initialise();
            std::printf("\nresult %d\n", ok ? 1 : 0);
            std::fflush(stdout);
        });
    EXPECT_NE(child.out.find("Could not locate initialization function nowhere_init"), std::string::npos) << child.out;
    EXPECT_EQ(child.out.find("result 1"), std::string::npos) << child.out;
}

// Ids are the container's: a huge one takes no room by its size, and one that cannot become a function id
// is not found by name.
TEST(ExtensionChunk, HugeIdsAreKeysNotSizes)
{
    Pack::ExtensionFile library;
    library.fileName = "libexternal_fixture.so";
    library.kind = 1;
    library.functions = {Function("ext_far", 2000000000, "fixture_add", {2, 2}),
                         Function("ext_beyond", INT32_MAX, "fixture_add", {2, 2})};
    Pack::ExtensionPackage package;
    package.name = "pkg";
    package.files = {library};
    Fixture::CLoadedContainer loaded(Fixture::ExtensionContainer({package}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_FindFunction("ext_far"), 2000000000);
    EXPECT_EQ(Extension_FindFunction("ext_beyond"), -1);
    RValue args[] = {Real(20), Real(22)};
    RValue r = Real(0);
    EXPECT_TRUE(Extension_CallById(2000500000, 2, args, &r));
    EXPECT_EQ(r.val, 42);
    Extension_Free();
}

TEST(ExtensionChunk, DamagedRecordsAreReportedNotFollowed)
{
    std::vector<uint8_t> bytes = PackageContainer("");
    // Point the first package slot far outside the container.
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "EXTN", 4) == 0)
        {
            const uint32_t far = 0x7FFFFFF0u;
            std::memcpy(&bytes[at + 12], &far, 4);
            break;
        }
        at += 8 + size;
    }
    Fixture::CLoadedContainer loaded(bytes);
    EXPECT_FALSE(loaded.fullPass);
    EXPECT_NE(loaded.log.find("extension package 0 lies outside the container"), std::string::npos) << loaded.log;
    Extension_Free();
}
} // namespace

namespace
{
// A function record whose argument count is negative has no argument types: the game loads and the function
// stays unbound, where the whole container was refused as a package lying outside it.
TEST(ExtensionChunk, ANegativeArgumentCountLeavesTheFunctionUnbound)
{
    constexpr int32_t kMarkedId = 0x2EED;
    Pack::ExtensionFile library;
    library.fileName = "libexternal_fixture.so";
    library.kind = 1;
    library.functions = {Function("ext_negative", kMarkedId, "fixture_calls", {}),
                         Function("ext_add", 1, "fixture_add", {2, 2})};
    Pack::ExtensionPackage package;
    package.name = "pkg";
    package.files = {library};
    std::vector<uint8_t> bytes = Fixture::ExtensionContainer({package});
    // The record: name, id, convention (12), return type (2), external name, argument count.
    const uint32_t pattern[] = {uint32_t(kMarkedId), 12, 2};
    bool patched = false;
    for (size_t at = 0; at + sizeof pattern + 8 <= bytes.size() && !patched; ++at)
        if (std::memcmp(&bytes[at], pattern, sizeof pattern) == 0)
        {
            const int32_t negative = -1;
            std::memcpy(&bytes[at + sizeof pattern + 4], &negative, 4);
            patched = true;
        }
    ASSERT_TRUE(patched);
    Fixture::CLoadedContainer loaded(bytes);
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_GetPackage(0)->GetFile(0)->GetFunction(0)->GetArgumentCount(), -1);
    EXPECT_EQ(Extension_FindFunction("ext_negative"), kMarkedId);
    RValue r = Real(5);
    EXPECT_TRUE(Extension_CallFunction(kMarkedId, 0, nullptr, &r));
    EXPECT_EQ(r.val, 0) << "unbound";
    RValue args[] = {Real(20), Real(22)};
    EXPECT_TRUE(Extension_CallFunction(1, 2, args, &r));
    EXPECT_EQ(r.val, 42) << "the rest of the package is read";
    Extension_Free();
}
} // namespace

namespace
{
// A new package's placeholder name takes a number from the engine's generator, the one the game's random
// built-ins read: a game that never seeds it sees the numbers that follow one draw per package.
TEST(ExtensionChunk, EachPackageReadTakesOneNumberOfTheGamesGenerator)
{
    auto container = [](size_t packages)
    {
        Pack::ExtensionPackage package;
        package.name = "pkg";
        return Fixture::ExtensionContainer(std::vector<std::optional<Pack::ExtensionPackage>>(packages, package));
    };
    auto nextAfterLoading = [&](size_t packages)
    {
        Random_Seed(7);
        Fixture::CLoadedContainer loaded(container(packages));
        EXPECT_TRUE(loaded.fullPass) << loaded.log;
        const uint32_t next = Random_Next();
        Extension_Free();
        return next;
    };
    const uint32_t withNone = nextAfterLoading(0);
    Random_Seed(7);
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 4; ++i)
        numbers.push_back(Random_Next());
    const size_t drawnByOthers = size_t(std::find(numbers.begin(), numbers.end(), withNone) - numbers.begin());
    ASSERT_LT(drawnByOthers, 2u);
    EXPECT_EQ(nextAfterLoading(2), numbers[drawnByOthers + 2]);
}
} // namespace

namespace
{
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

void SetU32At(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    std::memcpy(&bytes[at], &v, 4);
}

// Where the EXTN chunk's data begins.
size_t ExtensionData(const std::vector<uint8_t>& bytes)
{
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + U32At(bytes, at + 4))
        if (std::memcmp(&bytes[at], "EXTN", 4) == 0) return at + 8;
    return 0;
}

// Records and texts reached through offsets may be shared: package slots that all name one package, or
// function records that all name one long text. What the reader makes of them is bounded by the container's
// size, where each share was read again and the copies outgrew any memory (a container of 1 MB asked for
// some 20 GB).
TEST(ExtensionChunk, SharedRecordsAndTextsCannotMultiplyWhatIsRead)
{
    auto withSharedPackages = []
    {
        Pack::ExtensionFile file;
        file.kind = 2;
        for (int32_t k = 0; k < 1000; ++k)
            file.functions.push_back(Function("f", k, "", {}));
        Pack::ExtensionPackage package;
        package.name = "pkg";
        package.files = {file};
        constexpr size_t kSlots = 100000;
        std::vector<std::optional<Pack::ExtensionPackage>> packages(kSlots);
        packages[0] = package;
        std::vector<uint8_t> bytes = Fixture::ExtensionContainer(packages);
        const size_t data = ExtensionData(bytes);
        for (size_t i = 1; i < kSlots; ++i)
            SetU32At(bytes, data + 4 + 4 * i, U32At(bytes, data + 4));
        return bytes;
    };
    auto withSharedText = []
    {
        Pack::ExtensionFile file;
        file.kind = 2;
        file.functions.push_back(Function(std::string(1 << 20, 'n').c_str(), 0, "", {}));
        for (int32_t k = 1; k < 20000; ++k)
            file.functions.push_back(Function("f", k, "", {}));
        Pack::ExtensionPackage package;
        package.name = "pkg";
        package.files = {file};
        std::vector<uint8_t> bytes = Fixture::ExtensionContainer({package});
        // Every function record takes the first one's name.
        const size_t fileRecord = U32At(bytes, U32At(bytes, ExtensionData(bytes) + 4) + 16);
        const size_t functions = fileRecord + 20;
        const uint32_t longName = U32At(bytes, U32At(bytes, functions));
        for (size_t k = 1; k < 20000; ++k)
            SetU32At(bytes, U32At(bytes, functions + 4 * k), longName);
        return bytes;
    };
    const std::pair<const char*, std::vector<uint8_t> (*)()> cases[] = {{"shared packages", withSharedPackages},
                                                                        {"shared text", withSharedText}};
    for (const auto& [what, make] : cases)
    {
        SCOPED_TRACE(what);
        const std::vector<uint8_t> bytes = make();
        const Fixture::ChildResult child = Fixture::RunChild(
            [&]
            {
                alarm(60);
#if !defined(__SANITIZE_ADDRESS__)
                // Far more than the bounded reader needs; an unbounded one runs out of it at once.
                size_t pages = 0;
                if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
                {
                    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
                    std::fclose(statm);
                }
                const rlim_t most = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
                const rlimit limit{most, most};
                setrlimit(RLIMIT_AS, &limit);
#endif
                Fixture::CLoadedContainer loaded(bytes);
                std::printf("\nfull pass %d\n%s\n", loaded.fullPass ? 1 : 0, loaded.log.c_str());
                std::fflush(stdout);
                Extension_Free();
            });
        EXPECT_FALSE(child.signalled) << child.out.substr(0, 2000);
        EXPECT_EQ(child.exitCode, 0) << child.out.substr(0, 2000);
        EXPECT_NE(child.out.find("full pass 0"), std::string::npos) << child.out.substr(0, 2000);
        EXPECT_NE(child.out.find("more than their container"), std::string::npos) << child.out.substr(0, 2000);
    }
}

// Every function name the code chunk resolves is looked up among the extension functions first, built-ins'
// names included: they are found through an index made when the packages are read (a walk over a million
// function slots took 10 ms a name), and the index answers as the walk in package, file and function order does.
TEST(ExtensionChunk, ALookupByNameAnswersAsAWalkOverEveryFunctionWould)
{
    constexpr size_t kSlots = 1000000;
    Pack::ExtensionFile file;
    file.kind = 2;
    file.functions = {Function("ext_first", 1, "", {}), Function("ext_twice", 2, "", {}),
                      Function("ext_twice", 3, "", {}), Function("ext_negative", -1, "", {})};
    Pack::ExtensionFile last;
    last.kind = 2;
    last.functions = {Function("ext_last", 4, "", {}), Function("ext_negative", 5, "", {})};
    Pack::ExtensionPackage package, second;
    package.name = "pkg";
    package.files = {file};
    second.name = "second";
    second.files = {last};
    std::vector<uint8_t> bytes = Fixture::ExtensionContainer({package, second});
    // The first file moves into a chunk of its own at the end, where its list grows to a million slots: the
    // slots past its four functions stay empty functions.
    const size_t slot = U32At(bytes, ExtensionData(bytes) + 4) + 16;
    const size_t fileRecord = U32At(bytes, slot);
    std::vector<uint8_t> record(bytes.begin() + long(fileRecord), bytes.begin() + long(fileRecord) + 20 + 16);
    record.resize(20 + 4 * kSlots, 0);
    SetU32At(record, 16, uint32_t(kSlots));
    const uint32_t chunk = uint32_t(bytes.size());
    bytes.resize(chunk + 8);
    std::memcpy(&bytes[chunk], "HELP", 4);
    SetU32At(bytes, chunk + 4, uint32_t(record.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
    SetU32At(bytes, 4, uint32_t(bytes.size() - 8));
    SetU32At(bytes, slot, chunk + 8);
    Fixture::CLoadedContainer loaded(bytes);
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    ASSERT_EQ(Extension_GetPackage(0)->GetFile(0)->GetFunctionCount(), int32_t(kSlots));

    // The answers are those of a walk in package, file and function order.
    EXPECT_EQ(Extension_FindFunction("ext_first"), 1);
    EXPECT_EQ(Extension_FindFunction("ext_twice"), 2) << "the first of a name";
    EXPECT_EQ(Extension_FindFunction("ext_last"), 4) << "a later package";
    EXPECT_EQ(Extension_FindFunction("ext_negative"), 5) << "a negative id passes the name to the next package";
    EXPECT_EQ(Extension_FindFunction("draw_sprite"), -1) << "a name no package holds";
    Extension_Free();
    EXPECT_EQ(Extension_FindFunction("ext_first"), -1) << "the index goes with the packages";
}
} // namespace

namespace
{
// A start function that is an extension function is the package's first function of that name, in file and
// function order: here the first file's, which runs the library's start function, not the second's.
TEST(ExtensionChunk, AStartFunctionIsThePackagesFirstFunctionOfItsName)
{
    Pack::ExtensionFile first, second;
    first.fileName = second.fileName = "libexternal_fixture.so";
    first.kind = second.kind = 1;
    first.initName = "ext_start";
    first.functions = {Function("ext_calls", 0, "fixture_calls", {}), Function("ext_start", 1, "fixture_init", {})};
    second.functions = {Function("ext_start", 2, "fixture_add", {2, 2})};
    Pack::ExtensionPackage package;
    package.name = "pkg";
    package.files = {first, second};
    Fixture::CLoadedContainer loaded(Fixture::ExtensionContainer({package}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    ASSERT_TRUE(Extension_Prepare());
    auto calls = [] {
        RValue r = Real(-1);
        Extension_CallFunction(0, 0, nullptr, &r);
        return r.val;
    };
    const double before = calls();
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(calls(), before + 1000);
    Extension_Free();
}
} // namespace
