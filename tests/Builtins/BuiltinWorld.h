// A started runner for calling every built-in of its table by hand: a small container (one room with an
// instance, a sprite, a background, a font-less text path, a path, a time line, a script) written to a folder of
// its own, which is also the working folder and the save area, and started in this process as the runner
// starts it. Shared by the table test of hostile numbers and the fuzz target of call sequences, with the one
// list of built-ins that neither may call.
#pragma once

#include "tests/fixtures/Values.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IO/Http.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runtime/CommandLine.h"
#include "Win32/Shutdown.h"
#include "Win32/StartUp.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace BuiltinWorld
{

// Built-ins that no probe calls, each with its reason: they end or restart the run, wait for a person or for
// as long as they are asked, open dialogs or a browser, start programs, load native libraries by name, reach
// the network, or take their argument over from the caller.
struct Excluded
{
    const char* name;
    const char* reason;
};
inline constexpr Excluded kExcluded[] = {
    {"game_end", "ends the run"},
    {"game_restart", "restarts the run"},
    {"execute_program", "starts a program"},
    {"execute_shell", "starts a program"},
    {"url_open", "opens the browser"},
    {"url_open_ext", "opens the browser"},
    {"url_open_full", "opens the browser"},
    {"win8_share_url", "opens the browser"},
    {"show_message", "a modal dialog"},
    {"show_message_ext", "a modal dialog"},
    {"show_question", "a modal dialog"},
    {"show_info", "a modal dialog"},
    {"show_image", "a modal dialog"},
    {"show_text", "a modal dialog"},
    {"show_video", "a modal dialog"},
    {"show_menu", "a modal dialog"},
    {"show_menu_pos", "a modal dialog"},
    {"get_string", "a modal dialog"},
    {"get_integer", "a modal dialog"},
    {"get_open_filename", "a modal dialog"},
    {"get_open_filename_ext", "a modal dialog"},
    {"get_save_filename", "a modal dialog"},
    {"get_save_filename_ext", "a modal dialog"},
    {"show_message_async", "a dialog"},
    {"show_question_async", "a dialog"},
    {"get_string_async", "a dialog"},
    {"get_integer_async", "a dialog"},
    {"highscore_show", "a modal dialog"},
    {"highscore_show_ext", "a modal dialog"},
    {"splash_show_image", "a modal splash window"},
    {"splash_show_text", "a modal splash window"},
    {"splash_show_video", "a modal splash window"},
    {"keyboard_wait", "waits for a key"},
    {"mouse_wait", "waits for a button"},
    {"sleep", "waits as long as it is asked"},
    {"action_sleep", "waits as long as it is asked"},
    {"external_define", "loads a native library by name"},
    {"external_define0", "loads a native library by name"},
    {"external_define1", "loads a native library by name"},
    {"external_define2", "loads a native library by name"},
    {"external_define3", "loads a native library by name"},
    {"external_define4", "loads a native library by name"},
    {"external_define5", "loads a native library by name"},
    {"external_define6", "loads a native library by name"},
    {"external_define7", "loads a native library by name"},
    {"external_define8", "loads a native library by name"},
    {"http_get", "the network"},
    {"http_get_file", "the network"},
    {"http_post_string", "the network"},
    {"http_request", "the network"},
    {"network_connect", "the network"},
    {"network_connect_raw", "the network"},
    {"network_create_server", "the network"},
    {"network_create_server_raw", "the network"},
    {"network_create_socket", "the network"},
    {"network_create_socket_ext", "the network"},
    {"network_resolve", "the network"},
    {"network_send_broadcast", "the network"},
    {"network_send_packet", "the network"},
    {"network_send_raw", "the network"},
    {"network_send_udp", "the network"},
    {"network_send_udp_raw", "the network"},
};

inline const char* ExclusionReason(const char* name)
{
    for (const Excluded& e : kExcluded)
        if (std::strcmp(e.name, name) == 0) return e.reason;
    return nullptr;
}

// The numbers that attack a built-in's arguments: not a number, the infinities, reals far beyond any integer
// type a built-in converts to, the 32-bit limits and the first numbers past them.
inline const std::vector<double>& HostileNumbers()
{
    static const std::vector<double> numbers = {std::numeric_limits<double>::quiet_NaN(),
                                                std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(),
                                                1e20,
                                                -1e20,
                                                2147483647.0,
                                                -2147483648.0,
                                                2147483648.0,
                                                -2147483649.0,
                                                4294967295.0};
    return numbers;
}

inline Pack::TexturePage Page(int16_t size)
{
    Pack::TexturePage page;
    page.sourceW = page.sourceH = page.drawnW = page.drawnH = page.frameW = page.frameH = size;
    return page;
}

// The container: every kind of resource that a built-in may be handed by index, once, at index 0.
inline std::vector<uint8_t> Container()
{
    Pack::CContainerWriter w;
    Pack::Header header;
    header.gameName = header.fileName = "fixture";
    header.displayName = "Fixture";
    header.windowWidth = 64;
    header.windowHeight = 48;
    header.roomOrder = {0};
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddTexturePages({Page(8)});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(8, 8, 0xFF3060C0)}});
    Pack::Sprite sprite;
    sprite.name = "spr_probe";
    sprite.width = sprite.height = 8;
    sprite.bboxRight = sprite.bboxBottom = 7;
    sprite.frames = {0};
    w.AddSprites({sprite});
    Pack::Background background;
    background.name = "bg_probe";
    background.page = 0;
    w.AddBackgrounds({background});
    Pack::Path path;
    path.name = "path_probe";
    path.points = {{0, 0, 100}, {32, 16, 100}, {8, 40, 100}};
    w.AddPaths({path});
    // Empty code: the script, the moment and the room's creation code return at once.
    w.AddCode({Pack::Code{"scr_probe", {}}, Pack::Code{"vtl_Timeline_tl_probe_0", {}},
               Pack::Code{"vtl_RoomCC_rm_probe_Create", {}}});
    w.AddScripts({Pack::Script{"scr_probe", 0}});
    w.AddTimeLines({Pack::TimeLine{"tl_probe", {{0, 1}}}});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    Pack::Object object, wall;
    object.name = "obj_probe";
    object.sprite = 0;
    wall.name = "obj_wall";
    wall.sprite = 0;
    wall.solid = true;
    w.AddObjects({object, wall});
    Pack::Room room;
    room.name = "rm_probe";
    room.width = 64;
    room.height = 48;
    room.codeIndex = 2;
    // The probe, and solid walls around the room that stop whatever moves until it meets something.
    room.instances = {{16, 16, 0, 100001},
                      {0, -8, 1, 100002, -1, 8, 1},
                      {0, 48, 1, 100003, -1, 8, 1},
                      {-8, 0, 1, 100004, -1, 1, 6},
                      {64, 0, 1, 100005, -1, 1, 6}};
    w.AddRooms({room});
    w.AddStrings({});
    return w.Finish();
}

