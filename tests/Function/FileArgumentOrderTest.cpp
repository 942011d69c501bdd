// The file and INI built-ins convert every argument before they look up the file they name: a script
// object's valueOf or toString, run by a conversion, may close that file, open another or free the variable
// that holds a name given beside it.
#include "Files/Base/RValue_Convert.h"
#include "Files/Function/Function_File.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/ValueOfObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A call through the table with borrowed arguments: the caller owns them (a held text's bare copy among them).
RValue CallBorrowed(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    RValue_SetUndefined(&result);
    if (id < 0) return result;
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

double RealOf(const char* name, std::vector<RValue> args)
{
    RValue result = CallBorrowed(name, std::move(args));
    const double value = result.Kind() == VALUE_REAL ? result.val : -999;
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    return value;
}

std::string TextOf(const char* name, std::vector<RValue> args)
{
    RValue result = CallBorrowed(name, std::move(args));
    const char* text = result.Kind() == VALUE_STRING ? RValueStringPtr(&result) : nullptr;
    std::string out = text != nullptr ? text : "<none>";
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    return out;
}

// While it lives, a script object's text form runs the action and answers the given text.
class ToStringHook
{
public:
    ToStringHook(std::function<void()> action, std::string text) : m_Saved(g_pObjectToString)
    {
        State() = {std::move(action), std::move(text)};
        g_pObjectToString = [](ZVObjectBase*, RValue* result)
        {
            if (State().action) State().action();
            ZVCreateString(result, State().text.c_str());
        };
    }
    ~ToStringHook()
    {
        g_pObjectToString = m_Saved;
        State() = {};
    }
    ToStringHook(const ToStringHook&) = delete;
    ToStringHook& operator=(const ToStringHook&) = delete;

private:
    struct Shared
    {
        std::function<void()> action;
        std::string text;
    };
    static Shared& State()
    {
        static Shared state;
        return state;
    }
    void (*m_Saved)(ZVObjectBase*, RValue*);
};

class FileArgumentOrder : public testing::Test
{
protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Code_Function_Find("file_bin_open", &id)) Function_File_Init();
        File_ResetTables();
        Fixture::ClearLastError();
    }
    void TearDown() override { File_ResetTables(); }

    static bool Reported(const char* text) { return Fixture::LastError().find(text) != std::string::npos; }
};
} // namespace

// A handle's file closed by the conversion of the value written or the place sought is not written: the
// built-in reports the file that is no longer open.
TEST_F(FileArgumentOrder, AFileClosedByTheConversionOfAValueIsNotWritten)
{
    Fixture::CSaveArea area;
    Fixture::HeldText name;
    const RValue given = name.Hold("closed.bin");
    const double h = RealOf("file_bin_open", {given, Fixture::Real(1)});
    ASSERT_GE(h, 1);
    {
        Fixture::ValueOfObject closing([&] { RealOf("file_bin_close", {Fixture::Real(h)}); }, 65);
        RealOf("file_bin_write_byte", {Fixture::Real(h), closing.v});
        EXPECT_TRUE(Reported("File is not opened.")) << Fixture::LastError();
    }
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "closed.bin"), "") << "closed with nothing written";

    const double s = RealOf("file_bin_open", {given, Fixture::Real(2)});
    ASSERT_GE(s, 1);
    Fixture::ClearLastError();
    {
        Fixture::ValueOfObject closing([&] { RealOf("file_bin_close", {Fixture::Real(s)}); }, 0);
        RealOf("file_bin_seek", {Fixture::Real(s), closing.v});
        EXPECT_TRUE(Reported("File is not opened.")) << Fixture::LastError();
    }

    const double t = RealOf("file_text_open_write", {name.Hold("closed.txt")});
    ASSERT_GE(t, 1);
    Fixture::ClearLastError();
    {
        Fixture::ValueOfObject closing([&] { RealOf("file_text_close", {Fixture::Real(t)}); }, 1.5);
        RealOf("file_text_write_real", {Fixture::Real(t), closing.v});
        EXPECT_TRUE(Reported("File not opened for writing.")) << Fixture::LastError();
    }
    {
        const double u = RealOf("file_text_open_write", {name.Hold("closed.txt")});
        ASSERT_GE(u, 1);
        Fixture::ClearLastError();
        Fixture::ValueOfObject object([] {}, 0);
        ToStringHook closing([&] { RealOf("file_text_close", {Fixture::Real(u)}); }, "late");
        RealOf("file_text_write_string", {Fixture::Real(u), object.v});
        EXPECT_TRUE(Reported("File not opened for writing.")) << Fixture::LastError();
    }
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "closed.txt"), "");

    RealOf("file_open_write", {name.Hold("older.txt")});
    Fixture::ClearLastError();
    {
        Fixture::ValueOfObject closing([&] { RealOf("file_close", {}); }, 2.5);
        RealOf("file_write_real", {closing.v});
        EXPECT_TRUE(Reported("File not opened for writing.")) << Fixture::LastError();
    }
    RealOf("file_open_write", {name.Hold("older.txt")});
    Fixture::ClearLastError();
    {
        Fixture::ValueOfObject object([] {}, 0);
        ToStringHook closing([&] { RealOf("file_close", {}); }, "late");
        RealOf("file_write_string", {object.v});
        EXPECT_TRUE(Reported("File not opened for writing.")) << Fixture::LastError();
    }
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "older.txt"), "");
}

