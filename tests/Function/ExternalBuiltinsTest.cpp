// External library calls: a shared object in the game's folder is declared, called with reals and texts
// and freed; names that lead outside the game's folder, and declarations the rules refuse, are reported.
#include "Files/Base/RunConfig.h"
#include "Files/Extension/Extension.h"
#include "Files/Runtime/Paths.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class ExternalBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/externalXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        std::filesystem::copy_file("/lib/x86_64-linux-gnu/libm.so.6", m_Folder + "/mathlib.so");
        std::filesystem::copy_file("/lib/x86_64-linux-gnu/libc.so.6", m_Folder + "/textlib.so");
        m_SavedGameFile = g_pGameFile;
        m_GameFile = m_Folder + "/game.win";
        g_pGameFile = m_GameFile.data();
        Run_ResetGameDirectory();
    }
    void TearDown() override
    {
        External_FreeAll();
        g_pGameFile = m_SavedGameFile;
        Run_ResetGameDirectory();
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
    std::string m_GameFile;
    char* m_SavedGameFile = nullptr;
};
} // namespace

TEST_F(ExternalBuiltins, DeclaresCallsAndFreesALibraryInTheGameFolder)
{
    Str lib("mathlib.dll"), name("floor");
    const double id = Call("external_define", {lib, name, R(0), R(0), R(1), R(0)}).Real();
    ASSERT_GE(id, 0.0) << "a .dll name finds the .so of the same name";
    EXPECT_EQ(Call("external_call", {R(id), R(2.75)}).Real(), 2.0);
    EXPECT_EQ(Call("external_call1", {R(id), R(-1.5)}).Real(), -2.0);
    EXPECT_EQ(Call("external_call0", {R(id)}).Real(), 0.0) << "a call with the wrong count calls nothing";

    Str textLib("textlib.so"), getenvName("getenv"), variable("EXTERNAL_TEST_VALUE");
    setenv("EXTERNAL_TEST_VALUE", "hello", 1);
    const double text = Call("external_define1", {textLib, getenvName, R(1), R(1)}).Real();
    ASSERT_GE(text, 0.0);
    EXPECT_EQ(Call("external_call1", {R(text), variable}).Text(), "hello");

    Call("external_free", {Str((m_Folder + "/other.so").c_str())});
    EXPECT_EQ(Call("external_call", {R(id), R(2.75)}).Real(), 2.0) << "freeing another library leaves this one";
    Call("external_free", {Str((m_Folder + "/mathlib.dll").c_str())});
    EXPECT_EQ(Call("external_call", {R(id), R(2.75)}).Real(), 0.0) << "a freed library's functions return 0";
}

// An argument count given as a script object is converted once: the count checked against the arguments is
// the one whose kinds are read, so a second answer cannot send the declaration past the arguments given.
TEST_F(ExternalBuiltins, AnObjectArgumentCountIsConvertedOnce)
{
    int32_t runs = 0;
    Fixture::ValueOfObject count([&] { Fixture::ValueOfObject::SetAnswer(++runs == 1 ? 1 : 16); });
    Str lib("mathlib.so"), name("floor");
    const double id = Call("external_define", {lib, name, R(0), R(0), count, R(0)}).Real();
    EXPECT_EQ(runs, 1);
    ASSERT_GE(id, 0.0);
    EXPECT_EQ(Call("external_call", {R(id), R(2.75)}).Real(), 2.0);
}

