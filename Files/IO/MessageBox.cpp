// The modal message box: the window is made ready for a dialog, the text is shown under the window's
// caption, and the runner console keeps the line for headless runs and their logs.
#include "Files/IO/MessageBox.h"

#include "Files/Graphics_API/Display.h"
#include "Files/IO/Graphics_Window.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"

void ShowMessageBox(const char* text)
{
    const char* shown = text != nullptr ? text : "";
    RunnerConsole.Output("%s\n", shown);
    Display_ApplyPendingReset();
    MessageBoxUtf8(shown, Window_GetCaption(), MB_OK | MB_TOPMOST);
}
