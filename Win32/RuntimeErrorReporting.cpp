// Least form of the runtime error report: the message and the call stack, logged and remembered; a fatal
// error ends the game. Until the error dialog exists the report goes to standard error in its place; the
// location of the error and the debug-data lines come with the full report.
#include "Win32/RuntimeErrorReporting.h"

#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/RValue.h"
#include "Platform/Console.h"

#include <cstdio>

bool g_ErrorAborting = false;
bool g_ErrorOccurred = false;
RefString* g_pLastErrorText = nullptr;

static constexpr char REPORT_RULE[] =
    "############################################################################################";
static constexpr char STACK_RULE[] =
    "--------------------------------------------------------------------------------------------";
static_assert(sizeof(REPORT_RULE) == 93 && sizeof(STACK_RULE) == 93, "report rules are 92 characters");

void Error_ShowAction(const char* message, bool fatal)
{
    if (message == nullptr) message = "";
    TErrStreamConsole report;
    report.Output("%s\n", REPORT_RULE);
    report.Output("%s%s\n", fatal ? "FATAL " : "", message);
    report.Output("%s\n", REPORT_RULE);
    report.Output("%s\n", STACK_RULE);
    for (StackTraceRecord* record = g_pStackTrace; record != nullptr; record = record->pPrev)
    {
        if (record->line < 0)
            report.Output("called from - %s\n", record->pName);
        else
            report.Output("called from - %s (line %d)\n", record->pName, record->line);
    }
    if (!g_ErrorAborting) Error_Show(report.Text(), fatal);
}

void Error_Show(const char* text, bool fatal)
{
    if (g_ErrorAborting) return;
    std::fprintf(stderr, "%s\n", text);
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = new RefString(text);
    if (!g_WatchEvaluation) DebugConsole.Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (fatal)
    {
        g_ErrorAborting = true;
        RoomRequest = ROOM_REQUEST_ABORT;
    }
}
