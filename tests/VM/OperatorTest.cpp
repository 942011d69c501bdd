// The operator instructions on their type pairs: results, result kinds and the error of every bad pairing.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "tests/VM/BytecodeFixture.h"
#include "tests/fixtures/LongText.h"

#include <gtest/gtest.h>

namespace
{
using VMTest::Eval;

// A full value of a kind that only a built-in can make: pushes the number, then the kind's name, then calls.
std::string Make(const std::string& kind, double v = 0)
{
    return "push.d " + std::to_string(v) + "|conv.d.v|push.s \"" + kind + "\"|conv.s.v|call.i test_make 2";
}

struct Row
{
    std::string program;
    std::string expected; // the result's description, or the text of the error it reports
};

void Check(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        ErrorCapture errors;
        const std::string result = Eval(row.program);
        if (errors.Raised())
            EXPECT_TRUE(errors.Reported(row.expected)) << row.program << "\nreported: " << errors.Report();
        else
            EXPECT_EQ(result, row.expected) << row.program;
    }
}

TEST(BytecodeArithmetic, IntegersWrapAndStayIntegers)
{
    Check({
        {"push.i 2147483647|push.i 1|add.i.i", "int32 -2147483648"},
        {"push.i -2147483648|push.i 1|sub.i.i", "int32 2147483647"},
        {"push.i 65536|push.i 65536|mul.i.i", "int32 0"},
        {"push.l 4611686018427387904|push.i 4|mul.i.l", "int64 0"},
        {"push.i 3|push.l 4|add.l.i", "int64 7"},
        {"push.i 3|push.d 0.5|add.d.i", "real 3.5"},
        {Make("int32", 7) + "|push.d 0.5|add.d.v", "real 7.5"},
        {Make("int32", 2) + "|" + Make("int32", 3) + "|add.v.v", "int32 5"},
        {Make("int64", 2) + "|push.i 3|mul.i.v", "int64 6"},
        {Make("bool", 1) + "|push.d 2|add.d.v", "real 3"},
    });
}

TEST(BytecodeArithmetic, StringsJoinAndRepeat)
{
    Check({
        {"push.s \"ab\"|push.s \"cd\"|add.s.s", "string abcd"},
        {"push.s \"ab\"|conv.s.v|push.s \"cd\"|add.s.v", "string abcd"},
        {"push.d 3|push.s \"ab\"|mul.s.d", "string ababab"},
        {"push.i 2|push.s \"xy\"|mul.s.i", "string xyxy"},
        {"push.d -1|push.s \"ab\"|mul.s.d", "string "},
        {"push.d 1|push.s \"abc\"|mul.s.d", "string abc"},
        {"push.d 7|push.s \"abc\"|mul.s.d", "string abcabcabcabcabcabcabc"},
        {"push.d 5|push.s \"\"|mul.s.d", "string "},
        {"push.s \"ab\"|push.d 3|mul.d.s", "DoMul :: Execution Error"},
        {"push.d 1|push.s \"x\"|add.s.d", "DoAdd :: Execution Error"},
        // A repetition past a sane size is refused instead of allocated.
        {"push.d 2000000000|push.s \"ab\"|mul.s.d", "repeated string would be 4000000000 bytes"},
    });
}

TEST(BytecodeArithmetic, DivisionRemainderAndModulo)
{
    Check({
        {"push.i 7|push.i 2|div.i.i", "int32 3"},
        {"push.i -7|push.i 2|div.i.i", "int32 -3"},
        {"push.i 7|push.i 0|div.i.i", "DoDiv :: Divide by zero"},
        {"push.l 7|push.l 0|div.l.l", "DoDiv :: Divide by zero"},
        {"push.d 1|push.d 0|div.d.d", "real inf"},
        {"push.d 7.9|push.d 2.5|rem.d.d", "real 3"},
        {"push.d 7|push.d 0.5|rem.d.d", "DoRem :: Divide by zero"},
        {"push.i 7|push.d 2.9|rem.d.i", "real 3"},
        {"push.d -7|push.d 3|mod.d.d", "real -1"},
        {"push.d 7|push.d 1e-11|mod.d.d", "DoMod :: Divide by zero"},
        {"push.i 7|push.i 0|mod.i.i", "DoMod :: Divide by zero"},
        {"push.i -7|push.i 3|mod.i.i", "int32 -1"},
        // The quotient of the most negative integer by -1 wraps to itself, the remainder is 0; no trap.
        {"push.i -2147483648|push.i -1|div.i.i", "int32 -2147483648"},
        {"push.i -2147483648|push.i -1|rem.i.i", "int32 -2147483648"},
        {"push.i -2147483648|push.i -1|mod.i.i", "int32 0"},
        {"push.l -9223372036854775808|push.l -1|div.l.l", "int64 -9223372036854775808"},
        {"push.l -9223372036854775808|push.l -1|mod.l.l", "int64 0"},
        {"push.i -2147483648|push.d -1|rem.d.i", "real -2147483648"},
    });
}

