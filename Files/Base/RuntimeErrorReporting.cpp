// The runtime error report: where the error happened, the message, the source line when debug data is
// loaded, and the call stack; then the dialog, the debug-console line, the remembered last error and, for a
// fatal error, the end of the game.
#include "Files/Base/RuntimeErrorReporting.h"

#include "Files/Base/ErrorDialog.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Options.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Utf8.h"
#include "Files/Base/ZVError.h"
#include "Host/Win32/HostMode.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Turns a runtime error into a report and decides whether the game goes on. Error_ShowAction
// builds the text from the current event, the running code's location and the stack trace records,
// then hands it to Error_Show, which asks through the dialog or the unattended path, remembers the
// text and, when the error is fatal, requests the end of the game. Other modules are reached
// through g_ErrorReportHooks, whose entries are tested for null before use. The first fatal error
// sets g_ErrorAborting, which silences later ones until Error_ResetForNextGame.
bool g_ErrorAborting = false;
bool g_ErrorOccurred = false;
RefString* g_pLastErrorText = nullptr;

void Error_ResetForNextGame()
{
    // While this flag stays set Error_Show returns at once, so the next game's errors would go
    // unreported.
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    // The next Error_Show releases whatever it finds in this pointer, so it must not keep the
    // reference given up above.
    g_pLastErrorText = nullptr;
}

RoomRequestWord RoomRequest{ROOM_REQUEST_NONE};

EventState g_EventState = {0, 0, 0, false};
StackTraceRecord* g_pStackTrace = nullptr;
// All null until filled in. A missing hook means that its step is skipped or a default stands in,
// such as "<undefined>" for an object's name, so an error can be reported before the hooks are
// set.
ErrorReportHooks g_ErrorReportHooks = {};

// Storing a request also interrupts the walks, because a walk that calls compiled code straight
// from its array tests only the walk generation after each call. Going back to ROOM_REQUEST_NONE
// stops nothing and needs no interrupt.
RoomRequestWord& RoomRequestWord::operator=(int32_t value)
{
    m_Value = value;
    if (value != ROOM_REQUEST_NONE) Walk_Interrupt();
    return *this;
}

// Counted from 0, while the report counts from 1: an index of 2 is shown as action number 3.
int32_t g_EventActionIndex = 0;
const char* g_pShaderErrorName = nullptr;
bool g_ShaderErrorFragment = false;

