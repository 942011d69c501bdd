/*
 * Exercises how script variables are named, stored, read, written and saved. A name becomes an id:
 * built-ins count up from 0 and user names from VARIABLE_USER_BASE, and an id less that base is a
 * slot index in an object. Tests write through the public functions, then look at the raw slot for
 * kind, flags and reference counts. Later fixtures add objects and instances in a room, for reads
 * and writes by target, and a buffer for saving and loading globals. The name tables, global
 * instance, queues and error records are process-wide, so each test relies on the base fixture's
 * SetUp, and resets by hand what that leaves alone.
 */
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "VariableErrorCapture.h"
#include "VariableTestSupport.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

namespace
{
class VariableTest : public VariableWorld
{
protected:
    // Gives the raw slot behind an id, past the getters and setters, so a test can see kind and
    // flags as stored. There is no range check: with kSlots of 8, ids 100000 to 100007 are valid
    // for the global instance, and a built-in id would give a negative index.
    RValue* Slot(ZVObjectBase* object, int32_t id) { return &object->m_pSlots[id - VARIABLE_USER_BASE]; }
};

// Shared by the whole file and not reset by SetUp, so a test clears it before it relies on it.
bool s_SetterCalled = false;
// Ignores instance and index, so a result of 7.0 shows that the getter ran and no slot was read.
bool GetSeven(CInstance*, int32_t, RValue* result)
{
    result->val = 7.0;
    result->kind = VALUE_REAL;
    return true;
}
// Accepts every write and drops the value; the flag is the sole trace that the setter was reached.
bool SetAnything(CInstance*, int32_t, const RValue*)
{
    s_SetterCalled = true;
    return true;
}

TEST_F(VariableTest, UserNamesGetStableIdsAndBuiltinsComeFirst)
{
    BuiltinVariable_Add("x", GetSeven, SetAnything);
    EXPECT_EQ(UserVariable_Find("hp"), -1);
    EXPECT_EQ(UserVariable_FindOrAdd("hp"), 100000);
    EXPECT_EQ(UserVariable_FindOrAdd("mp"), 100001);
    EXPECT_EQ(UserVariable_FindOrAdd("hp"), 100000);
    // The built-in is found first, so no user id is used up; that is why "X" on the next line gets
    // 100002, straight after "mp".
    EXPECT_EQ(Variable_FindOrAddBuiltinOrUser("x"), 0);
    EXPECT_EQ(Variable_FindOrAddBuiltinOrUser("X"), 100002) << "names are case-sensitive";
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, 100001), "mp");
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, 0), "x");
    // The id alone picks the message: 100050 is at or above the user base and has no name, while 5
    // lies in the built-in range, where just id 0 is filled.
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, 100050), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, 5), "<unknown built-in variable>");
    Variable_FreeNames();
    EXPECT_EQ(UserVariable_Find("hp"), -1) << "freed names are found no more";
    // Numbering starts again after the names are freed: "mp" was 100001 and is now 100000, so ids
    // must not be kept across Variable_FreeNames.
    EXPECT_EQ(UserVariable_FindOrAdd("mp"), 100000);
    EXPECT_EQ(UserVariable_Find("mp"), 100000);
}

// A game that names its slots in its variable chunk, followed in the same process by a game without one (a
// game change): the second game's names are those of its own list, not the first game's slot names.
TEST_F(VariableTest, AGameWithoutAVariableChunkKeepsNoSlotNamesOfTheGameBefore)
{
    {
        // The inner block ends the first container's life before the second one is loaded, as in a
        // game change.
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddRaw("DAFL", {});
        w.AddCode({});
        w.AddVariables(
            {Pack::Variable{"alpha", TARGET_GLOBAL, 0, 0, {}}, Pack::Variable{"facing", TARGET_SELF, 0, 0, {}}}, 2, 2);
        w.AddFunctions({}, {Pack::LocalNames{"vtl_Script_a", {"i"}}});
        w.AddStrings({});
        Fixture::CLoadedContainer first(w.Finish());
        ASSERT_TRUE(first.fullPass) << first.log;
        ASSERT_TRUE(g_VariableNameTables);
        ASSERT_EQ(Variable_FindGlobalName("alpha"), 0);
    }
    Fixture::CLoadedContainer second(Fixture::MinimalContainer());
    ASSERT_TRUE(second.fullPass) << second.log;
    // The second load has to switch the flag off itself; the first load left it on.
    EXPECT_FALSE(g_VariableNameTables);
    EXPECT_EQ(Variable_FindGlobalName("alpha"), -1);
    EXPECT_EQ(Variable_FindInstanceName("facing"), -1);
    const int32_t hp = UserVariable_FindOrAdd("hp");
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_GLOBAL, hp), "hp");
    EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, hp), "hp");
    // Turned on by hand so that the lookup goes by the tables: if the first game's local names
    // were still held, this would answer "i".
    g_VariableNameTables = true;
    EXPECT_STREQ(Variable_GetName("vtl_Script_a", TARGET_LOCAL, VARIABLE_USER_BASE), "<unknown variable>");
    g_VariableNameTables = false;
}