TEST(BytecodeArithmetic, BitwiseAndShifts)
{
    Check({
        {"push.d 5.7|push.d 3.2|and.d.d", "real 1"},
        {"push.d 6|push.d 3|or.d.d", "real 7"},
        {"push.i 6|push.i 3|xor.i.i", "int32 5"},
        {"push.b 1|push.b 2|and.b.b", "bool 0"},
        {"push.b 1|push.b 2|xor.b.b", "bool 0"},
        {"push.b 1|push.b 2|or.b.b", "bool 1"},
        {"push.d 7|push.b 1|and.b.d", "real 1"},
        {"push.d 1|push.b 1|xor.b.d", "DoXor :: Execution Error"},
        {"push.i 1|push.i 33|shl.i.i", "int32 2"},
        {"push.d 1|push.d 64|shl.d.d", "real 0"},
        {"push.l 1|push.i 40|shl.i.l", "int64 1099511627776"},
        {"push.d -8|push.d 1|shr.d.d", "real 1.8446744073709552e+19"},
        {"push.d -8|push.d 1|shr.d.d #0x8000", "real 9.2233720368547758e+18"},
        {"push.i -8|push.i 1|shr.i.i", "int32 -4"},
        {"push.i -8|push.i 1|shr.i.i #0x8000", "int32 2147483644"},
    });
}

TEST(BytecodeArithmetic, UnaryOperatorsRewriteTheTopInPlace)
{
    Check({
        {Make("int32", 5) + "|neg.v", "int32 -5"},
        {"push.d 2.5|neg.d", "real -2.5"},
        {"push.i -2147483648|neg.i", "int32 -2147483648"},
        {"push.b 0|not.b", "bool 1"},
        {"push.d 5|not.d", "real -6"},
        {"push.l 0|not.l", "int64 -1"},
        {"push.s \"a\"|neg.s", "DoNeg :: Execution Engine - Cannot operate on string type"},
        {Make("array") + "|not.v", "DoNot :: illegal array use"},
        {Make("undefined") + "|not.v", "DoNot :: Malformed variable"},
        {Make("ptr") + "|neg.v", "DoNeg :1: illegal pointer use"},
    });
}

TEST(BytecodeArithmetic, BadOperandKindsReportTheHandlersTexts)
{
    Check({
        {"push.d 1|" + Make("array") + "|add.v.d", "DoAdd :1: illegal array use"},
        {Make("ptr") + "|push.d 1|add.d.v", "DoAdd :2: illegal pointer use"},
        {"push.d 1|" + Make("undefined") + "|sub.v.d", "DoSub :1: undefined value"},
        {"push.d 1|" + Make("undefined") + "|mul.v.d", "undefined value"},
        {"push.s \"a\"|push.d 1|sub.d.s", "DoSub :: Execution Engine - Cannot operate on string type"},
        {"push.d 1|push.s \"a\"|div.s.d", "DoDiv :: Execution Engine - Cannot operate on string type"},
        {"push.d 1|push.s \"a\"|conv.s.v|div.v.d", "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {"push.s \"a\"|push.d 1|or.d.s", "DoOr :2: Execution Engine - Cannot operate on string type"},
        {"push.d 1|push.s \"a\"|shl.s.d", "DoShl :: Execution Engine - Cannot operate on string type"},
        {"push.d 1|push.s \"a\"|xor.s.d", "DoXor :1: Execution Engine - Cannot operate on string type"},
        {"push.d 1|push.f 1|add.f.d", "DoAdd :: Execution Error"},
        {"push.b 1|push.i 1|add.i.b", "DoAdd :: Execution Error"},
        // The right operand is read first: its string is reported before the left operand's bad kind.
        {Make("array") + "|push.s \"a\"|sub.s.v", "DoSub :: Execution Engine - Cannot operate on string type"},
        {Make("array") + "|push.s \"a\"|conv.s.v|and.v.v", "DoAnd :1: Execution Engine - Cannot operate on string type"},
        {"push.s \"a\"|" + Make("ptr") + "|or.v.s", "DoOr :1: illegal pointer use"},
    });
}

