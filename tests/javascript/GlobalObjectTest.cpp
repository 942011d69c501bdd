// Start-up of the runtime: the global object, the namespace of engine built-ins, the standard constructors,
// parseInt and parseFloat, and the hooks that construct objects and test instances.
#include "tests/javascript/RuntimeWorld.h"
#include "tests/javascript/ScriptBuiltins.h"

#include "Files/Base/Code_Function.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "tests/fixtures/TestLink.h"

#include <cmath>
#include <vector>

namespace
{
using GlobalObject = RuntimeWorld;

// Reads through JS_Get, so inherited properties are found too, and gives the object the value
// holds. Callers check for null before they use the answer further.
ZVObjectBase* Property(ZVObjectBase* object, const char* name)
{
    RValue v;
    JS_Get(object, &v, name);
    return JS_ObjectOf(&v);
}

// A string value made from a null text pointer. Its kind is still string, which sets it apart from
// both undefined and an empty text.
RValue NoText()
{
    RValue v;
    RValue_SetUndefined(&v);
    ZVSetString(&v, nullptr);
    return v;
}

// Answers from the object's own entry, so an object without one gives null and not a link found
// further up its chain.
ZVObjectBase* PrototypeOf(ZVObjectBase* object)
{
    RValue v;
    JS_GetOwnProperty(object, &v, "[[Prototype]]");
    const RValue* entry = JS_OwnMapEntry(object, "[[Prototype]]");
    return entry != nullptr ? JS_ObjectOf(entry) : nullptr;
}

TEST_F(GlobalObject, EveryStandardObjectInheritsFromObjectPrototype)
{
    ZVObjectBase* objectPrototype = g_JSPrototypes.object;
    ASSERT_NE(objectPrototype, nullptr);
    // Object.prototype ends the chain with an entry of its own that holds null; the entry must be
    // there and not merely be missing.
    const RValue* end = JS_OwnMapEntry(objectPrototype, "[[Prototype]]");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Kind(), VALUE_NULL);
    for (ZVObjectBase* object : {GlobalInstance, g_JSPrototypes.names, g_JSPrototypes.function, g_JSPrototypes.array,
                                 g_JSPrototypes.string, g_JSPrototypes.error, Property(GlobalInstance, "Math")})
    {
        ZVObjectBase* at = object;
        // Follows at most five links. A chain that runs in a circle therefore ends the loop and
        // fails the comparison below instead of hanging the test, and so does a chain that ends in
        // null before it meets Object.prototype.
        for (int i = 0; i < 5 && at != nullptr && at != objectPrototype; ++i)
            at = PrototypeOf(at);
        EXPECT_EQ(at, objectPrototype) << JS_ClassOf(object);
    }
    EXPECT_EQ(PrototypeOf(g_JSPrototypes.typeError), g_JSPrototypes.error);
    EXPECT_EQ(Get(GlobalInstance, "toString"), "function") << "the global object inherits Object.prototype's methods";
    EXPECT_EQ(Property(GlobalInstance, "global"), GlobalInstance);
    EXPECT_EQ(Property(GlobalInstance, "vt"), g_JSPrototypes.names);
    EXPECT_EQ(GlobalInstance->m_pAux, g_JSPrototypes.names) << "names the global object lacks are found in vt";
}

TEST_F(GlobalObject, ConstructorsShareOneShape)
{
    for (const char* name : {"Object", "Function", "Array", "String", "Boolean", "Number", "Date", "RegExp", "Error",
                             "TypeError", "RangeError"})
    {
        ZVObjectBase* constructor = Property(GlobalInstance, name);
        ASSERT_NE(constructor, nullptr) << name;
        // A constructor keeps its prototype object in slot 0, the place instanceof relies on, so
        // the slot count is checked before the slot is read. The prototype's constructor property
        // must then lead back to the same object.
        ASSERT_GE(constructor->m_SlotCount, 1);
        ZVObjectBase* prototype = JS_ObjectOf(&constructor->m_pSlots[0]);
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_EQ(Property(prototype, "constructor"), constructor) << name;
        EXPECT_TRUE(JS_IsFunctionObject(constructor)) << name;
    }
    EXPECT_EQ(Get(g_JSPrototypes.string, "length"), "real 0");
    // The primitive false of Boolean.prototype is held as the real 0.
    EXPECT_EQ(Get(g_JSPrototypes.boolean, "[[PrimitiveValue]]"), "real 0");
    // The smallest positive double, a subnormal, shown with 17 significant digits so that the text
    // names exactly one double.
    EXPECT_EQ(Get(Property(GlobalInstance, "Number"), "MIN_VALUE"), "real 4.9406564584124654e-324");
    EXPECT_EQ(Get(Property(GlobalInstance, "Math"), "PI"), "real 3.1415926535897931");
}

