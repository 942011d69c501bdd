// The script table: loading the SCPT chunk, binding scripts, lookups and running a script by index.
#include "Files/Script/Script_Main.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Script/Script_Class.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

static CScript** s_ppScripts = nullptr;
static char** s_ppNames = nullptr;
static int32_t s_ScriptCount = 0;
// Each name of a filled slot with the first index that has it, over the name copies of s_ppNames: the function
// chunk looks up every name it holds, and a walk of the table for each would cost a large game minutes.
static std::unordered_map<std::string_view, int32_t> s_ScriptIndex;

// Arguments of a script call up to this count need no engine memory for their pointer array.
static constexpr int32_t SCRIPT_INLINE_ARGUMENTS = 16;

static char s_ScriptErrorText[ZVERROR_MESSAGE_SIZE + 128] = {};
static bool s_ScriptErrorPending = false;

static uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// With the object model on, the interpreter finds scripts as functions of the global instance.
static void Script_MakeGlobalFunctions()
{
    int32_t id = -1;
    if (GlobalInstance == nullptr || !Code_Function_Find("@@script_ref@@", &id) || id < 0 ||
        id >= FUNCTION_ID_SCRIPT_BASE)
        return;
    const char* name;
    TRoutine function = nullptr;
    int32_t argumentCount;
    int32_t flag;
    Function_GetEntry(id, &name, &function, &argumentCount, &flag);
    if (function == nullptr) return;
    for (int32_t i = 0; i < s_ScriptCount; ++i)
    {
        if (s_ppScripts[i] == nullptr || std::strchr(s_ppNames[i], '@') != nullptr) continue;
        // A name spelled like the global object's own entries would replace its class, prototype, handlers or
        // extensibility with the function (a script named "[[GetOwnProperty]]" hid every global name): no
        // function is entered under such a name.
        const char* scriptName = s_ppNames[i];
        if (scriptName[0] == '[' && scriptName[1] == '[' && scriptName[2] != '\0') continue;
        RValue result = {};
        result.kind = VALUE_UNDEFINED;
        RValue argument = {};
        argument.v32 = FUNCTION_ID_SCRIPT_BASE + i;
        argument.kind = VALUE_INT32;
        function(&result, nullptr, nullptr, 1, &argument);
        if (result.Kind() == VALUE_OBJECT)
            GlobalInstance->AddObjectProperty(scriptName, result.pObj, FLAG_ENUMERABLE | FLAG_WRITABLE);
        else if (RValue_CanOwn(&result))
            RValueRelease(&result);
    }
}

bool Script_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    uint32_t count = size >= 4 ? ReadU32(data) : 0;
    if (size < 4 || count > (size - 4) / 4 || count > INT32_MAX / sizeof(char*))
    {
        Container_Error("the script list does not fit in its chunk");
        return false;
    }
    if (container == nullptr || container != g_Container.base)
    {
        Container_Error("the script list does not belong to the loaded container");
        return false;
    }
    s_ScriptIndex.clear();
    // The tables never shrink in place, so what a longer list held past the new count is freed here.
    for (int32_t i = int32_t(count); i < s_ScriptCount; ++i)
    {
        delete s_ppScripts[i];
        s_ppScripts[i] = nullptr;
        MemoryManager::Free(s_ppNames[i]);
        s_ppNames[i] = nullptr;
    }
    MemoryManager::SetLength(&s_ppScripts, sizeof(CScript*) * count, __FILE__, __LINE__);
    MemoryManager::SetLength(&s_ppNames, sizeof(char*) * count, __FILE__, __LINE__);
    s_ScriptCount = int32_t(count);

    ContainerAllowance allowance(g_Container.size);
    bool ok = true;
    for (int32_t i = 0; i < s_ScriptCount; ++i)
    {
        delete s_ppScripts[i];
        s_ppScripts[i] = nullptr;
        uint32_t offset = ReadU32(data + 4 + 4 * size_t(i));
        // Once the records have asked for more than the container holds, the rest of the list stays empty.
        if (offset == 0 || allowance.Spent())
        {
            MemoryManager::Free(s_ppNames[i]);
            s_ppNames[i] = nullptr;
            continue;
        }
        const uint8_t* record = Container_At(offset, 8);
        auto script = std::make_unique<CScript>(nullptr);
        if (record == nullptr || !script->LoadFromChunk(record, container, &allowance))
        {
            if (!allowance.Spent()) Container_Error("script %d lies outside the container", i);
            MemoryManager::Free(s_ppNames[i]);
            s_ppNames[i] = nullptr;
            ok = false;
            continue;
        }
        MemoryManager::Free(s_ppNames[i]);
        s_ppNames[i] = ZVStrDup(script->m_pName);
        s_ppScripts[i] = script.release();
    }
    for (int32_t i = 0; i < s_ScriptCount; ++i)
        if (s_ppScripts[i] != nullptr && s_ppNames[i] != nullptr) s_ScriptIndex.emplace(s_ppNames[i], i);
    if (g_ObjectModel) Script_MakeGlobalFunctions();
    return ok;
}

