// The start-up picture "splash.png", drawn for a few frames before the game starts.
#pragma once

bool Splash_Exists();
// Draws one frame of the picture; a negative step frees the file data.
void Splash_Draw(int step);
// The five frames of start-up, with interpolation on and the previous setting restored.
void Splash_Show();
// Frees the picture's texture and file data (shut-down, before the device goes).
void Splash_Shutdown();

// Where the picture goes in the window, in fractions of the window: it keeps its aspect ratio and is
// centred with bars at the sides (wider window) or above and below (taller window).
struct SplashRect
{
    float left, top, right, bottom;
};
SplashRect Splash_Placement(float windowWidth, float windowHeight, float pictureWidth, float pictureHeight);