TEST_F(GlobalObject, TheNamespaceHoldsEngineBuiltinsAsFunctions)
{
    ASSERT_GT(g_FunctionCount, 0);
    // The first entry of the table serves as the sample, which keeps the test free of any one
    // built-in's name; the assertion above makes sure that there is one.
    const BuiltinFunctionEntry& entry = g_pFunctions[0];
    ZVObjectBase* function = Property(g_JSPrototypes.names, entry.m_Name);
    ASSERT_NE(function, nullptr);
    RValue value = Object(function);
    EXPECT_STREQ(JS_TypeOf(&value), "function");
    RValue length;
    JS_Get(function, &length, "length");
    // A function's length is the argument count its built-in was registered with, compared as a
    // double because script numbers are reals.
    EXPECT_EQ(length.val, double(entry.m_ArgumentCount));
}

TEST_F(GlobalObject, UnimplementedMethodsThrowReferenceErrors)
{
    for (const char* path : {"decodeURI", "encodeURIComponent"})
    {
        // Clears what the round before threw, so that the check below can only see an exception
        // raised by this call.
        JS_ResetExceptionState();
        RValue result;
        RValue_SetUndefined(&result);
        RValue callee;
        JS_Get(GlobalInstance, &callee, path);
        JS_CallValue(GlobalInstance, &result, &callee, 0, nullptr);
        EXPECT_EQ(Thrown(), "string ReferenceError / string unimplemented function") << path;
    }
    JS_ResetExceptionState();
    RValue result;
    RValue_SetUndefined(&result);
    RValue bind;
    JS_Get(g_JSPrototypes.function, &bind, "bind");
    JS_CallValue(nullptr, &result, &bind, 0, nullptr);
    EXPECT_EQ(Thrown(), "string ReferenceError / string unimplemented function");
}

// Serves as a toString or valueOf that never answers. It throws a RangeError because the
// built-ins' own complaint is a TypeError, so the kind alone tells which of the two came through.
void ThrowingConversion(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowRangeError("from the conversion");
}

