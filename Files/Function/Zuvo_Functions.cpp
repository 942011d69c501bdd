#include "Files/Function/Zuvo_Functions.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Digest.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Function_D3D.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Function/Function_IAP.h"
#include "Files/Function/ServiceEntry.h"
#include "Files/Function/Zuvo_Achievements.h"
#include "Files/Function/Zuvo_Stubs.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/GameChange.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Support/DS_Map.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Host/System/SystemQueries.h"
#include "Host/System/UrlOpener.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Base64.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
Mutex* g_CallbackMutex = nullptr;
bool g_PauseRequested = false;
bool g_Paused = false;

// A real, or a number of another width that stands for one: a 32- or 64-bit integer (as bytecode passes a
// whole-number literal) or a truth value (as a comparison answers).
bool IsReal(const RValue& value)
{
    return ZVIsNumber(value);
}

// The number such an argument holds; a real as it stands, NaN and the infinities included.
double RealOf(RValue* args, int32_t i)
{
    return args[i].Kind() == VALUE_REAL ? args[i].val : ZVGetReal(args, i);
}

// Language table: primary language id and code, searched in order; the first entry of an id answers.
struct Language
{
    int32_t id;
    const char* code;
};
constexpr Language kLanguages[] = {
    {0x36, "af"},  {0x1C, "sq"},  {0x84, "gsw"}, {0x5E, "am"},  {0x01, "ar"},  {0x2B, "hy"},  {0x4D, "as"},
    {0x2C, "az"},  {0x6D, "ba"},  {0x2D, "eu"},  {0x23, "be"},  {0x45, "bn"},  {0x7E, "br"},  {0x02, "bg"},
    {0x92, "ku"},  {0x5C, "chr"}, {0x03, "ca"},  {0x04, "zh"},  {0x83, "co"},  {0x1A, "hr"},  {0x05, "cs"},
    {0x06, "da"},  {0x8C, "prs"}, {0x65, "dv"},  {0x13, "nl"},  {0x09, "en"},  {0x25, "et"},  {0x38, "fo"},
    {0x64, "fil"}, {0x0B, "fi"},  {0x0C, "fr"},  {0x62, "fy"},  {0x56, "gl"},  {0x37, "ka"},  {0x07, "de"},
    {0x08, "el"},  {0x6F, "kl"},  {0x47, "gu"},  {0x68, "ha"},  {0x75, "haw"}, {0x0D, "he"},  {0x39, "hi"},
    {0x0E, "hu"},  {0x0F, "is"},  {0x70, "ig"},  {0x21, "id"},  {0x5D, "iu"},  {0x3C, "ga"},  {0x34, "xh"},
    {0x35, "zu"},  {0x10, "it"},  {0x11, "ja"},  {0x4B, "kn"},  {0x3F, "kk"},  {0x53, "kh"},  {0x86, "qut"},
    {0x87, "rw"},  {0x57, "kok"}, {0x12, "ko"},  {0x40, "ky"},  {0x54, "lo"},  {0x26, "lv"},  {0x27, "lt"},
    {0x2E, "dsb"}, {0x6E, "lb"},  {0x2F, "mk"},  {0x3E, "ms"},  {0x4C, "ml"},  {0x3A, "mt"},  {0x81, "mi"},
    {0x7A, "arn"}, {0x4E, "mr"},  {0x7C, "moh"}, {0x50, "mn"},  {0x61, "ne"},  {0x14, "no"},  {0x82, "oc"},
    {0x48, "or"},  {0x63, "ps"},  {0x15, "pl"},  {0x16, "pt"},  {0x67, "ff"},  {0x46, "pa"},  {0x6B, "quz"},
    {0x18, "ro"},  {0x17, "rm"},  {0x19, "ru"},  {0x85, "sah"}, {0x3B, "smn"}, {0x4F, "sa"},  {0x6C, "nso"},
    {0x32, "tn"},  {0x5B, "si"},  {0x1B, "sk"},  {0x24, "sl"},  {0x0A, "es"},  {0x41, "sw"},  {0x1D, "sv"},
    {0x5A, "syr"}, {0x28, "tg"},  {0x5F, "tzm"}, {0x49, "ta"},  {0x44, "tt"},  {0x4A, "te"},  {0x1E, "th"},
    {0x51, "bo"},  {0x73, "ti"},  {0x1F, "tr"},  {0x42, "tk"},  {0x22, "uk"},  {0x2E, "hsb"}, {0x20, "ur"},
    {0x80, "ug"},  {0x43, "uz"},  {0x03, "ca"},  {0x2A, "vi"},  {0x52, "cy"},  {0x88, "wo"},  {0x78, "ii"},
    {0x6A, "yo"},
};
static_assert(std::size(kLanguages) == 120);

