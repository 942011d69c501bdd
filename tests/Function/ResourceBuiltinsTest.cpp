// The object, font, script, sound and name-lookup built-ins on resources made at run time, and the report
// of a script run that failed while errors were held back.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Object/Object_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Console.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/TestLink.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class ResourceBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            Function_Resource_Init();
            return true;
        }();
        (void)registered;
        Object_ClearAll();
        Object_Init();
    }
    void TearDown() override { Object_ClearAll(); }
};
} // namespace

TEST_F(ResourceBuiltins, ObjectsParentsAndFlags)
{
    const double a = Call("object_add", {}).Real();
    const double b = Call("object_add", {}).Real();
    const double c = Call("object_add", {}).Real();
    Call("object_set_parent", {R(b), R(a)});
    Call("object_set_parent", {R(c), R(b)});
    EXPECT_EQ(Call("object_get_parent", {R(c)}).Real(), b);
    EXPECT_EQ(Call("object_is_ancestor", {R(c), R(a)}).Real(), 1.0);
    EXPECT_EQ(Call("object_is_ancestor", {R(a), R(c)}).Real(), 0.0);
    EXPECT_EQ(Call("object_is_ancestor", {R(a), R(-1)}).Real(), 1.0) << "every chain ends in -1";

    ErrorCapture errors;
    Call("object_set_parent", {R(a), R(a)});
    EXPECT_FALSE(errors.Raised()) << "an object as its own parent changes nothing and reports nothing";
    Call("object_set_parent", {R(a), R(c)});
    EXPECT_TRUE(errors.Reported("Creating a cycle in the parent relation."));
    EXPECT_EQ(Call("object_get_parent", {R(a)}).Real(), -1.0);
    errors.Reset();
    Call("object_set_parent", {R(a), R(999)});
    EXPECT_TRUE(errors.Reported("Setting a non-existing parent."));

    Call("object_set_solid", {R(a), R(1)});
    Call("object_set_depth", {R(a), R(-40)});
    EXPECT_EQ(Call("object_get_solid", {R(a)}).Real(), 1.0);
    EXPECT_EQ(Call("object_get_visible", {R(a)}).Real() , Call("object_get_visible", {R(b)}).Real());
    EXPECT_EQ(Call("object_get_depth", {R(a)}).Real(), -40.0);
    EXPECT_EQ(Call("object_get_depth", {R(999)}).Real(), -1.0);

    const std::string name = Call("object_get_name", {R(b)}).Text();
    Str text(name.c_str());
    EXPECT_EQ(Call("asset_get_type", {text}).Real(), 0.0);
    EXPECT_EQ(Call("asset_get_index", {text}).Real(), b);
    Str nothing("no_such_asset");
    EXPECT_EQ(Call("asset_get_type", {nothing}).Real(), -1.0);

    errors.Reset();
    EXPECT_EQ(Call("object_delete", {R(b)}).Real(), 1.0);
    EXPECT_EQ(Call("object_delete", {R(b)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to delete non-existing object."));
}

TEST_F(ResourceBuiltins, MissingScriptsAndSounds)
{
    {
        ErrorCapture errors;
        EXPECT_TRUE(Call("script_execute", {R(12345), R(1)}).Undefined());
        EXPECT_TRUE(errors.Reported("Trying to execute non-existing script."));
    }
    EXPECT_EQ(Call("script_exists", {R(12345)}).Real(), 0.0);
    EXPECT_EQ(Call("script_get_name", {R(12345)}).Text(), "<undefined>");
    EXPECT_EQ(Call("script_get_text", {R(12345)}).Text(), "");
    EXPECT_FALSE(Call("script_get_text", {R(12345)}).Undefined()) << "an empty text, not undefined";
    EXPECT_EQ(Call("sound_get_kind", {R(12345)}).Real(), -1.0);
    EXPECT_EQ(Call("sound_exists", {R(12345)}).Real(), 0.0);
}

TEST_F(ResourceBuiltins, FontsFromSpritesAndMissingFonts)
{
    Font_Init();
    int32_t sprite = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &sprite);
    ErrorCapture errors;

    const double font = Call("font_add_sprite", {R(sprite), R(65), R(1), R(2)}).Real();
    EXPECT_GE(font, 0.0);
    EXPECT_FALSE(errors.Raised());
    EXPECT_EQ(Call("font_exists", {R(font)}).Real(), 1.0);
    const std::string name = Call("font_get_name", {R(font)}).Text();
    EXPECT_EQ(name, "__newfont" + std::to_string(int(font)));
    Str text(name.c_str());
    EXPECT_EQ(Call("asset_get_type", {text}).Real(), 7.0) << "fonts are found by name";
    Str map("xyz");
    const double ext = Call("font_add_sprite_ext", {R(sprite), map, R(0), R(0)}).Real();
    EXPECT_EQ(ext, font + 1) << "adding appends";

    // Missing fonts and sprites: each query's neutral answer, each changer's message.
    const double missing = ext + 5;
    struct Query
    {
        const char* name;
        double expected;
    } queries[] = {{"font_exists", 0},    {"font_get_size", 0},   {"font_get_bold", 0},
                   {"font_get_italic", 0}, {"font_get_first", -1}, {"font_get_last", -1}};
    for (const Query& q : queries)
        EXPECT_EQ(Call(q.name, {R(missing)}).Real(), q.expected) << q.name;
    EXPECT_EQ(Call("font_get_name", {R(missing)}).Text(), "<undefined>");
    EXPECT_EQ(Call("font_get_fontname", {R(missing)}).Text(), "");
    EXPECT_EQ(Call("font_set_cache_size", {R(font), R(10)}).Real(), 0.0);

    EXPECT_EQ(Call("font_add_sprite", {R(sprite + 40), R(65), R(1), R(2)}).Real(), -1.0);
    EXPECT_TRUE(errors.Reported("Trying to create font from non-existing sprite."));
    errors.Reset();
    Str face("nofont.ttf");
    EXPECT_EQ(Call("font_replace", {R(missing), face, R(12), R(0), R(0), R(32), R(127)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to replace non-existing font."));
    errors.Reset();
    EXPECT_EQ(Call("font_replace_sprite", {R(font), R(sprite + 40), R(65), R(0), R(0)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to replace font from non-existing sprite."));
    errors.Reset();
    EXPECT_EQ(Call("font_replace_sprite_ext", {R(ext), R(sprite), map, R(0), R(0)}).Real(), 1.0);
    EXPECT_FALSE(errors.Raised());

    EXPECT_EQ(Call("font_delete", {R(font)}).Real(), 1.0);
    EXPECT_EQ(Call("font_delete", {R(font)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to delete non-existing font."));
    errors.Reset();
    // A deleted slot is still in the table: replacing it reports the missing font and rebuilds the slot.
    EXPECT_EQ(Call("font_replace_sprite", {R(font), R(sprite), R(65), R(0), R(0)}).Real(), 1.0);
    EXPECT_TRUE(errors.Reported("Trying to replace non-existing font."));
    EXPECT_EQ(Call("font_exists", {R(font)}).Real(), 1.0);
    Font_Init();
    Sprite_FreeAll();
}

// A sprite font's separation past 32 bits stays beyond its end: its glyphs step forward as far as a glyph can,
// where a real there was read as the lowest integer (the widest step back) and a 64-bit integer by its low word.
TEST_F(ResourceBuiltins, ASpriteFontSeparationPast32BitsStaysBeyondItsEnd)
{
    Font_Init();
    int32_t sprite = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &sprite);
    Str map("ABC");
    const struct
    {
        RValue separation;
        int32_t advance;
    } cases[] = {{R(3e9), INT16_MAX}, {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 2), INT16_MAX},
                 {R(-3e9), INT16_MIN}};
    for (const auto& c : cases)
    {
        const double font[] = {Call("font_add_sprite", {R(sprite), R(65), R(0), c.separation}).Real(),
                               Call("font_add_sprite_ext", {R(sprite), map, R(0), c.separation}).Real(),
                               Call("font_add_sprite", {R(sprite), R(65), R(0), R(0)}).Real(),
                               Call("font_add_sprite", {R(sprite), R(65), R(0), R(0)}).Real()};
        ASSERT_EQ(Call("font_replace_sprite", {R(font[2]), R(sprite), R(65), R(0), c.separation}).Real(), 1.0);
        ASSERT_EQ(Call("font_replace_sprite_ext", {R(font[3]), R(sprite), map, R(0), c.separation}).Real(), 1.0);
        for (double f : font)
        {
            ASSERT_NE(Font_Data(int32_t(f)), nullptr);
            EXPECT_EQ(Font_Data(int32_t(f))->GlyphAdvance('B'), c.advance) << c.separation.val << " font " << f;
        }
    }
    Font_Init();
    Sprite_FreeAll();
}

TEST_F(ResourceBuiltins, AScriptThatFailsWhileErrorsAreHeldIsReportedOnceByItsCaller)
{
    static const bool actions = [] {
        Function_Action_Init();
        return true;
    }();
    (void)actions;
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    const double add = Script_Find("test_add"), outer = Script_Find("test_outer"), fail = Script_Find("test_fail");
    g_WatchEvaluation = true;
    struct Case
    {
        const char* name;
        const char* builtin;
        std::vector<RValue> arguments;
        double result;
        const char* report; // null: nothing reported
    } cases[] = {
        {"a script that fails", "script_execute", {R(fail)}, 7, "In script test_fail:\ntest failure 3"},
        {"a failure two calls deeper is the outer script's", "script_execute", {R(outer)}, 7,
         "In script test_outer:\ntest failure 3"},
        {"the action form", "action_execute_script", {R(fail), R(0), R(0), R(0), R(0), R(0)}, 7,
         "In script test_fail:\ntest failure 3"},
        {"a script that runs cleanly", "script_execute", {R(add), R(1), R(2)}, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_WatchError = false;
        ErrorCapture errors;
        EXPECT_EQ(Call(c.builtin, c.arguments).Real(), c.result);
        if (c.report == nullptr)
        {
            EXPECT_FALSE(errors.Raised()) << errors.Report();
            EXPECT_FALSE(g_WatchError);
            continue;
        }
        EXPECT_TRUE(errors.Reported(c.report)) << errors.Report();
        EXPECT_EQ(errors.Report().find("In script", errors.Report().find("In script") + 1), std::string::npos)
            << "reported once";
        EXPECT_FALSE(g_ErrorAborting) << "not fatal";
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE);
        EXPECT_TRUE(g_WatchError) << "the evaluation still knows it failed";
    }

    // An error from before the call stays the caller's: a clean script neither reports nor clears it.
    g_WatchError = false;
    Code_NoteWatchError("earlier");
    {
        ErrorCapture errors;
        EXPECT_EQ(Call("script_execute", {R(add), R(2), R(2)}).Real(), 4.0);
        EXPECT_FALSE(errors.Raised()) << errors.Report();
    }
    EXPECT_TRUE(g_WatchError);
    EXPECT_STREQ(g_WatchErrorText, "earlier");

    g_WatchEvaluation = false;
    g_WatchError = false;
    g_WatchErrorText[0] = '\0';
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

namespace
{
// A script that answers an array which none of its locals owns any more: the result it writes becomes the
// array's owner.
RValue* AnswersAnArrayOwnedByItsResult(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue made;
    RValue_SetUndefined(&made);
    made.kind = VALUE_ARRAY;
    made.pRefArray = RefArray_Create(&made);
    RValue seven = R(7);
    RefArray_SetElement(&made, &seven, 0);
    RValue kept;
    RValue_SetUndefined(&kept);
    RValueAssign(&kept, &made);
    RValueRelease(&made);
    RValueAssign(result, &kept);
    RValueRelease(&kept);
    return result;
}
} // namespace

// The array a script answers reaches the caller of script_execute or action_execute_script owned by the
// caller's result, or by nothing: an owner left in the built-in's frame would let a value that later takes
// that place write into the array in place while others share it.
TEST_F(ResourceBuiltins, AnArrayThatAScriptAnswersIsNotOwnedByTheBuiltinsFrame)
{
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    static const bool actions = [] {
        Function_Action_Init();
        return true;
    }();
    (void)actions;
    const int32_t script = Script_Find("test_no_result");
    ASSERT_GE(script, 0);
    CodeTableEntry& entry = g_pCompiledGameLink->pCodeTable[TEST_CODE_NO_RESULT];
    const PFUNC_EVENT original = entry.pFunc;
    entry.pFunc = CodeTable_Function(AnswersAnArrayOwnedByItsResult);
    for (const char* name : {"script_execute", "action_execute_script"})
    {
        int32_t id = -1;
        for (int32_t i = 0; i < g_FunctionCount && id < 0; ++i)
            if (std::string(g_pFunctions[i].m_Name) == name) id = i;
        ASSERT_GE(id, 0) << name;
        RValue index = R(script);
        RValue* arguments[] = {&index};
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 1, id, arguments);
        ASSERT_EQ(result.Kind(), VALUE_ARRAY) << name;
        EXPECT_EQ(result.pRefArray->refCount, 1) << name;
        EXPECT_TRUE(result.pRefArray->pOwner == &result || result.pRefArray->pOwner == nullptr)
            << name << ": owned from " << result.pRefArray->pOwner << ", the result is at " << &result;
        RValueRelease(&result);
    }
    entry.pFunc = original;
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

TEST_F(ResourceBuiltins, ScriptExecutePassesAtMostFifteenArguments)
{
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    const double counter = Script_Find("test_arguments");
    ASSERT_GE(counter, 0.0);
    for (const int32_t given : {0, 3, 15, 16, 20})
    {
        std::vector<RValue> arguments{R(counter)};
        for (int32_t i = 0; i < given; ++i)
            arguments.push_back(R(100 + i));
        const double seen = Call("script_execute", arguments).Real();
        EXPECT_EQ(seen, given < 15 ? given : 15) << given << " arguments after the script";
    }
    static const bool actions = [] {
        Function_Action_Init();
        return true;
    }();
    (void)actions;
    for (const int32_t given : {0, 2, 5})
    {
        std::vector<RValue> arguments{R(counter)};
        for (int32_t i = 0; i < given; ++i)
            arguments.push_back(R(i));
        EXPECT_EQ(Call("action_execute_script", arguments).Real(), 5.0) << "the action always passes five";
    }
    // The game's variables reach the action as bare copies: the script's conversion (a script object's valueOf)
    // that frees the variable holding an argument's text leaves the script the text it was given.
    {
        Fixture::HeldText held;
        Fixture::ValueOfObject freeing([&] { held.Free(); }, counter);
        Call("action_execute_script", {freeing, held.Hold("given"), R(0), R(0), R(0), R(0)});
        EXPECT_EQ(g_TestLinkRecord.firstText, "given");
    }
    // A script named by a number that is no whole number of 32 bits is none, as script_execute takes it.
    g_TestLinkRecord.argumentCount = -1;
    Call("action_execute_script", {R(NAN), R(0), R(0), R(0), R(0), R(0)});
    Call("action_execute_script", {Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + int64_t(counter)), R(0), R(0),
                                   R(0), R(0), R(0)});
    EXPECT_EQ(g_TestLinkRecord.argumentCount, -1) << "no script ran";
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

// object_set_parent reads its numbers as they are, without the argument getters: a number beyond the integer
// range is the lowest integer, as the getters have it, so it names no object rather than object 0, and a
// truth value is its number.
TEST_F(ResourceBuiltins, SetParentTakesNumbersBeyondTheIntegerRangeAsNoObject)
{
    const double a = Call("object_add", {}).Real();
    const double b = Call("object_add", {}).Real();
    const double c = Call("object_add", {}).Real();
    Call("object_set_parent", {R(c), R(b)});
    ErrorCapture errors;
    Call("object_set_parent", {R(1e10), R(c)});
    EXPECT_EQ(Call("object_get_parent", {R(a)}).Real(), -1.0) << "object 0 is not the one named";
    Call("object_set_parent", {R(c), R(-1e10)});
    EXPECT_EQ(Call("object_get_parent", {R(c)}).Real(), -1.0) << "a parent below the range is below 0";
    Call("object_set_parent", {R(c), R(1e10)});
    EXPECT_EQ(Call("object_get_parent", {R(c)}).Real(), -1.0) << "a parent above the range is no parent";
    EXPECT_FALSE(g_ErrorAborting);
    RValue truth = R(1);
    truth.kind = VALUE_BOOL;
    Call("object_set_parent", {R(c), truth});
    EXPECT_EQ(Call("object_get_parent", {R(c)}).Real(), b) << "a truth value is its number";
}

// An object named by NaN, an infinity or a 64-bit integer past 32 bits is none, where it was read as object 0
// (or by its low bits): object_delete deleted the first object, the setters changed it and the queries
// answered for it.
TEST_F(ResourceBuiltins, AnObjectThatIsNoWholeNumberOf32BitsIsNone)
{
    const double first = Call("object_add", {}).Real();
    ASSERT_EQ(first, 0);
    const double child = Call("object_add", {}).Real();
    Call("object_set_parent", {R(child), R(first)});
    Call("object_set_depth", {R(first), R(5)});
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), R(-INFINITY), wide})
    {
        SCOPED_TRACE(testing::Message() << "kind " << bad.Kind() << ", " << bad.val);
        EXPECT_EQ(Call("object_exists", {bad}).Real(), 0.0);
        EXPECT_EQ(Call("object_get_name", {bad}).Text(), "<undefined>");
        EXPECT_EQ(Call("object_get_depth", {bad}).Real(), -1.0);
        EXPECT_EQ(Call("object_get_visible", {bad}).Real(), 0.0);
        EXPECT_EQ(Call("object_is_ancestor", {R(child), bad}).Real(), 0.0) << "no object is the child's parent";
        Call("object_set_depth", {bad, R(77)});
        Call("object_set_solid", {bad, R(1)});
        Call("object_set_parent", {bad, R(child)});
        ErrorCapture errors;
        EXPECT_EQ(Call("object_delete", {bad}).Real(), 0.0);
        EXPECT_TRUE(errors.Reported("Trying to delete non-existing object."));
    }
    EXPECT_EQ(Call("object_exists", {R(first)}).Real(), 1.0);
    EXPECT_EQ(Call("object_get_depth", {R(first)}).Real(), 5.0);
    EXPECT_EQ(Call("object_get_solid", {R(first)}).Real(), 0.0);
    EXPECT_EQ(Call("object_get_parent", {R(first)}).Real(), -1.0);
    EXPECT_EQ(Call("object_get_parent", {R(child)}).Real(), first);
}

// A sprite or mask given to an object as NaN, an infinity or a 64-bit integer past 32 bits is none, as the
// instance's sprite_index takes such a number, where it was read as sprite 0 or by its low bits and every
// instance made of the object afterwards showed that sprite.
TEST_F(ResourceBuiltins, AnObjectsSpriteOrMaskThatIsNoWholeNumberOf32BitsIsNone)
{
    const double object = Call("object_add", {}).Real();
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 1;
    for (const char* field : {"sprite", "mask"})
    {
        const std::string setter = std::string("object_set_") + field, getter = std::string("object_get_") + field;
        for (const RValue& none : {R(std::nan("")), R(INFINITY), R(-INFINITY), wide})
        {
            SCOPED_TRACE(testing::Message() << setter << " kind " << none.Kind() << ", " << none.val);
            Call(setter.c_str(), {R(object), R(3)});
            Call(setter.c_str(), {R(object), none});
            EXPECT_EQ(Call(getter.c_str(), {R(object)}).Real(), -1.0);
        }
        Call(setter.c_str(), {R(object), R(2.7)});
        EXPECT_EQ(Call(getter.c_str(), {R(object)}).Real(), 2.0) << setter << " truncates a real";
    }
}

// An object's depth beyond the 32-bit range, as a real or a 64-bit integer, is held at the end of the range on its
// own side, where a real was read as the lowest integer and a 64-bit integer by its low word: a depth of 1e10,
// far behind everything, put the object's instances in front of everything.
TEST_F(ResourceBuiltins, AnObjectsDepthBeyond32BitsIsHeldAtTheEndOfTheRange)
{
    const double object = Call("object_add", {}).Real();
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 5;
    const struct
    {
        RValue given;
        double depth;
    } cases[] = {{R(1e10), 2147483647.0}, {R(-1e10), -2147483648.0}, {wide, 2147483647.0}, {R(-7.9), -7.0}};
    for (const auto& c : cases)
    {
        Call("object_set_depth", {R(object), c.given});
        EXPECT_EQ(Call("object_get_depth", {R(object)}).Real(), c.depth) << c.given.Kind() << ", " << c.given.val;
    }
}

// A font made or rebuilt from a sprite that a script object's valueOf deletes while the further arguments are
// converted is not made: the call answers as for a missing sprite, and the font rebuilt keeps what it was.
TEST_F(ResourceBuiltins, AFontFromASpriteDeletedByAnArgumentIsNotMade)
{
    Font_Init();
    int32_t kept = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &kept);
    const double font = Call("font_add_sprite", {R(kept), R(65), R(1), R(2)}).Real();
    ASSERT_GE(font, 0.0);
    const double first = Call("font_get_first", {R(font)}).Real();
    const double last = Call("font_get_last", {R(font)}).Real();
    int32_t doomed = -1;
    Fixture::ValueOfObject doom([&] { Sprite_Delete(doomed); }, 1);
    Str map("xyz");
    struct Case
    {
        const char* call;
        std::vector<RValue> args;
        double answer;
    };
    const std::vector<Case> cases = {
        {"font_add_sprite", {R(0), doom, R(1), R(2)}, -1},
        {"font_add_sprite_ext", {R(0), map, R(0), doom}, -1},
        {"font_replace_sprite", {R(font), R(0), R(65), R(0), doom}, 0},
        {"font_replace_sprite_ext", {R(font), R(0), map, R(0), doom}, 0},
    };
    // The index the next font would take.
    const double next = font + 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Fixture_NewSprite(8, 10, 3, 0, 0, &doomed);
        std::vector<RValue> args = c.args;
        args[c.args.size() == 4 ? 0 : 1] = R(doomed);
        EXPECT_EQ(Call(c.call, args).Real(), c.answer);
        EXPECT_EQ(Call("font_exists", {R(next)}).Real(), 0.0) << "no font was added";
        EXPECT_EQ(Call("font_get_first", {R(font)}).Real(), first) << "the font keeps its glyphs";
        EXPECT_EQ(Call("font_get_last", {R(font)}).Real(), last);
    }
    Font_Init();
    Sprite_FreeAll();
}

// A font that a script object's valueOf deletes while a later argument of font_replace is converted stays
// deleted, where the replace put a font without a name into the emptied slot.
TEST_F(ResourceBuiltins, AFontDeletedByAReplaceArgumentStaysDeleted)
{
    Font_Init();
    int32_t sprite = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &sprite);
    const double font = Call("font_add_sprite", {R(sprite), R(65), R(1), R(2)}).Real();
    ASSERT_GE(font, 0.0);
    Fixture::ValueOfObject doom([font] { Call("font_delete", {R(font)}); }, 12);
    Str face("nofont.ttf");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("font_replace", {R(font), face, doom, R(0), R(0), R(32), R(127)}).Real(), 0.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
    EXPECT_EQ(Call("font_exists", {R(font)}).Real(), 0.0) << "the deleted font stays deleted";
    Font_Init();
    Sprite_FreeAll();
}

// The game's variables reach a built-in as bare copies: a font's face or character map whose variable a
// conversion frees is the text the call was given.
TEST_F(ResourceBuiltins, AFontTextThatAConversionFreesIsTheTextGiven)
{
    Font_Init();
    int32_t sprite = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &sprite);
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 0);
    auto given = [&](const char* text, double converts) {
        Fixture::ValueOfObject::SetAnswer(converts);
        return held.Hold(text);
    };
    // The map holds a space and so makes three glyphs, where the scrawl left in its place would make four.
    const double ext = Call("font_add_sprite_ext", {R(sprite), given(" ab", 0), R(0), freeing}).Real();
    ASSERT_GE(ext, 0.0);
    EXPECT_EQ(Call("font_get_last", {R(ext)}).Real() - Call("font_get_first", {R(ext)}).Real(), 3.0);
    EXPECT_EQ(Call("font_replace_sprite_ext", {freeing, R(sprite), given(" cd", ext), R(0), R(0)}).Real(), 1.0);
    EXPECT_EQ(Call("font_get_last", {R(ext)}).Real() - Call("font_get_first", {R(ext)}).Real(), 3.0);

    testing::internal::CaptureStdout();
    const double added = Call("font_add", {given("nofont.ttf", 12), freeing, R(0), R(0), R(32), R(127)}).Real();
    EXPECT_EQ(Call("font_replace", {freeing, given("other.ttf", added), R(12), R(0), R(0), R(32), R(127)}).Real(),
              1.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Call("font_get_fontname", {R(added)}).Text(), "other.ttf");
    Font_Init();
    Sprite_FreeAll();
}

// The game's variables reach a built-in as bare copies: a text argument whose variable the script index's
// valueOf frees reaches the script as it was given.
TEST_F(ResourceBuiltins, ScriptExecutePassesATextThatTheIndexConversionFrees)
{
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    const double counter = Script_Find("test_arguments");
    ASSERT_GE(counter, 0.0);
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, counter);
    EXPECT_EQ(Call("script_execute", {freeing, held.Hold("given text")}).Real(), 1.0);
    EXPECT_EQ(g_TestLinkRecord.firstText, "given text");
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

// An object, script or room index that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past
// 32 bits) names none, where it was read as 0 or by its low bits.
TEST_F(ResourceBuiltins, AnIndexThatIsNoWholeNumberOf32BitsNamesNone)
{
    TestLink_Install();
    ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    ASSERT_TRUE(Script_Exists(0));
    const double first = Call("object_add", {}).Real();
    ASSERT_EQ(first, 0.0);
    const double child = Call("object_add", {}).Real();
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& none : {R(std::nan("")), R(-HUGE_VAL), wide})
    {
        ErrorCapture errors;
        EXPECT_EQ(Call("object_exists", {none}).Real(), 0.0);
        EXPECT_EQ(Call("object_get_depth", {none}).Real(), -1.0);
        Call("object_set_depth", {none, R(77)});
        Call("object_set_parent", {none, R(child)});
        Call("object_set_parent", {R(child), R(first)});
        Call("object_set_parent", {R(child), none});
        EXPECT_EQ(Call("object_get_parent", {R(child)}).Real(), -1.0) << "a parent naming none is no parent";
        EXPECT_EQ(Call("object_delete", {none}).Real(), 0.0);
        EXPECT_TRUE(errors.Reported("Trying to delete non-existing object."));
        EXPECT_EQ(Call("script_exists", {none}).Real(), 0.0);
        EXPECT_EQ(Call("script_get_name", {none}).Text(), "<undefined>");
        errors.Reset();
        Call("script_execute", {none});
        EXPECT_TRUE(errors.Reported("Trying to execute non-existing script."));
    }
    EXPECT_EQ(Call("object_exists", {R(first)}).Real(), 1.0);
    EXPECT_NE(Call("object_get_depth", {R(first)}).Real(), 77.0);
    EXPECT_EQ(Call("object_get_parent", {R(first)}).Real(), -1.0);
    TestLink_ClearScripts();
    TestLink_Uninstall();
}

namespace
{
std::string g_GameDebugLines;
void KeepGameDebugLine(const char* text)
{
    g_GameDebugLines += text;
}
} // namespace

// The deprecated changers say so on the runner's console, where the engine's own lines go, not among the game's
// debug messages (its "-output" log and what a debugger shows as the game's output).
TEST_F(ResourceBuiltins, DeprecatedChangersTellTheRunnersConsole)
{
    g_GameDebugLines.clear();
    void (*saved)(const char*) = g_DebugConsoleCapture;
    g_DebugConsoleCapture = KeepGameDebugLine;
    testing::internal::CaptureStdout();
    const double object = Call("object_add", {}).Real();
    const double timeLine = Call("timeline_add", {}).Real();
    EXPECT_TRUE(Call("object_event_add", {R(object), R(3), R(0), R(0)}).Undefined());
    EXPECT_TRUE(Call("timeline_moment_add", {R(timeLine), R(5), R(0)}).Undefined());
    const std::string out = testing::internal::GetCapturedStdout();
    g_DebugConsoleCapture = saved;
    EXPECT_EQ(out, "object_event_add :: deprecated function\ntimeline_moment_add :: deprecated function\n");
    EXPECT_EQ(g_GameDebugLines, "") << "no line is the game's own";
    Call("timeline_delete", {R(timeLine)});
}
