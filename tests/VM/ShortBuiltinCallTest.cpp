// Built-ins of the table reached as function objects and with fewer arguments than they declare: through
// bytecode that names fewer, as a function object called with fewer, and from compiled code.
#include "Files/Base/Code_Function.h"
#include "Files/javascript/JS_Runtime.h"
#include "tests/VM/BytecodeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// test_second(a, b): the text form of its second argument, read as a built-in of two arguments reads it,
// without looking at the count.
void TestSecondArgument(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetString(result, VMTest::Describe(arguments[1]).c_str());
}

// test_text(text): reads its argument with the string getter.
void TestTextArgument(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetString(result, ZVGetString(arguments, 0));
}

int32_t TestSecondId()
{
    int32_t id = -1;
    if (!Code_Function_Find("test_second", &id))
    {
        Function_Add("test_second", TestSecondArgument, 2, false);
        Function_Add("test_text", TestTextArgument, 1, false);
        Code_Function_Find("test_second", &id);
    }
    return id;
}

std::string ProgramLines(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

std::string ResultText(RValue* value)
{
    const char* text = value->Kind() == VALUE_STRING ? RValueStringPtr(value) : nullptr;
    std::string out = text != nullptr ? text : "(" + VMTest::Describe(*value) + ")";
    if (RValue_CanOwn(value)) RValueRelease(value);
    return out;
}
} // namespace

// The arguments a call does not give read as undefined, where the built-in read whatever lay past the given
// ones: the caller's values beneath them on the stack, memory past the stack's end, or, called as a function
// object without arguments, through a null argument block.
TEST(ShortBuiltinCalls, MissingArgumentsReadAsUndefined)
{
    const int32_t id = TestSecondId();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    // The 9 pushed first lies beneath the one argument given.
    VMTest::CBytecodeGame game(
        {{"by_id", ProgramLines("push.d 9|conv.d.v|push.s \"a\"|conv.s.v|call.i test_second 1")},
         {"as_object", ProgramLines("call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.vt|push.v -9.test_second|"
                             "call.v f 0")}},
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    for (size_t entry : {size_t(0), size_t(1)})
    {
        RValue value = game.Run(entry);
        EXPECT_EQ(ResultText(&value), "undefined") << "entry " << entry;
    }

    RValue function;
    RValue_SetUndefined(&function);
    ZVCreateObject(&function);
    function.pObj->AddPtrProperty("[[Call_Cpp]]", reinterpret_cast<void*>(TestSecondArgument), 0);
    RValue result;
    RValue_SetUndefined(&result);
    JS_CallValue(nullptr, &result, &function, 0, nullptr);
    EXPECT_EQ(ResultText(&result), "undefined") << "a function object called with no arguments";

    RValue first;
    RValue_SetUndefined(&first);
    first.val = 3;
    first.kind = VALUE_REAL;
    RValue* arguments[] = {&first};
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 1, id, arguments);
    EXPECT_EQ(ResultText(&result), "undefined") << "compiled code giving one argument";
    EXPECT_FALSE(errors.Raised()) << errors.Report();
}

// A built-in called as a function object is the current built-in while it runs: its argument errors name it,
// where they named the built-in called by id before it.
TEST(ShortBuiltinCalls, AFunctionObjectsArgumentErrorNamesItsBuiltin)
{
    TestSecondId();
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game({{"named", ProgramLines("push.d 1|conv.d.v|call.i test_real 1|popz.v|push.d 3|conv.d.v|"
                                                       "call.i @@GlobalScope@@ 0|call.i @@GlobalScope@@ 0|push.v -9.vt|"
                                                       "push.v -9.test_text|call.v f 1")}},
                               options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    RValue value = game.Run(0);
    if (RValue_CanOwn(&value)) RValueRelease(&value);
    EXPECT_TRUE(errors.Reported("test_text argument 1 incorrect type (0) expecting a String (ZVGS)")) << errors.Report();
    VMTest::Recorded().clear();
}