TEST(BytecodeComparison, TypedKindsUseTheEpsilon)
{
    Check({
        {"push.d 0.1|push.d 0.2|add.d.d|push.d 0.3|set.d.d eq", "bool 1"},
        {"push.d 1|push.d 1.00000000005|set.d.d ne", "bool 0"},
        {"push.d 1|push.d 1.00000000005|set.d.d lt", "bool 0"},
        {"push.d 1|push.d 1.00000000005|set.d.d le", "bool 1"},
        {"push.d 1|push.d 1.00000000005|set.d.d ge", "bool 1"},
        {"push.d 0|push.d 0|div.d.d|push.d 1|set.d.d ne", "bool 0"},
        {"push.d 0|push.d 0|div.d.d|push.d 1|set.d.d le", "bool 0"},
        {Make("undefined") + "|" + Make("undefined") + "|set.v.v eq", "bool 0"},
        {Make("undefined") + "|" + Make("undefined") + "|set.v.v ne", "bool 1"},
        {"push.s \"1\"|push.d 1|set.d.s eq", "bool 0"},
        {"push.s \"abc\"|push.s \"abd\"|set.s.s lt", "bool 1"},
        {"push.s \"a\"|push.s \"a\"|set.s.s eq", "bool 1"},
        {Make("array", 1) + "|dup.v 0|set.v.v eq", "bool 1"},
        {Make("array", 1) + "|" + Make("array", 1) + "|set.v.v eq", "bool 0"},
        // Integer kinds compare by their wrapping difference, as stored code expects.
        {"push.i 2147483647|push.i -1|set.i.i lt", "bool 1"},
        {"push.i 2147483647|push.i -1|set.i.i gt", "bool 0"},
        {"push.b 1|push.s \"x\"|set.s.b eq", "bool 1"},
        {Make("int32", 3) + "|push.d 3|set.d.v eq", "bool 1"},
    });
}

TEST(BytecodeComparison, AnInfinityEqualsItself)
{
    const std::string inf = "push.d 1e308|push.d 1e308|mul.d.d", minusInf = "push.d -1e308|push.d 1e308|mul.d.d";
    Check({
        {inf + "|" + inf + "|set.d.d eq", "bool 1"},
        {inf + "|" + inf + "|set.d.d ne", "bool 0"},
        {inf + "|" + inf + "|set.d.d ge", "bool 1"},
        {inf + "|" + inf + "|set.d.d lt", "bool 0"},
        {minusInf + "|" + minusInf + "|set.d.d le", "bool 1"},
        {minusInf + "|" + inf + "|set.d.d lt", "bool 1"},
        {inf + "|conv.d.v|" + inf + "|conv.d.v|set.v.v eq", "bool 1"},
        {inf + "|push.i 5|set.i.d gt", "bool 1"},
    });
}

// A real against a boolean compares by their difference cut to a whole number; a difference past 32 bits keeps
// its sign, and a NaN is neither equal nor ordered.
TEST(BytecodeComparison, ARealFarFromABooleanKeepsItsOrder)
{
    const std::string nan = "push.d 0|push.d 0|div.d.d";
    Check({
        {"push.d 3000000000|push.b 1|set.b.d gt", "bool 1"},
        {"push.d 3000000000|push.b 1|set.b.d lt", "bool 0"},
        {"push.b 1|push.d 3000000000|set.d.b lt", "bool 1"},
        {"push.d -3000000000|push.b 0|set.b.d lt", "bool 1"},
        {"push.d 1e308|push.d 1e308|mul.d.d|push.b 1|set.b.d gt", "bool 1"},
        {"push.d 0.5|push.b 1|set.b.d eq", "bool 1"},
        {nan + "|push.b 1|set.b.d ne", "bool 0"},
        {nan + "|push.b 1|set.b.d lt", "bool 0"},
        {"push.b 0|" + nan + "|set.d.b le", "bool 0"},
    });
}