// Locale languages that share a primary id with a table entry under another code.
constexpr Language kLanguageAliases[] = {{0x14, "nb"}, {0x14, "nn"}, {0x0D, "iw"}, {0x21, "in"}, {0x1A, "bs"},
                                         {0x1A, "sr"}, {0x64, "tl"}, {0x53, "km"}, {0x92, "ckb"}};

int32_t LanguageIdOf(const char* code)
{
    for (const Language& entry : kLanguages)
        if (std::strcmp(entry.code, code) == 0) return entry.id;
    for (const Language& entry : kLanguageAliases)
        if (std::strcmp(entry.code, code) == 0) return entry.id;
    return -1;
}

// Service built-ins.

void F_OsGetLanguage(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The game takes its language from it: a played-back run reads what the recorded one did.
    ZVSetString(result, Replay_Text(REPLAY_LANGUAGE, OS_GetLanguageCode()).c_str());
}

void F_OsGetRegion(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, Replay_Text(REPLAY_REGION, OS_GetRegionCode()).c_str());
}

void F_OsGetInfo(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    const int32_t id = CreateDsMapFromPairs(0);
    CDS_Map* map = DsMap_FromIndex(id);
    char key[255];
    for (int32_t i = 0; map != nullptr && g_pAdapters != nullptr && i < g_AdapterCount; ++i)
    {
        const DisplayAdapter& adapter = g_pAdapters[i];
        std::snprintf(key, sizeof key, "video_adapter_%d_name", i);
        map->AddCString(key, 0, adapter.description);
        std::snprintf(key, sizeof key, "video_adapter_%d_device_name", i);
        map->AddCString(key, 0, adapter.deviceName);
        D3DADAPTER_IDENTIFIER9 identifier{};
        if (g_pD3D == nullptr || g_pD3D->GetAdapterIdentifier(UINT(i), 0, &identifier) < 0) continue;
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", i);
        map->AddCString(key, double(int32_t(identifier.DriverVersion >> 32)), nullptr);
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", i);
        map->AddCString(key, double(uint32_t(identifier.DriverVersion)), nullptr);
        // The adapter layer has no device GUID; vendor and device ids fill its first two words.
        char guid[64];
        std::snprintf(guid, sizeof guid, "{%08X-%04X-%04X-0000-000000000000}", unsigned(identifier.Revision),
                      unsigned(identifier.VendorId & 0xFFFF), unsigned(identifier.DeviceId & 0xFFFF));
        std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", i);
        map->AddCString(key, 0, guid);
    }
    ZVSetReal(result, id);
}

void F_OsGetConfig(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, g_GameHeader.pConfigName != nullptr ? g_GameHeader.pConfigName : "");
}

void F_GetTimer(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, double(Replay_Int(REPLAY_TIMER, int64_t(Timing_Time()))));
}

template <int Answer> void F_Constant(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Answer);
}

void F_DpiX(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Host_DisplayDpiX());
}

void F_DpiY(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Host_DisplayDpiY());
}

void F_DisplaySetGuiSize(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc < 2) return;
    g_GUIWidth = ZVGetInt32(args, 0);
    g_GUIHeight = ZVGetInt32(args, 1);
    g_GUIMaximiseXOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximise = false;
    g_GUIMaximiseXScale = 1.0f;
    g_GUIMaximiseYScale = 1.0f;
    // Inside the GUI pass the rest of the pass draws with the new size; while it draws into a surface, the
    // surface keeps its own coordinates and the reset that returns to the GUI layer builds it with the new size.
    if (GUI_IsDrawing() && Surface_GetTarget() < 0) GUI_UpdateTransform();
}

void F_DisplaySetGuiMaximise(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_GUIMaximiseXOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximise = true;
    g_GUIMaximiseXScale = 1.0f;
    g_GUIMaximiseYScale = 1.0f;
    g_GUIWidth = -1;
    g_GUIHeight = -1;
    if (argc > 0) g_GUIMaximiseXScale = ZVGetFloat(args, 0);
    if (argc > 1) g_GUIMaximiseYScale = ZVGetFloat(args, 1);
    if (argc > 2) g_GUIMaximiseXOffset = ZVGetFloat(args, 2);
    if (argc > 3) g_GUIMaximiseYOffset = ZVGetFloat(args, 3);
    if (GUI_IsDrawing() && Surface_GetTarget() < 0) GUI_UpdateTransform();
}

void F_DisplayGetGuiWidth(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_GUIWidth >= 0 ? g_GUIWidth : g_BackBufferWidth);
}

void F_DisplayGetGuiHeight(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_GUIHeight >= 0 ? g_GUIHeight : g_BackBufferHeight);
}

// Raw window pixels into GUI space, scaled by the GUI size over the letterboxed back buffer. A side of 0 is
// drawn at scale 1, as one that is not set, and is mapped so.
double MouseToGui(int32_t raw, int32_t guiSize, int32_t backBuffer, int32_t offset)
{
    float scale = 1.0f;
    if (guiSize > 0)
    {
        const int32_t span = backBuffer - 2 * offset;
        if (span != 0) scale = float(guiSize) / float(span);
    }
    const double difference = double(raw) * double(scale) - double(offset) * double(scale);
    return std::floor(float(difference));
}

