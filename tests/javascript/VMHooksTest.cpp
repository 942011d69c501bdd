/*
 * Calls the built-ins behind language constructs such as new, delete, instanceof and for-in the
 * way the interpreter does, with a result, two instances, a count and the arguments. Most are
 * found by name in the function table; a few are called directly. A for-in loop runs in a fixed
 * order: the iterator is made, the next hook is asked until it answers undefined, and the delete
 * hook ends it. Misuse is reported through m_errors, which tests reset between two expected
 * reports so that one cannot pass for the other.
 */
#include "tests/javascript/ScriptBuiltins.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using ScriptTest::Runtime;
using Strings = std::vector<std::string>;

// Finds the hooks by their registered names and runs whole for-in loops for the tests below.
class VMHooks : public Runtime
{
protected:
    // The table index of a registered built-in; -1 when there is none.
    static int32_t IndexOf(const char* name)
    {
        for (int32_t i = 0; i < g_FunctionCount; ++i)
        {
            const char* entry = nullptr;
            TRoutine function = nullptr;
            int32_t count = 0, flag = 0;
            Function_GetEntry(i, &entry, &function, &count, &flag);
            // Entries without a name are skipped, and the first match wins.
            if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
        }
        return -1;
    }
    // Answers null for a name that is not registered. The tests mostly call the result at once, so
    // the name given must be in the table.
    static TRoutine Hook(const char* name)
    {
        const int32_t index = IndexOf(name);
        if (index < 0) return nullptr;
        const char* entry = nullptr;
        TRoutine function = nullptr;
        int32_t count = 0, flag = 0;
        Function_GetEntry(index, &entry, &function, &count, &flag);
        return function;
    }
    // The names a for-in loop over the value visits, sorted; "no iterator" when the loop does not start.
    Strings ForIn(RValue value)
    {
        RValue iterator;
        RValue_SetUndefined(&iterator);
        JS_ForInIterator(&iterator, nullptr, nullptr, 1, &value);
        // A loop that never starts must differ from one that visits nothing: undefined gives this
        // text, while the number 5 gives an empty list.
        if (iterator.Kind() == VALUE_UNDEFINED) return {"no iterator"};
        EXPECT_EQ(iterator.Kind(), VALUE_KIND14);
        Strings names;
        const TRoutine next = Hook("@@ForInIteratorGetNext@@");
        // The limit ends the test even if the next hook never answers undefined. It also means
        // that a value with more than 100 names would be listed only in part.
        for (int guard = 0; guard < 100; ++guard)
        {
            RValue name;
            RValue_SetUndefined(&name);
            next(&name, nullptr, nullptr, 1, &iterator);
            if (name.Kind() == VALUE_UNDEFINED) break;
            // The name is copied into the list before its own reference is released.
            names.push_back(Text(name));
            JS_Release(&name);
        }
        RValue ignored;
        RValue_SetUndefined(&ignored);
        Hook("@@ForInIteratorDelete@@")(&ignored, nullptr, nullptr, 1, &iterator);
        // The hook writes undefined into the caller's iterator, unlike @@delete@@, which leaves
        // its argument as it was.
        EXPECT_EQ(iterator.Kind(), VALUE_UNDEFINED) << "the freed iterator is no longer reachable";
        // Sorting keeps the expectations free of the order in which the names are visited.
        std::sort(names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F(VMHooks, RegisteredInTheirOrderWithTheirArgumentCounts)
{
    // The rows follow the order of registration without gaps: row i is compared with the table
    // entry i places after "$ERROR". A hook registered between two of these needs its row at the
    // same place here.
    const struct
    {
        const char* name;
        int32_t count;
    } hooks[] = {
        {"$ERROR", 1},
        {"ERROR", 1},
        {"testFailed", 1},
        {"@@typeof@@", 1},
        {"@@new@@", 1},
        {"@@delete@@", 1},
        {"@@try_hook@@", 2},
        {"@@try_unhook@@", 0},
        {"@@throw@@", 1},
        {"@@finish_catch@@", 0},
        {"@@finish_finally@@", 0},
        {"@@script_ref@@", 0},
        {"@@instanceof@@", 2},
        {"@@This@@", 0},
        {"@@GlobalScope@@", 0},
        {"@@NewArray@@", 0},
        {"@@NewObject@@", 0},
        {"@@NewProperty@@", 0},
        {"@@ForInIterator@@", 0},
        {"@@ForInIteratorGetNext@@", 0},
        {"@@ForInIteratorDelete@@", 0},
    };
    const int32_t first = IndexOf("$ERROR");
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < int32_t(std::size(hooks)); ++i)
    {
        const char* name = nullptr;
        TRoutine function = nullptr;
        // The count starts at a value that no row expects, so an entry that was not filled in
        // cannot pass.
        int32_t count = -2, flag = 0;
        Function_GetEntry(first + i, &name, &function, &count, &flag);
        // A missing name ends the test here, before the text comparison and the rows after it.
        ASSERT_NE(name, nullptr) << i;
        EXPECT_STREQ(name, hooks[i].name) << "entry " << i;
        EXPECT_EQ(count, hooks[i].count) << hooks[i].name;
        EXPECT_EQ(flag, 1) << hooks[i].name;
        EXPECT_NE(function, nullptr) << hooks[i].name;
    }
    EXPECT_EQ(Hook("$ERROR"), Hook("testFailed")) << "the three test reporters share one native";
    EXPECT_EQ(Hook("@@new@@"), TRoutine(JS_New));
    EXPECT_EQ(Hook("@@instanceof@@"), TRoutine(JS_InstanceOf));
    EXPECT_EQ(Hook("@@NewArray@@"), TRoutine(JS_NewArray));
    EXPECT_EQ(Hook("@@ForInIterator@@"), TRoutine(JS_ForInIterator));
}

TEST_F(VMHooks, TestReportersRaiseTheirTextAsAFatalError)
{
    for (const char* name : {"$ERROR", "ERROR", "testFailed"})
    {
        // Without this, the report of the previous reporter would satisfy the check for the next
        // one.
        m_errors.Reset();
        RValue text = Str("expected 3");
        RValue result;
        RValue_SetUndefined(&result);
        Hook(name)(&result, nullptr, nullptr, 1, &text);
        EXPECT_TRUE(m_errors.Reported("expected 3")) << name << ": " << m_errors.Report();
    }
    m_errors.Reset();
}

// Misuses of new that the constructor tests of the global object leave out: no argument at all, and an object
// value that points at nothing.
TEST_F(VMHooks, NewWithoutAConstructorObjectIsATypeError)
{
    RValue empty;
    RValue_SetUndefined(&empty);
    // The kind says object while the pointer is null, so a check of the kind alone would let this
    // value through.
    JS_SetObject(&empty, nullptr);
    const struct
    {
        const char* label;
        // With a count of 0 an argument is still passed along, and only the count tells that it is
        // not there.
        int32_t count;
        RValue argument;
    } cases[] = {
        {"no argument", 0, Undef()},
        {"undefined", 1, Undef()},
        {"a string", 1, Str("Boolean")},
        {"an object value without an object", 1, empty},
    };
    for (const auto& c : cases)
    {
        RValue argument = c.argument;
        RValue result;
        RValue_SetUndefined(&result);
        JS_New(&result, nullptr, nullptr, c.count, &argument);
        // The result stays undefined when the error is thrown, where a failing instanceof answers
        // false.
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.label;
        EXPECT_EQ(Thrown(), "TypeError: Trying to construct something which isn't an object") << c.label;
    }
}

TEST_F(VMHooks, ForInStartsOnlyForValuesThatBecomeObjects)
{
    ZVObjectBase* prototype = Make(JS_StandardObjectInit);
    prototype->AddRealProperty("inherited", 1, JS_ATTR_ALL);
    ZVObjectBase* object = Make(JS_StandardObjectInit);
    // The prototype link is itself a property. Its attributes are 0, so it is followed for
    // "inherited" but not listed as a name.
    object->AddObjectProperty("[[Prototype]]", prototype, 0);
    object->AddRealProperty("own", 1, JS_ATTR_ALL);
    // This one must not appear among the names, although it is the object's own.
    object->AddRealProperty("hidden", 1, JS_ATTR_HIDDEN);
    RValue null;
    RValue_SetUndefined(&null);
    null.kind = VALUE_NULL;
    const struct
    {
        const char* label;
        RValue value;
        Strings names;
    } cases[] = {
        {"undefined", Undef(), {"no iterator"}},
        {"null", null, {"no iterator"}},
        {"an object and its prototypes", Object(object), {"inherited", "own"}},
        {"a number", Real(5), {}},
        {"a string: its String object", Str("ab"), {"0", "1"}},
        {"an array literal", Call(JS_NewArray, nullptr, {Real(7), Undef(), Real(9)}), {"0", "1", "2"}},
        {"an array of the constructor: its elements are not enumerable", Object(ArrayOf({Real(7), Hole(), Real(9)})),
         {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ForIn(c.value), c.names) << c.label;
        EXPECT_EQ(Thrown(), "") << c.label;
    }
    // The loop's end hook accepts undefined: the loop that never started frees nothing.
    RValue undefined = Undef();
    // An undefined iterator is what JS_ForInIterator leaves for undefined and null, so ending such
    // a loop must raise nothing.
    RValue ignored;
    RValue_SetUndefined(&ignored);
    Hook("@@ForInIteratorDelete@@")(&ignored, nullptr, nullptr, 1, &undefined);
    EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
    // Anything else where the iterator should be is a broken loop.
    RValue number = Real(1);
    Hook("@@ForInIteratorGetNext@@")(&ignored, nullptr, nullptr, 1, &number);
    EXPECT_TRUE(m_errors.Reported("For-in loop stack inbalance")) << m_errors.Report();
    m_errors.Reset();
}

TEST_F(VMHooks, ArrayLiteralsHoldEveryValueAsAnEnumerableElement)
{
    // The single 3 matters most: the literal must hold one element with that value, not become an
    // array of length 3.
    const struct
    {
        const char* label;
        std::vector<RValue> values;
        Strings elements;
    } cases[] = {
        {"three values", {Real(1), Str("b"), Undef()}, {"1", "b", "undefined"}},
        {"a single number is an element, not a length", {Real(3)}, {"3"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<RValue> values = c.values;
        const RValue made = Call(JS_NewArray, nullptr, values);
        ASSERT_EQ(made.Kind(), VALUE_OBJECT) << c.label;
        EXPECT_EQ(Elements(made.pObj), c.elements) << c.label;
        EXPECT_EQ(Get(made.pObj, "length"), "real " + std::to_string(c.elements.size())) << c.label;
        // The attributes are read from the slots themselves. A for-in loop over an array literal
        // lists its indices only because the elements are enumerable.
        ZVObjectBase* store = JS_ElementStore(made.pObj);
        for (int32_t i = 0; i < store->m_SlotCount; ++i)
            EXPECT_EQ(store->m_pSlots[i].flags, JS_ATTR_ALL) << c.label << " element " << i;
    }
}

// The handler of instanceof is looked for along the right-hand side's chain: none at all, or an empty one, is
// a TypeError of its own; an inherited handler answers.
TEST_F(VMHooks, InstanceofNeedsAHasInstanceHandler)
{
    // Five right-hand sides: no handler, a null pointer as handler, a number in its place, a
    // function that brings its own handler, and an object that inherits that handler. The number
    // counts as no handler at all and gets message (2), while the null pointer gets message (1).
    ZVObjectBase* plain = Make(JS_StandardObjectInit);
    ZVObjectBase* emptyHandler = Make(JS_StandardObjectInit);
    emptyHandler->AddPtrProperty("[[HasInstance]]", nullptr, 0);
    ZVObjectBase* notAPointer = Make(JS_StandardObjectInit);
    notAPointer->AddRealProperty("[[HasInstance]]", 1, 0);
    ZVObjectBase* function = JS_NewNativeFunction(JS_Unimplemented, 0, false);
    ZVObjectBase* heir = Make(JS_StandardObjectInit);
    heir->AddObjectProperty("[[Prototype]]", function, 0);
    ZVObjectBase* instance = Make(JS_StandardObjectInit);
    const struct
    {
        const char* label;
        ZVObjectBase* right;
        RValue left;
        const char* thrown;
        const char* result;
    } cases[] = {
        {"a plain object", plain, Object(instance), "TypeError: Trying to find instances of something which isn't a function (2)",
         "bool 0"},
        {"a handler that is not a pointer", notAPointer, Object(instance),
         "TypeError: Trying to find instances of something which isn't a function (2)", "bool 0"},
        {"an empty handler", emptyHandler, Object(instance),
         "TypeError: Trying to find instances of something which isn't a function (1)", "bool 0"},
        {"a function, number on the left", function, Real(1), "", "bool 0"},
        {"an inherited handler", heir, Real(1), "", "bool 0"},
    };
    for (const auto& c : cases)
    {
        // The right-hand side comes first and the left-hand value second, the reverse of how the
        // expression is written.
        RValue arguments[2] = {Object(c.right), c.left};
        RValue result;
        RValue_SetUndefined(&result);
        JS_InstanceOf(&result, nullptr, nullptr, 2, arguments);
        EXPECT_EQ(Thrown(), c.thrown) << c.label;
        // The result is false in every row, with or without an error, so only the thrown text
        // tells a misuse from a plain "not an instance".
        EXPECT_EQ(Show(result), c.result) << c.label;
    }
}

// The delete hook borrows its argument like every built-in: whoever passed it (the interpreter's stack, or a
// script calling the hook as a function with a value it keeps) still holds it afterwards, once.
TEST_F(VMHooks, DeleteLeavesItsBorrowedArgumentToTheCaller)
{
    // A text and an array are used because both are counted, so a release too many shows in their
    // counts.
    RValue text = Str("kept by the caller");
    RValue array;
    RValue_SetUndefined(&array);
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    RefArray_SetElement(&array, &text, 0);
    Hold(array);
    RValue extraText, extraArray;
    RValue_SetUndefined(&extraText);
    RValue_SetUndefined(&extraArray);
    RValueAssign(&extraText, &text); // a second reference each, so a wrong release is seen, not freed
    RValueAssign(&extraArray, &array);
    Hold(extraText);
    Hold(extraArray);
    // The counts are taken after all the references above were made, so they are what must be
    // found again at the end.
    const int32_t textCount = text.pRefString->m_refCount, arrayCount = array.pRefArray->refCount;
    for (RValue held : {text, array})
    {
        RValue argument = held;
        // The result starts as a text, so that undefined afterwards can only have been written by
        // the hook.
        RValue result = Str("replaced");
        RValue_AddReference(&result, &result);
        Hook("@@delete@@")(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(argument.Kind(), held.Kind()) << "the caller's value is left in place";
        // The pointer must be the same too: the hook may neither clear the argument nor replace
        // what it refers to.
        EXPECT_EQ(argument.ptr, held.ptr);
    }
    EXPECT_EQ(text.pRefString->m_refCount, textCount) << "no reference of the caller's is dropped";
    EXPECT_EQ(array.pRefArray->refCount, arrayCount);
}

// An iterator value is a bare pointer: a copy of it kept past the delete reaches nothing, it is reported as a
// misuse instead.
TEST_F(VMHooks, ACopyOfADeletedIteratorIsRefused)
{
    ZVObjectBase* object = Make(JS_StandardObjectInit);
    RValue one = Real(1);
    JS_Put(object, &one, "a", false);
    RValue target = Object(object);
    RValue iterator;
    RValue_SetUndefined(&iterator);
    JS_ForInIterator(&iterator, nullptr, nullptr, 1, &target);
    ASSERT_EQ(iterator.Kind(), VALUE_KIND14);
    // The copy has to be taken before the delete, which sets the original to undefined.
    RValue copy = iterator;
    RValue ignored;
    RValue_SetUndefined(&ignored);
    Hook("@@ForInIteratorDelete@@")(&ignored, nullptr, nullptr, 1, &iterator);
    ASSERT_EQ(iterator.Kind(), VALUE_UNDEFINED);
    m_errors.Reset();
    // Starting from 5 shows that the refused call still writes undefined, which is also what ends
    // a loop.
    RValue name = Real(5);
    Hook("@@ForInIteratorGetNext@@")(&name, nullptr, nullptr, 1, &copy);
    EXPECT_EQ(name.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(m_errors.Reported("For-in loop stack inbalance")) << m_errors.Report();
    // Clears the report of the next hook, so that the one expected below must come from the delete
    // hook.
    m_errors.Reset();
    Hook("@@ForInIteratorDelete@@")(&ignored, nullptr, nullptr, 1, &copy);
    EXPECT_TRUE(m_errors.Reported("For-in loop stack inbalance")) << "deleted once only: " << m_errors.Report();
    m_errors.Reset();
}

// A copy of a deleted iterator names no loop started after it, even one whose iterator the allocator placed
// where the deleted one was: the copy is refused, and the new loop goes on from its own start.
TEST_F(VMHooks, ACopyOfADeletedIteratorReachesNoLaterLoop)
{
    // The two objects share no name, so a name that comes back tells which loop it was taken from:
    // "a" from the first, "b" or "c" from the second.
    ZVObjectBase* first = Make(JS_StandardObjectInit);
    ZVObjectBase* second = Make(JS_StandardObjectInit);
    RValue one = Real(1);
    JS_Put(first, &one, "a", false);
    JS_Put(second, &one, "b", false);
    JS_Put(second, &one, "c", false);
    const TRoutine next = Hook("@@ForInIteratorGetNext@@");
    const TRoutine end = Hook("@@ForInIteratorDelete@@");
    RValue ignored;
    RValue_SetUndefined(&ignored);
    // Whether the allocator reuses the freed place is not certain in any single round; repeating
    // makes it more likely that the case is met.
    for (int round = 0; round < 8; ++round)
    {
        RValue target = Object(first);
        RValue iterator;
        RValue_SetUndefined(&iterator);
        JS_ForInIterator(&iterator, nullptr, nullptr, 1, &target);
        const RValue copy = iterator;
        end(&ignored, nullptr, nullptr, 1, &iterator);
        RValue later = Object(second);
        RValue loop;
        RValue_SetUndefined(&loop);
        // The new loop starts only after the first iterator is freed, so its own iterator can take
        // the same place.
        JS_ForInIterator(&loop, nullptr, nullptr, 1, &later);
        m_errors.Reset();
        // The hooks get a second copy, since the delete hook may write to its argument and copy is
        // constant.
        RValue stale = copy;
        RValue name;
        RValue_SetUndefined(&name);
        next(&name, nullptr, nullptr, 1, &stale);
        EXPECT_EQ(name.Kind(), VALUE_UNDEFINED) << Show(name);
        JS_Release(&name);
        EXPECT_TRUE(m_errors.Reported("For-in loop stack inbalance")) << m_errors.Report();
        m_errors.Reset();
        // If the hook went by the address alone, this call could free the iterator of the running
        // loop.
        end(&ignored, nullptr, nullptr, 1, &stale);
        EXPECT_TRUE(m_errors.Reported("For-in loop stack inbalance")) << "the later loop is not ended by the copy";
        m_errors.Reset();
        Strings names;
        for (int guard = 0; guard < 10; ++guard)
        {
            RValue_SetUndefined(&name);
            next(&name, nullptr, nullptr, 1, &loop);
            if (name.Kind() == VALUE_UNDEFINED) break;
            names.push_back(Text(name));
            JS_Release(&name);
        }
        std::sort(names.begin(), names.end());
        // Both names must still come: had the refused call moved this loop on, one of them would
        // be missing.
        EXPECT_EQ(names, (Strings{"b", "c"}));
        EXPECT_FALSE(m_errors.Raised()) << m_errors.Report();
        end(&ignored, nullptr, nullptr, 1, &loop);
    }
}

// A script reference whose id lies below the scripts' range, down to the least 32-bit integer, names no script
// and makes nothing.
TEST_F(VMHooks, AScriptReferenceBelowTheScriptRangeMakesNothing)
{
    // The least integer is given as a 32-bit value as well as a double, so that both kinds of
    // number are tried.
    RValue least;
    RValue_SetUndefined(&least);
    least.v32 = INT32_MIN;
    least.kind = VALUE_INT32;
    // The third id lies only 83648 above the least integer, so subtracting more than that in 32
    // bits would overflow; the range has to be checked first. -1e300 does not fit an integer at
    // all, and 99999 is the highest id tried that is still below the range.
    for (const RValue& id : {least, Real(-2147483648.0), Real(-2147400000.0), Real(-1e300), Real(99999)})
        EXPECT_EQ(Show(Call(JS_MakeScriptFunction, nullptr, {id})), "undefined") << Show(id);
}
