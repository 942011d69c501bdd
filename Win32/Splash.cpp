// The start-up picture: its placement inside the window and the five start-up frames.
#include "Win32/Splash.h"

#include "Platform/Console.h"
#include "Win32/Messages.h"
#include "Win32/RunnerServices.h"

namespace
{
bool g_Reported;
}

bool Splash_Exists()
{
    return LoadSave_BundleFileExists("splash.png");
}

SplashRect Splash_Placement(float windowWidth, float windowHeight, float pictureWidth, float pictureHeight)
{
    SplashRect rect = {0.0f, 0.0f, 1.0f, 1.0f};
    if (windowHeight <= 0.0f || pictureHeight <= 0.0f || windowWidth <= 0.0f || pictureWidth <= 0.0f) return rect;
    float a = windowWidth / windowHeight;
    float p = pictureWidth / pictureHeight;
    if (a > p)
    {
        rect.left = (1.0f - p / a) / 2.0f;
        rect.right = 1.0f - rect.left;
    }
    else if (a < p)
    {
        rect.top = (1.0f - a / p) / 2.0f;
        rect.bottom = 1.0f - rect.top;
    }
    return rect;
}

void Splash_Draw(int step)
{
    if (step < 0 || g_Reported) return;
    // The textured quad needs the drawing device's batch interface, which this host does not offer yet.
    RunnerConsole.Output("splash.png is not drawn: no drawing device for the start-up picture\n");
    g_Reported = true;
}

void Splash_Show()
{
    for (int frame = 0; frame < 5; ++frame)
    {
        Splash_Draw(frame);
        Run_ProcessMessages();
    }
    Splash_Draw(-1);
}
