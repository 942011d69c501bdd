// Recorded play-throughs of the real game: a scenario file names what a player does (the input script it is
// recorded from) and what the player must see at chosen frames; the recording beside it is played back by
// skarnhold, headless, which writes what is on screen at those frames (-inspect), and the two are compared.
//
// A scenario file, tests/Scenarios/<name>.scenario, is text; "#" starts a comment:
//   input <frame> <action> ...     the player's input, as "-inputscript" takes it (used when recording)
//                                  ("<frame> quit" closes the window: a recording does not keep it, so the
//                                  playback is given those lines alone)
//   timeout <seconds>              how long a run may take before it is stopped (default 120)
//   steam                          the run has a platform client of its own (SKARNHOLD_STEAM_DIR, fresh)
//   start-in <folder>              the run is started from that folder (relative to the game's), not its own
//   at <frame>                     the checks below hold at that frame, until the next "at" or "after":
//     room <name>
//     object <name> [<count>]      present (with exactly that many instances)
//     no-object <name>
//     text "<text>" [near <x> <y> [within <pixels>]]   drawn, visible, its anchor within (default 24) pixels
//     no-text "<text>"
//     file <path>  /  no-file <path>                 in the save area
//     hash <16 hex digits>         the frame's pixels (rewritten when the scenario is recorded again)
//     picture <left> <top> <right> <bottom> black-at-most|black-at-least <percent>
//                                  the share of pure black pixels in that part of the frame (pixels, from the
//                                  top left, right and bottom excluded)
//   after                          the checks below hold once the run has ended:
//     exit <code>
//     file <path> [min-size <bytes>]  /  no-file <path>
//     console repeats-at-most <n>  no line of the game's console comes more than n times
//     console lacks "<text>"
//     steam-log has "<text>"       the platform client's calls.log has a line with that text (needs "steam")
// A check preceded by "pending" is known not to hold yet (a fault being fixed): it is reported, not failed,
// and the report says when it holds, so that "pending" can be taken off.
//
// Beside it, <name>.rec.gz (the input frames, compressed) and <name>.rec.sync (what the run read of the clock).
// scripts/record-scenario.sh records them again from the input lines and rewrites the hash lines.
#pragma once

#include "tests/fixtures/Gunzip.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Scenario
{

struct Check
{
    int32_t line = 0;
    bool pending = false;
    // room, object, no-object, text, no-text, file, no-file, hash, picture, exit, console-repeats, console-lacks,
    // steam-log
    std::string kind;
    std::string subject; // for a picture, its measure: black-at-most or black-at-least
    int32_t box[4] = {0, 0, 0, 0}; // picture: left, top, right, bottom
    double percent = 0;            // picture
    bool hasPlace = false;
    double x = 0, y = 0, within = 24;
    int64_t number = -1; // object count, exit code, repeats, min-size; -1 when not given
};

struct Script
{
    std::string name;
    std::string path;
    std::vector<std::string> input; // "-inputscript" lines
    double timeout = 120;
    bool steam = false;
    std::string startIn;
    std::map<int64_t, std::vector<Check>> at;
    std::vector<Check> after;
};

// False with a reason naming the line for a file that is not a scenario.
bool Parse(const std::string& path, const std::string& text, Script* script, std::string* error);

struct Text
{
    std::string layer;
    double x = 0, y = 0, alpha = 0;
    std::string text;
};

struct Frame
{
    std::string hash;
    // The frame's pixels, as the inspection wrote them (blue, green, red, alpha; rows from the top).
    int32_t pictureWidth = 0, pictureHeight = 0;
    std::string picture;
    bool inspected = false;
    std::string room;
    std::map<std::string, int32_t> objects;
    std::vector<Text> texts;
    std::map<std::string, uint64_t> files;
};

struct Run
{
    int exitCode = -1; // -1 when the run did not exit by itself
    bool timedOut = false;
    std::map<int64_t, Frame> frames;
    std::string console;                      // the game's debug console
    std::string steamLog;                     // the platform client's calls.log, with "steam"
    std::map<std::string, uint64_t> files;    // the save area after the run
    std::string folder;                       // where the run's files are
};

// The "-inspect" file read back.
void ReadInspection(const std::string& text, std::map<int64_t, Frame>* frames);

// Where and how a run is started, as the scenario asks.
struct Setting
{
    double timeout = 120;
    bool steam = false;
    std::string startIn; // relative to the game's folder; empty: the run's own folder
};
Setting SettingOf(const Script& script);

// Runs skarnhold headless in a fresh folder with the arguments, a save area of its own, its console in a file
// and the frames inspected (every frame hashed; the listed ones in full).
Run RunGame(const std::string& folder, const std::vector<std::string>& arguments, const std::set<int64_t>& inspect,
            const Setting& setting);

struct Outcome
{
    std::vector<std::string> failures;
    std::vector<std::string> notes; // pending checks, with whether they hold
};
Outcome Verify(const Script& script, const Run& run);

// Writes the "-inputscript" file of the scenario.
void WriteInput(const Script& script, const std::string& path);
// A recording keeps the devices' input but not the window being closed: the scenario's "quit" lines, written
// as an "-inputscript" file for the playback. False when it has none.
bool WriteQuits(const Script& script, const std::string& path);
// The scenario's text with each hash line's value replaced by the run's hash of that frame.
std::string WithHashes(const std::string& text, const Script& script, const Run& run);

using ::Gunzip;
bool Gzip(const std::string& from, const std::string& to);
std::string ReadFile(const std::string& path);

} // namespace Scenario
