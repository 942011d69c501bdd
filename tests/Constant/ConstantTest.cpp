// The constant table: built-in values, case-insensitive lookup, newest definition first, the options
// chunk's constants with their value texts, and asset lookup by name across the asset kinds.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>

namespace
{
// The constant table is global, so each test starts by rebuilding it from the built-ins and ends
// by emptying it. Tests then add to it through Constant_Add, Constant_AddReal or the text route,
// and read it back through Constant_Find or Asset_GetIndex.
class Constants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before registering, because definitions pile up: leftovers would raise the count
        // and could hide a built-in of the same name.
        Constant_ClearAll();
        Constant_RegisterBuiltins();
    }
    void TearDown() override
    {
        Constant_ClearAll();
        // Registration depends on this flag. Left true, the next SetUp would build the smaller
        // table of 504 entries instead of 506.
        g_SteamBuild = false;
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing name is
    // therefore reported, and the early return of an unlikely number avoids reading through null.
    static double RealOf(const char* name)
    {
        const RValue* value = Constant_Find(name);
        EXPECT_NE(value, nullptr) << name;
        if (value == nullptr) return -12345.0;
        EXPECT_EQ(value->Kind(), uint32_t(VALUE_REAL)) << name;
        return value->val;
    }
};

// Gives a missing or non-string value a marker text, so it cannot be mistaken for an empty string,
// which comes back as "".
std::string TextOf(const RValue* value)
{
    if (value == nullptr || value->Kind() != VALUE_STRING) return "<not a string>";
    const char* text = RValueStringPtr(value);
    return text != nullptr ? text : "";
}
} // namespace

TEST_F(Constants, BuiltinTableHoldsEveryConstantWithItsValue)
{
    // The total catches an entry added or lost anywhere, while the list below only samples names
    // and values.
    EXPECT_EQ(Constant_Count(), 414 + 92) << "the engine table and the 92 service constants";
    struct Expect
    {
        const char* name;
        double value;
    };
    // Only the first element names Expect; that is enough for the braced list to get its element
    // type. Values are compared exactly, so pi is written as the single-precision pi widened to
    // double, not as the closer double.
    for (const Expect& e : {
             Expect{"self", -1},
             {"local", -7},
             {"true", 1},
             {"pi", 3.1415927410125732},
             {"pr_trianglefan", 6},
             {"c_orange", 4235519},
             {"c_silver", 12632256},
             {"c_red", 255},
             {"bm_inv_dest_colour", 10},
             {"bm_src_alpha_sat", 11},
             {"se_equalizer", 64},
             {"fa_bottom", 2},
             {"mb_any", -1},
             {"mb_middle", 3},
             {"vk_return", 13},
             {"vk_f1", 112},
             {"vk_f12", 123},
             {"vk_numpad0", 96},
             {"vk_numpad9", 105},
             {"vk_ralt", 165},
             {"gp_face1", 32769},
             {"gp_axisrv", 32788},
             {"ev_step", 3},
             {"ev_alarm", 2},
             {"ev_joystick1_button1", 21},
             {"ev_joystick1_button8", 28},
             {"ev_joystick2_button8", 43},
             {"ev_global_middle_release", 58},
             {"ev_mouse_wheel_down", 61},
             {"ev_user0", 10},
             {"ev_user15", 25},
             {"ev_close_button", 30},
             {"ev_gui", 64},
             {"dll_stdcall", 1},
             {"fa_archive", 32},
             {"cr_size_nesw", -6},
             {"cr_size_all", -22},
             {"pt_shape_snow", 13},
             {"ps_change_motion", 2},
             {"ef_snow", 11},
             {"display_portrait_flipped", 3},
             {"phy_joint_angle", 8},
             {"phy_joint_motor_speed", 7},
             {"phy_joint_frequency", 18},
             {"phy_debug_render_collision_pairs", 64},
             {"audio_falloff_exponent_distance_clamped", 6},
             {"audio_3d", 2},
             {"ov_achievements", 5},
             {"lb_disp_time_ms", 3},
             {"ugc_query_RankedByTextSearch", 11},
             {"ugc_sortorder_ForModeration", 6},
             {"ugc_list_Followed", 8},
             {"ugc_match_ControllerBindings", 11},
             {"timezone_utc", 1},
         })
        EXPECT_EQ(RealOf(e.name), e.value) << e.name;
    EXPECT_EQ(Constant_Find("bm_inv_dest_color"), nullptr) << "only the colour form of that name exists";
    EXPECT_EQ(Constant_Find("nothing_like_this"), nullptr);
    // The names whose values repeat (fa_left and fa_top, both 0) stay two definitions.
    EXPECT_EQ(RealOf("fa_center"), 1);
    EXPECT_EQ(RealOf("fa_middle"), 1);
}