// The folder of the started runner: its game, working folder and save area.
inline std::string& Folder()
{
    static std::string folder;
    return folder;
}

// Starts the runner once per process on the container; false when it cannot start.
inline bool Start(std::string* why)
{
    static std::string failure = []
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        unsetenv("SKARNHOLD_STEAM_DIR");
        char folder[] = "/tmp/skarnhold_builtins_XXXXXX";
        if (mkdtemp(folder) == nullptr) return std::string("no temporary folder");
        Folder() = folder;
        const std::string game = std::string(folder) + "/game.win";
        const std::vector<uint8_t> bytes = Container();
        FILE* f = std::fopen(game.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            return std::string("cannot write ") + game;
        // Whatever a built-in writes by a relative name, or into the save area, stays in the folder.
        setenv("XDG_DATA_HOME", folder, 1);
        if (chdir(folder) != 0) return std::string("cannot enter ") + folder;
        Run_InstallBaseHooks();
        Http_SetHeld(true);
        const char* arguments[] = {"skarnhold-runner", "-game", game.c_str()};
        Run_ParseArguments(3, arguments);
        g_HeadlessQuietConsole = g_HeadlessNoDialogs = g_HeadlessNoSplash = true;
        if (!Run_InitSubsystems()) return std::string("the subsystems did not start");
        Runner_StartUp();
        if (g_Running != 1 || Run_Room == nullptr) return std::string("the runner did not start its room");
        // A fatal error ends the game and returns, as in a chained run, rather than ending the process.
        g_ExitChain = true;
        return std::string();
    }();
    if (why != nullptr) *why = failure;
    return failure.empty();
}