namespace
{
constexpr char REPORT_RULE[] =
    "############################################################################################";
constexpr char STACK_RULE[] =
    "--------------------------------------------------------------------------------------------";
static_assert(sizeof(REPORT_RULE) == 93 && sizeof(STACK_RULE) == 93, "report rules are 92 characters");
constexpr char DIALOG_RULE[] = "___________________________________________";
static_assert(sizeof(DIALOG_RULE) == 44, "the dialog's rule is 43 characters");

// The console formats each piece in a buffer of its own size; a longer text goes in several pieces.
constexpr int32_t REPORT_PIECE = ERRSTREAM_BUFFER_SIZE / 2;

// Each kind of name has its own buffer, so EventDescription can format the result of KeyName or
// MouseEventName into its text without the two overlapping. A returned pointer holds its text only
// until the same buffer is written again.
char s_EventDescription[512];
char s_KeyName[64];
char s_MouseEventName[64];
char s_OtherEventName[64];

void FormatLimited(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats into a fixed buffer and cuts what does not fit. vsnprintf answers the length the whole
// text would have had, so a result equal to size is already a cut: 64 characters in 64 bytes lose
// the last one to the terminating zero. The cut can fall inside a UTF-8 character, whose remains
// are then trimmed; a formatting failure leaves an empty text.
void FormatLimited(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    else if (static_cast<size_t>(written) >= size)
        Utf8_TrimPartialCharacter(buffer);
}

void OutputWhole(TErrStreamConsole& report, const char* text)
{
    for (size_t left = std::strlen(text); left > 0;)
    {
        const int piece = static_cast<int>(left < size_t(REPORT_PIECE) ? left : size_t(REPORT_PIECE));
        // The precision limits the output to this piece, which has no terminating zero of its own,
        // and passing the text as an argument keeps percent signs in a message from being read as
        // formats.
        report.Output("%.*s", piece, text);
        text += piece;
        left -= size_t(piece);
    }
}

// "vtl_Object_obj_a_Create_3" → 3; keep the current number when the name ends without digits.
int32_t ActionNumberOfName(const char* name, int32_t current)
{
    if (std::strncmp(name, "vtl_Object", 10) != 0) return current;
    const char* end = name + std::strlen(name);
    const char* digits = end;
    // Walks back from the end over the trailing digits and stops at the start of the name at the
    // latest.
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9')
        --digits;
    if (digits == end) return current;
    int64_t number = 0;
    // Stopping once the number passes INT32_MAX keeps the 64-bit value from overflowing however
    // many digits follow: it can reach 21474836479 at most. A number that large is then treated
    // like a missing one.
    for (const char* d = digits; d < end && number <= INT32_MAX; ++d)
        number = number * 10 + (*d - '0');
    return number <= INT32_MAX ? static_cast<int32_t>(number) : current;
}

const char* ObjectName(int32_t index)
{
    return g_ErrorReportHooks.Object_GetName != nullptr ? g_ErrorReportHooks.Object_GetName(index) : "<undefined>";
}

// An unattended run shows no dialog and goes on, as Ignore would, and a recording keeps that answer; a played-back
// run takes the answer its recording kept, so that it ends where the recorded run ended.
bool UnattendedAbort()
{
    const ErrorReportHooks& hooks = g_ErrorReportHooks;
    bool abort = false;
    // Playback is asked first and returns from here, so an answer taken from a recording is not
    // recorded again.
    if (hooks.Replay_TakeChoice != nullptr && hooks.Replay_TakeChoice(&abort)) return abort;
    if (hooks.Replay_RecordChoice != nullptr) hooks.Replay_RecordChoice(false);
    return false;
}

const char* TimeLineName(int32_t index)
{
    return g_ErrorReportHooks.TimeLine_GetName != nullptr ? g_ErrorReportHooks.TimeLine_GetName(index)
                                                          : "<undefined>";
}

struct NamedKey
{
    int32_t code;
    const char* name;
};
// Keys whose names follow no rule. KeyName searches here first and forms the names of letters,
// digits, keypad digits and function keys from their codes.
const NamedKey NAMED_KEYS[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

// The position is the event subtype, from 0 to 11, so the order must stay: 4 is "Left Pressed".
const char* const MOUSE_EVENTS[] = {
    "Left Button",    "Right Button",  "Middle Button",  "No Button",       "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter",  "Mouse Leave",
};
// The position is the subtype less 50: 53 is "Glob Left Pressed".
const char* const GLOBAL_MOUSE_EVENTS[] = {
    "Glob Left Button",    "Glob Right Button",  "Glob Middle Button",  "Glob Left Pressed",    "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released",
};
const char* const JOYSTICK_DIRECTIONS[] = {"Left", "Right", "Up", "Down"};

const char* const OTHER_EVENTS[] = {
    "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
    "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health",
};

// The position is the subtype less 60: 62 is "HTTP". The two "<unknown>" entries keep the places
// of 64 and 65, so that 66 falls on "IAP".
const char* const ASYNC_EVENTS[] = {
    "Image Loaded", "Sound Loaded",    "HTTP",           "Dialog",       "<unknown>", "<unknown>",
    "IAP",          "Cloud",           "Networking",     "Steam",        "Social",    "Push",
    "Save-Load",    "Audio Recording", "Audio Playback", "System Event",
};
} // namespace

// The heading depends on the event type: a shader, a time line, or otherwise an object's event.
// The report is put out even while the game is already aborting; only the call of Error_Show at
// the end is left out then.
void Error_ShowAction(const char* message, bool fatal)
{
    if (message == nullptr) message = "";
    const char* prefix = fatal ? "FATAL " : "";

    int32_t actionNumber = g_EventActionIndex + 1;
    // These values stand when there is no hook or no code is running: no function name, so the
    // action number stays the event's own.
    ErrorCodeLocation code = {nullptr, false, -1, nullptr, nullptr};
    const bool running = g_ErrorReportHooks.CodeLocation != nullptr && g_ErrorReportHooks.CodeLocation(&code);
    // This name is engine memory that passes to this function, which frees it after its last use
    // in the report.
    char* functionName = code.pFunctionName;
    // A number in the compiled function's name wins over the event's: with g_EventActionIndex at
    // 0, a name ending in "_Create_3" gives action number 3 instead of 1.
    if (functionName != nullptr) actionNumber = ActionNumberOfName(functionName, actionNumber);

    static char s_Location[ERROR_REPORT_SIZE];
    // Here the event's number and object play no part: the report takes the shader's name and
    // stage from g_pShaderErrorName and g_ShaderErrorFragment, which must be set before the error
    // is raised.
    if (g_EventType == EVENT_KIND_SHADER)
    {
        const char* header = g_ShaderErrorFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                   : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        FormatLimited(s_Location, sizeof s_Location, "%s%s\n\n\n%s\n", header,
                      g_pShaderErrorName != nullptr ? g_pShaderErrorName : "", message);
    }
    else if (g_EventType == EVENT_KIND_TIMELINE)
    {
        FormatLimited(s_Location, sizeof s_Location,
                      "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix, actionNumber,
                      g_EventNumber, TimeLineName(g_EventObject), message);
    }
    else
    {
        FormatLimited(s_Location, sizeof s_Location, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s",
                      prefix, actionNumber, EventDescription(g_EventType, g_EventNumber), ObjectName(g_EventObject),
                      message);
    }

    TErrStreamConsole report;
    report.Output("%s\n", REPORT_RULE);
    OutputWhole(report, s_Location);
    report.Output("\n");
    if (running)
    {
        const char* entryName = code.pEntryName != nullptr ? code.pEntryName : "";
        if (code.debugInfo)
            report.Output(" at %s (line %d) - %s\n", functionName != nullptr ? functionName : entryName, code.line,
                          code.pSourceLine);
        else
            report.Output("at %s\n", entryName);
    }
    report.Output("%s\n", REPORT_RULE);
    report.Output("%s\n", STACK_RULE);
    for (StackTraceRecord* record = g_pStackTrace; record != nullptr; record = record->pPrev)
    {
        if (record->line < 0)
            report.Output("called from - %s\n", record->pName);
        else
            report.Output("called from - %s (line %d)\n", record->pName, record->line);
    }
    if (functionName != nullptr) MemoryManager::Free(functionName);
    if (!g_ErrorAborting) Error_Show(report.Text(), fatal);
}

// The caller's fatal flag can only be raised on the way, first by the option that makes errors
// fatal, then by the answer of the dialog or of the unattended run. With g_ShowErrors off nobody
// is asked, yet the error is still remembered and written to the debug console.
void Error_Show(const char* text, bool fatal)
{
    if (g_ErrorAborting) return;
    if (text == nullptr) text = "";
    // An error inside a debugger's watch belongs to the watch: it cannot be evaluated, and the error is
    // remembered, but nothing is shown, handed to the debugger (whose request is running) or ended.
    if (g_WatchEvaluation)
    {
        Code_NoteWatchError(text);
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = new RefString(text);
        g_ErrorOccurred = true;
        return;
    }
    // Raised before the dialog is chosen, so that the dialog does not offer Ignore for an error
    // that ends the game anyway.
    if (g_Options.errorsAreFatal) fatal = true;
    if (!g_HeadlessNoDialogs)
    {
        if (g_ErrorReportHooks.Display_ApplyPendingReset != nullptr) g_ErrorReportHooks.Display_ApplyPendingReset();
        if (g_ShowErrors)
        {
            // The answer counts only where Ignore is offered: choosing to abort there makes the
            // error fatal, while an error that is fatal already ends the game whatever the dialog
            // returns.
            if (fatal)
                Error_ShowDialog(text, false);
            else
                fatal = Error_ShowDialog(text, true);
        }
    }
    else if (g_ShowErrors && !fatal)
        fatal = UnattendedAbort();
    if (g_ErrorReportHooks.IO_Clear != nullptr) g_ErrorReportHooks.IO_Clear();
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = new RefString(text);
    if (!g_WatchEvaluation) DebugConsole.Output("ERROR!!! :: %s\n", text);
    // An unattended run has nobody to show the reason it ends to, and its consoles stay off standard output:
    // standard error gets it.
    if (fatal && Host_IsHeadless() && !g_WatchEvaluation)
        Console_WriteStandardError(("ERROR!!! :: " + std::string(text) + "\n").c_str());
    g_ErrorOccurred = true;
    if (fatal)
    {
        // Set before the quit is posted, so that errors raised while the game winds down return at
        // the top of this function. The room request below also interrupts the walks, so they look
        // again after their current visit.
        g_ErrorAborting = true;
        RoomRequest = ROOM_REQUEST_ABORT;
        Run_PostQuit();
    }
}

// Lays the message out for the dialog: a rule between two line ends, then the text with its line
// ends as CR LF and its tabs as seven spaces. One pass measures and a second fills, so a change to
// what the second writes must be matched in the first. The caller frees the result with
// MemoryManager::Free.
char* Error_DialogText(const char* text)
{
    if (text == nullptr) text = "";
    // A tab widens to seven bytes: size for the widest case rather than a fixed multiple of the length.
    size_t size = sizeof "\r\n" + sizeof DIALOG_RULE + sizeof "\r\n";
    // An upper bound: CR and LF count two bytes each even when the pair is written as a single
    // line end, so "\r\n" counts 4 and writes 2. The sizeof terms above include their zeros, which
    // leaves room for the terminator.
    for (const char* c = text; *c != '\0'; ++c)
        size += *c == '\t' ? 7 : *c == '\r' || *c == '\n' ? 2 : 1;
    char* out = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    char* at = out;
    auto append = [&at](const char* s, size_t n)
    {
        std::memcpy(at, s, n);
        at += n;
    };
    append("\r\n", 2);
    append(DIALOG_RULE, sizeof DIALOG_RULE - 1);
    append("\r\n", 2);
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '\r' || *c == '\n')
        {
            append("\r\n", 2);
            // Two line-end characters in a row make one line end: "\r\n" becomes one, and the
            // "\n\n\n" before a message becomes two. At the end of the text c[1] is the
            // terminating zero, so the test reads no further.
            if (c[1] == '\r' || c[1] == '\n') ++c;
        }
        else if (*c == '\t')
            append("       ", 7);
        else
            append(c, 1);
    }
    *at = '\0';
    return out;
}