// A device that no 32-bit integer holds (NaN, an infinity, a 64-bit integer past 32 bits) is no device.
bool MouseDevice(int32_t argc, RValue* args, int32_t* device)
{
    *device = argc > 0 ? ZVGetIndex(args, 0) : 0;
    return *device >= 0 && *device < IO_MOUSE_DEVICES;
}

// A maximised layer is drawn over the whole window at its own scales and offsets, which the GUI size and the
// letterbox above know nothing of: the mouse is taken back through the layer's own transform, as the virtual
// keys take a pointer.
double MouseToMaximisedGui(int32_t raw, bool vertical)
{
    D3DMATRIX view, inverse;
    float xscale = 1.0f, yscale = 1.0f, xoffset = 0.0f, yoffset = 0.0f;
    GUI_ComputeTransform(&view, &inverse, &xscale, &yscale, &xoffset, &yoffset);
    const double gui = vertical ? double(raw) * double(inverse._22) + double(inverse._42)
                                : double(raw) * double(inverse._11) + double(inverse._41);
    return std::floor(float(gui));
}

void F_DeviceMouseXToGui(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t device = 0;
    if (!MouseDevice(argc, args, &device)) return;
    if (g_GUIMaximise)
    {
        ZVSetReal(result, MouseToMaximisedGui(IO_RawMouseX[device], false));
        return;
    }
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetApplicationRect(&left, &top, &right, &bottom);
    ZVSetReal(result, MouseToGui(IO_RawMouseX[device], g_GUIWidth, g_BackBufferWidth, left));
}

void F_DeviceMouseYToGui(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t device = 0;
    if (!MouseDevice(argc, args, &device)) return;
    if (g_GUIMaximise)
    {
        ZVSetReal(result, MouseToMaximisedGui(IO_RawMouseY[device], true));
        return;
    }
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetApplicationRect(&left, &top, &right, &bottom);
    ZVSetReal(result, MouseToGui(IO_RawMouseY[device], g_GUIHeight, g_BackBufferHeight, top));
}

// A device or button rounded to the nearest integer; one beyond the 32-bit range, or no number at all (NaN, an
// infinity), names none. A string or script object is converted once, so that the number tested is the number
// used and a valueOf, game code, runs once.
int32_t RoundedCode(RValue* args, int32_t i, int32_t none)
{
    RValue number = args[i];
    if (number.Kind() == VALUE_STRING || number.Kind() == VALUE_OBJECT) number = ZVReal(ZVGetReal(args, i));
    if (!ZVFitsInt32(&number, 0)) return none;
    // Any other kind is read from the argument itself, whose getter reports it by its position.
    return Real_ToInt32(std::round(number.Kind() == VALUE_REAL ? number.val : ZVGetReal(args, i)));
}

template <bool (*Check)(int32_t, int32_t)>
void F_DeviceMouseCheck(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t device = RoundedCode(args, 0, -1);
    const int32_t button = RoundedCode(args, 1, -2);
    ZVSetReal(result, Check(button, device) ? 1 : 0);
}

void F_DeviceMouseX(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::nearbyint(Window_GetViewsMouseX(ZVGetIndex(args, 0))));
}

void F_DeviceMouseY(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::nearbyint(Window_GetViewsMouseY(ZVGetIndex(args, 0))));
}

void F_DeviceMouseRawX(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t device = 0;
    ZVSetReal(result, MouseDevice(argc, args, &device) ? IO_RawMouseX[device] : 0);
}

void F_DeviceMouseRawY(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t device = 0;
    ZVSetReal(result, MouseDevice(argc, args, &device) ? IO_RawMouseY[device] : 0);
}

void F_OsIsPaused(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, double(Replay_Int(REPLAY_PAUSE, g_Paused ? 1 : 0)));
}

void F_WindowHasFocus(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, double(Replay_Int(REPLAY_FOCUS, Window_HasFocus() ? 1 : 0)));
}

void F_OsIsNetworkConnected(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Host_NetworkConnected() ? 1 : 0);
}

// Power saving and orientation have nothing to switch on this platform.
void F_OsPowersaveEnable(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0);
}

void F_OsLockOrientation(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0);
}

void F_ReleaseMode(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    Run_SetReleaseMode(ZVGetReal(args, 0) < 0.5);
}

void F_AppSurfaceDrawEnable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_AppSurfaceDrawEnabled = ZVGetReal(args, 0) > 0.5;
}

void F_AppSurfaceEnable(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The size the surface has now is the size it comes back with when it is enabled again. Switched on again
    // but not drawn yet, it has the window's size, not its own: the size kept when it was switched off stays.
    if (g_AppSurfaceEnabled && AppSurface_InUse())
    {
        g_AppSurfaceDefaultWidth = g_ApplicationSurfaceWidth;
        g_AppSurfaceDefaultHeight = g_ApplicationSurfaceHeight;
    }
    g_AppSurfaceEnabled = ZVGetReal(args, 0) > 0.5;
}