// file_bin_close converts its handle once: the file it checks is open is the file it closes, though the
// handle's valueOf answers another number when asked again.
TEST_F(FileArgumentOrder, ABinaryCloseClosesTheHandleItChecked)
{
    Fixture::CSaveArea area;
    Fixture::HeldText name;
    const double first = RealOf("file_bin_open", {name.Hold("first.bin"), Fixture::Real(1)});
    const double second = RealOf("file_bin_open", {name.Hold("second.bin"), Fixture::Real(1)});
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    {
        Fixture::ValueOfObject shifting(
            [] {
                if (Fixture::ValueOfObject::Conversions() > 1) Fixture::ValueOfObject::SetAnswer(2);
            },
            1);
        RealOf("file_bin_close", {shifting.v});
    }
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "first.bin"), "") << "handle 1 is closed and saved";
    Fixture::ClearLastError();
    RealOf("file_bin_write_byte", {Fixture::Real(second), Fixture::Real('2')});
    EXPECT_EQ(Fixture::LastError(), "") << "handle 2 is still open";
    RealOf("file_bin_close", {Fixture::Real(second)});
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "second.bin"), "2");
}

// file_bin_open takes the name it was called with and a handle that its mode's conversion left free.
TEST_F(FileArgumentOrder, ABinaryFileOpensUnderItsOwnNameAndHandle)
{
    Fixture::CSaveArea area;
    Fixture::HeldText name;
    const RValue given = name.Hold("named.bin");
    double h = -1;
    {
        Fixture::ValueOfObject freeing([&] { name.Free(); }, 1);
        h = RealOf("file_bin_open", {given, freeing.v});
    }
    ASSERT_GE(h, 1);
    RealOf("file_bin_write_byte", {Fixture::Real(h), Fixture::Real(7)});
    RealOf("file_bin_close", {Fixture::Real(h)});
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "named.bin"), "\x07");

    Fixture::HeldText other;
    double inner = -1, outer = -1;
    {
        Fixture::ValueOfObject opening(
            [&] {
                inner = RealOf("file_bin_open", {other.Hold("inner.bin"), Fixture::Real(1)});
            },
            1);
        outer = RealOf("file_bin_open", {name.Hold("outer.bin"), opening.v});
    }
    ASSERT_GE(inner, 1);
    ASSERT_GE(outer, 1);
    EXPECT_NE(inner, outer);
    RealOf("file_bin_write_byte", {Fixture::Real(inner), Fixture::Real('i')});
    RealOf("file_bin_write_byte", {Fixture::Real(outer), Fixture::Real('o')});
    RealOf("file_bin_close", {Fixture::Real(inner)});
    RealOf("file_bin_close", {Fixture::Real(outer)});
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "inner.bin"), "i");
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "outer.bin"), "o");
}

// file_find_first searches with the mask it was called with, though the conversion of its attributes frees the
// variable holding it.
TEST_F(FileArgumentOrder, ASearchTakesTheMaskItWasCalledWith)
{
    Fixture::CSaveArea area;
    Fixture::CSaveArea::Write(area.save + "slot1.sav", "x");
    Fixture::HeldText mask;
    {
        const RValue given = mask.Hold("slot1.sav");
        Fixture::ValueOfObject freeing([&] { mask.Free(); }, 0);
        EXPECT_EQ(TextOf("file_find_first", {given, freeing.v}), "slot1.sav");
    }
    TextOf("file_find_close", {});
}

