/*
 * Checks the arithmetic operators on RValue: what they compute from numbers, and what they leave
 * in the result when an operand cannot be computed with. An operator writes through the result
 * pointer it is given and returns that pointer, so the tests hand it a local RValue and then look
 * at kind, payload and reference counts. Tests on the fixture also compare MemoryManager's totals
 * before and after, so each must free the strings, arrays and owned objects it made, results
 * included. Type errors are checked both as a process exit and, with g_WatchEvaluation set, as a
 * call that returns.
 */
#include "Files/Base/RValue.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Operators.h"
#include "Platform/MemoryManager.h"

#include "tests/fixtures/LongText.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
using Fixture::Kind;
using Fixture::Real;
using Fixture::String;

// A truth value carries its payload as a double, and Kind takes the payload as raw bits, hence the
// cast of 1.0.
const RValue kTrue = Kind(VALUE_BOOL, std::bit_cast<int64_t>(1.0));

class OperatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The totals are a baseline, not expected to be zero: only what the test itself adds and
        // fails to give back counts as a leak.
        m_bytes = MemoryManager::BytesInUse();
        m_blocks = MemoryManager::LiveBlocks();
    }
    void TearDown() override
    {
        // This runs after the test body has returned, so objects local to the body have already
        // been destroyed when the totals are compared.
        EXPECT_EQ(MemoryManager::BytesInUse(), m_bytes) << "engine memory leaked";
        EXPECT_EQ(MemoryManager::LiveBlocks(), m_blocks) << "engine blocks leaked";
    }
    int32_t m_bytes = 0;
    int32_t m_blocks = 0;
};

// The destructor adds one to a counter owned by the test, which must outlive the object. A count
// of 0 shows the object is still alive, and 2 would show a double delete.
class Counted : public CInstanceBase
{
public:
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { *m_deaths += 1; }
    int* m_deaths;
};
} // namespace

