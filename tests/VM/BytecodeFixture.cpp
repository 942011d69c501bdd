/*
 * Assembles bytecode text into a game container in memory, loads it through the runner's own
 * loader and executes its entries, so that tests can compare results as text. The constructor
 * registers the test built-ins before assembling, because the assembler is given the names of the
 * built-in variables. Programs call those built-ins, which leave their traces in two lists shared
 * by the whole process: the recorded calls and the objects made. Neither list is emptied when a
 * game is destroyed, so tests clear them themselves. Run hands its result to the caller, who
 * releases it as Eval does.
 */
#include "tests/VM/BytecodeFixture.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace VMTest
{

// Lives until the process ends and gathers calls across games, so a test that compares the whole
// list has to start from an empty one. test_make also uses its address as a pointer value that is
// never null.
std::vector<std::string>& Recorded()
{
    static std::vector<std::string> calls;
    return calls;
}

std::vector<ZVObjectBase*>& MadeObjects()
{
    static std::vector<ZVObjectBase*> objects;
    return objects;
}

// Values that still point at these objects must not be used afterwards. Clearing the list keeps a
// second call from releasing the same objects again.
void ReleaseMadeObjects()
{
    for (ZVObjectBase* object : MadeObjects())
        ZVObjectPool_Release(object);
    MadeObjects().clear();
}

namespace
{
// Adds one entry for each call, with the arguments joined by commas: 1 and "a" give "real 1,string
// a", and a call without arguments gives an empty entry. The result is the argument count.
void TestRecord(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    std::string call;
    for (int32_t i = 0; i < argumentCount; ++i)
        call += (i > 0 ? "," : "") + Describe(arguments[i]);
    Recorded().push_back(call);
    result->val = double(argumentCount);
    result->kind = VALUE_REAL;
}

// Answers the sum of its real arguments, so that calls show their argument order and result.
void TestSum(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    double sum = 0;
    // Each argument moves the total one decimal place up, so 1, 2, 3 gives 123 and 3, 2, 1 gives
    // 321; a plain sum would hide a swapped order.
    for (int32_t i = 0; i < argumentCount; ++i)
        sum = sum * 10 + arguments[i].val;
    result->val = sum;
    result->kind = VALUE_REAL;
}

// test_self(): the text "<self>,<other>", each "none", "instance <id>" or, for what is no instance, "object".
void TestSelf(RValue* result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    auto describe = [](CInstance* instance) -> std::string {
        const ZVObjectBase* object = JS_SelfObject(instance);
        if (object == nullptr) return "none";
        // The kind is checked before m_ID is read, because the pointer may lead to an object that
        // is no instance and has no such field.
        if (object->m_ObjectKind != OBJECT_KIND_INSTANCE) return "object";
        return "instance " + std::to_string(instance->m_ID);
    };
    ZVSetString(result, (describe(self) + "," + describe(other)).c_str());
}

// test_real(x): records the number its argument converts to, as a built-in that goes on after its getter.
void TestReal(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // The conversion runs before the entry is added, so whatever is recorded during it stands
    // ahead of "converted" in the list.
    const double converted = argumentCount > 0 ? ZVGetReal(arguments, 0) : 0.0;
    RValue number;
    number.val = converted;
    number.flags = 0;
    number.kind = VALUE_REAL;
    Recorded().push_back("converted " + Describe(number));
    result->val = converted;
    result->kind = VALUE_REAL;
}

// test_make(kind, number): a value of a kind that bytecode cannot make by itself.
void TestMake(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // The null test matters because a std::string cannot be built from a null pointer. A kind name
    // that matches no branch leaves the result as it came, apart from its flags.
    const std::string kind = argumentCount > 0 && RValueStringPtr(&arguments[0]) ? RValueStringPtr(&arguments[0]) : "";
    const double v = argumentCount > 1 ? arguments[1].val : 0.0;
    result->flags = 0;
    // The whole payload is zeroed first, since v32 covers only half of it and the other half would
    // keep old bits.
    if (kind == "int32")
        result->v64 = 0, result->v32 = int32_t(v), result->kind = VALUE_INT32;
    else if (kind == "int64")
        result->v64 = int64_t(v), result->kind = VALUE_INT64;
    else if (kind == "bool")
        result->val = v != 0 ? 1.0 : 0.0, result->kind = VALUE_BOOL;
    else if (kind == "undefined")
        RValue_SetUndefined(result);
    else if (kind == "ptr")
        result->ptr = &Recorded(), result->kind = VALUE_PTR;
    else if (kind == "object")
    {
        // An object with property "a" = number, whose prototype has "b" = number + 1.
        ZVObjectBase* prototype = ZVObject_NewEmpty(0);
        prototype->AddRealProperty("b", v + 1, FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE);
        ZVObjectBase* object = ZVObject_NewEmpty(0);
        object->AddRealProperty("a", v, FLAG_ENUMERABLE | FLAG_CONFIGURABLE | FLAG_WRITABLE);
        // Neither writable nor configurable, unlike "a", so that programs can try to change a
        // property that is fixed.
        object->AddRealProperty("fixed", v, FLAG_ENUMERABLE);
        object->AddObjectProperty("[[Prototype]]", prototype, FLAG_WRITABLE);
        // The prototype is listed in its own right, ahead of the object that refers to it, so each
        // of the two is released exactly once.
        MadeObjects().push_back(prototype);
        MadeObjects().push_back(object);
        result->v64 = 0, result->pObj = object, result->kind = VALUE_OBJECT;
    }
    else if (kind == "array")
    {
        RValue array;
        array.v64 = 0, array.flags = 0, array.kind = VALUE_ARRAY;
        array.pRefArray = RefArray_Create(&array);
        RValue element;
        element.val = v, element.flags = 0, element.kind = VALUE_REAL;
        RefArray_SetElement(&array, &element, 0);
        // The array was built under a local variable that is about to go out of scope. Clearing
        // the owner keeps the record from pointing at a dead address, and leaves the array free to
        // be owned by a later holder.
        if (array.Kind() == VALUE_ARRAY && array.pRefArray != nullptr) array.pRefArray->pOwner = nullptr;
        *result = array;
    }
}

// Runs for every game, so each name is looked up first and added only if absent. The number after
// the function is its argument count, with -1 for any count. Finding "@@throw@@" is taken to mean
// that the VM hooks are registered.
void EnsureBuiltins()
{
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    int32_t id;
    if (!Code_Function_Find("test_record", &id)) Function_Add("test_record", TestRecord, -1, false);
    if (!Code_Function_Find("test_sum", &id)) Function_Add("test_sum", TestSum, -1, false);
    if (!Code_Function_Find("test_make", &id)) Function_Add("test_make", TestMake, 2, false);
    if (!Code_Function_Find("test_self", &id)) Function_Add("test_self", TestSelf, 0, false);
    if (!Code_Function_Find("test_real", &id)) Function_Add("test_real", TestReal, 1, false);
    if (!Code_Function_Find("@@throw@@", &id)) JS_RegisterVMHooks();
}
} // namespace

std::set<std::string> BuiltinNames()
{
    // The table has to be filled before it is read, or the set would come back empty.
    EnsureBuiltins();
    std::set<std::string> names;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        if (const char* name = BuiltinVariable_GetName(i)) names.insert(name);
    return names;
}

CBytecodeGame::CBytecodeGame(const std::vector<Pack::AssemblySource>& sources, const GameOptions& options)
{
    EnsureBuiltins();
    Pack::AssemblyOptions assemblyOptions;
    assemblyOptions.newForm = options.newForm;
    assemblyOptions.builtinVariables = BuiltinNames();
    std::string error;
    if (!Pack::Assemble(sources, assemblyOptions, &m_assembly, &error))
    {
        ADD_FAILURE() << "assembly failed: " << error;
        return;
    }
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = options.newForm ? 15 : 14;
    if (options.objectModel) header.infoFlags |= 0x8000u;
    w.Add(header);
    w.Add(Pack::Options{});
    // The three callbacks act at different stages: extra adds its chunks ahead of the assembled
    // ones, after adds them behind, and patch edits the finished bytes.
    if (options.extra) options.extra(w);
    m_assembly.AddTo(w);
    if (options.after) options.after(w);
    m_bytes = w.Finish();
    if (options.patch) options.patch(m_bytes);
    // The runner console's lines go to a file while loading, so that tests can read them without taking
    // standard output, which an error capture may hold.
    const std::string logPath = "/tmp/skarnhold-vmtest-" + std::to_string(getpid()) + ".log";
    // The process id in the path keeps test processes that run at the same time from writing to
    // one another's log.
    Console_SetQuiet(true);
    Console_SetDebugOutputFile(logPath.c_str());
    // The bytes belong to a member, so they outlive the unloading in the destructor.
    LoadGame_SetContainer(m_bytes.data(), uint32_t(m_bytes.size()), false);
    // Set before the first pass, so that a load that fails halfway is unloaded too.
    m_loadedAny = true;
    m_headerPass = LoadGameHeaders(m_bytes.data(), uint32_t(m_bytes.size()));
    m_fullPass = m_headerPass && LoadGameData();
    if (Loaded()) Script_Prepare();
    Console_SetDebugOutputFile(nullptr);
    Console_SetQuiet(false);
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    m_log = text.str();
    std::remove(logPath.c_str());
    // Returns only after the console is restored and the log is read, so a test can look at m_log
    // when the load has failed.
    if (!Loaded()) return;
    for (size_t i = 0; i < sources.size(); ++i)
        m_codes.push_back(new CCode(int32_t(i), 0));
}

// The code objects go first, while the game they were made from is still loaded. After a failed
// assembly nothing was loaded and the unload is skipped.
CBytecodeGame::~CBytecodeGame()
{
    for (CCode* code : m_codes)
        delete code;
    m_codes.clear();
    Script_Free();
    if (m_loadedAny)
    {
        Console_SetQuiet(true);
        RunnerUnloadGame();
        Console_SetQuiet(false);
    }
    GlobalInstance_Free();
}

RValue CBytecodeGame::Run(size_t entry, CInstance* self, CInstance* other, const std::vector<RValue>& arguments)
{
    RValue result;
    RValue_SetUndefined(&result);
    CCode* code = Code(entry);
    if (code == nullptr) return result;
    // The VM takes a pointer to mutable values, so it gets a copy and the caller's vector stays
    // unchanged.
    std::vector<RValue> copy = arguments;
    VM_ExecuteCode(code, self, other, &result, nullptr, int32_t(copy.size()), copy.empty() ? nullptr : copy.data(), 0,
                   nullptr);
    return result;
}

RValue RunOne(const std::string& text, const GameOptions& options)
{
    // The game is unloaded on return, so the caller sees the result only after the unload.
    CBytecodeGame game({{"test_entry", text}}, options);
    return game.Run(0);
}

std::string Eval(const std::string& text, const GameOptions& options)
{
    std::string program = text;
    // A bar stands for a line break, so "a|b" is assembled as two lines; a program passed here
    // cannot contain a bar of its own.
    for (char& c : program)
        if (c == '|') c = '\n';
    RValue result = RunOne(program, options);
    // Described before the release, which may free the text or array behind the value.
    std::string described = Describe(result);
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    return described;
}

std::string Describe(const RValue& value)
{
    char text[128];
    // Switches on the raw kind word, so a value that carries a marker bit ends in the default
    // branch and its mark shows in the number. Seventeen digits tell any two different reals
    // apart: 0.1 gives "real 0.10000000000000001".
    switch (value.kind)
    {
    case VALUE_REAL: std::snprintf(text, sizeof text, "real %.17g", value.val); return text;
    case VALUE_BOOL: std::snprintf(text, sizeof text, "bool %g", value.val); return text;
    case VALUE_INT32: std::snprintf(text, sizeof text, "int32 %d", value.v32); return text;
    case VALUE_INT64: std::snprintf(text, sizeof text, "int64 %" PRId64, value.v64); return text;
    case VALUE_STRING:
        return std::string("string ") + (RValueStringPtr(&value) != nullptr ? RValueStringPtr(&value) : "<null>");
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_ARRAY: return "array";
    default: std::snprintf(text, sizeof text, "kind %u", value.kind); return text;
    }
}

} // namespace VMTest