// After a call: an error, a fatal one included, and a requested room change or end are forgotten, so that the
// next call starts from a running game.
inline void Settle()
{
    // A fatal error posts the quit that ends the frame loop: taken from the queue here, so that the game goes on.
    if (g_ErrorAborting)
    {
        Run_ProcessMessages();
        g_Running = 1;
    }
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    RoomRequest = ROOM_REQUEST_NONE;
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
}

// One frame of the loop, as the process runs it.
inline void Frame()
{
    Run_CopyKeyStates();
    Run_Tick();
    Run_ProcessMessages();
    Settle();
}

// Ends the game and shuts the runner down as the process does after its frame loop, when it was started.
inline void Stop()
{
    if (g_Running != 1) return;
    // One more frame first: what the calls left queued (events, requests, deferred deletions) is handled.
    Frame();
    Run_EndGame();
    Run_Shutdown();
    Run_State_Free();
    g_Running = 0;
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

// The index of a built-in in the table, -1 when it has none.
inline int32_t Find(std::string_view name)
{
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (name == g_pFunctions[i].m_Name) return i;
    return -1;
}

// A live instance of the probe object to call as, inside the walls: the room's own while it lives, else a
// new one. Whatever an earlier call deactivated is active again.
inline CInstance* Self()
{
    static int32_t id = 100001;
    static const int32_t activate = Find("instance_activate_all");
    g_pCurrentFunction = &g_pFunctions[activate];
    RValue none;
    RValue_SetUndefined(&none);
    g_pFunctions[activate].m_pFunction(&none, nullptr, nullptr, 0, nullptr);
    RValueRelease(&none);
    CInstance* self = g_InstanceIdMap.Find(id);
    if (self != nullptr && self->IsActive())
    {
        self->SetPosition(16, 16);
        return self;
    }
    static const int32_t create = Find("instance_create");
    RValue result, arguments[3];
    RValue_SetUndefined(&result);
    for (RValue& a : arguments)
    {
        a.val = 16;
        a.flags = 0;
        a.kind = VALUE_REAL;
    }
    arguments[2].val = 0;
    g_pCurrentFunction = &g_pFunctions[create];
    g_pFunctions[create].m_pFunction(&result, nullptr, nullptr, 3, arguments);
    id = int32_t(result.val);
    RValueRelease(&result);
    Settle();
    return g_InstanceIdMap.Find(id);
}

// Calls the built-in at `index` as compiled code calls it, with these arguments (borrowed), and releases its
// result. Compiled code hands over an array of at least kArgumentRoom values whatever the count (a variadic
// built-in reads as many as it needs); past the count, it holds zeros here.
constexpr int32_t kArgumentRoom = 16;
// The same, handing the result to the caller, who releases it.
inline void CallKeeping(int32_t index, CInstance* self, const RValue* arguments, int32_t count, RValue* result)
{
    std::vector<RValue> room(size_t(std::max(count, kArgumentRoom)));
    for (size_t i = 0; i < room.size(); ++i)
        if (i < size_t(count))
            room[i] = arguments[i];
        else
        {
            room[i].val = 0;
            room[i].flags = 0;
            room[i].kind = VALUE_REAL;
        }
    g_pCurrentFunction = &g_pFunctions[index];
    g_pFunctions[index].m_pFunction(result, self, self, count, room.data());
    Settle();
}
inline void Call(int32_t index, CInstance* self, const RValue* arguments, int32_t count)
{
    RValue result;
    RValue_SetUndefined(&result);
    CallKeeping(index, self, arguments, count, &result);
    RValueRelease(&result);
}

} // namespace BuiltinWorld