TEST_F(Constants, SteamBuildLeavesOutTheLibraryCallingConventions)
{
    // SetUp has already registered with the flag off, so the table must be emptied and filled
    // again after the flag is set. Two engine constants drop out, 414 to 412; the 92 service
    // constants stay.
    Constant_ClearAll();
    g_SteamBuild = true;
    Constant_RegisterBuiltins();
    EXPECT_EQ(Constant_Count(), 412 + 92);
    EXPECT_EQ(Constant_Find("dll_cdecl"), nullptr);
    EXPECT_EQ(RealOf("ty_string"), 1);
}

TEST_F(Constants, FindIgnoresCaseButAssetLookupDoesNot)
{
    EXPECT_EQ(RealOf("C_RED"), 255);
    EXPECT_EQ(RealOf("Vk_Left"), 37);
    RValue out{};
    out.kind = VALUE_REAL;
    EXPECT_FALSE(Asset_GetIndex("C_RED", &out));
    // A failed lookup still writes its result: -1 replaces what out held. The null name below
    // shows it again, overwriting the 255 just found.
    EXPECT_EQ(out.val, -1);
    EXPECT_TRUE(Asset_GetIndex("c_red", &out));
    EXPECT_EQ(out.val, 255);
    EXPECT_FALSE(Asset_GetIndex(nullptr, &out));
    EXPECT_EQ(out.val, -1);
}

TEST_F(Constants, DefiningFromAnExistingDefinitionCopiesItBeforeTheTableGrows)
{
    RValue text{};
    RValue_SetUndefined(&text);
    ZVCreateString(&text, "first words");
    Constant_Add("greeting", &text);
    // Drops only the local reference. The string has to live on through the one the table took.
    RValueRelease(&text);
    // Released memory is overwritten, so a value read from the table's old block shows.
    mallopt(M_PERTURB, 0x5A);
    // The argument points into the table itself. If adding moves the table to a larger block, the
    // source must have been copied first, or the new entry would be made from freed, overwritten
    // memory.
    Constant_Add("alias", Constant_Find("greeting"));
    Constant_Add("pi_again", Constant_Find("pi"));
    // The setting applies to the whole process, so it is switched off before the other tests run.
    mallopt(M_PERTURB, 0);
    EXPECT_EQ(TextOf(Constant_Find("alias")), "first words");
    EXPECT_EQ(TextOf(Constant_Find("greeting")), "first words");
    EXPECT_EQ(RealOf("pi_again"), 3.1415927410125732);

    // An array without an owner is owned by the table's entry, not by anything on the way there.
    RValue table{};
    table.kind = VALUE_ARRAY;
    table.pRefArray = RefArray_Create(nullptr);
    Constant_Add("table", &table);
    const RValue* entry = Constant_Find("table");
    ASSERT_NE(entry, nullptr);
    // The owner must be the address of the final entry. Ownership taken by a temporary copy would
    // leave pOwner pointing at something that no longer exists.
    EXPECT_EQ(entry->pRefArray->pOwner, entry);
    // One reference is held by the local table, one by the entry; the release below gives up the
    // first.
    EXPECT_EQ(entry->pRefArray->refCount, 2);
    RValueRelease(&table);
}