// Answers true when the game is to end. A debugger that takes the report settles it with false;
// otherwise, if Ignore is offered, a replayed answer is used when there is one, and only then is
// the dialog shown, whose result 1 means abort.
bool Error_ShowDialog(const char* text, bool ignoreAllowed)
{
    if (g_ErrorReportHooks.Display_ApplyPendingReset != nullptr) g_ErrorReportHooks.Display_ApplyPendingReset();
    char* converted = Error_DialogText(text);
    // Created at the first error and used again for later ones; each call sets only the text and
    // whether Ignore is offered.
    if (g_pErrorDialog == nullptr) ErrorForm_Create();
    g_pErrorDialog->pText = converted;
    g_pErrorDialog->ignoreAllowed = ignoreAllowed;

    bool abort = false;
    const ErrorReportHooks& hooks = g_ErrorReportHooks;
    const bool taken = hooks.Debugger_TakeReport != nullptr && hooks.Debugger_TakeReport(text);
    // Only a dialog that offers Ignore has a choice to keep.
    if (!taken && (!ignoreAllowed || hooks.Replay_TakeChoice == nullptr || !hooks.Replay_TakeChoice(&abort)))
    {
        abort = ErrorDialog_Show() == 1;
        if (ignoreAllowed && hooks.Replay_RecordChoice != nullptr) hooks.Replay_RecordChoice(abort);
        // What the game's window was sent while the dialog was up is handled now, so that the input clearing
        // after the report drops it too.
        Run_ProcessMessages();
    }
    // The dialog object outlives this call, so its pointer is cleared before the text it points at
    // is freed.
    g_pErrorDialog->pText = nullptr;
    MemoryManager::Free(converted);
    return abort;
}