TEST_F(ExternalBuiltins, RefusesLibrariesOutsideTheGameFolderAndBadDeclarations)
{
    ErrorCapture errors;
    struct Case
    {
        const char* dll;
        const char* why;
    };
    for (const Case& c : {Case{"/lib/x86_64-linux-gnu/libm.so.6", "an absolute path"},
                          Case{"../mathlib.so", "a path that climbs out"}, Case{"missing.so", "a missing file"}})
    {
        errors.Reset();
        Str lib(c.dll), name("floor");
        EXPECT_EQ(Call("external_define1", {lib, name, R(0), R(0)}).Real(), -1.0) << c.why;
        EXPECT_TRUE(errors.Reported("Error defining an external function.")) << c.why;
    }
    Str lib("mathlib.so"), name("floor");
    errors.Reset();
    Call("external_define", {lib, name, R(0), R(0), R(2), R(0)});
    EXPECT_TRUE(errors.Reported("Wrong number of arguments to external_define()"));
    // A count at the top of the integer range is compared without overflowing.
    errors.Reset();
    Call("external_define", {lib, name, R(0), R(0), R(2147483647.0)});
    EXPECT_TRUE(errors.Reported("Wrong number of arguments to external_define()"));
    errors.Reset();
    std::vector<RValue> many = {lib, name, R(0), R(0), R(17)};
    for (int i = 0; i < 17; ++i)
        many.push_back(R(0));
    Call("external_define", many);
    EXPECT_TRUE(errors.Reported("DLL functions can have at most 16 arguments"));
    errors.Reset();
    Call("external_define", {lib, name, R(0), R(0), R(5), R(0), R(0), R(1), R(0), R(0)});
    EXPECT_TRUE(errors.Reported("DLL functions with more than 4 arguments cannot have string arguments"));
    errors.Reset();
    Call("external_define", {lib, name, R(0), R(0), R(5), R(0), R(2), R(0), R(0), R(0)});
    EXPECT_TRUE(errors.Reported("DLL functions with more than 4 arguments cannot have string arguments"))
        << "a long declaration accepts kind 0 only";
}

// The save area holds what the game wrote or downloaded: a library there is refused also where the save area
// lies inside the game's folder or holds the game file itself (a game run from its save area), where it loaded
// as a library of the game's folder.
TEST_F(ExternalBuiltins, ALibraryInTheSaveAreaIsRefusedWhereverTheGameLies)
{
    ErrorCapture errors;
    std::filesystem::create_directory(m_Folder + "/save");
    std::filesystem::copy_file(m_Folder + "/mathlib.so", m_Folder + "/save/mathlib.so");
    struct Case
    {
        std::string saveArea;
        const char* dll;
        bool loads;
    };
    const Case cases[] = {
        {m_Folder + "/save/", "save/mathlib.so", false},
        {m_Folder + "/save/", "mathlib.so", true},
        {m_Folder + "/", "mathlib.so", false},
        {m_Folder, "mathlib.dll", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saveArea + " " + c.dll);
        Run_SetSaveDirectory(c.saveArea.c_str());
        errors.Reset();
        const double id = Call("external_define1", {Str(c.dll), Str("floor"), R(0), R(0)}).Real();
        EXPECT_EQ(id >= 0.0, c.loads) << id;
        EXPECT_EQ(errors.Reported("Error defining an external function."), !c.loads);
    }
    Run_SetSaveDirectory("");
}

// The fixed forms read their arguments at fixed places: called with fewer, they read nothing past the last
// one given.
TEST_F(ExternalBuiltins, FixedFormsGivenFewerArgumentsDeclareAndCallNothing)
{
    ErrorCapture errors;
    Str lib("mathlib.dll"), name("floor");
    const double id = Call("external_define1", {lib, name, R(0), R(0)}).Real();
    ASSERT_GE(id, 0.0);
    const double pair = Call("external_define2", {lib, Str("fmax"), R(0), R(0), R(0)}).Real();
    ASSERT_GE(pair, 0.0);
    EXPECT_EQ(Call("external_call2", {R(pair), R(2), R(5)}).Real(), 5.0);
    for (const auto& args : {std::vector<RValue>{R(id)}, std::vector<RValue>{}})
        EXPECT_EQ(Call("external_call1", args).Real(), 0.0) << args.size() << " arguments";
    EXPECT_EQ(Call("external_call2", {R(pair), R(2)}).Real(), 0.0);
    const int32_t defined = External_Count();
    for (const char* form : {"external_define1", "external_define4", "external_define6"})
    {
        errors.Reset();
        EXPECT_TRUE(Call(form, {lib, name}).Undefined()) << form;
        EXPECT_TRUE(errors.Reported("Wrong number of arguments to external_define()")) << form;
    }
    EXPECT_EQ(External_Count(), defined) << "nothing more is declared";
    Call("external_free", {});
    EXPECT_EQ(Call("external_call1", {R(id), R(-1.5)}).Real(), -2.0) << "external_free of nothing frees nothing";
}

// A function named by NaN, an infinity or a 64-bit integer past 32 bits is none: the fixed call forms call
// nothing and answer 0, where the first function declared was called.
TEST_F(ExternalBuiltins, AFunctionNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    Str lib("mathlib.dll"), name("floor");
    ASSERT_EQ(Call("external_define1", {lib, name, R(0), R(0)}).Real(), 0.0);
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t{1} << 32;
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), wide})
    {
        EXPECT_EQ(Call("external_call1", {bad, R(2.75)}).Real(), 0.0);
        EXPECT_EQ(Call("external_call", {bad, R(2.75)}).Real(), 0.0);
    }
    EXPECT_EQ(Call("external_call1", {R(0), R(2.75)}).Real(), 2.0);
}

