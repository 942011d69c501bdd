// What a run reads of the world besides its input: the clock-fed seed, the clock and the date, frame times,
// the audio mixer's progress and the moments asynchronous results arrive. "-record FILE" writes each such
// read, frame by frame, to "FILE.sync" beside the input frames; "-playback FILE" hands the game the recorded
// values instead of live ones, so that a played-back run builds the same world and draws the same frames.
// A recording without its ".sync" file plays back as before, with live values.
//
// "FILE.sync" is text: a first line "skarnhold-sync 3", then one line per read, "<frame> <kind> <value>",
// in the order of the reads; frames count input frames from 0, a read before the first input frame has
// frame -1, and values are integers or reals written so that they read back exactly. A dialog's answer is a
// line "<frame> <kind> <value> :<text>", the text's bytes from space down, from 0x7F up and "%" written as
// "%XX" in hexadecimal; the system's language and region are lines of the same form. A file of version 1 holds
// no dialog answers, display sizes, language, region or direct keyboard reads: its run is played back with the
// dialogs shown and the rest read live, as it was before they were kept. The gamepads are lines of version 3 (below):
// a file of an earlier version holds none, and its run is played back with no pad connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ReplayKind : int32_t
{
    REPLAY_SEED,         // the seed randomize took from the clock
    REPLAY_TIMER,        // the microsecond clock as get_timer and current_time read it
    REPLAY_DATE,         // seconds since 1970 as the date built-ins read them
    REPLAY_DELTA,        // delta_time
    REPLAY_FPS,          // fps
    REPLAY_FPSREAL,      // fps_real
    REPLAY_SOUND,        // an answer of the audio mixer (a voice playing, paused or still there, gain, position), which
                         // moves on its own thread
    REPLAY_FOCUS,        // whether the window has the focus
    REPLAY_ASYNC,        // an asynchronous result handed to the game: the request's id
    REPLAY_PROGRESS,     // a progress report of an asynchronous request handed to the game: the request's id
    REPLAY_PAUSE,        // whether the frame holds the pause the window reported when it lost activation
    REPLAY_DIALOG,       // a modal dialog's answer: 1 when confirmed (the error dialog: Abort), else 0, and its text
    REPLAY_DIALOG_ASYNC, // the answer of an asynchronous dialog: its status, with the text of its result (a
                         // login's user name: its password is not written)
    REPLAY_DISPLAY,      // the display's width or height, as display_get_width and display_get_height read it
    REPLAY_LANGUAGE,     // the system's language code, os_get_language (a text, with the value 0)
    REPLAY_REGION,       // the system's region code, os_get_region (a text, with the value 0)
    REPLAY_KEYBOARD,     // the keyboard as the system holds it: keyboard_check_direct, keyboard_get_numlock
    REPLAY_AUDIOGROUP,   // an audio group's load as its loader thread has got on: audio_group_is_loaded and
                         // audio_group_load_progress
    REPLAY_GAMEPAD,      // a gamepad whose state changed in the frame: its index, with its state as text
    REPLAY_KIND_COUNT
};

// Called by the input layer as the recording opens and closes, and at each input frame.
void Replay_Open(const char* recording, bool playback);
void Replay_Close();
void Replay_BeginFrame();

bool Replay_Recording();
bool Replay_Playing();
// The input frame being run: -1 before the first.
int64_t Replay_Frame();

// The value the game sees: live when neither records nor plays back, and in a debugger's watch, whose reads are
// neither recorded nor handed recorded values; recorded and returned when recording;
// the next recorded value of that kind in this frame when playing back, or live when the recording has none
// (the run has left the recording; the console says so once).
int64_t Replay_Int(ReplayKind kind, int64_t live);
double Replay_Real(ReplayKind kind, double live);

// Asynchronous results (kind REPLAY_ASYNC) and progress reports (REPLAY_PROGRESS). When playing back, one is
// handed over in the frame it was handed over when recording: Replay_AsyncDue answers whether the recording
// has this id due now (always true when not playing back; a result whose frame passed without it is due from
// then on), and Replay_AsyncPending lists the results still due in this frame so that the caller can wait for
// them to arrive.
bool Replay_AsyncDue(ReplayKind kind, int64_t id);
void Replay_AsyncDelivered(ReplayKind kind, int64_t id);
int32_t Replay_AsyncPending(int64_t* ids, int32_t capacity);
// Results due now that cannot come (no request of this run has the id, or the wait for them ran out): the
// console says so once in a run. After a wait that ran out, Replay_AsyncPending lists nothing more, so that a
// run that has left its recording is not held frame after frame.
void Replay_AsyncMissing(int32_t count, bool gaveUp);

// Dialog answers (kinds REPLAY_DIALOG and REPLAY_DIALOG_ASYNC). Replay_PlaysDialogs answers whether the run
// plays back a recording that keeps them: its dialogs are then answered from the recording and not shown.
// Replay_TakeText hands over the next answer of the kind recorded in this frame (false, and the console is told
// once, when there is none); Replay_RecordText writes one when recording.
bool Replay_PlaysDialogs();
bool Replay_TakeText(ReplayKind kind, int64_t* value, std::string* text);
void Replay_RecordText(ReplayKind kind, int64_t value, const std::string& text);

// A text the game reads of the system (REPLAY_LANGUAGE, REPLAY_REGION), as Replay_Int hands out numbers.
std::string Replay_Text(ReplayKind kind, const std::string& live);

// The runtime error dialog's choice to abort the game (kind REPLAY_DIALOG, with no text).
bool Replay_TakeChoice(bool* abort);
void Replay_RecordChoice(bool abort);

// The played-back input has ended: from this frame on the run reads the clock, the mixer, its results and its
// dialogs live, as a run without a recording does.
void Replay_EndOfInput();

// A gamepad as the frame left it, written when it changed ("<frame> gamepad <pad> :<state>", the state "<connected
// 0 or 1> <16 button values> <4 axis values> <description>", blank-separated) and handed back in the frame it
// changed in. While a recording with its ".sync" file plays back, the pads are the recorded ones and the live pads
// are not read.
constexpr int32_t REPLAY_PAD_COUNT = 4;
constexpr int32_t REPLAY_PAD_BUTTONS = 16;
constexpr int32_t REPLAY_PAD_AXES = 4;
constexpr size_t REPLAY_PAD_DESCRIPTION_MAX = 511;
struct ReplayPad
{
    bool connected = false;
    float buttons[REPLAY_PAD_BUTTONS] = {};
    float axes[REPLAY_PAD_AXES] = {};
    std::string description;
    bool operator==(const ReplayPad&) const = default;
};
bool Replay_PlaysPads();
void Replay_RecordPad(int32_t index, const ReplayPad& pad);
// The next pad that changed in this frame; false when no more did.
bool Replay_TakePad(int32_t* index, ReplayPad* pad);

// Parses a ".sync" text into lines; false with a reason for a text that is not one. Exposed for tests.
struct ReplayEntry
{
    int64_t frame;
    ReplayKind kind;
    double value;
    std::string text; // dialog answers only
};
// dialogs, when given, answers whether the text keeps the dialogs' answers (version 2).
bool Replay_Parse(const std::string& text, std::vector<ReplayEntry>* entries, const char** reason,
                  bool* dialogs = nullptr);
const char* Replay_KindName(ReplayKind kind);