// Fixed texts are returned as literals, the others from s_EventDescription, which the next
// formatted description overwrites. Callers must therefore use or copy the answer before asking
// for another.
const char* EventDescription(int32_t type, int32_t subtype)
{
    char* out = s_EventDescription;
    const size_t size = sizeof s_EventDescription;
    switch (type)
    {
    case 0:
        return "Create Event";
    case 1:
        return "Destroy Event";
    case 2:
        FormatLimited(out, size, "Alarm Event for alarm %d", subtype);
        return out;
    case 3:
        FormatLimited(out, size, " Step Event%d", subtype);
        return out;
    case 4:
        // For this type the subtype is an object's index, so it is looked up as a name instead of
        // being printed as a number.
        FormatLimited(out, size, " Step Event%s", ObjectName(subtype));
        return out;
    case 5:
        FormatLimited(out, size, "Keyboard Event for %s Key", KeyName(subtype));
        return out;
    case 6:
        FormatLimited(out, size, "Mouse Event for %s", MouseEventName(subtype));
        return out;
    case 7:
        // One event type covers two ranges that split at 60: subtype 10 gives "Other Event: User
        // Defined 0" and 62 gives "Async Event: HTTP".
        if (subtype < 60)
            FormatLimited(out, size, "Other Event: %s", OtherEventName(subtype));
        else
            FormatLimited(out, size, "Async Event: %s", AsyncEventName(subtype));
        return out;
    case 8:
        return "Draw Event";
    case 9:
        FormatLimited(out, size, "Key Press Event for %s Key", KeyName(subtype));
        return out;
    case 10:
        FormatLimited(out, size, "Key Release Event for %s Key", KeyName(subtype));
        return out;
    default:
        return "<Unknown Event>";
    }
}