void F_AppSurfaceIsEnabled(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_AppSurfaceEnabled ? 1 : 0);
}

void F_ApplicationGetPosition(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    Window_GetApplicationRect(&left, &top, &right, &bottom);
    const double position[] = {double(left), double(top), double(right), double(bottom)};
    GraphicsArgs::SetRealArray(result, position, 4);
}

// Another game of the bundle or save area replaces this one at the next frame; the paths travel as
// separate arguments of the next pass, never through a command text.
void F_PlayerRun(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) return;
    const char* game = ZVGetString(args, 0);
    const char* folder = ZVGetString(args, 1);
    if (game == nullptr || folder == nullptr) return;
    char gamePath[1024] = "";
    if (LoadSave_SaveFileExists(game))
        LoadSave_SaveFileName(gamePath, sizeof gamePath, game);
    else if (LoadSave_BundleFileExists(game))
        LoadSave_BundleFileName(gamePath, sizeof gamePath, game);
    else
        LoadSave_SaveFileName(gamePath, sizeof gamePath, game);
    char folderPath[1024] = "";
    // The save-area name of no name is the save area itself: the next game keeps to this game's.
    if (folder[0] == '\0')
        std::snprintf(folderPath, sizeof folderPath, "%s", Run_GetSaveDirectory());
    else
        LoadSave_SaveFileName(folderPath, sizeof folderPath, folder);
    // The next game's save folder is a folder as game_save_id gives it, its separator at the end, so that a
    // name made of it and a file name lies inside it.
    const size_t folderLength = std::strlen(folderPath);
    if (folderLength > 0 && folderPath[folderLength - 1] != '/')
    {
        if (folderLength + 1 < sizeof folderPath)
            std::strcat(folderPath, "/");
        else
            folderPath[0] = '\0';
    }
    // The next game reads and writes beneath the folder: a link planted in its place must not lead it out.
    if (!LoadSave_FolderStaysInSaveArea(folderPath)) folderPath[0] = '\0';
    if (gamePath[0] == '\0' || folderPath[0] == '\0')
    {
        RunnerConsole.Output("zvw_player_run: \"%s\" is outside the game's files; nothing is run\n", game);
        return;
    }
    Run_RequestGameChange(gamePath, folderPath, LoadGame_FirstGameFile());
}

void F_PlayerRestarted(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_FirstPass ? 0 : 1);
}

void F_PlayerLaunchArgs(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, g_pLaunchArgs);
}

// Virtual keys.

void F_VirtualKeyAdd(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc != 5)
    {
        Error_ShowAction("Illegal argument count", false);
        return;
    }
    for (int32_t i = 0; i < 5; ++i)
        if (!IsReal(args[i]))
        {
            Error_ShowAction("Illegal argument type", false);
            return;
        }
    IOVirtualKey* key = IO_AddVirtualKey();
    if (key == nullptr) return;
    // The rectangle is held inside the 32-bit range, its far sides included.
    key->left = Real_ClampInt32(RealOf(args, 0));
    key->top = Real_ClampInt32(RealOf(args, 1));
    key->width = Real_ClampInt32(RealOf(args, 2));
    key->height = Real_ClampInt32(RealOf(args, 3));
    key->key = Real_ToInt32(RealOf(args, 4));
    key->right = Int64_ClampInt32(int64_t(key->left) + key->width);
    key->bottom = Int64_ClampInt32(int64_t(key->top) + key->height);
    key->u = key->v = key->button = 0;
    key->flags = 1;
    ZVSetReal(result, double(key - IO_VirtualKeys()) + 1);
}

// The record of a handle, or null after reporting the misuse.
IOVirtualKey* VirtualKeyOf(int32_t argc, RValue* args, int32_t* index)
{
    if (argc != 1)
    {
        Error_ShowAction("Illegal argument count", false);
        return nullptr;
    }
    if (!IsReal(args[0]))
    {
        Error_ShowAction("Illegal argument", false);
        return nullptr;
    }
    const double handle = RealOf(args, 0);
    const int32_t count = IO_VirtualKeyCount();
    *index = handle >= 1 && handle < double(count) + 1 ? int32_t(handle) - 1 : -1;
    if (*index < 0)
    {
        Error_ShowAction("Illegal virtual key handle", false);
        return nullptr;
    }
    return &IO_VirtualKeys()[*index];
}

void F_VirtualKeyDelete(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    int32_t index = 0;
    if (VirtualKeyOf(argc, args, &index) != nullptr) IO_DeleteVirtualKey(index);
}