TEST_F(GlobalObject, ParseIntAndParseFloatReadTheirTexts)
{
    struct Case
    {
        const char* function;
        std::vector<RValue> arguments;
        const char* expected;
    };
    // Reading stops at the first character that does not fit. "  -0x1A" skips the blanks, takes
    // the sign and reads 1 * 16 + 10 = 26 in base 16, while "0x1A" with radix 10 stops at the x
    // and keeps the 0. Radix 37 lies above the largest one, 36, and gives NaN.
    const std::vector<Case> cases = {
        {"parseInt", {Text("  -0x1A")}, "real -26"},
        {"parseInt", {Text("0x1A"), Real(10)}, "real 0"},
        {"parseInt", {Text("12"), Real(37)}, "real nan"},
        {"parseInt", {Text("4294967297")}, "real 1"},
        {"parseInt", {Text("")}, "real nan"},
        {"parseInt", {Text("\v1")}, "real nan"},
        {"parseInt", {Text("-0")}, "real 0"},
        {"parseInt", {Text("ff"), Real(16)}, "real 255"},
        {"parseInt", {}, "real nan"},
        {"parseFloat", {Text("3.5e2abc")}, "real 350"},
        {"parseFloat", {Text("abc")}, "real nan"},
        {"parseFloat", {Text("1e999")}, "real nan"},
        {"parseFloat", {Text(" \t-2.25")}, "real -2.25"},
        // A string whose record has no text (what the built-ins without a text answer) is the empty text.
        {"parseInt", {NoText()}, "real nan"},
        {"parseFloat", {NoText()}, "real nan"},
    };
    for (const Case& c : cases)
    {
        RValue result;
        RValue_SetUndefined(&result);
        // The built-ins take a pointer to changeable values, so the constant case is copied into a
        // list of its own. That copy is what gets released at the end of the round.
        std::vector<RValue> arguments = c.arguments;
        if (std::string(c.function) == "parseInt")
            JS_ParseInt(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
        else
            JS_ParseFloat(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
        std::string shown = Show(result);
        // A NaN may carry a sign bit, and the C library then prints it as -nan. The sign means
        // nothing to a script, so both spellings count as one.
        if (shown == "real -nan") shown = "real nan";
        EXPECT_EQ(shown, c.expected) << c.function << "(" << (arguments.empty() ? "" : Show(arguments[0])) << ")";
        for (RValue& a : arguments)
            JS_Release(&a);
    }
}

// parseFloat reads a decimal number and the word Infinity only: the hexadecimal forms and the words inf and nan,
// in any case, which the C library also reads, are no numbers to it.
TEST_F(GlobalObject, ParseFloatReadsOnlyADecimalNumber)
{
    // What counts is the longest leading part that is a decimal number. "0x10" ends at the x and
    // gives 0, and "-0x1A" keeps its sign as -0. "1e" and "1e+" have no exponent digits, so only
    // the 1 is read. "information" must not be taken for inf by its first three letters, and
    // "1e-999" is too small for a double and becomes 0.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0x10", "real 0"},         {"-0x1A", "real -0"},       {"0x1p3", "real 0"},        {"0X.8", "real 0"},
        {"information", "real nan"}, {"inf", "real nan"},       {"-INF", "real nan"},       {"infinity", "real nan"},
        {"nan", "real nan"},         {"Infinity", "real inf"},  {" -Infinityx", "real -inf"}, {"+Infinity", "real inf"},
        {"1e5x", "real 100000"},     {"1e", "real 1"},          {"1e+", "real 1"},          {".5e-1", "real 0.050000000000000003"},
        {"5.", "real 5"},            {".", "real nan"},         {"-.e1", "real nan"},       {"+-1", "real nan"},
        {"1e-999", "real 0"},        {"-1e999", "real nan"},
    };
    for (const auto& c : cases)
    {
        RValue argument = Text(c.text), result;
        RValue_SetUndefined(&result);
        JS_ParseFloat(&result, nullptr, nullptr, 1, &argument);
        std::string shown = Show(result);
        if (shown == "real -nan") shown = "real nan";
        EXPECT_EQ(shown, c.expected) << "parseFloat(\"" << c.text << "\")";
        JS_Release(&argument);
    }
}

// An argument whose conversion throws ends parseInt and parseFloat with that exception: their own TypeError, for
// a text that cannot be made, does not take its place, and no number is answered.
TEST_F(GlobalObject, ParseIntAndParseFloatPassOnWhatConvertingAnArgumentThrows)
{
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    // Converting to text asks toString first and converting to a number asks valueOf first. Both
    // throw, so the text argument and the radix end with the same RangeError.
    made.pObj->AddObjectProperty("toString", JS_NewNativeFunction(ThrowingConversion, 0, false), JS_ATTR_HIDDEN);
    made.pObj->AddObjectProperty("valueOf", JS_NewNativeFunction(ThrowingConversion, 0, false), JS_ATTR_HIDDEN);
    const struct
    {
        const char* label;
        JS_Native function;
        std::vector<RValue> arguments;
    } cases[] = {
        {"parseInt of the text", JS_ParseInt, {made}},
        {"parseFloat of the text", JS_ParseFloat, {made}},
        {"parseInt of the radix", JS_ParseInt, {Text("12"), made}},
    };
    const ScriptTest::CodeRunning running;
    for (const auto& c : cases)
    {
        std::vector<RValue> arguments = c.arguments;
        RValue result;
        RValue_SetUndefined(&result);
        m_errors.Reset();
        c.function(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
        EXPECT_EQ(Thrown(), "string RangeError / string from the conversion") << c.label;
        // The result was set to undefined before the call, so this shows that no number was
        // written once the conversion had thrown.
        EXPECT_EQ(Show(result), "undefined") << c.label;
        JS_ResetExceptionState();
        // The only text among these cases stands in argument 0. The object is shared by all three
        // cases and must still be whole when the last one passes it as the radix.
        ReleaseText(arguments[0]);
    }
    m_errors.Reset();
}

TEST_F(GlobalObject, NewConstructsThroughTheConstructorsOwnConstructEntry)
{
    struct Case
    {
        RValue constructor;
        const char* thrown;
    };
    // An unset value, built by hand: the kind that reading a name nobody defined gives, as opposed
    // to undefined, which is a value a script can hold.
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = VALUE_UNSET;
    ZVObjectBase* plain = NewObject();
    // This object has the Boolean constructor as its prototype, so it could reach that
    // constructor's entries by inheritance. JS_New must refuse it all the same, since the
    // construct entry has to be the object's own.
    ZVObjectBase* inheriting = NewObject();
    inheriting->AddObjectProperty("[[Prototype]]", Property(GlobalInstance, "Boolean"), 0);
    const std::vector<Case> cases = {
        {unset, "string ReferenceError / string Trying to find a constructor which does not exist"},
        {Real(1), "string TypeError / string Trying to construct something which isn't an object"},
        {Object(plain), "string TypeError / string Trying to construct something that isn't a function"},
        {Object(inheriting), "string TypeError / string Trying to construct something that isn't a function"},
    };
    for (const Case& c : cases)
    {
        JS_ResetExceptionState();
        RValue result;
        RValue_SetUndefined(&result);
        RValue argument = c.constructor;
        JS_New(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Thrown(), c.thrown);
    }
    JS_ResetExceptionState();
    // Argument 0 is the constructor, and the rest are handed on to it: this is new Boolean(1).
    RValue arguments[2] = {Object(Property(GlobalInstance, "Boolean")), Real(1)};
    RValue made;
    RValue_SetUndefined(&made);
    JS_New(&made, nullptr, nullptr, 2, arguments);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_ClassOf(made.pObj), std::string("Boolean"));
    EXPECT_FALSE(g_JSException.pending);

    // JS_InstanceOf takes the right-hand side first, so the constructor comes before the value
    // tested.
    RValue test[2] = {Object(Property(GlobalInstance, "Boolean")), made};
    RValue answer;
    RValue_SetUndefined(&answer);
    JS_InstanceOf(&answer, nullptr, nullptr, 2, test);
    EXPECT_EQ(Show(answer), "bool 1");
}

// A game may have no instance variables, and then its objects no slots: the standard constructors still keep
// their prototype in slot 0, as script functions do, where every instanceof of one threw the TypeError of a
// prototype that is no object.
TEST_F(GlobalObject, ConstructorsKeepTheirPrototypeWithoutInstanceVariables)
{
    // The count is global, so it is put back at the end. It has to be 0 before the global object
    // is built again, because the constructors made during that start-up are the ones tested here.
    const int32_t saved = g_VariableInstanceCount;
    g_VariableInstanceCount = 0;
    GlobalInstance_Free();
    GlobalInstance_Create(4, 0);
    JS_InitGlobalObjects();
    RValue array, error, text = Text("abc"), string;
    RValue_SetUndefined(&array);
    RValue_SetUndefined(&error);
    RValue_SetUndefined(&string);
    JS_NewArray(&array, nullptr, nullptr, 0, nullptr);
    JS_TypeError_Construct(&error, nullptr, nullptr, 0, nullptr);
    JS_String_Construct(&string, nullptr, nullptr, 1, &text);
    // The same error stands for two cases. Error is found only by following the chain past
    // TypeError.prototype to Error.prototype, so that case tests a second link and not just the
    // first.
    const struct
    {
        const char* constructor;
        RValue value;
    } cases[] = {
        {"Object", Object(NewObject())}, {"Array", array}, {"TypeError", error}, {"Error", error}, {"String", string},
    };
    for (const auto& c : cases)
    {
        ZVObjectBase* constructor = Property(GlobalInstance, c.constructor);
        ASSERT_NE(constructor, nullptr) << c.constructor;
        RValue arguments[2] = {Object(constructor), c.value};
        RValue result;
        RValue_SetUndefined(&result);
        JS_InstanceOf(&result, nullptr, nullptr, 2, arguments);
        EXPECT_EQ(Show(result), "bool 1") << c.constructor;
        EXPECT_EQ(Thrown(), "nothing") << c.constructor;
        JS_ResetExceptionState();
    }
    JS_Release(&text);
    g_VariableInstanceCount = saved;
}

TEST_F(GlobalObject, InstanceofReportsItsMisuses)
{
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = VALUE_UNSET;
    // A function whose slot 0 holds a number where its prototype object belongs. With a primitive
    // on the left the answer is false before the slot matters; with an object on the left it
    // raises a TypeError.
    ZVObjectBase* brokenFunction = JS_NewNativeFunction(JS_Unimplemented, 0, false);
    brokenFunction->m_pSlots[0] = Real(2);
    // The columns follow the order of the arguments, right side first. When either side is unset
    // the result stays undefined, while in the other cases false is written, even where an
    // exception is raised too.
    const struct
    {
        RValue right, left;
        const char* thrown;
        const char* result;
    } cases[] = {
        {Real(1), unset, "string ReferenceError / string lhs of instanceof does not exist", "undefined"},
        {unset, Real(1), "string ReferenceError / string rhs of instanceof does not exist", "undefined"},
        {Real(1), Real(1), "string TypeError / string Trying to look for instances of something which isn't an object",
         "bool 0"},
        {Object(NewObject()), Real(1), "nothing", "bool 0"},
        {Object(brokenFunction), Real(1), "nothing", "bool 0"},
        {Object(brokenFunction), Object(NewObject()), "string TypeError / string Left-hand side of instanceof is not an object",
         "bool 0"},
    };
    for (const auto& c : cases)
    {
        JS_ResetExceptionState();
        RValue arguments[2] = {c.right, c.left};
        RValue result;
        RValue_SetUndefined(&result);
        JS_InstanceOf(&result, nullptr, nullptr, 2, arguments);
        EXPECT_EQ(Show(result), c.result);
        // A case marked nothing passes in two ways: with no exception at all, or with exactly this
        // TypeError about a right-hand side that is no function. Any other exception fails it.
        if (std::string(c.thrown) == "nothing" && g_JSException.pending)
            EXPECT_EQ(Thrown(), "string TypeError / string Trying to find instances of something which isn't a function (2)");
        else
            EXPECT_EQ(Thrown(), c.thrown);
    }
}

TEST_F(GlobalObject, ErrorObjectsCarryTheirKindMessageAndOwnPrototypeSlot)
{
    RValue message = Text("bad");
    RValue called, constructed;
    RValue_SetUndefined(&called);
    RValue_SetUndefined(&constructed);
    JS_TypeError_Construct(&called, nullptr, nullptr, 1, &message);
    JS_TypeError_Construct(&constructed, nullptr, nullptr, 1, &message);
    for (const RValue& error : {called, constructed})
    {
        EXPECT_EQ(Get(error.pObj, "name"), "string TypeError");
        EXPECT_EQ(Get(error.pObj, "message"), "string bad");
        EXPECT_EQ(JS_ClassOf(error.pObj), std::string("Error"));
        // Slot 0 of an error holds an object whose constructor property leads back to the error
        // itself, the same shape a constructor has with its prototype.
        ZVObjectBase* holder = JS_ObjectOf(&error.pObj->m_pSlots[0]);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(Property(holder, "constructor"), error.pObj);
    }
    RValue empty;
    RValue_SetUndefined(&empty);
    JS_Error_Construct(&empty, nullptr, nullptr, 0, nullptr);
    // An error made without arguments has an empty text as its message, not undefined. Show writes
    // the kind, a blank and then the text, which is why the expected string ends in a blank.
    EXPECT_EQ(Get(empty.pObj, "message"), "string ");
    JS_Release(&message);
}
TEST_F(GlobalObject, AnUnhandledErrorIsReportedAsItsToStringComposesIt)
{
    const struct
    {
        const char* name;
        const char* message;
        const char* report;
    } cases[] = {
        {"RangeError", "too far", "exception RangeError: too far"},
        {"RangeError", "", "exception RangeError"},
        {"", "only the message", "exception only the message"},
    };
    // The report joins name and message with a colon only when both have text: an empty message
    // leaves the name alone, and an empty name leaves the message alone.
    for (const auto& c : cases)
    {
        RValue message = Text(c.message);
        RValue error;
        RValue_SetUndefined(&error);
        JS_RangeError_Construct(&error, nullptr, nullptr, 1, &message);
        // Written on the error itself, the name hides the one it would inherit, so the empty name
        // of the last case really counts as empty.
        error.pObj->AddStringProperty("name", c.name, 0);
        m_errors.Reset();
        JS_Throw(nullptr, nullptr, nullptr, 1, &error);
        // The line end belongs to the expected text. With it, "exception RangeError" cannot match
        // a report that goes on with a colon and a message.
        EXPECT_TRUE(m_errors.Reported(std::string(c.report) + "\n")) << m_errors.Report();
        JS_ResetExceptionState();
        JS_Release(&message);
    }
}
// Counts the runs of ThrowingName. A native function has no captured state to count in, so the
// counter lives outside it, and a test sets it to 0 before it throws.
int32_t s_NameReads = 0;

void ThrowingName(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_NameReads;
    JS_ThrowTypeError("from the getter");
}

// An error object whose name is behind a getter is reported from what it holds: the getter does not run while
// the report is made, and the exception left behind is the one thrown.
TEST_F(GlobalObject, AnUnhandledErrorsReportRunsNoGetter)
{
    RValue message = Text("too far");
    RValue error;
    RValue_SetUndefined(&error);
    JS_RangeError_Construct(&error, nullptr, nullptr, 1, &message);
    // An accessor is stored as a pair object whose slot 0 holds the getter, marked with the
    // accessor kind. As an own property it hides the inherited name RangeError, so the report can
    // use neither name and shows the message alone.
    ZVObjectBase* pair = JS_NewAccessorPair();
    pair->m_pSlots[0].pObj = JS_NewNativeFunction(ThrowingName, 0, false);
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    error.pObj->AddObjectProperty("name", pair, JS_ATTR_ALL);
    s_NameReads = 0;
    m_errors.Reset();
    JS_Throw(nullptr, nullptr, nullptr, 1, &error);
    EXPECT_EQ(s_NameReads, 0);
    EXPECT_TRUE(m_errors.Reported("exception too far\n")) << m_errors.Report();
    EXPECT_EQ(JS_ObjectOf(&g_JSException.value), error.pObj);
    JS_ResetExceptionState();
    JS_Release(&message);
}
// Every named asset is a property of "resource", kind by kind; a name two kinds share keeps the later kind's
// index, and shaders come last.
TEST_F(GlobalObject, TheResourceObjectNamesEveryAssetWithTheLaterKindWinning)
{
    Object_ClearAll();
    Object_Init();
    const int32_t first = Object_Add(), second = Object_Add();
    // The names are kept as copies, so nothing added or freed later can change the texts the
    // checks look up.
    const std::string firstName = Object_GetName(first), secondName = Object_GetName(second);
    const int32_t room = Room_Add();
    const std::string roomName = Room_GetName(room);
    const char* const texts[8] = {};
    const uint8_t* const blobs[6] = {};
    const int32_t sizes[4] = {};
    Shader_Add("sh_glow", 0, texts, blobs, sizes, 0, nullptr);
    Shader_Add(secondName.c_str(), 0, texts, blobs, sizes, 0, nullptr);
    // Everything has to be added before this call, since the object names the assets that exist
    // when it is built.
    JS_BuildResourceObject();
    ZVObjectBase* resource = Property(GlobalInstance, "resource");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Get(resource, firstName.c_str()), "real " + std::to_string(first));
    EXPECT_EQ(Get(resource, roomName.c_str()), "real " + std::to_string(room));
    // Expecting 0 and 1 for the two shaders relies on none being there before. Freeing them all at
    // the end keeps that true for the next test that adds some.
    EXPECT_EQ(Get(resource, "sh_glow"), "real 0");
    EXPECT_EQ(Get(resource, secondName.c_str()), "real 1") << "the shader named like an object wins";
    EXPECT_EQ(Get(resource, "no_such_asset"), "unset");
    Shader_FreeAll();
    Room_Shutdown();
    Object_ClearAll();
}

} // namespace

