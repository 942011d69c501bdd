// Until the window layer shows dialogs, a message box is a line on the runner console, which a headless
// run and its log file keep.
#include "Files/IO/MessageBox.h"

#include "Platform/Console.h"

void ShowMessageBox(const char* text)
{
    RunnerConsole.Output("%s\n", text != nullptr ? text : "");
}