TEST(BytecodeComparison, ZeroEpsilonComparesExactly)
{
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 0.0;
    EXPECT_EQ(Eval("push.d 0.1|push.d 0.2|add.d.d|push.d 0.3|set.d.d eq"), "bool 0");
    g_MathEpsilon = saved;
}

TEST(BytecodeConversion, EveryTypePair)
{
    Check({
        {"push.d -2.7|conv.d.i", "int32 -2"},
        {"push.d 0.5|conv.d.b", "bool 0"},
        {"push.d 0.51|conv.d.b", "bool 1"},
        {"push.i 5|conv.i.v", "real 5"},
        {"push.i -5|conv.i.l", "int64 -5"},
        {"push.l 4294967297|conv.l.i", "int32 1"},
        {"push.s \"true\"|conv.s.b", "bool 1"},
        {"push.s \"True\"|conv.s.b", "bool 0"},
        {"push.s \"1\"|conv.s.b", "bool 0"},
        {"push.b 2|conv.b.s", "string true"},
        {"push.b 0|conv.b.s", "string false"},
        {"push.d 0.1|conv.d.s", "string 0.1"},
        {"push.d 3|conv.d.s", "string 3"},
        {"push.l 12345678901|conv.l.s", "string 12345678901"},
        {"push.s \"2.5\"|conv.s.d", "real 2.5"},
        {"push.s \"42x\"|conv.s.i", "int32 42"},
        // The 64-bit conversion of a text parses 32 bits, as the stored format always has.
        {"push.s \"3000000000\"|conv.s.l", "int64 2147483647"},
        {Make("undefined") + "|conv.v.d", "real 0"},
        {Make("int32", 5) + "|conv.v.v", "real 5"},
        {Make("undefined") + "|conv.v.v", "bool 0"},
        {"push.b 1|conv.b.v", "bool 1"},
        {Make("array") + "|conv.v.d", "DoConv :1: illegal array use"},
        {Make("ptr") + "|conv.v.d", "DoConv :1: illegal pointer use"},
        {"push.d 1|conv.d.ds", "DoConv :: Execution Error"},
        // The source is resolved before the destination type is looked at.
        {Make("array") + "|conv.v.ds", "DoConv :1: illegal array use"},
    });
}

TEST(BytecodeDiscard, CopiedStringsAreReleasedOnce)
{
    // Each copy holds its own reference, so discarding both and the original frees the text exactly once.
    Check({
        {"push.s \"x\"|dup.s 0|popz.s|popz.s|push.i 1", "int32 1"},
        {"push.s \"x\"|conv.s.v|dup.v 0|popz.v|popz.v|push.i 2", "int32 2"},
        {"push.d 1|popz.d|push.i 3", "int32 3"},
    });
}

TEST(BytecodeScriptMode, UnsetValuesRaiseReferenceErrors)
{
    Check({
        {"push.v -14.a|popz.v|push.i 1", "DoPopNull : Could not find variable"},
        {"push.v -14.a|conv.v.d", "DoConv :1: Could not find variable"},
        {"push.v -14.a|conv.v.b #0x100", "could not find lhs variable on conv"},
        {"push.v -14.a|push.d 1|conv.d.v|sub.v.v #0x100", "could not find variable before '-'"},
        {"push.d 1|conv.d.v|push.v -14.a|sub.v.v #0x100", "could not find variable after '-'"},
        {"push.v -14.a|push.v -14.a|or.v.v #0x100", "could not find variable before '|'"},
        {"push.v -14.a|neg.v #0x100", "could not find lhs variable in unary-"},
        {"push.v -14.a|not.v #0x200", "could not find lhs variable in binary not"},
        {"push.d 1|conv.d.v|push.v -14.a|set.v.v 14", "could not find variable after '==='/'!=='"},
    });
}

TEST(BytecodeScriptMode, UnconvertibleObjectsNameTheirSide)
{
    Check({
        {Make("object", 1) + "|push.d 1|conv.d.v|add.v.v #0x100",
         "Could not convert left-hand-side of add operator to a primitive"},
        {"push.d 1|conv.d.v|" + Make("object", 1) + "|add.v.v #0x100",
         "Could not convert right-hand-side of add operator to a primitive"},
    });
    VMTest::ReleaseMadeObjects();
}