namespace
{
void ThrowingToString(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("from toString");
}
} // namespace

// A thrown object whose text cannot be made is reported once, as the value that was thrown: what its toString
// throws while the report is made is no report of its own.
TEST_F(GlobalObject, AnUnhandledValueWhoseToStringThrowsIsReportedOnce)
{
    RValue made;
    RValue_SetUndefined(&made);
    JS_StandardObjectInit(&made, nullptr, nullptr, 0, nullptr);
    made.pObj->AddObjectProperty("toString", JS_NewNativeFunction(ThrowingToString, 0, false), JS_ATTR_HIDDEN);
    // The report also goes to standard output. It is captured there because counting its opening
    // words shows whether a second report was made, which looking for one expected text in the
    // error log would not.
    testing::internal::CaptureStdout();
    m_errors.Reset();
    JS_Throw(nullptr, nullptr, nullptr, 1, &made);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    // Each search starts one character after the last hit, so every occurrence is counted once and
    // the loop ends when none is left.
    for (size_t at = out.find("Unable to find a handler"); at != std::string::npos;
         at = out.find("Unable to find a handler", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << out;
    EXPECT_EQ(out.find("from toString"), std::string::npos) << out;
    EXPECT_TRUE(m_errors.Reported("exception [[unknown]]")) << m_errors.Report();
    EXPECT_EQ(JS_ObjectOf(&g_JSException.value), made.pObj) << "the exception left is the one thrown";
    JS_ResetExceptionState();
}

namespace
{
// Asset names come from the game file: one spelled like the runtime's own entries names no asset to scripts
// and leaves the object's class, prototype and extensibility, so the assets after it are still named.
TEST_F(GlobalObject, TheResourceObjectTakesNoNameSpelledLikeItsOwnEntries)
{
    const char* const texts[8] = {};
    const uint8_t* const blobs[6] = {};
    const int32_t sizes[4] = {};
    // A name that is refused still uses up its shader index: four come before sh_glow, which
    // therefore has index 4. The last name, two opening brackets alone, spells none of the
    // runtime's entries and is kept with index 5.
    for (const char* name : {"[[Extensible]]", "[[Prototype]]", "[[Class]]", "[[GetOwnProperty]]", "sh_glow", "[["})
        Shader_Add(name, 0, texts, blobs, sizes, 0, nullptr);
    JS_BuildResourceObject();
    ZVObjectBase* resource = Property(GlobalInstance, "resource");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Get(resource, "sh_glow"), "real 4");
    EXPECT_EQ(Get(resource, "[["), "real 5");
    EXPECT_EQ(Get(resource, "toString"), "function") << "Object.prototype is still its prototype";
    EXPECT_TRUE(JS_HasClass(resource, "Object"));
    EXPECT_EQ(Get(resource, "[[Extensible]]"), "real 1");
    Shader_FreeAll();
}
} // namespace

namespace
{
// Script names come from the game file too: the global object takes each script as a function, except one
// spelled like its own entries, which keeps its class, prototype, handlers and extensibility.
TEST_F(GlobalObject, TheGlobalObjectTakesNoScriptSpelledLikeItsOwnEntries)
{
    TestLink_Install();
    // The four refused names come before scr_fly, so finding that one as a function shows that
    // loading went on past them.
    const bool loaded = TestLink_LoadScripts({{"[[GetOwnProperty]]", TEST_CODE_ADD},
                                              {"[[Prototype]]", TEST_CODE_ADD},
                                              {"[[Extensible]]", TEST_CODE_ADD},
                                              {"[[Class]]", TEST_CODE_ADD},
                                              {"scr_fly", TEST_CODE_ADD}});
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Get(GlobalInstance, "scr_fly"), "function");
    EXPECT_EQ(Get(GlobalInstance, "Math"), "object") << "the global object's own properties are still found";
    EXPECT_EQ(PrototypeOf(GlobalInstance), g_JSPrototypes.object);
    EXPECT_TRUE(JS_HasClass(GlobalInstance, "Object"));
    EXPECT_EQ(Get(GlobalInstance, "[[Extensible]]"), "real 1");
    // The scripts go before the link they were loaded through is uninstalled, the reverse of the
    // set-up.
    TestLink_ClearScripts();
    TestLink_Uninstall();
}
} // namespace

