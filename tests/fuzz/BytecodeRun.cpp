// Fuzz target: arbitrary instruction streams run for a bounded number of steps inside a loaded game that has
// globals, locals, a script and an instance, so that every instruction finds something to work on.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"
#include "tools/ContainerWriter/Assembler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The game around the fuzzed code: entry 0 is replaced by the input; entry 1 is a script it may call.
struct Game
{
    std::vector<uint8_t> bytes;
    CRoom room;
    CInstance* instance = nullptr;

    Game()
    {
        Console_SetQuiet(true);
        g_ExitChain = true;
        g_HeadlessNoDialogs = true;
        // The hooks through which lower tiers reach the machine and the reports, as start-up sets them.
        Run_InstallBaseHooks();
        if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
        Pack::Assembly assembly;
        std::string error;
        Pack::Assemble({{"fuzzed", "push.v global.g\npush.v self.x\npush.v local.l\npush.s \"text\"\n"},
                        {"scr_helper", "push.b.v argument0\nret.v\n"}},
                       {}, &assembly, &error);
        Pack::CContainerWriter w;
        Pack::Header header;
        header.roomOrder = {};
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddScripts({Pack::Script{"scr_helper", 1}});
        assembly.AddTo(w);
        bytes = w.Finish();
        LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
        LoadGameHeaders(bytes.data(), uint32_t(bytes.size()));
        LoadGameData();
        Script_Prepare();
        Object_Init();
        const int32_t object = Object_Add();
        Run_SetCurrentRoom(&room);
        instance = new CInstance(0.0f, 0.0f, 100001, object, true);
        g_InstanceIdMap.Insert(100001, instance);
        room.m_Active.Append(instance);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Game game;
    if (size > 1 << 16) return 0;
    std::vector<uint8_t> code(data, data + size);
    code.resize((code.size() + 3) & ~size_t(3));
    CCode entry(0, 0);
    VMBuffer* loaded = entry.m_pVM;
    VMBuffer fuzzed;
    fuzzed.m_pBuffer = code.data();
    fuzzed.m_Size = int32_t(code.size());
    entry.m_pVM = &fuzzed;
    entry.m_StartOffset = 0;
    g_VMStepBudget = 20000;
    // Built-ins touch files, rooms and instances; the interpreter alone is under test.
    const int32_t functions = g_FunctionCount;
    g_FunctionCount = 0;
    RValue result;
    RValue_SetUndefined(&result);
    VM_ExecuteCode(&entry, game.instance, game.instance, &result, nullptr, 0, nullptr, 0, nullptr);
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    entry.m_pVM = loaded;
    g_FunctionCount = functions;
    g_ErrorAborting = false;
    RoomRequest = ROOM_REQUEST_NONE;
    return 0;
}
