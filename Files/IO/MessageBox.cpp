// The modal message box: the window is made ready for a dialog, the text is shown under the window's
// caption, and the runner console keeps the line for headless runs and their logs. A played-back run that is
// handed its dialogs' answers from the recording does not wait on a box either: the console has the line.
#include "Files/IO/MessageBox.h"

#include "Files/Graphics_API/Display.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Replay.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"

#include <string>

void ShowMessageBox(const char* text)
{
    const std::string shown = MessageBox_LineBreaks(text);
    RunnerConsole.Output("%s\n", shown.c_str());
    Display_ApplyPendingReset();
    if (Replay_PlaysDialogs()) return;
    MessageBoxUtf8(shown.c_str(), Window_GetCaption(), MB_OK | MB_TOPMOST);
}