TEST_F(OperatorsTest, ArithmeticOfReals)
{
    const RValue two = Real(2), three = Real(3), five = Real(5), one = Real(1), zero = Real(0);
    RValue marked = Real(4);
    // The marker sits in kind beside VALUE_REAL. Multiplication still computes with such a value,
    // 4 * 2 = 8, while addition and subtraction hand it back unchanged, as a later test shows.
    marked.kind |= KIND_MARKER_MAP;
    // Each lambda is called on the spot, so the results are computed while the table is built and
    // the loop below only compares. Dereferencing the returned pointer copies the value out before
    // the local r goes away.
    const struct
    {
        const char* name;
        RValue result;
        double expected;
    } cases[] = {
        {"2 + 3",
         [&]
         {
             RValue r;
             return *RValueAdd(&r, &two, &three);
         }(),
         5},
        {"2 + true",
         [&]
         {
             RValue r;
             return *RValueAdd(&r, &two, &kTrue);
         }(),
         3},
        {"5 - 3",
         [&]
         {
             RValue r;
             return *RValueSub(&r, &five, &three);
         }(),
         2},
        {"2 * 3",
         [&]
         {
             RValue r;
             return *RValueMul(&r, &two, &three);
         }(),
         6},
        {"3 / 2",
         [&]
         {
             RValue r;
             return *RValueDiv(&r, &three, &two);
         }(),
         1.5},
        {"2 + 0.5",
         [&]
         {
             RValue r;
             return *RValueAddReal(&r, &two, 0.5);
         }(),
         2.5},
        {"2 - 0.5",
         [&]
         {
             RValue r;
             return *RValueSubReal(&r, &two, 0.5);
         }(),
         1.5},
        {"2 * 0.5",
         [&]
         {
             RValue r;
             return *RValueMulReal(&r, &two, 0.5);
         }(),
         1},
        {"1 / 0",
         [&]
         {
             // Division of reals by zero follows floating-point rules and gives infinity; it is
             // not a type error.
             RValue r;
             return *RValueDivReal(&r, &one, 0.0);
         }(),
         INFINITY},
        {"2 + 7i",
         [&]
         {
             RValue r;
             return *RValueAddInt(&r, &two, 7);
         }(),
         9},
        {"2 - 7i",
         [&]
         {
             RValue r;
             return *RValueSubInt(&r, &two, 7);
         }(),
         -5},
        {"2 * 7i",
         [&]
         {
             RValue r;
             return *RValueMulInt(&r, &two, 7);
         }(),
         14},
        {"2 + 0.25f",
         [&]
         {
             RValue r;
             return *RValueAddFloat(&r, &two, 0.25f);
         }(),
         2.25},
        {"1 - 0.1f",
         [&]
         {
             // 0.1f is not exactly 0.1. The float is widened to double before the subtraction, so
             // the expected value is built the same way; a plain 1.0 - 0.1 would not compare
             // equal.
             RValue r;
             return *RValueSubFloat(&r, &one, 0.1f);
         }(),
         1.0 - static_cast<double>(0.1f)},
        {"1.5r + 2",
         [&]
         {
             RValue r;
             return *RealAddRValue(&r, 1.5, &two);
         }(),
         3.5},
        {"1.5r - 2",
         [&]
         {
             // With the plain number on the left the operand order must survive: 1.5 - 2 is -0.5,
             // not 0.5.
             RValue r;
             return *RealSubRValue(&r, 1.5, &two);
         }(),
         -0.5},
        {"1.5r * 2",
         [&]
         {
             RValue r;
             return *RealMulRValue(&r, 1.5, &two);
         }(),
         3},
        {"1.5r / 2",
         [&]
         {
             RValue r;
             return *RealDivRValue(&r, 1.5, &two);
         }(),
         0.75},
        {"10i + 2",
         [&]
         {
             RValue r;
             return *IntAddRValue(&r, 10, &two);
         }(),
         12},
        {"10i - 2",
         [&]
         {
             RValue r;
             return *IntSubRValue(&r, 10, &two);
         }(),
         8},
        {"10i * 2",
         [&]
         {
             RValue r;
             return *IntMulRValue(&r, 10, &two);
         }(),
         20},
        {"marked * 2",
         [&]
         {
             RValue r;
             return *RValueMul(&r, &marked, &two);
         }(),
         8},
        {"2 + int32 4",
         [&]
         {
             // An integer on the right is converted, and the sum is a real like the others.
             RValue r;
             const RValue i = Kind(VALUE_INT32, 4);
             return *RValueAdd(&r, &two, &i);
         }(),
         6},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result.Kind(), VALUE_REAL) << c.name;
        // The comparison is exact, without a tolerance, because the expected numbers are exact in
        // binary or computed by the same steps.
        EXPECT_EQ(c.result.val, c.expected) << c.name;
    }
    // 0 / 0 stands outside the table because NaN is unequal to itself and would fail the equality
    // check there.
    RValue r;
    RealDivRValue(&r, 0.0, &zero);
    EXPECT_TRUE(std::isnan(r.val));
}

// The result of two reals is the left value with a new payload: its flags come along, and nothing around the
// result is written.
TEST_F(OperatorsTest, RealResultsKeepTheLeftFlagsAndStayInTheirValue)
{
    RValue left = Real(6);
    // The pattern has bits set in each byte, so flags copied only in part would fail the check
    // below.
    left.flags = 0x5A5A5A5Au;
    const RValue right = Real(3);
    using Operator = RValue* (*)(RValue*, const RValue*, const RValue*);
    const struct
    {
        const char* name;
        Operator op;
        double expected;
    } cases[] = {{"+", RValueAdd, 9}, {"-", RValueSub, 3}, {"*", RValueMul, 18}, {"/", RValueDiv, 2}};
    for (const auto& c : cases)
    {
        // The result goes into the middle of three values whose payloads are all -1, so a write
        // that spills to either side changes a neighbour.
        RValue slots[3];
        for (RValue& slot : slots)
            slot = Kind(VALUE_UNDEFINED, -1);
        EXPECT_EQ(c.op(&slots[1], &left, &right), &slots[1]) << c.name;
        EXPECT_EQ(slots[1].val, c.expected) << c.name;
        EXPECT_EQ(slots[1].flags, left.flags) << c.name;
        EXPECT_EQ(slots[1].kind, uint32_t(VALUE_REAL)) << c.name;
        EXPECT_EQ(slots[0].v64, -1) << c.name;
        EXPECT_EQ(slots[2].v64, -1) << c.name;
        EXPECT_EQ(slots[2].Kind(), VALUE_UNDEFINED) << c.name;
    }
    // The result may be the left operand itself.
    RValue both = Real(2);
    // 2 + 3 = 5 comes out only if the left payload is read before the result is written over it.
    RValueAdd(&both, &both, &right);
    EXPECT_EQ(both.val, 5);
}