void F_VirtualKeyShow(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    int32_t index = 0;
    // A handle kept past its delete names a free record: marking it shown would draw the deleted key and
    // keep the record from every later add.
    if (IOVirtualKey* key = VirtualKeyOf(argc, args, &index); key != nullptr && (key->flags & 1) != 0)
        key->flags = int16_t(key->flags | 2);
}

void F_VirtualKeyHide(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    int32_t index = 0;
    if (IOVirtualKey* key = VirtualKeyOf(argc, args, &index); key != nullptr && (key->flags & 1) != 0)
        key->flags = int16_t(key->flags & ~2);
}

// Digests and Base64.

const char* TextArgument(RValue* args)
{
    const char* text = ZVGetString(args, 0);
    return text != nullptr ? text : "";
}

void F_Base64Encode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = TextArgument(args);
    const size_t length = std::strlen(text);
    if (length > size_t(INT32_MAX) / 4 - 4)
    {
        Error_ShowAction("base64_encode: text too long", false);
        ZVSetString(result, "");
        return;
    }
    std::vector<char> out(4 * length / 3 + 4, '\0');
    Base64_Encode(text, int32_t(length), out.data());
    ZVSetString(result, out.data());
}

void F_Base64Decode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = TextArgument(args);
    const size_t length = std::strlen(text);
    if (length > size_t(INT32_MAX) - 4)
    {
        Error_ShowAction("base64_decode: text too long", false);
        ZVSetString(result, "");
        return;
    }
    std::vector<char> out(3 * length / 4 + 4, '\0');
    Base64_Decode(text, int32_t(out.size()), out.data(), true);
    out.back() = '\0';
    ZVSetString(result, out.data());
}

