// Variables by name through the built-ins: plain and array forms on the global instance, and the indexes
// that the array forms refuse or pass on.
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class VariableBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GlobalInstance;
        GlobalInstance = nullptr;
        GlobalInstance_Create(0, 0);
    }
    void TearDown() override
    {
        ZVObjectPool_Release(GlobalInstance);
        GlobalInstance = m_Saved;
    }
    ZVObjectBase* m_Saved = nullptr;
};
} // namespace

TEST_F(VariableBuiltins, TwoIndexFormsNeverWrapIntoAnotherElement)
{
    ErrorCapture errors;
    Str name("grid_values");
    Call("variable_global_array2_set", {name, R(0), R(3), R(11)});
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(0), R(3)}).Real(), 11.0);
    EXPECT_EQ(Call("variable_global_array_get", {name, R(3)}).Real(), 11.0) << "row 0 is the one-index form";
    EXPECT_FALSE(errors.Raised());

    // Row indexes whose product with the row stride leaves 32 bits: wrapped, they would name elements of
    // row 0.
    struct Case
    {
        double i, j;
    };
    for (const Case& c : {Case{-134217, 0}, Case{-134217, 5}, Case{-268435, 32}, Case{-2147483648.0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.i << ", " << c.j);
        Call("variable_global_array2_set", {name, R(c.i), R(c.j), R(99)});
        for (int32_t k = 0; k < 40; ++k)
            EXPECT_NE(Call("variable_global_array_get", {name, R(k)}).Real(), 99.0) << "element " << k;
        EXPECT_NE(Call("variable_global_array2_get", {name, R(c.i), R(c.j)}).Real(), 99.0);
    }

    // An index so far below 0 that it reads as no index at all still names an element, not the variable.
    Call("variable_global_array_set", {name, R(-1e12), R(7)});
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(0), R(3)}).Real(), 11.0) << "still an array";

    errors.Reset();
    Call("variable_global_array2_set", {name, R(32000), R(0), R(1)});
    EXPECT_TRUE(errors.Reported("Array index >= 32000"));
    errors.Reset();
    EXPECT_TRUE(Call("variable_global_array_get", {name, R(40000)}).Undefined());
    EXPECT_TRUE(errors.Reported("Array index >= 32000"));
}

// A built-in global named through the global forms is the variable the game itself reads and writes, not a
// value of the same name kept beside it.
TEST_F(VariableBuiltins, GlobalFormsReachTheBuiltInGlobalsByName)
{
    ErrorCapture errors;
    BuiltinVariables_Clear();
    BuiltinVariables_Init();
    const int32_t savedScore = g_Score;
    Str score("score");

    Call("variable_global_set", {score, R(5)});
    EXPECT_EQ(g_Score, 5) << "the game's score took the write";
    g_Score = 9;
    const BuiltinCall::Result read = Call("variable_global_get", {score});
    EXPECT_EQ(read.v.kind, uint32_t(VALUE_REAL)) << "a plain real, not an array";
    EXPECT_EQ(read.Real(), 9.0) << "the read is the game's score";
    EXPECT_EQ(Call("variable_global_exists", {score}).Real(), 1.0);
    EXPECT_FALSE(errors.Raised());
    g_Score = savedScore;
    BuiltinVariables_Clear();
}

// An index that is no whole number of 32 bits, or a negative column, names no element: reads answer the real 0
// and writes change nothing, where NaN and the infinities were read as 0 (element 0) and a column of -1 in
// row 1 named the last column of row 0.
TEST_F(VariableBuiltins, ArrayFormsGivenAnIndexThatNamesNoElementTouchNone)
{
    ErrorCapture errors;
    Str name("index_values");
    Call("variable_global_array_set", {name, R(0), R(5)});
    Call("variable_global_array2_set", {name, R(0), R(31999), R(6)});
    Call("variable_global_array2_set", {name, R(1), R(0), R(7)});
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    const RValue none[] = {R(std::nan("")), R(INFINITY), R(-INFINITY), wide};
    for (const RValue& i : none)
    {
        SCOPED_TRACE(testing::Message() << "kind " << i.kind << " value " << i.val);
        EXPECT_EQ(Call("variable_global_array_get", {name, i}).Real(), 0.0);
        Call("variable_global_array_set", {name, i, R(99)});
        Call("variable_global_array2_set", {name, i, R(0), R(99)});
        Call("variable_global_array2_set", {name, R(0), i, R(99)});
        Call("variable_global_array2_set", {name, R(1), i, R(99)});
    }
    Call("variable_global_array2_set", {name, R(1), R(-1), R(99)});
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(1), R(-1)}).Real(), 0.0);
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(0), R(0)}).Real(), 5.0);
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(0), R(31999)}).Real(), 6.0);
    EXPECT_EQ(Call("variable_global_array2_get", {name, R(1), R(0)}).Real(), 7.0);
    EXPECT_FALSE(errors.Raised()) << "an index below the array is no report of its own";
}