// A number of another kind on the right is subtracted as it is added: 5 - 3 is 2 whether the 3 is a real, an
// integer or a truth value.
TEST_F(OperatorsTest, SubtractionTakesEveryNumberKindOnTheRightAsAdditionDoes)
{
    const RValue five = Real(5);
    const RValue rights[] = {Kind(VALUE_INT32, 3), Kind(VALUE_INT64, 3), Real(3), kTrue};
    // The truth value counts as 1, so its difference is 5 - 1 = 4 where the threes give 2.
    const double differences[] = {2, 2, 2, 4};
    for (size_t i = 0; i < std::size(rights); ++i)
    {
        const RValue& right = rights[i];
        RValue r;
        RValueSub(&r, &five, &right);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << i;
        EXPECT_EQ(r.val, differences[i]) << i;
        // The forms with a plain double or integer on the left, and the compound assignment, must
        // agree with RValueSub on the same right operand.
        RealSubRValue(&r, 5.0, &right);
        EXPECT_EQ(r.val, differences[i]) << i;
        IntSubRValue(&r, 5, &right);
        EXPECT_EQ(r.val, differences[i]) << i;
        RValue v = Real(5);
        RValue_SubAssign(&v, &right);
        EXPECT_EQ(v.val, differences[i]) << i;
        RValueAdd(&r, &five, &right);
        // If 5 - x is d, then 5 + x is 10 - d: 10 - 2 = 8 for the threes and 10 - 4 = 6 for the
        // truth value.
        EXPECT_EQ(r.val, 10 - differences[i]) << i;
    }
}

TEST_F(OperatorsTest, CasesThatDoNotComputeGiveTheLeftOperand)
{
    RValue text = String("t");
    RValue five = Real(5);
    const RValue undefined = Kind(VALUE_UNDEFINED);
    RValue marked = Real(4);
    marked.kind |= KIND_MARKER_LIST;
    RValue r;

    // None of these pairs raises an error. g_WatchEvaluation is not set here, so a type error
    // would end the process instead of reaching the next check.
    RValueSub(&r, &five, &text);
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 5);
    IntSubRValue(&r, 10, &undefined);
    EXPECT_EQ(r.val, 10);
    RValueAdd(&r, &marked, &five);
    EXPECT_EQ(r.kind, marked.kind) << "a marked real is not a real to addition";
    EXPECT_EQ(r.val, 4);
    RValueSubReal(&r, &marked, 1);
    EXPECT_EQ(r.val, 4);
    RValueAdd(&r, &undefined, &five);
    EXPECT_EQ(r.kind, VALUE_UNDEFINED);
    RValueSub(&r, &text, &five);
    EXPECT_EQ(r.pRefString, text.pRefString);
    // The result shares the left operand's string and counts as a second holder, so both values
    // have to be freed.
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    RValue_Free(&r);
    RValue_Free(&text);
}

TEST_F(OperatorsTest, ConcatenationMakesANewStringAndKeepsOperandCounts)
{
    RValue ab = String("ab");
    RValue cd = String("cd");
    RValue r;
    RValueAdd(&r, &ab, &cd);
    EXPECT_EQ(r.kind, VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&r), "abcd");
    // The joined text lives in a string of its own; the operands are only read and keep their
    // single reference.
    EXPECT_EQ(ab.pRefString->m_refCount, 1);
    EXPECT_EQ(cd.pRefString->m_refCount, 1);
    RValue_Free(&r);

    // These are string values with a null payload, that is, without a string record at all.
    RValue none1 = Kind(VALUE_STRING), none2 = Kind(VALUE_STRING);
    RValueAdd(&r, &none1, &none2);
    EXPECT_EQ(r.kind, VALUE_STRING);
    ASSERT_NE(r.pRefString, nullptr);
    EXPECT_EQ(r.pRefString->m_pText, nullptr) << "two missing texts give a string without text";
    RValue_Free(&r);
    // A missing text on one side counts as empty, so the join is just the other side.
    RValueAdd(&r, &none1, &cd);
    EXPECT_STREQ(RValueStringPtr(&r), "cd");
    RValue_Free(&r);
    RValue_Free(&ab);
    RValue_Free(&cd);
}