TEST_F(VariableTest, NameTablesOfTheNewFormAnswerByScope)
{
    g_VariableNameTables = true;
    // Room for two global names and three instance names, so global indexes 0 and 1 and instance
    // indexes 0 to 2 can be stored; "beyond" at 3 is the first outside.
    Variable_AllocNameTables(2, 3);
    // In this form the caller chooses the index and the id follows from it: 1 + 100000 gives
    // 100001. The id is answered even when the name is not stored, as for "beyond" below.
    EXPECT_EQ(Variable_SetName("gold", TARGET_GLOBAL, 1), 100001);
    EXPECT_EQ(Variable_SetName("facing", TARGET_SELF, 2), 100002);
    EXPECT_EQ(Variable_SetName("beyond", TARGET_SELF, 3), 100003) << "an index outside the table is not stored";
    BuiltinVariable_Add("x", GetSeven, nullptr);
    // For the built-in scope the given index 9 is ignored and the name is looked up, which gives
    // the id of "x", 0.
    EXPECT_EQ(Variable_SetName("x", TARGET_BUILTIN, 9), 0);
    const char* locals[] = {"i", "j"};
    VariableLocalNames list = {"scr_walk", 2, locals};
    Variable_LoadLocalNames(&list, 1);

    EXPECT_EQ(Variable_FindGlobalName("gold"), 1);
    EXPECT_EQ(Variable_FindInstanceName("facing"), 2);
    EXPECT_EQ(Variable_FindInstanceName("beyond"), -1);
    // Each row checks which table a scope leads to. The scopes -9, -11 and an instance id such as
    // 100005 read the instance names as TARGET_SELF does, -12 reads the locals of the named code
    // as TARGET_LOCAL does, and -8 has no table. The id 99999 is one below the user base and so
    // counts as a built-in, while 100009 is index 9, past the three instance names.
    struct Case
    {
        const char* code;
        int32_t scope;
        int32_t id;
        const char* name;
    } cases[] = {
        {nullptr, TARGET_GLOBAL, 100001, "gold"},
        {nullptr, TARGET_GLOBAL, 100000, "<unknown variable>"},
        {nullptr, TARGET_SELF, 100002, "facing"},
        {nullptr, -9, 100002, "facing"},
        {nullptr, -11, 100002, "facing"},
        {nullptr, 100005, 100002, "facing"},
        {"scr_walk", TARGET_LOCAL, 100001, "j"},
        {"scr_walk", -12, 100000, "i"},
        {"scr_other", TARGET_LOCAL, 100000, "<unknown variable>"},
        {nullptr, TARGET_SELF, 99999, "<unknown built-in variable>"},
        {nullptr, TARGET_SELF, 100009, "<unknown variable>"},
        {nullptr, -8, 100002, "<unknown variable>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Variable_GetName(c.code, c.scope, c.id), c.name) << c.scope << " " << c.id;

    // Both finders answer the slot index 1 here, not the id 100001.
    EXPECT_EQ(Variable_FindSlotForObject(GlobalInstance, "gold"), 1);
    EXPECT_EQ(Variable_FindNameForInstance(GlobalInstance, "gold"), 1);
}

TEST_F(VariableTest, IndexedWriteIntoAStringMakesAThreeElementArray)
{
    RValue slot = String("was text");
    RefString* record = slot.pRefString;
    // An extra reference keeps the record alive through the write, so its count can still be read:
    // 1 becomes 2 here, and back to 1 once the slot lets go of the string.
    record->m_refCount += 1;
    RValue nine = Real(9.0);
    Variable_WriteSlot(&slot, &nine, 2);
    EXPECT_EQ(record->m_refCount, 1) << "the string was released";
    // Gives back the reference taken above, which by now is the last one.
    RefStringRelease(record);
    ASSERT_EQ(slot.Kind(), VALUE_ARRAY);
    ASSERT_EQ(slot.pRefArray->rowCount, 1);
    ASSERT_EQ(slot.pRefArray->pRows[0].length, 3);
    // The array notes the address of the slot it was made in; a slot that is the owner writes in
    // place, as the copy-on-write test below shows.
    EXPECT_EQ(slot.pRefArray->pOwner, &slot);
    // Elements below the written index are filled with real 0, not left unset.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(slot.pRefArray->pRows[0].pData[i].Kind(), VALUE_REAL);
        EXPECT_EQ(slot.pRefArray->pRows[0].pData[i].val, 0.0);
    }
    EXPECT_EQ(slot.pRefArray->pRows[0].pData[2].val, 9.0);
    Drop(&slot);
}

// The value written may be the variable itself, or an uncounted copy of it (an argument of a built-in): the
// element receives what the variable held before it became an array.
TEST_F(VariableTest, IndexedWriteOfAVariableIntoItselfStoresItsFormerValue)
{
    RValue text = String("was text");
    RValue alias = text; // a bitwise copy, as a built-in's argument is
    // The alias holds no reference of its own, so the write has to take one for the element before
    // the slot releases its string. The count then goes 1, 2, 1; in the other order the record
    // would be gone before it was stored.
    Variable_WriteSlot(&text, &alias, 1);
    ASSERT_EQ(text.Kind(), VALUE_ARRAY);
    const RValue* element = &text.pRefArray->pRows[0].pData[1];
    ASSERT_EQ(element->Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(element), "was text");
    EXPECT_EQ(element->pRefString->m_refCount, 1);
    Drop(&text);

    RValue real = Real(5.0);
    // Slot and value are the same address. If the slot became an array before the value was copied
    // out, the element would refer to its own array and the count would be 2.
    Variable_WriteSlot(&real, &real, 0);
    ASSERT_EQ(real.Kind(), VALUE_ARRAY);
    EXPECT_EQ(real.pRefArray->pRows[0].pData[0].Kind(), VALUE_REAL);
    EXPECT_EQ(real.pRefArray->pRows[0].pData[0].val, 5.0);
    EXPECT_EQ(real.pRefArray->refCount, 1) << "the array does not hold itself";
    Drop(&real);
}

// A store at a negative row or column stores nothing: a variable that held no array keeps what it held, as
// one that holds an array keeps its elements, and the failed store is recorded for the caller to report.
TEST_F(VariableTest, IndexedWriteAtANegativeIndexLeavesAVariableThatHoldsNoArrayAsItWas)
{
    // A flat index splits into row = index / 32000 and column = index % 32000, both rounding
    // towards zero, so a negative index gives a negative row, column or both. For INT32_MIN + 1,
    // -2147483647 / 32000 is -67108 and the remainder is -27647.
    struct Case
    {
        int32_t index;
        int32_t row, column;
    } cases[] = {{-1, 0, -1}, {-32000, -1, 0}, {INT32_MIN + 1, -67108, -27647}};
    for (const Case& c : cases)
    {
        RValue number = Real(10.0);
        RValue text = String("kept");
        RValue five = Real(5.0);
        for (RValue* slot : {&number, &text})
        {
            // Cleared before each write, or the record of the previous failure would satisfy the
            // checks.
            g_ArrayIndexError = {};
            Variable_WriteSlot(slot, &five, c.index);
            EXPECT_TRUE(g_ArrayIndexError.set) << "index " << c.index;
            EXPECT_EQ(g_ArrayIndexError.row, c.row);
            EXPECT_EQ(g_ArrayIndexError.column, c.column);
            // With no array in the slot there are no rows to count, and -1 stands for a row that
            // does not exist.
            EXPECT_EQ(g_ArrayIndexError.rowCount, 0);
            EXPECT_EQ(g_ArrayIndexError.elementCount, -1);
        }
        EXPECT_EQ(number.Kind(), VALUE_REAL) << "index " << c.index;
        EXPECT_EQ(number.val, 10.0);
        ASSERT_EQ(text.Kind(), VALUE_STRING) << "index " << c.index;
        EXPECT_STREQ(RValueStringPtr(&text), "kept");
        // The string still belongs to the variable after the refused write, so the test releases
        // it; the number owns nothing.
        Drop(&text);
    }
}

TEST_F(VariableTest, OutOfRangeReadAnswersFalseWithRealZeroAndRecordsWhere)
{
    RValue slot = Real(0);
    RValue one = Real(1.0);
    // Builds one row of three elements, the shape that the cases below are measured against.
    Variable_WriteSlot(&slot, &one, 2);
    // Index 5 is column 5 of row 0, which has three elements. Index 32000 is column 0 of row 1,
    // which does not exist, so the element count is -1. Index -1 stays in row 0, so the length 3
    // is still reported.
    struct Case
    {
        int32_t index;
        int32_t row, column, rowCount, elementCount;
    } cases[] = {{5, 0, 5, 1, 3}, {32000, 1, 0, 1, -1}, {-1, 0, -1, 1, 3}};
    for (const Case& c : cases)
    {
        // Starts at 5.0 so that the zero checked below must have been written by the failed read.
        RValue result = Real(5.0);
        g_ArrayIndexError = {};
        EXPECT_FALSE(Variable_ReadSlot(&result, &slot, c.index));
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, 0.0);
        EXPECT_TRUE(g_ArrayIndexError.set);
        EXPECT_EQ(g_ArrayIndexError.row, c.row);
        EXPECT_EQ(g_ArrayIndexError.column, c.column);
        EXPECT_EQ(g_ArrayIndexError.rowCount, c.rowCount);
        EXPECT_EQ(g_ArrayIndexError.elementCount, c.elementCount) << "index " << c.index;
    }
    Drop(&slot);
}