TEST(BytecodeStack, ItemsAreNeverReadAsAnotherType)
{
    Check({
        {"push.s \"x\"|popz.i", "a stack item of type 6 read as type 2"},
        {"push.d 1|push.d 2|add.i.i", "a stack item of type 0 read as type 2"},
        {"popz.v", "stack underflow"},
        {"push.i 1|dup.l 0", "the items do not match the instruction's type"},
        // An operand type with no bytes gives the instruction no operand to read past the code's end.
        {"push.b.e", "Push :: Execution Error - Instruction malformed"},
        {"push.g.e", "Push :: Execution Error - Instruction malformed"},
    });
}

TEST(BytecodeScriptMode, OperatorsConvertThroughTheScriptRuntime)
{
    Check({
        {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|add.v.v #0x100", "string 12"},
        {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|sub.v.v #0x100", "real -1"},
        {"push.d 5|conv.d.v|push.d 0|conv.d.v|mod.v.v #0x100", "real nan"},
        {"push.d -1|conv.d.v|push.d 0|conv.d.v|shr.v.v #0x8100", "real 4294967295"},
        {"push.d -1|conv.d.v|push.d 0|conv.d.v|shr.v.v #0x100", "real -1"},
        {"push.s \"3\"|conv.s.v|push.d 4|conv.d.v|mul.v.v #0x100", "real 12"},
        {"push.s \"3\"|conv.s.v|push.s \"4\"|conv.s.v|div.v.v #0x100", "real 0.75"},
        {"push.s \"12\"|conv.s.v|push.d 10|conv.d.v|and.v.v #0x100", "real 8"},
        {"push.s \"12\"|conv.s.v|push.d 3|conv.d.v|or.v.v #0x100", "real 15"},
        {"push.s \"12\"|conv.s.v|push.d 10|conv.d.v|xor.v.v #0x100", "real 6"},
        {"push.s \"1\"|conv.s.v|push.d 4|conv.d.v|shl.v.v #0x100", "real 16"},
        {"push.s \"2\"|conv.s.v|neg.v #0x100", "real -2"},
        {"push.s \"5\"|conv.s.v|not.v #0x200", "real -6"},
        {"push.s \"\"|conv.s.v|not.v #0x100", "bool 1"},
        {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|set.v.v 7", "bool 1"},
        {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|set.v.v 8", "bool 0"},
        {"push.d 2|conv.d.v|push.s \"2\"|conv.s.v|set.v.v 9", "bool 1"},
        {"push.d 1|conv.d.v|push.s \"2\"|conv.s.v|set.v.v 10", "bool 0"},
        {"push.s \"a\"|conv.s.v|" + Make("object", 1) + "|set.v.v 11", "bool 1"},
        {"push.s \"z\"|conv.s.v|" + Make("object", 1) + "|set.v.v 11", "bool 0"},
        {"push.s \"a\"|conv.s.v|push.d 1|conv.d.v|set.v.v 11", "right-hand side of in operator must be an object"},
        {"push.d 1|conv.d.v|push.s \"1\"|conv.s.v|set.v.v 12", "bool 1"},
        {"push.d 1|conv.d.v|push.s \"1\"|conv.s.v|set.v.v 13", "bool 0"},
        {"push.d 1|conv.d.v|push.s \"1\"|conv.s.v|set.v.v 14", "bool 0"},
        {"push.d 1|conv.d.v|push.s \"1\"|conv.s.v|set.v.v 15", "bool 1"},
    });
    VMTest::ReleaseMadeObjects();
}

// test_long_text(): the long text of the test in progress, one more reference of its record.
const RValue* s_pLongText = nullptr;
void TestLongText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetUndefined(result);
    RValueAssign(result, s_pLongText);
}

TEST(BytecodeArithmetic, AJoinPastAGibibyteIsRefusedInBothModes)
{
    Fixture::LongText huge;
    ASSERT_TRUE(huge.Made());
    s_pLongText = &huge.value;
    int32_t id;
    if (!Code_Function_Find("test_long_text", &id)) Function_Add("test_long_text", TestLongText, 0, false);
    const std::string twice = "call.i test_long_text 0|call.i test_long_text 0|add.v.v";
    for (const std::string& program : {twice, twice + " #0x100"})
    {
        ErrorCapture errors;
        const std::string result = Eval(program);
        EXPECT_TRUE(errors.Reported("the joined string would be 1073741826 bytes"))
            << program << "\nreported: " << errors.Report() << "\nresult: " << result.substr(0, 40);
    }
    s_pLongText = nullptr;
}

} // namespace