// The text as 16-bit units, low byte first, as the engine's decoder reads it. A character beyond 16 bits is
// one unit, stepped over whole: its fourth byte taken as a lead would swallow the next character's bits.
std::vector<uint8_t> SixteenBitForm(const char* text)
{
    std::vector<uint8_t> bytes;
    const char* cursor = text;
    while (*cursor != '\0')
    {
        const char* decoded = cursor;
        const uint16_t unit = Utf8_DecodeChar(&decoded);
        cursor = Utf8_Next(cursor);
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

void SetMd5(RValue* result, Md5Context* context)
{
    Md5_Final(context);
    char hex[33];
    Md5_Hex(context, hex);
    ZVSetString(result, hex);
}

void SetSha1(RValue* result, Sha1Context* context)
{
    char hex[41] = "";
    if (Sha1_Result(context)) Sha1_Hex(context, hex);
    ZVSetString(result, hex);
}

void F_Md5Utf8(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = TextArgument(args);
    Md5Context context;
    Md5_Init(&context);
    Md5_Update(&context, text, std::strlen(text));
    SetMd5(result, &context);
}

void F_Md5Unicode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::vector<uint8_t> bytes = SixteenBitForm(TextArgument(args));
    Md5Context context;
    Md5_Init(&context);
    Md5_Update(&context, bytes.data(), bytes.size());
    SetMd5(result, &context);
}

void F_Sha1Utf8(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = TextArgument(args);
    Sha1Context context;
    Sha1_Reset(&context);
    Sha1_Input(&context, text, std::strlen(text));
    SetSha1(result, &context);
}

void F_Sha1Unicode(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::vector<uint8_t> bytes = SixteenBitForm(TextArgument(args));
    Sha1Context context;
    Sha1_Reset(&context);
    Sha1_Input(&context, bytes.data(), bytes.size());
    SetSha1(result, &context);
}

// Feeds a save-area file (preferred) or a bundle file in blocks; false when neither can be read.
template <typename Feed> bool FeedFile(const char* name, Feed feed)
{
    char path[2048];
    if (LoadSave_SaveFileExists(name))
        LoadSave_SaveFileName(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundleFileName(path, sizeof path, name);
    else
        return false;
    FILE* file = Host_OpenRegularFile(path, nullptr, LoadSave_IsInSaveArea(path));
    if (file == nullptr) return false;
    char block[2048];
    bool ok = true;
    for (;;)
    {
        const size_t got = std::fread(block, 1, sizeof block, file);
        if (got > 0) feed(block, got);
        if (got < sizeof block)
        {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

void F_Md5File(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Md5Context context;
    Md5_Init(&context);
    if (!FeedFile(TextArgument(args), [&](const char* b, size_t n) { Md5_Update(&context, b, n); }))
    {
        ZVSetString(result, "");
        return;
    }
    SetMd5(result, &context);
}

void F_Sha1File(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Sha1Context context;
    Sha1_Reset(&context);
    if (!FeedFile(TextArgument(args), [&](const char* b, size_t n) { Sha1_Input(&context, b, n); }))
    {
        ZVSetString(result, "");
        return;
    }
    SetSha1(result, &context);
}

// URLs.

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

void UrlOpenBody(RValue* result, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc != 1)
    {
        Error_ShowAction("Illegal argument count", false);
        return;
    }
    if (args[0].Kind() != VALUE_STRING)
    {
        Error_ShowAction("Illegal argument type", false);
        return;
    }
    const char* text = TextArgument(args);
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text + 1)
    {
        std::string path;
        char buffer[2048];
        if (LoadSave_SaveFileExists(text))
        {
            LoadSave_SaveFileName(buffer, sizeof buffer, text);
            path = buffer;
        }
        else if (LoadSave_BundleFileExists(text))
        {
            LoadSave_BundleFileName(buffer, sizeof buffer, text);
            path = buffer;
        }
        else
        {
            Error_ShowAction("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                             "saved or included file.",
                             false);
            return;
        }
        // The runner's own absolute path goes to the opener as it stands: folding its slashes the way a
        // web address is folded would turn its first folder into a host name.
        if (!path.empty())
        {
            ZVSetReal(result, OpenLocalFile(path.c_str()));
            return;
        }
    }
    if (StartsWithNoCase(text, "file:/"))
    {
        Error_ShowAction("file URI protocol not support.", false);
        return;
    }
    ZVSetReal(result, OpenURL(text));
}

void F_UrlOpen(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    UrlOpenBody(result, argc, args);
}

void F_UrlOpenExt(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    UrlOpenBody(result, argc > 0 ? 1 : 0, args);
}

void F_UrlGetDomain(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, "localhost");
}

const ServiceEntry kVirtualKeys[] = {
    {"Zuvo_AddVirtualKey", F_VirtualKeyAdd, 5, false},
    {"Zuvo_DeleteVirtualKey", F_VirtualKeyDelete, 1, false},
    {"Zuvo_ShowVirtualKey", F_VirtualKeyShow, 1, false},
    {"Zuvo_HideVirtualKey", F_VirtualKeyHide, 1, false},
    {"virtual_key_add", F_VirtualKeyAdd, 5, false},
    {"virtual_key_delete", F_VirtualKeyDelete, 1, false},
    {"virtual_key_show", F_VirtualKeyShow, 1, false},
    {"virtual_key_hide", F_VirtualKeyHide, 1, false},
};

const ServiceEntry kUrls[] = {
    {"Zuvo_OpenURL", F_UrlOpen, 1, false},
    {"Zuvo_OpenURL_ext", F_UrlOpenExt, 2, false},
    {"Zuvo_OpenURL_full", F_UrlOpenExt, 3, false},
    {"url_open", F_UrlOpen, 1, false},
    {"url_open_ext", F_UrlOpenExt, 2, false},
    {"url_open_full", F_UrlOpenExt, 3, false},
    {"url_get_domain", F_UrlGetDomain, 1, false},
};

const ServiceEntry kPlatformQueries[] = {
    {"Zuvo_GetTimer", F_GetTimer, 0, false},
    {"Zuvo_GetPlatform", F_Constant<0>, 0, false},
    {"Zuvo_GetDevice", F_Constant<-1>, 0, false},
    {"Zuvo_GetCPUDetails", F_Constant<0>, 0, false},
    {"Zuvo_GetConfig", F_OsGetConfig, 0, false},
    {"get_timer", F_GetTimer, 0, false},
    {"os_get_config", F_OsGetConfig, 0, false},
    {"os_get_info", F_OsGetInfo, 0, false},
    {"os_get_language", F_OsGetLanguage, 0, false},
    {"os_get_region", F_OsGetRegion, 0, false},
    {"code_is_compiled", F_Constant<1>, 0, false},
};

const ServiceEntry kDisplay[] = {
    {"display_get_dpi_x", F_DpiX, 0, false},
    {"display_get_dpi_y", F_DpiY, 0, false},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2, false},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0, false},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0, false},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2, false},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 0, false},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 0, false},
};

const ServiceEntry kDeviceInput[] = {
    {"Zuvo_MouseCheckButton", F_DeviceMouseCheck<Mouse_CheckButton>, 2, false},
    {"Zuvo_MouseCheckButtonPressed", F_DeviceMouseCheck<Mouse_CheckButtonPressed>, 2, false},
    {"Zuvo_MouseCheckButtonReleased", F_DeviceMouseCheck<Mouse_CheckButtonReleased>, 2, false},
    {"Zuvo_MouseX", F_DeviceMouseX, 1, false},
    {"Zuvo_MouseY", F_DeviceMouseY, 1, false},
    {"Zuvo_MouseXRaw", F_DeviceMouseRawX, 1, false},
    {"Zuvo_MouseYRaw", F_DeviceMouseRawY, 1, false},
    {"Zuvo_GetTiltX", F_Constant<0>, 0, false},
    {"Zuvo_GetTiltY", F_Constant<0>, 0, false},
    {"Zuvo_GetTiltZ", F_Constant<0>, 0, false},
    {"Zuvo_IsKeypadOpen", F_Constant<0>, 0, false},
    {"device_mouse_check_button", F_DeviceMouseCheck<Mouse_CheckButton>, 2, false},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheck<Mouse_CheckButtonPressed>, 2, false},
    {"device_mouse_check_button_released", F_DeviceMouseCheck<Mouse_CheckButtonReleased>, 2, false},
    {"device_mouse_x", F_DeviceMouseX, 1, false},
    {"device_mouse_y", F_DeviceMouseY, 1, false},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1, false},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1, false},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1, false},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1, false},
    {"device_get_tilt_x", F_Constant<0>, 0, false},
    {"device_get_tilt_y", F_Constant<0>, 0, false},
    {"device_get_tilt_z", F_Constant<0>, 0, false},
    {"device_is_keypad_open", F_Constant<0>, 0, false},
};