TEST_F(Constants, TheNewestDefinitionWins)
{
    // Three definitions now compete: the built-in 255, this 7, and later a text under C_RED.
    // Constant_Find ignores case and gives the newest of them, while Asset_GetIndex gives the
    // newest with the exact spelling.
    Constant_AddReal("c_red", 7);
    EXPECT_EQ(RealOf("C_Red"), 7);
    RValue text{};
    RValue_SetUndefined(&text);
    ZVCreateString(&text, "later");
    Constant_Add("C_RED", &text);
    RValueRelease(&text);
    EXPECT_EQ(TextOf(Constant_Find("c_red")), "later") << "the table keeps its own reference";
    RValue out{};
    out.kind = VALUE_REAL;
    ASSERT_TRUE(Asset_GetIndex("c_red", &out)) << "case-sensitive: the older c_red";
    EXPECT_EQ(out.val, 7);
    ASSERT_TRUE(Asset_GetIndex("C_RED", &out));
    EXPECT_EQ(TextOf(&out), "later");
    // The last lookup left a string in out, so it holds a reference that must be given back.
    RValueRelease(&out);
}

// A name starts with a letter or underscore and goes on with those or digits; null and empty are
// refused. It needs no table, hence plain TEST, and gtest does not allow TEST and TEST_F to share
// a suite name, hence the separate one.
TEST(ConstantNames, ValidNames)
{
    for (const char* name : {"a", "_", "c_red", "Speed2", "__x9"})
        EXPECT_TRUE(Constant_IsValidName(name)) << name;
    for (const char* name : {"", "1abc", "a-b", "a b", "é", "x.y"})
        EXPECT_FALSE(Constant_IsValidName(name)) << name;
    EXPECT_FALSE(Constant_IsValidName(nullptr));
}

TEST_F(Constants, OptionChunkValueTextsBecomeNumbersOrTexts)
{
    // The flag number says which of real and text is checked; the other field is only filler.
    struct Case
    {
        const char* value;
        bool number;
        double real;
        const char* text;
    };
    int32_t n = 0;
    // A value is a number only if all of it, apart from surrounding spaces, reads as one: "0x1F"
    // gives 16 + 15 = 31 and "$ff" gives 240 + 15 = 255. Otherwise the text is kept whole, as with
    // "12abc", the prefix "0x" without digits, and "inf" and "nan", which strtod would accept.
    for (const Case& c : {Case{"12.5", true, 12.5, nullptr},
                          {"-3", true, -3, nullptr},
                          {" 42 ", true, 42, nullptr},
                          {"1e3", true, 1000, nullptr},
                          {"0x1F", true, 31, nullptr},
                          {"$ff", true, 255, nullptr},
                          {"", false, 0, ""},
                          {"hello world", false, 0, "hello world"},
                          {"12abc", false, 0, "12abc"},
                          {"inf", false, 0, "inf"},
                          {"nan", false, 0, "nan"},
                          {"0x", false, 0, "0x"}})
    {
        // A fresh name per case, k0 to k11, so no lookup can be answered by an earlier case's
        // definition.
        std::string name = "k" + std::to_string(n++);
        ASSERT_TRUE(Constant_DefineFromText(name.c_str(), c.value)) << c.value;
        const RValue* value = Constant_Find(name.c_str());
        ASSERT_NE(value, nullptr);
        if (c.number)
        {
            EXPECT_EQ(value->Kind(), uint32_t(VALUE_REAL)) << c.value;
            EXPECT_EQ(value->val, c.real) << c.value;
        }
        else
            EXPECT_EQ(TextOf(value), c.text) << c.value;
    }
}

TEST_F(Constants, OptionChunkConstantsAreTrimmedAndAnInvalidNameStopsThePreparation)
{
    const char* names[] = {"  Spaced_Name\t", "1up", "never_reached"};
    const char* values[] = {"5", "1", "2"};
    g_Options.constantCount = 3;
    MemoryManager::SetLength(&g_Options.ppConstantNames, 3 * sizeof(char*), __FILE__, __LINE__);
    MemoryManager::SetLength(&g_Options.ppConstantValues, 3 * sizeof(char*), __FILE__, __LINE__);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Heap copies, not the literals themselves, because Options_FreeConstants releases these
        // lists afterwards.
        g_Options.ppConstantNames[i] = ZVStrDup(names[i]);
        g_Options.ppConstantValues[i] = ZVStrDup(values[i]);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Code_Constant_Prepare());
    std::string console = testing::internal::GetCapturedStdout();
    // Freed before the checks, which also shows that the constants already defined do not depend
    // on the option lists.
    Options_FreeConstants();
    EXPECT_NE(console.find("Constant name 1up  is not valid.\n"), std::string::npos) << console;
    // Preparation is not undone on failure: what came before the invalid name stays defined, and
    // what follows it is not reached.
    EXPECT_EQ(RealOf("Spaced_Name"), 5);
    EXPECT_EQ(Constant_Find("never_reached"), nullptr);
}