TEST_F(VariableTest, IndexingANonArrayReportsAndThenReadsTheValue)
{
    ErrorCapture errors;
    RValue slot = Real(4.0);
    RValue result = Real(0.0);
    // The index is dropped after the report and the whole value is handed over, so the read still
    // counts as a success.
    EXPECT_TRUE(Variable_ReadSlot(&result, &slot, 3));
    EXPECT_TRUE(errors.Reported("trying to index a variable which is not an array")) << errors.Report();
    EXPECT_EQ(result.val, 4.0);
}

TEST_F(VariableTest, ArrayCopyOnWriteBetweenOwnerAndHolder)
{
    int32_t a = UserVariable_FindOrAdd("a");
    int32_t b = UserVariable_FindOrAdd("b");
    RValue one = Real(1.0);
    RValue two = Real(2.0);
    RValue three = Real(3.0);
    Global_SetValue(a, 0, &one);
    RValue held = Real(0);
    // ARRAY_INDEX_NONE reads the variable as a whole, so this hands out a counted reference to the
    // array and not an element.
    Global_GetValue(a, ARRAY_INDEX_NONE, &held);
    Global_SetValue(b, ARRAY_INDEX_NONE, &held);
    // Leaves the array with two references, from a and b. Without this the count checked at the
    // end would be 2 instead of 1.
    Drop(&held);
    RefArray* shared = Slot(GlobalInstance, a)->pRefArray;
    EXPECT_EQ(Slot(GlobalInstance, b)->pRefArray, shared);

    // The slot of a is the array's owner, so it writes in place although the array is shared; b
    // therefore sees 2.0.
    Global_SetValue(a, 0, &two);
    RValue result = Real(0);
    Global_GetValue(b, 0, &result);
    EXPECT_EQ(result.val, 2.0) << "the owner writes in place and the holder sees it";

    // The slot of b holds the array without owning it, so the write gives b its own copy and drops
    // its reference to the shared one, whose count falls from 2 to 1.
    Global_SetValue(b, 0, &three);
    EXPECT_NE(Slot(GlobalInstance, b)->pRefArray, shared) << "the holder copies before writing";
    Global_GetValue(a, 0, &result);
    EXPECT_EQ(result.val, 2.0);
    EXPECT_EQ(shared->refCount, 1);
}

