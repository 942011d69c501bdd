// The one routine that reports runtime errors of the game: the report with its location, source line and
// call stack, the error dialog, the debug-console line, the remembered last error, and the end of the game
// after a fatal error; the words for events, keys and mouse events that the report uses; and what it reads of
// the running game: the current-event record and the call stack that compiled code keeps.
#pragma once

#include <cstdint>

struct RefString;

// Builds the full report around the message (null counts as empty) and hands it to Error_Show.
void Error_ShowAction(const char* message, bool fatal);
// Shows, logs and remembers an already formatted report; a fatal one (or one answered with Abort) ends the
// game.
void Error_Show(const char* text, bool fatal);
// True when the user chose Abort.
bool Error_ShowDialog(const char* text, bool ignoreAllowed);
// The report as the dialog's edit control shows it, in engine memory: a "_" rule first, "\r\n" breaks
// (two adjacent break characters make one), tabs as seven blanks.
char* Error_DialogText(const char* text);

// Texts in static buffers (overwritten by the next call) or constant texts.
const char* EventDescription(int32_t type, int32_t subtype);
const char* KeyName(int32_t code);
const char* MouseEventName(int32_t subtype);
const char* OtherEventName(int32_t subtype);
const char* AsyncEventName(int32_t subtype);

// The report is built in a buffer of this size; longer texts are cut.
constexpr int32_t ERROR_REPORT_SIZE = 32768;

// The event being performed, read by event_type, event_number and event_object, and the relative flag of the
// drag-and-drop action built-ins, read by argument_relative: one record, so that a dispatch sets or restores
// all four with one copy. Each is also known by its own name.
struct EventState
{
    int32_t type;
    int32_t number;
    int32_t object;
    bool relative;
};
extern EventState g_EventState;
inline int32_t& g_EventType = g_EventState.type;
inline int32_t& g_EventNumber = g_EventState.number;
inline int32_t& g_EventObject = g_EventState.object;
inline bool& g_ArgumentRelative = g_EventState.relative;

// The call stack of the report. Kept in the frame of every compiled function: three stores on entry, one per statement, one on exit.
struct StackTraceRecord
{
    StackTraceRecord* pPrev;
    const char* pName;
    int32_t line;
};

// The innermost record; null when no compiled function runs.
extern StackTraceRecord* g_pStackTrace;

// Links a record for the lifetime of a compiled function's frame, so that every way out unlinks it.
class StackTraceScope
{
public:
    explicit StackTraceScope(const char* name) : m_Record{g_pStackTrace, name, 0} { g_pStackTrace = &m_Record; }
    ~StackTraceScope() { g_pStackTrace = m_Record.pPrev; }
    StackTraceScope(const StackTraceScope&) = delete;
    StackTraceScope& operator=(const StackTraceScope&) = delete;

    void Line(int32_t line) { m_Record.line = line; }

    StackTraceRecord m_Record;
};

// Where the running code stands, for the report.
struct ErrorCodeLocation
{
    const char* pEntryName;  // the running code entry's name, or null
    bool debugInfo;          // its debug line table is loaded: the line, text and name below are read from it
    int32_t line;            // 1-based, -1 when unknown
    const char* pSourceLine; // the source line's text
    char* pFunctionName;     // a governing "#line" directive's name in engine memory (the report frees it), or null
};

// Calls of the report into the modules above the base tier, set once at start-up (Run_InstallBaseHooks); each
// unset one answers as a runner with nothing loaded, running or connected would.
struct ErrorReportHooks
{
    const char* (*Object_GetName)(int32_t index);   // unset: "<undefined>"
    const char* (*TimeLine_GetName)(int32_t index); // unset: "<undefined>"
    // False when no code runs.
    bool (*CodeLocation)(ErrorCodeLocation* location);
    // A pending display reset is applied before a dialog shows.
    void (*Display_ApplyPendingReset)();
    // The input state is cleared after every report.
    void (*IO_Clear)();
    // True when a connected debugger took the report in place of the dialog.
    bool (*Debugger_TakeReport)(const char* text);
    // The dialog's Abort or Ignore comes from outside: a played-back run takes the answer its recording kept
    // (true, with *abort set) and shows no dialog; a recording keeps the answer given.
    bool (*Replay_TakeChoice)(bool* abort);
    void (*Replay_RecordChoice)(bool abort);
    // A fatal error that ends the process first keeps the player's pending saves, high scores and platform
    // statistics, and stops the modules' worker threads.
    void (*BeforeFatalExit)();
};
extern ErrorReportHooks g_ErrorReportHooks;

// Event kinds of the current-event record beside the event types 0 to 10.
constexpr int32_t EVENT_KIND_SHADER = -1;
constexpr int32_t EVENT_KIND_TIMELINE = 100000;
// The rest of the current-event record: the 0-based action index, and for a shader compilation the
// shader's name and whether its fragment (else its vertex) shader failed.
extern int32_t g_EventActionIndex;
extern const char* g_pShaderErrorName;
extern bool g_ShaderErrorFragment;

// Set by a fatal error; while set, further errors are dropped.
extern bool g_ErrorAborting;
// error_occurred
extern bool g_ErrorOccurred;
// error_last; null until the first error
extern RefString* g_pLastErrorText;
// A game that another game's end starts knows nothing of that game's errors: not aborting, no error occurred,
// no last error.
void Error_ResetForNextGame();

// The frame loop's request word: -1 none, a room index, -100 end, -200 restart, -400 stop after a fatal
// error. It reads and writes as a plain int32_t; making a request also tells a walk that calls compiled code
// straight from its array to look again, since events that may run while a request is pending are few.
class RoomRequestWord
{
public:
    constexpr explicit RoomRequestWord(int32_t value) : m_Value(value) {}
    RoomRequestWord(const RoomRequestWord&) = delete;
    operator int32_t() const { return m_Value; }
    RoomRequestWord& operator=(int32_t value);
    RoomRequestWord& operator=(const RoomRequestWord&) = delete;

private:
    int32_t m_Value;
};
extern RoomRequestWord RoomRequest;
constexpr int32_t ROOM_REQUEST_NONE = -1;
constexpr int32_t ROOM_REQUEST_END_GAME = -100;
constexpr int32_t ROOM_REQUEST_RESTART = -200;
constexpr int32_t ROOM_REQUEST_ABORT = -400;
// This run was started by a game change that named an exit file: fatal errors end the game and return.
extern bool g_ExitChain;