const ServiceEntry kPauseAndFocus[] = {
    {"Zuvo_OSPauseEvent", F_OsIsPaused, 0, false},
    {"os_is_paused", F_OsIsPaused, 0, false},
    {"window_has_focus", F_WindowHasFocus, 0, false},
};

const ServiceEntry kDigests[] = {
    {"base64_encode", F_Base64Encode, 1, false},
    {"base64_decode", F_Base64Decode, 1, false},
    {"md5_string_unicode", F_Md5Unicode, 1, false},
    {"md5_string_utf8", F_Md5Utf8, 1, false},
    {"md5_file", F_Md5File, 1, false},
    {"sha1_string_unicode", F_Sha1Unicode, 1, false},
    {"sha1_string_utf8", F_Sha1Utf8, 1, false},
    {"sha1_file", F_Sha1File, 1, false},
};

const ServiceEntry kPowerAndOrientation[] = {
    {"os_is_network_connected", F_OsIsNetworkConnected, 0, false},
    {"os_powersave_enable", F_OsPowersaveEnable, 1, false},
    {"os_lock_orientation", F_OsLockOrientation, 1, false},
};

const ServiceEntry kSurfaceAndPlayer[] = {
    {"vtl_release_mode", F_ReleaseMode, 1, true},
    {"application_surface_draw_enable", F_AppSurfaceDrawEnable, 1, true},
    {"application_get_position", F_ApplicationGetPosition, 0, false},
    {"application_surface_enable", F_AppSurfaceEnable, 1, true},
    {"application_surface_is_enabled", F_AppSurfaceIsEnabled, 0, true},
    {"zvw_player_run", F_PlayerRun, 4, false},
    {"zvw_player_restarted", F_PlayerRestarted, 0, false},
    {"zvw_player_launch_args", F_PlayerLaunchArgs, 0, false},
};

// The groups in registration order; the order fixes the built-in ids.
ServiceEntries ServiceGroup(int32_t group)
{
    switch (group)
    {
    case 0: return kVirtualKeys;
    case 1: return Achievement_Entries();
    case 2: return Cloud_Entries();
    case 3: return kUrls;
    case 4: return Stubs_AdsAndShop();
    case 5: return kPlatformQueries;
    case 6: return kDisplay;
    case 7: return Stubs_PictureAndOpenFeint();
    case 8: return kDeviceInput;
    case 9: return Stubs_Facebook();
    case 10: return kPauseAndFocus;
    case 11: return kDigests;
    case 12: return kPowerAndOrientation;
    case 13: return Stubs_Analytics();
    case 14: return Stubs_Tiles();
    case 15: return Stubs_Mossgate();
    case 16: return Stubs_Immersion();
    case 17: return kSurfaceAndPlayer;
    case 18: return Stubs_Extension();
    case 19: return Stubs_ConsolePlatforms();
    default: return {};
    }
}

bool GV_OsType(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, 0);
    return true;
}

bool GV_MinusOne(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, -1);
    return true;
}

bool GV_OsVersion(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, OS_GetVersion());
    return true;
}

bool GV_BrowserWidth(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_ClientWidth);
    return true;
}

bool GV_BrowserHeight(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_ClientHeight);
    return true;
}
} // namespace

const char* OS_LanguageCodeOf(const char* locale)
{
    char language[16];
    if (!Host_LocaleLanguage(locale, language, sizeof language)) return "--";
    for (char* c = language; *c != '\0'; ++c)
        *c = char(std::tolower(static_cast<unsigned char>(*c)));
    const int32_t id = LanguageIdOf(language);
    for (const Language& entry : kLanguages)
        if (entry.id == id) return entry.code;
    return "--";
}

const char* OS_GetLanguageCode()
{
    return OS_LanguageCodeOf(Host_LocaleName());
}

std::string OS_GetRegionCode()
{
    char region[16] = "";
    if (!Host_LocaleTerritory(Host_LocaleName(), region, sizeof region)) region[0] = '\0';
    return region;
}

double OS_GetVersion()
{
    return Host_KernelVersion();
}