// A count or kind given as NaN, an infinity, a real beyond the 32-bit range or a 64-bit integer past 32 bits is
// no count and no kind 0 or 1, where NaN was read as 0 and a 64-bit integer by its low bits: a count of
// 2^32 + 1 declared one argument, and a long declaration took a kind of 2^32 for a real.
TEST_F(ExternalBuiltins, CountsAndKindsThatAreNoWholeNumberOf32BitsAreNone)
{
    ErrorCapture errors;
    Str lib("mathlib.so"), name("floor");
    auto wide = [](int64_t v)
    {
        RValue r{};
        r.kind = VALUE_INT64;
        r.v64 = v;
        return r;
    };
    const int32_t defined = External_Count();
    for (const RValue& count : {R(std::nan("")), R(INFINITY), wide((int64_t{1} << 32) + 1)})
    {
        for (const auto& args : {std::vector<RValue>{lib, name, R(0), R(0), count},
                                 std::vector<RValue>{lib, name, R(0), R(0), count, R(0)}})
        {
            errors.Reset();
            EXPECT_TRUE(Call("external_define", args).Undefined()) << args.size();
            EXPECT_TRUE(errors.Reported("Wrong number of arguments to external_define()")) << args.size();
        }
    }
    errors.Reset();
    Call("external_define", {lib, name, R(0), R(0), R(5), R(0), R(0), wide(int64_t{1} << 32), R(0), R(0)});
    EXPECT_TRUE(errors.Reported("DLL functions with more than 4 arguments cannot have string arguments"));
    EXPECT_EQ(External_Count(), defined) << "nothing was declared";

    // external_define4 rounds its kinds: one that rounds to no 32-bit integer is a real, as is the result.
    for (const RValue& kind : {R(std::nan("")), R(-INFINITY), R(1e10), wide((int64_t{1} << 32) + 1)})
    {
        const double id = Call("external_define4", {lib, Str("fmax"), kind, kind, R(0), R(0), kind}).Real();
        ASSERT_GE(id, 0.0);
        EXPECT_EQ(Call("external_call4", {R(id), R(2), R(5), R(0), R(0)}).Real(), 5.0);
    }
}

// The game's variables reach the built-ins as bare copies: a number's conversion (a script object's valueOf)
// that frees the variable holding a library name, a function name or a text passed on leaves the built-in the
// text it was given, where it read the freed text (the library was then refused, or the function handed
// whatever had taken the text's place).
TEST_F(ExternalBuiltins, TextsFreedByANumbersConversionAreTheTextsGiven)
{
    setenv("EXTERNAL_TEST_VALUE", "hello", 1);
    Str textLib("textlib.so"), getenvName("getenv");
    {
        // external_define: the count, the result kind or a kind frees the library's name.
        for (int32_t freeing = 3; freeing <= 5; ++freeing)
        {
            Fixture::HeldText held;
            Fixture::ValueOfObject freer([&] { held.Free(); }, 1);
            std::vector<RValue> args = {held.Hold("textlib.so"), getenvName, R(0), R(1), R(1), R(1)};
            args[size_t(freeing)] = freer;
            const double id = Call("external_define", args).Real();
            ASSERT_GE(id, 0.0) << freeing;
            EXPECT_EQ(Call("external_call1", {R(id), Str("EXTERNAL_TEST_VALUE")}).Text(), "hello") << freeing;
        }
    }
    double id = -1;
    {
        // A fixed form: a kind frees the function's name.
        Fixture::HeldText held;
        Fixture::ValueOfObject freer([&] { held.Free(); }, 1);
        id = Call("external_define1", {textLib, held.Hold("getenv"), freer, R(1)}).Real();
        ASSERT_GE(id, 0.0);
    }
    for (const char* form : {"external_call", "external_call1"})
    {
        // The id frees the text passed on.
        Fixture::HeldText held;
        Fixture::ValueOfObject freer([&] { held.Free(); }, id);
        EXPECT_EQ(Call(form, {freer, held.Hold("EXTERNAL_TEST_VALUE")}).Text(), "hello") << form;
    }
}