// The message of an invalid name is cut to its size between two characters: a long name of two-byte characters
// does not leave the first byte of one at the end of the line shown and logged.
TEST_F(Constants, TheMessageOfALongInvalidNameEndsBetweenCharacters)
{
    // The name is 1 + 600 * 2 + 1 = 1202 bytes, too long for the message. The leading digit makes
    // it invalid and shifts the two-byte characters by one.
    std::string name = "1";
    for (int i = 0; i < 600; ++i)
        name += "\xC3\xA9";
    name += "x";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Constant_DefineFromText(name.c_str(), "1"));
    const std::string console = testing::internal::GetCapturedStdout();
    const size_t start = console.find("Constant name 1");
    ASSERT_NE(start, std::string::npos) << console;
    const std::string line = console.substr(start, console.find('\n', start) - start);
    EXPECT_LE(line.size(), 1024u);
    EXPECT_GE(line.size(), 1022u);
    // The prefix takes 15 bytes, so a line of 1023 leaves 1008, or 504 whole characters. At 1024
    // there would be 1009, with the last character split.
    EXPECT_EQ((line.size() - std::string("Constant name 1").size()) % 2, 0u) << "only whole characters";
}

TEST_F(Constants, AssetLookupTriesEachKindInOrderThenTheConstants)
{
    Object_Init();
    Room_Init();
    Path_Init();
    TimeLine_Init();
    // Different indices for each kind, so that the answer tells which kind gave it.
    Object_Add();
    Object_Add();
    int32_t object = Object_Add();
    // Gives the object the name that the fourth time line gets by default. The answer 2 then means
    // objects are tried before time lines, and 3 the reverse.
    FindObject(object)->SetName("__newtimeline3");
    Room_Add();
    int32_t room = Room_Add(); // "__newroom1"
    int32_t path = Path_Add(); // "__newpath0"
    int32_t timeLine = -1;
    for (int32_t i = 0; i < 4; ++i)
        timeLine = TimeLine_Add(); // the last is "__newtimeline3", named like the object
    // The expectations rest on these indices being distinct, so the test stops here if they are
    // not.
    ASSERT_EQ(object, 2);
    ASSERT_EQ(room, 1);
    ASSERT_EQ(timeLine, 3);
    // Shares its name with the room, so the answer 1 instead of 999 shows that assets come before
    // constants. The next constant matches no asset and is reached last.
    Constant_AddReal("__newroom1", 999);
    Constant_AddReal("__newnothing", 5);

    struct Expect
    {
        const char* name;
        bool found;
        double index;
    };
    for (const Expect& e : {Expect{"__newtimeline3", true, double(object)},
                            {"__newroom1", true, double(room)},
                            {"__newpath0", true, double(path)},
                            {"__newnothing", true, 5},
                            {"__NEWROOM1", false, -1}})
    {
        // A new value for each row, so an index from the row before cannot pass for this one's
        // answer.
        RValue out{};
        out.kind = VALUE_REAL;
        EXPECT_EQ(Asset_GetIndex(e.name, &out), e.found) << e.name;
        EXPECT_EQ(out.val, e.index) << e.name;
    }
    // Renaming takes the object out of the contest, and the same lookup now falls through to the
    // time line, 3.
    FindObject(object)->SetName("player");
    RValue out{};
    out.kind = VALUE_REAL;
    ASSERT_TRUE(Asset_GetIndex("__newtimeline3", &out));
    EXPECT_EQ(out.val, timeLine) << "without the object, the time line of that name";

    // The fixture's TearDown clears only the constants, so the assets made here are freed by the
    // test itself.
    TimeLine_Free();
    Path_Free();
    Room_Shutdown();
    Object_ClearAll();
}