bool Script_Prepare()
{
    for (int32_t i = 0; i < s_ScriptCount; ++i)
    {
        CScript* script = s_ppScripts[i];
        if (script == nullptr || script->Prepare()) continue;
        // No compiler runs here to supply the second text.
        char message[1024];
        std::snprintf(message, sizeof(message), "COMPILATION ERROR in Script: %s\n%s", script->m_pName, "");
        Error_Show(message, true);
        return false;
    }
    return true;
}

bool Script_Execute(int32_t index, CInstance* self, CInstance* other, int32_t argumentCount, RValue* result,
                    ScriptArguments* arguments)
{
    RValue* savedArguments = VM_Arguments;
    int32_t savedCount = VM_ArgumentCount;
    CScript* script = Script_GetData(index);
    if (script == nullptr) return false;

    RValue* values = arguments != nullptr ? arguments->pValues : nullptr;
    int32_t available = arguments != nullptr && values != nullptr ? arguments->count : 0;
    bool runs = script->m_pEntry != nullptr ||
                (script->m_pCode != nullptr && script->m_pCode->m_pVM != nullptr && script->m_pCode->m_pVM->m_Size > 0);
    // Only this run's errors are this script's; an earlier one stays noted for its own caller.
    const bool earlierError = g_WatchError;
    const std::string earlierText = earlierError ? g_WatchErrorText : "";
    s_ScriptErrorPending = false;
    std::optional<ScriptNestingScope> nesting;
    if (runs && script->m_pEntry != nullptr)
    {
        nesting.emplace();
        runs = nesting->Entered();
    }
    if (runs)
    {
        g_WatchError = false;
        // Never point past the values the block holds: argument_count and argument[] read these too.
        int32_t count = argumentCount < available ? argumentCount : available;
        if (count < 0) count = 0;
        VM_Arguments = values;
        VM_ArgumentCount = count;
        if (script->m_pEntry != nullptr)
        {
            RValue* inlinePointers[SCRIPT_INLINE_ARGUMENTS];
            RValue** pointers = count <= SCRIPT_INLINE_ARGUMENTS
                                    ? inlinePointers
                                    : static_cast<RValue**>(MemoryManager::Alloc(sizeof(RValue*) * size_t(count),
                                                                                 __FILE__, __LINE__, false));
            for (int32_t i = 0; i < count; ++i)
                pointers[i] = &values[i];
            const PFUNC_SCRIPT function =
                script->m_pEntry->pFunc != nullptr ? CodeTableEntry_Script(script->m_pEntry) : nullptr;
            const GameCodeScope gameCode;
            if (function != nullptr && g_ProfilerCollecting) [[unlikely]]
                Profiler_CallMarked(PROFILER_KIND_CODE, script->m_CodeIndex, function, self, other, result, count,
                                    pointers);
            else if (function != nullptr)
                function(self, other, result, count, pointers);
            if (pointers != inlinePointers) MemoryManager::Free(pointers);
        }
        else
        {
            Script_ExecuteCode(self, other, script->GetCode(), result, self != nullptr ? 1 : 0);
        }
        // The message moves into the script's report: a caller further out does not report it again.
        if (g_WatchError && g_WatchErrorText[0] != '\0')
        {
            std::snprintf(s_ScriptErrorText, sizeof s_ScriptErrorText, "In script %s:\n%s", Script_GetName(index),
                          g_WatchErrorText);
            g_WatchErrorText[0] = '\0';
            s_ScriptErrorPending = true;
        }
        if (earlierError)
        {
            g_WatchError = true;
            std::snprintf(g_WatchErrorText, sizeof g_WatchErrorText, "%s", earlierText.c_str());
        }
    }
    // The arguments are consumed whether or not anything ran.
    for (int32_t i = 0; i < available; ++i)
    {
        if (RValue_CanOwn(&values[i])) RValueRelease(&values[i]);
        RValue_SetUndefined(&values[i]);
    }
    VM_Arguments = savedArguments;
    VM_ArgumentCount = savedCount;
    return true;
}

void Script_ReportPendingError()
{
    if (!s_ScriptErrorPending) return;
    s_ScriptErrorPending = false;
    Error_ShowAction(s_ScriptErrorText, false);
}

int32_t Script_Count()
{
    return s_ScriptCount;
}

bool Script_Exists(int32_t index)
{
    return index >= 0 && index < s_ScriptCount && s_ppScripts[index] != nullptr;
}

const char* Script_GetName(int32_t index)
{
    if (!Script_Exists(index)) return "<undefined>";
    return s_ppNames[index];
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr) return -1;
    const auto found = s_ScriptIndex.find(name);
    return found != s_ScriptIndex.end() ? found->second : -1;
}

CScript* Script_GetData(int32_t index)
{
    return Script_Exists(index) ? s_ppScripts[index] : nullptr;
}

void Script_Free()
{
    s_ScriptIndex.clear();
    for (int32_t i = 0; i < s_ScriptCount; ++i)
    {
        delete s_ppScripts[i];
        MemoryManager::Free(s_ppNames[i]);
    }
    MemoryManager::Free(s_ppScripts);
    MemoryManager::Free(s_ppNames);
    s_ppScripts = nullptr;
    s_ppNames = nullptr;
    s_ScriptCount = 0;
}

void Script_Clear()
{
    Script_Free();
}

void Script_Shutdown()
{
    Script_Clear();
}