TEST_F(VariableTest, SettingABuiltinWithoutSetterChangesNothing)
{
    // Built-in ids follow the order of adding: "id" is 0 and "speed" is 1. A null setter makes a
    // variable read-only, while reading it still works.
    BuiltinVariable_Add("id", GetSeven, nullptr);
    BuiltinVariable_Add("speed", GetSeven, SetAnything);
    int32_t object = AddObject("obj_a");
    CInstance* instance = AddInstance(100001, object);
    RValue value = Real(3.0);
    s_SetterCalled = false;
    EXPECT_FALSE(Variable_SetValue(instance, 0, ARRAY_INDEX_NONE, &value));
    EXPECT_FALSE(s_SetterCalled);
    EXPECT_TRUE(Variable_SetValue(instance, 1, ARRAY_INDEX_NONE, &value));
    EXPECT_TRUE(s_SetterCalled);
    EXPECT_FALSE(Variable_SetValue(instance, 57, ARRAY_INDEX_NONE, &value)) << "an id beyond the table";
    RValue result = Real(0);
    EXPECT_TRUE(Variable_GetValue(instance, 0, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 7.0);
    EXPECT_FALSE(Variable_GetValue(instance, 300, ARRAY_INDEX_NONE, &result));
}

TEST_F(VariableTest, InstanceVariablesUseSlotsAndIdsBeyondThemUseTheMap)
{
    int32_t object = AddObject("obj_a");
    CInstance* instance = AddInstance(100001, object);
    int32_t inSlots = UserVariable_FindOrAdd("inSlots");
    // Adds "late1" to "late9" after the instance exists. With "inSlots" at index 0, these names
    // take the indexes 1 to 9, and an object with eight slots covers indexes 0 to 7.
    for (int32_t i = 1; i < kSlots + 2; ++i)
        UserVariable_FindOrAdd(("late" + std::to_string(i)).c_str());
    // This is 100009, the id of "late9", at index 9 and so past the slots; its value has to go to
    // the instance's variable map.
    int32_t late = VARIABLE_USER_BASE + kSlots + 1;
    RValue five = Real(5.0);
    EXPECT_TRUE(Variable_SetValue(instance, inSlots, ARRAY_INDEX_NONE, &five));
    EXPECT_TRUE(Variable_SetValue(instance, late, ARRAY_INDEX_NONE, &five));
    EXPECT_EQ(Slot(instance, inSlots)->val, 5.0);
    EXPECT_TRUE(VariableMap_HasId(instance->m_pVariables, late)) << "a name added after the slots were made";
    RValue result = Real(0);
    EXPECT_TRUE(Variable_GetValue(instance, late, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 5.0);
    result = Real(1);
    // The id after inSlots belongs to "late1", whose slot exists but was never written. The read
    // answers true all the same, so a caller must look at the kind to tell an unset variable.
    EXPECT_TRUE(Variable_GetValue(instance, inSlots + 1, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.Kind(), VALUE_UNSET) << "a never-assigned slot hands the unset kind on";
}

TEST_F(VariableTest, FirstGlobalWriteGetsFlagsSevenAndLaterWritesKeepFlags)
{
    int32_t gold = UserVariable_FindOrAdd("gold");
    RValue value = Real(1.0);
    Global_SetValue(gold, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(Slot(GlobalInstance, gold)->flags, 7u);
    // Narrowed by hand, so that a later write which put 7 back, or copied the flags of the
    // incoming value, would show.
    Slot(GlobalInstance, gold)->flags = FLAG_WRITABLE;
    value.flags = 1;
    Global_SetValue(gold, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(Slot(GlobalInstance, gold)->flags, FLAG_WRITABLE);
}

TEST_F(VariableTest, UnsetGlobalFallsBackToNamedPropertyThenFunction)
{
    int32_t lives = UserVariable_FindOrAdd("lives");
    int32_t draw = UserVariable_FindOrAdd("draw_sprite");
    int32_t none = UserVariable_FindOrAdd("nothing_here");
    GlobalInstance->m_pVariables->m_Count += 0;
    // Put into the map directly, which leaves the slot of "lives" unset; the read must pass over
    // the slot and find the property by name.
    RVariable* node = VariableMap_NewNameNode("lives");
    node->m_Value = Real(3.0);
    VariableMap_Insert(GlobalInstance->m_pVariables, node);
    // Empties the function table so that the function added next is entry 0, as the check on
    // g_pFunctions[0] needs.
    Function_Free();
    Function_Add(
        "draw_sprite", [](RValue*, CInstance*, CInstance*, int32_t, RValue*) {}, 4, false);

    RValue result = Real(0);
    EXPECT_TRUE(Global_GetValue(lives, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 3.0);
    EXPECT_TRUE(Global_GetValue(draw, ARRAY_INDEX_NONE, &result));
    // A name that matches just a function reads as an object, whose "[[Call_Cpp]]" property
    // carries the function's address.
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    RVariable* call = VariableMap_FindByName(result.pObj->m_pVariables, "[[Call_Cpp]]");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->m_Value.ptr, reinterpret_cast<void*>(g_pFunctions[0].m_pFunction));
    // The read made this object for the caller, who releases it; the result is then overwritten so
    // that the stale pointer is not used again.
    ZVObjectPool_Release(result.pObj);
    result = Real(0);
    Global_GetValue(none, ARRAY_INDEX_NONE, &result);
    EXPECT_EQ(result.Kind(), VALUE_UNSET);
    // The fixture's TearDown does not clear the function table, so the test does it.
    Function_Free();
}

TEST_F(VariableTest, ScopeChainFindsTheFirstHolderAndDeletesOnlyConfigurableVariables)
{
    int32_t x = UserVariable_FindOrAdd("depth_x");
    ZVObjectBase* inner = ZVObject_NewEmpty(kSlots);
    // m_pAux links one scope to the next outer one: a lookup starts at inner and goes on to the
    // global instance.
    inner->m_pAux = GlobalInstance;
    g_pScopeHead = inner;
    RValue outer = Real(1.0);
    // Filled by hand because a write through the setter would give flags 7, and the delete below
    // needs a variable that is not configurable.
    Slot(GlobalInstance, x)->val = 1.0;
    Slot(GlobalInstance, x)->kind = VALUE_REAL;
    Slot(GlobalInstance, x)->flags = FLAG_ENUMERABLE;

    RValue result = Real(0);
    EXPECT_TRUE(ScopeChain_GetVariable(x, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 1.0);
    RValue two = Real(2.0);
    EXPECT_TRUE(ScopeChain_SetVariable(x, ARRAY_INDEX_NONE, &two));
    EXPECT_EQ(Slot(GlobalInstance, x)->val, 2.0) << "written where it was found";
    EXPECT_EQ(Slot(GlobalInstance, x)->flags, FLAG_ENUMERABLE);
    EXPECT_EQ(Slot(inner, x)->Kind(), VALUE_UNSET);

    // The variable is found but lacks the configurable flag, so the delete is refused and the
    // value stays. With flags 7 the same call succeeds and unsets the slot.
    EXPECT_FALSE(ScopeChain_DeleteVariable(x, ARRAY_INDEX_NONE)) << "not configurable";
    EXPECT_EQ(Slot(GlobalInstance, x)->val, 2.0);
    Slot(GlobalInstance, x)->flags = 7;
    EXPECT_TRUE(ScopeChain_DeleteVariable(x, ARRAY_INDEX_NONE));
    EXPECT_EQ(Slot(GlobalInstance, x)->Kind(), VALUE_UNSET);

    int32_t fresh = UserVariable_FindOrAdd("fresh");
    EXPECT_TRUE(ScopeChain_SetVariable(fresh, ARRAY_INDEX_NONE, &outer));
    EXPECT_EQ(Slot(inner, fresh)->val, 1.0) << "a variable nobody holds goes to the head";
    EXPECT_EQ(Slot(inner, fresh)->flags, 7u);
    // Deleting a variable that no scope holds counts as success.
    EXPECT_TRUE(ScopeChain_DeleteVariable(UserVariable_FindOrAdd("never"), ARRAY_INDEX_NONE));

    // The head has to leave inner before inner is released, or later lookups would start at a
    // released object.
    g_pScopeHead = GlobalInstance;
    ZVObjectPool_Release(inner);
}

// In a game that names its slots, a global whose name has no global slot is made as a property of the global
// instance: it is a first write like any other, so it can be deleted, and made again.
TEST_F(VariableTest, AGlobalMadeByNameOnTheScopeChainIsAFirstWriteAndCanBeDeleted)
{
    g_VariableNameTables = true;
    Variable_AllocNameTables(2, 3);
    Variable_SetName("gold", TARGET_GLOBAL, 1);
    // "temp" has an instance index but no global one, so on the global instance it can't be found
    // by slot and has to live in the map under its name.
    const int32_t temp = Variable_SetName("temp", TARGET_SELF, 2);
    // The second round makes the variable again after its deletion, so a node or flag left over
    // from the first round would show.
    for (double value : {5.0, 6.0})
    {
        RValue given = Real(value);
        EXPECT_TRUE(ScopeChain_SetVariable(temp, ARRAY_INDEX_NONE, &given));
        // Looked up afresh in each round, since the delete below removes the node and the pointer
        // must not be used after it.
        RVariable* node = VariableMap_FindByName(GlobalInstance->m_pVariables, "temp");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Value.flags, 7u) << value;
        RValue result = Real(0);
        EXPECT_TRUE(ScopeChain_GetVariable(temp, ARRAY_INDEX_NONE, &result));
        EXPECT_EQ(result.val, value);
        EXPECT_TRUE(ScopeChain_DeleteVariable(temp, ARRAY_INDEX_NONE));
        EXPECT_EQ(VariableMap_FindByName(GlobalInstance->m_pVariables, "temp"), nullptr) << value;
    }
}

// Sets up three objects: obj_parent at index 0, its child at 1 and an unrelated one at 2. Tests
// add their own instances, so a target with none can be tried too.
class VariableTargetTest : public VariableTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it empties the object and name tables that the lines below fill.
        VariableTest::SetUp();
        m_Parent = AddObject("obj_parent");
        m_Child = AddObject("obj_child", m_Parent);
        m_Lonely = AddObject("obj_lonely");
        m_Score = UserVariable_FindOrAdd("score");
        // Makes the fixture's room current, so that the instances in its active and deactivated
        // lists can be reached.
        EnterRoom();
    }

    // Ignores whether the read succeeded, so a check that the value differs from what was written
    // also passes for an instance that never got the variable.
    double Read(CInstance* instance)
    {
        RValue result = Real(0);
        Variable_GetValue(instance, m_Score, ARRAY_INDEX_NONE, &result);
        return result.val;
    }

    int32_t m_Parent = 0, m_Child = 0, m_Lonely = 0, m_Score = 0;
};

TEST_F(VariableTargetTest, ReadsChooseTheFirstActiveInstance)
{
    CInstance* hidden = AddInstance(100010, m_Lonely, true);
    CInstance* child = AddInstance(100011, m_Child);
    RValue value = Real(4.0);
    Variable_SetValue(hidden, m_Score, ARRAY_INDEX_NONE, &value);
    value = Real(6.0);
    Variable_SetValue(child, m_Score, ARRAY_INDEX_NONE, &value);

    RValue result = Real(0);
    // A target that is an object passes over deactivated instances, and the failure is also noted
    // in g_VariableNotFound, which the next successful read clears.
    EXPECT_FALSE(Variable_GetValueOnTarget(m_Lonely, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_TRUE(g_VariableNotFound) << "the only instance of the object is deactivated";
    EXPECT_TRUE(Variable_GetValueOnTarget(100010, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_FALSE(g_VariableNotFound);
    EXPECT_EQ(result.val, 4.0) << "by id a deactivated instance is read";
    // obj_parent has no instance of its own here, so the answer comes from the instance of
    // obj_child.
    EXPECT_TRUE(Variable_GetValueOnTarget(m_Parent, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 6.0) << "an object's instances include its descendants'";
    EXPECT_TRUE(Variable_GetValueOnTarget(TARGET_ALL, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 6.0);

    // A marked instance is no longer found by any of these targets, not even by its own id, which
    // is where it differs from a deactivated one.
    child->m_Marked = 1;
    EXPECT_FALSE(Variable_GetValueOnTarget(100011, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_FALSE(Variable_GetValueOnTarget(TARGET_ALL, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_FALSE(Variable_GetValueOnTarget(TARGET_NOONE, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_TRUE(g_VariableNotFound);
    EXPECT_STREQ(Target_GetObjectName(TARGET_ALL), "<unknown_object>");

    EXPECT_FALSE(Variable_GetSlotOnTarget(m_Lonely, 0, ARRAY_INDEX_NONE, &result));
    // The slot functions take the index and not the id: "score" is the first user name, so 100000
    // - 100000 gives 0.
    EXPECT_TRUE(Variable_GetSlotOnTarget(100010, m_Score - VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 4.0);
}

TEST_F(VariableTargetTest, ObjectReadsLookIntoTheChangeAndActivationQueues)
{
    CInstance* changing = AddInstance(100020, m_Lonely);
    // Set directly, so the object's instance lists are not updated, and a read of obj_child must
    // find the instance through the queue.
    changing->m_ObjectIndex = m_Child; // changed this stage; still on obj_lonely's lists
    g_ObjectChangeQueue.Add(changing);
    RValue value = Real(8.0);
    Variable_SetValue(changing, m_Score, ARRAY_INDEX_NONE, &value);
    RValue result = Real(0);
    EXPECT_TRUE(Variable_GetValueOnTarget(m_Child, m_Score, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 8.0);
    // Emptied before the other queue is filled, so that each queue is shown to be enough alone.
    g_ObjectChangeQueue.Clear();
    g_ActivationQueue.Add(changing);
    EXPECT_TRUE(Variable_GetValueOnTarget(m_Child, m_Score, ARRAY_INDEX_NONE, &result));
    // obj_child descends from obj_parent, yet the queued instance is not found for the parent,
    // unlike an instance on the object's own lists.
    EXPECT_FALSE(Variable_GetValueOnTarget(m_Parent, m_Score, ARRAY_INDEX_NONE, &result))
        << "the queues are matched by exact object index";
}

TEST_F(VariableTargetTest, WritesReachEveryActiveInstanceOfTheTarget)
{
    CInstance* a = AddInstance(100001, m_Parent);
    CInstance* b = AddInstance(100002, m_Child);
    CInstance* off = AddInstance(100003, m_Child, true);
    CInstance* other = AddInstance(100004, m_Lonely);
    RValue value = Real(1.0);
    // One write to the parent reaches a directly and b through its parent link, and leaves out the
    // deactivated instance and the unrelated object.
    EXPECT_TRUE(Variable_SetValueOnTarget(m_Parent, m_Score, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(Read(a), 1.0);
    EXPECT_EQ(Read(b), 1.0);
    EXPECT_NE(Read(off), 1.0);
    EXPECT_NE(Read(other), 1.0);

    value = Real(2.0);
    EXPECT_TRUE(Variable_SetValueOnTarget(TARGET_ALL, m_Score, ARRAY_INDEX_NONE, &value));
    for (CInstance* instance : {a, b, other})
        EXPECT_EQ(Read(instance), 2.0);
    EXPECT_NE(Read(off), 2.0);

    value = Real(3.0);
    // Naming one instance by id skips the active check that object targets and TARGET_ALL apply.
    EXPECT_TRUE(Variable_SetValueOnTarget(100003, m_Score, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(Read(off), 3.0) << "an instance id reaches a deactivated instance";
    EXPECT_TRUE(Variable_SetSlotOnTarget(m_Lonely, m_Score - VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(Read(other), 3.0);
    EXPECT_FALSE(Variable_SetValueOnTarget(TARGET_OTHER, m_Score, ARRAY_INDEX_NONE, &value));
    EXPECT_FALSE(Variable_SetSlotOnTarget(TARGET_NOONE, 0, ARRAY_INDEX_NONE, &value));

    // TARGET_ALL takes the name from an instance in the room, here a of obj_parent. An object
    // index gives that object's name, and an instance id the name of the instance's object.
    EXPECT_STREQ(Target_GetObjectName(TARGET_ALL), "obj_parent");
    EXPECT_STREQ(Target_GetObjectName(m_Child), "obj_child");
    EXPECT_STREQ(Target_GetObjectName(100004), "obj_lonely");
    EXPECT_STREQ(Target_GetObjectName(100099), "<unknown_object>");
    EXPECT_STREQ(Target_GetObjectName(-7), "<unknown_object>");
}

TEST_F(VariableTargetTest, WriteWithoutAnyInstanceReportsTheTarget)
{
    ErrorCapture errors;
    RValue value = Real(1.0);
    EXPECT_FALSE(Variable_SetValueOnTarget(TARGET_ALL, m_Score, ARRAY_INDEX_NONE, &value));
    EXPECT_TRUE(errors.Reported("Unable to find any instance for object index '-3'")) << errors.Report();
    errors.Reset();
    // The message carries the number of the target: -3 for TARGET_ALL above, and 2 for obj_lonely,
    // the third object added.
    EXPECT_FALSE(Variable_SetValueOnTarget(m_Lonely, m_Score, ARRAY_INDEX_NONE, &value));
    EXPECT_TRUE(errors.Reported("Unable to find any instance for object index '2'")) << errors.Report();
    errors.Reset();
    // Answers true although obj_lonely has no instance, so the result of a slot write doesn't tell
    // whether anything was stored.
    EXPECT_TRUE(Variable_SetSlotOnTarget(m_Lonely, 0, ARRAY_INDEX_NONE, &value));
    EXPECT_FALSE(errors.Raised()) << "slot writes report nothing";
}

class GlobalsSaveTest : public VariableTest
{
protected:
    // Sets globals 0 and 3 and leaves the rest unset, so a save holds a number, a string and unset
    // slots. The flag table is made here as well, because Globals_Save writes it out.
    void Fill()
    {
        RValue text = String("saved text");
        RValue number = Real(12.5);
        Global_SetValue(VARIABLE_USER_BASE + 0, ARRAY_INDEX_NONE, &number);
        Global_SetValue(VARIABLE_USER_BASE + 3, ARRAY_INDEX_NONE, &text);
        // The global holds its own reference, so the local one is given up without harm to the
        // stored text.
        Drop(&text);
        VariableFlags_Init();
    }
};

TEST_F(GlobalsSaveTest, RoundTripRestoresValuesAndTheFlagTable)
{
    Fill();
    IBuffer buffer(256, 1, 1);
    Globals_Save(&buffer);
    RValue other = Real(99.0);
    // Changes the value and, below, frees the flag table, so what is checked after the load must
    // have come from the buffer.
    Global_SetValue(VARIABLE_USER_BASE + 0, ARRAY_INDEX_NONE, &other);
    VariableFlags_Free();

    // Saving left the position at the end of the data; loading reads from the current position.
    buffer.Seek(0, 0);
    EXPECT_TRUE(Globals_Load(&buffer));
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->val, 12.5);
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->flags, 7u) << "a loaded value keeps the slot's flags";
    EXPECT_EQ(Text(*Slot(GlobalInstance, VARIABLE_USER_BASE + 3)), "saved text");
    EXPECT_EQ(VariableFlags_Size(), VARIABLE_FLAG_TABLE_SIZE);
    EXPECT_EQ(VariableFlags_Get(100005), 0);
    EXPECT_EQ(VariableFlags_Get(5), 0);
}

// A saved game carries its own variable-flag table: the table takes the saved size (none for 0) and every
// non-zero entry reads as 1.
TEST_F(GlobalsSaveTest, TheSavedFlagTableReplacesTheRunningOne)
{
    // Pairs the saved entries with what is read back: 0, 5, -2, 1, 0 becomes 0, 1, 1, 1, 0, so a
    // negative entry counts as set too.
    const struct
    {
        std::vector<int32_t> saved;
        std::vector<uint8_t> loaded;
    } cases[] = {
        {{0, 5, -2, 1, 0}, {0, 1, 1, 1, 0}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        // Gives each round a full running table, so that the empty saved table has something to
        // replace.
        VariableFlags_Init();
        IBuffer buffer(256, 1, 1);
        // Writes the save stream by hand in the order the load reads it: the number of globals,
        // one value for each, the size of the flag table, then its entries. The first number has
        // to match the running count or the load is refused.
        RValue number = Real(kSlots);
        buffer.Write(BUFFER_S32, &number);
        const RValue undefined = OfKind(VALUE_UNDEFINED);
        for (int32_t i = 0; i < kSlots; ++i)
            RValue_Serialise(&undefined, &buffer);
        number = Real(double(c.saved.size()));
        buffer.Write(BUFFER_S32, &number);
        for (int32_t entry : c.saved)
        {
            number = Real(entry);
            buffer.Write(BUFFER_S32, &number);
        }
        buffer.Seek(0, 0);

        ASSERT_TRUE(Globals_Load(&buffer)) << c.saved.size() << " entries";
        EXPECT_EQ(VariableFlags_Size(), int32_t(c.loaded.size()));
        for (size_t i = 0; i < c.loaded.size(); ++i)
            EXPECT_EQ(VariableFlags_Get(VARIABLE_USER_BASE + int32_t(i)), c.loaded[i]) << "entry " << i;
        EXPECT_EQ(VariableFlags_Get(VARIABLE_USER_BASE + int32_t(c.loaded.size())), 0) << "beyond the table";
    }
}

// A game loaded in a run that never set a global (a fresh start, then the load) gives it the attributes of a
// first write: it can be written and deleted again as it could before the save.
TEST_F(GlobalsSaveTest, ALoadedGlobalThatWasUnsetTakesTheFlagsOfAFirstWrite)
{
    Fill();
    IBuffer buffer(256, 1, 1);
    Globals_Save(&buffer);
    // Replaces the global instance to act as a new run: its slots are unset with flags 0, whereas
    // the other round trip loads over slots that already had 7.
    GlobalInstance_Free();
    GlobalInstance_Create(kSlots, kSlots);
    ASSERT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->flags, 0u);

    buffer.Seek(0, 0);
    EXPECT_TRUE(Globals_Load(&buffer));
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->val, 12.5);
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->flags, 7u);
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE + 3)->flags, 7u);
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE + 1)->Kind(), uint32_t(VALUE_UNSET)) << "saved unset";
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE + 1)->flags, 0u) << "an unset global keeps its flags";
    // Works because the load gave the slot flags 7; with flags 0 it would not be configurable and
    // the delete would be refused.
    EXPECT_TRUE(ScopeChain_DeleteVariable(VARIABLE_USER_BASE, ARRAY_INDEX_NONE));
    EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->Kind(), uint32_t(VALUE_UNSET)) << "deleted";
}

TEST_F(GlobalsSaveTest, DifferentGlobalCountIsReported)
{
    Fill();
    IBuffer buffer(256, 1, 1);
    Globals_Save(&buffer);
    buffer.Seek(0, 0);
    // Makes the running game expect seven globals where the buffer says eight; a difference in
    // either direction would change which value belongs to which slot.
    g_VariableGlobalCount = kSlots - 1;
    ErrorCapture errors;
    EXPECT_FALSE(Globals_Load(&buffer));
    EXPECT_TRUE(errors.Reported("Save game format has changed")) << errors.Report();
    // Put back by hand, since this count is a global that outlives the test.
    g_VariableGlobalCount = kSlots;
}

TEST_F(GlobalsSaveTest, ShortStreamChangesNoGlobal)
{
    Fill();
    IBuffer whole(256, 1, 1);
    Globals_Save(&whole);
    // After the save the position is the number of bytes written, which bounds the cuts below.
    int32_t length = whole.m_Position;
    RValue marker = Real(-1.0);
    // Differs from the saved 12.5, so a load that stored values before it had read the whole
    // stream would show. All globals and the flag table must be read before the first one is
    // changed.
    Global_SetValue(VARIABLE_USER_BASE + 0, ARRAY_INDEX_NONE, &marker);
    for (int32_t cut = 0; cut < length; cut += 7)
    {
        // The buffer is made with at least one byte, as cut starts at 0; the sizes set below then
        // end the data exactly at the cut.
        IBuffer part(cut > 0 ? cut : 1, 0, 1);
        std::memcpy(part.m_pData, whole.m_pData, size_t(cut));
        part.m_UsedSize = cut;
        part.m_Size = cut;
        // Keeps whatever the failing loads print out of the test output; the captured text is
        // dropped.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Globals_Load(&part)) << "cut at " << cut;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Slot(GlobalInstance, VARIABLE_USER_BASE)->val, -1.0) << "cut at " << cut;
        // A cut may fall inside the flag table, after all the values; the running table has to
        // survive that too.
        EXPECT_EQ(VariableFlags_Size(), VARIABLE_FLAG_TABLE_SIZE);
    }
}
} // namespace
