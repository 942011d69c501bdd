// The 3D built-ins called by name on the runner's own device, with the reports of fatal misuse read back.
#pragma once

#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Function/Function_D3D.h"
#include "Files/Graphics_API/Matrices.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

#include <string>
#include <vector>

// Registered after the drawing group, as start-up does: the table calls look names up from there.
inline void D3DFixture_Register()
{
    static const bool registered = []
    {
        GraphicsCall::FirstId();
        D3D_InitFunctions();
        return true;
    }();
    (void)registered;
}

class D3DFixture : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        D3DFixture_Register();
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        ClearErrors();
    }
    void TearDown() override
    {
        ClearErrors();
        g_HeadlessNoDialogs = false;
        DeviceRunnerFixture::TearDown();
    }

    static void ClearErrors()
    {
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
        g_ErrorAborting = false;
        RoomRequest = ROOM_REQUEST_NONE;
    }
    static std::string LastReport() { return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : ""; }
    // The last report holds exactly this message as a line of its own.
    static bool Reported(const std::string& message)
    {
        return LastReport().find("\n" + message + "\n") != std::string::npos;
    }

    static D3DMATRIX Matrix(int32_t index)
    {
        D3DMATRIX m;
        GetTransformMatrix(index, &m);
        return m;
    }
};