// The INI built-ins take their section and key as they were called, and work on the file that is current once
// every argument is converted.
TEST_F(FileArgumentOrder, IniBuiltinsConvertTheirArgumentsBeforeTheyTakeTheCurrentFile)
{
    Fixture::CSaveArea area;
    Fixture::HeldText section, key;
    {
        RealOf("ini_open", {section.Hold("held.ini")});
        const RValue given = section.Hold("game");
        Fixture::ValueOfObject freeing([&] { section.Free(); }, 4);
        RealOf("ini_write_real", {given, key.Hold("level"), freeing.v});
    }
    EXPECT_NE(TextOf("ini_close", {}).find("[game]\r\nlevel=\"4.000000\""), std::string::npos);

    RealOf("ini_open_from_string", {section.Hold("[game]\nlevel=9\n")});
    {
        const RValue s = section.Hold("game");
        const RValue k = key.Hold("level");
        Fixture::ValueOfObject freeing(
            [&]
            {
                section.Free();
                key.Free();
            },
            -1);
        EXPECT_EQ(RealOf("ini_read_real", {s, k, freeing.v}), 9);
    }

    // A conversion that closes the current file leaves none to work on: the built-in reports it.
    const auto closing = [] { TextOf("ini_close", {}); };
    {
        RealOf("ini_open_from_string", {section.Hold("[s]\nk=v\n")});
        Fixture::ClearLastError();
        Fixture::ValueOfObject value(closing, 1);
        RealOf("ini_write_real", {section.Hold("s"), key.Hold("k"), value.v});
        EXPECT_TRUE(Reported("Trying to read from undefined INI file")) << Fixture::LastError();
    }
    struct Case
    {
        const char* builtin;
        int32_t at; // the argument given as the object
        int32_t count;
        const char* message;
    };
    const Case cases[] = {
        {"ini_read_string", 0, 3, "Trying to read from undefined INI file"},
        {"ini_read_real", 1, 3, "Trying to read from undefined INI file"},
        {"ini_write_string", 1, 3, "Trying to read from undefined INI file"},
        {"ini_key_exists", 1, 2, "Trying to read from undefined INI file"},
        {"ini_section_exists", 0, 1, "Trying to read from undefined INI file"},
        {"ini_key_delete", 1, 2, "Trying to change undefined INI file"},
        {"ini_section_delete", 0, 1, "Trying to change undefined INI file"},
    };
    for (const Case& c : cases)
    {
        RealOf("ini_open_from_string", {section.Hold("[s]\nk=v\n")});
        Fixture::ClearLastError();
        Fixture::ValueOfObject object([] {}, 0);
        ToStringHook hook(closing, "s");
        std::vector<RValue> args = {section.Hold("s"), key.Hold("k"), Fixture::Real(0)};
        args.resize(size_t(c.count));
        args[size_t(c.at)] = object.v;
        TextOf(c.builtin, args);
        EXPECT_TRUE(Reported(c.message)) << c.builtin << ": " << Fixture::LastError();
    }

    // A file opened by the text's conversion is the one ini_open_from_string closes, saving it.
    RealOf("ini_open", {section.Hold("opened.ini")});
    RealOf("ini_write_string", {section.Hold("a"), key.Hold("b"), Fixture::Real(1)});
    TextOf("ini_close", {});
    {
        Fixture::ValueOfObject object([] {}, 0);
        ToStringHook opening(
            [&]
            {
                RealOf("ini_open", {section.Hold("opened.ini")});
                RealOf("ini_write_string", {section.Hold("a"), key.Hold("b"), Fixture::Real(2)});
            },
            "[x]\ny=z\n");
        RealOf("ini_open_from_string", {object.v});
    }
    EXPECT_EQ(TextOf("ini_read_string", {section.Hold("x"), key.Hold("y"), Fixture::Real(0)}), "z");
    EXPECT_EQ(Fixture::CSaveArea::Read(area.save + "opened.ini"), "[a]\r\nb=\"2\"\r\n");
}
