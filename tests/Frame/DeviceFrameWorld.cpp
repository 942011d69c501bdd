// The frame world on the runner's own window and device.
#include "tests/Frame/DeviceFrameWorld.h"

#include "../Host/DevicePixels.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_D3D.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cstring>
#include <vector>

// Runs frame tests against a real window and device, so that they can check the pixels drawn.
// SetUp adds the window, the device and an open frame to the base world, and TearDown takes them
// down again. Between the two, tests draw through frames or through Call and read the picture back
// with Screen.
void DeviceFrameWorld::SetUp()
{
    FrameWorld::SetUp();
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
    g_GameHeader.infoFlags = 0;
    g_DisplayChangeCountdown = 0;
    Display_CreateWindow(kW, kH);
    // A skip returns from here but TearDown still runs, which is why it checks the device and the
    // window before using them.
    if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
    if (!Graphics_Init(g_hMainWindow, kW, kH, 0) || !g_pD3DDevice) GTEST_SKIP() << "no OpenGL 3.3 device";
    ASSERT_TRUE(Graphics_BeginFrame());
}

void DeviceFrameWorld::TearDown()
{
    g_TestLinkHook = nullptr;
    Background_FreeAll();
    Surface_UnwindStack();
    Surface_FreeAll();
    g_AppSurfaceEnabled = true;
    AppSurface_SetInUse(true);
    DeviceTexture_SetCreateOnDemand(false);
    g_AppSurfaceDefaultWidth = g_AppSurfaceDefaultHeight = 0;
    FrameWorld::TearDown();
    if (g_pD3DDevice)
    {
        // A test may end with the scene still open; it is closed before the device goes, and the
        // window the device was made on goes last.
        if (g_SceneDepth) Graphics_EndFrame(false);
        Graphics_Shutdown();
    }
    if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
}

std::vector<uint32_t> DeviceFrameWorld::Screen()
{
    // Vertices still waiting in the batch would be missing from the pixels read back.
    FlushVertexBatch();
    return Device_ReadPixels(g_pD3DDevice);
}

int32_t DeviceFrameWorld::ColourSprite(int32_t w, int32_t h, uint32_t argb)
{
    std::vector<uint32_t> pixels(size_t(w) * h, argb);
    const int32_t index = Sprite_AddEmpty();
    Sprite_Data(index)->LoadFromImage(pixels.data(), w, h, 1, false, false, false, 0, 0, 1);
    return index;
}

std::string DeviceFrameWorld::LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

double DeviceFrameWorld::Call(CInstance* self, const char* name, std::initializer_list<double> arguments)
{
    // The drawing built-ins are registered once in this executable; a later registration of a name wins.
    static const bool registered = []
    {
        Graphics_InitFunctions();
        D3D_InitFunctions();
        return true;
    }();
    (void)registered;
    int32_t id = -1;
    // Searching from the end finds the latest registration of a name first.
    for (int32_t i = g_FunctionCount - 1; i >= 0 && id < 0; --i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) id = i;
    if (id < 0)
    {
        ADD_FAILURE() << "no built-in " << name;
        return 0;
    }
    std::vector<RValue> values;
    for (double argument : arguments)
        values.push_back(ZVReal(argument));
    // Pointers are taken only once values is full, since a push_back that reallocates would leave
    // earlier ones dangling.
    std::vector<RValue*> pointers;
    for (RValue& value : values)
        pointers.push_back(&value);
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(self, self, &result, int32_t(pointers.size()), id, pointers.data());
    // A result that is not a real reads as 0, the same as a real 0; the number is copied out
    // before the release.
    const double answer = result.Kind() == VALUE_REAL ? result.val : 0.0;
    RValueRelease(&result);
    return answer;
}