void Url_Normalise(char* text)
{
    for (char* c = text; *c != '\0'; ++c)
        if (*c == '\\') *c = '/';
    // One pass over the text, so that a long run of slashes costs no more than its length: a slash is dropped
    // when another follows it, unless what is kept so far ends with a colon.
    size_t kept = 0;
    for (size_t read = 0; text[read] != '\0'; ++read)
    {
        if (text[read] == '/' && text[read + 1] == '/' && (kept == 0 || text[kept - 1] != ':')) continue;
        text[kept++] = text[read];
    }
    text[kept] = '\0';
}

int32_t OpenURL(const char* url)
{
    std::string text = url != nullptr ? url : "";
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
        {
            RunnerConsole.Output("OpenURL: control character in address.");
            Error_ShowAction("Could not launch openUrl", false);
            return 1;
        }
    Url_Normalise(text.data());
    text.resize(std::strlen(text.c_str()));
    const char* t = text.c_str();
    const bool known =
        StartsWithNoCase(t, "http://") || StartsWithNoCase(t, "https://") || StartsWithNoCase(t, "mailto:");
    if (!known)
    {
        RunnerConsole.Output("OpenURL: unsupported address scheme.");
        Error_ShowAction("Could not launch openUrl", false);
        return 1;
    }
    if (!Host_OpenUrl(t))
    {
        RunnerConsole.Output("OpenURL: launch failed.");
        Error_ShowAction("Could not launch openUrl", false);
        return 1;
    }
    return 0;
}

int32_t OpenLocalFile(const char* path)
{
    if (path == nullptr || path[0] != '/' || !Host_OpenUrl(path))
    {
        RunnerConsole.Output("OpenURL: launch failed.");
        Error_ShowAction("Could not launch openUrl", false);
        return 1;
    }
    return 0;
}

void OS_RequestPauseEvent()
{
    g_PauseRequested = true;
}

void OS_UpdatePauseEvent()
{
    if (g_PauseRequested)
    {
        RunnerConsole.Output("Pause event has been registered for this frame\n");
        g_Paused = true;
        g_PauseRequested = false;
    }
    else if (g_Paused)
    {
        RunnerConsole.Output("Pause event has been unregistered\n");
        g_Paused = false;
    }
}

void Services_RegisterFunctions()
{
    // The GUI size and the application-surface switches are the game's own: a game started by a game change
    // begins with them as a game started alone does, whatever the game before it set.
    g_GUIWidth = -1;
    g_GUIHeight = -1;
    g_GUIMaximise = false;
    g_GUIMaximiseXOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximiseXScale = 1.0f;
    g_GUIMaximiseYScale = 1.0f;
    g_AppSurfaceEnabled = true;
    AppSurface_SetInUse(true);
    g_AppSurfaceDrawEnabled = true;
    g_AppSurfaceDefaultWidth = 0;
    g_AppSurfaceDefaultHeight = 0;
    Achievement_Init();
    if (g_CallbackMutex == nullptr) g_CallbackMutex = new Mutex("comsvtlcallbacks");
    Achievement_LoadCache();
    IAP_RegisterFunctions();
    // No achievement service exists on this platform.
    Achievement_SetEnabled(false);
    for (int32_t group = 0; !ServiceGroup(group).empty(); ++group)
        for (const ServiceEntry& entry : ServiceGroup(group))
            Function_Add(entry.name, entry.function, entry.arguments, entry.flag);
    // The script runtime's hooks exist whether or not a game switches the runtime on.
    JS_RegisterVMHooks();
}

void BuiltinVariables_AddOS()
{
    BuiltinVariable_Add("os_type", GV_OsType, nullptr);
    BuiltinVariable_Add("os_device", GV_MinusOne, nullptr);
    BuiltinVariable_Add("os_version", GV_OsVersion, nullptr);
    BuiltinVariable_Add("os_browser", GV_MinusOne, nullptr);
    BuiltinVariable_Add("browser_width", GV_BrowserWidth, nullptr);
    BuiltinVariable_Add("browser_height", GV_BrowserHeight, nullptr);
}

void Services_Tick()
{
    Achievement_ProcessQueue();
    OS_UpdatePauseEvent();
}

// No producer of queued script callbacks exists on this platform, so there is never a queue to run.
void Services_RunScriptCallbacks()
{
    if (g_CallbackMutex == nullptr) return;
    g_CallbackMutex->Lock();
    g_CallbackMutex->Unlock();
}

void Services_Shutdown()
{
    Achievement_Shutdown();
}

void Services_RegisterFrameService()
{
    FrameService_Register(FRAME_SERVICE_PLATFORM, Services_Tick);
    FrameService_Register(FRAME_SERVICE_ASYNC, Services_DispatchAsync);
    FrameService_Register(GAME_END_SERVICE_BUILTINS, Services_EndGame);
}

void Services_EndGame()
{
    // A group the game began and never ended would refuse the next game's first group as a second one.
    BufferGroup_Reset();
    D3D_ForgetFrustum();
    File_EndGame();
}

void Services_DispatchAsync()
{
    IAP_DispatchEvents();
    Services_RunScriptCallbacks();
}