// A write at an index that names no element stores nothing also into a variable that holds no array: the value
// stays and the array error is recorded, where the variable became an empty array and its value was lost
// (variable_global_array_set(name, -1, v) on a global holding a text left it an array of nothing).
TEST_F(VariableBuiltins, AWriteThatNamesNoElementLeavesAValueThatIsNoArray)
{
    CInstance self(0, 0, 100001, -1, false);
    Str text("Skarn"), global("no_element_text"), local("no_element_local");
    const std::vector<std::vector<RValue>> indexes = {
        {R(-1)}, {R(-5)}, {R(std::nan(""))}, {R(1), R(-1)}, {R(-1), R(0)}, {R(std::nan("")), R(0)}};
    for (const std::vector<RValue>& index : indexes)
    {
        SCOPED_TRACE(testing::Message() << index.size() << " indexes, first " << index[0].val);
        Call("variable_global_set", {global, text});
        Call("variable_local_set", {local, R(3)}, &self);
        const char* form = index.size() == 1 ? "array_set" : "array2_set";
        std::vector<RValue> globalArgs = {global}, localArgs = {local};
        for (const RValue& part : index)
        {
            globalArgs.push_back(part);
            localArgs.push_back(part);
        }
        globalArgs.push_back(R(99));
        localArgs.push_back(R(99));
        g_ArrayIndexError.set = false;
        Call((std::string("variable_global_") + form).c_str(), globalArgs);
        EXPECT_TRUE(g_ArrayIndexError.set);
        g_ArrayIndexError.set = false;
        Call((std::string("variable_local_") + form).c_str(), localArgs, &self);
        EXPECT_TRUE(g_ArrayIndexError.set);
        EXPECT_EQ(Call("variable_global_get", {global}).Text(), "Skarn");
        const BuiltinCall::Result kept = Call("variable_local_get", {local}, &self);
        EXPECT_EQ(kept.v.Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(kept.Real(), 3.0);
    }
    Str fresh("no_element_fresh");
    Call("variable_global_array_set", {fresh, R(-1), R(99)});
    EXPECT_FALSE(Call("variable_global_get", {fresh}).v.Kind() == VALUE_ARRAY) << "a new name does not become an array";
    // A variable that holds an array is written as before: the element below it is none, the rest stays.
    Call("variable_global_array_set", {fresh, R(0), R(4)});
    Call("variable_global_array_set", {fresh, R(-1), R(99)});
    EXPECT_EQ(Call("variable_global_array_get", {fresh, R(0)}).Real(), 4.0);
}

// A name that is no string (a number, which the getter reports, or a script object) names no variable: the
// setters write nothing, the getters answer undefined and the tests 0, where each went to a variable named
// by the empty text.
TEST_F(VariableBuiltins, ANameThatIsNoStringNamesNoVariable)
{
    Str empty("");
    RValue object{};
    ZVCreateObject(&object);
    for (const RValue& name : {R(12), object})
    {
        SCOPED_TRACE(testing::Message() << "kind " << name.kind);
        ErrorCapture errors;
        Call("variable_global_set", {name, R(5)});
        Call("variable_global_array_set", {name, R(1), R(6)});
        EXPECT_TRUE(Call("variable_global_get", {name}).Undefined());
        EXPECT_EQ(Call("variable_global_exists", {name}).Real(), 0.0);
        EXPECT_EQ(errors.Raised(), name.kind != VALUE_OBJECT) << "a number is the getter's type error";
        errors.Reset();
        const BuiltinCall::Result kept = Call("variable_global_get", {empty.v});
        EXPECT_NE(kept.v.kind, uint32_t(VALUE_ARRAY));
        EXPECT_NE(kept.Real(), 5.0) << "no variable of the empty name took the write";
    }
    Call("variable_global_set", {empty.v, R(8)});
    EXPECT_EQ(Call("variable_global_get", {empty.v}).Real(), 8.0) << "the empty text is a name like any other";
    RValue_Free(&object);
}

// A game whose variable chunk names its slots: a name is the slot the chunk gave it, global or instance, and a
// name the chunk never gave a slot names none, where every name took the next id of a list of its own and so
// read and wrote whichever slot had that number.
TEST_F(VariableBuiltins, NamesOfAGameWithNamedSlotsAreTheSlotsOfThoseNames)
{
    ErrorCapture errors;
    g_VariableNameTables = true;
    Variable_AllocNameTables(3, 3);
    ZVObjectPool_Release(GlobalInstance);
    GlobalInstance = nullptr;
    GlobalInstance_Create(3, 3);
    const char* globals[] = {"alpha", "beta", "gamma"};
    for (int32_t k = 0; k < 3; ++k)
    {
        Variable_SetName(globals[k], TARGET_GLOBAL, k);
        const RValue value = R(10.0 * (k + 1));
        Global_SetValue(VARIABLE_USER_BASE + k, ARRAY_INDEX_NONE, &value);
    }
    Variable_SetName("hp", TARGET_SELF, 2);
    CInstance self(0, 0, 100001, -1, false);
    ASSERT_GE(self.m_SlotCount, 3);
    const RValue hp = R(55);
    Variable_SetValue(&self, VARIABLE_USER_BASE + 2, ARRAY_INDEX_NONE, &hp);

    Str beta("beta"), gamma("gamma"), hpName("hp"), undeclared("never_declared");
    EXPECT_EQ(Call("variable_global_get", {beta.v}).Real(), 20.0);
    Call("variable_global_set", {gamma.v, R(31)});
    EXPECT_EQ(Call("variable_local_get", {hpName.v}, &self).Real(), 55.0);
    Call("variable_local_set", {hpName.v, R(56)}, &self);

    Call("variable_global_set", {undeclared.v, R(99)});
    Call("variable_local_set", {undeclared.v, R(99)}, &self);
    EXPECT_EQ(Call("variable_global_exists", {undeclared.v}).Real(), 0.0);
    EXPECT_EQ(Call("variable_local_exists", {undeclared.v}, &self).Real(), 0.0);
    EXPECT_EQ(Call("variable_global_exists", {beta.v}).Real(), 1.0);

    RValue read{};
    for (int32_t k = 0; k < 3; ++k)
    {
        Global_GetValue(VARIABLE_USER_BASE + k, ARRAY_INDEX_NONE, &read);
        EXPECT_EQ(read.val, k == 2 ? 31.0 : 10.0 * (k + 1)) << globals[k];
        Variable_GetValue(&self, VARIABLE_USER_BASE + k, ARRAY_INDEX_NONE, &read);
        EXPECT_NE(read.val, 99.0) << "instance slot " << k;
    }
    Variable_GetValue(&self, VARIABLE_USER_BASE + 2, ARRAY_INDEX_NONE, &read);
    EXPECT_EQ(read.val, 56.0);
    EXPECT_FALSE(errors.Raised());
    Variable_AllocNameTables(0, 0);
    g_VariableNameTables = false;
}

// Room creation code on the global instance runs, with the object model on, on an instance that holds the
// global variables: the local forms there name the global slots, where an instance slot's number would read and
// write whichever global had it.
TEST_F(VariableBuiltins, LocalFormsOnAnInstanceHoldingTheGlobalsNameTheGlobalSlots)
{
    ErrorCapture errors;
    g_VariableNameTables = true;
    const bool savedModel = g_ObjectModel;
    g_ObjectModel = true;
    Variable_AllocNameTables(3, 3);
    ZVObjectPool_Release(GlobalInstance);
    GlobalInstance = nullptr;
    GlobalInstance_Create(3, 3);
    // "gold" is global slot 2 and instance slot 0; "hp" is only an instance name, at slot 1.
    Variable_SetName("lives_left", TARGET_GLOBAL, 0);
    Variable_SetName("other", TARGET_GLOBAL, 1);
    Variable_SetName("gold", TARGET_GLOBAL, 2);
    Variable_SetName("gold", TARGET_SELF, 0);
    Variable_SetName("hp", TARGET_SELF, 1);
    for (int32_t k = 0; k < 3; ++k)
    {
        const RValue value = R(10.0 * (k + 1));
        Global_SetValue(VARIABLE_USER_BASE + k, ARRAY_INDEX_NONE, &value);
    }
    CInstance holder(0, 0, 100001, -1, false);
    RValue* const own = holder.m_pSlots;
    const int32_t ownCount = holder.m_SlotCount;
    CVariableList* const ownList = holder.m_pVariables;
    holder.m_pSlots = GlobalInstance->m_pSlots;
    holder.m_SlotCount = GlobalInstance->m_SlotCount;
    holder.m_pVariables = GlobalInstance->m_pVariables;

    Str gold("gold"), hp("hp");
    EXPECT_EQ(Call("variable_local_get", {gold.v}, &holder).Real(), 30.0);
    Call("variable_local_set", {gold.v, R(31)}, &holder);
    Call("variable_local_set", {hp.v, R(99)}, &holder);
    EXPECT_EQ(Call("variable_local_exists", {hp.v}, &holder).Real(), 0.0) << "no global of that name";
    RValue read{};
    const double expected[] = {10.0, 20.0, 31.0};
    for (int32_t k = 0; k < 3; ++k)
    {
        Global_GetValue(VARIABLE_USER_BASE + k, ARRAY_INDEX_NONE, &read);
        EXPECT_EQ(read.val, expected[k]) << "global slot " << k;
    }
    holder.m_pSlots = own;
    holder.m_SlotCount = ownCount;
    holder.m_pVariables = ownList;
    EXPECT_FALSE(errors.Raised());
    Variable_AllocNameTables(0, 0);
    g_VariableNameTables = false;
    g_ObjectModel = savedModel;
}

// The game's variables reach a built-in as bare copies: a script object's valueOf, run as an index is
// converted, that frees the variable holding the name or the value to store leaves the built-in naming the
// variable and storing the value it was given.
TEST_F(VariableBuiltins, ANameOrValueThatAConversionFreesIsTheOneGiven)
{
    ErrorCapture errors;
    CInstance self(0, 0, 100001, -1, false);
    for (const char* scope : {"global", "local"})
    {
        SCOPED_TRACE(scope);
        const std::string prefix = std::string("variable_") + scope;
        for (const bool twoIndexes : {false, true})
        {
            Fixture::HeldText name, value;
            const RValue n = name.Hold("freed_list");
            const RValue v = value.Hold("stored text");
            Fixture::ValueOfObject freeing(
                [&]
                {
                    name.Free();
                    value.Free();
                },
                2);
            if (twoIndexes)
                Call((prefix + "_array2_set").c_str(), {n, R(1), freeing.v, v}, &self);
            else
                Call((prefix + "_array_set").c_str(), {n, freeing.v, v}, &self);
        }
        Str name("freed_list");
        EXPECT_EQ(Call((prefix + "_array_get").c_str(), {name, R(2)}, &self).Text(), "stored text");
        EXPECT_EQ(Call((prefix + "_array2_get").c_str(), {name, R(1), R(2)}, &self).Text(), "stored text");
        for (const bool twoIndexes : {false, true})
        {
            Fixture::HeldText held;
            const RValue n = held.Hold("freed_list");
            Fixture::ValueOfObject freeing([&] { held.Free(); }, 2);
            const auto read = twoIndexes ? Call((prefix + "_array2_get").c_str(), {n, R(1), freeing.v}, &self)
                                         : Call((prefix + "_array_get").c_str(), {n, freeing.v}, &self);
            EXPECT_EQ(read.Text(), "stored text") << twoIndexes;
        }
    }
}

// A variable the game has a slot for but never wrote holds nothing yet: the tests answer 0 until it is set,
// where they answered 1 for every declared name, so a game could never ask whether it had made one.
TEST_F(VariableBuiltins, ADeclaredVariableNeverSetDoesNotExistYet)
{
    ErrorCapture errors;
    g_VariableNameTables = true;
    Variable_AllocNameTables(2, 2);
    ZVObjectPool_Release(GlobalInstance);
    GlobalInstance = nullptr;
    GlobalInstance_Create(2, 2);
    Variable_SetName("started", TARGET_GLOBAL, 1);
    Variable_SetName("hp", TARGET_SELF, 1);
    CInstance self(0, 0, 100001, -1, false);
    Str started("started"), hp("hp");

    EXPECT_EQ(Call("variable_global_exists", {started.v}).Real(), 0.0);
    EXPECT_EQ(Call("variable_local_exists", {hp.v}, &self).Real(), 0.0);
    Call("variable_global_set", {started.v, R(0)});
    Call("variable_local_set", {hp.v, R(0)}, &self);
    EXPECT_EQ(Call("variable_global_exists", {started.v}).Real(), 1.0);
    EXPECT_EQ(Call("variable_local_exists", {hp.v}, &self).Real(), 1.0);
    EXPECT_FALSE(errors.Raised());
    Variable_AllocNameTables(0, 0);
    g_VariableNameTables = false;
}