// The table goes first, then the ranges: 65 gives "A-key", 100 gives "Keypad-4" and 116 gives
// "F5".
const char* KeyName(int32_t code)
{
    for (const NamedKey& named : NAMED_KEYS)
        if (named.code == code) return named.name;
    // Only digits and capital letters match their character codes here. The codes of small letters
    // overlap the keypad and function keys: 97, the character 'a', is "Keypad-1".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        std::snprintf(s_KeyName, sizeof s_KeyName, "%c-key", static_cast<char>(code));
    else if (code >= 96 && code <= 105)
        std::snprintf(s_KeyName, sizeof s_KeyName, "Keypad-%d", code - 96);
    else if (code >= 112 && code <= 123)
        std::snprintf(s_KeyName, sizeof s_KeyName, "F%d", code - 111);
    else
        return "<unknown>";
    return s_KeyName;
}

const char* MouseEventName(int32_t subtype)
{
    if (subtype >= 0 && subtype <= 11) return MOUSE_EVENTS[subtype];
    if (subtype >= 50 && subtype <= 58) return GLOBAL_MOUSE_EVENTS[subtype - 50];
    if (subtype == 60) return "Mouse Wheel Up";
    if (subtype == 61) return "Mouse Wheel Down";
    for (int32_t joystick = 1; joystick <= 2; ++joystick)
    {
        // Each joystick has a block of subtypes counted from its base: four directions at base to
        // base + 3, then buttons 1 to 8 at base + 5 to base + 12. For joystick 1, 17 is "Right",
        // 21 is "Button 1" and 28 is "Button 8"; for joystick 2, 36 is "Button 1". base + 4 has no
        // name and ends as "<unknown>".
        const int32_t base = joystick == 1 ? 16 : 31;
        if (subtype >= base && subtype < base + 4)
        {
            std::snprintf(s_MouseEventName, sizeof s_MouseEventName, "Joystick %d %s", joystick,
                          JOYSTICK_DIRECTIONS[subtype - base]);
            return s_MouseEventName;
        }
        if (subtype >= base + 5 && subtype < base + 13)
        {
            std::snprintf(s_MouseEventName, sizeof s_MouseEventName, "Joystick %d Button %d", joystick,
                          subtype - base - 4);
            return s_MouseEventName;
        }
    }
    return "<unknown>";
}

// The numbered names count from 0 within their range: 12 is "User Defined 2" and 41 is "Outside
// View 1". 58 follows directly on the boundary views, which end at 57, and has a name of its own.
const char* OtherEventName(int32_t subtype)
{
    if (subtype >= 0 && subtype <= 9) return OTHER_EVENTS[subtype];
    if (subtype == 30) return "Close Button";
    if (subtype == 58) return "Animation Update";
    if (subtype >= 10 && subtype <= 25)
        std::snprintf(s_OtherEventName, sizeof s_OtherEventName, "User Defined %d", subtype - 10);
    else if (subtype >= 40 && subtype <= 47)
        std::snprintf(s_OtherEventName, sizeof s_OtherEventName, "Outside View %d", subtype - 40);
    else if (subtype >= 50 && subtype <= 57)
        std::snprintf(s_OtherEventName, sizeof s_OtherEventName, "Boundary View %d", subtype - 50);
    else
        return "<unknown>";
    return s_OtherEventName;
}

const char* AsyncEventName(int32_t subtype)
{
    // The bounds match the table's 16 entries, 75 being the last at position 15; an entry added
    // there needs the upper bound moved too.
    if (subtype < 60 || subtype > 75) return "<unknown>";
    return ASYNC_EVENTS[subtype - 60];
}
