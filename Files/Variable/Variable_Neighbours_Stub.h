// Stand-ins for the state and services of later subsystems that the built-in variables read: the screen
// draw's words, backgrounds, dates, the temporary folder, the in-app purchase map and the overlay's rate.
#pragma once

#include <cstdint>
#include <ctime>

// Screen draw.
extern int32_t g_ApplicationSurface;
extern int32_t g_ViewCurrent;

// Backgrounds.
class CBackground
{
public:
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
bool Background_Exists(int32_t index);
CBackground* Background_Data(int32_t index);

// Dates: now, in local time.
std::tm Date_CurrentTm();
// Writes a character below 0x10000 as 1 to 3 UTF-8 bytes and advances the pointer.
void Utf8_EncodeChar(char** pointer, uint16_t character);

// Files.
#include "Files/IO/FileSupport.h"

// The in-app purchase data map, -1 until the purchase layer stores one.
extern int32_t g_IapData;
// The debug overlay's frame rate of the last frame.
extern float g_FpsReal;
