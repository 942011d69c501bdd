// Bytecode that names the runtime's own entries ("[[Construct]]", "[[Call_Cpp]]" and the rest) as properties:
// with the script object model on and off, no store plants a value there that "new", instanceof or a call
// would then run as native code.
#include "tests/VM/BytecodeFixture.h"
#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Object_Main.h"
#include "Files/javascript/JS_Runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
std::string EntryLines(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '|') c = '\n';
    return out;
}

int s_PlantedCalls = 0;

void PlantedNative(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_PlantedCalls;
    JS_SetReal(result, 99.0);
}

int32_t PlantedHasInstance(ZVObjectBase*, RValue*)
{
    ++s_PlantedCalls;
    return 1;
}

// test_planted(): an object whose "[[Call_Cpp]]" holds PlantedNative as a plain ptr value, not entered by the
// runtime.
void MakePlanted(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = ZVObject_NewEmpty(0);
    RValue* cell = object->FindOrAddProperty("[[Call_Cpp]]");
    cell->ptr = reinterpret_cast<void*>(&PlantedNative);
    cell->flags = 0;
    cell->kind = VALUE_PTR;
    VMTest::MadeObjects().push_back(object);
    JS_SetObject(result, object);
}

// ptr() of the address of a native of this file, as a number.
std::string PointerTo(const void* address)
{
    return "push.d " + std::to_string(reinterpret_cast<uintptr_t>(address)) + "|conv.d.v|call.i ptr 1";
}
} // namespace

TEST(BytecodeInternalEntries, NoStorePlantsANativeThatNewInstanceofOrACallRuns)
{
    int32_t id;
    if (!Code_Function_Find("ptr", &id)) Function_Math_Init();
    const std::string construct = PointerTo(reinterpret_cast<const void*>(&PlantedNative));
    const std::string hasInstance = PointerTo(reinterpret_cast<const void*>(&PlantedHasInstance));
    struct Case
    {
        const char* label;
        std::string plant; // leaves nothing; global.o is the object
        std::string use;   // runs what was planted
    };
    const Case cases[] = {
        {"by key, new", "push.s \"[[Construct]]\"|conv.s.v|push.v global.o|" + construct + "|pop.i.v -10.x",
         "push.v global.o|call.i @@new@@ 1|popz.v"},
        {"by key, instanceof",
         "push.s \"[[HasInstance]]\"|conv.s.v|push.v global.o|" + hasInstance + "|pop.i.v -10.x",
         "call.i @@NewObject@@ 0|push.v global.o|call.i @@instanceof@@ 2|popz.v"},
        {"by key, call", "push.s \"[[Call_Cpp]]\"|conv.s.v|push.v global.o|" + construct + "|pop.i.v -10.x",
         "push.v global.o|push.v global.o|call.v f 0|popz.v"},
        {"by name, new", construct + "|push.v global.o|pop.v.v -9.[[Construct]]",
         "push.v global.o|call.i @@new@@ 1|popz.v"},
        {"by key, getter", "push.s \"[[Call_Cpp]]\"|conv.s.v|push.v global.o|" + construct + "|pop.i.v -10.x",
         "push.v global.o|push.i 0|conv.i.v|call.i @@NewProperty@@ 2|push.s \"p\"|conv.s.v|"
         "call.i @@NewObject@@ 2|push.v -9.p|popz.v"},
        {"global name, new", construct + "|pop.v.v -11.[[Construct]]",
         "call.i @@GlobalScope@@ 0|call.i @@new@@ 1|popz.v"},
        {"global name, instanceof", hasInstance + "|pop.v.v -11.[[HasInstance]]",
         "call.i @@NewObject@@ 0|call.i @@GlobalScope@@ 0|call.i @@instanceof@@ 2|popz.v"},
    };
    for (const bool objectModel : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.label) + (objectModel ? ", object model on" : ", object model off"));
            ErrorCapture errors;
            VMTest::GameOptions options;
            options.objectModel = objectModel;
            const std::string program =
                "call.i @@NewObject@@ 0|pop.v.v global.o|" + c.plant + "|" + c.use + "|push.d 1|conv.d.v";
            VMTest::CBytecodeGame game({{"plant", EntryLines(program)}}, options);
            ASSERT_TRUE(game.Loaded()) << game.LoadLog();
            CInstance instance(0.0f, 0.0f, 100001, Object_Add(), true);
            s_PlantedCalls = 0;
            RValue value = game.Run(0, &instance, &instance);
            EXPECT_EQ(s_PlantedCalls, 0) << errors.Report();
            if (RValue_CanOwn(&value)) RValueRelease(&value);
            JS_ResetExceptionState();
        }
    Object_ClearAll();
}

// A function-object call runs only a code pointer that the runtime entered: an object holding a plain ptr
// value as its "[[Call_Cpp]]" is no function to it.
TEST(BytecodeInternalEntries, AFunctionObjectCallRunsNoPlantedPointer)
{
    int32_t id;
    if (!Code_Function_Find("test_planted", &id)) Function_Add("test_planted", MakePlanted, 0, false);
    ErrorCapture errors;
    VMTest::GameOptions options;
    options.objectModel = true;
    VMTest::CBytecodeGame game(
        {{"call", EntryLines("call.i @@GlobalScope@@ 0|call.i test_planted 0|call.v f 0|popz.v|push.d 1|conv.d.v")}},
        options);
    ASSERT_TRUE(game.Loaded()) << game.LoadLog();
    s_PlantedCalls = 0;
    RValue value = game.Run(0);
    EXPECT_EQ(s_PlantedCalls, 0);
    EXPECT_TRUE(errors.Reported("Invalid callv target #1")) << errors.Report();
    if (RValue_CanOwn(&value)) RValueRelease(&value);
    JS_ResetExceptionState();
    VMTest::ReleaseMadeObjects();
}
