// What the host may show: an unattended ("-headless") run or a machine without a display answers every
// dialog with its default and writes its text to standard error instead.
#pragma once

void Host_SetHeadless(bool headless);
bool Host_IsHeadless();

// True when a windowing system can be reached (DISPLAY or WAYLAND_DISPLAY set, and SDL not forced to
// its offscreen or dummy driver).
bool Host_HasDisplay();