TEST_F(OperatorsTest, AnArrayOperandIsHandedOnWithOneMoreReference)
{
    // Writing element 2 turns the undefined value into an array.
    RValue array = Kind(VALUE_UNDEFINED);
    *RValueArrayElementForWrite(&array, 2) = Real(1);
    const RValue one = Real(1);
    RValue r;
    RValueAdd(&r, &array, &one);
    // An array on the left is not computed with. The result points at the same array record, which
    // takes the count from 1 to 2, while pOwner stays with the original variable.
    EXPECT_EQ(r.pRefArray, array.pRefArray);
    EXPECT_EQ(array.pRefArray->refCount, 2);
    EXPECT_EQ(array.pRefArray->pOwner, &array);
    RValue_Free(&r);
    EXPECT_EQ(array.pRefArray->refCount, 1);
    RValue_Free(&array);
}

TEST_F(OperatorsTest, OwnedPtrOperandsAreNotDestroyedThroughTheResult)
{
    int deaths = 0;
    RValue owner = Kind(VALUE_PTR);
    // With this flag RValue_Free destroys the object the value points to, so only one value may
    // carry it.
    owner.flags = FLAG_OWNS_PTR;
    owner.pOwned = new Counted(&deaths);
    const RValue one = Real(1);
    RValue r;
    RValueAdd(&r, &owner, &one);
    EXPECT_EQ(r.ptr, owner.ptr);
    // The pointer is copied without the flag. If both values carried it, freeing the result would
    // delete the object while the owner still points to it.
    EXPECT_EQ(r.flags & FLAG_OWNS_PTR, 0u) << "the result must not own the operand's object";
    RValue_Free(&r);
    RValueSub(&r, &owner, &one);
    RValue_Free(&r);
    EXPECT_EQ(deaths, 0);
    RValue_Free(&owner);
    EXPECT_EQ(deaths, 1);
}

TEST_F(OperatorsTest, CompoundAssignments)
{
    RValue v = Real(2);
    const RValue three = Real(3);
    // The steps run 2 + 3 = 5, 5 * 3 = 15, 15 - 3 = 12 and 12 / 3 = 4.
    RValue_AddAssign(&v, &three);
    RValue_MulAssign(&v, &three);
    RValue_SubAssign(&v, &three);
    RValue_DivAssign(&v, &three);
    EXPECT_EQ(v.val, 4);

    RValue s = String("ab");
    RValue t = String("cd");
    // The variable's old string must be released when the joined one replaces it; otherwise the
    // fixture reports a leak.
    RValue_AddAssign(&s, &t);
    EXPECT_STREQ(RValueStringPtr(&s), "abcd");
    RValue_SubAssign(&s, &three);
    EXPECT_STREQ(RValueStringPtr(&s), "abcd") << "a case that does not compute leaves the variable";
    // Leaving the variable as it was must not add a reference to its own string.
    EXPECT_EQ(s.pRefString->m_refCount, 1);
    RValue_Free(&s);
    RValue_Free(&t);
}

