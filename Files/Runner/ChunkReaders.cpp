// The chunk owners' entries: each module puts its reset and reader here when it is built.
#include "Files/Runner/ChunkReaders.h"

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Extension/Extension.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/javascript/JS_Runtime.h"

// Ties each chunk tag to its owner's functions and fills the loader's hooks. LoadGameChunks first
// runs the non-null resets from top to bottom, then looks up the row of a chunk it does not handle
// by name and calls its reader. SOND, AGRP and AUDO switch to the fourth column when the audio
// engine is off, so AGRP is then skipped. The PATH and TMLN resets run again at unload, so they
// must bear repeated calls.
ChunkHandler g_ChunkHandlers[] = {
    {ChunkTag("SOND"), Sound_ResetChunks, Audio_Load, Sound_Init, true},
    {ChunkTag("SPRT"), Sprite_FreeAll, Sprite_Load, nullptr, false},
    {ChunkTag("BGND"), Background_FreeAll, Background_Load, nullptr, false},
    {ChunkTag("PATH"), Path_Reset, Path_Load, nullptr, false},
    {ChunkTag("SCPT"), Script_Free, Script_Load, nullptr, false},
    {ChunkTag("FONT"), Font_Init, Font_Load, nullptr, false},
    {ChunkTag("TMLN"), TimeLine_Init, TimeLine_Load, nullptr, false},
    {ChunkTag("OBJT"), Object_Init, Object_Load, nullptr, false},
    {ChunkTag("ROOM"), Room_Init, Room_Load, nullptr, false},
    {ChunkTag("EXTN"), Extension_Free, Extension_Load, nullptr, false},
    {ChunkTag("AGRP"), CAudioGroupTable::Destroy, AudioGroup_Load, nullptr, true},
    {ChunkTag("SHDR"), Shader_FreeAll, Shader_Load, nullptr, false},
    {ChunkTag("AUDO"), nullptr, Audio_ReadAUDO, Wave_Init, true},
    {ChunkTag("CODE"), nullptr, Code_FixupBytecode, nullptr, false},
    {ChunkTag("FUNC"), nullptr, FUNC_Load, nullptr, false},
};
// The header declares the array without a size, so other files cannot apply sizeof to it; the
// count follows the rows, 15 at present.
const int32_t g_ChunkHandlerCount = sizeof g_ChunkHandlers / sizeof g_ChunkHandlers[0];

// Runs once the walk and the postponed FUNC chunk have succeeded; the loader calls it only while
// g_pCompiledGameLink is not null.
static void LinkRecords_Resolve()
{
    CompiledGameLink_ResolveNames(g_pCompiledGameLink);
}

// Hooks that the chunk owners provide themselves; the rest are set at start-up.
LoadGameHooks g_LoadGameHooks = []
{
    // Value-initialised, so a hook not assigned below stays null, which the loader tests for
    // before a call.
    LoadGameHooks hooks = {};
    hooks.LinkRecords_Resolve = LinkRecords_Resolve;
    // VARI has no row in the table: this hook reads it in the header pass, and the full pass steps
    // over it.
    hooks.VARI_Load = VARI_Load;
    hooks.GlobalInstance_Create = GlobalInstance_Create;
    hooks.Script_Prepare = Script_Prepare;
    hooks.Room_SetLastInstanceId = Room_SetLastInstanceId;
    hooks.Room_SetLastTileId = Room_SetLastTileId;
    hooks.RoomOrder_Load = RoomOrder_Load;
    hooks.TimeLine_Prepare = TimeLine_Prepare;
    hooks.Room_Prepare = Room_Prepare;
    hooks.Display_SetAll = [](int32_t width, int32_t height, int32_t frequency, int32_t depth)
    { Display_SetAll(width, height, frequency, depth); };
    // The window is fetched at each call, not when this table is filled during static
    // initialisation.
    hooks.Graphics_Init = [](int32_t width, int32_t height, uint32_t flags)
    { return Graphics_Init(Display_GetMainWindow(), width, height, flags); };
    hooks.Object_Prepare = Object_Prepare;
    hooks.Code_Constant_Prepare = Code_Constant_Prepare;
    hooks.Extension_Prepare = Extension_Prepare;
    hooks.Sound_CreateHardware = Sound_CreateHardware;
    hooks.Sound_Prepare = Sound_Prepare;
    hooks.Audio_Prepare = Audio_Prepare;
    hooks.Sprite_InitTextures = Sprite_InitTextures;
    hooks.Background_InitTextures = Background_InitTextures;
    hooks.Font_InitTextures = Font_InitTextures;
    // Keeps the low 24 bits and forces the top byte to 0xFF: 0x00123456 becomes 0xFF123456.
    hooks.Window_SetColour = [](int32_t colour) { g_WindowColour = (uint32_t(colour) & 0xFFFFFFu) | 0xFF000000u; };
    hooks.JS_InitGlobalObjects = JS_InitGlobalObjects;
    hooks.JS_BuildResourceObject = JS_BuildResourceObject;
    return hooks;
}();

// Linear search on the little-endian tag word, so "SOND" is compared as 0x444E4F53. The result
// points into the table itself. Null makes the full pass note the chunk as unknown and fail after
// the walk.
ChunkHandler* ChunkHandler_Find(uint32_t tag)
{
    for (int32_t i = 0; i < g_ChunkHandlerCount; ++i)
        if (g_ChunkHandlers[i].tag == tag) return &g_ChunkHandlers[i];
    return nullptr;
}