namespace
{
// What ReadsTwoArguments saw in its latest call, kept as texts so that undefined and a number
// compare in the same way.
std::vector<std::string> s_ReadArguments;

// An engine built-in as most are: it reads the two arguments it is declared with and trusts the count.
void ReadsTwoArguments(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Both arguments are read without a look at the count, so the caller has to supply two
    // readable values however few it was given.
    s_ReadArguments = {RuntimeWorld::Show(arguments[0]), RuntimeWorld::Show(arguments[1])};
    JS_SetReal(result, 1.0);
}

// An engine built-in reached through its function object (a bare name read as a value, a getter) may be called
// with fewer arguments than it is declared with: it reads undefined for the missing ones, not what lies past
// the arguments given (or nothing at all for a call without any).
TEST_F(GlobalObject, AnEngineBuiltinCalledWithFewerArgumentsThanDeclaredReadsUndefinedForTheRest)
{
    int32_t id = -1;
    // Registered only if the name is not known yet, so running the test again in the same process
    // adds no second entry.
    if (!Code_Function_Find("test_reads_two", &id)) Function_Add("test_reads_two", ReadsTwoArguments, 2, true);
    // The namespace is built from the built-ins registered when the runtime starts.
    GlobalInstance_Free();
    GlobalInstance_Create(4, 4);
    JS_InitGlobalObjects();
    RValue function;
    JS_Get(g_JSPrototypes.names, &function, "test_reads_two");
    ASSERT_EQ(Show(function), "function");
    // Both counts lie below the declared two. With 0 even the argument pointer is null, so each
    // value the built-in reads must be supplied by the call; with 1 the given 5 must stay in first
    // place and only the second becomes undefined.
    for (int32_t count = 0; count < 2; ++count)
    {
        std::vector<RValue> arguments(size_t(count), Real(5));
        // Emptied before each call, so a built-in that did not run cannot pass on what the call
        // before left.
        s_ReadArguments.clear();
        RValue result;
        RValue_SetUndefined(&result);
        JS_CallValue(nullptr, &result, &function, count, count > 0 ? arguments.data() : nullptr);
        EXPECT_EQ(Show(result), "real 1") << count;
        EXPECT_EQ(s_ReadArguments, (std::vector<std::string>{count > 0 ? "real 5" : "undefined", "undefined"}))
            << count << " arguments";
    }
    // As a getter it is called with none.
    ZVObjectBase* pair = JS_NewAccessorPair();
    // The built-in's own function object becomes the getter, so reading x takes the same route to
    // it as a script would, without an argument list.
    pair->m_pSlots[0].pObj = function.pObj;
    pair->m_pSlots[0].kind = VALUE_ACCESSOR;
    ZVObjectBase* object = NewObject();
    object->AddObjectProperty("x", pair, JS_ATTR_ALL);
    s_ReadArguments.clear();
    RValue read;
    RValue_SetUndefined(&read);
    EXPECT_TRUE(JS_GetOwned(object, &read, "x"));
    EXPECT_EQ(s_ReadArguments, (std::vector<std::string>{"undefined", "undefined"}));
}
} // namespace