TEST(OperatorsDeathTest, TypeErrorsNameOperatorAndOperandTexts)
{
    // In this style each death test runs the test program afresh in a child process instead of
    // only forking the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RValue score = String("score");
    const RValue five = Real(5);
    const RValue two = Real(2);
    const RValue undefined = Kind(VALUE_UNDEFINED);
    RValue r;
    // The operator runs in the child process, so r in this process is never written and only score
    // needs freeing at the end.
    EXPECT_EXIT(RValueAdd(&r, &score, &five), ::testing::ExitedWithCode(1), "unable to add a number to string");
    EXPECT_EXIT(RValueAddInt(&r, &score, 5), ::testing::ExitedWithCode(1), "unable to add a number to string");
    // The expected text is a regular expression, hence the escaped asterisk. Plain multiplication
    // reports the same operator text as the compound form.
    EXPECT_EXIT(RValueMul(&r, &undefined, &two), ::testing::ExitedWithCode(1),
                "invalid type for \\*= lhs=undefined, rhs=2");
    // A fractional operand is printed with two decimals, 2.5 as 2.50, while the whole number 2
    // below prints as 2.
    EXPECT_EXIT(RValueDivReal(&r, &score, 2.5), ::testing::ExitedWithCode(1),
                "invalid type for /= lhs=score, rhs=2.50");
    EXPECT_EXIT(RValueDiv(&r, &score, &two), ::testing::ExitedWithCode(1), "invalid type for /= lhs=score, rhs=2");
    RValue_Free(&score);
}

TEST_F(OperatorsTest, WhenATypeErrorReturnsTheResultIsACopyOfTheLeftOperand)
{
    RValue score = String("score");
    const RValue five = Real(5);
    const RValue undefined = Kind(VALUE_UNDEFINED);
    // While this is set, a type error is noted in g_WatchError and the operator returns, which
    // makes its result visible.
    g_WatchEvaluation = true;
    g_WatchError = false;
    RValue r;
    RValueAdd(&r, &score, &five);
    EXPECT_EQ(r.pRefString, score.pRefString);
    // Each result that shares the score string holds a reference, so r is freed before the next
    // operator overwrites it.
    RValue_Free(&r);
    RValueAddFloat(&r, &score, 1.5f);
    EXPECT_EQ(r.pRefString, score.pRefString);
    RValue_Free(&r);
    RValueMul(&r, &undefined, &five);
    EXPECT_EQ(r.kind, VALUE_UNDEFINED);
    RValueDivReal(&r, &score, 2.5);
    EXPECT_STREQ(RValueStringPtr(&r), "score");
    RValue_Free(&r);
    EXPECT_TRUE(g_WatchError);
    // Both flags are global. Left set, they would turn errors in later tests into silent returns.
    g_WatchEvaluation = false;
    g_WatchError = false;
    EXPECT_EQ(score.pRefString->m_refCount, 1);
    RValue_Free(&score);
}

// Two texts whose join would be longer than a string may hold (a gibibyte, far below the 2 GiB its length is
// counted in) are not joined: the addition is the language's error, and its result the left operand.
TEST_F(OperatorsTest, AJoinTooLongIsAnErrorAndGivesTheLeftOperand)
{
    Fixture::LongText huge;
    // This check comes before the global flags are changed, so leaving the test here leaves them
    // as they were.
    ASSERT_TRUE(huge.Made());
    RValue pair = String("ab");
    g_WatchEvaluation = true;
    g_WatchError = false;
    g_WatchErrorText[0] = 0;
    RValue r;
    RValueAdd(&r, &huge.value, &huge.value);
    // The outcome is copied to locals first, because the flag, the message and r are all reset
    // before the checks at the end.
    const bool refused = g_WatchError;
    const std::string message = g_WatchErrorText;
    const bool left = r.Kind() == VALUE_STRING && r.pRefString == huge.value.pRefString;
    RValue_Free(&r);
    g_WatchError = false;
    // A refused join must not disturb the next one: with the flag cleared, a short join works as
    // usual.
    RValueAdd(&r, &pair, &pair);
    EXPECT_STREQ(RValueStringPtr(&r), "abab");
    RValue_Free(&r);
    g_WatchEvaluation = false;
    g_WatchError = false;
    g_WatchErrorText[0] = 0;
    EXPECT_TRUE(refused);
    // The size is two bytes over a gibibyte, which is 1073741824.
    EXPECT_NE(message.find("the joined string would be 1073741826 bytes"), std::string::npos) << message;
    EXPECT_TRUE(left) << "the result is the left operand";
    RValue_Free(&pair);
}
